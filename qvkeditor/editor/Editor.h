#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/string/U8String.h"
#include "qvkeditor/commands/Command.h"
#include "qvkeditor/project/Track.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace Orv {
class SClass;
}

namespace Qvk {

class CommandBatch;
class CommandHistory;
class EditorCommandHandler;
class Instrument;
class MidiInput;
class Player;
class Project;
class ProjectFile;

// The engine's editor: owns the player, the live MIDI input and the open project, runs every user edit as
// a command with an undo and redo history (optionally grouped in a batch), and keeps the selection of
// tracks and notes. One per application. UI thread only; the player's other threads reach the project
// through getProject().
class Editor {
public:
    using ProjectChangedCallBack = std::function<void(Project*)>;

    Editor();
    // Closes the open project and destroys the history, an open batch, the MIDI input and the player.
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // The open project, or null.
    Project* getProject() const { return m_project; }
    Player* getPlayer() const { return m_player.get(); }
    // May be null when the platform's input could not be allocated.
    MidiInput* getMidiInput() const { return m_midiInput.get(); }

    // In selection order. The note list may hold a note more than once.
    const Orv::SArray<Track*>& getSelectedTracks() const { return m_selectedTracks; }
    const Orv::SArray<Track::NoteEvent*>& getSelectedNotes() const { return m_selectedNotes; }
    // The most recently selected track, or null.
    Track* getEditTrack() const;

    uint32_t getMaxUndoLevels() const { return m_maxUndoLevels; }
    // Later pushes trim the undo list, one entry per push.
    void setMaxUndoLevels(uint32_t levels) { m_maxUndoLevels = levels; }
    // Invoked (under the player's lock) after a project was created or loaded, and with null on close.
    void setProjectChangedCallBack(const ProjectChangedCallBack& callback);

    // Closes the open project and opens a new one for `instrument` (taken over; null: a project without
    // instrument channels and tracks, keeping its plain base instrument).
    Project* newProject(Instrument* instrument);
    // As newProject with a new instance of `cls`; null (error logged) when it is not an instrument class.
    Project* newProjectFromInstrumnetClass(Orv::SClass* cls);
    // Closes the open project and builds one from a binary or old text project file. Problems go to
    // `errors` and `notices` (binary files only; either may be null).
    Project* loadProject(ProjectFile* file, Orv::SArray<Orv::U8String>* errors, Orv::SArray<Orv::U8String>* notices);
    // Destroys the open project and empties the selection and the history.
    void closePorject();

    // Executes `command` (the editor takes it in every case). record: keep it for undo (in the open batch
    // when there is one); otherwise it is destroyed at once and its change cannot be undone.
    CommandResult executeCommandPtr(Command* command, bool record);
    // Executes a heap copy of a command built as a value.
    template <typename T> CommandResult executeCommand(const T& command, bool record) {
        return executeCommandPtr(new T(command), record);
    }
    // False (and the warning beep) when there is nothing to undo or redo.
    bool undo();
    bool redo();
    // Batches do not nest: a second begin discards the unfinished batch (its changes stay, not undoable).
    void beginCommandBatch();
    // Pushes the batch as one command when it holds any; an empty batch leaves the history untouched.
    void endCommandBatch();

    const CommandHistory& getHistory() const { return *m_history; }
    // Counts changes of the project's data: commands executed, undone and redone, edits made outside a
    // command (any thread), a project opened or closed. Views compare it to see that their data changed.
    uint64_t getEditSerial() const { return m_editSerial.load(std::memory_order_acquire); }
    void noteEdit() { m_editSerial.fetch_add(1, std::memory_order_acq_rel); }
    // What commands reach of the editor; also the edit scope for changes made outside a command.
    EditorCommandHandler& getCommandHandler() const { return *m_commandHandler; }
    bool isCommandBatchOpen() const { return m_batch != nullptr; }

private:
    friend class CommandHistory;
    friend class EditorCommandHandler;
    friend class EditorTestAccess; // tests open a project in the storage of the one they closed

    // Runs after Player::reset with the player's lock held.
    void beginProjectChange();
    void selectFirstArrangedTrack();

    ProjectChangedCallBack m_projectChangedCallBack;
    std::atomic<uint64_t> m_editSerial{0};
    uint32_t m_maxUndoLevels = 100;
    Project* m_project = nullptr; // owned (its destructor is only open to the editor)
    std::unique_ptr<Player> m_player;
    std::unique_ptr<MidiInput> m_midiInput;
    std::unique_ptr<EditorCommandHandler> m_commandHandler;
    std::unique_ptr<CommandHistory> m_history;
    std::unique_ptr<CommandBatch> m_batch;
    Orv::SArray<Track*> m_selectedTracks;
    Orv::SArray<Track::NoteEvent*> m_selectedNotes;
};

} // namespace Qvk
