/*
 * Implements the command side of the editor: selection edits that keep each object's selected flag
 * in step with the editor's lists, and the EditScope that locks the player around a change.
 * Removals compact a list in place with a trailing write pointer, so the remaining entries keep
 * their order.
 */
#include "qvkeditor/editor/EditorCommandHandler.h"

#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"

#include <functional>
#include <unordered_set>

namespace Qvk {

namespace {

// Removes every occurrence of `item`, keeping the order of the rest.
template <typename T> void RemoveAll(Orv::SArray<T*>& list, const T* item) {
    // kept trails the read position, so each entry that stays is copied down over a removed slot:
    // [a, b, a, c] without a becomes [b, c].
    T** kept = list.begin();
    for (T* entry : list) {
        if (entry != item) {
            *kept++ = entry;
        }
    }
    // Cuts off the stale tail that compaction leaves.
    list.erase(kept, list.end());
}

// Takes every note of `notes` out of `list` in one pass, keeping the order of the rest, and clears their flags.
void RemoveNotes(Orv::SArray<Track::NoteEvent*>& list, const Orv::SArray<Track::NoteEvent*>& notes) {
    // The hash set makes each membership test constant time, so the pass costs the list length
    // plus the note count rather than their product.
    std::unordered_set<const Track::NoteEvent*> gone;
    gone.reserve(static_cast<size_t>(notes.size()));
    for (Track::NoteEvent* note : notes) {
        if (note != nullptr) {
            // Null entries are skipped, and the flags are cleared even for notes that are not in
            // the list.
            note->setSelected(false);
            gone.insert(note);
        }
    }
    // With nothing to remove, the selection is left untouched.
    if (gone.empty()) {
        return;
    }
    Track::NoteEvent** kept = list.begin();
    for (Track::NoteEvent* entry : list) {
        if (gone.count(entry) == 0) {
            *kept++ = entry;
        }
    }
    list.erase(kept, list.end());
}

void NotifySelected(Track* track) {
    // A copy: the callback may replace itself.
    const std::function<void()> callback = track->getSelectedCallBack();
    if (callback) {
        callback();
    }
}

} // namespace

EditorCommandHandler::EditScope::EditScope(EditorCommandHandler& handler, unsigned steps)
    : m_editor(handler.m_editor), m_project(handler.getProject()),
      m_player(m_project != nullptr ? handler.m_editor->getPlayer() : nullptr), m_steps(steps), m_lock(m_player) {
    if (m_player != nullptr && (m_steps & ClearPlayingFirst) != 0) {
        // Runs under the lock, before the command makes its change.
        m_player->clearPlayingData(false);
    }
}

EditorCommandHandler::EditScope::~EditScope() {
    // Without a project at construction no step runs, not even the edit serial bump.
    if (m_player == nullptr) {
        return;
    }
    m_editor->noteEdit();
    // The steps combine as bits: Reorder | Rewind is 6 and runs the re-sort, then the rewind. All
    // of this happens while the lock is still held, because m_lock is destroyed after this body.
    if ((m_steps & Reorder) != 0) {
        m_project->reorder();
    }
    if ((m_steps & Rewind) != 0) {
        m_player->rewind(false);
    }
    if ((m_steps & ClearPlayingAfter) != 0) {
        m_player->clearPlayingData(false);
    }
}

Project* EditorCommandHandler::getProject() const {
    return m_editor->getProject();
}

void EditorCommandHandler::releaseAllKeys(Channel* channel) {
    m_editor->getPlayer()->releaseAllKey(channel);
}

const Orv::SArray<Track::NoteEvent*>& EditorCommandHandler::getSelectedNotes() const {
    return m_editor->getSelectedNotes();
}

void EditorCommandHandler::selectNote(Track::NoteEvent* note) {
    if (note == nullptr) {
        return;
    }
    note->setSelected(true);
    // Selecting a note twice appends it twice, and one unselectNote removes both entries.
    m_editor->m_selectedNotes.append(note);
}

void EditorCommandHandler::unselectNote(Track::NoteEvent* note) {
    if (note == nullptr) {
        return;
    }
    note->setSelected(false);
    RemoveAll(m_editor->m_selectedNotes, note);
}

void EditorCommandHandler::unselectNotes(const Orv::SArray<Track::NoteEvent*>& notes) {
    RemoveNotes(m_editor->m_selectedNotes, notes);
}

void EditorCommandHandler::unselectAllNotes() {
    // The flags are cleared first, then the list is emptied in one step.
    for (Track::NoteEvent* note : m_editor->m_selectedNotes) {
        note->setSelected(false);
    }
    m_editor->m_selectedNotes.clear();
}

void EditorCommandHandler::selectTrack(Track* track) {
    if (track == nullptr) {
        return;
    }
    track->setSelected(true);
    // As with notes, a second select appends a duplicate entry.
    m_editor->m_selectedTracks.append(track);
    // The callback runs after the flag and the list are updated, so it sees the new selection.
    NotifySelected(track);
}

void EditorCommandHandler::unselectTrack(Track* track) {
    if (track == nullptr) {
        return;
    }
    track->setSelected(false);
    RemoveAll(m_editor->m_selectedTracks, track);
    NotifySelected(track);
}

void EditorCommandHandler::dropFromSelection(Track::NoteEvent* note) {
    if (note == nullptr) {
        return;
    }
    note->setSelected(false);
    RemoveAll(m_editor->m_selectedNotes, note);
}

void EditorCommandHandler::dropFromSelection(const Orv::SArray<Track::NoteEvent*>& notes) {
    RemoveNotes(m_editor->m_selectedNotes, notes);
}

void EditorCommandHandler::dropFromSelection(Track* track) {
    if (track == nullptr) {
        return;
    }
    track->setSelected(false);
    RemoveAll(m_editor->m_selectedTracks, track);
    // The track's notes are dropped in one compaction pass, and notes of other tracks keep their
    // order.
    Orv::SArray<Track::NoteEvent*>& notes = m_editor->m_selectedNotes;
    Track::NoteEvent** kept = notes.begin();
    for (Track::NoteEvent* note : notes) {
        // The list never holds null, because selectNote ignores null, so getTrack is called on
        // each entry without a check.
        if (note->getTrack() == track) {
            note->setSelected(false);
        } else {
            *kept++ = note;
        }
    }
    notes.erase(kept, notes.end());
}

} // namespace Qvk
