#pragma once

#include <cstdint>
#include <memory>

namespace Orv {

struct SSvgDocument;

// Renders a parsed SVG document (orvapp/svg/SSvgDocument.h) into an RGBA8 pixel buffer with anti-aliasing:
// cubic outlines are flattened to polygons, strokes are outlined with their joins, caps and dashes, and the
// polygons are scan-converted with 5 sub-samples per row and 10-bit fixed-point horizontal coverage. Solid
// colours and linear or radial gradients are composited over the buffer; at the end the result is turned
// from premultiplied into straight alpha, and fully transparent pixels next to painted ones take the mean
// colour of those neighbours so that bilinear sampling does not darken the edges.
//
// Gradient spread modes are not applied (the end colours continue past the ends), and x and y may be scaled
// independently. All working buffers only grow, so a rasteriser kept across renders stops allocating once
// warm. Not thread-safe; one rasteriser per thread.
class SSvgRasterizer {
public:
    // The tolerances the SVG icon cache uses.
    static constexpr float DefaultTessellationTolerance = 0.25f;
    static constexpr float DefaultDistanceTolerance = 0.01f;
    // The largest target width or height render accepts.
    static constexpr int MaxSize = 16384;

    // tessellation_tolerance: a piece of a cubic counts as flat when the distances of its two control points
    // from its chord add up to less than √tolerance pixels (0.5 for 0.25); it also sets how finely round
    // joins and caps are stepped. distance_tolerance: flattened points closer than this (pixels) are merged.
    SSvgRasterizer(float tessellation_tolerance = DefaultTessellationTolerance,
                   float distance_tolerance = DefaultDistanceTolerance);
    ~SSvgRasterizer();
    SSvgRasterizer(const SSvgRasterizer&) = delete;
    SSvgRasterizer& operator=(const SSvgRasterizer&) = delete;

    // Renders `document` into `width` × `height` RGBA pixels (red first, 4 bytes each) whose rows are
    // `stride` bytes apart (at least width × 4). The first width × 4 bytes of every row are cleared first.
    // Document coordinates are scaled by sx horizontally and sy vertically, then moved by (tx, ty) pixels.
    // Returns false, touching nothing, when the target is unusable (null pixels, a size of zero or below or
    // above MaxSize, a stride shorter than a row, or non-finite transform values); an allocation failure
    // inside drops work. A scale of zero draws nothing.
    bool render(const SSvgDocument& document, float tx, float ty, float sx, float sy, uint8_t* pixels, int width,
                int height, int stride);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Orv
