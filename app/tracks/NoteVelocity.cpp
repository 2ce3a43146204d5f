/*
 * Sets note velocities. Apply gathers the target notes through CollectTargetNotes and chooses one
 * fixed value or a random value per note, then records every change as a single CMD_MoveNote.
 * IsFixedMarker picks the mode by the exact bits of the upper bound. Uniform53 and RandomVelocity
 * turn the generator's output into a value between the bounds.
 */
#include "app/tracks/NoteVelocity.h"

#include "app/tracks/NoteTargets.h"
#include "orvcore/container/SArray.h"
#include "qvkeditor/commands/CMD_MoveNote.h"
#include "qvkeditor/editor/Editor.h"

#include <bit>

namespace Qvk::NoteVelocity {

bool IsFixedMarker(float upper) {
    return std::bit_cast<uint32_t>(upper) == std::bit_cast<uint32_t>(FixedMarker);
}

double Uniform53(std::mt19937& random) {
    // The 27 high bits and 26 low bits make 53. high x 2^26 + low spans [0, 2^53), and dividing by
    // 2^53 maps that onto [0, 1) in steps a double holds exactly.
    const uint32_t high = static_cast<uint32_t>(random()) >> 5; // 27 bits
    const uint32_t low = static_cast<uint32_t>(random()) >> 6;  // 26 bits
    return (static_cast<double>(high) * 67108864.0 + static_cast<double>(low)) * (1.0 / 9007199254740992.0);
}

float RandomVelocity(float lower, float upper, std::mt19937& random) {
    const double r = Uniform53(random);
    const double low = static_cast<double>(lower);
    return static_cast<float>(low + r * (static_cast<double>(upper) - low));
}

uint32_t Apply(Editor& editor, float lower, float upper) {
    const std::vector<Track::NoteEvent*> notes = CollectTargetNotes(editor, 1);
    if (notes.empty()) {
        return 0;
    }
    const bool fixed = IsFixedMarker(upper);
    // In fixed mode the generator keeps its default seed and is never drawn from.
    std::mt19937 random;
    if (!fixed) {
        std::random_device device;
        random.seed(device());
    }
    Orv::SArray<CMD_MoveNote::MoveInfo> moves;
    for (Track::NoteEvent* note : notes) {
        CMD_MoveNote::MoveInfo move;
        move.note = note;
        // The note's current data is carried over whole, so only its velocity changes.
        move.data = note->toRawData();
        move.data.velocity = fixed ? lower : RandomVelocity(lower, upper, random);
        moves.append(move);
    }
    editor.executeCommandPtr(new CMD_MoveNote(moves), true);
    return static_cast<uint32_t>(notes.size());
}

} // namespace Qvk::NoteVelocity
