/*
 * Replaces the data of a tempo and time-signature marker through MarkerCommandUtil::ChangeData,
 * which is given the marker's id and a lambda that edits it. Execute saves the current raw data
 * before writing the new data, and undo writes the saved data back.
 */
#include "qvkeditor/commands/CMD_SetBPMAndTimeSignatureMarkerData.h"

#include "qvkeditor/commands/MarkerCommandUtil.h"
#include "qvkeditor/editor/EditorCommandHandler.h"

namespace Qvk {

CMD_SetBPMAndTimeSignatureMarkerData::CMD_SetBPMAndTimeSignatureMarkerData(
    Project::BPMAndTimeSignatureMarker* marker, Project::RawBPMAndTimeSignatureMarkerData data)
    : m_newData(data), m_markerId(marker->getId()) {}

CommandResult CMD_SetBPMAndTimeSignatureMarkerData::execute(EditorCommandHandler* handler) {
    MarkerCommandUtil::ChangeData<Project::BPMAndTimeSignatureMarker>(
        handler, m_markerId, [this](Project::BPMAndTimeSignatureMarker& marker) {
            // Taken on every execute, so a redo saves the marker's data as it is at that moment.
            m_oldData = marker.toRawData();
            marker.setData(m_newData);
        });
    return CommandResult();
}

void CMD_SetBPMAndTimeSignatureMarkerData::undo(EditorCommandHandler* handler) {
    MarkerCommandUtil::ChangeData<Project::BPMAndTimeSignatureMarker>(
        handler, m_markerId, [this](Project::BPMAndTimeSignatureMarker& marker) { marker.setData(m_oldData); });
}

} // namespace Qvk
