#include "app/tracks/NoteScaling.h"

#include "app/tracks/NoteTargets.h"
#include "orvcore/container/SArray.h"
#include "qvkeditor/commands/CMD_MoveNote.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/project/Track.h"

#include <algorithm>
#include <cmath>

namespace Qvk::NoteScaling {

namespace {

// In single precision, as the user typed the factor. A float holds whole ticks exactly only up to 2^24:
// beyond that the product is taken in double, so that a factor of 1 still moves nothing.
double Product(uint32_t ticks, float factor) {
    if (ticks <= (1u << 24)) {
        return static_cast<double>(static_cast<float>(ticks) * factor);
    }
    return static_cast<double>(ticks) * static_cast<double>(factor);
}

} // namespace

bool ScaleNote(uint32_t tick, uint32_t length, uint32_t earliest, float factor, uint32_t& newTick,
               uint32_t& newLength) {
    // Checked before they become integers; the earliest start is added exactly.
    const double offset = Product(tick - earliest, factor);
    const double stretched = Product(length, factor);
    const double last = static_cast<double>(Track::Event::LastTick);
    if (!(offset >= 0.0 && offset <= last) || !(stretched >= 0.0 && stretched <= last)) {
        return false; // also NaN
    }
    const uint64_t start = static_cast<uint64_t>(earliest) + static_cast<uint64_t>(offset);
    uint64_t span = static_cast<uint64_t>(stretched);
    if (span == 0 && length > 0) {
        span = 1; // a note never shrinks to nothing
    }
    if (start + span > Track::Event::LastTick) {
        return false;
    }
    newTick = static_cast<uint32_t>(start);
    newLength = static_cast<uint32_t>(span);
    return true;
}

Result Scale(Editor& editor, float factor) {
    if (editor.getProject() == nullptr) {
        return Result::NoProject;
    }
    if (factor == 0.0f) {
        return Result::ZeroFactor;
    }
    if (!(factor > 0.0f) || !std::isfinite(factor)) {
        return Result::OutOfRange;
    }
    const std::vector<Track::NoteEvent*> notes = CollectTargetNotes(editor, 2);
    uint32_t earliest = Track::Event::LastTick;
    for (const Track::NoteEvent* note : notes) {
        earliest = std::min(earliest, note->getTick());
    }
    Orv::SArray<CMD_MoveNote::MoveInfo> moves;
    for (Track::NoteEvent* note : notes) {
        CMD_MoveNote::MoveInfo move;
        move.note = note;
        move.data = note->toRawData();
        if (!ScaleNote(note->getTick(), note->getLength(), earliest, factor, move.data.tick, move.data.length)) {
            return Result::OutOfRange;
        }
        moves.append(move);
    }
    editor.executeCommandPtr(new CMD_MoveNote(moves), true);
    return Result::Applied;
}

const char* RefusalText(Result result) {
    switch (result) {
    case Result::ZeroFactor:
        return "缩放失败！倍数为0会使所有音符重叠在同一位置";
    case Result::OutOfRange:
        return "缩放失败！缩放后有音符超出了时间范围";
    case Result::Applied:
    case Result::NoProject:
        break;
    }
    return nullptr;
}

} // namespace Qvk::NoteScaling
