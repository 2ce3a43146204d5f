/*
 * Builds the frosted card that edits note-name preferences and previews the player's temporary
 * transposition. The left column holds a note-name style combo box, two check boxes and a note.
 * Each of these writes a preference and saves it at once. The right column holds up, down and
 * reset buttons that change the temporary transposition through stepTranspose, and a note button
 * that shows the key written C sounds as and opens a transpose setting pop-up. The card is built
 * only when the project has a fixed instrument; otherwise the panel stays empty and refresh does
 * nothing. refresh copies player and preference state into the controls, and it runs after every
 * step.
 */
#include "app/editor/UITonalitySettingPanel.h"

#include "app/editor/SoundingKey.h"
#include "app/editor/UITransposeSettingWindow.h"
#include "app/services/AppHost.h"
#include "app/services/AppResourceManager.h"
#include "app/services/ProgramHost.h"
#include "app/services/UserConfig.h"
#include "app/ui/UiParts.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SEffectView.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SCheckBox_Style.h"
#include "orvgui/style/SComboBox_Style.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/style/SEffectView_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SPopupWindow_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SLabel.h"
#include "qvkcore/util/MidiKey.h"
#include "qvkeditor/instrument/FixedInstrument.h"
#include "qvkeditor/player/Player.h"

#include <algorithm>
#include <memory>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UITonalitySettingPanel, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UITonalitySettingPanel) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

// In the order of the preference `notename_type`.
const char* const NoteNameStyles[] = {"音名+编号", "音名", "唱名+编号", "唱名", "数字", "隐藏"};
// This count must equal the number of entries in NoteNameStyles. It bounds the options built, the
// indices the combo box accepts and the stored values refresh will select.
constexpr int NoteNameStyleCount = 6;

const char* const Note =
    "注意：此处的移调配置仅为临时预览、提示用途，不会被保存；存在的原因是用于解决部分乐器记谱音高与实际"
    "音高不同的问题。";

// Returns null when no ProgramHost exists, and the delegates then skip the write.
UserConfig* TonalityPreferences() {
    ProgramHost* application = ProgramHost::Get();
    return application != nullptr ? &application->getUserConfig() : nullptr;
}

// Saves only when preferences exist; otherwise it does nothing.
void SaveTonalityPreferences() {
    if (const UserConfig* preferences = TonalityPreferences()) {
        preferences->save();
    }
}

// The transposition column's buttons: dark glyphs on the card, a faint shade under the pointer.
Orv::SButtonBox::ConstructArgs FlatButtonLook() {
    Orv::SButtonBox::ConstructArgs args = Orv::SButtonBox::MakeConstructArgs();
    StyleOf<Orv::SButtonBox_Style>(args)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .BackgroundColor(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.0f), false)
        .Border(Orv::SRectF(0.0f), false)
        .OverlayColor(Orv::SColorF::Black, false)
        .Padding(Orv::SRectF(4.0f), false);
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(args.getState(Orv::U8String("hover")))) {
        hover->BackgroundColor(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.1f), true);
    }
    return args;
}

// Styles the label, the box behind the mark and the check mark. The delegate is called with the
// new checked value.
Orv::SCheckBox* MakeCheckBox(const char* text, const Orv::SCheckBox::CheckedDelegate& checked) {
    Orv::SCheckBox::ConstructArgs args = Orv::SCheckBox::MakeConstructArgs();
    args.Text(Orv::U8String(text)).CheckedEvent(checked);
    StyleOf<Orv::SLabel_Style>(args.m_label).Color(Orv::SColorF::Black, false);
    StyleOf<Orv::SSvgIcon_Style>(args.m_icon_background).Color(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.1f), false);
    if (auto* hover = dynamic_cast<Orv::SSvgIcon_Style*>(args.m_icon_background.getState(Orv::U8String("hover")))) {
        hover->Color(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.2f), true);
    }
    StyleOf<Orv::SSvgIcon_Style>(args.m_icon_checked).Color(Orv::SColorF::Black, false);
    return Make<Orv::SCheckBox>(args);
}

// Disables the widget and halves its opacity, or restores both. Enabled is written only on a
// change, while opacity is always written.
void SetReacting(Orv::SWidget* widget, bool on) {
    if (widget == nullptr) {
        return;
    }
    if (widget->getStyle()->getEnabled() != on) {
        widget->getStyle()->setEnabled(on);
    }
    widget->getStyle()->setOpacity(on ? 1.0f : 0.5f);
}

} // namespace

void UITonalitySettingPanel::ConstructArgs::construct() {
    Orv::SControlWidget::ConstructArgs::construct();
    // The status buttons hand it the keyboard focus when they open it; keys it does not take go on up to
    // the main window, whereas a refused focus request would leave no control with the focus.
    focusable = true;
    StyleOf<Orv::SControlWidget_Style>(*this)
        .Clip(Orv::EClipType::ClipToBounds, false)
        .ClipRadius(Orv::SRectCornerF(8.0f, 2.0f, 8.0f, 8.0f), false);
}

UITonalitySettingPanel::UITonalitySettingPanel() = default;

UITonalitySettingPanel::~UITonalitySettingPanel() = default;

UITonalitySettingPanel::ConstructArgs UITonalitySettingPanel::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UITonalitySettingPanel::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UITonalitySettingPanel::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SControlWidget::onConstruct(args);
    // Without a fixed instrument build is skipped. m_note_name_label then stays null, which is the
    // guard refresh checks.
    if (SoundingKey::ProjectFixedInstrument() != nullptr) {
        build();
    }
}

void UITonalitySettingPanel::build() {
    const UserConfig* preferences = TonalityPreferences();
    // With no preferences the first style, index 0, is preselected.
    const int noteNameType = preferences != nullptr ? static_cast<int>(preferences->noteNameType) : 0;

    Orv::SComboBox::ConstructArgs comboArgs = Orv::SComboBox::MakeConstructArgs();
    StyleOf<Orv::SComboBox_Style>(comboArgs)
        .BackgroundColor(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.1f), false)
        .BorderColor(Orv::SColorF::Transparent, false)
        .Width(80.0f, false);
    if (auto* hover = dynamic_cast<Orv::SComboBox_Style*>(comboArgs.getState(Orv::U8String("hover")))) {
        hover->BackgroundColor(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.2f), true).BorderColor(Orv::SColorF::Transparent, true);
    }
    StyleOf<Orv::SLabel_Style>(comboArgs.m_text_args).Color(Orv::SColorF::Black, false);
    // Option i is preselected when it equals the stored type. A stored value of 6 or more
    // preselects none.
    for (int i = 0; i < NoteNameStyleCount; ++i) {
        comboArgs.m_options.append(
            Orv::SComboBoxOption(Orv::U8String(NoteNameStyles[i]), Orv::U8String(), i == noteNameType));
    }
    comboArgs.m_selected = Orv::SComboBox::SelectedDelegate([](unsigned int index) {
        // An index of NoteNameStyleCount or more is not stored, but the preferences are saved
        // either way.
        if (UserConfig* preferences = TonalityPreferences(); preferences != nullptr && index < NoteNameStyleCount) {
            preferences->noteNameType = static_cast<ENoteNameType>(index);
        }
        SaveTonalityPreferences();
    });
    m_note_name_type_combo_box = Make<Orv::SComboBox>(comboArgs);

    Orv::SLabel* styleLabel = UiParts::MakeLabel("音高名称样式：", {.fontSize = 12, .color = Orv::SColorF::Black});
    styleLabel->getStyle()->setVAlign(Orv::EVAlign::Center);
    Orv::SStackBox::ConstructArgs styleRowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    styleRowArgs[styleLabel];
    styleRowArgs[m_note_name_type_combo_box];

    // The initial checked state is not set here; refresh reads it from the preferences.
    m_apn_check_box = MakeCheckBox("显示实际音高名称(APN)", Orv::SCheckBox::CheckedDelegate([](bool checked) {
                                       if (UserConfig* preferences = TonalityPreferences()) {
                                           preferences->tonicNoteName = checked;
                                           preferences->save();
                                       }
                                   }));
    m_local_octave_check_box = MakeCheckBox("局部音组编号", Orv::SCheckBox::CheckedDelegate([](bool checked) {
                                                if (UserConfig* preferences = TonalityPreferences()) {
                                                    preferences->localOctaveNumbering = checked;
                                                    preferences->save();
                                                }
                                            }));

    // The filling spacer pushes the note to the bottom of the left column.
    Orv::SBox::ConstructArgs spacerArgs = Orv::SBox::MakeConstructArgs();
    StyleOf<Orv::SBox_Style>(spacerArgs).Fill(true, false);

    Orv::SLabel::ConstructArgs noteArgs = Orv::SLabel::MakeConstructArgs();
    noteArgs.Text(Orv::U8String(Note));
    StyleOf<Orv::SLabel_Style>(noteArgs)
        .AutoWarp(true, false)
        .FontSize(10, false)
        .Color(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.5f), false);

    Orv::SStackBox::ConstructArgs leftArgs = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(leftArgs).Margin(Orv::SRectF(15.0f, 10.0f, 0.0f, 10.0f), false).Fill(true, false);
    leftArgs[Make<Orv::SHorizontalBox>(styleRowArgs)];
    leftArgs[m_apn_check_box];
    leftArgs[m_local_octave_check_box];
    leftArgs[Make<Orv::SBox>(spacerArgs)];
    leftArgs[Make<Orv::SLabel>(noteArgs)];

    // Every button shares stepTranspose. The step is 1 for up, -1 for down and 0 for reset.
    const auto makeButton = [this](Orv::SWidget* content, int step) {
        Orv::SButtonBox::ConstructArgs args = FlatButtonLook();
        args[content];
        args.MouseClick(Orv::SButtonBox::ClickDelegate(
            this, [step](UITonalitySettingPanel* panel, const Orv::SPointerEvent&) { panel->stepTranspose(step); }));
        return Make<Orv::SButtonBox>(args);
    };
    const auto makeIcon = [](const char* file) {
        Orv::SSvgIcon::ConstructArgs args = Orv::SSvgIcon::MakeConstructArgs();
        StyleOf<Orv::SSvgIcon_Style>(args)
            .Svg(LoadResourceSvg(file), false)
            .Color(Orv::SColorF::White, false)
            .HAlign(Orv::EHAlign::Center, false)
            .VAlign(Orv::EVAlign::Center, false);
        return Make<Orv::SSvgIcon>(args);
    };
    m_up_button = makeButton(makeIcon("resources/icon_transpose_up.svg"), 1);
    m_down_button = makeButton(makeIcon("resources/icon_transpose_down.svg"), -1);
    Orv::SLabel* resetLabel = UiParts::MakeLabel("重置", {.fontSize = 12, .color = Orv::SColorF::White});
    resetLabel->getStyle()->setTextHAlign(Orv::ETextHAlign::Center);
    m_reset_button = makeButton(resetLabel, 0);

    // The label stays empty until the first refresh.
    m_note_name_label = UiParts::MakeLabel("", {.fontSize = 25, .color = Orv::SColorF::Black});
    m_note_name_label->getStyle()->setTextHAlign(Orv::ETextHAlign::Center);
    Orv::SButtonBox::ConstructArgs noteButtonArgs = FlatButtonLook();
    noteButtonArgs[m_note_name_label];
    noteButtonArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UITonalitySettingPanel* panel, const Orv::SPointerEvent&) { panel->toggleTransposeWindow(); }));
    m_note_button = Make<Orv::SButtonBox>(noteButtonArgs);

    Orv::SStackBox::ConstructArgs columnArgs = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(columnArgs).VAlign(Orv::EVAlign::Center, false);
    columnArgs[m_up_button];
    columnArgs[m_note_button];
    columnArgs[m_down_button];
    columnArgs[m_reset_button];
    m_transpose_column = Make<Orv::SVerticalBox>(columnArgs);

    Orv::SBox::ConstructArgs rightArgs = Orv::SBox::MakeConstructArgs();
    StyleOf<Orv::SBox_Style>(rightArgs).Margin(Orv::SRectF(10.0f), false).Width(50.0f, false);
    rightArgs[m_transpose_column];

    Orv::SStackBox::ConstructArgs rowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    rowArgs[Make<Orv::SVerticalBox>(leftArgs)];
    rowArgs[Make<Orv::SBox>(rightArgs)];

    // A frosted white card.
    Orv::SEffectView::ConstructArgs cardArgs = Orv::SEffectView::MakeConstructArgs();
    StyleOf<Orv::SEffectView_Style>(cardArgs)
        .Blur(0.2f, false)
        .BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.8f), false);
    cardArgs[Make<Orv::SHorizontalBox>(rowArgs)];
    addWidget(Make<Orv::SEffectView>(cardArgs));
}

void UITonalitySettingPanel::refresh() {
    const FixedInstrument* fixed = SoundingKey::ProjectFixedInstrument();
    // This covers both an empty panel (build skipped) and a project with no fixed instrument.
    if (fixed == nullptr || m_note_name_label == nullptr) {
        return;
    }
    const Player* player = AppHost::Get().getPlayer();
    // While the player does not transpose, the APN box and the whole column are disabled and the
    // label shows C4.
    const bool transposing = player != nullptr && player->isGlobalTransposeEnabled();
    SetReacting(m_apn_check_box, transposing);
    SetReacting(m_transpose_column, transposing);
    if (transposing) {
        const int temp = player->getTempTranspose();
        // Named within 0..127: a sum past either end (set from elsewhere) shows the end key, never a wrapped one.
        const int key = std::clamp(SoundingKey::OfWrittenC(fixed->getTranspose(), temp), 0, 127);
        m_note_name_label->setText(
            MidiKey(static_cast<uint8_t>(key))
                .name(temp < 0, ENoteNameType::PitchAndGID, Util::NoteNameGroupShowType::Always, 0));
    } else {
        m_note_name_label->setText(Orv::U8String("C4"));
    }
    // A stored type out of range leaves the combo box's current selection as it is.
    if (const UserConfig* preferences = TonalityPreferences()) {
        const auto type = static_cast<int>(preferences->noteNameType);
        if (type >= 0 && type < NoteNameStyleCount) {
            m_note_name_type_combo_box->setSelectedId(static_cast<unsigned int>(type));
        }
        m_local_octave_check_box->setChecked(preferences->localOctaveNumbering);
        m_apn_check_box->setChecked(preferences->tonicNoteName);
    }
}

// Step 0 resets the temporary transposition to 0. Any other step adds to the current value: temp 2
// with step -1 gives 1. The value is not clamped here; refresh clamps only the key it shows.
void UITonalitySettingPanel::stepTranspose(int step) {
    Player* player = AppHost::Get().getPlayer();
    const FixedInstrument* fixed = SoundingKey::ProjectFixedInstrument();
    // Both a player and a fixed instrument are needed; otherwise the click does nothing.
    if (player == nullptr || fixed == nullptr) {
        return;
    }
    const int temp = step == 0 ? 0 : player->getTempTranspose() + step;
    SoundingKey::SetTempTranspose(*player, fixed->getTranspose(), temp);
    refresh();
}

// The pop-up's type is created by name through the class factory. A missing class, or one of
// another type, makes the click do nothing.
void UITonalitySettingPanel::toggleTransposeWindow() {
    Orv::SGuiApplication* application = Orv::SGuiApplication::Get();
    if (application == nullptr || m_note_button == nullptr) {
        return;
    }
    // A second click on the note button closes the window it opened.
    if (application->getPopupedWindow() != nullptr) {
        application->closePopupWindow();
        return;
    }
    Orv::SClass* windowClass = Orv::SClassFactory::GetClass("UITransposeSettingWindow");
    auto* window =
        windowClass != nullptr ? dynamic_cast<UITransposeSettingWindow*>(windowClass->newInstance()) : nullptr;
    if (window == nullptr) {
        return;
    }
    // made owns the construct args and deletes them when this method returns, after
    // window->construct has used them.
    std::unique_ptr<Orv::SAbstractConstructArgs> made(window->newConstructArgs());
    auto* args = dynamic_cast<UITransposeSettingWindow::ConstructArgs*>(made.get());
    StyleOf<Orv::SPopupWindow_Style>(*args).Resizable(false, false);
    args->owner = this;
    // The note button is listed in ignoreOutOfFocusWidgets, and the owner and parent window are
    // set before construct.
    args->ignoreOutOfFocusWidgets.append(m_note_button);
    args->parentWindow = getRootWindow();
    window->construct(args);

    // The anchor in screen units, from the button's pixel rectangle so that scaled windows anchor where it
    // shows; the pop-up's see-through margin is taken off so that its panel meets the button.
    const float dpi = application->getDpi() > 0.0f ? application->getDpi() : 1.0f;
    const Orv::SRectF pixels = m_note_button->getGeometry().getPixelRect();
    Orv::SVec2 anchor(pixels.left / dpi, pixels.top / dpi);
    if (Orv::SAbstractWindow* root = getRootWindow()) {
        anchor = anchor + root->getPosition();
    }
    if (const Orv::SWindow_Style* style = window->getStyle()) {
        const Orv::SRectF margin = style->getBackgroundMargin();
        anchor = anchor - Orv::SVec2(margin.left, margin.top);
    }
    // The anchor size is the button's pixel size converted to screen units in the same way, for
    // example 75 by 45 pixels at 1.5 gives 50 by 30.
    const Orv::SVec2 anchorSize((pixels.right - pixels.left) / dpi, (pixels.bottom - pixels.top) / dpi);
    application->popupWindow(window, anchor, anchorSize, Orv::EWindowPopupDirection::LeftTop);
}

} // namespace Qvk
