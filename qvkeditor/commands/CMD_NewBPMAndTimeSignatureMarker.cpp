/*
 * Adds a tempo and/or time-signature marker through MarkerCommandUtil. execute hands AddNew a
 * factory lambda and the stored id, and undo passes the same id and sort flag to RemoveNew.
 */
#include "qvkeditor/commands/CMD_NewBPMAndTimeSignatureMarker.h"

#include "qvkeditor/commands/MarkerCommandUtil.h"

#include <memory>

namespace Qvk {

CMD_NewBPMAndTimeSignatureMarker::CMD_NewBPMAndTimeSignatureMarker(unsigned int tick, bool hasBpm, float bpm,
                                                                   bool hasTimeSignature, short beatsPerBar,
                                                                   ENoteType stepsPerBar, bool leaveUnsorted)
    : m_leaveUnsorted(leaveUnsorted), m_tick(tick), m_hasBpm(hasBpm), m_bpm(bpm), m_hasTimeSignature(hasTimeSignature),
      m_beatsPerBar(beatsPerBar), m_stepsPerBar(stepsPerBar) {}

CommandResult CMD_NewBPMAndTimeSignatureMarker::execute(EditorCommandHandler* handler) {
    // m_markerId goes by reference, so execute and undo share it; the lambda builds a fresh marker
    // on each execute.
    return MarkerCommandUtil::AddNew<ReturnValue>(handler, m_markerId, m_leaveUnsorted, [this] {
        auto marker = std::make_unique<Project::BPMAndTimeSignatureMarker>();
        marker->setTick(m_tick);
        // Only the parts flagged at construction are set; the others keep the marker's own
        // defaults.
        if (m_hasBpm) {
            marker->setBpm(m_bpm);
        }
        if (m_hasTimeSignature) {
            marker->setTimeSignature(m_beatsPerBar, m_stepsPerBar);
        }
        return marker;
    });
}

void CMD_NewBPMAndTimeSignatureMarker::undo(EditorCommandHandler* handler) {
    MarkerCommandUtil::RemoveNew(handler, m_markerId, m_leaveUnsorted);
}

} // namespace Qvk
