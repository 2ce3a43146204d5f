#pragma once

#include "orvapp/renderer/STextureDesc.h"

#include <cstdint>

namespace Orv {

class SAppWindow;
class SBitmap;
class SException;
class SGraphics;
class SGlyphAtlas;
class SIndexBuffer;
class SRenderTarget;
class STexture;
struct SRenderStatistics;
class SVertexBuffer;
struct SVertexData;
template <typename T> class SArray;

// The static entry point of rendering: initialises the one render device of the process and creates GPU
// resources on it. The caller owns what a Create operation returns and releases it with destroy(), before
// Close. User-interface thread only.
class SRenderer {
public:
    enum EGraphicalDevice : int32_t {
        Auto = 0, // Direct3D 11, falling back to OpenGL (on Linux: OpenGL)
        OpenGL = 1,
        DirectX11 = 2, // not on Linux: initialisation fails and no device is installed
    };

    struct DebugData {
        SArray<SGlyphAtlas*>* m_glyph_atlases = nullptr; // the glyph cache's atlases; null without one
    };

    // Makes the render device once. False (and nothing made) while no application exists; true otherwise,
    // also when no device could be initialised (then every Create operation fails with its log line).
    // `OpenGL` and `DirectX11` are remembered for the next creation; any other value leaves the choice as
    // it was (initially `Auto`). A second call changes nothing.
    static bool Init(EGraphicalDevice device);
    // Deletes the device; every resource made through the renderer must be destroyed before.
    static void Close();
    // True between Init and Close (whether or not a device works).
    static bool IsInit();
    static DebugData GetDebugData();
    // What the back end has sent to the driver since the process started (draws, state changes, uploads).
    static SRenderStatistics GetStatistics();

    // Null, with an error line, without an initialised device.
    static STexture* CreateTexture(const unsigned& width, const unsigned& height, void* data, const STextureDesc& desc);
    // An RGBA texture of the bitmap's pixels.
    static STexture* CreateTexture(const SBitmap& bitmap);
    static SRenderTarget* CreateRenderTarget(const unsigned& width, const unsigned& height);
    static SVertexBuffer* CreateVertexBuffer(SVertexData* data, unsigned count);
    static SIndexBuffer* CreateIndexBuffer(unsigned* data, unsigned count);
    // A graphics object drawing into the window or the target, owning a new render context over it; null,
    // with an error line, when no context can be made. `error` is accepted and left untouched. Defined
    // with the 2D graphics (graphics/SGraphics.cpp), the layer above the renderer.
    static SGraphics* CreateGraphics(SAppWindow* window, SException* error = nullptr);
    static SGraphics* CreateGraphics(SRenderTarget* target, SException* error = nullptr);
};

} // namespace Orv
