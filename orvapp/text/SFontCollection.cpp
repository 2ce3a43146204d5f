/*
 * Forwards each static call to the SFontManager singleton, which the first call creates; the
 * default name, colour and size are read and written directly on its public fields.
 * AddDefaultFonts tries three fixed file names in a folder, falls back to a fontconfig match, and
 * logs an error when the registry still holds no font.
 */
#include "orvapp/text/SFontCollection.h"

#include "orvapp/platform/PlatformFont.h"
#include "orvapp/text/SFontManager.h"
#include "orvcore/io/SFile.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/string/U16String.h"

namespace Orv {

namespace {

// SFile::IsExist takes a UTF-16 path, so the UTF-8 path is widened first.
bool FileExists(const U8String& path) {
    U16String wide;
    wide.fromString(path);
    return SFile::IsExist(wide);
}

} // namespace

void SFontCollection::AddFontFile(const U8String& path) {
    SFontManager::Get()->addFontFile(path);
}

SArray<U8String> SFontCollection::GetFonts() {
    SFontManager* const manager = SFontManager::Get();
    SArray<U8String> names;
    // Ids count up in load order, so the names come out in the same order as the font ids.
    for (size_t id = 0; id < manager->getFontCount(); ++id) {
        names.append(manager->getFont(static_cast<uint8_t>(id))->familyName);
    }
    return names;
}

U8String SFontCollection::GetDefaultFont() {
    return SFontManager::Get()->m_default_font_name;
}

const U8String& SFontCollection::GetDefaultFontRef() {
    // Refers to the singleton's own field, which lives until process exit; SetDefaultFont assigns
    // to that same string.
    return SFontManager::Get()->m_default_font_name;
}

void SFontCollection::SetDefaultFont(const U8String& name) {
    SFontManager::Get()->m_default_font_name = name;
}

SColor SFontCollection::GetDefautFontColor() {
    return SFontManager::Get()->m_default_font_color;
}

void SFontCollection::SetDefautFontColor(SColor color) {
    SFontManager::Get()->m_default_font_color = color;
}

uint16_t SFontCollection::GetDefautFontSize() {
    return SFontManager::Get()->m_default_font_size;
}

void SFontCollection::SetDefautFontSize(uint16_t size) {
    SFontManager::Get()->m_default_font_size = size;
}

void SFontCollection::AddDefaultFonts() {
    AddDefaultFonts(U8String(Platform::DefaultFontFolder().c_str()));
}

void SFontCollection::AddDefaultFonts(const U8String& folder) {
    // The first file found wins, and the return also skips the system fallback.
    for (const char* name : {"def_font.ttc", "def_font.ttf", "def_font.otf"}) {
        const U8String path = folder + U8String("/") + U8String(name);
        if (FileExists(path)) {
            AddFontFile(path);
            return;
        }
    }
    // In place of fixed system font files: the face fontconfig picks for Chinese sans-serif text, so the
    // Chinese texts of the interface always have glyphs.
    const std::string system = Platform::MatchSystemFont("sans-serif:lang=zh-cn");
    if (!system.empty() && FileExists(U8String(system.c_str()))) {
        AddFontFile(U8String(system.c_str()));
    }
    // Fonts added before this call count too, so the error appears only when the registry is
    // empty.
    if (GetFonts().empty()) {
        SConsole::Get()->log(U8String("No common fonts found available! Please try to add a font file to the root "
                                      "directory and name it \"def_font.ttf\""),
                             ELogType::Error, ELogColor::Default);
    }
}

} // namespace Orv
