#include "qvkeditor/commands/CMD_NewEndMarker.h"

#include "qvkeditor/commands/MarkerCommandUtil.h"
#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/player/Player.h"

#include <memory>
#include <mutex>

namespace Qvk {

CMD_NewEndMarker::CMD_NewEndMarker(unsigned int tick) : m_tick(tick) {}

CommandResult CMD_NewEndMarker::execute(EditorCommandHandler* handler) {
    Project* const project = handler->getProject();
    if (project == nullptr) {
        return CommandResult();
    }
    Player* const player = handler->getPlayer();
    const std::lock_guard<Player> guard(*player);
    auto marker = std::make_unique<Project::EndMarker>();
    marker->setTick(m_tick);
    Project::EndMarker* const added = MarkerCommandUtil::Add(project, std::move(marker), m_markerId);
    project->reorder();
    player->rewind(false);
    return CommandResult(new ReturnValue(added));
}

void CMD_NewEndMarker::undo(EditorCommandHandler* handler) {
    Project* const project = handler->getProject();
    if (project == nullptr) {
        return;
    }
    Player* const player = handler->getPlayer();
    const std::lock_guard<Player> guard(*player);
    delete project->removeTimeMaker(m_markerId);
    project->reorder();
    player->rewind(false);
}

} // namespace Qvk
