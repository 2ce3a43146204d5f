#include "qvkeditor/commands/CMD_NewCommentMarker.h"

#include "qvkeditor/commands/MarkerCommandUtil.h"
#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/player/Player.h"

#include <memory>
#include <mutex>

namespace Qvk {

CMD_NewCommentMarker::CMD_NewCommentMarker(unsigned int tick, const Orv::U8String& text) : m_tick(tick), m_text(text) {}

CommandResult CMD_NewCommentMarker::execute(EditorCommandHandler* handler) {
    Project* const project = handler->getProject();
    if (project == nullptr) {
        return CommandResult();
    }
    Player* const player = handler->getPlayer();
    const std::lock_guard<Player> guard(*player);
    auto marker = std::make_unique<Project::CommentMarker>();
    marker->setText(m_text);
    marker->setTick(m_tick);
    Project::CommentMarker* const added = MarkerCommandUtil::Add(project, std::move(marker), m_markerId);
    project->reorder();
    player->rewind(false);
    return CommandResult(new ReturnValue(added));
}

void CMD_NewCommentMarker::undo(EditorCommandHandler* handler) {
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
