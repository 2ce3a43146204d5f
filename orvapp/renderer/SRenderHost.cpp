#include "orvapp/renderer/SRenderHost.h"

namespace Orv {

// FIXME: the application object, its native windows and the glyph and SVG caches are not in the library yet;
// until they are, the renderer runs on render targets only: there is no application to wait for, no window
// to draw into and no cache to make.

bool SRenderHost::ApplicationExists() {
    return true;
}

SSize SRenderHost::ClientPixelSize(SAppWindow* /*window*/) {
    return SSize();
}

bool SRenderHost::IsMinimized(SAppWindow* /*window*/) {
    return false;
}

void* SRenderHost::NativeWindow(SAppWindow* /*window*/) {
    return nullptr;
}

void SRenderHost::InitCaches() {}

void SRenderHost::CloseCaches() {}

SArray<SGlyphAtlas*>* SRenderHost::GlyphAtlases() {
    return nullptr;
}

} // namespace Orv
