/*
 * Runs the editor's lifetime, project switching and command flow. Closing and opening a project
 * each reset the player and then hold its lock while the project is destroyed or built, so the
 * playback threads never see a project half made or freed. Commands pass through
 * executeCommandPtr, which executes each one and then hands it to the open batch or the history,
 * or deletes it. Undo and redo move those same objects between the history's two lists. Executing,
 * undoing and redoing a command each bump the edit serial through noteEdit.
 */
#include "qvkeditor/editor/Editor.h"

#include "orvcore/log/SConsole.h"
#include "orvcore/reflect/SClass.h"
#include "qvkeditor/commands/CMD_TrackSelectOperation.h"
#include "qvkeditor/commands/CommandBatch.h"
#include "qvkeditor/editor/CommandHistory.h"
#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/effect/Effect_Limiter.h"
#include "qvkeditor/files/QvpProjectFile.h"
#include "qvkeditor/files/VizaProjectFile.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/platform/PlatformBeep.h"
#include "qvkeditor/player/MidiInput.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"

namespace Qvk {

namespace {

void LogLine(const Orv::U8String& text, Orv::ELogType type) {
    Orv::SConsole::Get()->log(text, type);
}

} // namespace

Editor::Editor()
    : m_commandHandler(std::make_unique<EditorCommandHandler>(this)),
      m_history(std::make_unique<CommandHistory>(this)) {
    m_player = std::make_unique<Player>(this);
    // reset takes the raw pointer that Create returns, and the unique_ptr owns it from here.
    m_midiInput.reset(MidiInput::Create(this));
}

Editor::~Editor() {
    // The MIDI driver may still press keys on the player: it goes first.
    m_midiInput.reset();
    // The player is stopped before its lock is taken. The project is then destroyed under the
    // lock, and the braces release the lock before the player itself goes at the end.
    m_player->reset();
    {
        const PlayerLock guard(m_player.get());
        delete m_project;
        m_project = nullptr;
        // The selection points into the destroyed project, so it is emptied in the same locked
        // step.
        m_selectedTracks.clear();
        m_selectedNotes.clear();
    }
    // Commands in the history and in the batch are destroyed before the player is.
    m_history->clear();
    m_batch.reset();
    m_player.reset();
}

Track* Editor::getEditTrack() const {
    if (m_selectedTracks.empty()) {
        return nullptr;
    }
    // The last entry is the most recent selection; the list is not empty here, so the index cannot
    // wrap.
    return m_selectedTracks[static_cast<unsigned int>(m_selectedTracks.size() - 1)];
}

void Editor::setProjectChangedCallBack(const ProjectChangedCallBack& callback) {
    m_projectChangedCallBack = callback;
}

void Editor::beginProjectChange() {
    // Bumps the edit serial and sets the temporary transpose to 0, so the new project starts with
    // no leftover shift and with global transpose on.
    noteEdit();
    m_player->setTempTranspose(0);
    m_player->setGlobalTransposeEnabled(true);
}

Project* Editor::newProject(Instrument* instrument) {
    // closePorject releases its own lock before it returns; the player is then reset again and
    // locked for the build.
    if (m_project != nullptr) {
        closePorject();
    }
    m_player->reset();
    const PlayerLock guard(m_player.get());
    beginProjectChange();
    m_project = new Project();

    if (instrument != nullptr) {
        m_project->setInstrument(instrument);
        // Each configured channel gets its timbre only when that timbre has a name; otherwise the
        // channel keeps what its constructor gave it.
        for (const Instrument::InitCofing::Channel& init : instrument->getInitChannels()) {
            auto* const channel = new Channel();
            channel->setName(init.name);
            if (!init.timbre.getName().empty()) {
                channel->setTimbre(init.timbre);
            }
            if (m_project->addChannel(channel, init.channelId) == Project::AutoId) {
                // Two initial channels with one id: the project refused the second (and logged it).
                delete channel;
            }
        }
        Track* firstTrack = nullptr;
        for (const Instrument::InitCofing::Track& init : instrument->getInitTracks()) {
            auto* const track = new Track();
            track->setName(init.name);
            // colorId is narrowed to 8 bits, so a value of 300 would become 44.
            track->setColorId(static_cast<uint8_t>(init.colorId));
            track->setChannelID(init.channelId);
            m_project->addTrack(track, Project::AutoId);
            // The first configured track, in list order, becomes the edit track.
            if (firstTrack == nullptr) {
                firstTrack = track;
            }
        }
        if (firstTrack != nullptr) {
            // Not recorded, so the initial selection cannot be undone and adds nothing to the
            // history.
            executeCommand(CMD_TrackSelectOperation(firstTrack, CMD_TrackSelectOperation::Select), false);
        }
    }

    // Every new project gets a limiter on its main channel, with or without an instrument.
    m_project->getMainChannel()->addEffect(new Effect_Limiter(), -1);
    if (m_projectChangedCallBack) {
        m_projectChangedCallBack(m_project);
    }
    // This runs after the setup and the callback, so neither leaves the new project marked
    // modified.
    m_project->clearModified();
    return m_project;
}

Project* Editor::newProjectFromInstrumnetClass(Orv::SClass* cls) {
    // Null and classes outside the Instrument lineage are rejected before anything is created, so
    // the open project stays open.
    if (cls == nullptr || !cls->isDescendantOf(Instrument::StaticClass())) {
        LogLine(Orv::U8String("Editor::newProjectFromInstrumnetClass() ") +
                    Orv::U8String(cls != nullptr ? cls->getName() : "(null)") +
                    Orv::U8String("is not a instrument class!"),
                Orv::ELogType::Error);
        return nullptr;
    }
    Orv::SDynamicObject* const object = cls->newInstance();
    auto* const instrument = dynamic_cast<Instrument*>(object);
    if (instrument == nullptr) {
        // newInstance has logged why; the open project stays open.
        if (object != nullptr) {
            object->destroy();
        }
        LogLine(Orv::U8String("Editor::newProjectFromInstrumnetClass() Could not create an instance of ") +
                    Orv::U8String(cls->getName()),
                Orv::ELogType::Error);
        return nullptr;
    }
    // newProject takes over the instance.
    return newProject(instrument);
}

Project* Editor::loadProject(ProjectFile* file, Orv::SArray<Orv::U8String>* errors,
                             Orv::SArray<Orv::U8String>* notices) {
    if (m_project != nullptr) {
        closePorject();
    }
    m_player->reset();
    const PlayerLock guard(m_player.get());
    beginProjectChange();

    // The file's dynamic type picks the loader; only the Qvp loader receives errors and notices.
    if (auto* const qvp = dynamic_cast<QvpProjectFile*>(file)) {
        m_project = new Project();
        m_project->loadFromProjectFile(qvp, errors, notices);
    } else if (auto* const viza = dynamic_cast<VizaProjectFile*>(file)) {
        m_project = new Project();
        m_project->loadFromVizaProjectFile(viza);
    } else {
        // By here the previous project is already closed, so an unknown file leaves the editor
        // with no project.
        LogLine(Orv::U8String("Editor::loadProject() The file is not a project file!"), Orv::ELogType::Error);
        return nullptr;
    }

    // Selects the track with the lowest arrange id; a project without tracks leaves the selection
    // empty.
    selectFirstArrangedTrack();
    if (m_projectChangedCallBack) {
        m_projectChangedCallBack(m_project);
    }
    return m_project;
}

void Editor::selectFirstArrangedTrack() {
    Track* first = nullptr;
    for (Track* track : m_project->getTracks()) {
        // Strict less-than keeps the earliest of equal ids: arrange ids 3, 1, 1 select the second
        // track.
        if (first == nullptr || track->getArrangeId() < first->getArrangeId()) {
            first = track;
        }
    }
    if (first != nullptr) {
        executeCommand(CMD_TrackSelectOperation(first, CMD_TrackSelectOperation::Select), false);
    }
}

void Editor::closePorject() {
    m_player->reset();
    const PlayerLock guard(m_player.get());
    delete m_project;
    m_project = nullptr;
    // The selected flags lived in the destroyed objects.
    m_selectedTracks.clear();
    m_selectedNotes.clear();
    // The history's commands are destroyed once the project is gone, and none of them is undone.
    m_history->clear();
    noteEdit();
    m_player->setLoopArea(0, 0);
    if (m_projectChangedCallBack) {
        // Null tells the listener that no project is open; the callback runs with the player's
        // lock still held.
        m_projectChangedCallBack(nullptr);
    }
}

CommandResult Editor::executeCommandPtr(Command* command, bool record) {
    if (command == nullptr) {
        return CommandResult();
    }
    // The command executes before it is filed, and noteEdit follows whatever the result.
    CommandResult result = command->execute(m_commandHandler.get());
    noteEdit();
    // Ownership moves in every case: the command is deleted, added to the open batch, or pushed to
    // the history. That push may drop the oldest entry and destroys the redo list.
    if (!record) {
        delete command;
    } else if (m_batch != nullptr) {
        m_batch->addCommand(command);
    } else {
        m_history->push(command);
    }
    return result;
}

bool Editor::undo() {
    Orv::SArray<Command*>& undoList = m_history->m_undoList;
    if (undoList.empty()) {
        PlatformBeep::MessageBeep();
        return false;
    }
    // The newest undo entry is undone and moved to the end of the redo list, so redo replays the
    // most recently undone command first.
    Command* const command = undoList[static_cast<unsigned int>(undoList.size() - 1)];
    command->undo(m_commandHandler.get());
    noteEdit();
    LogLine(Orv::U8String::Format("undo: \"%s\"", command->name()), Orv::ELogType::Log);
    // Erasing only removes the pointer; the command lives on in the redo list.
    undoList.erase(undoList.end() - 1, undoList.end());
    m_history->m_redoList.append(command);
    return true;
}

bool Editor::redo() {
    Orv::SArray<Command*>& redoList = m_history->m_redoList;
    if (redoList.empty()) {
        PlatformBeep::MessageBeep();
        return false;
    }
    Command* const command = redoList[static_cast<unsigned int>(redoList.size() - 1)];
    // The CommandResult of the re-execution is dropped.
    command->execute(m_commandHandler.get());
    noteEdit();
    redoList.erase(redoList.end() - 1, redoList.end());
    // Straight back on the undo list: no trimming, the older redo entries stay.
    m_history->m_undoList.append(command);
    return true;
}

void Editor::beginCommandBatch() {
    if (m_batch != nullptr) {
        LogLine(Orv::U8String("Editor::beginCommandBatch() Previous CommandBatch not finished!"),
                Orv::ELogType::Warning);
    }
    // Replacing the pointer destroys an unfinished batch together with its commands, while their
    // changes stay applied.
    m_batch.reset(new CommandBatch());
}

void Editor::endCommandBatch() {
    if (m_batch == nullptr) {
        return;
    }
    if (m_batch->getCommandCount() > 0) {
        // The whole batch becomes one undo entry. release hands it to the history and leaves
        // m_batch null, so isCommandBatchOpen() is false again.
        m_history->push(m_batch.release());
    } else {
        m_batch.reset();
    }
}

} // namespace Qvk
