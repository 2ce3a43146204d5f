// The note editing view's operations that menus and keys reach: clipboard, delete, quantize, scale,
// velocity, quick copy and move, the selections, moving notes to another track, sounding the selection and
// the custom scale and velocity windows.

#include "app/pianoroll/EditViewWindows.h"
#include "app/pianoroll/NoteClipboard.h"
#include "app/pianoroll/PianoRollPanel.h"
#include "app/pianoroll/Snapping.h"
#include "app/pianoroll/UIEditMidiView.h"
#include "app/services/AppHost.h"
#include "app/services/ProgramHost.h"
#include "app/tracks/NoteScaling.h"
#include "app/tracks/NoteTargets.h"
#include "app/tracks/NoteVelocity.h"
#include "app/tracks/SelectedNotesMove.h"
#include "orvgui/style/EInvalidFlag.h"
#include "qvkeditor/commands/CMD_MoveNote.h"
#include "qvkeditor/commands/CMD_NewNote.h"
#include "qvkeditor/commands/CMD_NoteSelectOperation.h"
#include "qvkeditor/commands/CMD_RemoveNotes.h"
#include "qvkeditor/commands/CMD_UnselectAllNote.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/QvkEditorUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace Qvk {

namespace {

// These are the tips shown when a quick copy or quick move would put some note outside the key
// range; the whole operation is then dropped.
constexpr char QuickCopyRefusal[] = "快速复制失败！移动后含有超出音域范围的音符\n 请在全键编辑模式下操作";
constexpr char QuickMoveRefusal[] = "快速移动失败！移动后含有超出音域范围的音符\n 请在全键编辑模式下操作";

// The selection, each note once, in selection order.
Orv::SArray<Track::NoteEvent*> DistinctSelection(const Editor& editor) {
    Orv::SArray<Track::NoteEvent*> notes;
    std::unordered_set<const Track::NoteEvent*> seen;
    for (Track::NoteEvent* note : editor.getSelectedNotes()) {
        // Null and removed entries are skipped. The set drops later repeats of a note, so each
        // note keeps the position of its first appearance.
        if (note != nullptr && !note->isRemoved() && seen.insert(note).second) {
            notes.append(note);
        }
    }
    return notes;
}

// Selects `notes` in one command (nothing for none).
void Select(Editor& editor, Orv::SArray<Track::NoteEvent*>& notes) {
    if (notes.size() > 0) {
        // The command gets the array's storage and its count, so the array must outlive this call,
        // which holds because it belongs to the caller.
        editor.executeCommand(CMD_NoteSelectOperation(notes.data(), notes.size(), CMD_NoteSelectOperation::Select),
                              true);
    }
}

// The notes a new-note command made.
Orv::SArray<Track::NoteEvent*> Created(const CommandResult& result) {
    // Anything other than a new-note return value, including an empty result, yields an empty
    // array, so a following Select does nothing.
    const auto* value = dynamic_cast<const CMD_NewNote::ReturnValue*>(result.get());
    return value != nullptr ? value->notes : Orv::SArray<Track::NoteEvent*>();
}

// Notes copied per track, in the order their tracks first appear.
struct TNoteInfo {
    // The track the copied notes go back into, and the raw notes with their keys already shifted.
    Track* track = nullptr;
    Orv::SArray<Track::RawNoteData> notes;
};

} // namespace

void UIEditMidiView::showTip(const Orv::U8String& text, int32_t kind) {
    ProgramHost* application = ProgramHost::Get();
    if (application != nullptr) {
        // Each tip stays up for two seconds; the kind is passed through unchanged (0 for notices,
        // 1 for refused scaling).
        application->showMainWindowTip(text, kind, 2.0f);
    }
}

// Copy only reads the selection, so unlike cut and delete it also works while a drag is in
// progress.
void UIEditMidiView::copy() {
    if (const Editor* editor = AppHost::Get().getEditor()) {
        CopyNotesToClipboard(DistinctSelection(*editor));
    }
    invalidate(Orv::EInvalidFlag::Paint, false);
}

void UIEditMidiView::cut() {
    Editor* editor = AppHost::Get().getEditor();
    // During a box selection, a note drag or a resize, cut does nothing at all: the clipboard is
    // not touched either.
    if (editor == nullptr || box.active || captureNote.active || captureNotesSize.active) {
        return;
    }
    Orv::SArray<Track::NoteEvent*> notes = DistinctSelection(*editor);
    // An empty selection leaves the clipboard as it was, and the delete that follows then only
    // repaints.
    if (notes.size() > 0) {
        CopyNotesToClipboard(notes);
    }
    deleteSelectedNotes();
}

void UIEditMidiView::deleteSelectedNotes() {
    Editor* editor = AppHost::Get().getEditor();
    if (editor == nullptr || box.active || captureNote.active || captureNotesSize.active) {
        return;
    }
    Orv::SArray<Track::NoteEvent*> notes = DistinctSelection(*editor);
    if (notes.size() > 0) {
        // The animation is started with the notes before the remove command runs. Clearing the
        // selection and removing the notes then run together in one command batch.
        startDeleteAnimation(std::vector<Track::NoteEvent*>(notes.begin(), notes.end()));
        editor->beginCommandBatch();
        editor->executeCommand(CMD_UnselectAllNote(), true);
        editor->executeCommand(CMD_RemoveNotes(notes), true);
        editor->endCommandBatch();
    }
    invalidate(Orv::EInvalidFlag::Paint, false);
}

uint32_t UIEditMidiView::paste(uint32_t tick) {
    Editor* editor = AppHost::Get().getEditor();
    Track* track = getEditTrack();
    if (editor == nullptr || track == nullptr) {
        return 0;
    }
    Orv::SArray<Track::RawNoteData> records;
    PasteNotesFromClipboard(records);
    // All or nothing: a note that would pass the last tick from here leaves every note out.
    if (records.size() == 0 || !NoteClipboard::PlaceAt(records, tick)) {
        return 0;
    }
    // On a pizzicato channel, lengths are ignored, so the end tick is the latest start tick.
    // Example: notes at 480 (length 240) and 960 (length 120) give 1080, or 960 on a pizzicato
    // channel.
    const bool pizzicato = QvkEditorUtil::IsPizzicatoChannel(getEditChannel());
    uint32_t end = 0;
    for (const Track::RawNoteData& record : records) {
        end = std::max(end, record.tick + (pizzicato ? 0u : record.length));
    }
    editor->beginCommandBatch();
    // The old selection is cleared after the notes are made, so only the pasted notes end up
    // selected.
    Orv::SArray<Track::NoteEvent*> created = Created(editor->executeCommand(CMD_NewNote(track, records), true));
    editor->executeCommand(CMD_UnselectAllNote(), true);
    Select(*editor, created);
    editor->endCommandBatch();
    invalidate(Orv::EInvalidFlag::Paint, false);
    // A paste whose notes all end at tick 0 also returns 0, the same value a failed paste gives.
    return end;
}

void UIEditMidiView::pasteAtPlayTick() {
    Player* player = AppHost::Get().getPlayer();
    if (player == nullptr) {
        return;
    }
    const uint32_t end = paste(player->getTick());
    // Moving the play cursor to the end lets repeated pastes line up one after another; on
    // pizzicato channels the cursor stays where it is.
    if (end != 0 && !QvkEditorUtil::IsPizzicatoChannel(getEditChannel())) {
        player->setTick(end);
    }
}

void UIEditMidiView::quantizeNotes() {
    Editor* editor = AppHost::Get().getEditor();
    if (editor == nullptr) {
        return;
    }
    Orv::SArray<CMD_MoveNote::MoveInfo> moves;
    for (Track::NoteEvent* note : CollectTargetNotes(*editor, 1)) {
        const float tick = static_cast<float>(note->getTick());
        const float end = tick + static_cast<float>(note->getLength());
        // Start and end are snapped on their own with mode 0. If both land on the same tick, the
        // end is snapped again with mode 1 so the note keeps a length.
        const uint32_t start = ToTick(snapTick(tick, 0));
        uint32_t stop = ToTick(snapTick(end, 0));
        if (stop == start) {
            stop = ToTick(snapTick(end, 1));
        }
        CMD_MoveNote::MoveInfo move;
        move.note = note;
        move.data = note->toRawData();
        // The start is capped at the last tick, and a stop that is not after the start gives
        // length 0 instead of wrapping the unsigned subtraction.
        move.data.tick = std::min(start, Track::Event::LastTick);
        move.data.length = stop > move.data.tick ? std::min(stop - move.data.tick, Track::Event::LastTick) : 0u;
        moves.append(move);
    }
    if (moves.size() > 0) {
        editor->executeCommand(CMD_MoveNote(moves), true);
    }
    invalidate(Orv::EInvalidFlag::Paint, false);
}

void UIEditMidiView::scaleNotes(float factor) {
    if (Editor* editor = AppHost::Get().getEditor()) {
        // A scaling that succeeds yields no refusal text; otherwise that text is shown as a tip of
        // kind 1.
        if (const char* refusal = NoteScaling::RefusalText(NoteScaling::Scale(*editor, factor))) {
            showTip(Orv::U8String(refusal), 1);
        }
    }
    invalidate(Orv::EInvalidFlag::Paint, false);
}

void UIEditMidiView::setNotesVelocity(float low, float high) {
    Editor* editor = AppHost::Get().getEditor();
    // Velocities live in 0..1; the fixed-value marker is passed on untouched.
    if (editor != nullptr && !std::isnan(low) && !std::isnan(high)) {
        // Example: low 1.3 and high -0.2 reach Apply as 1.0 and 0.0. A NaN bound skips the change,
        // and the view still repaints.
        low = std::clamp(low, 0.0f, 1.0f);
        if (!NoteVelocity::IsFixedMarker(high)) {
            high = std::clamp(high, 0.0f, 1.0f);
        }
        NoteVelocity::Apply(*editor, low, high);
    }
    invalidate(Orv::EInvalidFlag::Paint, false);
}

void UIEditMidiView::quickCopy(TransposeDir dir) {
    Editor* editor = AppHost::Get().getEditor();
    if (editor == nullptr) {
        return;
    }
    // Quick copy always shifts by one octave, up or down.
    const int shift = dir == Up ? 12 : -12;
    std::vector<TNoteInfo> groups;
    for (const Track::NoteEvent* note : DistinctSelection(*editor)) {
        const int key = note->getKey().number() + shift;
        // A single note shifted outside 0..127 cancels the whole copy before any command runs.
        if (key < 0 || key > 127) {
            showTip(Orv::U8String(QuickCopyRefusal), 0);
            return;
        }
        // A linear search over the groups keeps the tracks in the order the selection first
        // reaches them.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [note](const TNoteInfo& info) { return info.track == note->getTrack(); });
        if (group == groups.end()) {
            groups.push_back(TNoteInfo{note->getTrack(), {}});
            group = groups.end() - 1;
        }
        Track::RawNoteData data = note->toRawData();
        data.key = static_cast<uint8_t>(key);
        group->notes.append(data);
    }
    if (groups.empty()) {
        return;
    }
    editor->beginCommandBatch();
    // The selection is cleared once, then each group's new notes are selected, so all the copies
    // across every track end up selected together.
    editor->executeCommand(CMD_UnselectAllNote(), true);
    for (const TNoteInfo& group : groups) {
        Orv::SArray<Track::NoteEvent*> created =
            Created(editor->executeCommand(CMD_NewNote(group.track, group.notes), true));
        Select(*editor, created);
    }
    editor->endCommandBatch();
    invalidate(Orv::EInvalidFlag::Paint, false);
}

void UIEditMidiView::quickMove(TransposeDir dir, int32_t amount) {
    Editor* editor = AppHost::Get().getEditor();
    if (editor == nullptr) {
        return;
    }
    // The visible-key check applies only when some note is selected.
    const bool anySelected = editor->getSelectedNotes().size() > 0;
    const Channel* channel = getEditChannel();
    const bool allKeys = showsAllKeys();
    Orv::SArray<CMD_MoveNote::MoveInfo> moves;
    for (Track::NoteEvent* note : CollectTargetNotes(*editor, 1)) {
        CMD_MoveNote::MoveInfo move;
        move.note = note;
        move.data = note->toRawData();
        if (dir == Up || dir == Down) {
            // Computing in 64 bits keeps a large amount from wrapping. Example: key 120 moved up
            // 12 gives 132, which refuses the move with a tip.
            const int64_t key = static_cast<int64_t>(note->getKey().number()) + (dir == Up ? amount : -int64_t(amount));
            const bool shown = allKeys || (channel != nullptr && channel->isVisibleNote(static_cast<int>(key)) != 0);
            if (key < 0 || key > 127 || (anySelected && !shown)) {
                showTip(Orv::U8String(QuickMoveRefusal), 0);
                return;
            }
            move.data.key = static_cast<uint8_t>(key);
        } else {
            // Any direction other than Up or Down moves in time: Later adds the amount, the rest
            // subtract it.
            const int64_t tick = static_cast<int64_t>(note->getTick()) + (dir == Later ? amount : -int64_t(amount));
            // Before the song's start or past the last tick a note keeps: the whole move is dropped.
            if (tick < 0 || tick + note->getLength() > Track::Event::LastTick) {
                return;
            }
            move.data.tick = static_cast<uint32_t>(tick);
        }
        moves.append(move);
    }
    if (moves.size() > 0) {
        editor->executeCommand(CMD_MoveNote(moves), true);
    }
    invalidate(Orv::EInvalidFlag::Paint, false);
}

// Scans every event of every selected track and returns how many notes it selected, or 0 when it
// changed nothing.
uint32_t UIEditMidiView::selectNotes(int32_t type, uint8_t kind) {
    Editor* editor = AppHost::Get().getEditor();
    if (editor == nullptr || editor->getProject() == nullptr) {
        return 0;
    }
    const Player* player = editor->getPlayer();
    const Channel* channel = getEditChannel();
    const bool allKeys = showsAllKeys();
    const Player::LoopArea loop = player != nullptr ? player->getLoopArea() : Player::LoopArea{};
    const uint32_t playTick = player != nullptr ? player->getTick() : 0u;
    Orv::SArray<Track::NoteEvent*> taken;
    for (Track* track : editor->getSelectedTracks()) {
        for (Track::Event* event : track->getEvents()) {
            if (event->getType() != Track::Event::Type::Note) {
                continue;
            }
            auto* note = static_cast<Track::NoteEvent*>(event);
            const int key = note->getKey().number();
            // Unless all keys are shown, notes on keys the channel hides are never selected.
            if (!allKeys && (channel == nullptr || channel->isVisibleNote(key) == 0)) {
                continue;
            }
            // A loop area counts only when its start and end differ, and then only notes starting
            // inside it, bounds included, are kept.
            if (loop.start != loop.end && (note->getTick() < loop.start || note->getTick() > loop.end)) {
                continue;
            }
            bool take = false;
            switch (type) {
            case 0:
                take = true;
                break;
            case 1:
                take = !note->isSelected();
                break;
            case 2:
                // A note starting exactly on the play tick is taken both by the left selection and
                // by the right one.
                take = note->getTick() <= playTick;
                break;
            case 3:
                take = note->getTick() >= playTick;
                break;
            case 4:
                // Only flags 1, 2 and 4 are tested; any other kind selects nothing.
                take = (kind == 1 || kind == 2 || kind == 4) && note->hasIssueFlag(kind);
                break;
            default:
                break;
            }
            if (take) {
                taken.append(note);
            }
        }
    }
    // When nothing matches, the existing selection is kept, and only an issue search explains why
    // with a tip.
    if (taken.size() == 0) {
        if (type == 4) {
            const char* text = nullptr;
            if (kind == 2) {
                text =
                    "当前选中的轨道中未发现过近连音\n（过近连音还可能位于音域外，请切换至全键编辑模式或其他轨道检查）";
            } else if (kind == 1) {
                text =
                    "当前选中的轨道中未发现重叠音符\n（重叠音符还可能位于音域外，请切换至全键编辑模式或其他轨道检查）";
            } else if (kind == 4) {
                // Kind 4 needs the all-keys mode; otherwise the tip asks the user to switch to it.
                text = allKeys ? "当前选中的轨道中未发现域外音符" : "请在全键编辑模式下操作！";
            }
            if (text != nullptr) {
                showTip(Orv::U8String(text), 0);
            }
        }
        return 0;
    }
    editor->beginCommandBatch();
    editor->executeCommand(CMD_UnselectAllNote(), true);
    Select(*editor, taken);
    editor->endCommandBatch();
    const uint32_t count = static_cast<uint32_t>(taken.size());
    if (type == 4) {
        // After an issue search the tip reports the count, worded by kind.
        const char* what = kind == 2 ? "个过近连音" : kind == 1 ? "个重叠音符" : "个域外音符";
        showTip(Orv::U8String((std::string("已选中当前轨道") + std::to_string(count) + what).c_str()), 0);
    }
    invalidate(Orv::EInvalidFlag::Paint, false);
    return count;
}

void UIEditMidiView::moveSelectedNotesToTrack(Track* track, bool inBatch) {
    Editor* editor = AppHost::Get().getEditor();
    if (editor == nullptr) {
        return;
    }
    // Inside a caller's batch, the move runs without the checks, the batch or the tip below, which
    // the caller then owns.
    if (inBatch) {
        MoveSelectedNotesToTrack(*editor, track);
    } else if (track != nullptr && !track->isSelected() && editor->getSelectedNotes().size() > 0) {
        editor->beginCommandBatch();
        const uint32_t count = MoveSelectedNotesToTrack(*editor, track);
        editor->endCommandBatch();
        const Orv::U8String& name = track->getName();
        const std::string text = "已经将" + std::to_string(count) + "个音符交换到轨道：" +
                                 (name.empty() ? std::string("未命名") : std::string(name.data()));
        showTip(Orv::U8String(text.c_str()), 0);
    }
    invalidate(Orv::EInvalidFlag::Paint, false);
}

void UIEditMidiView::pressSelectedKeys() {
    Editor* editor = AppHost::Get().getEditor();
    Player* player = editor != nullptr ? editor->getPlayer() : nullptr;
    Channel* channel = getEditChannel();
    if (player != nullptr && channel != nullptr) {
        bool keys[128] = {};
        for (const Track::NoteEvent* note : editor->getSelectedNotes()) {
            // Masking with 127 keeps the index inside the array, and notes sharing a key press
            // that key only once, all at strength 0.8.
            keys[note->getKey().number() & 127] = true;
        }
        for (int key = 0; key < 128; ++key) {
            if (keys[key]) {
                player->pressKey(channel, MidiKey(static_cast<uint8_t>(key)), 0.8f, false);
            }
        }
    }
    invalidate(Orv::EInvalidFlag::Paint, false);
}

void UIEditMidiView::releaseAllKeys() {
    Player* player = AppHost::Get().getPlayer();
    Channel* channel = getEditChannel();
    if (player != nullptr) {
        // All 128 keys are released, including ones that were never pressed, and the channel is
        // passed on even when it is null.
        for (int key = 0; key < 128; ++key) {
            player->releaseKey(channel, MidiKey(static_cast<uint8_t>(key)), false, false);
        }
    }
    invalidate(Orv::EInvalidFlag::Paint, false);
}

void UIEditMidiView::openScaleWindow() {
    m_windows->openScaleWindow();
    invalidate(Orv::EInvalidFlag::Paint, false);
}

void UIEditMidiView::openVelocityWindow() {
    m_windows->openVelocityWindow();
    invalidate(Orv::EInvalidFlag::Paint, false);
}

} // namespace Qvk
