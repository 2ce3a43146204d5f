/*
 * Replaces an export's destination without exposing a half-written file. The constructor resolves
 * links once. create() either picks the existing target for writing in place or makes an empty
 * sibling file with a unique name. The caller writes to writePath(), and commit() flushes that
 * sibling and renames it over the target. Calls go create, write, then commit or discard; the
 * destructor discards.
 */
#include "qvkeditor/export/ExportTarget.h"

#include "qvkeditor/files/ReplacedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace Qvk {

ExportTarget::ExportTarget(const std::string& path) : m_target(ReplacedFile::ResolveLinks(path)) {}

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
    // Devices and pipes are used directly; m_pending stays false, so discard() and the destructor
    // never unlink them.
    if (exists && !S_ISREG(old.st_mode)) {
        m_inPlace = true;
        m_writePath = m_target;
        return true;
    }
    // Root may write anywhere; the file's own write bits still say what the user wants kept.
    if (exists && (ReplacedFile::IsMarkedReadOnly(old) || access(m_target.c_str(), W_OK) != 0)) {
        errno = EACCES;
        return false;
    }

    // The counter is shared by every target in the process and the pid separates processes, so
    // concurrent exports get distinct names; O_EXCL refuses a name that exists, which is retried
    // up to 100 times.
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
    // The writer's descriptor is not reachable here, so the file is reopened to fsync it before
    // the rename makes it the target.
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
    ReplacedFile::SyncFolder(m_target);
    return true;
}

void ExportTarget::discard() {
    // Only an uncommitted sibling is unlinked, so repeated calls, in-place targets and committed
    // exports are left alone.
    if (m_pending) {
        ::unlink(m_writePath.c_str());
        m_pending = false;
    }
}

} // namespace Qvk
