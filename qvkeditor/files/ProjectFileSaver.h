#pragma once

#include <cstddef>

namespace Orv {
class SException;
class U8String;
} // namespace Orv

namespace Qvk {

class Project;

// Saves a project to disk so that a failure never costs the user work: the file is built in memory, written
// to a new file in the target's folder, flushed to the disk, and only then renamed over the target. A failed
// save removes its temporary file, leaves the old file as it was, keeps the project marked modified and says
// why. UI thread (the thread that edits the project).
class ProjectFileSaver {
public:
    enum class SaveKind {
        Normal,   // the user's save: the project counts as saved afterwards
        Autosave, // a safety copy: the modified flag stays as it was
    };

    // Error codes besides those of QvpProjectFile and VizaProjectFile (a field too large: 6).
    enum ErrorCode : short {
        ErrorFileSystem = 8, // the temporary file could not be made, written, flushed, closed or renamed
    };

    ProjectFileSaver() = delete;

    // Saves `project` as a binary project file at `path` (UTF-8). Clears the modified flag only for a Normal
    // save that succeeded.
    static bool SaveProject(Project& project, const Orv::U8String& path, SaveKind kind, Orv::SException* exception);
    // Exports `project` to the old text format at `path`. The export drops what the format cannot hold, so
    // the modified flag is left alone.
    static bool ExportViza(Project& project, const Orv::U8String& path, Orv::SException* exception);
    // Replaces the file at `path` with `size` bytes as described above. A symbolic link at `path` is kept: the
    // file it points to is replaced. A read-only file, and anything not a regular file, is refused. False with code 8
    // and the reason on failure.
    static bool WriteFileReplacing(const Orv::U8String& path, const void* data, size_t size,
                                   Orv::SException* exception);
};

} // namespace Qvk
