#include "orvgui/widget/SWidget.h"

#include "orvcore/log/SConsole.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SWidgetStyleHolder.h"

#include <cassert>
#include <climits>

namespace Orv {

ORV_REFLECT_CLASS(SWidget, SDynamicObject);
ORV_REFLECT_FIELDS(SWidget) {
    ORV_FIELD(m_style, 0, "group=visual", "style");
    ORV_FIELD(m_style_classes);
    ORV_FIELD(m_children);
}

namespace {

constexpr EInvalidFlag kEverything =
    EInvalidFlag::Paint | EInvalidFlag::Layout | EInvalidFlag::Tree | EInvalidFlag::Hover;
constexpr EInvalidFlag kStructure = EInvalidFlag::Tree | EInvalidFlag::Layout | EInvalidFlag::Paint;

void Warn(const U8String& text) {
    SConsole::Get()->log(text, ELogType::Warning);
}

bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

} // namespace

SWidget::ConstructArgs::ConstructArgs() {
    style = SStyleAdaper(new SWidget_Style());
}

SWidget::ConstructArgs SWidget::MakeConstructArgs() {
    return ConstructArgs();
}

SWidget::SWidget() : m_style_holder(std::make_unique<StyleHolder>(this)) {
    m_style_classes.setGrowth(150);
    m_children.setGrowth(150);
}

SWidget::~SWidget() {
    // FIXME: delete the own style sheet once style sheets exist (none can be set before).
    assert(m_style_sheet == nullptr);
    delete m_style;
    m_style = nullptr;
    m_style_holder.reset();
}

void SWidget::construct(SAbstractConstructArgs* args) {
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
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        applyClassName(own->className);
        m_id = own->idName;
        m_user_data = own->userData;
    }
}

void SWidget::onXmlConstruct() {}

void SWidget::onConstruct_SetupChildren(SArray<SConstructProxyWidget>& children) {
    for (const SConstructProxyWidget& child : children) {
        addWidget(child.widget, INT_MAX, 0);
    }
}

void SWidget::onDestruct() {}
void SWidget::onPaint(SGraphics*) {}
void SWidget::onAfterPaint(SGraphics*) {}
void SWidget::onPaintMask(SGraphics*) {}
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
    if (m_constructed) {
        invalidate(kStructure, false);
    }
}

void SWidget::clearChildren() {
    for (SWidget* child : m_children) {
        child->onRemoveFromParent();
        child->m_parent = nullptr;
        child->m_root_window = nullptr;
    }
    m_children.clear();
    if (invalidationAllowed()) {
        if (SGuiContext* context = rootContext()) {
            context->markDirty(kEverything);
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

    SArray<SWidget*> stack;
    stack.setGrowth(500);
    stack.append(this);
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
            context->forgetWidget(widget);
        }
        if (immediate) {
            // The children are destroyed next; they must not reach back into their deleted parent.
            for (SWidget* child : widget->m_children) {
                child->m_parent = nullptr;
                child->m_root_window = nullptr;
            }
            widget->getClass()->release(widget);
        } else if (application != nullptr) {
            application->pushDeprecatedWidget(widget);
        }
    }
    if (context != nullptr) {
        // FIXME: search the front widget again, rebuild the widget list and, after a capture release, run
        // the pointer pass at once, when the context's passes exist; until then the next update does it.
        context->markDirty(EInvalidFlag::Tree | EInvalidFlag::Hover);
    }
}

bool SWidget::isTopNeedMeasure() {
    return false;
}

SVec2 SWidget::getDefaultDesiredSize() {
    const SWidget_Style* style = getStyle();
    return style != nullptr ? style->getDefaultDesiredSize() : SVec2(0.0f, 0.0f);
}

SStyle* SWidget::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SWidget_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SWidget_Style>(source);
}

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

void SWidget::onXMLVirtualElementBuilded() {}

SAbstractWindow* SWidget::asAbstractWindow() {
    return nullptr;
}

SGuiContext* SWidget::getOwnContext() const {
    return nullptr;
}

// ---- tree -------------------------------------------------------------------------------------------

void SWidget::removeFromParent() {
    if (invalidationAllowed()) {
        if (SGuiContext* context = rootContext()) {
            context->markDirty(kEverything);
        }
    }
    if (m_parent == nullptr) {
        return;
    }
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
    Warn(U8String("SWidget::removeFromParent() failed!"));
}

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

SWidget* SWidget::rootWidget() {
    SWidget* top = this;
    while (top->m_parent != nullptr) {
        top = top->m_parent;
    }
    return top;
}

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
            if (*c >= '0' && *c <= '9') {
                Warn(U8String::Format("Style class name: \"%c\" starts with a number!", *c));
            }
        }
        m_style_classes[static_cast<unsigned>(m_style_classes.size() - 1)] += *c;
    }
}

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
    m_style_holder->setLocked(lock && !name.equals(U8String("normal"), true));
    m_style_holder->forceSwitchState(name, immediate);
}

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
    invalidate(kStructure, false);
}

void SWidget::resetStyle() {
    SGuiApplication* application = SGuiApplication::Get();
    if (application == nullptr || !application->isStyleDynamicRestoreEnable()) {
        Warn(U8String("Dynamic style reset feature is not enabled!"));
    }
}

// ---- invalidation and frame work --------------------------------------------------------------------

bool SWidget::invalidationAllowed() const {
    if (!m_constructed || m_arranging || m_measuring) {
        return false;
    }
    return m_parent == nullptr || (!m_parent->m_arranging && !m_parent->m_measuring);
}

void SWidget::invalidate(EInvalidFlag flags, bool immediate) {
    if (!invalidationAllowed()) {
        return;
    }
    SGuiContext* context = rootContext();
    if (context == nullptr) {
        return;
    }
    context->markDirty(flags);
    // FIXME: with immediate, run the context's update pass here once it exists.
    (void)immediate;
}

void SWidget::tick(float seconds) {
    // FIXME: advance the style holder's running transitions first, once transitions tick.
    onTick(seconds);
}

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
