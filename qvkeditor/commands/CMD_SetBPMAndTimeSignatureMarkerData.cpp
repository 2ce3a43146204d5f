#include "qvkeditor/commands/CMD_SetBPMAndTimeSignatureMarkerData.h"

#include "qvkeditor/commands/CommandTargets.h"
#include "qvkeditor/editor/EditorCommandHandler.h"

namespace Qvk {

namespace {

Project::BPMAndTimeSignatureMarker* FindTempoMarker(const EditorCommandHandler* handler, uint32_t markerId) {
    Project::TimeMarker* const marker = CommandTargets::FindMarker(handler, markerId);
    if (marker == nullptr || marker->getType() != Project::TimeMarker::Type::BPMAndTimeSignature) {
        CommandTargets::LogMissing("tempo marker", markerId);
        return nullptr;
    }
    return static_cast<Project::BPMAndTimeSignatureMarker*>(marker);
}

} // namespace

CMD_SetBPMAndTimeSignatureMarkerData::CMD_SetBPMAndTimeSignatureMarkerData(
    Project::BPMAndTimeSignatureMarker* marker, Project::RawBPMAndTimeSignatureMarkerData data)
    : m_newData(data), m_markerId(marker->getId()) {}

CommandResult CMD_SetBPMAndTimeSignatureMarkerData::execute(EditorCommandHandler* handler) {
    Project::BPMAndTimeSignatureMarker* const marker = FindTempoMarker(handler, m_markerId);
    if (marker == nullptr) {
        return CommandResult();
    }
    handler->edit(EditorCommandHandler::LockOnly, [&] {
        m_oldData = marker->toRawData();
        marker->setData(m_newData);
    });
    // The marker's own setters leave the project as it was.
    handler->getProject()->markModified();
    return CommandResult();
}

void CMD_SetBPMAndTimeSignatureMarkerData::undo(EditorCommandHandler* handler) {
    Project::BPMAndTimeSignatureMarker* const marker = FindTempoMarker(handler, m_markerId);
    if (marker == nullptr) {
        return;
    }
    handler->edit(EditorCommandHandler::LockOnly, [&] { marker->setData(m_oldData); });
    handler->getProject()->markModified();
}

} // namespace Qvk
