/*
 * Builds and runs the message box. onConstruct copies the message's fields from its construct
 * arguments; buildContent then lays out the icon and text above a dividing line and a row of
 * buttons chosen by ButtonTexts and ButtonWidth, and frames the default button. A button click,
 * Enter or Space, and the title-bar close button all end in finishMessage, whose m_answered flag
 * lets only the first of them pop the queue. answer then fires the result delegate and destroys
 * the window. onTick keeps the keyboard focus on the window so the keys keep reaching onKeyDown.
 */
#include "app/dialogs/UIMessageWindow.h"

#include "app/services/AppResourceManager.h"
#include "app/ui/UIDividingLine.h"
#include "app/ui/WindowLook.h"
#include "orvapp/application/SApplication.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/STextEditBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SButton_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/style/STextEditBox_Style.h"
#include "orvgui/style/SWindow_Style.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SKeyboardEvent.h"

#include <algorithm>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIMessageWindow, Orv::SWindow);
ORV_REFLECT_FIELDS(UIMessageWindow) {}

namespace {

// The icon file and the icon and text colours of an icon kind; no file for a kind outside 0 to 3.
struct IconLook {
    const char* file = nullptr;
    Orv::SColorF icon = Orv::SColorF::White;
    Orv::SColorF text = Orv::SColorF::White;
};

// Kinds 0 to 2 keep white text and differ only in file and icon colour, while kind 3 gives the
// icon and the text the same colour. Any other kind returns the default IconLook: a null file with
// white icon and text, and that null file is what buildContent passes on to LoadResourceSvg.
IconLook LookOf(int32_t iconKind) {
    const Orv::SColorF volume(1.0f, 0.4f, 0.4f, 1.0f);
    switch (iconKind) {
    case 0:
        return {"resources/icon_message_box_info.svg", Orv::SColorF("#88ddff"), Orv::SColorF::White};
    case 1:
        return {"resources/icon_message_box_warning.svg", Orv::SColorF("#f49f16"), Orv::SColorF::White};
    case 2:
        return {"resources/icon_message_box_error.svg", Orv::SColorF("#ff6969"), Orv::SColorF::White};
    case 3:
        return {"resources/icon_volume_warring.svg", volume, volume};
    default:
        return {};
    }
}

// buildContent frames the default button in this colour. DividerColor is white at 0.2 alpha and is
// used for the line between the content and the buttons.
const Orv::SColorF DefaultButtonFrame(0.35f, 0.54f, 0.73f, 1.0f);
const Orv::SColorF DividerColor(1.0f, 1.0f, 1.0f, 0.2f);

} // namespace

// The base defaults are set first, so the WindowLook settings for "UIMessageWindow" are applied
// over them.
void UIMessageWindow::ConstructArgs::construct() {
    Orv::SWindow::ConstructArgs::construct();
    WindowLook::Apply("UIMessageWindow", *this);
}

UIMessageWindow::UIMessageWindow() = default;

UIMessageWindow::~UIMessageWindow() = default;

UIMessageWindow::ConstructArgs UIMessageWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

// Returns a new heap object that this method does not free. It is filled with the same defaults as
// MakeConstructArgs.
Orv::SAbstractConstructArgs* UIMessageWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// Rows holds up to three texts per set, padded with null, and the loop skips the nulls. Set 4
// therefore gives three buttons and set 0 gives one. A set outside 0 to 7 returns an empty array,
// and buildContent then makes no buttons at all.
Orv::SArray<Orv::U8String> UIMessageWindow::ButtonTexts(int32_t buttonSet, int32_t iconKind) {
    static const char* const Rows[8][3] = {
        {"确定", nullptr, nullptr},          {"确定", "取消", nullptr},      {"是", "否", nullptr},
        {"解锁", "取消", nullptr},           {"是", "否", "取消"},           {"保存", "不保存", "取消"},
        {"忽略该问题", "我知道了", nullptr}, {"我知道了", nullptr, nullptr},
    };
    Orv::SArray<Orv::U8String> texts;
    if (buttonSet < 0 || buttonSet > 7) {
        return texts;
    }
    for (const char* text : Rows[buttonSet]) {
        if (text != nullptr) {
            texts.append(Orv::U8String(text));
        }
    }
    // Only set 0 with icon kind 3 is changed, and its single text becomes the text of set 7.
    // texts[0] exists here because row 0 has exactly one entry.
    if (buttonSet == 0 && iconKind == 3) {
        texts[0] = Orv::U8String("我知道了");
    }
    return texts;
}

// Sets 6 and 7 get 80 and every other value gets 60, including a set outside 0 to 7.
float UIMessageWindow::ButtonWidth(int32_t buttonSet) {
    return buttonSet == 6 || buttonSet == 7 ? 80.0f : 60.0f;
}

// m_default_button is clamped into the row. For example, a default of 5 with two buttons frames
// index 1, and a default of -1 frames index 0. The clamp only picks the framed button; onKeyDown
// still answers with m_default_button itself.
Orv::SButton* UIMessageWindow::getFramedButton() const {
    if (m_buttons.empty()) {
        return nullptr;
    }
    const int last = m_buttons.size() - 1;
    return m_buttons[static_cast<unsigned>(std::clamp(m_default_button, 0, last))];
}

// The base runs first, before buildContent adds widgets to the window. The fields are copied only
// when args are this class's ConstructArgs; otherwise the member defaults stay: icon kind 0, set
// 0, default button 0 and close result -1.
void UIMessageWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SWindow::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_text = own->m_text;
        m_icon_kind = own->m_icon_kind;
        m_button_set = own->m_button_set;
        m_default_button = own->m_default_button;
        m_result_delegate = own->m_result_delegate;
        m_close_result = own->m_close_result;
    }
    buildContent();
    // A message that may not be closed shows no close button at all.
    if (getStyle() != nullptr && !getStyle()->getAllowClose() && getCloseButton() != nullptr) {
        getCloseButton()->getStyle()->setVisibility(Orv::EVisibility::Collapsed);
    }
}

void UIMessageWindow::buildContent() {
    const IconLook look = LookOf(m_icon_kind);

    Orv::SSvgIcon::ConstructArgs iconArgs;
    Orv::ControlParts::StyleOf<Orv::SSvgIcon_Style>(iconArgs)
        .Svg(LoadResourceSvg(look.file), false)
        .Color(look.icon, false)
        .Margin(Orv::SRectF(10.0f, 0.0f, 10.0f, 0.0f), false);
    m_icon = Orv::ControlParts::Make<Orv::SSvgIcon>(iconArgs);

    Orv::STextEditBox::ConstructArgs textArgs;
    textArgs.m_text = m_text;
    auto& textStyle = Orv::ControlParts::StyleOf<Orv::STextEditBox_Style>(textArgs);
    textStyle.Color(look.text, false).MultiLine(true, false);
    textStyle.ReadOnly(true, false);
    textStyle.VAlign(Orv::EVAlign::Center, false).Margin(Orv::SRectF(5.0f, 0.0f, 10.0f, 0.0f), false);
    m_text_box = Orv::ControlParts::Make<Orv::STextEditBox>(textArgs);

    // The content row holds the icon and then the text box, and Fill lets it take the window's
    // spare room.
    Orv::SStackBox::ConstructArgs contentArgs = Orv::SHorizontalBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SStackBox_Style>(contentArgs).Margin(Orv::SRectF(10.0f), false).Fill(true, false);
    contentArgs.PushChild(0)[m_icon].PushChild(0)[m_text_box];
    Orv::SWidget* content = Orv::ControlParts::Make<Orv::SHorizontalBox>(contentArgs);

    Orv::SStackBox::ConstructArgs rowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SStackBox_Style>(rowArgs)
        .HAlign(Orv::EHAlign::Center, false)
        .Margin(Orv::SRectF(5.0f, 2.0f, 4.0f, 2.0f), false);
    // The texts depend on the set and icon kind that onConstruct has just copied. Clearing
    // m_buttons first makes getButtons and getFramedButton see only this row.
    const Orv::SArray<Orv::U8String> texts = ButtonTexts(m_button_set, m_icon_kind);
    m_buttons.clear();
    for (int i = 0; i < texts.size(); ++i) {
        Orv::SButton::ConstructArgs buttonArgs = Orv::SButton::MakeConstructArgs();
        buttonArgs.Text(texts[static_cast<unsigned>(i)]);
        // Each lambda captures its own i by value, so the delegate hears the button's place in the
        // row, with 0 for the leftmost.
        buttonArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
            this, [i](UIMessageWindow* window, const Orv::SPointerEvent&) { window->answer(i); }));
        static_cast<Orv::SWidget_Style*>(buttonArgs.style.get())
            ->Width(ButtonWidth(m_button_set), false)
            .Height(24.0f, false)
            .Margin(Orv::SRectF(2.0f), false);
        Orv::SButton* button = Orv::ControlParts::Make<Orv::SButton>(buttonArgs);
        m_buttons.append(button);
        rowArgs[button];
    }
    Orv::SWidget* row = Orv::ControlParts::Make<Orv::SHorizontalBox>(rowArgs);

    Orv::SStackBox::ConstructArgs columnArgs = Orv::SVerticalBox::MakeConstructArgs();
    UIDividingLine::ConstructArgs lineArgs = UIDividingLine::MakeConstructArgs();
    lineArgs.color = DividerColor;
    // The column holds, from top to bottom, the content row, the dividing line and the button row.
    columnArgs.PushChild(0)[content].PushChild(0)[Orv::ControlParts::Make<UIDividingLine>(lineArgs)].PushChild(0)[row];
    addWidget(Orv::ControlParts::Make<Orv::SVerticalBox>(columnArgs));

    // Framing waits until the whole row exists, because getFramedButton clamps against the row's
    // size. With no buttons, nothing is framed.
    if (Orv::SButton* framed = getFramedButton()) {
        framed->getStyle()->setBorder(Orv::SRectF(1.0f));
        framed->getStyle()->setBorderColor(DefaultButtonFrame);
    }
}

// The key answers with the default button, and the event still goes on to the base handler
// afterwards.
Orv::SEventReply UIMessageWindow::onKeyDown(const Orv::SKeyboardEvent& event) {
    if (event.m_key == Orv::SKey::Enter || event.m_key == Orv::SKey::SpaceBar) {
        answer(m_default_button);
    }
    return Orv::SControlWidget::onKeyDown(event);
}

// On each tick, the window refocuses itself if none of its descendants holds the focus. The
// isDestroyed check keeps a window that is being destroyed from taking the focus.
void UIMessageWindow::onTick(float seconds) {
    Orv::SWindow::onTick(seconds);
    Orv::SGuiApplication* application = Orv::SGuiApplication::Get();
    if (application != nullptr && !isDestroyed() && !application->hasFocusedDescendants(this)) {
        focus(false);
    }
}

// The first call pops the current message, when a queue exists, and returns true. Every later call
// returns false, so a second click, key or close does nothing.
bool UIMessageWindow::finishMessage() {
    if (m_answered) {
        return false;
    }
    m_answered = true;
    if (MessageQueue* queue = MessageQueue::Current()) {
        queue->popFront();
    }
    return true;
}

void UIMessageWindow::answer(int index) {
    // The delegate may queue messages or close windows: it runs from a copy, after the next message shows.
    const MessageDelegate result = m_result_delegate;
    if (!finishMessage()) {
        return;
    }
    // The delegate fires before destroyAll, while the window still exists. It gets the index
    // unchanged, so a key press can report an index outside the row.
    Orv::FireDelegate(result, index);
    destroyAll(false);
}

// With m_close_result at 0 or more, a close acts exactly like a click on that index. With -1, the
// queue advances and the window goes, but no delegate hears anything.
void UIMessageWindow::onCloseButtonClick() {
    if (m_close_result >= 0) {
        answer(m_close_result);
        return;
    }
    if (finishMessage()) {
        destroyAll(false);
    }
}

} // namespace Qvk
