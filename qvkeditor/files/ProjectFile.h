#pragma once

namespace Qvk {

// Common base of the two project file kinds (QvpProjectFile, VizaProjectFile). It carries no data: a
// caller holds either kind through this base and tests the dynamic type.
class ProjectFile {
public:
    ProjectFile() = default;
    virtual ~ProjectFile();

    ProjectFile(const ProjectFile&) = delete;
    ProjectFile& operator=(const ProjectFile&) = delete;
};

} // namespace Qvk
