#pragma once

namespace Qvk {

class FixedInstrument;
class Player;

// The key that written C4 sounds as on the open project's fixed instrument, and the temporary
// transposition that the note-name settings may set. GUI thread only.
namespace SoundingKey {

inline constexpr int WrittenC = 60;

// The open project's instrument when it is a fixed instrument, else null.
FixedInstrument* ProjectFixedInstrument();

// 60 + the instrument's transposition + the temporary one (semitones), not bounded.
int OfWrittenC(int instrumentTranspose, int tempTranspose);
// `tempTranspose` held so that the sounding key of written C stays a MIDI key (0 to 127): a key is one byte
// wherever it is named or drawn.
int ClampTempTranspose(int instrumentTranspose, int tempTranspose);
// Sets the player's temporary transposition, held as ClampTempTranspose holds it; the value set.
int SetTempTranspose(Player& player, int instrumentTranspose, int tempTranspose);

} // namespace SoundingKey

} // namespace Qvk
