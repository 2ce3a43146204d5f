#pragma once

#include <cstdint>

namespace Orv {

// What the render back end handed to the graphics driver, counted over the life of the process. A frame's share
// is the difference of two reads (SRenderer::GetStatistics), or SGraphics::getFrameStatistics for one graphics
// object. Counts, unlike times, can be compared on a loaded machine: a software rasteriser's cost follows the
// number of draws and state changes as much as the pixels filled. User-interface thread only.
struct SRenderStatistics {
    uint64_t drawCalls = 0;       // indexed draws
    uint64_t primitives = 0;      // triangles and lines in them
    uint64_t clears = 0;          // target clears
    uint64_t targetBinds = 0;     // render target or window surface bindings
    uint64_t textureBinds = 0;    // texture binding changes
    uint64_t programSwitches = 0; // shader program changes
    uint64_t bufferUploads = 0;   // vertex and index buffer uploads
    uint64_t uploadedBytes = 0;   // bytes in them
    uint64_t texturePixels = 0;   // texture pixels defined or updated from the processor's memory
    uint64_t presents = 0;        // window frames handed to the window system
    uint64_t copies = 0;          // pixel copies between targets (a copy that stands for a draw counts here only)

    SRenderStatistics operator-(const SRenderStatistics& earlier) const {
        return {drawCalls - earlier.drawCalls,
                primitives - earlier.primitives,
                clears - earlier.clears,
                targetBinds - earlier.targetBinds,
                textureBinds - earlier.textureBinds,
                programSwitches - earlier.programSwitches,
                bufferUploads - earlier.bufferUploads,
                uploadedBytes - earlier.uploadedBytes,
                texturePixels - earlier.texturePixels,
                presents - earlier.presents,
                copies - earlier.copies};
    }

    // The counters the back end adds to.
    static SRenderStatistics& Process();
};

} // namespace Orv
