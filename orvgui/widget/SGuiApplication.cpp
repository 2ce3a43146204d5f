#include "orvgui/widget/SGuiApplication.h"

#include "orvapp/application/SApplication.h"
#include "orvcore/reflect/SClass.h"
#include "orvgui/stylesheet/SApplicationStyleSheet.h"
#include "orvgui/widget/SControlWidget.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SWidget.h"

#include <algorithm>

namespace Orv {

namespace {

SGuiApplication* g_instance = nullptr;

} // namespace

SGuiApplication::SGuiApplication() {
    m_deprecated_widgets.setGrowth(150);
    m_focus_chain.setGrowth(150);
    g_instance = this;
}

SGuiApplication::~SGuiApplication() {
    cleanDeprecatedWidgets();
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

SStyleSheet* SGuiApplication::getStyleSheet() const {
    return SApplicationStyleSheet::Get();
}

bool SGuiApplication::setStyleSheet(const U8String& text) {
    return SApplicationStyleSheet::Set(text);
}

bool SGuiApplication::onWidgetHitFilter(SWidget*) {
    return true;
}

SGuiApplication* SGuiApplication::Get() {
    return g_instance;
}

void SGuiApplication::pushDeprecatedWidget(SWidget* widget) {
    if (widget == nullptr) {
        return;
    }
    for (SWidget* queued : m_deprecated_widgets) {
        if (queued == widget) {
            return;
        }
    }
    m_deprecated_widgets.append(widget);
}

void SGuiApplication::cleanDeprecatedWidgets() {
    if (m_deprecated_widgets.empty()) {
        return;
    }
    // A widget's destructor may destroy others (which queue themselves): take the list first.
    SArray<SWidget*> widgets;
    widgets = m_deprecated_widgets;
    m_deprecated_widgets.clear();
    for (SWidget* widget : widgets) {
        widget->getClass()->release(widget);
    }
}

// ---- focus ------------------------------------------------------------------------------------------

bool SGuiApplication::hasFocusedDescendants(const SWidget* widget) const {
    if (widget == nullptr) {
        return false;
    }
    for (const SWidget* entry : m_focus_chain) {
        if (entry == widget) {
            return true;
        }
    }
    return false;
}

void SGuiApplication::setFocus(SControlWidget* control, bool force) {
    bool accepted = control != nullptr && force;
    if (control != nullptr && !force && control->isFocusable()) {
        // A root that is not a window counts as not focusable; a root with its own GUI context is a shown
        // window.
        SWidget* root = control->rootWidget();
        accepted = (root->asAbstractWindow() != nullptr || root->getOwnContext() != nullptr) && root->isFocusable();
    }
    SControlWidget* old = dynamic_cast<SControlWidget*>(m_focused_widget);
    if (!accepted) {
        m_focused_widget = nullptr;
        // The hook alone: a refused request does not fire the lost-focus delegate.
        if (old != nullptr) {
            old->onLostFocus();
        }
        SArray<SWidget*> chain;
        chain = m_focus_chain;
        m_focus_chain.clear();
        for (SWidget* widget : chain) {
            if (auto* entry = dynamic_cast<SControlWidget*>(widget)) {
                entry->notifyLostDescendantFocus();
            }
        }
        return;
    }
    if (control == m_focused_widget) {
        return;
    }
    if (old != nullptr) {
        old->notifyLostFocus();
    }
    m_focused_widget = control;
    control->notifyFocus();

    SArray<SWidget*> left;
    left = m_focus_chain;
    SArray<SWidget*> joined;
    m_focus_chain.clear();
    for (SWidget* widget = control; widget != nullptr; widget = widget->getParent()) {
        if (!widget->isControlWidget()) {
            continue;
        }
        m_focus_chain.append(widget);
        const auto found = std::find(left.begin(), left.end(), widget);
        if (found != left.end()) {
            left.erase(found, found + 1);
        } else {
            joined.append(widget);
        }
    }
    for (SWidget* widget : left) {
        if (auto* entry = dynamic_cast<SControlWidget*>(widget)) {
            entry->notifyLostDescendantFocus();
        }
    }
    for (SWidget* widget : joined) {
        if (auto* entry = dynamic_cast<SControlWidget*>(widget)) {
            entry->notifyDescendantFocus();
        }
    }
}

// ---- pop-up placement -------------------------------------------------------------------------------

namespace {

struct Placement {
    SVec2 position;
    bool overflows = false;
};

Placement PlacePopup(int direction, const SVec2& a, const SVec2& size, const SVec2& o, const SRectF& bounds) {
    const float w = size.x;
    const float h = size.y;
    Placement p;
    switch (direction) {
    case 0:
        p.position = SVec2(a.x, a.y + o.y);
        break;
    case 1:
        p.position = SVec2(a.x - w / 2.0f + o.x / 2.0f, a.y + o.y);
        break;
    case 2:
        p.position = SVec2(a.x - w + o.x, a.y + o.y);
        break;
    case 3:
        p.position = SVec2(a.x, a.y - h);
        break;
    case 4:
        p.position = SVec2(a.x - w / 2.0f + o.x / 2.0f, a.y - h);
        break;
    case 5:
        p.position = SVec2(a.x - w, a.y - h);
        break;
    case 6:
        p.position = SVec2(a.x - w, a.y);
        break;
    case 7:
        p.position = SVec2(a.x - w, a.y - h / 2.0f + o.y / 2.0f);
        break;
    case 8:
        p.position = SVec2(a.x - w, a.y - h);
        break;
    case 9:
        p.position = SVec2(a.x + o.x, a.y);
        break;
    case 10:
        p.position = SVec2(a.x + o.x, a.y - h / 2.0f + o.y / 2.0f);
        break;
    case 11:
        p.position = SVec2(a.x + o.x, a.y - h);
        break;
    default:
        p.position = a;
        return p;
    }
    if (direction <= 2) {
        p.overflows = p.position.y + h > bounds.bottom;
    } else if (direction <= 5) {
        p.overflows = p.position.y < bounds.top;
    } else if (direction <= 8) {
        p.overflows = p.position.x < bounds.left;
    } else {
        p.overflows = p.position.x + w > bounds.right;
    }
    return p;
}

} // namespace

SVec2 SGuiApplication::ComputePopupPosition(const SVec2& anchor, const SVec2& size, const SVec2& anchorSize,
                                            EWindowPopupDirection direction, const SRectF* bounds) {
    SRectF area;
    if (bounds != nullptr) {
        area = *bounds;
    } else if (SApplication* application = SApplication::Get()) {
        area = application->getMonitorRectFromPosition(anchor);
    }
    const int value = static_cast<int>(direction);
    Placement placed = PlacePopup(value, anchor, size, anchorSize, area);
    if (placed.overflows) {
        // Below <-> above, left <-> right, the same alignment.
        const int opposite = value <= 5 ? (value + 3) % 6 : 6 + (value - 6 + 3) % 6;
        placed = PlacePopup(opposite, anchor, size, anchorSize, area);
    }
    SVec2 position = placed.position;
    position.x = position.x < area.left ? area.left : std::min(position.x, area.right - size.x);
    position.y = position.y < area.top ? area.top : std::min(position.y, area.bottom - size.y);
    return position;
}

SVec2 SGuiApplication::ComputePopupOrigin(const SVec2& point, const SVec2& size, EWindowPopupOrigin origin) {
    switch (origin) {
    case EWindowPopupOrigin::TopLeft:
        return point;
    case EWindowPopupOrigin::TopRight:
        return SVec2(point.x - size.x, point.y);
    case EWindowPopupOrigin::BottomLeft:
        return SVec2(point.x, point.y - size.y);
    case EWindowPopupOrigin::BottomRight:
        return SVec2(point.x - size.x, point.y - size.y);
    }
    return point;
}

// ---- windows of widgets -----------------------------------------------------------------------------

SGuiContext* SGuiApplication::ContextOf(SWidget* widget) {
    return widget != nullptr ? widget->rootWidget()->getOwnContext() : nullptr;
}

SAppWindow* SGuiApplication::NativeWindowOf(SWidget* widget) {
    SGuiContext* context = ContextOf(widget);
    return context != nullptr ? context->getNativeWindow() : nullptr;
}

} // namespace Orv
