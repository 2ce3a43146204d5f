#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/string/U8String.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct SF2Synth;

namespace Qvk {

// One loaded SoundFont 2 file: its synthesizer bank, the list of its presets in the bank's sorted order
// and the texts of its INFO list. Owned by the sound-font manager; everything else holds SoundFontRef.
class SoundFont {
public:
    // One preset of the bank.
    class Preset {
    public:
        Preset() = default;
        Preset(const Orv::U8String& name, int32_t id, uint8_t presetId, uint8_t bankId)
            : m_name(name), m_id(id), m_presetId(presetId), m_bankId(bankId) {}

        const Orv::U8String& getName() const { return m_name; }
        // The preset's position in the sorted list: the preset index channel synthesizers select it by.
        int32_t getId() const { return m_id; }
        // Program and bank numbers from the file, low 8 bits.
        uint8_t getPresetId() const { return m_presetId; }
        uint8_t getBankId() const { return m_bankId; }

    private:
        Orv::U8String m_name;
        int32_t m_id = 0;
        uint8_t m_presetId = 0;
        uint8_t m_bankId = 0;
    };

    // The INFO sub-chunks; empty where the file has none.
    struct Info {
        Orv::U8String soundEngine;  // isng
        Orv::U8String bankName;     // INAM
        Orv::U8String romName;      // irom
        Orv::U8String creationDate; // ICRD
        Orv::U8String engineers;    // IENG
        Orv::U8String product;      // IPRD
        Orv::U8String rights;       // ICOP
        Orv::U8String comments;     // ICMT
        Orv::U8String software;     // ISFT
    };

    SoundFont();
    SoundFont(const SoundFont&) = delete;
    SoundFont& operator=(const SoundFont&) = delete;
    ~SoundFont();

    // Loads the bank, the preset list and the INFO texts from a file (UTF-8 path). False when the file is
    // no SoundFont 2 bank, or its RIFF header does not start with an INFO list.
    bool load(const Orv::U8String& path);
    // The same over file content in memory; `path` is only recorded.
    bool loadMemory(const uint8_t* data, size_t size, const Orv::U8String& path);

    // The first preset in list order with these bank and program numbers (low 8 bits), or null.
    Preset* getPresetIndex(unsigned char bankId, unsigned char presetId);

    // The name the manager files the font under; empty before it does.
    const Orv::U8String& getIdName() const { return m_idName; }
    void setIdName(const Orv::U8String& name) { m_idName = name; }
    const Orv::SArray<Preset>& getPresets() const { return m_presets; }
    const Orv::U8String& getSrc() const { return m_src; }
    const Info& getInfo() const { return m_info; }
    // The file's size in bytes.
    uint32_t getSize() const { return m_size; }
    // The loaded synthesizer bank; null before a successful load.
    SF2Synth* getData() const { return m_data.get(); }

private:
    struct BankCloser {
        void operator()(SF2Synth* bank) const;
    };

    bool takeBank(SF2Synth* bank);
    bool readInfo(const uint8_t* data, size_t size);

    Orv::U8String m_idName;
    Orv::SArray<Preset> m_presets;
    Orv::U8String m_src;
    Info m_info;
    uint32_t m_size = 0;
    std::unique_ptr<SF2Synth, BankCloser> m_data;
};

} // namespace Qvk
