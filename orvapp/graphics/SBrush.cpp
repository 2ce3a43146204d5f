/*
 * Stores the fill colour and a texture pointer; the brush never deletes the texture.
 */
#include "orvapp/graphics/SBrush.h"

namespace Orv {

SBrush::SBrush(const SColorF& color, STexture* texture) : m_color(color), m_texture(texture) {}

} // namespace Orv
