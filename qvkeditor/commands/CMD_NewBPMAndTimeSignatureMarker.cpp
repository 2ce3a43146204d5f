#include "qvkeditor/commands/CMD_NewBPMAndTimeSignatureMarker.h"

#include "qvkeditor/commands/MarkerCommandUtil.h"
#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/player/Player.h"

#include <memory>
#include <mutex>

namespace Qvk {

CMD_NewBPMAndTimeSignatureMarker::CMD_NewBPMAndTimeSignatureMarker(unsigned int tick, bool hasBpm, float bpm,
                                                                   bool hasTimeSignature, short beatsPerBar,
                                                                   ENoteType stepsPerBar, bool leaveUnsorted)
    : m_leaveUnsorted(leaveUnsorted), m_tick(tick), m_hasBpm(hasBpm), m_bpm(bpm), m_hasTimeSignature(hasTimeSignature),
      m_beatsPerBar(beatsPerBar), m_stepsPerBar(stepsPerBar) {}

CommandResult CMD_NewBPMAndTimeSignatureMarker::execute(EditorCommandHandler* handler) {
    Project* const project = handler->getProject();
    if (project == nullptr) {
        return CommandResult();
    }
    Player* const player = handler->getPlayer();
    const std::lock_guard<Player> guard(*player);
    auto marker = std::make_unique<Project::BPMAndTimeSignatureMarker>();
    marker->setTick(m_tick);
    if (m_hasBpm) {
        marker->setBpm(m_bpm);
    }
    if (m_hasTimeSignature) {
        marker->setTimeSignature(m_beatsPerBar, m_stepsPerBar);
    }
    Project::BPMAndTimeSignatureMarker* const added = MarkerCommandUtil::Add(project, std::move(marker), m_markerId);
    if (!m_leaveUnsorted) {
        project->reorder();
        player->rewind(false);
    }
    return CommandResult(new ReturnValue(added));
}

void CMD_NewBPMAndTimeSignatureMarker::undo(EditorCommandHandler* handler) {
    Project* const project = handler->getProject();
    if (project == nullptr) {
        return;
    }
    Player* const player = handler->getPlayer();
    const std::lock_guard<Player> guard(*player);
    delete project->removeTimeMaker(m_markerId);
    if (!m_leaveUnsorted) {
        project->reorder();
        player->rewind(false);
    }
}

} // namespace Qvk
