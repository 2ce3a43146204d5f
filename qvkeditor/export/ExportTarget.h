#pragma once

#include <string>

namespace Qvk {

// Where an export writes its file. A plain file is written as a new file beside the target and renamed over
// it only once complete, so a failed export never destroys an earlier file at that path. A symbolic link is
// followed: the file it points to is replaced and the link stays. A target that exists but is no plain file
// (a device, a pipe) is written in place, since it cannot be replaced. A plain file the user made read-only is
// refused rather than replaced behind the user's back.
//
// Threads: one target belongs to one thread.
class ExportTarget {
public:
    // `path` is UTF-8, as the file system takes it.
    explicit ExportTarget(const std::string& path);
    ExportTarget(const ExportTarget&) = delete;
    ExportTarget& operator=(const ExportTarget&) = delete;
    // Removes the new file unless commit() moved it over the target.
    ~ExportTarget();

    // Creates the file to write into (writePath()); false when that is impossible, with errno set.
    bool create();
    // The path to open for writing once create() succeeded.
    const std::string& writePath() const { return m_writePath; }
    // Flushes the written file to the disk and moves it over the target; false (the new file removed, the
    // target untouched) when that fails.
    bool commit();
    // Drops what was written: the new file is removed (a target written in place is left as it is).
    void discard();

private:
    std::string m_target;    // the file that ends up holding the export (a link's target)
    std::string m_writePath; // the new file beside it, or the target itself when written in place
    bool m_inPlace = false;
    bool m_pending = false; // a new file exists that commit() has not moved yet
};

} // namespace Qvk
