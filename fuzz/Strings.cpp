// Feeds arbitrary bytes through the UTF-8 and UTF-16 strings: construction from invalid UTF-8, character
// walks in both directions, cut, split, replace and the number readers. The first byte picks the
// separator length so that separators of several characters are tried too.
#include "orvcore/container/SArray.h"
#include "orvcore/string/U16String.h"
#include "orvcore/string/U8String.h"

#include <cstdint>
#include <string>

// The body is checked only for running through without fault: every result is discarded, so a
// crash, hang or sanitizer report is the only failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Orv::ESearchDir;
    using Orv::SArray;
    using Orv::U16String;
    using Orv::U8String;
    // An empty input has no selector byte, and inputs above 16 KiB are skipped.
    if (size == 0 || size > 1 << 14) {
        return 0;
    }
    // The selector gives 0 to 3 separator bytes. For bytes 07 'a' 'b' 'c' 'd', 7 % 4 = 3 gives
    // separator "abc" and body "d". With fewer bytes left, substr just returns a shorter
    // separator.
    const size_t separatorBytes = data[0] % 4;
    const std::string all(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string separatorText = all.substr(0, separatorBytes);
    const std::string bodyText = all.substr(separatorText.size());

    // Both strings are built from c_str, so they stop at the first zero byte.
    const U8String text(bodyText.c_str());
    const U8String separator(separatorText.c_str());
    for (auto it = text.begin(); it != text.end(); ++it) {
        (void)(*it).to_char16();
    }
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        (void)*it;
    }
    U8String before;
    U8String after;
    text.cut(separator, &before, &after, true, ESearchDir::Forward);
    text.cut(separator, &before, &after, false, ESearchDir::Backward);
    SArray<U8String> pieces;
    text.split(pieces, separator, true);
    (void)text.reverse();
    (void)text.substring(1, 5);
    (void)text.toInt64();
    (void)text.toUInt16();
    (void)text.toDouble();
    (void)text.toFloat();
    U8String edited(text);
    edited.remove(0, edited.len() / 2);
    edited.insert(1, separator);

    std::u16string units;
    // Pairs of body bytes become little-endian UTF-16 units: 0x41 0x00 gives 0x0041. A last odd
    // byte is dropped.
    for (size_t i = 0; i + 1 < bodyText.size(); i += 2) {
        const auto unit =
            static_cast<char16_t>(static_cast<uint8_t>(bodyText[i]) | static_cast<uint8_t>(bodyText[i + 1]) << 8);
        // Zero units are left out because the c_str handed to U16String would end the text at the
        // first one.
        if (unit != 0) {
            units.push_back(unit);
        }
    }
    const U16String wide(units.c_str());
    // The wide separator is the first 0 to 3 units of the wide text, so it always occurs in it
    // unless empty.
    const U16String wideSeparator(U16String(units.c_str()).substring(0, static_cast<uint32_t>(separatorBytes)));
    U16String wideBefore;
    wide.cut(wideSeparator, &wideBefore, nullptr, true, ESearchDir::Backward);
    SArray<U16String> widePieces;
    wide.split(widePieces, wideSeparator, false);
    (void)wide.replace(wideSeparator, wide.substring(0, 2), true);
    (void)wide.contains(wideSeparator, false, true);
    (void)wide.toInt32();
    (void)wide.toDouble();
    U16String roundTrip;
    roundTrip.fromString(wide.toString());
    roundTrip.fromString(text);
    return 0;
}
