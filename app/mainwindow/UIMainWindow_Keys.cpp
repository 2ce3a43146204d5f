// The main window's keyboard: transport, file, edit and tool shortcuts, and the computer keyboard as a
// virtual MIDI keyboard.

#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIProjectEditor.h"
#include "app/editor/UIVirtualKeyboard.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/pianoroll/UIEditMidiView.h"
#include "app/pianoroll/UIMidiView.h"
#include "app/services/AppHost.h"
#include "app/services/ModifierKeys.h"
#include "app/services/ProgramHost.h"
#include "app/services/UserConfig.h"
#include "app/tracks/UITrack.h"
#include "app/tracks/UITrackPanel.h"
#include "orvcore/input/SKey.h"
#include "orvgui/widget/SKeyboardEvent.h"
#include "qvkeditor/commands/CMD_NewNote.h"
#include "qvkeditor/commands/CMD_NoteSelectOperation.h"
#include "qvkeditor/commands/CMD_UnselectAllNote.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/QvkEditorUtil.h"
#include "qvkeditor/project/Track.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Qvk {

namespace {

using Orv::SKey;

// The key codes named here serve the grid shortcuts: comma steps the grid with argument 1 and full
// stop with 0, both with Shift held and as plain keys.
constexpr uint8_t CommaKey = 188;
constexpr uint8_t FullStopKey = 190;
// The velocity given both to notes the computer keyboard sounds through pressKey and to the notes
// Enter writes from the player's pressed keys.
constexpr float HeldKeyVelocity = 0.8f;

// The modifiers are read from the keys' down state at call time rather than from the event, and
// either the left or the right key counts.
bool CtrlHeld() {
    return IsKeyDown(SKey::LeftControl) || IsKeyDown(SKey::RightControl);
}
bool AltHeld() {
    return IsKeyDown(SKey::LeftAlt) || IsKeyDown(SKey::RightAlt);
}
bool ShiftHeld() {
    return IsKeyDown(SKey::LeftShift) || IsKeyDown(SKey::RightShift);
}
// Keys that only modify: pressing one leaves a running drag or box selection alive in onKeyDown,
// so a Ctrl or Shift press before a shortcut does not end the gesture.
bool IsModifier(SKey key) {
    return key == SKey(16) || key == SKey(17) || key == SKey::Menu || key == SKey::LeftShift ||
           key == SKey::RightShift || key == SKey::LeftControl || key == SKey::RightControl || key == SKey::LeftAlt ||
           key == SKey::RightAlt;
}

// Null when there is no ProgramHost; each caller checks for null before reading a setting.
UserConfig* Preferences() {
    ProgramHost* application = ProgramHost::Get();
    return application != nullptr ? &application->getUserConfig() : nullptr;
}

// The computer keyboard plays notes only while the virtual keyboard is shown and its playing is on.
bool KeyboardPlaying() {
    const UserConfig* preferences = Preferences();
    return preferences != nullptr && preferences->virtualKeyboardEnabled && preferences->virtualKeyboardOverlay;
}

// Null when there is no editor, no edit track or the track has no channel; pressVirtualKey then
// records the key without sounding a note.
Channel* EditChannel() {
    Track* track = AppHost::Get().getEditor() != nullptr ? AppHost::Get().getEditor()->getEditTrack() : nullptr;
    return track != nullptr ? track->getChannel() : nullptr;
}

// The ticks of one grid step: the project's tick count for the panel's grid note type, never below
// 1, so a step always moves; without a project, 1. Example: a count of 0 gives 1.
uint32_t NoteLengthTicks(const UIMidiPanel& panel) {
    const Project* project = AppHost::Get().getProject();
    if (project == nullptr) {
        return 1;
    }
    return static_cast<uint32_t>(std::max<short>(1, project->getNoteTicks(static_cast<ENoteType>(panel.gridNoteType))));
}

} // namespace

// Example: bound note 60, transpose 2 and display transpose 12 give 50; bound note 120, transpose
// 12 and display transpose 0 give 132, held to 127.
int UIMainWindow::VirtualKeyNote(int boundNote, int transpose, int displayTranspose) {
    return std::clamp(transpose + boundNote - displayTranspose, 0, 127);
}

// The order is: end the gesture, let Space toggle the player, then the Ctrl branch (with Alt
// inside it), the Shift branch, and last the plain keys. Every path returns an empty reply.
Orv::SEventReply UIMainWindow::onKeyDown(const Orv::SKeyboardEvent& event) {
    const SKey key = event.m_key;
    UIProjectEditor* editor = getProjectEditor();
    UIMidiPanel* panel = editor != nullptr ? editor->getMidiPanel() : nullptr;
    UIEditMidiView* view = panel != nullptr ? panel->getEditView() : nullptr;
    // A command must not pull notes from under a drag or a box selection: the gesture ends first.
    if (view != nullptr && !IsModifier(key) && view->isGestureActive()) {
        view->cancelGesture();
    }
    Player* player = AppHost::Get().getPlayer();
    ProgramHost* application = ProgramHost::Get();

    // Space does not return: with Ctrl or Shift held it still reaches their branches, and
    // otherwise it reaches the plain-key handling below.
    if (key == SKey::SpaceBar && player != nullptr) {
        if (player->isPlaying()) {
            // Stopping also silences the computer keyboard's notes and empties the held list, so
            // no note hangs after the player stops.
            player->stop();
            releaseHeldVirtualKeys();
            if (application != nullptr) {
                application->notifyTutorialAction(Orv::U8String("shortcut-key::sequencer-stop"));
            }
        } else {
            if (application != nullptr) {
                // An auto-save is requested, without forcing it, before playback starts.
                application->autoSave(AutoSaver::Force::No);
            }
            player->play();
            if (application != nullptr) {
                application->notifyTutorialAction(Orv::U8String("shortcut-key::sequencer-play"));
            }
        }
        invalidate(Orv::EInvalidFlag::Paint);
    }

    if (CtrlHeld()) {
        // Ctrl+Alt only acts on Up and Down, through the view's quickCopy; any other Ctrl+Alt key
        // does nothing, and ctrlKey is not reached.
        if (AltHeld()) {
            if (view != nullptr && (key == SKey::Up || key == SKey::Down)) {
                quickCopyKey(*view, key == SKey::Up ? 0 : 1);
            }
            return Orv::SEventReply();
        }
        ctrlKey(key, panel, view);
        return Orv::SEventReply();
    }
    // Shift+Left/Right moves by a grid step, Shift+Up/Down by one semitone, and Shift+comma or
    // full stop steps the grid. No other key acts while Shift is held, and that includes the
    // virtual keys.
    if (ShiftHeld()) {
        if (panel == nullptr || view == nullptr) {
            return Orv::SEventReply();
        }
        if (key == SKey::Left || key == SKey::Right) {
            timeMoveKey(*panel, *view, key == SKey::Left ? 2 : 3);
        } else if (key == SKey::Up || key == SKey::Down) {
            quickMoveKey(*view, key == SKey::Up ? 0 : 1, 1);
        } else if (key == SKey(CommaKey) || key == SKey(FullStopKey)) {
            panel->stepGrid(key == SKey(CommaKey) ? 1 : 0);
        }
        return Orv::SEventReply();
    }
    // Plain keys need an open editing view; without one, nothing below runs.
    if (panel == nullptr || view == nullptr) {
        return Orv::SEventReply();
    }
    if (key == SKey::Backspace || key == SKey::Delete) {
        // The held flag lets auto-repeat delete only once per press; onKeyUp or a focus loss
        // clears it.
        if (!m_delete_key_held) {
            deleteSelectionKey(*view);
            invalidate(Orv::EInvalidFlag::Paint);
            m_delete_key_held = true;
        }
    } else if (key == SKey::Enter) {
        enterAtPlayCursor(*panel, *view);
    } else if (key == SKey::Left || key == SKey::Right) {
        stepPlayCursor(*panel, *view, key == SKey::Left ? -1 : 1);
    }
    // Every plain key, including Delete, Enter and the arrows handled above, also goes either to
    // the virtual keyboard or to the tool shortcuts. While playing is on, V, F, T, C and the
    // digits are not reached.
    if (KeyboardPlaying()) {
        pressVirtualKey(key.getCode(), *view);
    } else {
        toolKey(key, *panel, *view);
    }
    return Orv::SEventReply();
}

// Key-ups are handled even with Ctrl or Shift held, so a key released after a modifier went down
// still stops its notes.
Orv::SEventReply UIMainWindow::onKeyUp(const Orv::SKeyboardEvent& event) {
    const SKey key = event.m_key;
    UIProjectEditor* editor = getProjectEditor();
    UIMidiPanel* panel = editor != nullptr ? editor->getMidiPanel() : nullptr;
    UIEditMidiView* view = panel != nullptr ? panel->getEditView() : nullptr;
    if (view != nullptr) {
        // T ends the audition only when the computer keyboard isn't playing, the same condition
        // under which toolKey started it.
        if (!KeyboardPlaying() && key == SKey::T) {
            releaseAuditionKey(*view);
            m_audition_key_held = false;
        }
        // With a view, every key-up stops the notes of that code's bindings; a code with no held
        // entry leaves the list as it was.
        releaseVirtualKey(key.getCode());
    }
    // D is included because Ctrl+D and plain D also set the delete flag.
    if (key == SKey::D || key == SKey::Backspace || key == SKey::Delete) {
        m_delete_key_held = false;
        invalidate(Orv::EInvalidFlag::Paint);
    }
    return Orv::SEventReply();
}

void UIMainWindow::onNativeWindowLostFocus() {
    Orv::SWindow::onNativeWindowLostFocus();
    // The key-up of a key held while the focus leaves never arrives.
    releaseHeldVirtualKeys();
    m_delete_key_held = false;
    // The audition is released only if one was started; without a view, only the flag is cleared.
    if (m_audition_key_held) {
        m_audition_key_held = false;
        UIProjectEditor* editor = getProjectEditor();
        UIMidiPanel* panel = editor != nullptr ? editor->getMidiPanel() : nullptr;
        if (panel != nullptr && panel->getEditView() != nullptr) {
            releaseAuditionKey(*panel->getEditView());
        }
    }
}

Orv::SWidget* UIMainWindow::getDefaultFocusTarget() {
    if (UIEditMidiView* view = editingView()) {
        return view;
    }
    return this;
}

// Ctrl+N, O and S work without a view, and Z and Y without one repaint only. The editing shortcuts
// need both the panel and the view.
void UIMainWindow::ctrlKey(SKey key, UIMidiPanel* panel, UIEditMidiView* view) {
    Editor* engine = AppHost::Get().getEditor();
    if (key == SKey::N) {
        // A modified project is not dropped without asking, as from the menu.
        newProject();
    } else if (key == SKey::O) {
        openProjectByDialog();
    } else if (key == SKey::S) {
        save(false);
    } else if (key == SKey::Z) {
        // The tip appears only when an editor exists and reports nothing left to undo.
        if (engine != nullptr && !engine->undo()) {
            showTip(Orv::U8String("没有更多撤消步骤了"), 0, 2.0f);
        }
        invalidate(Orv::EInvalidFlag::Paint);
    } else if (key == SKey::Y) {
        if (engine != nullptr && !engine->redo()) {
            showTip(Orv::U8String("没有更多还原步骤了"), 0, 2.0f);
        }
        invalidate(Orv::EInvalidFlag::Paint);
    } else if (key == SKey::D) {
        // Ctrl+D sets the flag even without a view, so no deletion happens again until D,
        // Backspace or Delete is released.
        if (!m_delete_key_held) {
            if (view != nullptr) {
                deleteSelectionKey(*view);
            }
            m_delete_key_held = true;
        }
    } else if (view != nullptr && panel != nullptr) {
        if (key == SKey::A) {
            selectAllKey(*view);
        } else if (key == SKey::C) {
            copyKey(*view);
        } else if (key == SKey::X) {
            cutKey(*view);
        } else if (key == SKey::V) {
            pasteKey(*view);
        } else if (key == SKey::Left || key == SKey::Right) {
            timeMoveKey(*panel, *view, key == SKey::Left ? 2 : 3);
        } else if (key == SKey::Up || key == SKey::Down) {
            // Ctrl+Up/Down moves by 12 semitones, against 1 with Shift.
            quickMoveKey(*view, key == SKey::Up ? 0 : 1, 12);
        }
    }
}

// Reached only when the computer keyboard is not playing notes.
void UIMainWindow::toolKey(SKey key, UIMidiPanel& panel, UIEditMidiView& view) {
    if (key == SKey::V) {
        panel.setShowAllKeys(!panel.showAllKeys);
    } else if (key == SKey::F) {
        // The tool number is set directly on the panel, and the buttons are refreshed to show it.
        panel.tool = 1;
        panel.updateToolButtons();
    } else if (key == SKey::T) {
        if (!m_audition_key_held) {
            auditionKey(view);
            m_audition_key_held = true;
        }
    } else if (key == SKey::C) {
        view.scrollToPlayCursor(false, 0.25f);
    } else if (key == SKey::D) {
        if (!m_delete_key_held) {
            deleteSelectionKey(view);
            invalidate(Orv::EInvalidFlag::Paint);
            m_delete_key_held = true;
        }
    } else if (key == SKey(CommaKey) || key == SKey(FullStopKey)) {
        panel.stepGrid(key == SKey(CommaKey) ? 1 : 0);
    } else if (key >= SKey::One && key <= SKey::Nine) {
        UIProjectEditor* editor = getProjectEditor();
        UITrackPanel* tracks = editor != nullptr ? editor->getTrackPanel() : nullptr;
        const int index = key.getCode() - SKey::One.getCode();
        if (tracks != nullptr && index < tracks->getTrackItemCount()) {
            if (UITrack* track = tracks->getTrackItem(index)) {
                track->select(0);
            }
        }
    }
}

void UIMainWindow::stepPlayCursor(UIMidiPanel& panel, UIEditMidiView& view, int direction) {
    Player* player = AppHost::Get().getPlayer();
    if (player == nullptr) {
        return;
    }
    // The cursor first snaps to the grid, then moves one step, and is held at 0 before the
    // unsigned cast. Example: if snapTick gives 960 and a step is 240 ticks, Left sets 720 and
    // Right 1200; from 100, Left gives 0.
    const double snapped = std::round(view.snapTick(static_cast<float>(player->getTick()), 0));
    const double step = static_cast<double>(NoteLengthTicks(panel));
    const double moved = std::max(0.0, snapped + static_cast<double>(direction) * step);
    player->setTick(static_cast<uint32_t>(moved));
    // The view then scrolls so that the moved cursor stays in sight.
    view.scrollToPlayCursor(false, 0.25f);
}

// With keys pressed in the player, Enter writes one note per key at the display tick, one grid
// step long, as a single command. With none pressed, it toggles the selection under the cursor.
void UIMainWindow::enterAtPlayCursor(UIMidiPanel& panel, UIEditMidiView& view) {
    Editor* engine = AppHost::Get().getEditor();
    Player* player = engine != nullptr ? engine->getPlayer() : nullptr;
    if (player == nullptr) {
        return;
    }
    Orv::SArray<Track::RawNoteData> notes;
    for (const MidiKey held : player->getPressedNotes()) {
        Track::RawNoteData note;
        // A negative display tick becomes 0 before the unsigned cast.
        note.tick = static_cast<uint32_t>(std::max(0.0, player->getDisplayTick()));
        note.length = NoteLengthTicks(panel);
        note.key = held.number();
        note.velocity = HeldKeyVelocity;
        notes.append(note);
    }
    if (!notes.empty()) {
        // Without an edit track the notes are not written, but the view still repaints and the
        // selection branch is still skipped.
        if (Track* track = panel.getEditTrack()) {
            engine->executeCommand(CMD_NewNote(track, notes), true);
        }
        view.invalidate(Orv::EInvalidFlag::Paint);
        return;
    }
    // No key held: the notes under the play cursor on the selected tracks toggle their selection.
    const uint32_t tick = player->getTick();
    std::vector<Track::NoteEvent*> under;
    bool anySelected = false;
    for (Track* track : engine->getSelectedTracks()) {
        if (track == nullptr) {
            continue;
        }
        for (Track::Event* event : track->getEvents()) {
            if (event == nullptr || event->getType() != Track::Event::Type::Note) {
                continue;
            }
            auto* note = static_cast<Track::NoteEvent*>(event);
            // A pizzicato note is hit only when it starts exactly on the cursor tick; any other
            // note is hit while the cursor lies in its span. Example: a note at 480 with length
            // 240 is hit at ticks 480 to 719, but not at 720.
            const bool hit = QvkEditorUtil::IsPizzicatoNote(note)
                                 ? note->getTick() == tick
                                 : note->getTick() <= tick && tick < note->getTick() + note->getLength();
            if (hit) {
                under.push_back(note);
                // If any note under the cursor is selected, all of them are unselected; only when
                // none is selected are all of them selected.
                anySelected = anySelected || note->isSelected();
            }
        }
    }
    // With no note under the cursor, Enter clears every selection.
    if (under.empty()) {
        engine->executeCommand(CMD_UnselectAllNote(), true);
    } else {
        engine->executeCommand(
            CMD_NoteSelectOperation(under.data(), static_cast<int>(under.size()),
                                    anySelected ? CMD_NoteSelectOperation::Unselect : CMD_NoteSelectOperation::Select),
            true);
    }
    view.invalidate(Orv::EInvalidFlag::Paint);
}

// A second press of a held code is an auto-repeat and is ignored. One entry is recorded for each
// binding, even when nothing sounds, so the key-up finds and removes every entry.
void UIMainWindow::pressVirtualKey(uint8_t code, UIEditMidiView& view) {
    for (const HeldVirtualKey& held : m_held_virtual_keys) {
        if (held.vk == code) {
            return; // auto-repeat
        }
    }
    const UserConfig* preferences = Preferences();
    if (preferences == nullptr) {
        return;
    }
    Player* player = AppHost::Get().getPlayer();
    Channel* channel = EditChannel();
    for (const UserConfig::VirtualMidiKey& binding : preferences->virtualMidiKeys) {
        if (binding.vk != code) {
            continue;
        }
        HeldVirtualKey held{binding.vk, binding.key, -1, nullptr};
        // A binding sounds only when both a player and a channel exist; otherwise its entry keeps
        // started at -1 and its channel null.
        if (player != nullptr && channel != nullptr) {
            const int note =
                VirtualKeyNote(binding.key.number(), preferences->virtualKeyboardTranspose, view.getDisplayTranspose());
            player->pressKey(channel, MidiKey(static_cast<uint8_t>(note)), HeldKeyVelocity, true);
            // The int16_t cast cannot overflow, because VirtualKeyNote holds the note to 0..127.
            held.started = static_cast<int16_t>(note);
            held.channel = channel;
        }
        m_held_virtual_keys.append(held);
    }
}

namespace {

// The note a held key started stops on the channel it started on, even when a transpose or the edit track
// changed meanwhile; a channel that has gone took its note with it, and only the held key is cleared.
void StopHeldNote(const UIMainWindow::HeldVirtualKey& held) {
    // A started value of -1 means nothing sounded, so no release is sent.
    Player* player = AppHost::Get().getPlayer();
    if (player != nullptr && held.started >= 0) {
        player->releaseKey(UIVirtualKeyboard::LiveChannel(held.channel), MidiKey(static_cast<uint8_t>(held.started)),
                           true, false);
    }
}

} // namespace

// The list is rebuilt without the released code's entries, and each dropped entry's note is
// stopped; the entries of other keys keep their order.
void UIMainWindow::releaseVirtualKey(uint8_t code) {
    Orv::SArray<HeldVirtualKey> kept;
    for (const HeldVirtualKey& held : m_held_virtual_keys) {
        if (held.vk != code) {
            kept.append(held);
        } else {
            StopHeldNote(held);
        }
    }
    m_held_virtual_keys = kept;
}

// Called when Space stops the player and when the window loses focus; every recorded note is
// stopped before the list is emptied.
void UIMainWindow::releaseHeldVirtualKeys() {
    for (const HeldVirtualKey& held : m_held_virtual_keys) {
        StopHeldNote(held);
    }
    m_held_virtual_keys.clear();
}

// ---------------------------------------------------------------------------------------------------------
// Note operations of the editing view

void UIMainWindow::timeMoveKey(UIMidiPanel& panel, UIEditMidiView& view, int direction) {
    // With the grid on a step is one note length, else one tick.
    const uint32_t amount = panel.gridEnabled ? NoteLengthTicks(panel) : 1;
    // Direction 2 means earlier and any other value later; callers pass 2 for Left and 3 for
    // Right. Example: with the grid on and a 120-tick step, the notes move 120 ticks; with the
    // grid off, 1 tick.
    view.quickMove(direction == 2 ? UIEditMidiView::Earlier : UIEditMidiView::Later, static_cast<int32_t>(amount));
}

void UIMainWindow::quickMoveKey(UIEditMidiView& view, int direction, int semitones) {
    // Direction 0 is up and any other value is down, by the given number of semitones.
    view.quickMove(direction == 0 ? UIEditMidiView::Up : UIEditMidiView::Down, semitones);
}

void UIMainWindow::quickCopyKey(UIEditMidiView& view, int direction) {
    // The same direction rule as quickMoveKey: 0 copies upward, anything else downward.
    view.quickCopy(direction == 0 ? UIEditMidiView::Up : UIEditMidiView::Down);
}

void UIMainWindow::selectAllKey(UIEditMidiView& view) {
    view.selectNotes(0, 0);
}

void UIMainWindow::copyKey(UIEditMidiView& view) {
    view.copy();
}

void UIMainWindow::cutKey(UIEditMidiView& view) {
    view.cut();
}

void UIMainWindow::pasteKey(UIEditMidiView& view) {
    // The play cursor follows the pasted notes, except on a pizzicato channel.
    view.pasteAtPlayTick();
}

void UIMainWindow::deleteSelectionKey(UIEditMidiView& view) {
    // Reached from Delete, Backspace, Ctrl+D and plain D, each guarded by the delete flag.
    view.deleteSelectedNotes();
}

void UIMainWindow::auditionKey(UIEditMidiView& view) {
    // Paired with releaseAuditionKey, which runs on the T key-up or on a focus loss.
    view.pressSelectedKeys();
}

void UIMainWindow::releaseAuditionKey(UIEditMidiView& view) {
    view.releaseAllKeys();
}

} // namespace Qvk
