#include "orvapp/input/InputTranslation.h"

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

namespace {

// One code point from `text` at `i`; advances `i`. Invalid input gives U+FFFD and consumes one byte.
char32_t DecodeOne(const unsigned char* text, size_t length, size_t& i) {
    const unsigned char lead = text[i];
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    size_t extra = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, value = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (extra >= length - i) { // cut short
        ++i;
        return 0xFFFD;
    }
    for (size_t k = 1; k <= extra; ++k) {
        const unsigned char next = text[i + k];
        if ((next & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += extra + 1;
    return value;
}

} // namespace

size_t InputTranslation::Utf8ToUtf16(const char* text, size_t length, char16_t* out, size_t capacity) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t written = 0;
    for (size_t i = 0; i < length;) {
        const char32_t c = DecodeOne(bytes, length, i);
        if (c < 0x10000) {
            if (written + 1 > capacity) {
                break;
            }
            out[written++] = static_cast<char16_t>(c);
        } else {
            if (written + 2 > capacity) {
                break;
            }
            const char32_t v = c - 0x10000;
            out[written++] = static_cast<char16_t>(0xD800 + (v >> 10));
            out[written++] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        }
    }
    return written;
}

int InputTranslation::WheelAccumulator::add(float amount) {
    if ((amount > 0.0f && m_pending < 0.0f) || (amount < 0.0f && m_pending > 0.0f)) {
        m_pending = 0.0f;
    }
    m_pending += amount;
    // A small tolerance, so that fractions such as 0.1 x 10 still make one whole step.
    const float whole = std::trunc(m_pending + (m_pending > 0.0f ? 1e-4f : -1e-4f));
    m_pending -= whole;
    if (std::fabs(m_pending) < 1e-4f) {
        m_pending = 0.0f;
    }
    return static_cast<int>(whole);
}

} // namespace Orv
