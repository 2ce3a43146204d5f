#pragma once

#include "orvcore/math/SVec2.h"
#include "orvgui/widget/SBox.h"

#include <array>

namespace Qvk {

// A wire-frame box in perspective that pictures the reverb's room: 80 units high, 2 * halfSize wide and
// deep, turned `angle` degrees about its vertical axis and tilted towards the viewer. The owner sets both
// and asks for the repaint; the box itself changes nothing. GUI thread only.
class UI3DBox : public Orv::SBox {
    ORV_REFLECT_BODY(UI3DBox);

public:
    class ConstructArgs;
    using Corners = std::array<Orv::SVec2, 8>;

    UI3DBox();
    ~UI3DBox() override;
    static ConstructArgs MakeConstructArgs();

    float getAngle() const { return m_angle; }
    void setAngle(float degrees) { m_angle = degrees; }
    float getHalfSize() const { return m_half_size; }
    void setHalfSize(float units) { m_half_size = units; }

    // The eight corners (x, y, z) of a box of that half size, P1 to P8: the front face (z = h) first, the top
    // (y = 40) corners before the bottom ones.
    static std::array<float, 24> ModelCorners(float halfSize);
    // Where the corners land in a view of `size` (layout units, origin at the top left).
    static Corners Project(float halfSize, float angle, Orv::SVec2 size);

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onPaint(Orv::SGraphics* graphics) override;

private:
    float m_angle = 0.0f;      // degrees, grows without bound
    float m_half_size = 80.0f; // layout units
};

class UI3DBox::ConstructArgs : public Orv::SBox::ConstructArgs {};

} // namespace Qvk
