#include "qvkeditor/export/ExportTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace Qvk {

namespace {

// The file a symbolic link finally names; the path itself when it is no link or the link leads nowhere
// (then the new file simply takes the link's place, as any other new file would).
std::string FollowLinks(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return path;
    }
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) {
        return path;
    }
    return resolved;
}

// Makes a rename inside the target's folder survive a power cut; a folder that cannot be flushed is no failure.
void SyncFolder(const std::string& target) {
    const size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

} // namespace

ExportTarget::ExportTarget(const std::string& path) : m_target(FollowLinks(path)) {}

ExportTarget::~ExportTarget() {
    discard();
}

bool ExportTarget::create() {
    if (m_target.empty()) {
        errno = ENOENT;
        return false;
    }
    struct stat old {};
    const bool exists = ::stat(m_target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        m_inPlace = true;
        m_writePath = m_target;
        return true;
    }
    // Root may write anywhere; the file's own write bits still say what the user wants kept.
    if (exists && (access(m_target.c_str(), W_OK) != 0 || (old.st_mode & 0222) == 0)) {
        errno = EACCES;
        return false;
    }

    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = m_target + ".exporting-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        const int descriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return false;
        }
        // The export keeps the permissions the user gave the earlier file.
        if (exists) {
            ::fchmod(descriptor, old.st_mode & 07777);
        }
        ::close(descriptor);
        m_writePath = std::move(candidate);
        m_pending = true;
        return true;
    }
    errno = EEXIST;
    return false;
}

bool ExportTarget::commit() {
    if (m_inPlace) {
        return true;
    }
    if (!m_pending) {
        return false;
    }
    const int descriptor = ::open(m_writePath.c_str(), O_WRONLY | O_CLOEXEC);
    const bool flushed = descriptor >= 0 && ::fsync(descriptor) == 0;
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    if (!flushed || ::rename(m_writePath.c_str(), m_target.c_str()) != 0) {
        discard();
        return false;
    }
    m_pending = false;
    SyncFolder(m_target);
    return true;
}

void ExportTarget::discard() {
    if (m_pending) {
        ::unlink(m_writePath.c_str());
        m_pending = false;
    }
}

} // namespace Qvk
