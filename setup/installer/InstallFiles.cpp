/*
 * Helpers for placing an archive's files on disk: checking entry names, making folder chains and
 * taking them back, estimating free and needed space, checking installed files by CRC-32, and
 * writing files through a temporary sibling. WriteFileAtomically and InstallEntry both use
 * CTemporaryFile. It creates a hidden file in the target's folder and lets the caller fill its
 * descriptor; Commit then sets the mode, syncs, closes and renames the file over the target. On
 * any earlier return the destructor closes and unlinks it. CreateDirectoryChain records the
 * folders it made so that RemoveCreatedFolders can remove them in reverse.
 */
#include "setup/installer/InstallFiles.h"

#include "setup/installer/CArchive.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Setup {

namespace {

// For example "a/b" gives "a", "/a" gives "/", and "a" gives ".".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An open temporary file beside `target`; removed on destruction unless committed.
class CTemporaryFile {
public:
    explicit CTemporaryFile(const std::string& target) : m_target(target) {
        // The temporary file sits in the target's own folder, so the later rename stays on one
        // file system. For example "/opt/Q/Quavertonwick" gives "/opt/Q/.Quavertonwick.XXXXXX",
        // and mkostemp fills in the X's in m_path itself.
        m_path = FolderOf(target) + "/." + NameOf(target) + ".XXXXXX";
        m_fd = mkostemp(m_path.data(), O_CLOEXEC);
        m_created = m_fd >= 0;
    }
    ~CTemporaryFile() {
        if (m_fd >= 0) {
            close(m_fd);
        }
        // m_created stops a failed mkostemp from unlinking a path that was never made. After a
        // commit, the path has already been renamed away.
        if (m_created && !m_committed) {
            unlink(m_path.c_str());
        }
    }
    CTemporaryFile(const CTemporaryFile&) = delete;
    CTemporaryFile& operator=(const CTemporaryFile&) = delete;

    int fd() const { return m_fd; }
    // Sets the mode, syncs, closes and renames the file over the target.
    bool Commit(unsigned mode) {
        if (m_fd < 0 || fchmod(m_fd, mode) != 0 || fsync(m_fd) != 0) {
            return false;
        }
        const int fd = m_fd;
        // m_fd is cleared before close, so the destructor never closes this descriptor a second
        // time, whatever close returns.
        m_fd = -1;
        // If close or rename fails, m_committed stays false and the destructor unlinks the
        // temporary file; the target keeps its old content.
        if (close(fd) != 0 || rename(m_path.c_str(), m_target.c_str()) != 0) {
            return false;
        }
        m_committed = true;
        return true;
    }

private:
    std::string m_target;
    std::string m_path;
    int m_fd = -1;
    bool m_created = false;
    bool m_committed = false;
};

} // namespace

bool IsSafeEntryName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') {
        return false;
    }
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Backslashes are refused along with control bytes.
        if (byte < 0x20 || byte == 0x7F || c == '\\') {
            return false;
        }
    }
    // Splits the name on "/" and refuses any part that is exactly "..": "a/../b" fails while
    // "a/..b" passes. Because the loop runs while start <= size, the last part is checked too.
    for (size_t start = 0; start <= name.size();) {
        const size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

void CreateDirectoryChain(const std::string& path, std::vector<std::string>* created) {
    auto make = [&](const std::string& folder) {
        if (folder.empty() || folder == "/") {
            return;
        }
        // mkdir fails on folders that already exist, so only the folders made now are recorded.
        // Other failures are silently skipped.
        if (mkdir(folder.c_str(), 0755) == 0 && created != nullptr) {
            created->push_back(folder);
        }
    };
    // Each prefix that ends before a "/" is made in turn. Starting at index 1 keeps the lone
    // leading "/" from being tried; "/a/b" makes "/a", then "/a/b".
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] == '/') {
            make(path.substr(0, i));
        }
    }
    make(path);
}

void RemoveCreatedFolders(const std::vector<std::string>& created) {
    // Innermost folders go before their parents. rmdir leaves in place any folder that is not
    // empty.
    for (auto it = created.rbegin(); it != created.rend(); ++it) {
        rmdir(it->c_str());
    }
}

std::optional<CFreeSpace> FreeSpaceAt(const std::string& path) {
    std::string folder = path;
    // Climbs toward the root until some ancestor exists, since the install folder may not have
    // been made yet.
    for (;;) {
        struct stat info {};
        if (!folder.empty() && stat(folder.c_str(), &info) == 0) {
            break;
        }
        if (folder.empty() || folder == "/") {
            return std::nullopt;
        }
        folder = FolderOf(folder);
    }
    struct statvfs space {};
    if (statvfs(folder.c_str(), &space) != 0) {
        return std::nullopt;
    }
    // f_frsize is the unit that f_bavail counts in; f_bsize is used when it is 0. f_bavail is the
    // space left to unprivileged users.
    const std::uint64_t unit = space.f_frsize != 0 ? space.f_frsize : space.f_bsize;
    return CFreeSpace{static_cast<std::uint64_t>(space.f_bavail) * unit, unit};
}

std::uint64_t BytesNeededOnDisk(const CArchive& archive, std::uint64_t blockSize) {
    const std::uint64_t block = blockSize != 0 ? blockSize : 4096;
    // Rounds up to whole blocks: with a 4096-byte block, 1 byte takes 4096 and 4097 bytes take
    // 8192.
    auto whole = [block](std::uint64_t bytes) { return (bytes + block - 1) / block * block; };
    constexpr std::uint64_t kRegistrationMargin = 1 << 20;
    std::uint64_t total = kRegistrationMargin;
    std::uint64_t largest = 0;
    std::set<std::string> folders;
    for (const CArchive::Entry& entry : archive.Entries()) {
        total += whole(entry.uncompressedSize);
        largest = std::max(largest, whole(entry.uncompressedSize));
        // Each prefix of an entry name before a "/" is a folder. "a/b/c.png" adds "a" and "a/b",
        // and the set counts each folder once across all entries.
        for (size_t slash = entry.name.find('/'); slash != std::string::npos; slash = entry.name.find('/', slash + 1)) {
            folders.insert(entry.name.substr(0, slash));
        }
    }
    // The install folder itself is one more.
    return total + largest + (folders.size() + 1) * block;
}

std::optional<std::uint32_t> FileCrc32(std::FILE* file) {
    // crc32(0, Z_NULL, 0) gives zlib's starting value.
    uLong crc = crc32(0L, Z_NULL, 0);
    unsigned char buffer[8192];
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, file);
        crc = crc32(crc, buffer, static_cast<uInt>(n));
        // A short read means end of file or an error; ferror below tells the two apart.
        if (n < sizeof buffer) {
            break;
        }
    }
    // A read error stops the sum part way: the part is no answer.
    if (std::ferror(file) != 0) {
        std::fprintf(stderr, "error reading file\n");
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(crc);
}

bool VerifyInstalledFiles(const CArchive& archive, const std::string& folder) {
    for (const CArchive::Entry& entry : archive.Entries()) {
        std::printf("check... %s\n", entry.name.c_str());
        std::FILE* file = std::fopen((folder + "/" + entry.name).c_str(), "rb");
        if (file == nullptr) {
            return false;
        }
        const std::optional<std::uint32_t> crc = FileCrc32(file);
        std::fclose(file);
        if (!crc || *crc != entry.crc32) {
            return false;
        }
    }
    return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned mode) {
    CTemporaryFile file(path);
    if (file.fd() < 0) {
        return false;
    }
    // write may take only part of the buffer, so the loop resumes at the written count. EINTR is
    // retried, and a zero or failed write gives up, leaving the destructor to remove the temporary
    // file.
    for (size_t written = 0; written < bytes.size();) {
        const ssize_t n = write(file.fd(), bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return file.Commit(mode);
}

bool InstallEntry(CArchive& archive, std::size_t index, const std::string& target) {
    CTemporaryFile file(target);
    // If the temporary file cannot be made or Extract returns false, Commit is never reached and
    // the target is left untouched.
    if (file.fd() < 0 || !archive.Extract(index, file.fd())) {
        return false;
    }
    return file.Commit(archive.Entries()[index].executable ? 0755 : 0644);
}

} // namespace Setup
