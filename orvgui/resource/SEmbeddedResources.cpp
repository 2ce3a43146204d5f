/*
 * Owns the built-in images. The constructor decodes the window shadow from its embedded file and
 * uploads it, parses each embedded SVG into the matching icon member through icons(), and
 * registers itself as the instance GetInUse returns; the destructor unregisters and frees the same
 * set. MakeEmbeddedResourceBin and XorEncrypt are separate static helpers that turn a stream into
 * C++ array source text.
 */
#include "orvgui/resource/SEmbeddedResources.h"

#include "orvapp/renderer/SRenderer.h"
#include "orvapp/renderer/STexture.h"
#include "orvapp/svg/SSvgImage.h"
#include "orvcore/image/SBitmap.h"
#include "orvcore/io/SReadStream.h"
#include "orvgui/resource/EmbeddedResourceData.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace Orv {

namespace Data = EmbeddedResourceData;

namespace {
SEmbeddedResources* g_in_use = nullptr;
} // namespace

SEmbeddedResources* SEmbeddedResources::GetInUse() {
    return g_in_use;
}

SEmbeddedResources::SEmbeddedResources() {
    const Data::File& shadow = Data::Files[Data::WindowShadow];
    {
        // The bitmap lives only inside this block, so its decoded pixels are released once the
        // texture is made.
        const SBitmap bitmap(shadow.data, shadow.size);
        m_WindowShadowTexture = SRenderer::CreateTexture(bitmap); // null (and logged) without a device
    }
    // The texts are not NUL-terminated, so each goes with its length.
    for (unsigned i = Data::WindowDefaultIcon; i < Data::FileCount; ++i) {
        const Data::File& file = Data::Files[i];
        *icons()[i - Data::WindowDefaultIcon] = new SSvgImage(reinterpret_cast<const char*>(file.data), file.size);
    }
    // Only the first instance registers. A later one never takes over, even after the first is
    // deleted; GetInUse then returns null.
    if (g_in_use == nullptr) {
        g_in_use = this;
    }
}

SEmbeddedResources::~SEmbeddedResources() {
    if (g_in_use == this) {
        g_in_use = nullptr;
    }
    if (m_WindowShadowTexture != nullptr) {
        m_WindowShadowTexture->destroy();
    }
    for (SSvgImage** icon : icons()) {
        delete *icon;
    }
}

// Addresses, not values, so the constructor can store each parsed icon and the destructor can
// delete it through the same list.
std::array<SSvgImage**, 16> SEmbeddedResources::icons() {
    return {&m_WindowDefaultIcon,
            &m_WindowMinimizeIcon,
            &m_WindowMaximizeIcon,
            &m_WindowRestoreIcon,
            &m_WindowCloseIcon,
            &m_DownArrowIcon,
            &m_CheckBoxBackgroundIcon,
            &m_CheckBoxBorderIcon,
            &m_CheckBoxForegroundIcon,
            &m_RadioBoxIcon,
            &m_RadioBoxBorderIcon,
            &m_RadioBoxCheckedIcon,
            &m_SubmenuIcon,
            &m_UpButtonIcon,
            &m_DownButtonIcon,
            &m_BadgeIcon};
}

U8String SEmbeddedResources::MakeEmbeddedResourceBin(SReadStream* stream, bool mask, const char* key) {
    unsigned size = stream != nullptr ? stream->size() : SReadStream::InvalidValue;
    if (size == SReadStream::InvalidValue) {
        size = 0;
    }
    // One extra byte keeps the request non-empty when size is 0. If allocation fails, count stays
    // 0 and no bytes are written out.
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[size + 1u]);
    unsigned count = 0;
    if (buffer != nullptr && size > 0) {
        count = stream->read(buffer.get(), size);
        // The declaration holds what was read: a short read must not leave garbage in the array.
        if (count == SReadStream::InvalidValue) {
            count = 0;
        }
    }
    if (mask) {
        XorEncrypt(buffer.get(), count, key);
    }

    std::string text = "static const unsigned char buffer[" + std::to_string(count) + "] = {\n    ";
    // About five characters per byte ("0xHH,"), five per line break and a few for the closing
    // text: for 20 bytes, 100 + 5 + 4.
    text.reserve(text.size() + count * 5 + count / 16 * 5 + 4);
    char hex[8];
    for (unsigned i = 0; i < count; ++i) {
        std::snprintf(hex, sizeof(hex), "0x%02X", buffer[i]);
        text += hex;
        // No comma follows the last byte, and a break follows every sixteenth. With 17 bytes, line
        // one holds bytes 0 to 15 ending in a comma and line two holds byte 16 alone.
        if (i + 1 < count) {
            text += ',';
            if ((i + 1) % 16 == 0) {
                text += "\n    ";
            }
        }
    }
    text += "\n};";
    return U8String(text.c_str());
}

void SEmbeddedResources::XorEncrypt(unsigned char* data, unsigned int length, const char* key) {
    // With key "ab", bytes 0, 2, 4 and so on take 'a', and bytes 1, 3, 5 and so on take 'b'.
    const size_t keyLength = key != nullptr ? std::strlen(key) : 0;
    if (data == nullptr || keyLength == 0) {
        return;
    }
    for (unsigned int i = 0; i < length; ++i) {
        data[i] ^= static_cast<unsigned char>(key[i % keyLength]);
    }
}

} // namespace Orv
