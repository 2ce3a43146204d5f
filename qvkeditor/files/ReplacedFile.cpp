/*
 * Filesystem helpers used when a save replaces a user's file on a POSIX system: they follow
 * symbolic links to the file to replace, read its write bits, and flush the folder after a rename.
 */
#include "qvkeditor/files/ReplacedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Qvk {

std::string ReplacedFile::ResolveLinks(std::string path) {
    // At most 40 links are followed, and after that the path reached so far is returned. A path
    // that lstat cannot read (such as a missing file at the end of a dangling link), or one that
    // is no link, ends the walk.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        // readlink adds no terminator and may cut the target short. The buffer is one byte larger
        // than st_size (256 bytes when st_size is 0), so a cut shows as a full buffer, and the
        // path is then returned unresolved.
        std::string link(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<size_t>(length) >= link.size()) {
            return path;
        }
        link.resize(static_cast<size_t>(length));
        if (link.empty() || link[0] == '/') {
            path = link;
        } else {
            // A relative link is relative to the folder that holds it.
            const size_t slash = path.find_last_of('/');
            // Example: a/b/link pointing to ../c becomes a/b/../c; a link with no folder part is
            // taken as it is.
            path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + link;
        }
    }
    return path;
}

bool ReplacedFile::IsMarkedReadOnly(const struct stat& info) {
    // Only the class that applies is checked. An owner whose write bit is off gets true even when
    // the group or others may write.
    if (::geteuid() == info.st_uid) {
        return (info.st_mode & S_IWUSR) == 0;
    }
    if (::getegid() == info.st_gid) {
        return (info.st_mode & S_IWGRP) == 0;
    }
    return (info.st_mode & S_IWOTH) == 0;
}

void ReplacedFile::SyncFolder(const std::string& target) {
    const size_t slash = target.find_last_of('/');
    // a/b/file gives a/b, /file gives /, and file gives the current folder.
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

} // namespace Qvk
