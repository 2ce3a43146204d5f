/*
 * Computes a widget's rectangles in layout units and pixels, picks the render-transform and
 * projection matrices that apply to it, and maps points between the window and a transformed
 * widget's plane. Project, Unproject and Transform are the matrix steps both point mappings share.
 * Both mappings take the view matrix and graphics size from the root context of the transform
 * source widget, so they return the point unchanged until a source is set and its root has a
 * context.
 */
#include "orvgui/widget/SGeometry.h"

#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SWidget.h"

namespace Orv {

SGeometry::~SGeometry() = default;

// Absolute position plus size: position (10, 20) and size (30, 40) give (10, 20, 40, 60).
SRectF SGeometry::getRect() const {
    return SRectF(m_absolute_position.x, m_absolute_position.y, m_absolute_position.x + m_size.x,
                  m_absolute_position.y + m_size.y);
}

// Each edge is scaled on its own; with scale 2 the rectangle above becomes (20, 40, 80, 120).
SRectF SGeometry::getPixelRect() const {
    const SRectF rect = getRect();
    return SRectF(rect.left * m_layout_scale, rect.top * m_layout_scale, rect.right * m_layout_scale,
                  rect.bottom * m_layout_scale);
}

// A function-local static built on first use, so the matrix getters can return a reference in
// every case.
const SMatrix4x4& SGeometry::SharedIdentity() {
    static const SMatrix4x4 identity = SMatrix4x4::Identity();
    return identity;
}

const SMatrix4x4& SGeometry::getRenderTransformMatrix() const {
    if (m_render_transform != nullptr) {
        return *m_render_transform;
    }
    // Only one level is followed: the source's own matrix is used, not whatever the source itself
    // would fall back to.
    if (m_render_transform_source != nullptr && m_render_transform_source->getGeometry().m_render_transform) {
        return *m_render_transform_source->getGeometry().m_render_transform;
    }
    return SharedIdentity();
}

const SMatrix4x4& SGeometry::getRenderProjectionMatrix() const {
    if (m_render_projection != nullptr) {
        return *m_render_projection;
    }
    if (m_render_projection_source != nullptr && m_render_projection_source->getGeometry().m_render_projection) {
        return *m_render_projection_source->getGeometry().m_render_projection;
    }
    return SharedIdentity();
}

SVec3 SGeometry::getNormal() const {
    const SMatrix4x4& m = getRenderTransformMatrix();
    return SVec3(m[0][2], m[1][2], m[2][2]);
}

// Indexes m[row][column], so out is m times `in` taken as a column vector.
void SGeometry::Transform(const SMatrix4x4& m, const float in[4], float out[4]) {
    for (unsigned row = 0; row < 4; ++row) {
        out[row] = m[row][0] * in[0] + m[row][1] * in[1] + m[row][2] * in[2] + m[row][3] * in[3];
    }
}

SVec2 SGeometry::Project(const SVec3& point, const SMatrix4x4& model, const SMatrix4x4& view,
                         const SMatrix4x4& projection, const SVec2& viewport) {
    const SMatrix4x4 all = projection * view * model;
    const float in[4] = {point.x, point.y, point.z, 1.0f};
    float clip[4];
    Transform(all, in, clip);
    // Perspective divide, then NDC to pixels with y flipped: NDC (0, 0) on an 800×600 viewport
    // lands at (400, 300), and NDC (-1, 1) at (0, 0).
    return SVec2((clip[0] / clip[3] + 1.0f) * viewport.x * 0.5f, (1.0f - clip[1] / clip[3]) * viewport.y * 0.5f);
}

SVec3 SGeometry::Unproject(const SVec2& screen, float z, const SMatrix4x4& model, const SMatrix4x4& view,
                           const SMatrix4x4& projection, const SVec2& viewport) {
    const SMatrix4x4 inverse = SMatrix4x4::Inverse(projection * view * model, nullptr, nullptr);
    // The reverse of Project's pixel mapping; z goes in directly as NDC depth.
    const float in[4] = {2.0f * screen.x / viewport.x - 1.0f, 1.0f - 2.0f * screen.y / viewport.y, z, 1.0f};
    float out[4];
    Transform(inverse, in, out);
    return SVec3(out[0] / out[3], out[1] / out[3], out[2] / out[3]);
}

SVec2 SGeometry::projectClientToTransformedClient(const SVec2& point) const {
    if (m_render_transform_source == nullptr) {
        return point;
    }
    const SGuiContext* context = m_render_transform_source->rootContext();
    if (context == nullptr) {
        return point;
    }
    const SMatrix4x4& view = context->getViewMatrix();
    const SMatrix4x4& model = getRenderTransformMatrix();
    const SMatrix4x4& projection = getRenderProjectionMatrix();
    const SVec2 viewport = context->getGraphicsSize();
    const SVec2 q(point.x * m_layout_scale, point.y * m_layout_scale);
    const SMatrix4x4& identity = SharedIdentity();
    // Two depths under the same pixel, with an identity model, give a ray in the space that the
    // view matrix maps from.
    const SVec3 nearPoint = Unproject(q, 0.0f, identity, view, projection, viewport);
    const SVec3 farPoint = Unproject(q, 0.5f, identity, view, projection, viewport);
    const SVec3 direction = (farPoint - nearPoint).normalize(1e-8f);

    const SVec3 normal = getNormal();
    // The widget plane passes through the transform's translation column, with getNormal as its
    // normal.
    const SVec3 planePoint(model[0][3], model[1][3], model[2][3]);
    // nearPoint cancels, so the segment is the unit direction times 65535.
    const SVec3 segment = nearPoint + direction * 65535.0f - nearPoint;
    const float denominator = segment.dot(normal);
    // A ray parallel to the plane never meets it.
    if (denominator == 0.0f) {
        return point;
    }
    const float t = (planePoint - nearPoint).dot(normal) / denominator;
    const SVec3 hit = nearPoint + segment * t;
    const SMatrix4x4 flat = SMatrix4x4::OrthographicOffCenterLH(0.0f, 0.0f, viewport.x, -viewport.y, 0.0f, 65536.0f);
    // The hit goes through the inverse render transform and an orthographic projection spanning
    // the viewport, giving its pixel position in the widget's untransformed frame; dividing by the
    // scale returns layout units.
    const SVec2 screen = Project(hit, SMatrix4x4::Inverse(model, nullptr, nullptr), view, flat, viewport);
    return SVec2(screen.x / m_layout_scale, screen.y / m_layout_scale);
}

SVec2 SGeometry::projectTransformedClientToClient(const SVec2& point) const {
    if (m_render_transform_source == nullptr) {
        return point;
    }
    const SGuiContext* context = m_render_transform_source->rootContext();
    if (context == nullptr) {
        return point;
    }
    const SVec2 screen =
        Project(SVec3(point.x * m_layout_scale, point.y * m_layout_scale, 0.0f), getRenderTransformMatrix(),
                context->getViewMatrix(), getRenderProjectionMatrix(), context->getGraphicsSize());
    return SVec2(screen.x / m_layout_scale, screen.y / m_layout_scale);
}

} // namespace Orv
