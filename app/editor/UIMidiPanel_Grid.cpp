// The MIDI panel's grid controls (the grid button and the grid combo of the bottom strip), the operations
// that apply a grid choice, and the frame step that repaints what shows the grid, the note names and the
// transposition after they changed.

#include "app/editor/GridChoices.h"
#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIStatusBtns.h"
#include "app/pianoroll/UIMidiView.h"
#include "app/services/AppHost.h"
#include "app/services/AppResourceManager.h"
#include "app/services/ProgramHost.h"
#include "app/services/UserConfig.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SComboBox_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SPointerEvent.h"
#include "qvkeditor/instrument/FixedInstrument.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"

namespace Qvk {

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

// The grid icon's two colours. setGridEnabled picks one of them; the icon is built with
// GridOnColour.
const Orv::SColorF GridOnColour(0.0f, 1.0f, 1.0f);
const Orv::SColorF GridOffColour(1.0f, 1.0f, 1.0f);

// Null when no ProgramHost exists; followDisplaySettings then keeps the snapshot's defaults for
// the note-name fields (noteNameType -1, both flags false).
const UserConfig* Preferences() {
    ProgramHost* application = ProgramHost::Get();
    return application != nullptr ? &application->getUserConfig() : nullptr;
}

// Looks up a named state style on the construct args and casts it to Style. The result is null
// when the state is missing or of another style type, and the callers then skip that state's
// overrides.
template <typename Style> Style* StateOf(Orv::SAbstractConstructArgs& args, const char* name) {
    return dynamic_cast<Style*>(args.getState(Orv::U8String(name)));
}

} // namespace

Orv::SWidget* UIMidiPanel::buildGridButton() {
    Orv::SSvgIcon::ConstructArgs iconArgs = Orv::SSvgIcon::MakeConstructArgs();
    StyleOf<Orv::SSvgIcon_Style>(iconArgs)
        .Svg(LoadResourceSvg("resources/icon_grid.svg"), false)
        .Color(GridOnColour, false)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false);
    // Kept in m_grid_icon so setGridEnabled can recolour the icon later.
    m_grid_icon = Make<Orv::SSvgIcon>(iconArgs);

    // No click action: the button only shows the grid switch. Its corners join the combo on its right.
    Orv::SButtonBox::ConstructArgs args = Orv::SButtonBox::MakeConstructArgs();
    StyleOf<Orv::SButtonBox_Style>(args)
        .Border(Orv::SRectF(0.0f), false)
        .BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.2f), false)
        .BorderRadius(Orv::SRectCornerF(2.0f, 0.0f, 2.0f, 0.0f), false)
        .Width(18.0f, false);
    // Adds the icon as the button's only child.
    args[m_grid_icon];
    return Make<Orv::SButtonBox>(args);
}

Orv::SWidget* UIMidiPanel::buildGridComboBox() {
    Orv::SComboBox::ConstructArgs args = Orv::SComboBox::MakeConstructArgs();
    StyleOf<Orv::SComboBox_Style>(args)
        .Border(Orv::SRectF(0.0f), false)
        .BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.2f), false)
        .BorderRadius(Orv::SRectCornerF(0.0f, 2.0f, 0.0f, 2.0f), false)
        .Padding(Orv::SRectF(10.0f, 0.0f, 10.0f, 0.0f), false);
    // Hovering lifts the background alpha from 0.2 to 0.3. Pressing puts it back to 0.2. Both keep
    // the border at zero.
    if (auto* hover = StateOf<Orv::SComboBox_Style>(args, "hover")) {
        hover->Border(Orv::SRectF(0.0f), true).BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.3f), true);
    }
    if (auto* press = StateOf<Orv::SComboBox_Style>(args, "press")) {
        press->Border(Orv::SRectF(0.0f), true).BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.2f), true);
    }
    StyleOf<Orv::SLabel_Style>(args.m_text_args).FontSize(11, false).VAlign(Orv::EVAlign::Center, false);
    // The combo's own arrow icon is collapsed, so only the label shows.
    StyleOf<Orv::SSvgIcon_Style>(args.m_svg_icon_args).Visibility(Orv::EVisibility::Collapsed, false);
    args.m_popup_width = 90.0f;
    args.m_popup_max_height = 146.0f;
    args.m_popup_direction = Orv::EWindowPopupDirection::AboveCenter;
    // Option i is entry i of GridChoices::Combo, which is what lets applyGridIndex and StepIndex
    // treat the combo's selected id as an index into that list. The option whose note type equals
    // the current gridNoteType starts selected.
    for (const GridChoices::Choice& choice : GridChoices::Combo) {
        args.m_options.append(
            Orv::SComboBoxOption(Orv::U8String(choice.label), Orv::U8String(), choice.noteType == gridNoteType));
    }
    args.toolTip =
        Orv::U8String("量化值（使用快捷键 [<] [>] "
                      "或鼠标滚轮在当前选框滚动，可快速调整）\n在开启了虚拟MIDI键盘弹奏独立快捷键失效的情况下"
                      "可以使用Shift + 来调整");
    // After applying the choice, focus moves to the root window, away from the combo.
    args.m_selected = Orv::SComboBox::SelectedDelegate(this, [](UIMidiPanel* panel, unsigned int index) {
        panel->applyGridIndex(index);
        if (Orv::SAbstractWindow* window = panel->getRootWindow()) {
            window->focus(false);
        }
    });
    // A wheel turn with y > 0 steps with direction 1, and anything else steps with direction 0. At
    // either end StepIndex returns false and nothing changes. The combo's selection is set before
    // the choice is applied, as in stepGrid.
    args.mouseWheel =
        Orv::SControlWidget::PointerDelegate(this, [](UIMidiPanel* panel, const Orv::SPointerEvent& event) {
            unsigned int next = 0;
            if (panel->m_grid_combo_box != nullptr && GridChoices::StepIndex(panel->m_grid_combo_box->getSelectedId(),
                                                                             event.m_wheel.y > 0.0f ? 1 : 0, next)) {
                panel->m_grid_combo_box->setSelectedId(next);
                panel->applyGridIndex(next);
            }
        });
    // Kept so stepGrid and the wheel handler can read and move the selection.
    m_grid_combo_box = Make<Orv::SComboBox>(args);
    return m_grid_combo_box;
}

// Writes gridEnabled, the flag the views read, and recolours the icon. It repaints nothing itself:
// followDisplaySettings notices the changed flag.
void UIMidiPanel::setGridEnabled(bool on) {
    gridEnabled = on;
    if (m_grid_icon != nullptr) {
        m_grid_icon->getStyle()->setColor(on ? GridOnColour : GridOffColour);
    }
}

// Switches on first, then back off for indices at or past ComboOffIndex. On that path gridNoteType
// is untouched, so the previous value survives until a value entry is chosen again. The combo's
// selection is not moved here; the callers that step set it first.
void UIMidiPanel::applyGridIndex(unsigned int index) {
    setGridEnabled(true);
    if (index < GridChoices::ComboOffIndex) {
        gridNoteType = GridChoices::Combo[index].noteType;
    } else {
        setGridEnabled(false);
    }
    if (Orv::SGuiApplication* application = Orv::SGuiApplication::Get()) {
        application->closePopupWindow();
    }
    // The roll draws the new grid in this frame rather than the next.
    followDisplaySettings();
}

// Does nothing without a combo, or when StepIndex refuses the step at an end of the list.
void UIMidiPanel::stepGrid(int32_t direction) {
    unsigned int next = 0;
    if (m_grid_combo_box != nullptr && GridChoices::StepIndex(m_grid_combo_box->getSelectedId(), direction, next)) {
        m_grid_combo_box->setSelectedId(next);
        applyGridIndex(next);
    }
}

// Builds a snapshot of every source the view and the status buttons show, and compares it with
// m_shown_display. When they are equal it returns early, so a repeated call costs only the
// gathering. A missing player or project leaves those fields at their defaults. An instrument that
// is not a FixedInstrument counts as transpose 0.
void UIMidiPanel::followDisplaySettings() {
    DisplaySettings now;
    now.gridNoteType = gridNoteType;
    now.gridEnabled = gridEnabled;
    if (const UserConfig* preferences = Preferences()) {
        now.noteNameType = static_cast<int32_t>(preferences->noteNameType);
        now.localOctaveNumbering = preferences->localOctaveNumbering;
        now.tonicNoteName = preferences->tonicNoteName;
    }
    if (const Player* player = AppHost::Get().getPlayer()) {
        now.problemCheck = player->isNonVocalizableCheckEnabled();
        now.transposeEnabled = player->isGlobalTransposeEnabled();
        now.tempTranspose = player->getTempTranspose();
    }
    if (const Project* project = AppHost::Get().getProject()) {
        if (const auto* fixed = dynamic_cast<const FixedInstrument*>(project->getInstrument())) {
            now.instrumentTranspose = fixed->getTranspose();
        }
    }
    if (now == m_shown_display) {
        return;
    }
    // Only the three transposition fields relay the status buttons out. Grid and note-name changes
    // only repaint the view. Example: tempTranspose 0→2 with everything else equal triggers a
    // repaint and a relayout.
    const bool soundingKeyChanged = now.transposeEnabled != m_shown_display.transposeEnabled ||
                                    now.tempTranspose != m_shown_display.tempTranspose ||
                                    now.instrumentTranspose != m_shown_display.instrumentTranspose;
    // Stored so that the next call compares against what is now being shown.
    m_shown_display = now;
    if (m_midi_view != nullptr) {
        m_midi_view->invalidate(Orv::EInvalidFlag::Paint, false);
        m_midi_view->redraw();
    }
    // The status buttons write the sounding key into their labels when they are arranged.
    if (soundingKeyChanged && m_status_btns != nullptr) {
        m_status_btns->invalidate(Orv::EInvalidFlag::Layout, false);
    }
}

} // namespace Qvk
