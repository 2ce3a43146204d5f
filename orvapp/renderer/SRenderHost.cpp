#include "orvapp/renderer/SRenderHost.h"

#include "orvapp/application/SApplication_Impl.h"
#include "orvapp/text/SGlyphCache.h"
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

// FIXME: the SVG icon cache is not in the library yet; once it is, InitCaches makes it before the glyph cache
// and CloseCaches deletes it after.
void SRenderHost::InitCaches() {
    SGlyphCache::Init();
}

void SRenderHost::CloseCaches() {
    SGlyphCache::Close();
}

SArray<SGlyphAtlas*>* SRenderHost::GlyphAtlases() {
    SGlyphCache* const cache = SGlyphCache::Get();
    return cache != nullptr ? cache->getPages() : nullptr;
}

} // namespace Orv
