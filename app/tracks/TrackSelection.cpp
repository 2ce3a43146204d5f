/*
 * Changes track selection only through recorded CMD_TrackSelectOperation commands, so each change
 * can be undone.
 */
#include "app/tracks/TrackSelection.h"

#include "qvkeditor/commands/CMD_TrackSelectOperation.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/project/Track.h"

namespace Qvk {

void SetTrackSelected(Editor& editor, Track* track, bool select) {
    editor.executeCommand(
        CMD_TrackSelectOperation(track, select ? CMD_TrackSelectOperation::Select : CMD_TrackSelectOperation::Unselect),
        true);
}

void UnselectSelectedTracks(Editor& editor) {
    // A copy: each command takes its track out of the editor's list.
    const Orv::SArray<Track*> selected = editor.getSelectedTracks();
    // Walking backwards unselects the last selected track first. For example, tracks selected A,
    // B, C are unselected as C, B, A. Entries no longer selected are skipped.
    for (int i = selected.size() - 1; i >= 0; --i) {
        if (Track* track = selected[static_cast<unsigned int>(i)]; track->isSelected()) {
            SetTrackSelected(editor, track, false);
        }
    }
}

} // namespace Qvk
