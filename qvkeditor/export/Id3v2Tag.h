#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Qvk {

// An ID3v2.3.0 tag of text frames, each text in UTF-16 with a byte-order mark (encoding byte 1).
class Id3v2Tag {
public:
    // The tag size is a 28-bit syncsafe integer; texts are cut so the whole tag stays within it.
    static constexpr size_t MaxTagBodyBytes = 0x0FFFFFFF;
    static constexpr size_t FrameOverhead = 10 + 5; // frame header + encoding byte, BOM and terminator

    // id: four ASCII characters. text: UTF-8.
    void addTextFrame(const char (&id)[5], const std::string& text);

    // The whole tag: the 10-byte header and the frames back to back. Texts that would make the tag body
    // larger than maxBodyBytes are cut (at a character boundary, last frames first); frames that do not fit
    // even empty are left out.
    std::vector<uint8_t> bytes(size_t maxBodyBytes = MaxTagBodyBytes) const;

private:
    struct Frame {
        char id[4];
        std::u16string text;
    };
    std::vector<Frame> m_frames;
};

} // namespace Qvk
