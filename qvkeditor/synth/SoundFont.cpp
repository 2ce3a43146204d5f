/*
 * Loads a SoundFont 2 file into an SF2Synth bank, lists its presets and reads the texts of its
 * INFO list. load reads the whole file and passes the bytes to loadMemory. loadMemory hands them
 * to the bank loader through takeBank, records the size, then parses the INFO list with readInfo.
 * takeBank replaces any previous bank and clears the preset list before anything else, so a
 * refused bank leaves no bank and no presets. getPresetIndex searches the list that takeBank
 * builds.
 */
#include "qvkeditor/synth/SoundFont.h"

#include "orvcore/io/SByteReader.h"
#include "orvcore/io/SFile.h"
#include "orvcore/log/SConsole.h"
#include "qvkeditor/synth/sf2/SF2Synth.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace Qvk {

SoundFont::SoundFont() = default;

SoundFont::~SoundFont() = default;

// The unique_ptr calls this instead of delete, so the bank is freed by the loader's own close.
void SoundFont::BankCloser::operator()(SF2Synth* bank) const {
    SF2Synth::close(bank);
}

bool SoundFont::takeBank(SF2Synth* bank) {
    m_data.reset(bank);
    m_presets.clear();
    if (bank == nullptr) {
        return false;
    }
    // Preset i gets id i, its position in the bank's list, plus program and bank numbers cut to 8
    // bits: bank 128 stays 128, bank 256 becomes 0.
    for (int i = 0; i < bank->getPresetCount(); ++i) {
        m_presets.append(Preset(Orv::U8String(bank->getPresetName(i)), i,
                                static_cast<uint8_t>(bank->getPresetNumber(i)),
                                static_cast<uint8_t>(bank->getPresetBank(i))));
    }
    return true;
}

bool SoundFont::load(const Orv::U8String& path) {
    m_src = path;
    // One read of the file serves the bank and its INFO texts.
    std::vector<uint8_t> content;
    if (Orv::SFile::ReadAll(path.data(), content) != Orv::SFile::ReadResult::Ok) {
        Orv::SConsole::Get()->log(
            Orv::U8String::Format("SoundFont::load: cannot read \"%s\": %s", path.data(), std::strerror(errno)),
            Orv::ELogType::Error);
        takeBank(nullptr);
        return false;
    }
    // When the bank loaded but the INFO list did not parse, the bank is dropped, so getData is
    // null after this false return.
    if (!loadMemory(content.data(), content.size(), path)) {
        if (m_data) {
            Orv::SConsole::Get()->log(Orv::U8String("SoundFont::load: failed read info!"), Orv::ELogType::Error);
            m_data.reset();
        }
        return false;
    }
    return true;
}

bool SoundFont::loadMemory(const uint8_t* data, size_t size, const Orv::U8String& path) {
    m_src = path;
    // Null data returns false before the loader runs.
    if (data == nullptr || !takeBank(SF2Synth::loadMemory(data, size))) {
        return false;
    }
    // The size is cut to 32 bits, matching the 32-bit size field of a RIFF file.
    m_size = static_cast<uint32_t>(size);
    return readInfo(data, size);
}

bool SoundFont::readInfo(const uint8_t* data, size_t size) {
    Orv::SByteReader reader(data, size);
    const auto tag = [&reader](std::string_view expected) {
        const uint8_t* const id = reader.take(4);
        return id != nullptr && std::string_view(reinterpret_cast<const char*>(id), 4) == expected;
    };
    uint32_t listSize = 0;
    if (!tag("RIFF") || !reader.skip(4) || !tag("sfbk") || !tag("LIST") || !reader.readU32LE(listSize) ||
        !tag("INFO")) {
        return false;
    }
    // Every sub-chunk must lie inside the list, and the list inside the file.
    uint64_t outer = 0;
    // The list size counts the 4-byte INFO tag already read, hence the -4. A size below 4 gives an
    // empty list. The rest is capped at the bytes left: listSize 100 with 60 bytes left gives 60.
    const uint64_t listBytes = listSize >= 4 ? std::min<uint64_t>(size_t(listSize) - 4, reader.left()) : 0;
    reader.enter(reader.position(), listBytes, outer);

    struct Text {
        std::string_view id;
        Orv::U8String Info::*member;
    };
    static constexpr Text Texts[] = {
        {"isng", &Info::soundEngine},  {"INAM", &Info::bankName},  {"irom", &Info::romName},
        {"ICRD", &Info::creationDate}, {"IENG", &Info::engineers}, {"IPRD", &Info::product},
        {"ICOP", &Info::rights},       {"ICMT", &Info::comments},  {"ISFT", &Info::software},
    };

    // Each sub-chunk is an 8-byte header (4-byte id, 32-bit little-endian size) followed by its
    // body. Fewer than 8 bytes left ends the loop.
    while (reader.left() >= 8) {
        const uint8_t* const idBytes = reader.take(4);
        uint32_t chunkSize = 0;
        reader.readU32LE(chunkSize);
        // A sub-chunk that claims more than its list holds ends the list.
        const auto* const body = reinterpret_cast<const char*>(reader.take(chunkSize));
        if (body == nullptr) {
            break;
        }
        // ifil and iver (the version, two 16-bit words) are not used: skipped by their declared size like
        // any other sub-chunk.
        const std::string_view id(reinterpret_cast<const char*>(idBytes), 4);
        for (const Text& text : Texts) {
            if (id == text.id) {
                // strnlen stops at the first zero byte or at chunkSize, so a text without its
                // terminating zero still ends inside the body. A repeated id overwrites the
                // earlier text.
                m_info.*text.member = Orv::U8String(std::string(body, strnlen(body, chunkSize)).c_str());
            }
        }
    }
    // A list that ends early still counts as success; texts not found are left unchanged.
    return true;
}

// Compares the 8-bit numbers stored by takeBank, so a preset of file bank 256 matches bankId 0.
SoundFont::Preset* SoundFont::getPresetIndex(unsigned char bankId, unsigned char presetId) {
    for (Preset& preset : m_presets) {
        if (preset.getBankId() == bankId && preset.getPresetId() == presetId) {
            return &preset;
        }
    }
    return nullptr;
}

} // namespace Qvk
