/*
 * Owns the FreeType library and every face opened through it. The constructor initialises the
 * library for the singleton, addFontFile opens faces and appends them in load order, getFont maps
 * ids back to them, and the destructor closes every face before the library. When the library
 * fails to start, m_library stays null and each later addFontFile is reported as an invalid-handle
 * failure.
 */
#include "orvapp/text/SFontManager.h"

#include "orvcore/log/SConsole.h"
#include "orvcore/platform/PlatformFile.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace Orv {

namespace {

void LogFreeTypeError(FT_Error error) {
    LogError(U8String::Format("FreeType Error! %d\n", error));
}

} // namespace

SFontManager* SFontManager::Get() {
    // A function-local static: made once even when two threads ask first, destroyed at exit.
    static SFontManager instance;
    return &instance;
}

SFontManager::SFontManager() {
    const FT_Error error = FT_Init_FreeType(&m_library);
    if (error != 0) {
        m_library = nullptr;
        LogFreeTypeError(error);
    }
}

SFontManager::~SFontManager() {
    for (const std::unique_ptr<SFont>& font : m_fonts) {
        FT_Done_Face(font->face);
    }
    m_fonts.clear();
    if (m_library != nullptr) {
        FT_Done_FreeType(m_library);
    }
}

void SFontManager::addFontFile(const U8String& path) {
    // FreeType takes the path's UTF-8 bytes as the file system stores them; "\" also separates folders.
    const std::string native = Platform::NativePath(path.data());
    FT_Face face = nullptr;
    // A missing library is turned into an error code so that it takes the same logging path as a
    // failed open.
    const FT_Error error = m_library != nullptr ? FT_New_Face(m_library, native.c_str(), 0, &face)
                                                : static_cast<FT_Error>(FT_Err_Invalid_Library_Handle);
    if (error != 0) {
        LogFreeTypeError(error);
        SConsole::Get()->log(U8String("Font:[") + path + U8String("] load failed!"), ELogType::Error,
                             ELogColor::Default);
        return;
    }
    auto font = std::make_unique<SFont>();
    font->face = face;
    font->familyName = U8String(face->family_name); // null gives ""
    font->fileName = path;
    SConsole::Get()->log(U8String("Font:[") + font->familyName + U8String("] loaded."), ELogType::Info,
                         ELogColor::Default);
    // A name set with SetDefaultFont before the first load is kept; otherwise the first font's
    // family becomes the default.
    if (m_fonts.empty() && m_default_font_name.empty()) {
        m_default_font_name = font->familyName;
    }
    m_fonts.push_back(std::move(font));
}

SFont* SFontManager::getFont(uint8_t id) const {
    if (id == DefaultFontId) {
        return m_fonts.empty() ? nullptr : m_fonts.front().get();
    }
    // With three fonts loaded, ids 3 to 254 give null.
    return id < m_fonts.size() ? m_fonts[id].get() : nullptr;
}

} // namespace Orv
