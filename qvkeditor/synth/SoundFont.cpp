#include "qvkeditor/synth/SoundFont.h"

#include "orvcore/log/SConsole.h"
#include "qvkeditor/synth/sf2/SF2Stream.h"
#include "qvkeditor/synth/sf2/SF2Synth.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace Qvk {

SoundFont::SoundFont() = default;

SoundFont::~SoundFont() = default;

void SoundFont::BankCloser::operator()(SF2Synth* bank) const {
    SF2Synth::close(bank);
}

namespace {

// A forward-only stream over bytes in memory for the bank loader.
struct MemorySource {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;

    static uint32_t Read(void* self, void* buffer, uint32_t count) {
        auto* const source = static_cast<MemorySource*>(self);
        const size_t available = source->size - source->position;
        const size_t taken = count < available ? count : available;
        std::memcpy(buffer, source->data + source->position, taken);
        source->position += taken;
        return static_cast<uint32_t>(taken);
    }

    static bool Skip(void* self, uint32_t count) {
        auto* const source = static_cast<MemorySource*>(self);
        if (count > source->size - source->position) {
            return false;
        }
        source->position += count;
        return true;
    }
};

bool ReadWholeFile(const char* path, std::vector<uint8_t>& content) {
    std::FILE* const file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    uint8_t block[65536];
    size_t read = 0;
    while ((read = std::fread(block, 1, sizeof(block), file)) > 0) {
        content.insert(content.end(), block, block + read);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

} // namespace

bool SoundFont::takeBank(SF2Synth* bank) {
    m_data.reset(bank);
    m_presets.clear();
    if (bank == nullptr) {
        return false;
    }
    for (int i = 0; i < bank->getPresetCount(); ++i) {
        m_presets.append(Preset(Orv::U8String(bank->getPresetName(i)), i,
                                static_cast<uint8_t>(bank->getPresetNumber(i)),
                                static_cast<uint8_t>(bank->getPresetBank(i))));
    }
    return true;
}

bool SoundFont::load(const Orv::U8String& path) {
    m_src = path;
    if (!takeBank(SF2Synth::loadFile(path.data()))) {
        return false;
    }
    // The INFO texts come from a second read of the same file.
    std::vector<uint8_t> content;
    if (!ReadWholeFile(path.data(), content)) {
        Orv::SConsole::Get()->log(Orv::U8String("SoundFont::load: failed read info!"), Orv::ELogType::Error);
        m_data.reset();
        return false;
    }
    m_size = static_cast<uint32_t>(content.size());
    return readInfo(content.data(), content.size());
}

bool SoundFont::loadMemory(const uint8_t* data, size_t size, const Orv::U8String& path) {
    m_src = path;
    MemorySource source{data, data != nullptr ? size : 0, 0};
    SF2Stream stream;
    stream.data = &source;
    stream.read = &MemorySource::Read;
    stream.skip = &MemorySource::Skip;
    stream.size = static_cast<int64_t>(source.size);
    if (data == nullptr || !takeBank(SF2Synth::load(&stream))) {
        return false;
    }
    m_size = static_cast<uint32_t>(size);
    return readInfo(data, size);
}

bool SoundFont::readInfo(const uint8_t* data, size_t size) {
    size_t position = 0;
    const auto remaining = [&]() { return size - position; };
    const auto tag = [&](std::string_view expected) {
        if (remaining() < 4 || std::string_view(reinterpret_cast<const char*>(data + position), 4) != expected) {
            return false;
        }
        position += 4;
        return true;
    };
    const auto u32 = [&]() {
        const uint32_t value =
            static_cast<uint32_t>(data[position]) | (static_cast<uint32_t>(data[position + 1]) << 8) |
            (static_cast<uint32_t>(data[position + 2]) << 16) | (static_cast<uint32_t>(data[position + 3]) << 24);
        position += 4;
        return value;
    };

    if (!tag("RIFF") || remaining() < 4) {
        return false;
    }
    position += 4; // RIFF size
    if (!tag("sfbk") || !tag("LIST") || remaining() < 4) {
        return false;
    }
    const uint32_t listSize = u32();
    if (!tag("INFO")) {
        return false;
    }
    // Every sub-chunk must lie inside the list, and the list inside the file.
    const size_t start = position;
    const size_t end = listSize >= 4 ? std::min<size_t>(size, start + (size_t(listSize) - 4)) : start;

    struct Text {
        std::string_view id;
        Orv::U8String Info::*member;
    };
    static constexpr Text Texts[] = {
        {"isng", &Info::soundEngine},  {"INAM", &Info::bankName},  {"irom", &Info::romName},
        {"ICRD", &Info::creationDate}, {"IENG", &Info::engineers}, {"IPRD", &Info::product},
        {"ICOP", &Info::rights},       {"ICMT", &Info::comments},  {"ISFT", &Info::software},
    };

    while (end - position >= 8) {
        const std::string_view id(reinterpret_cast<const char*>(data + position), 4);
        position += 4;
        const uint32_t chunkSize = u32();
        if (chunkSize > end - position) {
            break; // a sub-chunk that claims more than its list holds ends the list
        }
        // ifil and iver (the version, two 16-bit words) are not used: skipped by their declared size like
        // any other sub-chunk.
        for (const Text& text : Texts) {
            if (id == text.id) {
                const auto* const begin = reinterpret_cast<const char*>(data + position);
                const size_t length = strnlen(begin, chunkSize);
                m_info.*text.member = Orv::U8String(std::string(begin, length).c_str());
            }
        }
        position += chunkSize;
    }
    return true;
}

SoundFont::Preset* SoundFont::getPresetIndex(unsigned char bankId, unsigned char presetId) {
    for (Preset& preset : m_presets) {
        if (preset.getBankId() == bankId && preset.getPresetId() == presetId) {
            return &preset;
        }
    }
    return nullptr;
}

} // namespace Qvk
