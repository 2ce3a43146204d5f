#pragma once

#include "qvkeditor/player/PlayerLock.h"
#include "qvkeditor/project/Track.h"

namespace Qvk {

class Channel;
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

    // What an edit does around its change; steps combine with |.
    enum EditStep : unsigned {
        LockOnly = 0,
        ClearPlayingFirst = 1u << 0, // end the notes the playing tracks sound before the change
        Reorder = 1u << 1,           // re-sort the project after the change (its layers, issue flags, end)
        Rewind = 1u << 2,            // then move the playing tracks' cursors back to their first events
        ClearPlayingAfter = 1u << 3, // then end the notes the playing tracks sound
    };

    // The one way a command (or the MIDI importer) changes what playback reads: holds the player's lock from
    // construction to destruction, runs the ClearPlayingFirst step at once and the other steps, in the order
    // above, when it ends. Locks nothing and does nothing without an open project. UI thread.
    class EditScope {
    public:
        EditScope(EditorCommandHandler& handler, unsigned steps);
        EditScope(const EditScope&) = delete;
        EditScope& operator=(const EditScope&) = delete;
        ~EditScope();

    private:
        Editor* m_editor = nullptr;
        Project* m_project = nullptr;
        Player* m_player = nullptr; // null without an open project
        unsigned m_steps = LockOnly;
        PlayerLock m_lock; // released after the destructor's steps
    };

    Editor* getEditor() const { return m_editor; }
    // The open project, or null.
    Project* getProject() const;

    // Runs `change` inside an EditScope with `steps`; returns what it returns.
    template <typename Change> decltype(auto) edit(unsigned steps, Change&& change) {
        const EditScope scope(*this, steps);
        return change();
    }
    // Releases every sounding key of `channel` (all channels for null), as before a track leaves it.
    void releaseAllKeys(Channel* channel);

    // The selected notes, in selection order (a note may be there more than once).
    const Orv::SArray<Track::NoteEvent*>& getSelectedNotes() const;
    // Null is ignored. Appends without looking for an entry already there.
    void selectNote(Track::NoteEvent* note);
    // Null is ignored. Removes every occurrence, keeping the order of the rest.
    void unselectNote(Track::NoteEvent* note);
    // As unselectNote for each, in one pass over the selection however many notes there are.
    void unselectNotes(const Orv::SArray<Track::NoteEvent*>& notes);
    void unselectAllNotes();
    // Null is ignored. Both run the track's selected callback after the change.
    void selectTrack(Track* track);
    void unselectTrack(Track* track);

    // For commands that take notes or a track out of the project: drops them from the selection (flags
    // cleared, no callback), so that the selection never points at an object the project no longer holds.
    // Dropping a track also drops its selected notes.
    void dropFromSelection(Track::NoteEvent* note);
    void dropFromSelection(Track* track);
    // As dropFromSelection for each note, in one pass over the selection.
    void dropFromSelection(const Orv::SArray<Track::NoteEvent*>& notes);

private:
    Editor* m_editor = nullptr;
};

} // namespace Qvk
