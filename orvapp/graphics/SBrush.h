#pragma once

#include "orvcore/math/SColorF.h"

namespace Orv {

class STexture;

// How a shape is filled. The GPU fills use the colour only; the texture is carried for callers that want it.
class SBrush {
public:
    SBrush() = default;
    SBrush(const SColorF& color, STexture* texture = nullptr);
    SBrush(const SBrush&) = default;
    SBrush& operator=(const SBrush&) = default;
    virtual ~SBrush() = default;

    SColorF getColor() const { return m_color; }
    void setColor(SColorF color) { m_color = color; }
    STexture* getTexture() const { return m_texture; }
    void setTexture(STexture* texture) { m_texture = texture; }

private:
    SColorF m_color;
    STexture* m_texture = nullptr;
};

} // namespace Orv
