/*
 * Equality for texture draw parameters, built up level by level: the sampler and post-processing
 * parts compare their own fields, and the whole compares those two parts.
 */
#include "orvapp/renderer/STextureRenderParams.h"

namespace Orv {

bool STextureRenderParams::PostProcessing::operator==(const PostProcessing& other) const {
    // Sigma is compared with exact float equality, so values that differ only by rounding still
    // count as different parameters.
    return m_blur_radius == other.m_blur_radius && m_blur_dir == other.m_blur_dir && m_blur_sigma == other.m_blur_sigma;
}

bool STextureRenderParams::Sampler::operator==(const Sampler& other) const {
    // The four colour components are compared one by one with exact float equality.
    return m_clamp_color.r == other.m_clamp_color.r && m_clamp_color.g == other.m_clamp_color.g &&
           m_clamp_color.b == other.m_clamp_color.b && m_clamp_color.a == other.m_clamp_color.a &&
           m_x_address_mode == other.m_x_address_mode && m_y_address_mode == other.m_y_address_mode &&
           m_filter == other.m_filter;
}

bool STextureRenderParams::operator==(const STextureRenderParams& other) const {
    return m_post_processing == other.m_post_processing && m_sampler == other.m_sampler;
}

} // namespace Orv
