#include "orvapp/renderer/SRenderHost.h"

#include "orvapp/application/SApplication_Impl.h"
#include "orvapp/window/SAppWindow.h"

namespace Orv {

bool SRenderHost::ApplicationExists() {
    return SApplication_Impl::s_instance != nullptr;
}

SSize SRenderHost::ClientPixelSize(SAppWindow* window) {
    return window != nullptr ? window->getClientPixelSize() : SSize();
}

bool SRenderHost::IsMinimized(SAppWindow* window) {
    return window != nullptr && window->isMinimized();
}

void* SRenderHost::NativeWindow(SAppWindow* window) {
    return window != nullptr ? window->getNativeHandle() : nullptr;
}

// FIXME: the glyph cache and the SVG icon cache are not in the library yet; once they are, InitCaches makes
// the SVG cache and then the glyph cache, CloseCaches deletes them in the opposite order, and GlyphAtlases
// returns the glyph cache's atlases.
void SRenderHost::InitCaches() {}

void SRenderHost::CloseCaches() {}

SArray<SGlyphAtlas*>* SRenderHost::GlyphAtlases() {
    return nullptr;
}

} // namespace Orv
