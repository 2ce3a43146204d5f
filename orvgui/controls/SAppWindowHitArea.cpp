/*
 * Implements the frame hit-area control. Construction records a hit kind and an optional target
 * window. Pointer enter sets the target's native hit area to that kind, and leave sets it back to
 * the client area.
 */
#include "orvgui/controls/SAppWindowHitArea.h"

#include "orvapp/window/SAppWindow.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/style/SControlWidget_Style.h"

namespace Orv {

ORV_REFLECT_CLASS(SAppWindowHitArea, SControlWidget);
ORV_REFLECT_FIELDS(SAppWindowHitArea) {}

SAppWindowHitArea::ConstructArgs::ConstructArgs() = default;

SAppWindowHitArea::SAppWindowHitArea() = default;

SAppWindowHitArea::~SAppWindowHitArea() = default;

// Unlike newConstructArgs, this does not call construct on the arguments.
SAppWindowHitArea::ConstructArgs SAppWindowHitArea::MakeConstructArgs() {
    return ConstructArgs();
}

SAbstractConstructArgs* SAppWindowHitArea::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void SAppWindowHitArea::onConstruct(SAbstractConstructArgs* args) {
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        m_kind = own->kind;
        m_target = own->targetWindow;
    }
}

SAbstractWindow* SAppWindowHitArea::window() {
    // An explicit target wins; otherwise the root window of the widget's tree is used.
    return m_target != nullptr ? m_target : getRootWindow();
}

void SAppWindowHitArea::onMouseFrontEnter() {
    SAbstractWindow* target = window();
    // Nothing happens until the target window has a native window.
    if (target == nullptr || target->getAppWindow() == nullptr) {
        return;
    }
    target->getAppWindow()->setHitArea(static_cast<SAppWindow::HitArea>(m_kind));
    static constexpr EWidgetCursor kCursors[8] = {
        EWidgetCursor::SizeSouthEast, EWidgetCursor::SizeSouthWest, EWidgetCursor::SizeSouthWest,
        EWidgetCursor::SizeSouthEast, EWidgetCursor::SizeLeftRight, EWidgetCursor::SizeTopBottom,
        EWidgetCursor::SizeLeftRight, EWidgetCursor::SizeTopBottom,
    };
    // Kinds 0 to 7 index the cursor table; other kinds leave the style's cursor as it is. Leave
    // does not restore the cursor.
    if (m_kind >= 0 && m_kind < 8) {
        if (SControlWidget_Style* style = getStyle()) {
            style->setCursor(kCursors[m_kind]);
        }
    }
}

void SAppWindowHitArea::onMouseFrontLeave() {
    SAbstractWindow* target = window();
    if (target != nullptr && target->getAppWindow() != nullptr) {
        target->getAppWindow()->setHitArea(SAppWindow::HitArea::Client);
    }
}

} // namespace Orv
