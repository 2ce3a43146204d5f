/*
 * Draws a wire-frame box. It projects the eight model corners through a fixed world transform and
 * a perspective projection into the widget's size, then strokes the twelve edges in white.
 * ModelCorners and Project are static and depend only on their arguments. onPaint reads
 * m_half_size and m_angle on every paint and only switches pixel alignment off for the duration.
 */
#include "app/mixer/UI3DBox.h"

#include "orvapp/graphics/SGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "orvcore/math/SMatrix4x4.h"
#include "orvcore/math/SVec3.h"
#include "orvcore/reflect/SReflect.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UI3DBox, Orv::SBox);
ORV_REFLECT_FIELDS(UI3DBox) {}

namespace {

struct Point4 {
    float v[4];
};

// m * p, p a column vector.
Point4 Apply(const Orv::SMatrix4x4& m, const Point4& p) {
    // Indexed m[row][column]; the result starts at zero and each row is a dot product with p.
    Point4 result{};
    for (unsigned int row = 0; row < 4; ++row) {
        result.v[row] = m[row][0] * p.v[0] + m[row][1] * p.v[1] + m[row][2] * p.v[2] + m[row][3] * p.v[3];
    }
    return result;
}

// The twelve edges as corner indices: front face, back face, then the four that join them.
constexpr int Edges[12][2] = {{1, 0}, {2, 1}, {3, 2}, {0, 3}, {5, 4}, {6, 5},
                              {7, 6}, {4, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

} // namespace

UI3DBox::UI3DBox() = default;

UI3DBox::~UI3DBox() = default;

UI3DBox::ConstructArgs UI3DBox::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UI3DBox::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// The height is fixed at ±40 whatever h is; corner i's x, y and z are at indices 3i, 3i+1 and
// 3i+2.
std::array<float, 24> UI3DBox::ModelCorners(float h) {
    return {-h, 40.0f, h,  h, 40.0f, h,  h, -40.0f, h,  -h, -40.0f, h,
            -h, 40.0f, -h, h, 40.0f, -h, h, -40.0f, -h, -h, -40.0f, -h};
}

UI3DBox::Corners UI3DBox::Project(float halfSize, float angle, Orv::SVec2 size) {
    // Turned about the vertical axis, tilted, then moved up and away from the viewer.
    const Orv::SMatrix4x4 world = Orv::SMatrix4x4::Translation3D(Orv::SVec3(0.0f, 20.0f, 300.0f)) *
                                  Orv::SMatrix4x4::RotationX(-15.0f) * Orv::SMatrix4x4::RotationY(angle) *
                                  Orv::SMatrix4x4::RotationZ(0.0f);
    // The aspect H / W makes the 70 degrees span the width, with one scale on both axes.
    const float aspect = size.x > 0.0f ? size.y / size.x : 1.0f;
    // The near plane of 0.01 and the far plane of 999999 bracket the box, which sits about 300
    // units away.
    const Orv::SMatrix4x4 projection = Orv::SMatrix4x4::PerspectiveFovLH(70.0f, aspect, 0.01f, 999999.0f);
    const std::array<float, 24> model = ModelCorners(halfSize);
    Corners corners;
    for (size_t i = 0; i < corners.size(); ++i) {
        const Point4 q =
            Apply(projection, Apply(world, Point4{{model[3 * i], model[3 * i + 1], model[3 * i + 2], 1.0f}}));
        // A w of zero is replaced by 1 so the divide below cannot be by zero.
        const float w = q.v[3] != 0.0f ? q.v[3] : 1.0f;
        // Maps normalised device coordinates to layout units, flipping y because the view's origin
        // is at the top left. For example, in a 400×200 view, (0,0) lands at (200,100) and (1,1)
        // lands at (400,0).
        corners[i] = Orv::SVec2((q.v[0] / w + 1.0f) * size.x * 0.5f, (1.0f - q.v[1] / w) * size.y * 0.5f);
    }
    return corners;
}

void UI3DBox::onPaint(Orv::SGraphics* graphics) {
    const bool aligned = graphics->isAutoPixelAlignment();
    graphics->setAutoPixelAlignment(false);
    // The corners are recomputed from the current size on every paint, so after a resize only a
    // repaint is needed.
    const Corners corners = Project(m_half_size, m_angle, getGeometry().getSize());
    const Orv::SPen pen(Orv::SColorF::White, 1.0f);
    for (const auto& edge : Edges) {
        graphics->drawLine(pen, Orv::SVec3(corners[static_cast<size_t>(edge[0])], 0.0f),
                           Orv::SVec3(corners[static_cast<size_t>(edge[1])], 0.0f));
    }
    // Restores the caller's alignment setting so later painting is unaffected.
    graphics->setAutoPixelAlignment(aligned);
}

} // namespace Qvk
