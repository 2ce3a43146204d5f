/*
 * Builds the pop-up as a vertical list of button boxes, one per entry of GridChoices::Popup. Each
 * entry is labelled and tinted when it matches the MIDI panel's grid at construction time. A click
 * passes the entry's index to chooseItem. chooseItem writes the grid state into the panel through
 * a widget reference, then closes the pop-up. The panel is read only once, so the marks do not
 * follow later changes made while the pop-up is open.
 */
#include "app/editor/UIGridChooseWindow.h"

#include "app/editor/GridChoices.h"
#include "app/editor/UIMidiPanel.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SLabel.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIGridChooseWindow, Orv::SPopupWindow);
ORV_REFLECT_FIELDS(UIGridChooseWindow) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

// The list's entries that set a note value: the plain values after "关闭".
constexpr unsigned int FirstValueItem = 1;

} // namespace

UIGridChooseWindow::UIGridChooseWindow() = default;

UIGridChooseWindow::~UIGridChooseWindow() = default;

UIGridChooseWindow::ConstructArgs UIGridChooseWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIGridChooseWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIGridChooseWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SPopupWindow::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_midi_panel = own->midiPanel;
    }
    // With no panel, gridOn is false and noteType is 0, and the marked test below is false for
    // every entry.
    const UIMidiPanel* panel = m_midi_panel.get();
    const bool gridOn = panel != nullptr && panel->gridEnabled;
    const uint16_t noteType = panel != nullptr ? panel->gridNoteType : 0;
    Orv::SStackBox::ConstructArgs boxArgs = Orv::SVerticalBox::MakeConstructArgs();
    m_items = Make<Orv::SVerticalBox>(boxArgs);
    for (unsigned int i = 0; i < GridChoices::PopupCount; ++i) {
        const GridChoices::Choice& choice = GridChoices::Popup[i];
        // With the grid on, a value entry is marked when it equals the panel's note value. With
        // the grid off, only "关闭" is marked. For example, noteType 1 marks only "1/1", because
        // "关闭" also holds 1 but sits below FirstValueItem. A triplet value such as 12 marks
        // nothing, since the pop-up lists no triplets.
        const bool marked =
            panel != nullptr && (gridOn ? i >= FirstValueItem && choice.noteType == noteType : i < FirstValueItem);
        Orv::SLabel::ConstructArgs labelArgs = Orv::SLabel::MakeConstructArgs();
        labelArgs.Text(Orv::U8String(choice.label));
        StyleOf<Orv::SLabel_Style>(labelArgs)
            .HAlign(Orv::EHAlign::Center, false)
            .VAlign(Orv::EVAlign::Center, false)
            .Margin(Orv::SRectF(1.0f), false);
        Orv::SButtonBox::ConstructArgs itemArgs = Orv::SButtonBox::MakeConstructArgs();
        StyleOf<Orv::SButtonBox_Style>(itemArgs)
            .Border(Orv::SRectF(0.0f), false)
            .BackgroundColor(marked ? Orv::SColorF(1.0f, 1.0f, 1.0f, 0.1f) : Orv::SColorF::Transparent, false);
        // The hover and press states are looked up by name, and each is skipped when it is missing
        // or is not a button-box style.
        if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(itemArgs.getState(Orv::U8String("hover")))) {
            hover->BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.15f), true);
        }
        if (auto* press = dynamic_cast<Orv::SButtonBox_Style*>(itemArgs.getState(Orv::U8String("press")))) {
            press->BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.1f), true);
        }
        itemArgs[Make<Orv::SLabel>(labelArgs)];
        // The delegate binds this window and captures the index by value, so each button reports
        // its own entry.
        itemArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
            this, [i](UIGridChooseWindow* window, const Orv::SPointerEvent&) { window->chooseItem(i); }));
        m_items->addWidget(Make<Orv::SButtonBox>(itemArgs));
    }
    addWidget(m_items);
}

void UIGridChooseWindow::chooseItem(unsigned int index) {
    // The reference may be empty or the panel already destroyed; then the click only closes the
    // pop-up.
    if (UIMidiPanel* panel = m_midi_panel.get(); panel != nullptr && !panel->isDestroyed()) {
        // The grid is enabled first and switched off again only for index 0. The result is "关闭"
        // leaves it off, and any other index leaves it on, even one past the list. "关闭"'s note
        // value is never applied.
        panel->setGridEnabled(true);
        if (index < FirstValueItem) {
            panel->setGridEnabled(false);
        } else if (index < GridChoices::PopupCount) {
            // For example, index 3 ("1/4") sets gridNoteType to 4.
            panel->gridNoteType = GridChoices::Popup[index].noteType;
        }
    }
    // Closing destroys this window: nothing after it.
    if (Orv::SGuiApplication* application = Orv::SGuiApplication::Get()) {
        application->closePopupWindow();
    }
}

} // namespace Qvk
