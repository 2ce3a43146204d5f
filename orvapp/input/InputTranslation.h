#pragma once

#include "orvcore/input/SKey.h"

#include <cstddef>
#include <cstdint>

namespace Orv {

// Rules that turn the platform's input events into the toolkit's handler calls, as pure functions.
class InputTranslation {
public:
    InputTranslation() = delete;

    // The key code a key message carries: the side-specific Shift, Control and Alt keys become the generic
    // VK_SHIFT (0x10), VK_CONTROL (0x11) and VK_MENU (0x12), as Windows key messages have them; every other
    // code is kept. The key-state table keeps left and right apart.
    static SKey MessageKey(SKey key);

    // Splits UTF-8 text into UTF-16 units, characters above U+FFFF as surrogate pairs; each ill-formed
    // subpart (a malformed or overlong sequence, a surrogate code point, a value past U+10FFFF) gives U+FFFD.
    // Writes at most `capacity` units and returns how many were written.
    static size_t Utf8ToUtf16(const char* text, size_t length, char16_t* out, size_t capacity);

    // Turns wheel movement into whole steps of +1 or -1. A standard wheel moves 1.0 per notch (one step);
    // finer devices add fractions that give a step once a whole notch has built up. A reversal of direction
    // drops what had built up in the other direction.
    class WheelAccumulator {
    public:
        // Adds `amount` (positive away from the user) and returns the steps it completes (signed).
        int add(float amount);
        void reset() { m_pending = 0.0f; }

    private:
        float m_pending = 0.0f;
    };
};

} // namespace Orv
