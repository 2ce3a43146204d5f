/*
 * Shows a time signature as two combo boxes joined by a slash inside a rounded, button-coloured
 * border. onConstruct fills the beats list with 1 to 24 and the unit list with the integer value
 * of each entry in Units, binds the lists' selection to onBeatsChosen and onUnitChosen, and ends
 * with updateSelection to show the values from the arguments. Both lists are indexed by position:
 * beats item i means i + 1 beats, unit item i means Units[i]. Each choice updates the one member
 * it concerns and fires the changed delegate with both current values.
 */
#include "app/widgets/UITimeSignature.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SComboBox_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/style/STransitionProperty.h"
#include "orvgui/style/StyleDefaults.h"

#include <climits>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UITimeSignature, Orv::SBorder);
ORV_REFLECT_FIELDS(UITimeSignature) {}

namespace {

// Length of the beats list; item i stands for i + 1 beats.
constexpr int MaxBeats = 24;
// Order of the unit list; an item index is a position in this array, and its label is the value's
// integer.
constexpr ENoteType Units[] = {ENoteType::Whole, ENoteType::Half, ENoteType::Quarter, ENoteType::Eighth,
                               ENoteType::Sixteenth};
constexpr int UnitCount = sizeof(Units) / sizeof(Units[0]);

// Creates a widget and constructs it from the given arguments; it is then handed to a parent
// widget.
template <typename W> W* MakeWidget(Orv::SAbstractConstructArgs& args) {
    auto* widget = new W();
    widget->construct(&args);
    return widget;
}

// One of the two lists: only its number shows, centred between small margins, with no frame.
Orv::SComboBox::ConstructArgs ListArgs(const char* toolTip) {
    Orv::SComboBox::ConstructArgs args = Orv::SComboBox::MakeConstructArgs();
    args.toolTip = Orv::U8String(toolTip);
    args.m_popup_direction = Orv::EWindowPopupDirection::BelowCenter;
    args.m_popup_width = 30.0f;
    // Each style step runs only when the arguments carry the expected style type; otherwise that
    // part keeps its default look.
    if (auto* style = dynamic_cast<Orv::SComboBox_Style*>(args.style.get())) {
        style->Border(Orv::SRectF(0.0f), true).BackgroundColor(Orv::SColorF::Transparent, true);
        style->Padding(Orv::SRectF(0.0f), true);
    }
    if (auto* hover = dynamic_cast<Orv::SComboBox_Style*>(args.getState(Orv::U8String("hover")))) {
        hover->Border(Orv::SRectF(0.0f), true);
        // An empty transition list drops the hover transitions.
        hover->Transition(Orv::SArray<Orv::STransitionProperty>(), true);
    }
    if (auto* text = dynamic_cast<Orv::SLabel_Style*>(args.m_text_args.style.get())) {
        text->Margin(Orv::SRectF(4.0f, 0.0f, 4.0f, 0.0f), true).VAlign(Orv::EVAlign::Center, true);
    }
    if (auto* icon = dynamic_cast<Orv::SSvgIcon_Style*>(args.m_svg_icon_args.style.get())) {
        icon->Margin(Orv::SRectF(0.0f), true).Visibility(Orv::EVisibility::Collapsed, true);
    }
    return args;
}

} // namespace

// Runs construct at once, so MakeConstructArgs and newConstructArgs only need to create the
// object.
UITimeSignature::ConstructArgs::ConstructArgs() {
    construct();
}

void UITimeSignature::ConstructArgs::construct() {
    Orv::SBorder::ConstructArgs::construct();
    // The look is applied only when the base set up a border style.
    if (auto* own = dynamic_cast<Orv::SBorder_Style*>(style.get())) {
        own->Border(Orv::SRectF(0.0f), true)
            .BorderRadius(Orv::SRectCornerF(2.0f), true)
            .BackgroundColor(Orv::ChartRef(&Orv::SColorChart::m_ButtonBackground), true);
    }
}

UITimeSignature::UITimeSignature() = default;

UITimeSignature::~UITimeSignature() = default;

UITimeSignature::ConstructArgs UITimeSignature::MakeConstructArgs() {
    return ConstructArgs();
}

Orv::SAbstractConstructArgs* UITimeSignature::newConstructArgs() {
    return new ConstructArgs();
}

void UITimeSignature::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SBorder::onConstruct(args);
    // Other argument types keep the member defaults: 4 beats of a quarter and no delegate.
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_changed = own->changed;
        m_beats_per_bar = own->beatsPerBar;
        m_beat_unit = own->beatUnit;
    }

    Orv::SComboBox::ConstructArgs unitArgs = ListArgs("以几分音符为一拍");
    for (ENoteType unit : Units) {
        unitArgs.m_options.append(
            Orv::SComboBoxOption(Orv::U8String::FromInt32(static_cast<int>(unit)), Orv::U8String(), false));
    }
    unitArgs.m_selected = Orv::SComboBox::SelectedDelegate(this, &UITimeSignature::onUnitChosen);
    m_unit_list = MakeWidget<Orv::SComboBox>(unitArgs);

    Orv::SComboBox::ConstructArgs beatsArgs = ListArgs("每小节拍数");
    // Caps the popup of 24 entries at a height of 100.
    beatsArgs.m_popup_max_height = 100.0f;
    for (int beats = 1; beats <= MaxBeats; ++beats) {
        beatsArgs.m_options.append(Orv::SComboBoxOption(Orv::U8String::FromInt32(beats), Orv::U8String(), false));
    }
    beatsArgs.m_selected = Orv::SComboBox::SelectedDelegate(this, &UITimeSignature::onBeatsChosen);
    m_beats_list = MakeWidget<Orv::SComboBox>(beatsArgs);

    Orv::SLabel::ConstructArgs slashArgs = Orv::SLabel::MakeConstructArgs();
    slashArgs.m_text = Orv::U8String("/");
    if (auto* slash = dynamic_cast<Orv::SLabel_Style*>(slashArgs.style.get())) {
        // Over the lists' margins, so the three sit close together.
        slash->Margin(Orv::SRectF(-4.0f, 0.0f, -4.0f, 0.0f), true).VAlign(Orv::EVAlign::Center, true).ZOrder(1, true);
    }
    auto* slashLabel = MakeWidget<Orv::SLabel>(slashArgs);

    Orv::SStackBox::ConstructArgs rowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    if (auto* row = dynamic_cast<Orv::SStackBox_Style*>(rowArgs.style.get())) {
        row->HAlign(Orv::EHAlign::Center, true);
    }
    rowArgs.PushChild(0)[m_beats_list].PushChild(0)[slashLabel].PushChild(0)[m_unit_list];
    // The two lists are also kept in members for updateSelection and the getters.
    addWidget(MakeWidget<Orv::SHorizontalBox>(rowArgs), INT_MAX);

    // Runs last, once both lists exist; called earlier it would return at its null check.
    updateSelection();
}

void UITimeSignature::updateSelection() {
    if (m_beats_list == nullptr || m_unit_list == nullptr) {
        return;
    }
    // Covers every unit but the last; the last entry is chosen by the integer check below.
    for (int item = 0; item < UnitCount - 1; ++item) {
        if (m_beat_unit == Units[item]) {
            m_unit_list->setSelectedId(static_cast<unsigned int>(item));
        }
    }
    // The list stops at sixteenths: finer units show as the finest it offers.
    const auto unit = static_cast<int>(m_beat_unit);
    if (unit == 16 || unit == 32 || unit == 64 || unit == 128) {
        m_unit_list->setSelectedId(UnitCount - 1);
    }
    const bool beatsListed = m_beats_per_bar >= 1 && m_beats_per_bar <= MaxBeats;
    // Beats item = beats - 1: 7 beats selects item 6; 0 or 30 select item 0 while the member keeps
    // its value.
    m_beats_list->setSelectedId(beatsListed ? static_cast<unsigned int>(m_beats_per_bar - 1) : 0u);
}

void UITimeSignature::onBeatsChosen(unsigned int item) {
    // Item 6 becomes 7 beats; the unit is sent as it stands.
    m_beats_per_bar = static_cast<int16_t>(item + 1);
    Orv::FireDelegate(m_changed, m_beats_per_bar, m_beat_unit);
}

void UITimeSignature::onUnitChosen(unsigned int item) {
    // An index beyond Units leaves the unit unchanged, but the delegate still fires.
    if (item < static_cast<unsigned int>(UnitCount)) {
        m_beat_unit = Units[item];
    }
    Orv::FireDelegate(m_changed, m_beats_per_bar, m_beat_unit);
}

} // namespace Qvk
