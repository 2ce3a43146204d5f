/*
 * Builds an ID3v2.3 tag of UTF-16 text frames. addTextFrame converts and stores each text. bytes()
 * first spends the byte budget on the frames in the order they were added, deciding which frames
 * fit and how many units each keeps. It then writes the 10-byte header and each frame, and finally
 * patches the tag size.
 */
#include "qvkeditor/export/Id3v2Tag.h"

#include "orvcore/string/SEncoding.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Qvk {

void Id3v2Tag::addTextFrame(const char (&id)[5], const std::string& text) {
    Frame frame{};
    std::memcpy(frame.id, id, 4);
    if (text.size() < std::numeric_limits<uint32_t>::max()) {
        const Orv::SCharBuffer<char> utf8(text.c_str());
        const Orv::SCharBuffer<char16_t> utf16 = Orv::SEncoding::U8StrToU16Str(utf8);
        // All but the converted buffer's last unit is copied; a buffer of one unit or none leaves
        // the frame's text empty.
        if (utf16.size > 1) {
            frame.text.assign(utf16.data, utf16.size - 1);
        }
    }
    m_frames.push_back(std::move(frame));
}

std::vector<uint8_t> Id3v2Tag::bytes(size_t maxBodyBytes) const {
    // How many UTF-16 units each frame keeps: the budget goes to the frames in order.
    std::vector<size_t> kept(m_frames.size(), 0);
    std::vector<bool> included(m_frames.size(), false);
    size_t budget = maxBodyBytes;
    for (size_t i = 0; i < m_frames.size(); ++i) {
        if (budget < FrameOverhead) {
            break;
        }
        budget -= FrameOverhead;
        included[i] = true;
        // Example: a budget of 7 left after the overhead gives 3 units; if the third is a high
        // surrogate, 2 are kept and 3 bytes of budget remain.
        size_t units = std::min(m_frames[i].text.size(), budget / 2);
        // Never split a surrogate pair.
        if (units > 0 && units < m_frames[i].text.size()) {
            const char16_t last = m_frames[i].text[units - 1];
            if (last >= 0xD800 && last <= 0xDBFF) {
                --units;
            }
        }
        kept[i] = units;
        budget -= 2 * units;
    }

    std::vector<uint8_t> out = {'I', 'D', '3', 3, 0, 0, ' ', ' ', ' ', ' '};
    for (size_t i = 0; i < m_frames.size(); ++i) {
        if (!included[i]) {
            continue;
        }
        const Frame& frame = m_frames[i];
        // The frame size excludes the 10-byte frame header: encoding byte, two-byte BOM, the text
        // and a two-byte terminator, so 3 units give 11. It is written as a plain big-endian
        // number, not syncsafe.
        const auto size = static_cast<uint32_t>(2 * kept[i] + 5);
        out.insert(out.end(), frame.id, frame.id + 4);
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back(static_cast<uint8_t>(size >> shift));
        }
        // Two zero flag bytes, encoding byte 1, then the BOM FF FE that matches the low-byte-first
        // order of the units below.
        out.push_back(0);
        out.push_back(0);
        out.push_back(1);
        out.push_back(0xFF);
        out.push_back(0xFE);
        for (size_t unit = 0; unit < kept[i]; ++unit) {
            out.push_back(static_cast<uint8_t>(frame.text[unit] & 0xFF));
            out.push_back(static_cast<uint8_t>(frame.text[unit] >> 8));
        }
        out.push_back(0);
        out.push_back(0);
    }
    const auto body = static_cast<uint32_t>(out.size() - 10);
    for (int byte = 0; byte < 4; ++byte) {
        // Syncsafe: seven bits per byte, most significant first; a body of 300 bytes becomes 0, 0,
        // 2, 44.
        out[6 + byte] = static_cast<uint8_t>((body >> (7 * (3 - byte))) & 0x7F);
    }
    return out;
}

} // namespace Qvk
