// Feeds arbitrary bytes as typed text (the window system's UTF-8 text events) through the split into
// UTF-16 units, into buffers of every small size, and checks that every unit written is sound: no lone
// surrogate, and nothing past the buffer.
#include "orvapp/input/InputTranslation.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 12) {
        return 0;
    }
    // Exactly `size` bytes, without a terminator, so a read past the end shows up at once.
    std::vector<char> text(data, data + size);
    for (size_t capacity : {size_t(0), size_t(1), size_t(2), size_t(3), size * 2 + 2}) {
        std::vector<char16_t> units(capacity + 1, 0xBEEF);
        const size_t written = Orv::InputTranslation::Utf8ToUtf16(text.data(), text.size(), units.data(), capacity);
        if (written > capacity || units[capacity] != 0xBEEF) {
            std::abort();
        }
        for (size_t i = 0; i < written; ++i) {
            const char16_t u = units[i];
            if (u >= 0xD800 && u <= 0xDBFF && (i + 1 >= written || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)) {
                std::abort(); // a high surrogate without its pair
            }
            if (u >= 0xDC00 && u <= 0xDFFF && (i == 0 || units[i - 1] < 0xD800 || units[i - 1] > 0xDBFF)) {
                std::abort(); // a low surrogate alone
            }
        }
    }
    return 0;
}
