/*
 * Runs the GUI side of the application. It starts the renderer, colour chart, embedded resources,
 * style property manager and startup fonts in init, and tears them down in the reverse order in
 * the destructor. Each tick refreshes the default font colour, decides whether the single open
 * pop-up must close, and releases widgets queued for deletion once no event dispatch is running.
 * It also keeps the focused control with its chain of focused control ancestors, and places
 * pop-ups against the monitor or given bounds. The static getters go through the instance
 * registered by the most recent constructor.
 */
#include "orvgui/widget/SGuiApplication.h"

#include "orvapp/resource/SResourceManager.h"
#include "orvapp/text/SFontCollection.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/io/SFile.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "orvcore/string/U16String.h"
#include "orvgui/resource/SEmbeddedResources.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/style/SMenuWindow_Style.h"
#include "orvgui/style/StyleDefaults.h"
#include "orvgui/stylesheet/SImage_PropertyHandler.h"
#include "orvgui/stylesheet/SStylePropertyManager.h"
#include "orvgui/stylesheet/SStyleSheet.h"
#include "orvgui/widget/SAbstractPopup.h"
#include "orvgui/widget/SControlWidget.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SWidget.h"

#include <algorithm>

namespace Orv {

namespace {

// Set by each constructor and cleared only by the destructor of the instance it still points to.
SGuiApplication* g_instance = nullptr;

// Image pointers of styles (a sheet's "background-image") come from the running application's resource
// manager, which owns them for the application's life.
SImage* LoadStyleImage(const U8String& path) {
    SApplication* application = SApplication::Get();
    SResourceManager* manager = application != nullptr ? application->getResourceManager() : nullptr;
    return manager != nullptr ? manager->loadImage(path) : nullptr;
}

bool FileExists(const char* path) {
    U16String wide;
    // SFile::IsExist takes a UTF-16 path.
    wide.fromString(U8String(path));
    return SFile::IsExist(wide);
}

} // namespace

SGuiApplication::SGuiApplication(int argc, char** argv) : SApplication(argc, argv) {
    m_deprecated_widgets.setGrowth(150);
    m_focus_chain.setGrowth(150);
    m_hold_buttons.setGrowth(150);
    // Registered before init runs, so Get works for anything created after construction.
    g_instance = this;
    SImage_PropertyHandler::SetImageLoader(&LoadStyleImage);
}

SGuiApplication::~SGuiApplication() {
    // The images the loader gives belong to the resource manager, which goes below.
    SImage_PropertyHandler::SetImageLoader(nullptr);
    // A pop-up still open is the application's: closed while its widgets can still be handed over.
    closePopupWindow();
    // Images and icons hold textures of the renderer, which is closed below.
    destroyResourceManager();
    // The in-use chart is reset only if it is still this application's, so a chart installed by
    // other code is left alone.
    if (m_color_chart != nullptr && SColorChart::GetInUse() == m_color_chart) {
        SColorChart::SetInUse(nullptr);
    }
    // Only a chart this application created is deleted; one passed to init stays its caller's.
    delete m_own_color_chart;
    m_own_color_chart = nullptr;
    m_color_chart = nullptr;
    delete m_embedded_resources;
    m_embedded_resources = nullptr;
    if (m_style_property_manager != nullptr && SStylePropertyManager::Get() == m_style_property_manager) {
        SStylePropertyManager::SetInUse(nullptr);
    }
    delete m_style_property_manager;
    m_style_property_manager = nullptr;
    delete m_style_sheet;
    m_style_sheet = nullptr;
    // Released here whether or not a dispatch is running, since nothing of the application
    // outlives this point.
    releaseDeprecatedWidgets();
    // Only what init started: an application that never ran it leaves the renderer to whoever started it.
    if (m_renderer_started) {
        SRenderer::Close();
    }
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

void SGuiApplication::init(SRenderer::EGraphicalDevice device, SColorChart* chart) {
    SReflectSystem::Init(true);
    SRenderer::Init(device); // a renderer that cannot start reports it itself
    m_renderer_started = true;
    // Without a chart, one is created and owned; a repeated init deletes the previously owned
    // chart first.
    if (chart == nullptr) {
        delete m_own_color_chart;
        m_own_color_chart = new SColorChart();
        chart = m_own_color_chart;
    }
    m_color_chart = chart;
    // Style defaults and DeRef read the chart in use from here on.
    SColorChart::SetInUse(m_color_chart);
    refreshDefaultFontColor();
    // A repeated init replaces the resources and the style property manager rather than adding to
    // them.
    delete m_embedded_resources;
    m_embedded_resources = new SEmbeddedResources();
    delete m_style_property_manager;
    m_style_property_manager = new SStylePropertyManager();
    m_style_property_manager->registerDefaultHandlers();
    SStylePropertyManager::SetInUse(m_style_property_manager);
    SReflectSystem::InitDefaultValueObjects();
    AddStartupFonts();
}

void SGuiApplication::AddStartupFonts() {
    // The working directory first; the program's own folder and the system fonts stand in for the fixed
    // system font files of other platforms.
    for (const char* name : {"def_font.ttc", "def_font.ttf", "def_font.otf"}) {
        if (FileExists(name)) {
            SFontCollection::AddFontFile(U8String(name));
            return;
        }
    }
    SFontCollection::AddDefaultFonts();
}

void SGuiApplication::refreshDefaultFontColor() {
    // Before init there is no chart, and the font colour is left as it is.
    if (m_color_chart == nullptr) {
        return;
    }
    SFontCollection::SetDefautFontColor(
        SColorChart::DeRef(static_cast<const SColorF&>(m_color_chart->m_Text)).toColor());
}

// Requires a live application on which init has run, because the chart pointer is dereferenced as
// is.
SColorChart& SGuiApplication::GetColorChart() {
    return *Get()->m_color_chart;
}

SStylePropertyManager* SGuiApplication::GetStylePropertyManager() {
    SGuiApplication* application = Get();
    return application != nullptr ? application->m_style_property_manager : nullptr;
}

bool SGuiApplication::setStyleSheet(const U8String& text) {
    // The existing sheet is reused for parsing; empty text or a failed parse deletes it, so
    // afterwards there is either a parsed sheet or none.
    if (!text.empty()) {
        if (m_style_sheet == nullptr) {
            m_style_sheet = new SStyleSheet();
        }
        if (m_style_sheet->deserialize(text, nullptr)) {
            return true;
        }
    }
    delete m_style_sheet;
    m_style_sheet = nullptr;
    return false;
}

void SGuiApplication::onTick(float) {
    // Runs every tick, so a change to the chart's text colour reaches the default font colour on
    // the next frame.
    refreshDefaultFontColor();
    popupWndCloseTrace();
    if (m_popuped_window != nullptr && m_popuped_window->isAutoClose()) {
        // A press on another program's window is seen only in the buttons' state, asked frame by frame.
        RequestFrame();
    }
    // Deletion comes last, after the pop-up check may have closed windows this frame.
    cleanDeprecatedWidgets();
}

void SGuiApplication::onSysProcMessage() {
    popupWndCloseTrace();
}

// ---- pop-ups ----------------------------------------------------------------------------------------

bool SGuiApplication::beginPopup(SAbstractPopup* popup) {
    // Only one pop-up is open at a time. The slot is cleared before close so that a close which
    // calls back into closePopupWindow finds nothing to close.
    if (m_popuped_window != nullptr) {
        SAbstractPopup* open = m_popuped_window;
        m_popuped_window = nullptr;
        open->close();
        if (m_popuped_window != nullptr) {
            return false; // closing it opened another
        }
    }
    m_hold_buttons.clear();
    // The focus-loss count and the mouse buttons already down are recorded so that the press that
    // opened the pop-up does not count as a click outside it.
    m_popup_focus_losses = getFocusLosses();
    for (const SKey& button : {SKey::MouseLeft, SKey::MouseMiddle, SKey::MouseRight}) {
        if (isKeydown(button)) {
            m_hold_buttons.append(button);
        }
    }
    m_popuped_window = popup;
    SControlWidget* window = popup->getPopupWidget();
    // Kept hidden while it lays out, so the callers can read its size, place it, and only then
    // show it.
    window->getStyle()->setVisibility(EVisibility::Hidden);
    popup->showPopup();
    window->invalidate(EInvalidFlag::Layout, true);
    return true;
}

void SGuiApplication::popupWindow(SAbstractPopup* popup, const SVec2& position, const SVec2& anchorSize,
                                  EWindowPopupDirection direction) {
    if (popup == nullptr || !beginPopup(popup)) {
        return;
    }
    const SVec2 size = popup->getPopupNativeSize();
    // With null bounds the placement uses the monitor under the anchor.
    popup->setPopupPosition(ComputePopupPosition(position, size, anchorSize, direction, nullptr));
    popup->getPopupWidget()->getStyle()->setVisibility(EVisibility::Visible);
}

void SGuiApplication::popupWindow(SAbstractPopup* popup, const SVec2& point, EWindowPopupOrigin origin) {
    if (popup == nullptr || !beginPopup(popup)) {
        return;
    }
    SControlWidget* window = popup->getPopupWidget();
    // Unlike the anchored form, this one uses the widget's laid-out size, not the pop-up's native
    // size.
    popup->setPopupPosition(ComputePopupOrigin(point, window->getGeometry().getSize(), origin));
    window->getStyle()->setVisibility(EVisibility::Visible);
}

void SGuiApplication::closePopupWindow() {
    if (m_popuped_window == nullptr) {
        return;
    }
    SAbstractPopup* open = m_popuped_window;
    // Cleared before close so that re-entry, including from beginPopup, sees no open pop-up.
    m_popuped_window = nullptr;
    open->close();
}

void SGuiApplication::popupWndCloseTrace() {
    if (m_popuped_window == nullptr) {
        return;
    }
    // A click on another program takes the focus from every window of ours (the press itself may be over
    // before a frame asks for the buttons): no pop-up outlives that, the menu bar's included.
    if (getFocusLosses() != m_popup_focus_losses) {
        // An opener that holds the focus while its pop-up is open (the menu bar) lets go of it too, or it
        // would take the pointer passing over it later for the user still choosing from it.
        bool openerFocused = false;
        // Checked before closing, because the close may change which widget holds the focus.
        for (const SControlWidget* control : m_popuped_window->getIgnoreOutOfFocusWidgets()) {
            openerFocused = openerFocused || (control != nullptr && control == m_focused_widget);
        }
        closePopupWindow();
        if (openerFocused) {
            setFocus(nullptr, false);
        }
        return;
    }
    if (!m_popuped_window->isAutoClose()) {
        return;
    }
    bool inside = false;
    // The pointer counts as inside if it hovers any pop-up in the sub-window chain or any widget
    // the pop-up exempts, such as its opener.
    for (SAbstractPopup* popup = m_popuped_window; popup != nullptr && !inside; popup = popup->getSubwindow()) {
        const SControlWidget* window = popup->getPopupWidget();
        inside = window != nullptr && window->getHoverTime() != 0.0f;
    }
    for (const SControlWidget* control : m_popuped_window->getIgnoreOutOfFocusWidgets()) {
        inside = inside || (control != nullptr && control->getHoverTime() != 0.0f);
    }
    const SKey buttons[] = {SKey::MouseLeft, SKey::MouseMiddle, SKey::MouseRight};
    // While buttons from the opening press are still listed, each one now up is removed and
    // nothing closes. Only once all are released can a new press close the pop-up.
    if (!m_hold_buttons.empty()) {
        // The buttons that were down when the pop-up opened must be let go first.
        for (const SKey& button : buttons) {
            if (isKeydown(button)) {
                continue;
            }
            // Walks backwards so that an erase does not shift entries not yet visited.
            for (int i = m_hold_buttons.size() - 1; i >= 0; --i) {
                if (m_hold_buttons[static_cast<unsigned>(i)] == button) {
                    m_hold_buttons.erase(m_hold_buttons.begin() + i, m_hold_buttons.begin() + i + 1);
                }
            }
        }
        return;
    }
    if (inside) {
        return;
    }
    // Any mouse button down outside all pop-ups closes the open one.
    for (const SKey& button : buttons) {
        if (isKeydown(button)) {
            closePopupWindow();
            return;
        }
    }
}

bool SGuiApplication::onWidgetHitFilter(SWidget*) {
    // Every widget passes by default.
    return true;
}

SGuiApplication* SGuiApplication::Get() {
    return g_instance;
}

void SGuiApplication::pushDeprecatedWidget(SWidget* widget) {
    if (widget == nullptr) {
        return;
    }
    // Duplicates are ignored so that a widget is never released twice.
    for (SWidget* queued : m_deprecated_widgets) {
        if (queued == widget) {
            return;
        }
    }
    m_deprecated_widgets.append(widget);
}

void SGuiApplication::cleanDeprecatedWidgets() {
    // A handler further up the stack may still use what it destroyed (its own widget, the window whose
    // context is dispatching to it).
    if (!isDispatching()) {
        releaseDeprecatedWidgets();
    }
}

void SGuiApplication::releaseDeprecatedWidgets() {
    if (m_deprecated_widgets.empty()) {
        return;
    }
    // A widget's destructor may destroy others (which queue themselves): take the list first.
    SArray<SWidget*> widgets;
    // Widgets queued while these are released wait for the next call.
    widgets = m_deprecated_widgets;
    m_deprecated_widgets.clear();
    for (SWidget* widget : widgets) {
        // Released through the widget's reflected class rather than by plain delete.
        widget->getClass()->release(widget);
    }
}

// ---- focus ------------------------------------------------------------------------------------------

bool SGuiApplication::hasFocusedDescendants(const SWidget* widget) const {
    if (widget == nullptr) {
        return false;
    }
    // Also true for the focused control itself, since the chain starts with it.
    for (const SWidget* entry : m_focus_chain) {
        if (entry == widget) {
            return true;
        }
    }
    return false;
}

void SGuiApplication::setFocus(SControlWidget* control, bool force) {
    // Forcing accepts any non-null control. Otherwise the control must be focusable and its root
    // must be a window or own a GUI context, and be focusable too.
    bool accepted = control != nullptr && force;
    if (control != nullptr && !force && control->isFocusable()) {
        // A root that is not a window counts as not focusable; a root with its own GUI context is a shown
        // window.
        SWidget* root = control->rootWidget();
        accepted = (root->asAbstractWindow() != nullptr || root->getOwnContext() != nullptr) && root->isFocusable();
    }
    SControlWidget* old = dynamic_cast<SControlWidget*>(m_focused_widget);
    // A refused request, a null control included, clears the focus entirely.
    if (!accepted) {
        m_focused_widget = nullptr;
        // The hook alone: a refused request does not fire the lost-focus delegate.
        if (old != nullptr) {
            old->onLostFocus();
        }
        SArray<SWidget*> chain;
        // The chain is copied and cleared first, so a notification that changes the focus works on
        // a consistent chain.
        chain = m_focus_chain;
        m_focus_chain.clear();
        for (SWidget* widget : chain) {
            if (auto* entry = dynamic_cast<SControlWidget*>(widget)) {
                entry->notifyLostDescendantFocus();
            }
        }
        return;
    }
    // Refocusing the focused control sends no notifications.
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
    // Rebuilt from the control up to its root, keeping only control widgets. For example, with an
    // old chain [B, Panel, Window] and the focus moving to C inside Panel, the new chain is [C,
    // Panel, Window]: B is left and gets notifyLostDescendantFocus, C joins and gets
    // notifyDescendantFocus, and Panel and Window hear nothing.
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

// The position and whether it crosses the bounds on the side the pop-up opens toward.
struct Placement {
    SVec2 position;
    bool overflows = false;
};

// Directions 0–2 place the pop-up below the anchor, 3–5 above it, 6–8 to its left and 9–11 to its
// right, with three cross-axis offsets in each group. Only the edge facing away from the anchor is
// tested. An unknown direction returns the anchor with no overflow.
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
    // For example, anchor (100, 500), anchor size (80, 20), size (120, 200), bounds bottom 600,
    // direction 0: y is 520, and 520 + 200 > 600 overflows, so direction 3 gives (100, 300).
    if (placed.overflows) {
        // Below <-> above, left <-> right, the same alignment.
        const int opposite = value <= 5 ? (value + 3) % 6 : 6 + (value - 6 + 3) % 6;
        placed = PlacePopup(opposite, anchor, size, anchorSize, area);
    }
    SVec2 position = placed.position;
    // Clamps each axis so the pop-up's far edge stays inside the area, with the near edge held at
    // the area's left or top.
    position.x = position.x < area.left ? area.left : std::min(position.x, area.right - size.x);
    position.y = position.y < area.top ? area.top : std::min(position.y, area.bottom - size.y);
    return position;
}

// The point is the pop-up corner the origin names: TopRight with point (300, 50) and size (100,
// 80) gives (200, 50).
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
    // A widget's window is the GUI context owned by its root widget; null for a null widget.
    return widget != nullptr ? widget->rootWidget()->getOwnContext() : nullptr;
}

void SGuiApplication::repaintAllWindows() {
    for (SAppWindow* window : getWindows()) {
        if (window == nullptr) {
            continue;
        }
        // Only windows whose message handler is a GUI context are repainted.
        if (auto* context = dynamic_cast<SGuiContext*>(window->getMessageHandler())) {
            context->markDirty(EInvalidFlag::Paint);
        }
    }
}

SAppWindow* SGuiApplication::NativeWindowOf(SWidget* widget) {
    SGuiContext* context = ContextOf(widget);
    return context != nullptr ? context->getNativeWindow() : nullptr;
}

SEmbeddedResources* StyleEmbeddedResources() {
    const SGuiApplication* application = SGuiApplication::Get();
    // Falls back to the resources in use when there is no application or init has not created its
    // own.
    return application != nullptr && application->getEmbeddedResuouces() != nullptr
               ? application->getEmbeddedResuouces()
               : SEmbeddedResources::GetInUse();
}

} // namespace Orv
