/*
 * Keeps every loaded SoundFont in a name-ordered map of shared pointers and hands out weak
 * SoundFontRef copies. Get creates the manager once and loads the soundfonts folder beside the
 * program. loadFolder files each font under its file's name and passes it to loadSoundFont, which
 * adds it to the map only after a successful load. unloadSoundFont erases the map's shared
 * pointer, so references handed out test false once nothing else holds the font.
 */
#include "qvkeditor/synth/SoundFontManager.h"

#include "orvcore/io/SFile.h"
#include "orvcore/io/SFileInfo.h"
#include "orvcore/log/SConsole.h"
#include "qvkcore/util/Util.h"
#include "qvkeditor/config/Config.h"
#include "qvkeditor/synth/SoundFont.h"

#include <cstring>

namespace Qvk {

SoundFontManager* SoundFontManager::Get() {
    // The lambda runs once, during the first call; static initialisation makes other threads that
    // call Get meanwhile wait until the folder is loaded.
    static SoundFontManager* const manager = [] {
        static SoundFontManager instance;
        // Run-time data lies beside the program, not in the working directory.
        const Orv::U8String folder = Config::ProgramFolder() + Orv::U8String("/soundfonts");
        instance.loadFolder(folder.data());
        return &instance;
    }();
    return manager;
}

SoundFontManager::~SoundFontManager() = default;

void SoundFontManager::loadFolder(const char* folder) {
    Orv::U16String folderText;
    folderText.fromString(Orv::U8String(folder));
    Orv::U16String extensions;
    extensions.fromString(Orv::U8String("sf2"));
    const Orv::SArray<Orv::SFileInfo> files =
        Orv::SFile::FindFiles(folderText, false, extensions, Orv::U16String(), false, false);
    for (const Orv::SFileInfo& file : files) {
        const Orv::U8String path = file.path.toString();
        const Orv::U8String name = Util::ExtractFileNameFromPath(path, false);
        // A timbre is stored as "name,preset" text: a name with a comma could not be read back.
        if (std::strchr(name.data(), ',') != nullptr) {
            Orv::SConsole::Get()->log(
                Orv::U8String::Format("SoundFont: \"%s\" skipped: a sound-font file name may not contain \",\"",
                                      path.data()),
                Orv::ELogType::Warning);
            continue;
        }
        loadSoundFont(path.data(), name.data());
    }
}

bool SoundFontManager::loadSoundFont(const char* src, const char* name) {
    auto font = std::make_shared<SoundFont>();
    // The font is made before the checks, so on failure the shared pointer simply frees it. A null
    // src is logged as an empty name.
    if (src == nullptr || name == nullptr || !font->load(Orv::U8String(src))) {
        Orv::SConsole::Get()->log(Orv::U8String::Format("SoundFont: \"%s\" load failed!", src != nullptr ? src : ""),
                                  Orv::ELogType::Error);
        return false;
    }
    font->setIdName(Orv::U8String(name));
    Orv::SConsole::Get()->log(Orv::U8String::Format("SoundFont: \"%s\" loaded! src: \"%s\"", name, src),
                              Orv::ELogType::Log);
    // emplace leaves an existing entry unchanged. With a duplicate name the first font stays, and
    // the new one is freed at return, after its "loaded" line.
    m_soundFonts.emplace(std::string(name), std::move(font));
    return true;
}

bool SoundFontManager::unloadSoundFont(const char* name) {
    if (name == nullptr) {
        return false;
    }
    const auto found = m_soundFonts.find(std::string(name));
    if (found == m_soundFonts.end()) {
        return false;
    }
    Orv::SConsole::Get()->log(
        Orv::U8String::Format("SoundFont: \"%s\" unloaded! src: \"%s\"", name, found->second->getSrc().data()),
        Orv::ELogType::Log);
    // Erasing drops the map's owner; a font held nowhere else is destroyed here, which closes its
    // bank.
    m_soundFonts.erase(found);
    return true;
}

SoundFontRef SoundFontManager::getSoundFont(const char* name) const {
    if (name == nullptr) {
        return SoundFontRef();
    }
    const auto found = m_soundFonts.find(std::string(name));
    return found != m_soundFonts.end() ? SoundFontRef(found->second) : SoundFontRef();
}

Orv::SArray<SoundFontRef> SoundFontManager::getSoundFonts() const {
    Orv::SArray<SoundFontRef> fonts;
    // std::map iterates in byte-wise string order, so "Zeta" comes before "alpha".
    for (const auto& [name, font] : m_soundFonts) {
        fonts.append(SoundFontRef(font));
    }
    return fonts;
}

} // namespace Qvk
