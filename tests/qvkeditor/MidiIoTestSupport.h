#pragma once

// Helpers of the MIDI import and export tests: the shared scratch folder and outside tools, and the Debian
// General MIDI bank filed with the sound-font manager.

#include "qvkeditor/synth/SoundFont.h"
#include "qvkeditor/synth/SoundFontManager.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>

namespace MidiIoTesting {

constexpr const char* DebianGmBank = "/usr/share/sounds/sf2/TimGM6mb.sf2";

using TestSupport::FindTool;
using TestSupport::ReadLines;
using TestSupport::RunTool;
using TestSupport::TempDir;

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The General MIDI bank under `name` in the sound-font manager; null (and the test skipped by the caller)
// when Debian's bank is not installed.
inline Qvk::SoundFont* GmBank(const char* name) {
    Qvk::SoundFontManager* const manager = Qvk::SoundFontManager::Get();
    if (!manager->getSoundFont(name) && access(DebianGmBank, R_OK) == 0) {
        manager->loadSoundFont(DebianGmBank, name);
    }
    return manager->getSoundFont(name).get();
}

// The preset index (position in the font's sorted list) of a bank and program; -1 when absent.
inline int PresetIndex(Qvk::SoundFont& font, int bank, int program) {
    const Qvk::SoundFont::Preset* preset =
        font.getPresetIndex(static_cast<unsigned char>(bank), static_cast<unsigned char>(program));
    return preset != nullptr ? preset->getId() : -1;
}

} // namespace MidiIoTesting
