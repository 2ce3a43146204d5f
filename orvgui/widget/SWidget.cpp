/*
 * Implements the base widget: construction from argument objects, the parent and child tree, style
 * states and style-sheet application, invalidation, layout geometry and the paint pass. A widget
 * reaches its GUI context only through its root, so tree edits and invalidation go there, and
 * invalidationAllowed holds them back during construction, measure and arrange. updateGeometry and
 * updatePaintState derive projection, transform, clip, colour and enabled state from the parent's
 * values, so a parent is processed before its children. Clipping uses a scissor for plain
 * rectangles and otherwise two shared mask targets that nested masks alternate between.
 * Destruction defers deletion to the application's deprecated-widget list unless destroyAll is
 * asked to release at once.
 */
#include "orvgui/widget/SWidget.h"

#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/stylesheet/SStyleSheet.h"
#include "orvgui/widget/SApplicationStyleSheet.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SStyleApplicator.h"
#include "orvgui/widget/SWidgetRefBase.h"
#include "orvgui/widget/SWidgetStyleHolder.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <climits>
#include <cmath>

namespace Orv {

ORV_REFLECT_CLASS(SWidget, SDynamicObject);
// Exposes the style, the class list and the children to reflection; the style also carries a group
// tag and a display name.
ORV_REFLECT_FIELDS(SWidget) {
    ORV_FIELD(m_style, 0, "group=visual", "style");
    ORV_FIELD(m_style_classes);
    ORV_FIELD(m_children);
}

namespace {

// kEverything adds Hover to kStructure. Removals mark the tree with kEverything, while additions
// mark it with kStructure.
constexpr EInvalidFlag kEverything =
    EInvalidFlag::Paint | EInvalidFlag::Layout | EInvalidFlag::Tree | EInvalidFlag::Hover;
constexpr EInvalidFlag kStructure = EInvalidFlag::Tree | EInvalidFlag::Layout | EInvalidFlag::Paint;

// Any other byte is skipped inside a name without ending it, so "a.b" yields the single class
// "ab".
bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

} // namespace

SWidget::ConstructArgs::ConstructArgs() {
    // The default arguments carry a new SWidget_Style, from which construct() makes the widget's
    // own copy through newStyle.
    style = SStyleAdaper(new SWidget_Style());
}

SWidget::ConstructArgs SWidget::MakeConstructArgs() {
    return ConstructArgs();
}

SWidget::SWidget() : m_style_holder(std::make_unique<StyleHolder>(this)) {
    m_style_classes.setGrowth(150);
    m_children.setGrowth(150);
}

// References are cleared first, so every SWidgetRefBase sees null once the widget is gone. The
// sheet and the live style are freed before the style holder.
SWidget::~SWidget() {
    for (SWidgetRefBase* reference : m_references) {
        reference->m_widget = nullptr;
    }
    delete m_style_sheet;
    m_style_sheet = nullptr;
    delete m_style;
    m_style = nullptr;
    m_style_holder.reset();
}

void SWidget::construct(SAbstractConstructArgs* args) {
    // Order matters. The live style exists before onConstruct and the states. A state the holder
    // already knows is kept, not replaced. Children are added before the first onStyleUpdate.
    // m_constructed is set last, so invalidation stays off throughout, including for addWidget.
    assert(!m_constructed && "a widget is constructed once");
    assert(args != nullptr);
    m_style = newStyle(args->style.get());
    onConstruct(args);
    for (const SAbstractConstructArgs::State& state : args->states) {
        if (m_style_holder->findState(state.name) == nullptr) {
            m_style_holder->addState(state.name, newStyle(state.style));
        }
    }
    onConstruct_SetupChildren(args->children);
    if (m_style_holder->findState(U8String("non-init")) != nullptr) {
        // Starts hidden behind its "non-init" look; the first paint switches it to "normal".
        m_style_holder->setLocked(true);
        m_style_holder->forceSwitchState(U8String("non-init"), true);
    }
    onStyleUpdate();
    m_constructed = true;
}

// ---- virtual operations, base behaviour -------------------------------------------------------------

bool SWidget::destroy() {
    // The context is found while the widget still sits in its tree.
    getRootWindow();
    SGuiContext* context = rootContext();
    onDestruct();
    removeFromParent();
    m_destroyed = true;
    // The children are not destroyed with it; they only lose their parent pointer.
    for (SWidget* child : m_children) {
        child->m_parent = nullptr;
    }
    if (context != nullptr) {
        // The widget is deleted at the end of the frame; no record of the context may name it then.
        context->forgetWidget(this);
    }
    if (SGuiApplication* application = SGuiApplication::Get()) {
        application->pushDeprecatedWidget(this);
    } else {
        assert(false && "widgets are destroyed while the GUI application exists");
    }
    if (context != nullptr) {
        context->markDirty(EInvalidFlag::Tree);
    }
    return true;
}

void SWidget::onConstruct(SAbstractConstructArgs* args) {
    // Only this class's own ConstructArgs carry a class name, an id and user data; any other
    // argument type leaves them unset.
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        applyClassName(own->className);
        m_id = own->idName;
        m_user_data = own->userData;
    }
}

void SWidget::onXmlConstruct() {}

void SWidget::onConstruct_SetupChildren(SArray<SConstructProxyWidget>& children) {
    for (const SConstructProxyWidget& child : children) {
        // INT_MAX appends each child, which keeps the order of the arguments.
        addWidget(child.widget, INT_MAX, 0);
    }
}

void SWidget::onDestruct() {}
void SWidget::onPaint(SGraphics*) {}
void SWidget::onAfterPaint(SGraphics*) {}
void SWidget::onPaintMask(SGraphics* graphics) {
    // Opaque black hides everything; the shape is white.
    graphics->clear(SColorF(0.0f, 0.0f, 0.0f, 1.0f));
    const SWidget_Style* style = getStyle();
    // A radius on any corner draws a rounded shape; otherwise the full rectangle of the widget's
    // size is filled.
    const SRectCornerF radii = style != nullptr ? style->getClipRadius() : SRectCornerF(0.0f);
    const SVec3 origin(0.0f, 0.0f, 0.0f);
    if (radii.top_left != 0.0f || radii.top_right != 0.0f || radii.bottom_left != 0.0f || radii.bottom_right != 0.0f) {
        graphics->fillRoundRect(SBrush(SColorF::White), origin, m_geometry.m_size, radii);
    } else {
        graphics->fillRect(SBrush(SColorF(1.0f, 1.0f, 1.0f, 1.0f)), origin, m_geometry.m_size);
    }
}
void SWidget::onLayoutUpdated() {}
void SWidget::onArrange(SArray<SWidget*>&) {}

SVec2 SWidget::onMeasure(SArray<SWidget*>&) {
    return SVec2(0.0f, 0.0f);
}

void SWidget::onSizeChanged(SVec2) {}
void SWidget::onAdded() {}
void SWidget::onRemoveFromParent() {}
void SWidget::onTick(float) {}
void SWidget::onStyleUpdate() {}
void SWidget::onTransitionend(const STransitionEvent&) {}

// A root's position is absolute and its local position is zeroed; a child's position is relative
// to its parent.
void SWidget::setPosition(SVec2 position) {
    if (m_parent != nullptr) {
        m_geometry.m_local_position = position;
    } else {
        m_geometry.m_absolute_position = position;
        m_geometry.m_local_position = SVec2(0.0f, 0.0f);
    }
    invalidate(EInvalidFlag::Paint, false);
}

void SWidget::setSize(SVec2 size) {
    // The comparisons are false for NaN, which is stored as 0 as well.
    m_geometry.m_size = SVec2(size.x > 0.0f ? size.x : 0.0f, size.y > 0.0f ? size.y : 0.0f);
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint, false);
}

void SWidget::setLayoutScale(float scale) {
    m_layout_scale = scale;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint, false);
}

// The index is clamped: with 3 children, index 7 inserts at 3 and index -2 at 0. zHint is ignored.
// The child is not removed from any previous parent. The tree change is marked only once this
// widget is constructed.
void SWidget::addWidget(SWidget* child, int index, short zHint) {
    (void)zHint;
    if (child == nullptr) {
        return;
    }
    const int count = m_children.size();
    const int position = index >= count ? count : (index > 0 ? index : 0);
    m_children.insert(m_children.begin() + position, child);
    child->m_parent = this;
    child->onAdded();
    if (m_constructed && invalidationAllowed()) {
        if (SGuiContext* context = rootContext()) {
            context->markTreeChanged(kStructure);
        }
    }
}

// Each child hands over focus and hears onRemoveFromParent before losing its parent and cached
// window; the children are not destroyed.
void SWidget::clearChildren() {
    for (SWidget* child : m_children) {
        child->handOverFocus();
        child->onRemoveFromParent();
        child->m_parent = nullptr;
        child->m_root_window = nullptr;
    }
    m_children.clear();
    if (invalidationAllowed()) {
        if (SGuiContext* context = rootContext()) {
            context->markTreeChanged(kEverything);
        }
    }
}

bool SWidget::isAfterMeasure() {
    return false;
}

void SWidget::destroyAll(bool immediate) {
    getRootWindow();
    SGuiContext* context = rootContext();
    SGuiApplication* application = SGuiApplication::Get();
    assert((immediate || application != nullptr) && "widgets are destroyed while the GUI application exists");
    // A handler further up the stack may still use what it destroys: during a dispatch, deletion waits too.
    const bool now = immediate && (application == nullptr || !application->isDispatching());

    SArray<SWidget*> stack;
    stack.setGrowth(500);
    stack.append(this);
    bool captureReleased = false;
    // Depth-first with an explicit stack. A widget's children are pushed before the widget is
    // detached, and removeFromParent leaves its own m_children intact, so the whole subtree is
    // visited.
    while (!stack.empty()) {
        SWidget* widget = stack[static_cast<unsigned>(stack.size() - 1)];
        stack.erase(stack.end() - 1, stack.end());
        for (SWidget* child : widget->m_children) {
            stack.append(child);
        }
        widget->onDestruct();
        widget->removeFromParent();
        widget->m_destroyed = true;
        if (context != nullptr) {
            // Every destroyed widget leaves all of the context's records, also after a capture release
            // earlier in this call: a widget deleted below must not be reached by the next pass.
            captureReleased = context->forgetWidget(widget) || captureReleased;
        }
        if (now) {
            // The children are destroyed next; they must not reach back into their deleted parent.
            for (SWidget* child : widget->m_children) {
                child->m_parent = nullptr;
                child->m_root_window = nullptr;
            }
            if (context != nullptr && widget->getOwnContext() == context) {
                context = nullptr; // a window's context goes with the window
            }
            // Releases the widget through its reflected class; the loop does not touch it again.
            widget->getClass()->release(widget);
        } else if (application != nullptr) {
            application->pushDeprecatedWidget(widget);
        }
    }
    // Updates the context once for the whole subtree. When forgetWidget released a pointer
    // capture, pointer processing runs again.
    if (context != nullptr) {
        context->markDirty(EInvalidFlag::Tree);
        context->updateFrontWidget();
        context->updateWidgetTree();
        if (captureReleased) {
            context->processPointer();
        }
    }
}

bool SWidget::isTopNeedMeasure() {
    return false;
}

SVec2 SWidget::getDefaultDesiredSize() {
    const SWidget_Style* style = getStyle();
    return style != nullptr ? style->getDefaultDesiredSize() : SVec2(0.0f, 0.0f);
}

// A child's absolute position is its parent's absolute position plus its local one, so the parent
// must be updated first.
SVec2 SWidget::computeAbsolutePosition() {
    if (m_parent == nullptr) {
        return m_geometry.m_local_position;
    }
    return m_parent->m_geometry.m_absolute_position + m_geometry.m_local_position;
}

// Roots, and widgets whose style turns culling off, always pass. Otherwise the pixel rect must
// overlap the target, edges included: a rect whose bottom is exactly 0 passes. Without graphics
// the target is 0 by 0.
bool SWidget::cullingTest(SGraphics* graphics) {
    const SWidget_Style* style = getStyle();
    if (m_parent == nullptr || (style != nullptr && !style->getCullingTest())) {
        return true;
    }
    const SSize size = graphics != nullptr ? graphics->getSize() : SSize(0, 0);
    const SVec2 targetPixels(static_cast<float>(size.width), static_cast<float>(size.height));
    const SRectF rect = m_geometry.getPixelRect();
    return rect.bottom >= 0.0f && targetPixels.y >= rect.top && rect.right >= 0.0f && targetPixels.x >= rect.left;
}

// Returns an owned copy of source as SWidget_Style; source may be null.
SStyle* SWidget::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SWidget_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SWidget_Style>(source);
}

// Setting the owner lets SStyle::invalidate, isDefaultStyle and stopPropertyEasing reach back to
// this widget.
SStyle* SWidget::adoptStyle(SStyle* style) {
    if (style != nullptr) {
        style->m_Owner = this;
    }
    return style;
}

SAbstractConstructArgs* SWidget::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

bool SWidget::onProcessXMLChildren(tinyxml2::XMLElement*) {
    return false;
}

SWidget::XMLVirtualElement SWidget::isEnableXMLVirtualElement() {
    return {};
}

void SWidget::onXMLVirtualElementBuilded() {}

SAbstractWindow* SWidget::asAbstractWindow() {
    return nullptr;
}

SGuiContext* SWidget::getOwnContext() const {
    return nullptr;
}

SWidget* SWidget::getParentWindowWidget() {
    return nullptr;
}

SColorF SWidget::getClearColor() {
    return SColorF(0.0f, 0.0f, 0.0f, 0.0f);
}

// When this returns false, updateGeometry builds no own transform and updatePaintState ignores the
// style's opacity.
bool SWidget::drawsOwnPose() {
    return true;
}

void SWidget::onNativeWindowMaximize(bool) {}
void SWidget::onNativeWindowMinimize(bool) {}
void SWidget::onNativeWindowFocus() {}
void SWidget::onNativeWindowLostFocus() {}
void SWidget::onNativeWindowDropFiles(const SArray<SWindowMessageHandler::DrapFile>&) {}
void SWidget::onCloseButtonClick() {}
void SWidget::onNativeWindowDestroyed() {}

bool SWidget::isControlWidget() const {
    return false;
}

bool SWidget::isFocusable() {
    return false;
}

void SWidget::focus(bool) {}

SWidget* SWidget::getDefaultFocusTarget() {
    return nullptr;
}

void SWidget::notifyMouseEnter(int) {}
void SWidget::notifyMouseLeave(int) {}
void SWidget::notifyMouseFrontEnter() {}
void SWidget::notifyMouseFrontLeave() {}

SEventReply SWidget::notifyMouseMove(const SPointerEvent&) {
    return {};
}

SEventReply SWidget::notifyMouseDown(const SPointerEvent&) {
    return {};
}

SEventReply SWidget::notifyMouseUp(const SPointerEvent&) {
    return {};
}

SEventReply SWidget::notifyMouseWheel(const SPointerEvent&) {
    return {};
}

SEventReply SWidget::notifyKeyDown(const SKeyboardEvent&) {
    return {};
}

SEventReply SWidget::notifyKeyUp(const SKeyboardEvent&) {
    return {};
}

SEventReply SWidget::notifyKeyChar(const SKeyboardEvent&) {
    return {};
}

// ---- tree -------------------------------------------------------------------------------------------

void SWidget::removeFromParent() {
    // The context is marked before detaching, while rootContext still reaches the window through
    // the parent.
    if (invalidationAllowed()) {
        if (SGuiContext* context = rootContext()) {
            context->markTreeChanged(kEverything);
        }
    }
    if (m_parent == nullptr) {
        return;
    }
    handOverFocus();
    SArray<SWidget*>& siblings = m_parent->m_children;
    for (int i = 0; i < siblings.size(); ++i) {
        if (siblings[static_cast<unsigned>(i)] == this) {
            onRemoveFromParent();
            siblings.erase(siblings.begin() + i, siblings.begin() + i + 1);
            m_parent = nullptr;
            m_root_window = nullptr;
            return;
        }
    }
    // Reached when the parent does not list this widget; the parent link is then left as it was.
    LogWarning(U8String("SWidget::removeFromParent() failed!"));
}

// Returns 0 for a first child, a root, or a widget its parent does not list.
int SWidget::getIndexFromParent() const {
    if (m_parent == nullptr) {
        return 0;
    }
    const SArray<SWidget*>& siblings = m_parent->m_children;
    for (int i = 0; i < siblings.size(); ++i) {
        if (siblings[static_cast<unsigned>(i)] == this) {
            return i;
        }
    }
    return 0;
}

// Walks up from `widget`, so a widget contains itself.
bool SWidget::contains(const SWidget* widget) const {
    for (; widget != nullptr; widget = widget->m_parent) {
        if (widget == this) {
            return true;
        }
    }
    return false;
}

void SWidget::handOverFocus() {
    SGuiApplication* application = SGuiApplication::Get();
    const SWidget* focused = application != nullptr ? application->getFocusedWidget() : nullptr;
    if (focused == nullptr || !contains(focused)) {
        return;
    }
    // Keys go along the focus chain: a focus that left the tree with this widget would take every key of the
    // window with it until the next click.
    SWidget* root = rootWidget();
    // Runs only when the root names a default focus target. That target, then the root, gets focus
    // if it lies outside this subtree and is not destroyed. In every other case focus is cleared.
    if (SWidget* target = root->getDefaultFocusTarget()) {
        for (SWidget* candidate : {target, root}) {
            if (!contains(candidate) && !candidate->isDestroyed()) {
                candidate->focus(false);
                return;
            }
        }
    }
    application->setFocus(nullptr, false);
}

SWidget* SWidget::rootWidget() {
    SWidget* top = this;
    while (top->m_parent != nullptr) {
        top = top->m_parent;
    }
    return top;
}

// The result is cached. Removal and the first paint reset the cache to null, so it is looked up
// again.
SAbstractWindow* SWidget::getRootWindow() {
    if (m_root_window == nullptr) {
        m_root_window = rootWidget()->asAbstractWindow();
    }
    return m_root_window;
}

SGuiContext* SWidget::rootContext() {
    return rootWidget()->getOwnContext();
}

// ---- ids and classes --------------------------------------------------------------------------------

void SWidget::applyClassName(const U8String& text) {
    // Multi-byte UTF-8 characters consist of bytes 0x80 and above: never name characters, never spaces.
    bool startsName = true;
    // Spaces split names, and runs of spaces make no empty class. Example: "  btn  big-1" appends
    // "btn" and "big-1" to the classes already present.
    for (const char* c = text.data(); c != nullptr && *c != '\0'; ++c) {
        if (*c == ' ') {
            startsName = true;
            continue;
        }
        if (!IsNameCharacter(*c)) {
            continue;
        }
        if (startsName) {
            m_style_classes.append(U8String());
            startsName = false;
            // The name is only warned about; it is still kept.
            if (*c >= '0' && *c <= '9') {
                LogWarning(U8String::Format("Style class name: \"%c\" starts with a number!", *c));
            }
        }
        m_style_classes[static_cast<unsigned>(m_style_classes.size() - 1)] += *c;
    }
}

// Children are pushed in order and popped last first, so when ids repeat, the last child's subtree
// is searched first.
SWidget* SWidget::getWidgetByID(const U8String& id) {
    SArray<SWidget*> stack;
    stack.setGrowth(500);
    stack.append(this);
    while (!stack.empty()) {
        SWidget* widget = stack[static_cast<unsigned>(stack.size() - 1)];
        stack.erase(stack.end() - 1, stack.end());
        if (widget->m_id == id) {
            return widget;
        }
        for (SWidget* child : widget->m_children) {
            stack.append(child);
        }
    }
    return nullptr;
}

// Each widget is listed once even when it repeats the class, in the same reversed depth-first
// order as getWidgetByID.
SArray<SWidget*> SWidget::getWidgetsByStyleClass(const U8String& name) {
    SArray<SWidget*> found;
    SArray<SWidget*> stack;
    stack.setGrowth(500);
    stack.append(this);
    while (!stack.empty()) {
        SWidget* widget = stack[static_cast<unsigned>(stack.size() - 1)];
        stack.erase(stack.end() - 1, stack.end());
        for (const U8String& styleClass : widget->m_style_classes) {
            if (styleClass == name) {
                found.append(widget);
                break;
            }
        }
        for (SWidget* child : widget->m_children) {
            stack.append(child);
        }
    }
    return found;
}

// ---- states and styles ------------------------------------------------------------------------------

void SWidget::setState(const U8String& name, bool lock, bool immediate) {
    // Locking is never requested for "normal".
    m_style_holder->setLocked(lock && !name.equals(U8String("normal"), true));
    m_style_holder->forceSwitchState(name, immediate);
}

// An empty name or "normal" returns the live style. An unknown name creates the state on demand: a
// renewed copy of the live style, registered so that later lookups return the same object.
SStyle* SWidget::getStateRaw(const U8String& name) {
    if (name.len() == 0 || name.equals(U8String("normal"), true)) {
        return m_style;
    }
    if (SStyle* state = m_style_holder->findState(name)) {
        return state;
    }
    SStyle* state = newStyle(m_style);
    state->renew();
    m_style_holder->addState(name, state);
    return state;
}

bool SWidget::isStateExist(const U8String& name) const {
    return m_style_holder->findState(name) != nullptr;
}

const U8String& SWidget::getCurrentState() const {
    return m_style_holder->getCurrentState();
}

bool SWidget::isTransitioning() const {
    return m_style_holder->isTransitionsRunning();
}

SWidget_Style* SWidget::getStyle() const {
    return dynamic_cast<SWidget_Style*>(m_style);
}

SWidget_Style* SWidget::getState(const U8String& name) {
    return dynamic_cast<SWidget_Style*>(getStateRaw(name));
}

SStyle* SWidget::getDefHolderNormalState() const {
    return m_style_holder->getNormalStyle();
}

void SWidget::updateStyle() {
    if (!m_constructed) {
        return;
    }
    SArray<SStyleSheet*> sheets;
    // The list is built root first: the application sheet, then each ancestor's sheet from the top
    // down to this widget's. Later sheets therefore override earlier ones when Apply writes them
    // in turn.
    for (SWidget* widget = this; widget != nullptr; widget = widget->m_parent) {
        if (widget->m_style_sheet != nullptr) {
            sheets.insert(sheets.begin(), widget->m_style_sheet);
        }
    }
    if (SStyleSheet* global = SApplicationStyleSheet::Get()) {
        sheets.insert(sheets.begin(), global);
    }
    recursionApplyStyle(sheets);
    invalidate(kStructure, false);
    repaintRestyled();
}

// Applies every listed sheet to this widget. Each child's own sheet is pushed for its subtree and
// popped afterwards, so a sheet reaches only its owner's subtree.
void SWidget::recursionApplyStyle(SArray<SStyleSheet*>& sheets) {
    for (SStyleSheet* sheet : sheets) {
        applyStyle(sheet);
    }
    for (SWidget* child : m_children) {
        if (child->m_style_sheet != nullptr) {
            sheets.append(child->m_style_sheet);
        }
        child->recursionApplyStyle(sheets);
        if (child->m_style_sheet != nullptr) {
            sheets.erase(sheets.end() - 1, sheets.end());
        }
    }
}

// onStyleUpdate runs after each sheet, so a widget under three sheets hears it three times.
void SWidget::applyStyle(SStyleSheet* sheet) {
    SStyleApplicator::Apply(this, sheet);
    onStyleUpdate();
}

void SWidget::setStyleSheet(const U8String& text) {
    if (!text.empty()) {
        if (m_style_sheet == nullptr) {
            m_style_sheet = new SStyleSheet();
        }
        // An existing sheet object is reused for new text. A failed parse drops the sheet entirely
        // and keeps no earlier one.
        if (!m_style_sheet->deserialize(text, nullptr)) {
            delete m_style_sheet;
            m_style_sheet = nullptr;
        }
    } else {
        delete m_style_sheet;
        m_style_sheet = nullptr;
    }
    updateStyle();
    invalidate(kStructure, false);
    repaintRestyled();
}

void SWidget::repaintRestyled() {
    // Style sheets change brushes, borders and fonts anywhere below, which the damage pass cannot see.
    if (!invalidationAllowed()) {
        return;
    }
    if (SGuiContext* context = rootContext()) {
        context->damageAll();
    }
}

// Only warns when dynamic restore is off; nothing is reset in either case.
void SWidget::resetStyle() {
    SGuiApplication* application = SGuiApplication::Get();
    if (application == nullptr || !application->isStyleDynamicRestoreEnable()) {
        LogWarning(U8String("Dynamic style reset feature is not enabled!"));
    }
}

// ---- invalidation and frame work --------------------------------------------------------------------

bool SWidget::invalidationAllowed() const {
    // Invalidation waits until construct() finishes, and stops while this widget or its parent is
    // measuring or arranging, so layout callbacks that set sizes do not mark the tree again.
    if (!m_constructed || m_arranging || m_measuring) {
        return false;
    }
    return m_parent == nullptr || (!m_parent->m_arranging && !m_parent->m_measuring);
}

// With immediate, the window is updated right away as well.
void SWidget::invalidate(EInvalidFlag flags, bool immediate) {
    if (!invalidationAllowed()) {
        return;
    }
    SGuiContext* context = rootContext();
    if (context == nullptr) {
        return;
    }
    context->markWidgetDirty(this, flags);
    if (immediate) {
        context->updateWindow();
    }
}

void SWidget::invalidateRect(const SRectF& rect) {
    if (!invalidationAllowed()) {
        return;
    }
    if (SGuiContext* context = rootContext()) {
        context->damageWidgetRect(this, rect);
    }
}

float SWidget::getPaintOverhang() const {
    return 0.0f;
}

float SWidget::getBackdropReach() const {
    return -1.0f;
}

// Transitions advance before onTick, so onTick sees this frame's style values.
void SWidget::tick(float seconds) {
    m_style_holder->tick(seconds);
    onTick(seconds);
}

// Disabled widgets and widgets without a style count as hit-test invisible. Roots and popups
// ignore their parent's flag; everything else inherits it, so parents are updated first.
void SWidget::updateHitTestInvisible() {
    const SWidget_Style* style = getStyle();
    const bool ownInvisible =
        style == nullptr || style->getVisibility() == EVisibility::HitTestInvisible || !style->getEnabled();
    if (m_parent == nullptr || (style != nullptr && style->getPopup())) {
        m_hit_test_invisible = ownInvisible;
    } else {
        m_hit_test_invisible = ownInvisible || m_parent->m_hit_test_invisible;
    }
}

} // namespace Orv

// ---- layout and geometry ----------------------------------------------------------------------------

namespace Orv {

namespace {

// SizeNotSet marks a width or height left to measurement.
bool IsSet(float length) {
    return length != SWidget_Style::SizeNotSet;
}

// The perspective projection: a point of the plane z = 0 lands where the flat projection puts it, a point
// at depth z is scaled by d / (d + z) about the origin. distance and origin in pixels.
SMatrix4x4 PerspectiveMatrix(float distance, const SVec2& origin, const SVec2& viewport) {
    const float w = viewport.x;
    const float h = viewport.y;
    // Applied right to left: the origin moves into place and the plane moves to depth distance -
    // 1; x and y scale by 2d/w and 2d/h with w taken from z + 1; then the result shifts to the
    // origin's normalized position. Example: width 800 and origin x 400 give no x shift back.
    const SMatrix4x4 toOrigin = SMatrix4x4::Translation3D(SVec3(-origin.x, origin.y, distance - 1.0f));
    const SMatrix4x4 project({{2.0f * distance / w, 0.0f, 0.0f, 0.0f},
                              {0.0f, 2.0f * distance / h, 0.0f, 0.0f},
                              {0.0f, 0.0f, 1.0f, 0.0f},
                              {0.0f, 0.0f, 1.0f, 1.0f}});
    const SMatrix4x4 back =
        SMatrix4x4::Translation3D(SVec3((2.0f * origin.x - w) / w, (h - 2.0f * origin.y) / h, 0.0f));
    return back * project * toOrigin;
}

// Moller-Trumbore, two-sided, along the whole line through `origin`. The determinant is compared with the
// triangle's edge lengths, so that a plane seen edge-on is missed whatever the widget's size.
bool LineHitsTriangle(const SVec3& origin, const SVec3& direction, const SVec3& a, const SVec3& b, const SVec3& c) {
    const SVec3 edge1 = b - a;
    const SVec3 edge2 = c - a;
    const SVec3 p = direction.cross(edge2);
    const float determinant = edge1.dot(p);
    if (std::fabs(determinant) < 0.0001f * edge1.length() * edge2.length()) {
        return false;
    }
    const float inverse = 1.0f / determinant;
    const SVec3 s = origin - a;
    const float u = s.dot(p) * inverse;
    // u and v are the hit's barycentric coordinates; outside 0..1, or with u + v above 1, the line
    // passes beside the triangle.
    if (u < 0.0f || u > 1.0f) {
        return false;
    }
    const SVec3 q = s.cross(edge1);
    const float v = direction.dot(q) * inverse;
    return v >= 0.0f && u + v <= 1.0f;
}

} // namespace

// A width or height set in the style wins. Only when one is unset is onMeasure used (with
// children, or when isTopNeedMeasure holds), or else the default size, with the set axis
// overridden. Example: width 100 set, height unset and no children give (100, default height).
SVec2 SWidget::measure() {
    m_measuring = true;
    const SWidget_Style* style = getStyle();
    const bool widthSet = style != nullptr && IsSet(style->getWidth());
    const bool heightSet = style != nullptr && IsSet(style->getHeight());
    SVec2 desired = m_desired_size;
    if (!widthSet || !heightSet) {
        desired = (!m_children.empty() || isTopNeedMeasure()) ? onMeasure(m_children) : getDefaultDesiredSize();
    }
    if (widthSet) {
        desired.x = style->getWidth();
    }
    if (heightSet) {
        desired.y = style->getHeight();
    }
    m_measuring = false;
    m_desired_size = desired;
    return desired;
}

// Layout scale multiplies down the tree: a parent at 2 and an own scale of 1.5 give 3.
void SWidget::arrange() {
    m_arranging = true;
    m_geometry.m_layout_scale =
        m_parent != nullptr ? m_parent->m_geometry.m_layout_scale * m_layout_scale : m_layout_scale;
    onArrange(m_children);
    updateAbsolutePosition();
    m_arranging = false;
}

void SWidget::updateAbsolutePosition() {
    m_geometry.m_absolute_position = computeAbsolutePosition();
}

void SWidget::updateGeometry() {
    SGuiContext* context = rootContext();
    if (context == nullptr) {
        return; // not under a window: the last geometry stays
    }
    SGeometry& g = m_geometry;
    const SWidget_Style* style = getStyle();
    const float scale = g.m_layout_scale;
    updateAbsolutePosition();
    const SVec2 position = g.m_absolute_position;
    // The first perspective widget is inherited, so only the outermost perspective in a chain
    // builds a projection.
    m_first_perspective_widget = m_parent != nullptr ? m_parent->m_first_perspective_widget : nullptr;

    const SVec2 surface = context->getGraphicsSize();
    // The viewport is the root's size times its layout scale. The origin is the position plus size
    // times the origin fractions, scaled. Example: position (10,20), size (100,50), fractions
    // (0.5,0.5) and scale 1 give (60,45).
    if (style != nullptr && style->getPerspective() > 0.0f && m_first_perspective_widget == nullptr) {
        const SWidget* root = rootWidget();
        const SVec2 viewport = root->m_geometry.m_size * SVec2(root->m_geometry.m_layout_scale);
        const SVec2 origin((position.x + g.m_size.x * style->getPerspectiveOrigin().x) * scale,
                           (position.y + g.m_size.y * style->getPerspectiveOrigin().y) * scale);
        const SMatrix4x4 perspective = PerspectiveMatrix(style->getPerspective() * scale, origin, viewport);
        if (g.m_render_projection == nullptr) {
            g.m_render_projection = std::make_unique<SMatrix4x4>(perspective);
        } else {
            *g.m_render_projection = perspective;
        }
        m_first_perspective_widget = this;
        g.m_render_projection_source = this;
    } else if (m_parent != nullptr) {
        // A perspective inside a perspective uses the outer one.
        g.m_render_projection.reset();
        g.m_render_projection_source = m_parent->m_geometry.m_render_projection_source;
    } else {
        // A root without perspective projects orthographically over the graphics surface, with
        // depths 0 to 65536.
        const SMatrix4x4 flat = SMatrix4x4::OrthographicOffCenterLH(0.0f, 0.0f, surface.x, -surface.y, 0.0f, 65536.0f);
        if (g.m_render_projection == nullptr) {
            g.m_render_projection = std::make_unique<SMatrix4x4>(flat);
        } else {
            *g.m_render_projection = flat;
        }
        g.m_render_projection_source = this;
    }

    // Once built, the matrix is recomputed even after the style's transform is gone, so a
    // transform animated back to none is written out instead of left stale.
    if (style != nullptr && (style->getRenderTransform().hasTransform() || g.m_render_transform != nullptr) &&
        drawsOwnPose()) {
        const SRenderTransform& t = style->getRenderTransform();
        const SVec3 pivot(position.x * scale + g.m_size.x * scale * t.m_pivot.x,
                          position.y * scale + g.m_size.y * scale * t.m_pivot.y, 0.0f);
        const SMatrix4x4& base =
            m_parent != nullptr ? m_parent->m_geometry.getRenderTransformMatrix() : SGeometry::SharedIdentity();
        // Right to left: move the pivot to the origin, scale, rotate about Z, then Y, then X, move
        // back, translate, and apply the parent's matrix.
        const SMatrix4x4 own = base * SMatrix4x4::Translation3D(t.m_translation) * SMatrix4x4::Translation3D(pivot) *
                               SMatrix4x4::RotationX(t.m_rotation.roll) * SMatrix4x4::RotationY(t.m_rotation.pitch) *
                               SMatrix4x4::RotationZ(t.m_rotation.yaw) * SMatrix4x4::Scale3D(t.m_scale) *
                               SMatrix4x4::Translation3D(-pivot);
        if (g.m_render_transform == nullptr) {
            g.m_render_transform = std::make_unique<SMatrix4x4>(own);
        } else {
            *g.m_render_transform = own;
        }
        g.m_render_transform_source = this;
    } else {
        // Without its own matrix, the widget points at the nearest ancestor that built one.
        g.m_render_transform_source = m_parent != nullptr ? m_parent->m_geometry.m_render_transform_source : nullptr;
    }

    const SRectF rect = g.getPixelRect();
    const SMatrix4x4& transform = g.getRenderTransformMatrix();
    // Under a transform, the bound box encloses the four projected corners; otherwise it is the
    // pixel rect.
    if (transform != SGeometry::SharedIdentity()) {
        const SMatrix4x4& projection = g.getRenderProjectionMatrix();
        const SVec3 corners[4] = {SVec3(rect.left, rect.top, 0.0f), SVec3(rect.right, rect.top, 0.0f),
                                  SVec3(rect.left, rect.bottom, 0.0f), SVec3(rect.right, rect.bottom, 0.0f)};
        SRectF box(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
        for (const SVec3& corner : corners) {
            const SVec2 p = SGeometry::Project(corner, transform, context->getViewMatrix(), projection, surface);
            box.left = std::min(box.left, p.x);
            box.top = std::min(box.top, p.y);
            box.right = std::max(box.right, p.x);
            box.bottom = std::max(box.bottom, p.y);
        }
        g.m_bound_box = box;
    } else {
        g.m_bound_box = rect;
    }

    // Cleared here and set by each child with a positive z order, so it holds only after the
    // children's geometry has been updated.
    m_has_z_ordered_children = false;
    if (m_parent != nullptr && style != nullptr && style->getZOrder() > 0) {
        m_parent->m_has_z_ordered_children = true;
    }
}

// True as soon as this widget or any ancestor with a style does not fill along the direction.
bool SWidget::isFloating(ELayoutDir direction) const {
    for (const SWidget* widget = this; widget != nullptr; widget = widget->m_parent) {
        const SWidget_Style* style = widget->getStyle();
        if (style == nullptr) {
            continue;
        }
        const bool fills = direction == ELayoutDir::Horizontal ? style->getHAlign() == EHAlign::Fill
                                                               : style->getVAlign() == EVAlign::Fill;
        if (!fills) {
            return true;
        }
    }
    return false;
}

// Without a transform this is a half-open rect test, inclusive at the left and top. With one, the
// pixel is unprojected at two depths, and the line through them is tested against the rect's two
// triangles.
bool SWidget::hitTest(SGuiContext* context, const SVec2& pixels) const {
    const SGeometry& g = m_geometry;
    const SRectF r = g.getPixelRect();
    const SMatrix4x4& transform = g.getRenderTransformMatrix();
    if (transform == SGeometry::SharedIdentity()) {
        return r.left <= pixels.x && pixels.x < r.right && r.top <= pixels.y && pixels.y < r.bottom;
    }
    if (context == nullptr) {
        return false;
    }
    const SVec2 viewport = context->getGraphicsSize();
    const SMatrix4x4& view = context->getViewMatrix();
    const SMatrix4x4& projection = g.getRenderProjectionMatrix();
    const SVec3 nearPoint = SGeometry::Unproject(pixels, 0.0f, transform, view, projection, viewport);
    const SVec3 farPoint = SGeometry::Unproject(pixels, 0.5f, transform, view, projection, viewport);
    const SVec3 direction = (nearPoint - farPoint).normalize(1e-8f);
    const SVec3 a(r.left, r.top, 0.0f);
    const SVec3 b(r.right, r.top, 0.0f);
    const SVec3 c(r.right, r.bottom, 0.0f);
    const SVec3 d(r.left, r.bottom, 0.0f);
    return LineHitsTriangle(nearPoint, direction, a, b, c) || LineHitsTriangle(nearPoint, direction, c, d, a);
}

} // namespace Orv

// ---- painting ---------------------------------------------------------------------------------------

namespace Orv {

namespace {

// Left and top the smallest positive normal float, right and bottom the largest: clips nothing.
const SRectF kUnboundedClip(FLT_MIN, FLT_MIN, FLT_MAX, FLT_MAX);

bool HasRadius(const SRectCornerF& radii) {
    return radii.top_left != 0.0f || radii.top_right != 0.0f || radii.bottom_left != 0.0f || radii.bottom_right != 0.0f;
}

// Rounded half away from zero and kept inside what a scissor rectangle can hold, so that the unbounded
// clip becomes a scissor that admits the whole target.
int32_t ScissorEdge(float value) {
    constexpr float kLimit = 1073741824.0f; // 2^30
    // Example: 3.5 becomes 4, -2.5 becomes -3, and FLT_MAX becomes 2^30.
    return static_cast<int32_t>(std::round(std::clamp(value, -kLimit, kLimit)));
}

// Only these three visibilities paint the widget itself.
bool IsPainted(EVisibility visibility) {
    return visibility == EVisibility::Visible || visibility == EVisibility::HitTestInvisible ||
           visibility == EVisibility::HitTestInvisibleSelf;
}

SColorF Multiply(const SColorF& a, const SColorF& b) {
    return SColorF(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

} // namespace

// Called before the own paint and again after the children, whose paints changed these settings.
void SWidget::applyPaintState(SGraphics* graphics) const {
    graphics->setDpi(m_geometry.m_layout_scale);
    graphics->setModelMatrix(m_geometry.getRenderTransformMatrix());
    graphics->setProjectionMatrix(m_geometry.getRenderProjectionMatrix());
    graphics->setPositionOffset(SVec3(m_geometry.m_absolute_position.x, m_geometry.m_absolute_position.y, 0.0f));
}

void SWidget::updatePaintState(bool popupPass) {
    const SWidget_Style* style = getStyle();
    if (m_parent != nullptr && !popupPass) {
        // A clipping child intersects its pixel rect with the parent's clip, and an empty result
        // keeps zero size instead of inverting. Example: own rect (0,0,100,100) in clip
        // (50,50,80,200) gives (50,50,80,100).
        if (style->getClip() != EClipType::NoClip) {
            const SRectF own = m_geometry.getPixelRect();
            const SRectF& outer = m_parent->m_clip_rect;
            SRectF clip(std::max(own.left, outer.left), std::max(own.top, outer.top), std::min(own.right, outer.right),
                        std::min(own.bottom, outer.bottom));
            clip.right = std::max(clip.right, clip.left);
            clip.bottom = std::max(clip.bottom, clip.top);
            m_clip_rect = clip;
            m_clip_owner = this;
        } else {
            m_clip_rect = m_parent->m_clip_rect;
            m_clip_owner = m_parent->m_clip_owner;
        }
    } else {
        m_clip_rect = kUnboundedClip;
        m_clip_owner = popupPass ? nullptr : this;
    }

    // A widget's overlay colour tints its descendants, not itself.
    const SColorF opacity(1.0f, 1.0f, 1.0f, drawsOwnPose() ? style->getOpacity() : 1.0f);
    if (m_parent != nullptr) {
        const SWidget_Style* parentStyle = m_parent->getStyle();
        const SColorF overlay =
            parentStyle != nullptr ? SColorChart::DeRef(parentStyle->getOverlayColor()) : SColorF::White;
        // Example: parent effective alpha 0.5, a white overlay and opacity 0.8 give alpha 0.4.
        m_effective_color = Multiply(Multiply(m_parent->m_effective_color, overlay), opacity);
    } else {
        m_effective_color = opacity;
    }
    // Disabled anywhere above means disabled in the tree.
    m_enabled_in_tree = style->getEnabled() && (m_parent == nullptr || m_parent->m_enabled_in_tree);
}

SRect SWidget::getMaskFreeInterior() const {
    const SWidget_Style* style = getStyle();
    // Only an untransformed, clip-to-bounds child with a rounded radius has an interior. Example:
    // pixel rect (0,0,200,100) with radius 10 at scale 1 gives (2,12,198,88).
    if (style == nullptr || style->getClip() != EClipType::ClipToBounds || m_parent == nullptr ||
        m_geometry.getRenderTransformSource() != nullptr ||
        m_geometry.getRenderTransformMatrix() != SGeometry::SharedIdentity()) {
        return SRect();
    }
    const SRectCornerF radii = style->getClipRadius();
    if (!HasRadius(radii)) {
        return SRect();
    }
    // The rounded corners lie in the bands as high as the largest radius along the top and the bottom; the
    // anti-aliased edge and a pixel's alignment stay within two pixels of the rectangle.
    constexpr float kEdge = 2.0f;
    const float corner =
        std::max(std::max(radii.top_left, radii.top_right), std::max(radii.bottom_left, radii.bottom_right)) *
        m_geometry.getLayoutScale();
    const SRectF own = m_geometry.getPixelRect();
    const SRect inside(ScissorEdge(std::ceil(own.left + kEdge)), ScissorEdge(std::ceil(own.top + corner + kEdge)),
                       ScissorEdge(std::floor(own.right - kEdge)),
                       ScissorEdge(std::floor(own.bottom - corner - kEdge)));
    if (inside.right <= inside.left || inside.bottom <= inside.top) {
        return SRect();
    }
    return inside;
}

bool SWidget::paint(bool popupPass, SArray<SWidget*>* popups, SArray<SWidget*>* painted, SGraphics* graphics,
                    SGuiContext* context, SArray<SWidget*>* masks) {
    const SWidget_Style* style = getStyle();
    assert(style != nullptr && "only constructed widgets are painted");
    // A popup met in the normal pass is only queued for the popup pass; true reports it as
    // handled.
    if (style->getPopup() && !popupPass) {
        popups->append(this);
        return true;
    }
    const EVisibility visibility = style->getVisibility();
    if (!IsPainted(visibility) || !cullingTest(graphics)) {
        // A ChildrenOnly widget lends its children what it kept from its last own paint.
        if (visibility == EVisibility::ChildrenOnly) {
            paintChildren(popups, painted, graphics, context, masks);
        }
        return false;
    }

    const EClipType clipType = style->getClip();
    updatePaintState(popupPass);
    const SGuiApplication* application = SGuiApplication::Get();
    const bool clipping =
        clipType != EClipType::NoClip && !(application != nullptr && application->getDebugConfig().disableClipping);

    if (!context->paintsWidget(this)) {
        // Outside the part of the window this pass redraws: only the records of a paint. Nothing below a
        // clipping widget can reach the part either.
        painted->append(this);
        if (m_first_paint_pending) {
            if (isStateExist(U8String("non-init"))) {
                setState(U8String("normal"), true, false);
            }
            m_root_window = nullptr;
            m_first_paint_pending = false;
        }
        if (clipping) {
            ++context->m_paint_skip;
        }
        paintChildren(popups, painted, graphics, context, masks);
        if (clipping) {
            --context->m_paint_skip;
        }
        return true;
    }

    applyPaintState(graphics);
    // An effect is needed for any colour other than white, or when the widget is disabled in the
    // tree.
    const bool needsEffect = m_effective_color != SColorF::White || !m_enabled_in_tree;
    const SRect savedScissor = graphics->getScissor();
    const SRectCornerF radii = style->getClipRadius();
    // A transform that has come back to the identity (a finished open animation) clips as no transform does: a
    // mask would clear and redraw window-sized targets for every clipped widget in every frame.
    const bool plainRect = m_geometry.getRenderTransformMatrix() == SGeometry::SharedIdentity() && !HasRadius(radii);
    // A pass that draws only where the rounded mask lets everything through clips with the scissor alone.
    const bool maskFree = clipping && !plainRect && !popupPass && context->passLiesIn(getMaskFreeInterior());
    // Mask clipping always takes the mask path. Otherwise a scissor is enough for a plain
    // rectangle or a pass inside the mask-free interior.
    const bool scissorPath = clipping && (plainRect || maskFree) && clipType != EClipType::Mask;
    const bool maskPath = clipping && !scissorPath;
    STexture* const enclosingMask = graphics->getMaskTexture();
    uint64_t maskWritesAfterOwn = 0;
    if (scissorPath) {
        graphics->setScissor(SRect(ScissorEdge(m_clip_rect.left), ScissorEdge(m_clip_rect.top),
                                   ScissorEdge(m_clip_rect.right), ScissorEdge(m_clip_rect.bottom)));
    } else if (maskPath) {
        if (m_geometry.m_render_transform_source == nullptr && !popupPass) {
            // Nothing shows outside the mask's shape, whose anti-aliased edge reaches a pixel past the widget's
            // rectangle: the scissor keeps the mask's clear and the subtree's drawing to that rectangle.
            const SRectF own = m_geometry.getPixelRect();
            SRect bounds(ScissorEdge(std::floor(own.left)) - 2, ScissorEdge(std::floor(own.top)) - 2,
                         ScissorEdge(std::ceil(own.right)) + 2, ScissorEdge(std::ceil(own.bottom)) + 2);
            // A saved scissor with right below left or bottom above top is ignored. The result is
            // then clamped to non-negative, non-inverted bounds.
            if (savedScissor.right >= savedScissor.left && savedScissor.bottom >= savedScissor.top) {
                bounds =
                    SRect(std::max(bounds.left, savedScissor.left), std::max(bounds.top, savedScissor.top),
                          std::min(bounds.right, savedScissor.right), std::min(bounds.bottom, savedScissor.bottom));
            }
            bounds.left = std::max(bounds.left, 0);
            bounds.top = std::max(bounds.top, 0);
            bounds.right = std::max(bounds.right, bounds.left);
            bounds.bottom = std::max(bounds.bottom, bounds.top);
            graphics->setScissor(bounds);
        }
        SRenderTarget* a = context->getRenderTarget("MASK_A");
        SRenderTarget* b = context->getRenderTarget("MASK_B");
        STexture* enclosing = graphics->getMaskTexture();
        // Nested masks alternate B, A, B, ...: each is drawn under the one around it.
        SRenderTarget* target = (enclosing == nullptr || enclosing == a) ? b : a;
        const SEffect effect = graphics->getEffect();
        graphics->setRenderTarget(target);
        graphics->setEffect(SEffect());
        // The mask is drawn under the enclosing mask, except in the popup pass, which starts
        // without one.
        graphics->setMaskTexture(popupPass ? nullptr : enclosing);
        onPaintMask(graphics);
        context->noteMaskWrite();
        // The count right after this mask lets the end of paint tell whether a descendant has
        // written a mask since.
        maskWritesAfterOwn = context->getMaskWrites();
        graphics->setRenderTarget(context->getMainTarget());
        graphics->setEffect(effect);
        graphics->setMaskTexture(target);
        masks->append(this);
    }

    const SEffect savedEffect = graphics->getEffect();
    if (needsEffect) {
        SEffect effect;
        // The colour chart's disabled contrast and saturation are used, or 0.1 and 0 when no chart
        // is in use.
        if (!m_enabled_in_tree) {
            const SColorChart* chart = SColorChart::GetInUse();
            effect.m_contrast = chart != nullptr ? chart->m_DisabledContrast : 0.1f;
            effect.m_saturation = chart != nullptr ? chart->m_DisabledSaturation : 0.0f;
        }
        effect.m_overlay_color = m_effective_color;
        graphics->setEffect(effect);
    }

    painted->append(this);
    if (m_first_paint_pending) {
        // A "non-init" look is shown for one frame, then the widget animates into its normal style.
        if (isStateExist(U8String("non-init"))) {
            setState(U8String("normal"), true, false);
        }
        m_root_window = nullptr;
        m_first_paint_pending = false;
    }

    onPaint(graphics);
    paintChildren(popups, painted, graphics, context, masks);

    applyPaintState(graphics);
    if (scissorPath) {
        graphics->setScissor(SRect(0, 0, 0, 0));
    } else if (maskPath) {
        graphics->setMaskTexture(nullptr);
    }
    onAfterPaint(graphics);
    if (needsEffect) {
        graphics->setEffect(savedEffect);
    }
    if (clipping) {
        graphics->setScissor(savedScissor);
    }
    if (maskPath) {
        // Deeper masks have overwritten the two shared targets: the enclosing ones are drawn again. (A
        // scissor-clipped widget skips this: each mask-clipped descendant already rebuilt the targets after
        // itself, so a rebuild would only repeat the same drawing.) When nothing below drew a mask, this
        // widget's own went into the other target and the enclosing one is still whole in its own.
        masks->erase(masks->end() - 1, masks->end());
        // The rebuild puts the masks into B, A, B, ...: the innermost one's target is known.
        const char* const innermost = masks->size() % 2 == 1 ? "MASK_B" : "MASK_A";
        // The shortcut needs two things: no mask written since this widget's own, and the
        // enclosing mask being the target the rebuild order gives the innermost remaining mask.
        // Example: with two masks left, the innermost sits in MASK_A.
        if (!popupPass && !masks->empty() && context->getMaskWrites() == maskWritesAfterOwn &&
            enclosingMask == context->getRenderTarget(innermost)) {
            graphics->setMaskTexture(enclosingMask);
        } else {
            RebuildMasks(graphics, context, *masks);
        }
    }
    return true;
}

void SWidget::paintChildren(SArray<SWidget*>* popups, SArray<SWidget*>* painted, SGraphics* graphics,
                            SGuiContext* context, SArray<SWidget*>* masks) {
    if (!m_has_z_ordered_children) {
        // By index: a child's paint hook may add or remove children.
        for (int i = 0; i < m_children.size(); ++i) {
            m_children[static_cast<unsigned>(i)]->paint(false, popups, painted, graphics, context, masks);
        }
        return;
    }
    SArray<SWidget*> ordered;
    ordered = m_children;
    // Sorts a copy, and stable_sort keeps index order among equal z orders. Example: z orders [1,
    // 0, 1] paint indices 1, 0, 2.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](SWidget* a, SWidget* b) { return a->getStyle()->getZOrder() < b->getStyle()->getZOrder(); });
    for (SWidget* child : ordered) {
        child->paint(false, popups, painted, graphics, context, masks);
    }
}

// Redraws the masks outermost first into B, A, B, ..., each cleared to opaque black and drawn
// under the previous one, then binds the innermost one. With an empty list the mask is null.
void SWidget::RebuildMasks(SGraphics* graphics, SGuiContext* context, const SArray<SWidget*>& masks) {
    SRenderTarget* a = context->getRenderTarget("MASK_A");
    SRenderTarget* b = context->getRenderTarget("MASK_B");
    if (!masks.empty()) {
        context->noteMaskWrite();
    }
    graphics->setMaskTexture(nullptr);
    const SEffect effect = graphics->getEffect();
    graphics->setEffect(SEffect());
    SRenderTarget* previous = nullptr;
    bool toggle = false;
    for (SWidget* widget : masks) {
        SRenderTarget* target = toggle ? a : b;
        graphics->setRenderTarget(target);
        graphics->setMaskTexture(previous);
        graphics->clear(SColorF(0.0f, 0.0f, 0.0f, 1.0f));
        widget->applyPaintState(graphics);
        const SWidget_Style* style = widget->getStyle();
        const SRectCornerF radii = style != nullptr ? style->getClipRadius() : SRectCornerF(0.0f);
        const SVec3 origin(0.0f, 0.0f, 0.0f);
        if (HasRadius(radii)) {
            graphics->fillRoundRect(SBrush(SColorF::White), origin, widget->m_geometry.m_size, radii);
        } else {
            graphics->fillRect(SBrush(SColorF::White), origin, widget->m_geometry.m_size);
        }
        previous = target;
        toggle = !toggle;
    }
    graphics->setRenderTarget(context->getMainTarget());
    graphics->setEffect(effect);
    graphics->setMaskTexture(previous);
}

} // namespace Orv
