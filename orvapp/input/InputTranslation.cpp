/*
 * Implements the input rules as stateless functions plus one small accumulator. Key codes are
 * collapsed for messages. UTF-8 is re-encoded into a caller's UTF-16 buffer within its capacity.
 * Wheel deltas are summed until whole steps appear.
 */
#include "orvapp/input/InputTranslation.h"

#include "orvcore/string/SUtf8.h"

#include <cmath>

namespace Orv {

SKey InputTranslation::MessageKey(SKey key) {
    if (key == SKey::LeftShift || key == SKey::RightShift) {
        return SKey(0x10);
    }
    if (key == SKey::LeftControl || key == SKey::RightControl) {
        return SKey(0x11);
    }
    if (key == SKey::LeftAlt || key == SKey::RightAlt) {
        return SKey(0x12);
    }
    return key;
}

size_t InputTranslation::Utf8ToUtf16(const char* text, size_t length, char16_t* out, size_t capacity) {
    size_t written = 0;
    const char* end = text + length;
    for (const char* p = text; p < end;) {
        uint8_t size = 0;
        const char32_t c = SUtf8::Decode(p, end, &size);
        p += size;
        if (c < 0x10000) {
            // Stops at the first character that no longer fits; a surrogate pair is never written
            // by half.
            if (written + 1 > capacity) {
                break;
            }
            out[written++] = static_cast<char16_t>(c);
        } else {
            if (written + 2 > capacity) {
                break;
            }
            // For U+1F600, v is 0xF600, giving the high unit 0xD83D and the low unit 0xDE00.
            const char32_t v = c - 0x10000;
            out[written++] = static_cast<char16_t>(0xD800 + (v >> 10));
            out[written++] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        }
    }
    return written;
}

int InputTranslation::WheelAccumulator::add(float amount) {
    // A change of sign drops the opposite remainder: pending -0.4, then +0.3, gives 0.3, not -0.1.
    if ((amount > 0.0f && m_pending < 0.0f) || (amount < 0.0f && m_pending > 0.0f)) {
        m_pending = 0.0f;
    }
    m_pending += amount;
    // A small tolerance, so that fractions such as 0.1 x 10 still make one whole step.
    const float whole = std::trunc(m_pending + (m_pending > 0.0f ? 1e-4f : -1e-4f));
    // The remainder keeps its sign: 2.7 gives 2 steps and keeps 0.7.
    m_pending -= whole;
    // Clears the tiny negative rest that 0.1 x 10 leaves, which would otherwise count as a
    // reversal on the next positive amount.
    if (std::fabs(m_pending) < 1e-4f) {
        m_pending = 0.0f;
    }
    return static_cast<int>(whole);
}

} // namespace Orv
