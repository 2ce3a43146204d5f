/*
 * Runs the life cycle of a window's root widget. Construction stores the title, the parent window
 * and the wanted screen position, and places the widget itself at (0, 0). The first show builds
 * the GUI context and then the native window. Close destroys the native window and parks the
 * context in a retired list until no dispatch can still be inside it. Style changes reach the
 * native window through the style setters and onStyleUpdate, both of which call updateWindowStyle.
 * Position and size go to the widget before a native window exists and to the native window after.
 */
#include "orvgui/controls/SAbstractWindow.h"

#include "orvapp/application/SApplication.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/string/SCharBuffer.h"
#include "orvcore/string/SEncoding.h"
#include "orvcore/string/U16String.h"
#include "orvgui/style/SAbstractWindow_Style.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SGuiContext.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Orv {

ORV_REFLECT_CLASS(SAbstractWindow, SControlWidget);
ORV_REFLECT_FIELDS(SAbstractWindow) {
    ORV_FIELD(m_title, 0, "", "title");
}

SAbstractWindow::ConstructArgs::ConstructArgs() {
    style = SStyleAdaper(new SAbstractWindow_Style());
}

// The base setup runs first, so the focusable flag set here overrides whatever the base chose.
void SAbstractWindow::ConstructArgs::construct() {
    SControlWidget::ConstructArgs::construct();
    focusable = true;
}

SAbstractWindow::SAbstractWindow() : m_title("Window") {}

// Unlike deleteRetiredContexts, this frees every retired context without looking at dispatch
// serials.
SAbstractWindow::~SAbstractWindow() {
    delete m_context;
    m_context = nullptr;
    for (const RetiredContext& retired : m_retired_contexts) {
        delete retired.context;
    }
    m_retired_contexts.clear();
}

SAbstractWindow::ConstructArgs SAbstractWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

SAbstractWindow_Style* SAbstractWindow::getStyle() const {
    return dynamic_cast<SAbstractWindow_Style*>(getStyleRaw());
}

SAbstractWindow_Style* SAbstractWindow::getState(const U8String& name) {
    return dynamic_cast<SAbstractWindow_Style*>(getStateRaw(name));
}

SStyle* SAbstractWindow::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SAbstractWindow_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SAbstractWindow_Style>(source);
}

SAbstractConstructArgs* SAbstractWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// The position is kept in m_position for show to hand to the native window, while the widget sits
// at (0, 0). Arguments of another class leave title, position and size untouched.
void SAbstractWindow::onConstruct(SAbstractConstructArgs* args) {
    SControlWidget::onConstruct(args);
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        m_title = own->title;
        m_parent_window = own->parentWindow;
        m_position = own->position;
        SWidget::setPosition(SVec2(0.0f, 0.0f));
        SWidget::setSize(own->size);
    }
}

void SAbstractWindow::show(EWindowShowMode mode) {
    // A window with a parent widget returns here only on its first show. Once a native window
    // exists, the mode and invalidation below still apply.
    if (m_app_window == nullptr) {
        if (getParent() != nullptr) {
            return;
        }
        // The style is resolved first so that makeNativeWindowStyle and the size limits below read
        // current values.
        updateStyle();
        SWindowStyle native = makeNativeWindowStyle();
        // The context must exist before Create, which receives it.
        m_context = new SGuiContext(this);
        const SVec2 size = getGeometry().getSize();
        // A parent window that has not been shown yet has no native window, so this window then
        // gets no owner.
        SAppWindow* owner = m_parent_window != nullptr ? m_parent_window->getAppWindow() : nullptr;
        m_app_window = SAppWindow::Create(m_title, SPoint2F(m_position.x, m_position.y), SSizeF(size.x, size.y), owner,
                                          &native, m_context);
        m_app_window->setUserData(this);
        m_app_window->setHitArea(SAppWindow::HitArea::Auto);
        if (const SAbstractWindow_Style* style = getStyle()) {
            m_app_window->setMinSize(SSizeF(style->getMinWindowSize().x, style->getMinWindowSize().y));
            m_app_window->setMaxSize(SSizeF(style->getMaxWindowSize().x, style->getMaxWindowSize().y));
        }
        // Graphics are initialised only after the native window the context was handed to exists.
        m_context->initGraphics();
    }
    // The mode passes on as its integer value; for example, Maximized passes as 2.
    m_app_window->show(static_cast<int>(mode));
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

void SAbstractWindow::hide() {
    if (m_app_window != nullptr) {
        m_app_window->hide();
    }
}

void SAbstractWindow::destroyNativeWindow() {
    if (m_app_window == nullptr) {
        return;
    }
    // The context hears the end and forgets the native window, so that an event it is still dispatching
    // finds none; the tree destruction it then asks for is not wanted here.
    m_dropping_native = true;
    // While the flag is set, destroyAll returns at once, so a re-entrant call from the context
    // leaves the tree alone.
    m_app_window->destroy();
    m_dropping_native = false;
    // Cleared here whether or not onNativeWindowDestroyed already did it during destroy.
    m_app_window = nullptr;
}

void SAbstractWindow::close() {
    if (m_app_window == nullptr) {
        return;
    }
    destroyNativeWindow();
    // A close often comes from inside the context's own dispatch (a button of the window): the context stays
    // alive until that dispatch has returned, which a later close or the window's end finds out. A close,
    // show and close inside one dispatch must not free the context of the first: it may be the one
    // dispatching.
    deleteRetiredContexts();
    const SApplication* application = SApplication::Get();
    const bool dispatching = application != nullptr && application->isDispatching();
    // Outside a dispatch the entry gets 0 and is freed by the next deleteRetiredContexts. For
    // example, a close inside dispatch 7 stores {context, 7}. A second close in dispatch 7 keeps
    // it, and a close in dispatch 8 or outside any dispatch deletes it.
    m_retired_contexts.push_back({m_context, dispatching ? application->getDispatchSerial() : 0});
    m_context = nullptr;
}

void SAbstractWindow::deleteRetiredContexts() {
    const SApplication* application = SApplication::Get();
    const bool dispatching = application != nullptr && application->isDispatching();
    const uint64_t current = dispatching ? application->getDispatchSerial() : 0;
    // Kept only while the current dispatch is the one it was retired in; every other entry is
    // deleted and erased.
    std::erase_if(m_retired_contexts, [&](const RetiredContext& retired) {
        if (dispatching && retired.dispatch == current) {
            return false;
        }
        delete retired.context;
        return true;
    });
}

// Before the first show this returns (0, 0), not the position stored by setPosition.
SVec2 SAbstractWindow::getPosition() {
    if (m_app_window == nullptr) {
        return SVec2(0.0f, 0.0f);
    }
    const SPoint2F position = m_app_window->getPosition(true);
    return SVec2(position.x, position.y);
}

// m_position is stored in both branches, so a later first show opens the native window there.
// Without a native window the widget itself moves. With one, the widget is put back to (0, 0) and
// the native window moves instead.
void SAbstractWindow::setPosition(SVec2 position) {
    m_position = position;
    if (m_app_window == nullptr) {
        SWidget::setPosition(position);
        return;
    }
    SWidget::setPosition(SVec2(0.0f, 0.0f));
    m_app_window->setPosition(SPoint2F(position.x, position.y), true);
}

// Without a native window no clamping happens.
void SAbstractWindow::setSize(SVec2 size) {
    if (m_app_window == nullptr) {
        SWidget::setSize(size);
        return;
    }
    // Example: min (200, 100) and max (0, 600) turn a request of (150, 900) into (200, 600). A
    // zero maximum component means no upper limit.
    SVec2 wanted = size;
    if (const SAbstractWindow_Style* style = getStyle()) {
        const SVec2 min = style->getMinWindowSize();
        const SVec2 max = style->getMaxWindowSize();
        wanted.x = std::max(wanted.x, min.x);
        wanted.y = std::max(wanted.y, min.y);
        if (max.x > 0.0f) {
            wanted.x = std::min(wanted.x, max.x);
        }
        if (max.y > 0.0f) {
            wanted.y = std::min(wanted.y, max.y);
        }
    }
    const SSizeF current = m_app_window->getSize(true);
    // Setting the native size only on a change avoids resize round trips for a size it already
    // has.
    if (current.width != wanted.x || current.height != wanted.y) {
        m_app_window->setSize(SSizeF(wanted.x, wanted.y), true);
    }
}

// Before the first show, only the stored title changes; show passes it to Create.
void SAbstractWindow::setTitle(const U8String& title) {
    m_title = title;
    updateWindowStyle();
}

// The native window goes first, then the widget tree through the base class.
bool SAbstractWindow::destroy() {
    destroyNativeWindow();
    return SControlWidget::destroy();
}

void SAbstractWindow::destroyAll(bool immediate) {
    // Set only while destroyNativeWindow runs, so the tree destruction the context asks for then
    // is skipped.
    if (m_dropping_native) {
        return;
    }
    destroyNativeWindow();
    SControlWidget::destroyAll(immediate);
}

SWindowStyle SAbstractWindow::makeNativeWindowStyle() {
    SWindowStyle native;
    const SAbstractWindow_Style* style = getStyle();
    // Without a style, the native window gets a default-constructed SWindowStyle.
    if (style == nullptr) {
        return native;
    }
    native.shadow = style->getShadow() == EWindowShadowType::Classic;
    native.drop_shadow = style->getShadow() == EWindowShadowType::Drop;
    // Every frame type except NoFrame turns the native frame on; only ToolWindow also changes the
    // type.
    native.frame = style->getFrame() != EWindowFrameType::NoFrame;
    native.type = style->getFrame() == EWindowFrameType::ToolWindow ? 2u : 0u;
    native.topmost = style->getTopmost();
    native.disable_os_window_show_anim = style->getDisableOSWindowShowAnim();
    native.allow_minimize = style->getAllowMinimize();
    native.allow_maximize = style->getAllowMaximize();
    native.allow_close = style->getAllowClose();
    native.allow_file_drop = style->getAllowFileDrop();
    native.resizable = style->getResizable();
    return native;
}

bool SAbstractWindow::NativeStyleChanged(const SWindowStyle& current, const SWindowStyle& wanted) {
    // Only these fields are compared. A change that touches only frame, type, topmost or resizable
    // does not call setStyle.
    return current.native_frame != wanted.native_frame || current.shadow != wanted.shadow ||
           current.drop_shadow != wanted.drop_shadow ||
           current.disable_os_window_show_anim != wanted.disable_os_window_show_anim ||
           current.allow_minimize != wanted.allow_minimize || current.allow_maximize != wanted.allow_maximize ||
           current.allow_close != wanted.allow_close || current.allow_file_drop != wanted.allow_file_drop;
}

void SAbstractWindow::updateWindowStyle() {
    if (m_app_window == nullptr) {
        return;
    }
    const SWindowStyle wanted = makeNativeWindowStyle();
    if (NativeStyleChanged(*m_app_window->getStyle(), wanted)) {
        m_app_window->setStyle(wanted);
        m_app_window->updateStyle();
    }
    // m_title is UTF-8; the native title is UTF-16 and is set only when it differs.
    const SCharBuffer<char16_t> units = SEncoding::U8StrToU16Str(SCharBuffer<char>(m_title.data()));
    const U16String title(units.data);
    if (!(title == m_app_window->getTitle())) {
        m_app_window->setTitle(title);
    }
    // The size limits are sent again on every call, changed or not.
    if (const SAbstractWindow_Style* style = getStyle()) {
        m_app_window->setMinSize(SSizeF(style->getMinWindowSize().x, style->getMinWindowSize().y));
        m_app_window->setMaxSize(SSizeF(style->getMaxWindowSize().x, style->getMaxWindowSize().y));
    }
}

void SAbstractWindow::onStyleUpdate() {
    // The base update resolves the style before the native window is brought in line with it.
    SControlWidget::onStyleUpdate();
    updateWindowStyle();
}

SWidget* SAbstractWindow::getParentWindowWidget() {
    return m_parent_window;
}

SColorF SAbstractWindow::getClearColor() {
    const SAbstractWindow_Style* style = getStyle();
    // With no style, the clear colour is transparent.
    return style != nullptr ? style->getBackgroundColor() : SColorF::Transparent;
}

bool SAbstractWindow::drawsOwnPose() {
    return getParent() != nullptr || m_app_window == nullptr || m_app_window->blendsWithDesktop();
}

void SAbstractWindow::onPaint(SGraphics* graphics) {
    if (m_opaque_panel != nullptr && m_app_window != nullptr) {
        // The panel's rounded rectangle in client pixels; the native window ignores an unchanged one.
        const SGeometry& geometry = m_opaque_panel->getGeometry();
        // Edges are rounded to the nearest whole pixel, so a left edge of 10.5 becomes 11.
        const SRectF rect = geometry.getPixelRect();
        const float scale = geometry.getLayoutScale();
        const SRectCornerF radius = m_opaque_panel->getStyle()->getBorderRadius();
        SOpaqueArea area;
        area.rect =
            SRect(static_cast<int32_t>(std::lround(rect.left)), static_cast<int32_t>(std::lround(rect.top)),
                  static_cast<int32_t>(std::lround(rect.right)), static_cast<int32_t>(std::lround(rect.bottom)));
        // Radii are in layout units and become pixels by the layout scale; for example, a radius
        // of 8 at scale 1.5 gives 12.
        area.top_left = radius.top_left * scale;
        area.top_right = radius.top_right * scale;
        area.bottom_left = radius.bottom_left * scale;
        area.bottom_right = radius.bottom_right * scale;
        m_app_window->setOpaqueArea(area);
    }
    SControlWidget::onPaint(graphics);
}

// Empty hooks: the notifications are heard, and subclasses may override them.
void SAbstractWindow::onNativeWindowMaximize(bool) {}
void SAbstractWindow::onNativeWindowMinimize(bool) {}
void SAbstractWindow::onNativeWindowFocus() {}
void SAbstractWindow::onNativeWindowLostFocus() {}
void SAbstractWindow::onNativeWindowDropFiles(const SArray<SWindowMessageHandler::DrapFile>&) {}

void SAbstractWindow::onCloseButtonClick() {
    // Closes rather than destroys, so the widget tree survives and show can open the window again.
    close();
}

void SAbstractWindow::onNativeWindowDestroyed() {
    // Only the native pointer is forgotten; m_context is left as it is.
    m_app_window = nullptr;
}

// The window style's setters that reach the owner window live with the window: the style layer does not
// know it.
void SAbstractWindow_Style::Shadow_SetFunc(EWindowShadowType value) {
    m_Shadow = value;
    // The owner window brings its native window in line; a style without an owner window only stores.
    if (auto* window = dynamic_cast<SAbstractWindow*>(getOwner())) {
        window->updateWindowStyle();
    }
}

void SAbstractWindow_Style::Frame_SetFunc(EWindowFrameType value) {
    m_Frame = value;
    // The owner window brings its native window in line; a style without an owner window only stores.
    if (auto* window = dynamic_cast<SAbstractWindow*>(getOwner())) {
        window->updateWindowStyle();
    }
}

void SAbstractWindow_Style::MinWindowSize_SetFunc(SVec2 value) {
    m_MinWindowSize = value;
    // The owner window brings its native window in line; a style without an owner window only stores.
    if (auto* window = dynamic_cast<SAbstractWindow*>(getOwner())) {
        window->updateWindowStyle();
    }
}

void SAbstractWindow_Style::MaxWindowSize_SetFunc(SVec2 value) {
    m_MaxWindowSize = value;
    // The owner window brings its native window in line; a style without an owner window only stores.
    if (auto* window = dynamic_cast<SAbstractWindow*>(getOwner())) {
        window->updateWindowStyle();
    }
}

} // namespace Orv
