#pragma once

#include <string>

struct stat;

namespace Qvk {

// What a save or an export that replaces a user's file needs to know about the path it replaces.
class ReplacedFile {
public:
    ReplacedFile() = delete;

    // The file a save must change: a symbolic link (or a chain of them) stands for the file it points to,
    // which is replaced while the link stays; a dangling link names the file to create. A link loop is left
    // as it is, and writing then fails on it.
    static std::string ResolveLinks(std::string path);
    // Whether the user marked the existing file read-only: its write permission is off for the user saving
    // (owner, group or others, whichever applies). Checked on the bits rather than with access(), which lets
    // an administrator write anything, so that a read-only file stays read-only for every user.
    static bool IsMarkedReadOnly(const struct stat& info);
    // Makes a rename inside the target's folder survive a power cut; a folder that cannot be flushed is no
    // failure.
    static void SyncFolder(const std::string& target);
};

} // namespace Qvk
