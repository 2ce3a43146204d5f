#pragma once

#include "orvcore/string/U8String.h"

#include <array>

namespace Orv {

class SReadStream;
class SSvgImage;
class STexture;

// The images the widget library needs before any resource file is loaded: the window shadow texture and
// sixteen SVG icons, compiled into the library (resources/embedded/gui/). The GUI application makes one
// instance after the renderer is running and deletes it when it ends; widgets and styles hold plain
// pointers to the images and never free them, so the instance outlives them all. Not copyable: the
// instance owns its images. User-interface thread only.
class SEmbeddedResources {
public:
    // Uploads the shadow (m_WindowShadowTexture stays null when the renderer cannot make the texture; the
    // renderer logs why) and parses every icon.
    SEmbeddedResources();
    SEmbeddedResources(const SEmbeddedResources&) = delete;
    SEmbeddedResources& operator=(const SEmbeddedResources&) = delete;
    ~SEmbeddedResources();

    // The live instance (the first one made and not yet deleted), or null: what styles take their default
    // icons from.
    static SEmbeddedResources* GetInUse();

    // The source text of a C++ declaration of a constant byte array holding the rest of the stream:
    // "static const unsigned char buffer[N] = {", sixteen "0xHH" bytes a line, "};". With `mask`, the
    // bytes are first combined with `key` as XorEncrypt does (the key must then be non-empty).
    static U8String MakeEmbeddedResourceBin(SReadStream* stream, bool mask, const char* key);
    // Combines data[i] with key[i % strlen(key)] by exclusive or, in place; applying the same key twice
    // restores the data. This only keeps bytes from reading as plain text: it is obfuscation, not
    // protection, since the key travels with the data. Nothing secret may go through it. An empty or
    // null key leaves the data unchanged.
    static void XorEncrypt(unsigned char* data, unsigned int length, const char* key);

    STexture* m_WindowShadowTexture = nullptr;
    SSvgImage* m_WindowDefaultIcon = nullptr;
    SSvgImage* m_WindowMinimizeIcon = nullptr;
    SSvgImage* m_WindowMaximizeIcon = nullptr;
    SSvgImage* m_WindowRestoreIcon = nullptr;
    SSvgImage* m_WindowCloseIcon = nullptr;
    SSvgImage* m_DownArrowIcon = nullptr;
    SSvgImage* m_CheckBoxBackgroundIcon = nullptr;
    SSvgImage* m_CheckBoxBorderIcon = nullptr;
    SSvgImage* m_CheckBoxForegroundIcon = nullptr;
    SSvgImage* m_RadioBoxIcon = nullptr;
    SSvgImage* m_RadioBoxBorderIcon = nullptr;
    SSvgImage* m_RadioBoxCheckedIcon = nullptr;
    SSvgImage* m_SubmenuIcon = nullptr;
    SSvgImage* m_UpButtonIcon = nullptr;
    SSvgImage* m_DownButtonIcon = nullptr;
    SSvgImage* m_BadgeIcon = nullptr;

private:
    // The sixteen icon members in order.
    std::array<SSvgImage**, 16> icons();
};

} // namespace Orv
