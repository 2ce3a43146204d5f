#pragma once

#include "orvcore/container/SArray.h"
#include "qvkeditor/synth/SoundFontRef.h"

#include <map>
#include <memory>
#include <string>

namespace Qvk {

class SoundFont;

// The process-wide registry of sound fonts, filed by name (the file name without extension). It alone
// owns them. No lock: fonts are loaded on the thread that first calls Get (start-up) and looked up on the
// UI thread; a font must not be unloaded while a synthesizer may render it.
class SoundFontManager {
public:
    // The one manager; the first call loads every .sf2 file of the folder "soundfonts" beside the program.
    static SoundFontManager* Get();

    SoundFontManager(const SoundFontManager&) = delete;
    SoundFontManager& operator=(const SoundFontManager&) = delete;
    ~SoundFontManager();

    // Loads the file `src` (UTF-8) and files it under `name` unless that name is taken (the font loaded
    // first stays). False, with an Error line, when the file does not load.
    bool loadSoundFont(const char* src, const char* name);
    // Drops the named font; references to it test false afterwards. False when there is none.
    bool unloadSoundFont(const char* name);
    // The named font, or an empty reference.
    SoundFontRef getSoundFont(const char* name) const;
    // All fonts in name order.
    Orv::SArray<SoundFontRef> getSoundFonts() const;

    // Loads every .sf2 file of `folder` (UTF-8), in listing order.
    void loadFolder(const char* folder);

private:
    SoundFontManager() = default;

    std::map<std::string, std::shared_ptr<SoundFont>> m_soundFonts;
};

} // namespace Qvk
