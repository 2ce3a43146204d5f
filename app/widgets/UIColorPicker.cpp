/*
 * A colour swatch that makes a UIColorPickerWindow through the class factory on each press, hands
 * it the current colour and delegates back into the swatch, and places it against the swatch in
 * screen units. Changes made in the window come back through onWindowColorChanged, which repaints
 * and reports; the window's loss of descendant focus calls reportColor once more. setColor only
 * repaints, so a value pushed in by the owner is not echoed back through colorChanged.
 */
#include "app/widgets/UIColorPicker.h"

#include "app/widgets/UIColorPickerWindow.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SPopupWindow_Style.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/xml/SWidgetRef.h"

#include <memory>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIColorPicker, Orv::SBorder);
ORV_REFLECT_FIELDS(UIColorPicker) {}

using Orv::ControlParts::StyleOf;

void UIColorPicker::ConstructArgs::construct() {
    Orv::SBorder::ConstructArgs::construct();
    StyleOf<Orv::SBorder_Style>(*this).Border(Orv::SRectF(0.0f), false).BorderRadius(Orv::SRectCornerF(2.0f), false);
    // The hover style is looked up by name; if there is none, or it is not a border style, the
    // swatch has no hover border.
    if (auto* hover = dynamic_cast<Orv::SBorder_Style*>(getState(Orv::U8String("hover")))) {
        hover->Border(Orv::SRectF(1.0f), false).BorderColor(Orv::SColorF::White, false);
    }
}

UIColorPicker::UIColorPicker() = default;

UIColorPicker::~UIColorPicker() = default;

UIColorPicker::ConstructArgs UIColorPicker::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIColorPicker::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIColorPicker::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SBorder::onConstruct(args);
    // Args of another type keep the white default and an empty delegate.
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        m_color = own->color;
        m_color_changed = own->colorChanged;
    }
    // The swatch's fill is its background colour, so the style is set after the base construction.
    getStyle()->setBackgroundColor(m_color);
}

void UIColorPicker::setColor(const Orv::SColorF& color) {
    m_color = color;
    getStyle()->setBackgroundColor(color);
}

void UIColorPicker::reportColor() {
    Orv::FireDelegate(m_color_changed, m_color);
}

void UIColorPicker::onWindowColorChanged(const Orv::SColorF& color) {
    setColor(color);
    reportColor();
}

Orv::SEventReply UIColorPicker::onMouseDown(const Orv::SPointerEvent& event) {
    // The press is reported handled even when no pop-up can be made.
    Orv::SBorder::onMouseDown(event);
    Orv::SEventReply reply;
    reply.m_handled = true;
    Orv::SGuiApplication* application = Orv::SGuiApplication::Get();
    Orv::SClass* windowClass = Orv::SClassFactory::GetClass("UIColorPickerWindow");
    // A missing class or one that is not a UIColorPickerWindow leaves window null.
    auto* window = windowClass != nullptr ? dynamic_cast<UIColorPickerWindow*>(windowClass->newInstance()) : nullptr;
    if (application == nullptr || window == nullptr) {
        // Deleting covers a window that was made while the application is missing.
        delete window;
        return reply;
    }
    // The args are freed on return; newConstructArgs has already run construct on them, so the
    // fields below replace its defaults.
    std::unique_ptr<Orv::SAbstractConstructArgs> made(window->newConstructArgs());
    auto* args = dynamic_cast<UIColorPickerWindow::ConstructArgs*>(made.get());
    // The pop-up may outlive the swatch: it reaches it only while it is there.
    args->color = m_color;
    // The colour delegate and lostDescendantFocus are the only ways the window calls back into the
    // swatch.
    args->colorChanged = UIColorPickerWindow::ColorChangedDelegate(this, &UIColorPicker::onWindowColorChanged);
    args->picker = this;
    args->parentWindow = getRootWindow();
    args->focusable = true;
    args->lostDescendantFocus = Orv::SDelegate<void()>(this, &UIColorPicker::reportColor);
    window->construct(args);

    // The anchor in screen units, from the pixel rectangle so that scaled windows anchor where the swatch
    // shows; the pop-up's see-through margin is taken off so that its panel meets the swatch.
    const float dpi = application->getDpi() > 0.0f ? application->getDpi() : 1.0f;
    // Example: at DPI 2 a swatch at pixel (100, 40), 40 by 20 pixels, anchors at (50, 20) in its
    // window with size 20 by 10.
    const Orv::SRectF pixels = getGeometry().getPixelRect();
    Orv::SVec2 anchor(pixels.left / dpi, pixels.top / dpi);
    if (Orv::SAbstractWindow* root = getRootWindow()) {
        anchor = anchor + root->getPosition();
    }
    if (const Orv::SWindow_Style* style = window->getStyle()) {
        const Orv::SRectF margin = style->getBackgroundMargin();
        // Subtracting the margin moves the window up and left so its visible panel, not its
        // transparent edge, lines up with the swatch.
        anchor = anchor - Orv::SVec2(margin.left, margin.top);
    }
    const Orv::SVec2 anchorSize((pixels.right - pixels.left) / dpi, (pixels.bottom - pixels.top) / dpi);
    application->popupWindow(window, anchor, anchorSize, Orv::EWindowPopupDirection::BelowLeft);
    return reply;
}

} // namespace Qvk
