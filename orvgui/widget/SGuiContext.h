#pragma once

#include "orvapp/window/SWindowMessageHandler.h"
#include "orvcore/container/SArray.h"
#include "orvcore/math/SMatrix4x4.h"
#include "orvcore/math/SVec2.h"
#include "orvgui/widget/EInvalidFlag.h"

namespace Orv {

class SAbstractWindow;
class SWidget;

// Joins one shown window's widget tree to its native window, whose message handler it is. This part
// holds the records that the widget tree reads and purges (the dirty bits, the pointer capture, the front
// and previous front controls, the widget list, the paint list and the hover chain), the widget list and
// layout passes, and what layout and hit testing read of the window: the view matrix, the DPI factor and
// the pixel size of the surface.
// FIXME: the message handlers, the update, paint and pointer passes come with the context's own work;
// the pointer records are typed SWidget* until the control widgets exist.
// It refers to widgets without owning them. GUI thread only.
class SGuiContext : public SWindowMessageHandler {
public:
    struct WindgetInfo {
        SWidget* widget = nullptr;
    };

    explicit SGuiContext(SAbstractWindow* window);
    SGuiContext(const SGuiContext&) = delete;
    SGuiContext& operator=(const SGuiContext&) = delete;
    ~SGuiContext() override;

    SAbstractWindow* getWindow() const { return m_window; }
    EInvalidFlag getDirty() const { return m_dirty; }
    void markDirty(EInvalidFlag flags) { m_dirty |= flags; }
    void clearDirty() { m_dirty = EInvalidFlag::None; }

    // The DPI factor: pixels per layout unit of the root window (SApplication::getDpi; 1.0 without an
    // application).
    static float GetDpi();
    // Pixels of the surface the tree is painted into: the native window's client area, (0, 0) without one
    // (FIXME: the size of the window's graphics once painting exists).
    SVec2 getGraphicsSize() const;
    // The view matrix of painting, Scale3D(1, -1, 1) until painting sets another.
    const SMatrix4x4& getViewMatrix() const { return m_view_matrix; }

    SWidget* getCaptured() const { return m_captured; }
    SWidget* getFront() const { return m_front; }
    SWidget* getPreviousFront() const { return m_previous_front; }
    const SArray<WindgetInfo>& getWidgets() const { return m_widgets; }
    const SArray<SWidget*>& getPaintList() const { return m_paint_list; }
    const SArray<SWidget*>& getHoverChain() const { return m_hover_chain; }

private:
    friend class SWidget;
    friend struct SGuiContextProbe; // tests fill the records that the passes fill

    // Rebuilds the widget list from `root` (the window; FIXME: m_window once the window classes exist):
    // every widget that is neither collapsed nor destroyed, each parent before its children; sets each
    // widget's layer.
    void updateWidgetTree(SWidget* root);
    // The layout pass over the widget list: with a native window, the root takes the client size divided
    // by the DPI factor as its size and the factor as its layout scale; then measure (last to first),
    // arrange (first to last), measure and arrange again for widgets whose size follows their width, and
    // the geometry of every widget. force: measure every widget and skip the second round. True when the
    // second round ran.
    bool updateLayout(bool force);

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
};

} // namespace Orv
