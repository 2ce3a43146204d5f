/*
 * Shows a Timbre field as a label inside a button styled like a text field, and lets the user pick
 * a new timbre in a UITimbreChooseWindow. A click runs openChooser, which fills the chooser with
 * the stored sound font and preset and keeps only a widget reference to it in m_chooser. The
 * chooser's callback reaches onChosen, which writes the choice into the field's memory, updates
 * the label and notifies. refresh reads the stored timbre again and sets the label only when it
 * differs from m_shown, the copy last put on screen. Both callbacks capture
 * ref<TimbreValueItem>(), so once the item is gone they do nothing.
 */
#include "app/propertyeditor/TimbreValueItem.h"

#include "app/services/WindowPlacement.h"
#include "app/widgets/UITimbreChooseWindow.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/synth/SoundFont.h"
#include "qvkeditor/synth/SoundFontManager.h"
#include "qvkeditor/synth/SoundFontRef.h"

namespace Qvk {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

namespace {

// Reads one entry of the colour chart in use through a pointer to member. With no chart in use it
// returns `fallback`; for example, the border then falls back to Gray.
Orv::SColorF ChartColor(Orv::SColorF Orv::SColorChart::*entry, const Orv::SColorF& fallback) {
    Orv::SColorChart* chart = Orv::SColorChart::GetInUse();
    return chart != nullptr ? chart->*entry : fallback;
}

} // namespace

TimbreValueItem::~TimbreValueItem() {
    if (UITimbreChooseWindow* chooser = getChooser()) {
        chooser->destroyAll(false);
    }
}

// The name and preset index joined by " : ". For example, name "A" with preset 3 gives "A : 3".
Orv::U8String TimbreValueItem::LabelText(const Timbre& timbre) {
    return timbre.getName() + Orv::U8String(" : ") + Orv::U8String::FromInt32(timbre.getPresetIndex());
}

Timbre& TimbreValueItem::timbre() const {
    // address() points at the row's field; MakeValueItem picks this item only for fields whose
    // class is Timbre or derives from it, which is what makes this cast hold.
    return *static_cast<Timbre*>(address());
}

UITimbreChooseWindow* TimbreValueItem::getChooser() const {
    UITimbreChooseWindow* chooser = m_chooser.get();
    // Treats a chooser that has been destroyed the same as no chooser, so callers never touch a
    // dead window.
    return chooser != nullptr && !chooser->isDestroyed() ? chooser : nullptr;
}

void TimbreValueItem::build() {
    Orv::SLabel::ConstructArgs labelArgs = Orv::SLabel::MakeConstructArgs();
    StyleOf<Orv::SLabel_Style>(labelArgs).VAlign(Orv::EVAlign::Center, false);
    m_label = Make<Orv::SLabel>(labelArgs);

    // A button that looks like a text field.
    Orv::SButtonBox::ConstructArgs buttonArgs = Orv::SButtonBox::MakeConstructArgs();
    StyleOf<Orv::SButtonBox_Style>(buttonArgs)
        .Border(Orv::SRectF(1.0f), false)
        .BorderColor(ChartColor(&Orv::SColorChart::m_TextEditBorder, Orv::SColorF::Gray), false)
        .BackgroundColor(ChartColor(&Orv::SColorChart::m_TextEditBackground, Orv::SColorF::Black), false)
        .Clip(Orv::EClipType::ClipToBounds, false)
        .Padding(Orv::SRectF(2.0f, 1.0f, 2.0f, 1.0f), false);
    // Only the hover state is changed, and only if the args have a button style for it; the border
    // then takes the text edit's active colour.
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(buttonArgs.getState(Orv::U8String("hover")))) {
        hover->BorderColor(ChartColor(&Orv::SColorChart::m_TextEditActiveBorder, Orv::SColorF::White), false);
    }
    // The capture holds a reference rather than `this`, so a click that arrives after the item is
    // deleted finds null and does nothing.
    buttonArgs.MouseClick([self = ref<TimbreValueItem>()](const Orv::SPointerEvent&) {
        if (TimbreValueItem* item = self.get()) {
            item->openChooser();
        }
    });
    // Puts the label inside the button, so the whole field is clickable.
    buttonArgs[m_label];
    m_button = Make<Orv::SButtonBox>(buttonArgs);
    addToValueBox(m_button);
}

void TimbreValueItem::openChooser() {
    // Closes any chooser that is already open, so each item has at most one chooser.
    if (UITimbreChooseWindow* open = getChooser()) {
        open->destroyAll(false);
    }
    m_chooser = nullptr;
    Orv::SAbstractWindow* root = m_button->getRootWindow();
    UITimbreChooseWindow::ConstructArgs args = UITimbreChooseWindow::MakeConstructArgs();
    args.setupDefaultStyle();
    // The dialog is placed relative to the button's root window with a requested size of 600 by
    // 300.
    PlaceDialog(args, root, Orv::SVec2(600.0f, 300.0f));
    // A sound font that is no longer loaded gives an empty selection.
    args.soundFont = SoundFontManager::Get()->getSoundFont(timbre().getName().data());
    args.presetIndex = timbre().getPresetIndex();
    args.chosen = [self = ref<TimbreValueItem>()](const SoundFontRef& soundFont, int presetIndex) {
        if (TimbreValueItem* item = self.get()) {
            item->onChosen(soundFont, presetIndex);
        }
    };
    auto* chooser = Make<UITimbreChooseWindow>(args);
    m_chooser = chooser;
    chooser->show(Orv::EWindowShowMode::Normal);
}

void TimbreValueItem::onChosen(const SoundFontRef& soundFont, int presetIndex) {
    Timbre& stored = timbre();
    // A null sound font gives a timbre with an empty name but keeps the preset index.
    const Timbre chosen(soundFont ? soundFont->getIdName() : Orv::U8String(), presetIndex);
    // An unchanged choice returns here, so it writes nothing and sends no notification.
    if (chosen == stored) {
        return;
    }
    stored = chosen;
    // Updating m_shown here stops the next refresh from setting the same label again.
    m_shown = stored;
    m_label->setText(LabelText(stored));
    notify();
}

void TimbreValueItem::refresh(float) {
    const Timbre& stored = timbre();
    // m_shown is empty before the first call, so the first refresh always sets the label.
    if (m_shown.has_value() && *m_shown == stored) {
        return;
    }
    m_shown = stored;
    m_label->setText(LabelText(stored));
}

} // namespace Qvk
