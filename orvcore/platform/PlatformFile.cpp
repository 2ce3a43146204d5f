/*
 * Implements the POSIX file layer. Paths come in as UTF-8 with backslashes turned into slashes.
 * Buffered C streams are opened, read, written and positioned, with results fitted into 32-bit
 * values. Whole files are read through a raw descriptor, and folders are listed with statx
 * metadata in a fixed name order. The functions keep no state of their own; only a FILE's position
 * and direction carry from one call to the next.
 */
#include "orvcore/platform/PlatformFile.h"

#include "orvcore/platform/PlatformText.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace Orv::Platform {

namespace {

void mapSeparators(std::string& path) {
    std::replace(path.begin(), path.end(), '\\', '/');
}

// ftello gives -1 on failure. That value, and any offset of 0xFFFFFFFF or more, maps to
// FileInvalid. Example: 4294967294 is returned as it is, while 4294967295 and 4294967296 both
// become FileInvalid.
unsigned toPosition(off_t value) {
    if (value < 0 || static_cast<uint64_t>(value) >= FileInvalid) {
        return FileInvalid;
    }
    return static_cast<unsigned>(value);
}

int asciiLower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

// Compares case-folded bytes first, then puts the shorter name first, then falls back to plain
// bytes so the order is total. Example: "ab" sorts before "ABC", "A.txt" before "b.txt", and
// "README" before "readme" because 'R' is below 'r'.
bool nameLess(const DirectoryEntry& a, const DirectoryEntry& b) {
    const size_t common = std::min(a.name.size(), b.name.size());
    for (size_t i = 0; i < common; ++i) {
        const int ca = asciiLower(static_cast<unsigned char>(a.name[i]));
        const int cb = asciiLower(static_cast<unsigned char>(b.name[i]));
        if (ca != cb) {
            return ca < cb;
        }
    }
    if (a.name.size() != b.name.size()) {
        return a.name.size() < b.name.size();
    }
    return a.name < b.name;
}

// The first statx does not follow a link, so symbolicLink describes the entry itself. The second
// one follows it, so a link to a folder is marked as a directory and takes the target's times.
void fillEntry(int folderFd, DirectoryEntry& entry) {
    entry.hidden = !entry.name.empty() && entry.name[0] == '.';
    struct statx link {};
    if (statx(folderFd, entry.name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &link) == 0) {
        entry.symbolicLink = S_ISLNK(link.stx_mode);
    }
    struct statx info {};
    if (statx(folderFd, entry.name.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
        // A dangling link or an entry that vanished: nothing usable is behind it.
        entry.system = true;
        // The remaining fields keep their defaults: not a folder, writable, and all times 0.
        return;
    }
    entry.directory = S_ISDIR(info.stx_mode);
    entry.system = !entry.directory && !S_ISREG(info.stx_mode);
    // Only the owner's write bit is checked; the group and other bits and the caller's identity
    // play no part.
    entry.readOnly = (info.stx_mode & S_IWUSR) == 0;
    entry.accessTime = info.stx_atime.tv_sec;
    entry.writeTime = info.stx_mtime.tv_sec;
    entry.createTime = (info.stx_mask & STATX_BTIME) != 0 ? info.stx_btime.tv_sec : info.stx_mtime.tv_sec;
}

} // namespace

std::string NativePath(const char* utf8Path) {
    std::string path = utf8Path != nullptr ? utf8Path : "";
    mapSeparators(path);
    return path;
}

bool NativePath(const char16_t* units, size_t count, std::string& out) {
    if (!Utf16ToUtf8(units, count, out, true)) {
        return false;
    }
    mapSeparators(out);
    return true;
}

std::FILE* FileOpen(const std::string& nativePath, FileOpenMode mode) {
    const char* modeText = "rbe";
    if (mode == FileOpenMode::Write) {
        modeText = "wbe";
    } else if (mode == FileOpenMode::ReadWrite) {
        modeText = "wb+e";
    }
    std::FILE* file = std::fopen(nativePath.c_str(), modeText);
    if (file == nullptr) {
        return nullptr;
    }
    // fopen "r" succeeds on a folder here; reading it would only fail later.
    struct stat info {};
    // The check uses the descriptor just opened, so it judges the object that was actually opened
    // rather than whatever the path names now.
    if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

bool FileClose(std::FILE* file) {
    if (file == nullptr) {
        return false;
    }
    // ferror must be read before fclose, which frees the stream. A buffered write that fails only
    // at the final flush shows up in fclose's result.
    const bool hadError = std::ferror(file) != 0;
    const bool closed = std::fclose(file) == 0;
    return closed && !hadError;
}

unsigned FileRead(std::FILE* file, void* buffer, unsigned count) {
    if (file == nullptr) {
        return FileInvalid;
    }
    if (count == 0) {
        return 0;
    }
    return static_cast<unsigned>(std::fread(buffer, 1, count, file));
}

unsigned FileWrite(std::FILE* file, const void* data, unsigned count) {
    if (file == nullptr) {
        return FileInvalid;
    }
    if (count == 0) {
        return 0;
    }
    return static_cast<unsigned>(std::fwrite(data, 1, count, file));
}

unsigned FileSeek(std::FILE* file, int64_t offset, bool relative) {
    if (file == nullptr) {
        return FileInvalid;
    }
    // An offset outside the 32-bit signed range skips the seek and only reports the current
    // position. Example: 3000000000 leaves the position where it was.
    if (offset >= INT32_MIN && offset <= INT32_MAX) {
        // A failed seek (before the start) leaves the position where it was.
        fseeko(file, static_cast<off_t>(offset), relative ? SEEK_CUR : SEEK_SET);
    }
    return FileTell(file);
}

unsigned FileTell(std::FILE* file) {
    if (file == nullptr) {
        return FileInvalid;
    }
    return toPosition(ftello(file));
}

unsigned FileSize(std::FILE* file) {
    if (file == nullptr) {
        return FileInvalid;
    }
    // The position is saved first so the seek to the end can be undone; if the position cannot be
    // read, the stream is not moved.
    const off_t position = ftello(file);
    if (position < 0 || fseeko(file, 0, SEEK_END) != 0) {
        return FileInvalid;
    }
    const off_t size = ftello(file);
    fseeko(file, position, SEEK_SET);
    return toPosition(size);
}

void FileChangeDirection(std::FILE* file) {
    if (file != nullptr) {
        fseeko(file, 0, SEEK_CUR);
    }
}

ReadWholeResult ReadWholeFile(const std::string& nativePath, std::vector<uint8_t>& content) {
    // Cleared first, so every failure path returns with the vector empty.
    content.clear();
    // Without O_NONBLOCK, opening a named pipe waits for a writer, for ever; the type check below then
    // refuses it. Reads of a regular file never block either way.
    const int descriptor = open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        return ReadWholeResult::CannotOpen;
    }
    // close can overwrite errno, so finish saves and restores it, and the caller sees the errno of
    // the call that failed.
    const auto finish = [descriptor](ReadWholeResult result) {
        const int error = errno;
        close(descriptor);
        errno = error;
        return result;
    };
    struct stat info {};
    if (fstat(descriptor, &info) != 0) {
        return finish(ReadWholeResult::CannotOpen);
    }
    if (!S_ISREG(info.st_mode)) {
        // errno is set by hand because fstat itself succeeded: EISDIR for a folder, EINVAL for any
        // other type.
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return finish(ReadWholeResult::NotRegularFile);
    }
    try {
        // One read call per large piece, no per-byte locking; a file that grows or shrinks meanwhile is
        // read as far as it goes.
        content.resize(static_cast<size_t>(info.st_size) + 1);
        size_t filled = 0;
        for (;;) {
            // The extra byte beyond st_size lets the read at the expected end return 0 without
            // growing the buffer. Example: a 100-byte file gets 101 bytes, reads 100, then reads
            // 0. If the file grew and fills all 101 bytes, the buffer grows to 101 + 50 + 65536 =
            // 65687.
            if (filled == content.size()) {
                content.resize(content.size() + content.size() / 2 + 65536);
            }
            const ssize_t got = ::read(descriptor, content.data() + filled, content.size() - filled);
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                content.clear();
                return finish(ReadWholeResult::ReadFailed);
            }
            if (got == 0) {
                break;
            }
            filled += static_cast<size_t>(got);
        }
        content.resize(filled);
    } catch (const std::bad_alloc&) {
        content.clear();
        // Releases the large allocation itself, not only the length.
        content.shrink_to_fit();
        errno = ENOMEM;
        return finish(ReadWholeResult::ReadFailed);
    }
    return finish(ReadWholeResult::Ok);
}

bool IsFile(const std::string& nativePath) {
    struct stat info {};
    // stat follows links, so a dangling link counts as neither file nor folder, and a device or
    // socket counts as a file.
    return stat(nativePath.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool IsDirectory(const std::string& nativePath) {
    struct stat info {};
    return stat(nativePath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool DeleteFile(const std::string& nativePath) {
    struct stat info {};
    // lstat does not follow links, so a link to a folder is itself unlinked while a real folder is
    // refused.
    if (lstat(nativePath.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
        return false;
    }
    return unlink(nativePath.c_str()) == 0;
}

bool MakeDirectory(const std::string& nativePath) {
    return mkdir(nativePath.c_str(), 0777) == 0;
}

bool RemoveDirectory(const std::string& nativePath) {
    return rmdir(nativePath.c_str()) == 0;
}

bool ListDirectory(const std::string& nativeFolder, std::vector<DirectoryEntry>& entries) {
    entries.clear();
    DIR* folder = opendir(nativeFolder.empty() ? "/" : nativeFolder.c_str());
    if (folder == nullptr) {
        return false;
    }
    // The statx calls use this folder's descriptor with bare names, so lookups resolve inside the
    // listed folder and not in the current directory.
    const int folderFd = dirfd(folder);
    while (const dirent* item = readdir(folder)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        DirectoryEntry entry;
        entry.name = name;
        fillEntry(folderFd, entry);
        entries.push_back(std::move(entry));
    }
    closedir(folder);
    // readdir returns entries in file-system order; sorting makes the result independent of that
    // order.
    std::sort(entries.begin(), entries.end(), nameLess);
    return true;
}

} // namespace Orv::Platform
