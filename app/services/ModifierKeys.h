#pragma once

#include "orvcore/input/SKey.h"

// The modifier keys of the piano roll's and the track panel's mouse gestures, tested with
// Orv::SApplication::isKeydown. Only the left-hand keys count there (the main window's shortcuts take
// either key of a pair). Constants: nothing runs while the library loads.
namespace Qvk::ModifierKeys {

// Left Control
inline constexpr Orv::SKey ZoomTime = Orv::SKey::LeftControl;       // wheel zoom along the time axis
inline constexpr Orv::SKey ToggleNote = Orv::SKey::LeftControl;     // a click unselects a selected note
inline constexpr Orv::SKey MoveTimeOnly = Orv::SKey::LeftControl;   // dragged notes keep their keys
inline constexpr Orv::SKey AddToSelection = Orv::SKey::LeftControl; // box selection adds to the selection
inline constexpr Orv::SKey AnyTrackNote = Orv::SKey::LeftControl;   // notes of every track can be picked
inline constexpr Orv::SKey ToggleTrack = Orv::SKey::LeftControl;    // a click toggles a track's selection

// Left Shift
inline constexpr Orv::SKey ZoomKeys = Orv::SKey::LeftShift;         // wheel zoom along the key axis
inline constexpr Orv::SKey NoSnap = Orv::SKey::LeftShift;           // ticks are not snapped to the grid
inline constexpr Orv::SKey SelectKeys = Orv::SKey::LeftShift;       // box selection spans all ticks or all keys
inline constexpr Orv::SKey Particles = Orv::SKey::LeftShift;        // sounding keys spray particles while playing
inline constexpr Orv::SKey SelectTrackRange = Orv::SKey::LeftShift; // a click selects a range of tracks

// Left Alt
inline constexpr Orv::SKey DuplicateNotes = Orv::SKey::LeftAlt; // dragging moves copies of the notes
inline constexpr Orv::SKey DrawNotes = Orv::SKey::LeftAlt;      // the pointer draws notes whatever the tool
inline constexpr Orv::SKey DrawLength = Orv::SKey::LeftAlt;     // a drawn note's length follows the pointer
inline constexpr Orv::SKey DrawLoop = Orv::SKey::LeftAlt;       // a drag on the time band draws a new loop
inline constexpr Orv::SKey AltSelection = Orv::SKey::LeftAlt;   // box selection adds with Shift instead

} // namespace Qvk::ModifierKeys

namespace Qvk {

// Whether `key` is held now, as the running application saw it; false without an application. GUI thread.
bool IsKeyDown(Orv::SKey key);

} // namespace Qvk
