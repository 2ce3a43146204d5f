/*
 * Gives the renderer narrow access to the application, its windows and the SVG and glyph caches.
 * Each window query accepts a null window and then answers with an empty size, false or a null
 * handle.
 */
#include "orvapp/renderer/SRenderHost.h"

#include "orvapp/svg/SSvgCache.h"
#include "orvapp/text/SGlyphCache.h"
#include "orvapp/window/SAppWindow.h"
#include "orvapp/window/SApplication_Impl.h"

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

void SRenderHost::InitCaches() {
    SSvgCache::Init();
    SGlyphCache::Init();
}

// Closes the caches in the reverse of the order InitCaches opens them.
void SRenderHost::CloseCaches() {
    SGlyphCache::Close();
    SSvgCache::Close();
}

SArray<SGlyphAtlas*>* SRenderHost::GlyphAtlases() {
    SGlyphCache* const cache = SGlyphCache::Get();
    // Null while no glyph cache exists.
    return cache != nullptr ? cache->getPages() : nullptr;
}

} // namespace Orv
