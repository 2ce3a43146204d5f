#pragma once

#include "orvcore/geometry/SRectF.h"
#include "orvcore/math/SMatrix4x4.h"
#include "orvcore/math/SVec2.h"
#include "orvcore/math/SVec3.h"

#include <memory>

namespace Orv {

class SWidget;

// Where a widget sits and how it is drawn: positions and size in layout units, the screen bound box in
// pixels, the effective layout scale (pixels per layout unit) and the render-transform and projection
// matrices. A widget without a transform or projection of its own uses its source widget's (an ancestor),
// or the shared identity. Only the layout pass recomputes it. Part of its widget; never copied.
class SGeometry {
public:
    SGeometry() = default;
    SGeometry(const SGeometry&) = delete;
    SGeometry& operator=(const SGeometry&) = delete;
    ~SGeometry();

    const SVec2& getAbsolutePosition() const { return m_absolute_position; }
    const SVec2& getLocalPosition() const { return m_local_position; }
    const SVec2& getSize() const { return m_size; }
    // Left, top, right, bottom in pixels.
    const SRectF& getBoundBox() const { return m_bound_box; }
    float getLayoutScale() const { return m_layout_scale; }
    // The absolute rectangle in layout units: left, top, right, bottom.
    SRectF getRect() const;
    // The absolute rectangle in pixels (layout units times the effective scale).
    SRectF getPixelRect() const;
    // The own matrix, else the source widget's, else the identity.
    const SMatrix4x4& getRenderTransformMatrix() const;
    const SMatrix4x4& getRenderProjectionMatrix() const;
    SWidget* getRenderTransformSource() const { return m_render_transform_source; }
    SWidget* getRenderProjectionSource() const { return m_render_projection_source; }
    bool hasOwnRenderTransform() const { return m_render_transform != nullptr; }

    // A window point (layout units) mapped into the widget's own untransformed frame (layout units), so
    // that pointer positions reach transformed widgets; unchanged without a transform or a window, or
    // when the ray runs parallel to the widget's plane.
    SVec2 projectClientToTransformedClient(const SVec2& point) const;
    // The reverse: a point of the widget's frame to where it shows in the window.
    SVec2 projectTransformedClientToClient(const SVec2& point) const;

    // Screen point (pixels, y down) of v under model m, view v and projection p over a viewport.
    static SVec2 Project(const SVec3& point, const SMatrix4x4& model, const SMatrix4x4& view,
                         const SMatrix4x4& projection, const SVec2& viewport);
    // The point of depth z (0 near, 1 far) under the screen point (pixels), in model space.
    static SVec3 Unproject(const SVec2& screen, float z, const SMatrix4x4& model, const SMatrix4x4& view,
                           const SMatrix4x4& projection, const SVec2& viewport);
    // The column-vector matrix applied to (v, w), without the divide.
    static void Transform(const SMatrix4x4& m, const float in[4], float out[4]);
    static const SMatrix4x4& SharedIdentity();

private:
    friend class SGuiContext;
    friend class SWidget;

    // The image of the z axis under the render transform: the widget plane's normal.
    SVec3 getNormal() const;

    SVec2 m_absolute_position;
    SVec2 m_local_position;
    SVec2 m_size; // never negative
    SRectF m_bound_box;
    std::unique_ptr<SMatrix4x4> m_render_transform;
    SWidget* m_render_transform_source = nullptr;
    std::unique_ptr<SMatrix4x4> m_render_projection;
    SWidget* m_render_projection_source = nullptr;
    float m_layout_scale = 1.0f;
};

} // namespace Orv
