// Feeds arbitrary bytes, as UTF-8 and as UTF-16, through every text conversion. The inputs are copied
// into blocks of exactly their size without a terminator, so a read past the end shows up at once.
#include "orvcore/string/SEncoding.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Orv::SCharBuffer;
    using Orv::SEncoding;
    if (size == 0 || size > 1 << 16) {
        return 0;
    }

    auto* bytes = static_cast<char*>(Orv::SMemory::Malloc(size));
    std::memcpy(bytes, data, size);
    const auto utf8 = SCharBuffer<char>::Adopt(bytes, static_cast<uint32_t>(size));
    const auto units = SEncoding::U8StrToU16Str(utf8);
    const auto back = SEncoding::U16StrToU8Str(units);
    const auto fromAnsi = SEncoding::AnsiToU16Str(utf8);
    for (const char* p = bytes; p < bytes + size;) {
        const uint8_t step = SEncoding::U8CharSize(p, bytes + size);
        char16_t unit = 0;
        if (step != 0) {
            uint8_t known = step;
            SEncoding::U8CharToU16Char(p, &known, &unit);
        }
        p += step != 0 ? step : 1;
    }
    for (const char* p = bytes + size; p > bytes;) {
        const uint8_t step = SEncoding::U8CharPreviousSize(p, bytes);
        p -= step != 0 ? step : 1;
    }

    const size_t unitCount = size / 2;
    if (unitCount != 0) {
        auto* wide = static_cast<char16_t*>(Orv::SMemory::Malloc(unitCount * sizeof(char16_t)));
        std::memcpy(wide, data, unitCount * sizeof(char16_t));
        const auto utf16 = SCharBuffer<char16_t>::Adopt(wide, static_cast<uint32_t>(unitCount));
        const auto asUtf8 = SEncoding::U16StrToU8Str(utf16);
        const auto asAnsi = SEncoding::U16StrToAnsi(utf16);
        const auto asWide = SEncoding::C16StrToWStr(wide, unitCount);
        const auto again = SEncoding::WStrToC16Str(asWide.data, asWide.size);
    }
    return 0;
}
