#pragma once

#include "orvcore/math/SColorF.h"
#include "orvcore/math/SVec2.h"

#include <cstdint>

namespace Orv {

// How one texture draw samples and filters its texture. The drawing interface merges consecutive draws whose
// parameters compare equal, so equality leaves out what never reaches the GPU state (the UV offset, which is
// baked into the vertices, and the blur switch).
struct STextureRenderParams {
    struct PostProcessing {
        bool m_blur_enable = false;
        int32_t m_blur_radius = 0; // texels
        uint8_t m_blur_dir = 0;    // 0 horizontal, anything else vertical
        float m_blur_sigma = 0.0f; // Gaussian sigma in texels

        // Compares radius, direction and sigma; not m_blur_enable.
        bool operator==(const PostProcessing& other) const;
        bool operator!=(const PostProcessing& other) const { return !(*this == other); }
    };

    struct Sampler {
        enum AddressMode : int32_t {
            ClampColor = 0, // outside the open interval (0, 1): m_clamp_color; inside: clamp to edge
            Clamp = 1,
            Repeat = 2,
            Mirror = 3,
        };
        enum Filter : int32_t {
            Nearest = 0,
            Linear = 1, // every non-zero value filters linearly
        };

        int32_t m_x_address_mode = Clamp;
        int32_t m_y_address_mode = Clamp;
        int32_t m_filter = Linear;
        SColorF m_clamp_color = SColorF(1.0f, 1.0f, 1.0f, 1.0f);

        // Compares the clamp colour's components, then the two address modes and the filter.
        bool operator==(const Sampler& other) const;
        bool operator!=(const Sampler& other) const { return !(*this == other); }
    };

    PostProcessing m_post_processing;
    Sampler m_sampler;
    SVec2 m_uv_offset; // added to the quad's texture coordinates by the drawing interface

    // For a texture copied texel for pixel: nearest sampling gives the same pixels as filtering there, at a
    // fraction of a software rasteriser's cost.
    static STextureRenderParams PixelCopy() {
        STextureRenderParams params;
        params.m_sampler.m_filter = Sampler::Nearest;
        return params;
    }

    // Post-processing and sampler as above; not m_uv_offset.
    bool operator==(const STextureRenderParams& other) const;
    bool operator!=(const STextureRenderParams& other) const { return !(*this == other); }
};

} // namespace Orv
