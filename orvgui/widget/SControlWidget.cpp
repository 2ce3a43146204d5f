/*
 * Implements the interactive base control: delegate storage, hover and focus bookkeeping, the
 * pointer cursor and the tool tip. The GUI context and application call the private notify
 * methods; each fires the matching delegate, then the virtual hook, and the pointer and key ones
 * return the hook's reply. Hover state lives in m_hover_time: notifications set it to 1.0 or 0,
 * and onTick advances it. Once it passes kToolTipDue, onTick builds the tool tip in the root
 * window's pop-up layer, and it removes the tip when the pointer leaves. Focus is only read from
 * or handed to SGuiApplication, and it is released on removal and on destruction.
 */
#include "orvgui/widget/SControlWidget.h"

#include "orvapp/application/SApplication.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/style/STransitionProperty.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SKeyboardEvent.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/widget/SPointerEvent.h"
#include "orvgui/widget/SWidgetStyleHolder.h"

#include <cassert>
#include <climits>

namespace Orv {

// Registers the class for reflection with SBox as its base; it adds no reflected fields.
ORV_REFLECT_CLASS(SControlWidget, SBox);
ORV_REFLECT_FIELDS(SControlWidget) {}

namespace {

// The pointer must rest this long past the 1.0 that entering and moving set before the tool tip comes up.
constexpr double kToolTipDue = 1.8;
// The tool tip goes this far below the pointer (layout units).
constexpr float kToolTipOffset = 13.0f;

} // namespace

SControlWidget::ConstructArgs::ConstructArgs() {
    // Replaces the style set by the base arguments, so the cast in getStyle succeeds for widgets
    // built from these arguments.
    style = SStyleAdaper(new SControlWidget_Style());
}

SControlWidget::SControlWidget() = default;

SControlWidget::ConstructArgs SControlWidget::MakeConstructArgs() {
    return ConstructArgs();
}

SControlWidget::~SControlWidget() {
    releaseFocus();
    // A tool tip lives in the window's pop-up layer, not under this control: it would outlive it.
    destroyToolTip();
}

SControlWidget_Style* SControlWidget::getStyle() const {
    // Null when the held style is of another class; callers such as styleCursor test for that.
    return dynamic_cast<SControlWidget_Style*>(getStyleRaw());
}

SControlWidget_Style* SControlWidget::getState(const U8String& name) {
    return dynamic_cast<SControlWidget_Style*>(getStateRaw(name));
}

SStyle* SControlWidget::newStyle(SStyle* source) {
    // Debug check only; in release, a source of another class is still handed to makeOwnStyle.
    assert((source == nullptr || dynamic_cast<const SControlWidget_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SControlWidget_Style>(source);
}

SAbstractConstructArgs* SControlWidget::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// ---- focus ------------------------------------------------------------------------------------------

void SControlWidget::focus(bool force) {
    // Nothing happens without a GUI application; the application decides whether the focus moves,
    // with force passed through.
    if (SGuiApplication* application = SGuiApplication::Get()) {
        application->setFocus(this, force);
    }
}

bool SControlWidget::hasFocused() const {
    const SGuiApplication* application = SGuiApplication::Get();
    return application != nullptr && application->hasFocused(this);
}

bool SControlWidget::hasFocusedDescendants() const {
    const SGuiApplication* application = SGuiApplication::Get();
    return application != nullptr && application->hasFocusedDescendants(this);
}

void SControlWidget::releaseFocus() {
    SGuiApplication* application = SGuiApplication::Get();
    // The focus is cleared only when this control or one below it holds it, so removing an
    // unfocused control never takes the focus from elsewhere.
    if (application != nullptr && (application->hasFocused(this) || application->hasFocusedDescendants(this))) {
        application->setFocus(nullptr, false);
    }
}

// ---- delegates --------------------------------------------------------------------------------------

void SControlWidget::setDelegate(Slot slot, const Delegate& delegate) {
    // Storage for a slot is made on the first set; later sets assign into the same Delegate.
    if (!m_delegates[slot]) {
        m_delegates[slot] = std::make_unique<Delegate>();
    }
    *m_delegates[slot] = delegate;
}

void SControlWidget::fire(Slot slot) const {
    // A slot that was never set passes a null pointer to FireDelegate.
    FireDelegate(m_delegates[slot].get());
}

void SControlWidget::setPointerDelegate(PointerKind kind, const PointerDelegate& delegate) {
    // The map is made on the first set and keyed by PointerKind, so each kind holds at most one
    // delegate.
    if (!m_pointer_delegates) {
        m_pointer_delegates = std::make_unique<std::map<int8_t, PointerDelegate>>();
    }
    (*m_pointer_delegates)[kind] = delegate;
}

void SControlWidget::firePointer(PointerKind kind, const SPointerEvent& event) const {
    // No map means no pointer delegate was ever set, so there is nothing to look up.
    if (!m_pointer_delegates) {
        return;
    }
    const auto found = m_pointer_delegates->find(kind);
    if (found != m_pointer_delegates->end()) {
        FireDelegate(found->second, event);
    }
}

// True as soon as any setter has run, even for a delegate that was unbound when it was set.
bool SControlWidget::hasDelegateStorage() const {
    if (m_pointer_delegates) {
        return true;
    }
    for (const auto& holder : m_delegates) {
        if (holder) {
            return true;
        }
    }
    return false;
}

void SControlWidget::setMouseEnter(const Delegate& delegate) {
    setDelegate(MouseEnter, delegate);
}
void SControlWidget::setMouseLeave(const Delegate& delegate) {
    setDelegate(MouseLeave, delegate);
}
void SControlWidget::setMouseFrontEnter(const Delegate& delegate) {
    setDelegate(MouseFrontEnter, delegate);
}
void SControlWidget::setMouseFrontLeave(const Delegate& delegate) {
    setDelegate(MouseFrontLeave, delegate);
}
void SControlWidget::setMouseDown(const PointerDelegate& delegate) {
    setPointerDelegate(Press, delegate);
}
void SControlWidget::setMouseMove(const PointerDelegate& delegate) {
    setPointerDelegate(Move, delegate);
}
void SControlWidget::setMouseUp(const PointerDelegate& delegate) {
    setPointerDelegate(Release, delegate);
}
void SControlWidget::setMouseWheel(const PointerDelegate& delegate) {
    setPointerDelegate(Wheel, delegate);
}
void SControlWidget::setFocus(const Delegate& delegate) {
    setDelegate(Focus, delegate);
}
void SControlWidget::setLostFocus(const Delegate& delegate) {
    setDelegate(LostFocus, delegate);
}
void SControlWidget::setDescendantFocus(const Delegate& delegate) {
    setDelegate(DescendantFocus, delegate);
}
void SControlWidget::setLostDescendantFocus(const Delegate& delegate) {
    setDelegate(LostDescendantFocus, delegate);
}

// ---- hooks ------------------------------------------------------------------------------------------

void SControlWidget::onMouseEnter() {}
void SControlWidget::onMouseFrontEnter() {}
void SControlWidget::onMouseLeave() {}
void SControlWidget::onMouseFrontLeave() {}
void SControlWidget::onDescendantFocus() {}
void SControlWidget::onLostDescendantFocus() {}
void SControlWidget::onFocus() {}
void SControlWidget::onLostFocus() {}

SEventReply SControlWidget::onMouseMove(const SPointerEvent&) {
    return {};
}
SEventReply SControlWidget::onMouseDown(const SPointerEvent&) {
    return {};
}
SEventReply SControlWidget::onMouseUp(const SPointerEvent&) {
    return {};
}
SEventReply SControlWidget::onMouseWheel(const SPointerEvent&) {
    return {};
}
SEventReply SControlWidget::onKeyDown(const SKeyboardEvent&) {
    return {};
}
SEventReply SControlWidget::onKeyUp(const SKeyboardEvent&) {
    return {};
}
SEventReply SControlWidget::onKeyChar(const SKeyboardEvent&) {
    return {};
}

// Plain controls have no pop-up layer; showToolTip then builds the tip but does not place it.
SWidget* SControlWidget::getPopupLayer() {
    return nullptr;
}

// ---- notifications ----------------------------------------------------------------------------------

void SControlWidget::notifyMouseEnter(int order) {
    // A repeated enter while already hovering does nothing, so the delegate, the state switch and
    // the hook run once per visit.
    if (m_hover_time != 0.0f) {
        return;
    }
    // Starting above zero keeps isMouseEnter true and gives onTick a base to count up from toward
    // kToolTipDue.
    m_hover_time = 1.0f;
    fire(MouseEnter);
    if (StyleHolder* holder = getStyleHolder()) {
        holder->switchState(U8String("hover"), false);
    }
    // Only the front-most control entered in a pointer pass decides the cursor.
    if (order == 0) {
        applyCursor(styleCursor());
    }
    onMouseEnter();
}

void SControlWidget::notifyMouseLeave(int) {
    // This also ignores a leave without a matching enter; after the reset, onTick sees 0 and
    // removes any tool tip.
    if (!(m_hover_time > 0.0f)) {
        return;
    }
    m_hover_time = 0.0f;
    fire(MouseLeave);
    if (StyleHolder* holder = getStyleHolder()) {
        holder->switchState(U8String("normal"), false);
    }
    onMouseLeave();
}

void SControlWidget::notifyMouseFrontEnter() {
    fire(MouseFrontEnter);
    onMouseFrontEnter();
}

void SControlWidget::notifyMouseFrontLeave() {
    fire(MouseFrontLeave);
    onMouseFrontLeave();
}

SEventReply SControlWidget::notifyMouseMove(const SPointerEvent& event) {
    // Each move restarts the rest time, so the tool tip waits for the pointer to stay still; a tip
    // that is already built stays.
    m_hover_time = 1.0f;
    firePointer(Move, event);
    // Only the event with index 0 sets the cursor, just as entering does only for order 0.
    if (event.m_index == 0) {
        applyCursor(styleCursor());
    }
    return onMouseMove(event);
}

SEventReply SControlWidget::notifyMouseDown(const SPointerEvent& event) {
    firePointer(Press, event);
    return onMouseDown(event);
}

SEventReply SControlWidget::notifyMouseUp(const SPointerEvent& event) {
    firePointer(Release, event);
    return onMouseUp(event);
}

SEventReply SControlWidget::notifyMouseWheel(const SPointerEvent& event) {
    firePointer(Wheel, event);
    return onMouseWheel(event);
}

SEventReply SControlWidget::notifyKeyDown(const SKeyboardEvent& event) {
    return onKeyDown(event);
}

SEventReply SControlWidget::notifyKeyUp(const SKeyboardEvent& event) {
    return onKeyUp(event);
}

SEventReply SControlWidget::notifyKeyChar(const SKeyboardEvent& event) {
    return onKeyChar(event);
}

void SControlWidget::notifyFocus() {
    fire(Focus);
    onFocus();
}

void SControlWidget::notifyLostFocus() {
    fire(LostFocus);
    onLostFocus();
}

void SControlWidget::notifyDescendantFocus() {
    fire(DescendantFocus);
    onDescendantFocus();
}

void SControlWidget::notifyLostDescendantFocus() {
    fire(LostDescendantFocus);
    onLostDescendantFocus();
}

// ---- cursor -----------------------------------------------------------------------------------------

EWidgetCursor SControlWidget::styleCursor() const {
    const SControlWidget_Style* style = getStyle();
    return style != nullptr ? style->getCursor() : EWidgetCursor::Default;
}

void SControlWidget::applyCursor(EWidgetCursor cursor) {
    SAppWindow* native = SGuiApplication::NativeWindowOf(this);
    if (native == nullptr) {
        return;
    }
    // The native window numbers its cursors in the same order; anything unknown is the arrow.
    const int kind = static_cast<int>(cursor);
    // For example, a cursor value of 3 passes through as 3, while 0, 9 or any negative value
    // becomes 0.
    native->setCursor(kind >= 1 && kind <= 8 ? kind : 0);
}

// ---- construction, painting, removal ----------------------------------------------------------------

void SControlWidget::onConstruct(SAbstractConstructArgs* args) {
    SBox::onConstruct(args);
    // Arguments of another class leave the delegates, the focusable flag and the tool-tip text at
    // their defaults.
    const auto* own = dynamic_cast<const ConstructArgs*>(args);
    if (own == nullptr) {
        return;
    }
    // Each table pairs an argument field with its setter, so the three loops below share one
    // pattern.
    const std::pair<const Delegate*, void (SControlWidget::*)(const Delegate&)> plain[] = {
        {&own->mouseEnter, &SControlWidget::setMouseEnter},
        {&own->mouseLeave, &SControlWidget::setMouseLeave},
        {&own->mouseFrontEnter, &SControlWidget::setMouseFrontEnter},
        {&own->mouseFrontLeave, &SControlWidget::setMouseFrontLeave},
    };
    for (const auto& [delegate, setter] : plain) {
        // Only bound delegates are stored, so a control built with none keeps no delegate storage
        // and hasDelegateStorage stays false.
        if (delegate->isBound()) {
            (this->*setter)(*delegate);
        }
    }
    const std::pair<const PointerDelegate*, void (SControlWidget::*)(const PointerDelegate&)> pointer[] = {
        {&own->mouseDown, &SControlWidget::setMouseDown},
        {&own->mouseMove, &SControlWidget::setMouseMove},
        {&own->mouseUp, &SControlWidget::setMouseUp},
        {&own->mouseWheel, &SControlWidget::setMouseWheel},
    };
    for (const auto& [delegate, setter] : pointer) {
        if (delegate->isBound()) {
            (this->*setter)(*delegate);
        }
    }
    const std::pair<const Delegate*, void (SControlWidget::*)(const Delegate&)> focusing[] = {
        {&own->focus, &SControlWidget::setFocus},
        {&own->lostFocus, &SControlWidget::setLostFocus},
        {&own->descendantFocus, &SControlWidget::setDescendantFocus},
        {&own->lostDescendantFocus, &SControlWidget::setLostDescendantFocus},
    };
    for (const auto& [delegate, setter] : focusing) {
        if (delegate->isBound()) {
            (this->*setter)(*delegate);
        }
    }
    m_focusable = own->focusable;
    m_tool_tip = own->toolTip;
}

void SControlWidget::onAfterPaint(SGraphics* graphics) {
    SBox::onAfterPaint(graphics);
    const SGuiApplication* application = SGuiApplication::Get();
    // Nothing is drawn without an application, with the debug switch off, or with no graphics.
    if (application == nullptr || !application->getDebugConfig().showControlFrames || graphics == nullptr) {
        return;
    }
    const SVec2 size = getGeometry().getSize();
    // Draws an outline of the control's full size at its origin, with the given colour and the
    // same width on every side.
    const auto frame = [&](const SColorF& color, float width) {
        const SPen pen(color, 1.0f, EStrokeAlign::Center, ECapStyle::Flat);
        graphics->drawRect(pen, SVec3(0.0f, 0.0f, 0.0f), size, SRectF(width, width, width, width));
    };
    // A focused control is also in the chain, so its green frame is drawn over the purple one; the
    // red hover frame comes last.
    if (hasFocusedDescendants()) {
        frame(SColorF::Purple, 1.0f);
    }
    if (hasFocused()) {
        frame(SColorF::Green, 2.0f);
    }
    if (m_hover_time != 0.0f) {
        frame(SColorF::Red, 1.0f);
    }
}

void SControlWidget::onRemoveFromParent() {
    SBox::onRemoveFromParent();
    releaseFocus();
}

// ---- tool tip ---------------------------------------------------------------------------------------

void SControlWidget::onTick(float seconds) {
    SBox::onTick(seconds);
    // The pointer is away (hover time 0): any tool tip goes, and nothing is counted.
    if (m_hover_time <= 0.0f) {
        destroyToolTip();
        return;
    }
    // Past the due time, the count stops and the tip is built only once; at 0.016 s per frame, 1.0
    // climbs past 1.8 after about 50 frames, roughly 0.8 s.
    if (static_cast<double>(m_hover_time) > kToolTipDue && !m_tool_tip.empty()) {
        if (!m_tool_tip_widget) {
            showToolTip();
        }
        return;
    }
    // Time keeps counting even without tool-tip text, but then no frame is requested, so it grows
    // only as other frames arrive.
    m_hover_time += seconds;
    if (!m_tool_tip.empty()) {
        SApplication::RequestFrame(); // the tool tip's delay is counted in frames
    }
}

void SControlWidget::destroyToolTip() {
    // The reference is emptied before destroying, so getToolTipWidget reports null at once and a
    // second call does nothing.
    SWidget* tip = m_tool_tip_widget.get();
    m_tool_tip_widget = nullptr;
    if (tip != nullptr && !tip->isDestroyed()) {
        // Without an application nothing would delete it later.
        tip->destroyAll(SGuiApplication::Get() == nullptr);
    }
}

void SControlWidget::showToolTip() {
    // The label carries the text with a margin of 6, 2, 6, 2 units inside its border.
    SLabel::ConstructArgs labelArgs;
    labelArgs.m_text = m_tool_tip;
    static_cast<SWidget_Style*>(labelArgs.style.get())->Margin(SRectF(6.0f, 2.0f, 6.0f, 2.0f), true);
    auto* label = static_cast<SLabel*>(SLabel::StaticClass()->newInstance());
    label->construct(&labelArgs);

    SBorder::ConstructArgs borderArgs;
    // The border is the tip's root: it has rounded corners, chart colours (NullColor without a
    // chart), and top-left alignment so its margin acts as a position.
    auto* borderStyle = static_cast<SBorder_Style*>(borderArgs.style.get());
    const SColorChart* chart = SColorChart::GetInUse();
    borderStyle->BorderRadius(SRectCornerF(2.0f, 2.0f, 2.0f, 2.0f), true);
    borderStyle->BackgroundColor(chart != nullptr ? chart->m_ToolTipBackground : SColorChart::NullColor, true);
    borderStyle->BorderColor(chart != nullptr ? chart->m_ToolTipBorder : SColorChart::NullColor, true);
    // Hidden until the position is known, so it is never seen at the layer's corner.
    borderStyle->Visibility(EVisibility::Hidden, true);
    borderStyle->HAlign(EHAlign::Left, true);
    borderStyle->VAlign(EVAlign::Top, true);
    // The non-init state starts the tip transparent so it fades in over 0.3 s; this is skipped if
    // that state is missing or not a widget style.
    SStyle* nonInit = borderArgs.getState(U8String("non-init"));
    if (auto* fading = dynamic_cast<SWidget_Style*>(nonInit)) {
        SArray<STransitionProperty> transitions;
        transitions.append(STransitionProperty(U8String("opacity"), 0.3f, 0.0f, EEasingFunction::EaseOutCubic, 1.0f));
        fading->Opacity(0.0f, true);
        fading->Transition(transitions, true);
    }
    auto* border = static_cast<SBorder*>(SBorder::StaticClass()->newInstance());
    border->construct(&borderArgs);
    border->addWidget(label);
    m_tool_tip_widget = border;

    // The tool tip goes in the pop-up layer of the top-most ancestor, when that ancestor is a
    // control.
    SWidget* root = this;
    while (root->getParent() != nullptr) {
        root = root->getParent();
    }
    auto* window = dynamic_cast<SControlWidget*>(root);
    SWidget* layer = window != nullptr ? window->getPopupLayer() : nullptr;
    SGuiContext* context = SGuiApplication::ContextOf(this);
    if (layer == nullptr || context == nullptr) {
        return; // kept, never shown, until the pointer leaves
    }
    // The pointer in the window's units: the application's pointer less the window's client corner; where
    // the context last saw it when there is no native window to measure from.
    SVec2 pointer = context->getPointer();
    SAppWindow* native = context->getNativeWindow();
    if (SApplication* application = SApplication::Get(); application != nullptr && native != nullptr) {
        const SPoint2F mouse = application->getMousePosition();
        const SPoint2F corner = native->getPosition(true);
        pointer = SVec2(mouse.x - corner.x, mouse.y - corner.y);
    }
    // Added with INT32_MAX as its order, then laid out so its geometry size is known before it is
    // placed.
    layer->addWidget(border, INT32_MAX);
    border->invalidate(EInvalidFlag::Layout, true);
    const SVec2 windowSize = root->getGeometry().getSize();
    const SRectF bounds(0.0f, 0.0f, windowSize.x, windowSize.y);
    // ComputePopupPosition is given the pointer, the tip's size, a 13-unit drop and the window's
    // rectangle as bounds; for example, a pointer at (100, 50) starts from a spot 13 units lower.
    const SVec2 place =
        SGuiApplication::ComputePopupPosition(pointer, border->getGeometry().getSize(), SVec2(0.0f, kToolTipOffset),
                                              EWindowPopupDirection::BelowLeft, &bounds);
    SWidget_Style* style = border->getStyle();
    // The left and top margins serve as the position because the border is aligned left and top;
    // only then does it leave Hidden for HitTestInvisible.
    style->setMargin(SRectF(place.x, place.y, 0.0f, 0.0f));
    style->setVisibility(EVisibility::HitTestInvisible);
}

// Defined here rather than with the style: the style layer does not know the control.
void SControlWidget_Style::Cursor_SetFunc(EWidgetCursor value) {
    // The window shows the new cursor at once, not only when the pointer next enters the control.
    if (auto* control = dynamic_cast<SControlWidget*>(getOwner())) {
        // Applied before m_Cursor is stored; applyCursor takes the value directly, so the order
        // does not matter to it.
        control->applyCursor(value);
    }
    m_Cursor = value;
}

} // namespace Orv
