#pragma once

#include "qvkeditor/commands/Command.h"
#include "qvkeditor/project/Project.h"

#include <cstdint>
#include <memory>

namespace Qvk {

// Takes a marker out of the project and holds it while executed; undo puts the same marker back under its
// id.
class CMD_RemoveTimeMarker : public Command {
public:
    explicit CMD_RemoveTimeMarker(Project::TimeMarker* marker);
    // Copies the id only: a copy holds no marker.
    CMD_RemoveTimeMarker(const CMD_RemoveTimeMarker& other);
    CMD_RemoveTimeMarker& operator=(const CMD_RemoveTimeMarker& other);
    ~CMD_RemoveTimeMarker() override;

protected:
    CommandResult execute(EditorCommandHandler* handler) override;
    void undo(EditorCommandHandler* handler) override;
    const char* name() override { return "remove time marker"; }

private:
    uint32_t m_markerId = 0;
    std::unique_ptr<Project::TimeMarker> m_held; // while executed
};

} // namespace Qvk
