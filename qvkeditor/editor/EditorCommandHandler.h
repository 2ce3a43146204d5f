#pragma once

#include "qvkeditor/project/Track.h"

namespace Qvk {

class Editor;
class Player;
class Project;

// What a command reaches of the editor: the open project, the player and the selection. The selection
// operations keep each note's and track's selected flag in step with the editor's selection lists; only
// commands call them. UI thread only.
class EditorCommandHandler {
public:
    explicit EditorCommandHandler(Editor* editor) : m_editor(editor) {}
    EditorCommandHandler(const EditorCommandHandler&) = delete;
    EditorCommandHandler& operator=(const EditorCommandHandler&) = delete;

    Editor* getEditor() const { return m_editor; }
    // The open project, or null.
    Project* getProject() const;
    Player* getPlayer() const;

    // Null is ignored. Appends without looking for an entry already there.
    void selectNote(Track::NoteEvent* note);
    // Null is ignored. Removes every occurrence, keeping the order of the rest.
    void unselectNote(Track::NoteEvent* note);
    void unselectAllNotes();
    // Null is ignored. Both run the track's selected callback after the change.
    void selectTrack(Track* track);
    void unselectTrack(Track* track);

    // For commands that take notes or a track out of the project: drops them from the selection (flags
    // cleared, no callback), so that the selection never points at an object the project no longer holds.
    // Dropping a track also drops its selected notes.
    void dropFromSelection(Track::NoteEvent* note);
    void dropFromSelection(Track* track);

private:
    Editor* m_editor = nullptr;
};

} // namespace Qvk
