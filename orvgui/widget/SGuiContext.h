#pragma once

#include "orvcore/container/SArray.h"
#include "orvgui/widget/EInvalidFlag.h"

namespace Orv {

class SAbstractWindow;
class SWidget;

// Joins one shown window's widget tree to its native window. This part holds the records that the widget
// tree reads and purges: the dirty bits, the pointer capture, the front and previous front controls, the
// widget list, the paint list and the hover chain. The message handling, the update, layout, paint and
// pointer passes come with the context's own work (FIXME: they and the SWindowMessageHandler base are
// not built yet; the pointer records are typed SWidget* until the control widgets exist).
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
};

} // namespace Orv
