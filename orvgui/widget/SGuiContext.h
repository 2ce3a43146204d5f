#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/geometry/SSize.h"
#include "orvcore/math/SMatrix4x4.h"
#include "orvcore/math/SVec2.h"
#include "orvgui/widget/EInvalidFlag.h"

namespace Orv {

class SAbstractWindow;
class SWidget;

// Joins one shown window's widget tree to its native window. This part holds the records that the widget
// tree reads and purges (the dirty bits, the pointer capture, the front and previous front controls, the
// widget list, the paint list and the hover chain), the widget list and layout passes, and what layout
// and hit testing read of the window: the view matrix, the DPI factor and the pixel size of the surface.
// FIXME: the message handling, the update, paint and pointer passes and the SWindowMessageHandler base
// come with the context's own work; the pointer records are typed SWidget* until the control widgets
// exist.
// It refers to widgets without owning them. GUI thread only.
class SGuiContext {
public:
    struct WindgetInfo {
        SWidget* widget = nullptr;
    };

    explicit SGuiContext(SAbstractWindow* window);
    SGuiContext(const SGuiContext&) = delete;
    SGuiContext& operator=(const SGuiContext&) = delete;
    virtual ~SGuiContext();

    SAbstractWindow* getWindow() const { return m_window; }
    EInvalidFlag getDirty() const { return m_dirty; }
    void markDirty(EInvalidFlag flags) { m_dirty |= flags; }
    void clearDirty() { m_dirty = EInvalidFlag::None; }

    // The native window's client size in pixels and the DPI factor (pixels per layout unit of the root).
    // FIXME: read from the native window and SApplication::getDpi once windows are joined to contexts;
    // until then whoever shows the window reports them here.
    void setNativeClient(const SSize& pixels, float dpi);
    bool hasNativeWindow() const { return m_has_native_window; }
    const SSize& getNativeClientPixelSize() const { return m_native_client_pixels; }
    // 1.0 until a native window is reported.
    float getDpi() const { return m_dpi; }
    // Pixels of the surface the tree is painted into: the native client size (FIXME: the size of the
    // window's graphics once painting exists).
    SVec2 getGraphicsSize() const;
    // The view matrix of painting, Scale3D(1, -1, 1) until painting sets another.
    const SMatrix4x4& getViewMatrix() const { return m_view_matrix; }
    void setViewMatrix(const SMatrix4x4& view) { m_view_matrix = view; }

    // Rebuilds the widget list from `root` (the window; FIXME: m_window once the window classes exist):
    // every widget that is neither collapsed nor
    // destroyed, each parent before its children; sets each widget's layer.
    void updateWidgetTree(SWidget* root);
    // The layout pass over the widget list: measure (last to first), arrange (first to last), re-measure
    // and re-arrange for widgets whose size follows their width, then the geometry of every widget.
    // force: measure every widget and skip the second round. True when the second round ran.
    bool updateLayout(bool force);

    SWidget* getCaptured() const { return m_captured; }
    SWidget* getFront() const { return m_front; }
    SWidget* getPreviousFront() const { return m_previous_front; }
    const SArray<WindgetInfo>& getWidgets() const { return m_widgets; }
    const SArray<SWidget*>& getPaintList() const { return m_paint_list; }
    const SArray<SWidget*>& getHoverChain() const { return m_hover_chain; }

private:
    friend class SWidget;
    friend struct SGuiContextProbe; // tests fill the records that the passes fill

    // Drops every record of `widget` (capture, front, previous front, widget list, paint list, hover
    // chain), so that no pass reaches it after it is deleted. True when it held the pointer capture.
    bool forgetWidget(const SWidget* widget);

    SWidget* m_captured = nullptr;
    SWidget* m_front = nullptr;
    SWidget* m_previous_front = nullptr;
    SArray<WindgetInfo> m_widgets;
    SArray<SWidget*> m_paint_list;
    SArray<SWidget*> m_hover_chain;
    SAbstractWindow* m_window = nullptr;
    EInvalidFlag m_dirty = EInvalidFlag::None;
    SMatrix4x4 m_view_matrix;
    SSize m_native_client_pixels;
    float m_dpi = 1.0f;
    bool m_has_native_window = false;
};

} // namespace Orv
