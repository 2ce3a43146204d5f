// Names read from the disk (folder listings) are decoded from UTF-8 by the platform layer. Arbitrary
// bytes must either be refused or survive the round trip to UTF-16 and back unchanged; arbitrary units
// must always give well-formed UTF-8 in the lenient form.
#include "orvcore/platform/PlatformText.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) {
        return 0;
    }
    // An exactly sized copy, so a read past the end shows up at once.
    const std::vector<char> bytes(data, data + size);
    std::u16string units;
    if (Orv::Platform::Utf8ToUtf16(bytes.data(), bytes.size(), units)) {
        std::string back;
        if (!Orv::Platform::Utf16ToUtf8(units.data(), units.size(), back, true) ||
            back != std::string(bytes.begin(), bytes.end())) {
            std::abort();
        }
    }

    std::vector<char16_t> raw(size / 2);
    for (size_t i = 0; i < raw.size(); ++i) {
        raw[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    std::string lenient;
    Orv::Platform::Utf16ToUtf8(raw.data(), raw.size(), lenient, false);
    std::u16string decoded;
    if (!Orv::Platform::Utf8ToUtf16(lenient.data(), lenient.size(), decoded)) {
        std::abort();
    }
    return 0;
}
