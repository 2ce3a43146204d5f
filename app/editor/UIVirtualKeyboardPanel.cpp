/*
 * Builds and runs the virtual keyboard panel: a clipped row of a left column (binding-edit button
 * and computer-keyboard playing switch), the scrollable keyboard with the binding-edit frame laid
 * over it, and a transpose column. Transpose, the playing switch and the computer-key bindings all
 * live in the program's user config; each handler changes that config, saves it where shown and
 * asks the keyboard to repaint. Binding edits run in a fixed order: toggleBindingEditMode turns
 * the mode on, the keyboard calls beginEditKey for a pressed key, and endEditKey either drops the
 * catchers' keys or writes them into the binding table. Bindings can also be reset to defaults,
 * exported to a file or imported from a file of "code,note" entries separated by semicolons.
 */
#include "app/editor/UIVirtualKeyboardPanel.h"

#include "app/editor/UIVirtualKeyboard.h"
#include "app/services/AppResourceManager.h"
#include "app/services/ProgramHost.h"
#include "app/ui/UiParts.h"
#include "app/widgets/UIKeyCatcher.h"
#include "orvcore/io/SFileReadStream.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SEffectView.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/STextEditBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SAbstractSpinBox_Style.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SEffectView_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SScrollBox_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/style/STextEditBox_Style.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SBox.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/files/ProjectFileSaver.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Qvk {

// Registers the panel with reflection as an SControlWidget; it declares no reflected fields.
ORV_REFLECT_CLASS_RECORD(UIVirtualKeyboardPanel, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UIVirtualKeyboardPanel) {}

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

namespace {

// File-dialog filter in "description|pattern|" form, shared by export and import, limited to the
// qvvk extension.
const Orv::U8String BindingFileFilter("虚拟MIDI键盘按键配置文件(*.qvvk)|*.qvvk|");

// Null while there is no ProgramHost; every caller checks for that, so the panel still builds and
// runs without a user config.
UserConfig* Preferences() {
    ProgramHost* application = ProgramHost::Get();
    return application != nullptr ? &application->getUserConfig() : nullptr;
}

// Does nothing without a user config.
void SavePreferences() {
    if (UserConfig* preferences = Preferences()) {
        preferences->save();
    }
}

void ShowError(const char* text) {
    if (ProgramHost* application = ProgramHost::Get()) {
        application->showMessage(Orv::U8String("Error"), Orv::U8String(text), 2, 0);
    }
}

// Null when the args have no "hover" state or it is not a button style; callers then skip the
// hover colour.
Orv::SButtonBox_Style* HoverOf(Orv::SButtonBox::ConstructArgs& args) {
    return dynamic_cast<Orv::SButtonBox_Style*>(args.getState(Orv::U8String("hover")));
}

// The icon buttons: square corners, transparent, a faint white in "hover".
Orv::SButtonBox::ConstructArgs FlatButtonLook() {
    Orv::SButtonBox::ConstructArgs args = Orv::SButtonBox::MakeConstructArgs();
    StyleOf<Orv::SButtonBox_Style>(args)
        .BorderRadius(Orv::SRectCornerF(0.0f), false)
        .BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.0f), false);
    if (Orv::SButtonBox_Style* hover = HoverOf(args)) {
        hover->BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.1f), false);
    }
    return args;
}

// A rounded button on translucent black holding a centred label.
Orv::SButtonBox::ConstructArgs TextButtonLook(const char* text, float hoverAlpha, uint16_t fontSize) {
    Orv::SButtonBox::ConstructArgs args = Orv::SButtonBox::MakeConstructArgs();
    StyleOf<Orv::SButtonBox_Style>(args)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .BackgroundColor(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.3f), false);
    if (Orv::SButtonBox_Style* hover = HoverOf(args)) {
        hover->BackgroundColor(Orv::SColorF(0.0f, 0.0f, 0.0f, hoverAlpha), false);
    }
    Orv::SLabel::ConstructArgs labelArgs = Orv::SLabel::MakeConstructArgs();
    labelArgs.Text(Orv::U8String(text));
    auto& labelStyle = StyleOf<Orv::SLabel_Style>(labelArgs);
    labelStyle.HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false)
        .Margin(Orv::SRectF(10.0f, 2.0f, 10.0f, 2.0f), false);
    // A font size of 0 keeps the label's default size.
    if (fontSize != 0) {
        labelStyle.FontSize(fontSize, false);
    }
    args[Make<Orv::SLabel>(labelArgs)];
    return args;
}

// Accepts only plain decimal digits in [begin, end): no sign, spaces or empty range. At most 9
// digits are allowed, so the value is at most 999,999,999 and cannot overflow a 32-bit long. On
// failure `value` may hold a partial number.
bool ReadNumber(const std::string& text, size_t begin, size_t end, long& value) {
    if (begin >= end || end - begin > 9) {
        return false;
    }
    value = 0;
    for (size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

UIVirtualKeyboardPanel::ConstructArgs::ConstructArgs() = default;

UIVirtualKeyboardPanel::UIVirtualKeyboardPanel() = default;

UIVirtualKeyboardPanel::~UIVirtualKeyboardPanel() = default;

UIVirtualKeyboardPanel::ConstructArgs UIVirtualKeyboardPanel::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIVirtualKeyboardPanel::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// The three columns are built before the closing state lines, which use editButtonBorder and
// playToggleBar created by buildLeftColumn.
void UIVirtualKeyboardPanel::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SControlWidget::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        editor = own->editor;
    }
    Orv::SStackBox::ConstructArgs rowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(rowArgs).Fill(true, false);
    rowArgs[buildLeftColumn()];
    rowArgs[buildKeyboardArea()];
    rowArgs[buildTransposeColumn()];

    // The row is wrapped in a box that clips it to rounded corners with a 4-unit side margin.
    Orv::SBox::ConstructArgs clipArgs = Orv::SBox::MakeConstructArgs();
    StyleOf<Orv::SBox_Style>(clipArgs)
        .Clip(Orv::EClipType::ClipToBounds, false)
        .ClipRadius(Orv::SRectCornerF(4.0f), false)
        .Margin(Orv::SRectF(4.0f, 0.0f, 4.0f, 0.0f), false);
    clipArgs[Make<Orv::SHorizontalBox>(rowArgs)];
    addWidget(Make<Orv::SBox>(clipArgs));

    // Without a user config the playing switch starts off and the edit button disabled, the same
    // state toggleKeyboardPlaying sets when playing is off.
    const UserConfig* preferences = Preferences();
    const bool playing = preferences != nullptr && preferences->virtualKeyboardOverlay;
    editButtonBorder->getStyle()->setEnabled(playing);
    playToggleBar->setState(Orv::U8String(playing ? "selected" : "normal"), true, false);
}

// The edit button sits at the top and the playing switch at the bottom of one overlay box, which
// stacks its children.
Orv::SWidget* UIVirtualKeyboardPanel::buildLeftColumn() {
    Orv::SButtonBox::ConstructArgs editArgs = FlatButtonLook();
    StyleOf<Orv::SButtonBox_Style>(editArgs).Height(20.0f, false);
    // The click delegate binds this panel; the lambda captures nothing and reaches the panel only
    // through its argument.
    editArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UIVirtualKeyboardPanel* panel, const Orv::SPointerEvent&) { panel->toggleBindingEditMode(); }));
    editIcon = UiParts::MakeIcon("resources/icon_vmidk_edit.svg");
    editArgs[editIcon];
    m_edit_button = Make<Orv::SButtonBox>(editArgs);

    Orv::SBorder::ConstructArgs editBorderArgs = Orv::SBorder::MakeConstructArgs();
    StyleOf<Orv::SBorder_Style>(editBorderArgs)
        .BorderRadius(Orv::SRectCornerF(4.0f, 0.0f, 4.0f, 0.0f), false)
        .Border(Orv::SRectF(0.0f), false)
        .BackgroundColor(Orv::SColorF::Transparent, false)
        .VAlign(Orv::EVAlign::Top, false);
    editBorderArgs[m_edit_button];
    editButtonBorder = Make<Orv::SBorder>(editBorderArgs);

    Orv::SBorder::ConstructArgs barArgs = Orv::SBorder::MakeConstructArgs();
    StyleOf<Orv::SBorder_Style>(barArgs)
        .Border(Orv::SRectF(0.0f), false)
        .BorderRadius(Orv::SRectCornerF(10.0f), false)
        .BackgroundColor(Orv::SColorF::Gray, false)
        .Cursor(Orv::EWidgetCursor::Hand, false)
        .Margin(Orv::SRectF(4.0f), false)
        .Height(3.0f, false);
    // The bar shows aqua in its "selected" state, which onConstruct and toggleKeyboardPlaying set
    // while playing is on.
    if (auto* selected = dynamic_cast<Orv::SBorder_Style*>(barArgs.getState(Orv::U8String("selected")))) {
        selected->BackgroundColor(Orv::SColorF::Aqua, false);
    }
    playToggleBar = Make<Orv::SBorder>(barArgs);

    Orv::SButtonBox::ConstructArgs switchArgs = Orv::SButtonBox::MakeConstructArgs();
    switchArgs.toolTip = Orv::U8String("是否启用键盘弹奏");
    StyleOf<Orv::SButtonBox_Style>(switchArgs)
        .BackgroundColor(Orv::SColorF::Transparent, false)
        .Cursor(Orv::EWidgetCursor::Hand, false)
        .VAlign(Orv::EVAlign::Bottom, false);
    if (Orv::SButtonBox_Style* hover = HoverOf(switchArgs)) {
        hover->BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.1f), false);
    }
    switchArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UIVirtualKeyboardPanel* panel, const Orv::SPointerEvent&) { panel->toggleKeyboardPlaying(); }));
    switchArgs[playToggleBar];
    m_play_switch = Make<Orv::SButtonBox>(switchArgs);

    Orv::SBox::ConstructArgs boxArgs = Orv::SBox::MakeConstructArgs();
    boxArgs[editButtonBorder];
    boxArgs[m_play_switch];

    Orv::SBorder::ConstructArgs columnArgs = Orv::SBorder::MakeConstructArgs();
    StyleOf<Orv::SBorder_Style>(columnArgs)
        .Border(Orv::SRectF(0.0f), false)
        .BackgroundColor(UiParts::ChartColor("Button.Background"), false)
        .Width(24.0f, false);
    columnArgs[Make<Orv::SBox>(boxArgs)];
    return Make<Orv::SBorder>(columnArgs);
}

// The keyboard has a fixed width of 1650 and is wider than most views, so it sits in a horizontal
// scroll box; onLayoutUpdated sets the first scroll position.
Orv::SWidget* UIVirtualKeyboardPanel::buildKeyboardArea() {
    UIVirtualKeyboard::ConstructArgs keyboardArgs = UIVirtualKeyboard::MakeConstructArgs();
    keyboardArgs.panel = this;
    StyleOf<Orv::SControlWidget_Style>(keyboardArgs).Width(1650.0f, false);
    m_keyboard = Make<UIVirtualKeyboard>(keyboardArgs);

    Orv::SScrollBox::ConstructArgs scrollArgs = Orv::SScrollBox::MakeConstructArgs();
    // Drag scrolling is turned off, so a drag across the keys is not taken as a scroll.
    scrollArgs.ScrollDirection(Orv::SScrollBox::ScrollHorizontal).DragScroll(false);
    StyleOf<Orv::SScrollBox_Style>(scrollArgs)
        .HAlign(Orv::EHAlign::Center, false)
        .Margin(Orv::SRectF(1.0f, 0.0f, 1.0f, 0.0f), false);
    scrollArgs[m_keyboard];
    keyboardScroll = Make<Orv::SScrollBox>(scrollArgs);

    Orv::SBorder::ConstructArgs areaArgs = Orv::SBorder::MakeConstructArgs();
    StyleOf<Orv::SBorder_Style>(areaArgs)
        .Border(Orv::SRectF(0.0f), false)
        .BackgroundColor(Orv::SColorF("#1c1d21"), false)
        .Fill(true, false);
    // The edit frame is stacked over the scroll box; it stays collapsed until binding-edit mode
    // shows it.
    Orv::SBox::ConstructArgs layersArgs = Orv::SBox::MakeConstructArgs();
    layersArgs[keyboardScroll];
    layersArgs[buildEditFrame()];
    areaArgs[Make<Orv::SBox>(layersArgs)];
    return Make<Orv::SBorder>(areaArgs);
}

Orv::SWidget* UIVirtualKeyboardPanel::buildEditFrame() {
    // Each text button's click calls `action` with this panel; `action` must match the button
    // box's click delegate signature.
    const auto makeTextButton = [this](const char* text, float hoverAlpha, uint16_t fontSize, auto action) {
        Orv::SButtonBox::ConstructArgs args = TextButtonLook(text, hoverAlpha, fontSize);
        args.MouseClick(Orv::SButtonBox::ClickDelegate(this, action));
        return args;
    };
    // Tools row: reset, export, import, and the mode's notice on the right.
    Orv::SStackBox::ConstructArgs toolsArgs = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(toolsArgs)
        .HAlign(Orv::EHAlign::Left, false)
        .VAlign(Orv::EVAlign::Top, false)
        .Margin(Orv::SRectF(4.0f), false);
    // Adds each button to the tools row as it is made and also returns it, so the panel can keep a
    // pointer to it.
    const auto toolButton = [&](const char* text, auto action) {
        Orv::SButtonBox::ConstructArgs args = makeTextButton(text, 0.5f, 0, action);
        StyleOf<Orv::SButtonBox_Style>(args).Margin(Orv::SRectF(4.0f, 0.0f, 0.0f, 0.0f), false);
        Orv::SButtonBox* button = Make<Orv::SButtonBox>(args);
        toolsArgs[button];
        return button;
    };
    m_reset_button =
        toolButton("重置", [](UIVirtualKeyboardPanel* panel, const Orv::SPointerEvent&) { panel->resetBindings(); });
    m_export_button =
        toolButton("导出", [](UIVirtualKeyboardPanel* panel, const Orv::SPointerEvent&) { panel->exportBindings(); });
    m_import_button =
        toolButton("导入", [](UIVirtualKeyboardPanel* panel, const Orv::SPointerEvent&) { panel->importBindings(); });
    Orv::SLabel::ConstructArgs noticeArgs = Orv::SLabel::MakeConstructArgs();
    noticeArgs.Text(Orv::U8String("正在进行按键编辑"));
    StyleOf<Orv::SLabel_Style>(noticeArgs)
        .Color(Orv::SColorF::Aqua, false)
        .FontSize(13, false)
        .HAlign(Orv::EHAlign::Right, false)
        .Margin(Orv::SRectF(0.0f, 2.0f, 8.0f, 0.0f), false);
    Orv::SBox::ConstructArgs toolsBoxArgs = Orv::SBox::MakeConstructArgs();
    toolsBoxArgs[Make<Orv::SHorizontalBox>(toolsArgs)];
    toolsBoxArgs[Make<Orv::SLabel>(noticeArgs)];

    // The edit bar: title, the catchers with the add button, cancel and confirm.
    Orv::SLabel::ConstructArgs titleArgs = Orv::SLabel::MakeConstructArgs();
    titleArgs.Text(Orv::U8String("正在编辑"));
    StyleOf<Orv::SLabel_Style>(titleArgs)
        .Color(Orv::SColorF::Black, false)
        .FontSize(13, false)
        .Margin(Orv::SRectF(10.0f, 0.0f, 0.0f, 0.0f), false);
    editTitle = Make<Orv::SLabel>(titleArgs);

    Orv::SStackBox::ConstructArgs catcherRowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    catcherRow = Make<Orv::SHorizontalBox>(catcherRowArgs);
    Orv::SButtonBox::ConstructArgs addArgs = Orv::SButtonBox::MakeConstructArgs();
    StyleOf<Orv::SButtonBox_Style>(addArgs)
        .BorderRadius(Orv::SRectCornerF(100.0f), false)
        .BackgroundColor(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.3f), false)
        .Width(30.0f, false)
        .Height(30.0f, false)
        .VAlign(Orv::EVAlign::Center, false)
        .Margin(Orv::SRectF(4.0f), false);
    if (Orv::SButtonBox_Style* hover = HoverOf(addArgs)) {
        hover->BackgroundColor(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.25f), false);
    }
    addArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UIVirtualKeyboardPanel* panel, const Orv::SPointerEvent&) { panel->addKeyCatcher(0); }));
    addArgs[UiParts::MakeIcon("resources/icon_addition.svg")];
    m_add_button = Make<Orv::SButtonBox>(addArgs);
    Orv::SStackBox::ConstructArgs catchersArgs = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(catchersArgs).HAlign(Orv::EHAlign::Center, false).VAlign(Orv::EVAlign::Center, false);
    catchersArgs[catcherRow];
    catchersArgs[m_add_button];

    Orv::SButtonBox::ConstructArgs cancelArgs = makeTextButton(
        "取消", 0.25f, 13, [](UIVirtualKeyboardPanel* panel, const Orv::SPointerEvent&) { panel->endEditKey(false); });
    StyleOf<Orv::SButtonBox_Style>(cancelArgs)
        .HAlign(Orv::EHAlign::Right, false)
        .VAlign(Orv::EVAlign::Center, false)
        .Margin(Orv::SRectF(0.0f, 2.0f, 0.0f, 0.0f), false);
    m_cancel_button = Make<Orv::SButtonBox>(cancelArgs);
    Orv::SButtonBox::ConstructArgs confirmArgs = makeTextButton(
        "确认", 0.25f, 13, [](UIVirtualKeyboardPanel* panel, const Orv::SPointerEvent&) { panel->endEditKey(true); });
    StyleOf<Orv::SButtonBox_Style>(confirmArgs).HAlign(Orv::EHAlign::Right, false).VAlign(Orv::EVAlign::Center, false);
    m_confirm_button = Make<Orv::SButtonBox>(confirmArgs);
    Orv::SStackBox::ConstructArgs answerArgs = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(answerArgs)
        .Width(80.0f, false)
        .HAlign(Orv::EHAlign::Right, false)
        .VAlign(Orv::EVAlign::Center, false)
        .Margin(Orv::SRectF(0.0f, 0.0f, 10.0f, 0.0f), false);
    answerArgs[m_cancel_button];
    answerArgs[m_confirm_button];

    Orv::SEffectView::ConstructArgs effectArgs = Orv::SEffectView::MakeConstructArgs();
    StyleOf<Orv::SEffectView_Style>(effectArgs)
        .Blur(0.3f, false)
        .BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.5f), false);
    effectArgs[editTitle];
    effectArgs[Make<Orv::SHorizontalBox>(catchersArgs)];
    effectArgs[Make<Orv::SVerticalBox>(answerArgs)];

    // The edit bar starts collapsed and only beginEditKey shows it, so the tools row is all that
    // appears when edit mode begins.
    Orv::SControlWidget::ConstructArgs barArgs = Orv::SControlWidget::MakeConstructArgs();
    StyleOf<Orv::SControlWidget_Style>(barArgs).Visibility(Orv::EVisibility::Collapsed, false);
    barArgs[Make<Orv::SEffectView>(effectArgs)];
    editBar = Make<Orv::SControlWidget>(barArgs);

    // The frame starts collapsed with a 1-unit aqua border; toggleBindingEditMode and
    // leaveBindingEditMode switch its visibility and border width.
    Orv::SBorder::ConstructArgs frameArgs = Orv::SBorder::MakeConstructArgs();
    StyleOf<Orv::SBorder_Style>(frameArgs)
        .Border(Orv::SRectF(1.0f), false)
        .PaddingSize(Orv::EPaddingSize::NoBorder, false)
        .BorderColor(Orv::SColorF::Aqua, false)
        .BackgroundColor(Orv::SColorF::Transparent, false)
        .Visibility(Orv::EVisibility::Collapsed, false);
    frameArgs[Make<Orv::SBox>(toolsBoxArgs)];
    frameArgs[editBar];
    editFrame = Make<Orv::SBorder>(frameArgs);
    return editFrame;
}

Orv::SWidget* UIVirtualKeyboardPanel::buildTransposeColumn() {
    // Each step button calls `action` with this panel; it shares FlatButtonLook with the
    // binding-edit button.
    const auto makeStepButton = [this](const char* icon, auto action) {
        Orv::SButtonBox::ConstructArgs args = FlatButtonLook();
        StyleOf<Orv::SButtonBox_Style>(args).Height(16.0f, false);
        args.MouseClick(Orv::SButtonBox::ClickDelegate(this, action));
        args[UiParts::MakeIcon(icon)];
        return Make<Orv::SButtonBox>(args);
    };
    m_up_button =
        makeStepButton("resources/icon_vmidt_up.svg",
                       [](UIVirtualKeyboardPanel* panel, const Orv::SPointerEvent&) { panel->transposeUp(); });
    m_down_button =
        makeStepButton("resources/icon_vmidt_down.svg",
                       [](UIVirtualKeyboardPanel* panel, const Orv::SPointerEvent&) { panel->transposeDown(); });

    const UserConfig* preferences = Preferences();
    Orv::SSpinBox::ConstructArgs spinArgs = Orv::SSpinBox::MakeConstructArgs();
    // The range matches the clamping in setTranspose, transposeUp and transposeDown.
    spinArgs.m_minimum_value = -MaxTranspose;
    spinArgs.m_maximum_value = MaxTranspose;
    spinArgs.m_value = preferences != nullptr ? preferences->virtualKeyboardTranspose : 0;
    spinArgs.m_show_buttons = false;
    spinArgs.m_show_plus_sign = true;
    // Values the user types go through setTranspose, which clamps them, saves them and repaints.
    spinArgs.ValueChanged(Orv::SSpinBox::ValueChangedDelegate(
        this, [](UIVirtualKeyboardPanel* panel, int32_t value) { panel->setTranspose(value); }));
    StyleOf<Orv::SAbstractSpinBox_Style>(spinArgs)
        .BackgroundColor(Orv::SColorF::Transparent, false)
        .BorderColor(Orv::SColorF::Transparent, false)
        .Padding(Orv::SRectF(0.0f), false)
        .Fill(true, false);
    // The text is aqua while the transpose is not 0, the same rule transposeApplied uses later.
    StyleOf<Orv::STextEditBox_Style>(spinArgs.m_text_edit_args)
        .FontSize(12, false)
        .Color(spinArgs.m_value != 0 ? Orv::SColorF::Aqua : Orv::SColorF::White, false)
        .TextHAlign(Orv::ETextHAlign::Center, false)
        .Padding(Orv::SRectF(0.0f), false);
    transposeSpin = Make<Orv::SSpinBox>(spinArgs);

    Orv::SStackBox::ConstructArgs stackArgs = Orv::SVerticalBox::MakeConstructArgs();
    stackArgs[m_up_button];
    stackArgs[transposeSpin];
    stackArgs[m_down_button];

    Orv::SBorder::ConstructArgs columnArgs = Orv::SBorder::MakeConstructArgs();
    StyleOf<Orv::SBorder_Style>(columnArgs)
        .Border(Orv::SRectF(0.0f), false)
        .BackgroundColor(UiParts::ChartColor("Button.Background"), false)
        .Width(24.0f, false);
    columnArgs[Make<Orv::SVerticalBox>(stackArgs)];
    return Make<Orv::SBorder>(columnArgs);
}

// Runs once: it waits until the scroll view has a positive width, because laying out before that
// gives no viewport to scroll against.
void UIVirtualKeyboardPanel::onLayoutUpdated() {
    Orv::SControlWidget::onLayoutUpdated();
    if (initialScrollDone || keyboardScroll == nullptr || keyboardScroll->getView() == nullptr) {
        return;
    }
    const float viewport = keyboardScroll->getView()->getGeometry().getSize().x;
    if (viewport <= 0.0f) {
        return;
    }
    initialScrollDone = true;
    // Opens on the middle octaves rather than on the lowest keys.
    const float width = keyboardScroll->getFullSize().x;
    // Dividing by 1.8 instead of 2 puts the view slightly right of centre. For example, a full
    // width of 1650 and a viewport of 600 give (1650 - 600) / 1.8 ≈ 583, where centring would give
    // 525.
    keyboardScroll->setScrollPosition(Orv::SVec2((width - viewport) / 1.8f, 0.0f), false);
}

// ---------------------------------------------------------------------------------------------------------
// Transpose and playing switch

void UIVirtualKeyboardPanel::setTranspose(int32_t semitones) {
    // Without a user config the value is dropped, but the text colour and keyboard are still
    // refreshed.
    if (UserConfig* preferences = Preferences()) {
        preferences->virtualKeyboardTranspose = std::clamp(semitones, -MaxTranspose, MaxTranspose);
    }
    transposeApplied();
}

// Steps by one semitone and stops at MaxTranspose; it writes the new value into the spin box,
// since this path does not start from the spin box.
void UIVirtualKeyboardPanel::transposeUp() {
    UserConfig* preferences = Preferences();
    if (preferences == nullptr) {
        return;
    }
    preferences->virtualKeyboardTranspose = std::min(preferences->virtualKeyboardTranspose + 1, MaxTranspose);
    transposeSpin->setValue(preferences->virtualKeyboardTranspose);
    transposeApplied();
}

void UIVirtualKeyboardPanel::transposeDown() {
    UserConfig* preferences = Preferences();
    if (preferences == nullptr) {
        return;
    }
    preferences->virtualKeyboardTranspose = std::max(preferences->virtualKeyboardTranspose - 1, -MaxTranspose);
    transposeSpin->setValue(preferences->virtualKeyboardTranspose);
    transposeApplied();
}

// Recolours the spin text, repaints the whole keyboard so its keys follow the new transpose, and
// saves the config.
void UIVirtualKeyboardPanel::transposeApplied() {
    if (Orv::STextEditBox* text = transposeSpin->getTextEdit()) {
        text->getStyle()->setColor(transposeSpin->getValue() != 0 ? Orv::SColorF::Aqua : Orv::SColorF::White);
    }
    if (m_keyboard != nullptr) {
        m_keyboard->invalidate(Orv::EInvalidFlag::Paint);
    }
    SavePreferences();
}

// Flips the computer-keyboard playing flag. The binding-edit button is enabled only while playing
// is on, and any binding-edit session ends on either change.
void UIVirtualKeyboardPanel::toggleKeyboardPlaying() {
    UserConfig* preferences = Preferences();
    if (preferences == nullptr) {
        return;
    }
    preferences->virtualKeyboardOverlay = !preferences->virtualKeyboardOverlay;
    const bool playing = preferences->virtualKeyboardOverlay;
    // Both the "selected" bar state and the edit button's enabled state are derived from the same
    // flag as in onConstruct.
    playToggleBar->setState(Orv::U8String(playing ? "selected" : "normal"), true, false);
    editButtonBorder->getStyle()->setEnabled(playing);
    SavePreferences();
    leaveBindingEditMode();
    if (m_keyboard != nullptr) {
        m_keyboard->invalidate(Orv::EInvalidFlag::Paint);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Binding editing

void UIVirtualKeyboardPanel::toggleBindingEditMode() {
    // A second press of the edit button leaves the mode.
    if (bindingEditMode) {
        leaveBindingEditMode();
        return;
    }
    bindingEditMode = true;
    editFrame->getStyle()->setBorder(Orv::SRectF(1.0f));
    // Shows the frame as HitTestInvisibleSelf rather than Visible; the frame lies over the keys,
    // and the keys must still take the presses that open beginEditKey.
    editFrame->getStyle()->setVisibility(Orv::EVisibility::HitTestInvisibleSelf);
    editIcon->getStyle()->setColor(UiParts::ChartColor("Button.Background"));
    editButtonBorder->getStyle()->setBackgroundColor(Orv::SColorF::Aqua);
    m_keyboard->invalidate(Orv::EInvalidFlag::Paint);
}

// Collapsing the frame also hides the edit bar inside it. The binding table is not touched, so
// unconfirmed catcher keys are dropped.
void UIVirtualKeyboardPanel::leaveBindingEditMode() {
    bindingEditMode = false;
    editFrame->getStyle()->setBorder(Orv::SRectF(0.0f));
    editFrame->getStyle()->setVisibility(Orv::EVisibility::Collapsed);
    editIcon->getStyle()->setColor(Orv::SColorF::White);
    editButtonBorder->getStyle()->setBackgroundColor(Orv::SColorF::Transparent);
    m_keyboard->invalidate(Orv::EInvalidFlag::Paint);
}

// Called for a key pressed in binding-edit mode; it does nothing outside the mode. It fills the
// edit bar with one catcher per computer key bound to `note`.
void UIVirtualKeyboardPanel::beginEditKey(MidiKey note) {
    if (!bindingEditMode) {
        return;
    }
    editKey = note;
    editBar->getStyle()->setVisibility(Orv::EVisibility::Visible);
    Orv::U8String title("正在编辑[");
    title += note.name(false, ENoteNameType::PitchAndGID, Util::NoteNameGroupShowType::Always, 0);
    title += Orv::U8String("]的按键...");
    editTitle->setText(title);
    editingKey = true;
    // Edits that were not confirmed are dropped.
    while (catcherRow->getChildren().size() > 0) {
        catcherRow->getChild(0)->destroyAll(false);
    }
    const Orv::SArray<Binding> bindings = bindingsForNote(note);
    for (const Binding& binding : bindings) {
        addKeyCatcher(binding.vk);
    }
    // A note with no bindings still gets one blank catcher to type into.
    if (bindings.empty()) {
        addKeyCatcher(0);
    }
}

// keyCode is cut to 8 bits, the range ParseBindingFile enforces for codes (1..255). Each new
// catcher takes focus, so after beginEditKey the last catcher is focused.
void UIVirtualKeyboardPanel::addKeyCatcher(int keyCode) {
    UIKeyCatcher::ConstructArgs args = UIKeyCatcher::MakeConstructArgs();
    args.key = static_cast<uint8_t>(keyCode);
    StyleOf<Orv::SButtonBox_Style>(args).Margin(Orv::SRectF(2.0f), false);
    UIKeyCatcher* catcher = Make<UIKeyCatcher>(args);
    catcherRow->addWidget(catcher);
    catcher->focus(false);
}

// The bar closes and the keyboard repaints on both cancel and confirm; only a confirm with a user
// config changes the table.
void UIVirtualKeyboardPanel::endEditKey(bool confirm) {
    editBar->getStyle()->setVisibility(Orv::EVisibility::Collapsed);
    editingKey = false;
    m_keyboard->invalidate(Orv::EInvalidFlag::Paint);
    UserConfig* preferences = Preferences();
    if (!confirm || preferences == nullptr) {
        return;
    }
    // Rebuilds the table: bindings of other notes are kept in order, then one binding per live
    // catcher holding a non-zero key. For example, the table {(65, note 60), (66, note 62)} edited
    // for note 60 with catchers holding 67 and 0 becomes {(66, note 62), (67, note 60)}.
    Orv::SArray<Binding> table;
    for (const Binding& binding : preferences->virtualMidiKeys) {
        if (binding.key != editKey) {
            table.append(binding);
        }
    }
    // Two catchers holding the same key add the same binding twice. A computer key already bound
    // to another note keeps that binding as well.
    for (Orv::SWidget* child : catcherRow->getChildren()) {
        const auto* catcher = dynamic_cast<const UIKeyCatcher*>(child);
        if (catcher != nullptr && !catcher->isDestroyed() && catcher->getKey() != 0) {
            table.append(Binding{catcher->getKey(), editKey});
        }
    }
    preferences->virtualMidiKeys = table;
    preferences->save();
}

// Returns a copy of the bindings whose note equals `note`, in table order; it is empty without a
// user config.
Orv::SArray<UIVirtualKeyboardPanel::Binding> UIVirtualKeyboardPanel::bindingsForNote(MidiKey note) const {
    Orv::SArray<Binding> found;
    if (const UserConfig* preferences = Preferences()) {
        for (const Binding& binding : preferences->virtualMidiKeys) {
            if (binding.key == note) {
                found.append(binding);
            }
        }
    }
    return found;
}

void UIVirtualKeyboardPanel::resetBindings() {
    ProgramHost* application = ProgramHost::Get();
    if (application == nullptr) {
        return;
    }
    // The answer arrives later through the delegate. The lambda captures nothing and looks up the
    // config again, so it does not need the panel to still exist.
    application->showMessage(Orv::U8String("提示"), Orv::U8String("此操作不可撤销，确定重置虚拟MIDI键盘按键配置？"), 1,
                             1, 0, MessageDelegate([](int button) {
                                 UserConfig* preferences = Preferences();
                                 // Only button 0 resets. Other answers, or no user config, leave
                                 // the table as it is.
                                 if (button != 0 || preferences == nullptr) {
                                     return;
                                 }
                                 preferences->virtualMidiKeys = UserConfig::MakeDefaultVirtualMidiKeys();
                                 preferences->save();
                             }));
}

// Writes the bindings in the config's own text format, the format ParseBindingFile reads back.
bool UIVirtualKeyboardPanel::WriteBindingFile(const Orv::U8String& path, const Orv::SArray<Binding>& bindings) {
    const Orv::U8String text = UserConfig::FormatVirtualMidiKeys(bindings);
    const unsigned length = text.size() > 0 ? text.size() - 1 : 0; // without the terminating zero
    // Replaced whole, so that a failed export leaves the earlier file as it was; the reason goes to the log.
    return ProjectFileSaver::WriteFileReplacing(path, text.data(), length, nullptr);
}

// An empty path means the save dialog was cancelled. A failed write shows an error and changes
// nothing in the config.
void UIVirtualKeyboardPanel::exportBindings() {
    ProgramHost* application = ProgramHost::Get();
    const UserConfig* preferences = Preferences();
    if (application == nullptr || preferences == nullptr) {
        return;
    }
    const Orv::U8String path =
        application->saveFileDialog(Orv::U8String("导出"), BindingFileFilter, Orv::U8String("qvvk"), Orv::U8String(""));
    if (path.empty()) {
        return;
    }
    if (!WriteBindingFile(path, preferences->virtualMidiKeys)) {
        ShowError("导出失败！");
    }
}

// Entries are "code,note" separated by ';' with no spaces, line breaks or trailing ';'. Example:
// "65,60;66,62" gives (65, note 60) and then (66, note 62). On any fault `bindings` is left
// unchanged and `fault` names the 1-based entry. Empty text gives an empty table.
bool UIVirtualKeyboardPanel::ParseBindingFile(const std::string& text, Orv::SArray<Binding>& bindings,
                                              Orv::U8String& fault) {
    Orv::SArray<Binding> parsed;
    size_t begin = 0;
    int entry = 0;
    while (begin < text.size()) {
        ++entry;
        size_t end = text.find(';', begin);
        if (end == std::string::npos) {
            end = text.size();
        }
        // The comma is searched from the entry's start, so it can be found in a later entry; the
        // comma > end check catches an entry with no comma of its own.
        const size_t comma = text.find(',', begin);
        long code = 0;
        long note = 0;
        if (comma == std::string::npos || comma > end || !ReadNumber(text, begin, comma, code) ||
            !ReadNumber(text, comma + 1, end, note)) {
            fault = Orv::U8String::Format("按键配置文件格式错误（第%d项不是“按键,音符”），未导入。", entry);
            return false;
        }
        // ReadNumber only yields non-negative numbers, so the note needs only an upper bound:
        // notes 0..131 match the keyboard's 132 keys, and codes 1..255 fit the catchers' 8-bit
        // key.
        if (code < 1 || code > 255 || note > UIVirtualKeyboard::KeyCount - 1) {
            fault = Orv::U8String::Format("按键配置文件第%d项超出范围（按键1~255，音符0~131），未导入。", entry);
            return false;
        }
        parsed.append(Binding{static_cast<int32_t>(code), MidiKey(static_cast<uint8_t>(note))});
        // The last entry ends the loop here, so text with no trailing ';' is accepted.
        if (end == text.size()) {
            break;
        }
        begin = end + 1;
        // A ';' at the very end leaves an empty final entry, which is rejected.
        if (begin == text.size()) {
            fault = Orv::U8String::Format("按键配置文件格式错误（第%d项为空），未导入。", entry + 1);
            return false;
        }
    }
    bindings = parsed;
    return true;
}

// Reads the chosen file into memory, parses it and replaces the config's binding table only if
// parsing succeeds.
void UIVirtualKeyboardPanel::importBindings() {
    ProgramHost* application = ProgramHost::Get();
    UserConfig* preferences = Preferences();
    if (application == nullptr || preferences == nullptr) {
        return;
    }
    const Orv::U8String path = application->openFileDialog(Orv::U8String("导入"), BindingFileFilter);
    if (path.empty()) {
        return;
    }
    std::error_code error;
    Orv::SFileReadStream stream;
    // Directories and other non-regular paths are rejected before the stream is opened.
    if (!std::filesystem::is_regular_file(std::filesystem::path(path.data()), error) || !stream.open(path)) {
        ShowError("文件打开失败！");
        return;
    }
    // A key-binding file is a few hundred bytes; anything far larger is not one.
    if (stream.size() > MaxBindingFileBytes) {
        application->showMessage(Orv::U8String("Error"), Orv::U8String("按键配置文件过大（超过64KB），未导入。"), 2, 0);
        return;
    }
    // The buffer is one byte larger than the limit. A file that reports a small size but yields
    // more data still fills past the limit and is rejected below.
    std::string text(MaxBindingFileBytes + 1, '\0');
    size_t length = 0;
    // Reads until the stream returns 0 or the buffer is full, since one read may return fewer
    // bytes than asked.
    while (length < text.size()) {
        const unsigned got = stream.read(text.data() + length, static_cast<unsigned>(text.size() - length));
        if (got == 0) {
            break;
        }
        length += got;
    }
    if (length > MaxBindingFileBytes) {
        application->showMessage(Orv::U8String("Error"), Orv::U8String("按键配置文件过大（超过64KB），未导入。"), 2, 0);
        return;
    }
    text.resize(length);
    Orv::U8String fault;
    // Parses straight into the config's table; on failure that table is left as it was and the
    // message names the bad entry.
    if (!ParseBindingFile(text, preferences->virtualMidiKeys, fault)) {
        application->showMessage(Orv::U8String("Error"), fault, 2, 0);
        return;
    }
    m_keyboard->invalidate(Orv::EInvalidFlag::Paint);
}

} // namespace Qvk
