#pragma once

#include "orvcore/geometry/SSize.h"

namespace Orv {

class SAppWindow;
class SGlyphAtlas;
template <typename T> class SArray;

// What the renderer needs of the application, its windows and the glyph and SVG caches, in one place. The
// renderer only declares it: the definitions are in graphics/SRenderHost.cpp, above the text and SVG layers
// whose caches it makes, so that no file of the renderer includes them. User-interface thread only.
class SRenderHost {
public:
    // Whether the application object exists (SRenderer::Init refuses to run before it).
    static bool ApplicationExists();
    // The window's client area in pixels; (0, 0) for null.
    static SSize ClientPixelSize(SAppWindow* window);
    // Whether the window is minimised; false for null.
    static bool IsMinimized(SAppWindow* window);
    // The window's SDL_Window, or null.
    static void* NativeWindow(SAppWindow* window);

    // Makes the SVG icon cache, then the glyph cache (after the device).
    static void InitCaches();
    // Deletes the glyph cache, then the SVG cache (before the device).
    static void CloseCaches();
    // The glyph cache's atlases, or null.
    static SArray<SGlyphAtlas*>* GlyphAtlases();
};

} // namespace Orv
