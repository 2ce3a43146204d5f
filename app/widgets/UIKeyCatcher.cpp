/*
 * Builds the key catcher's content and runs its capture. onConstruct puts the key-name label and a
 * collapsed close button inside a border frame. Pointer enter and leave show and hide the close
 * button. Gaining focus starts capture and shows a 1-unit ring; losing it stops both. While
 * capturing, a key press stores the code, relabels, reports through the delegate, and hands focus
 * back to the root window, which ends the capture.
 */
#include "app/widgets/UIKeyCatcher.h"

#include "app/services/VirtualKeyName.h"
#include "orvapp/application/SApplication.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SKeyboardEvent.h"
#include "orvgui/widget/SLabel.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIKeyCatcher, Orv::SButtonBox);
ORV_REFLECT_FIELDS(UIKeyCatcher) {}

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

void UIKeyCatcher::ConstructArgs::construct() {
    Orv::SButtonBox::ConstructArgs::construct();
    // Being focusable is what lets a click give the catcher focus and so start a capture.
    focusable = true;
    StyleOf<Orv::SButtonBox_Style>(*this)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .BackgroundColor(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.4f), false)
        .Width(40.0f, false)
        .Height(40.0f, false);
    // The hover state exists only once the base construct has run; its alpha is 0.3 against the
    // normal 0.4.
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(getState(Orv::U8String("hover")))) {
        hover->BackgroundColor(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.3f), false);
    }
}

UIKeyCatcher::UIKeyCatcher() = default;

UIKeyCatcher::~UIKeyCatcher() = default;

UIKeyCatcher::ConstructArgs UIKeyCatcher::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIKeyCatcher::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIKeyCatcher::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SButtonBox::onConstruct(args);
    // Arguments of another type leave the key at 0 and no delegate to report to.
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        m_key_captured = own->keyCaptured;
        m_key = own->key;
    }

    Orv::SSvgIcon::ConstructArgs iconArgs = Orv::SSvgIcon::MakeConstructArgs();
    Orv::SResourceManager* resources = Orv::SApplication::LastInstanceRef != nullptr
                                           ? Orv::SApplication::LastInstanceRef->getResourceManager()
                                           : nullptr;
    // Without an application or resource manager, the close button is built with an icon that has
    // no image.
    if (resources != nullptr) {
        StyleOf<Orv::SSvgIcon_Style>(iconArgs).Svg(resources->loadSvg(Orv::U8String("resources/icon_mini_close.svg")),
                                                   false);
    }
    Orv::SButtonBox::ConstructArgs closeArgs = Orv::SButtonBox::MakeConstructArgs();
    StyleOf<Orv::SButtonBox_Style>(closeArgs)
        .Width(12.0f, false)
        .Height(12.0f, false)
        .HAlign(Orv::EHAlign::Right, false)
        .VAlign(Orv::EVAlign::Top, false)
        .Margin(Orv::SRectF(0.0f), false)
        .Visibility(Orv::EVisibility::Collapsed, false);
    StyleOf<Orv::SButtonBox_Style>(closeArgs).BorderRadius(Orv::SRectCornerF(0.0f, 4.0f, 0.0f, 4.0f), false);
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(closeArgs.getState(Orv::U8String("hover")))) {
        hover->BackgroundColor(Orv::SColorF(1.0f, 0.45f, 0.45f), false);
    }
    // The click removes the whole catcher, frame and children included.
    closeArgs.m_mouse_click = [this](const Orv::SPointerEvent&) { destroyAll(false); };
    closeArgs[Make<Orv::SSvgIcon>(iconArgs)];
    m_close_button = Make<Orv::SButtonBox>(closeArgs);

    Orv::SLabel::ConstructArgs labelArgs = Orv::SLabel::MakeConstructArgs();
    labelArgs.Text(GetVirtualKeyName(m_key));
    StyleOf<Orv::SLabel_Style>(labelArgs)
        .FontSize(15, false)
        .Color(Orv::SColorF::White, false)
        .TextHAlign(Orv::ETextHAlign::Center, false)
        .TextVAlign(Orv::ETextVAlign::Center, false)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false);
    m_key_label = Make<Orv::SLabel>(labelArgs);

    Orv::SBorder::ConstructArgs frameArgs;
    StyleOf<Orv::SBorder_Style>(frameArgs)
        .BorderColor(Orv::SColorF::Aqua, false)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .Border(Orv::SRectF(0.0f), false);
    frameArgs[m_key_label];
    // Both children go into the frame; the close button's alignment places it over the label's
    // top-right corner.
    frameArgs[m_close_button];
    m_frame = Make<Orv::SBorder>(frameArgs);
    addWidget(m_frame);
}

void UIKeyCatcher::onMouseEnter() {
    Orv::SButtonBox::onMouseEnter();
    // Guarded because enter and leave events can arrive before onConstruct has made the button.
    if (m_close_button != nullptr) {
        m_close_button->getStyle()->setVisibility(Orv::EVisibility::Visible);
    }
}

void UIKeyCatcher::onMouseLeave() {
    Orv::SButtonBox::onMouseLeave();
    if (m_close_button != nullptr) {
        m_close_button->getStyle()->setVisibility(Orv::EVisibility::Collapsed);
    }
}

void UIKeyCatcher::setFrameWidth(float width) {
    if (m_frame != nullptr) {
        m_frame->getStyle()->setBorder(Orv::SRectF(width));
    }
}

void UIKeyCatcher::onFocus() {
    Orv::SButtonBox::onFocus();
    m_capturing = true;
    // An aqua ring: the next key will be taken.
    setFrameWidth(1.0f);
}

void UIKeyCatcher::onLostFocus() {
    Orv::SButtonBox::onLostFocus();
    m_capturing = false;
    setFrameWidth(0.0f);
}

Orv::SEventReply UIKeyCatcher::onKeyDown(const Orv::SKeyboardEvent& event) {
    if (!m_capturing) {
        // Without a capture, keys behave as for any button box.
        return Orv::SButtonBox::onKeyDown(event);
    }
    const uint8_t code = event.m_key.getCode();
    Orv::SConsole::Get()->log(Orv::U8String::Format("%d", static_cast<int>(code)), Orv::ELogType::Log);
    m_key = code;
    if (m_key_label != nullptr) {
        m_key_label->setText(GetVirtualKeyName(code));
    }
    // The delegate runs before focus is handed back, and its handler may destroy the catcher,
    // hence the check below.
    Orv::FireDelegate(m_key_captured, code);
    // Giving the focus back ends the capture, so a second key changes nothing.
    if (!isDestroyed()) {
        if (Orv::SAbstractWindow* root = getRootWindow()) {
            // Moving focus to the root window triggers onLostFocus here, which clears the capture
            // and the ring.
            root->focus(false);
        }
    }
    // The captured key goes no further: the window would play it or run its shortcut.
    Orv::SEventReply reply;
    reply.m_handled = true;
    return reply;
}

} // namespace Qvk
