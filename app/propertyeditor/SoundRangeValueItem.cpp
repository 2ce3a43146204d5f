/*
 * Edits a SoundRange field as text, with an edit button that opens a UISoundRangeSelectWindow
 * pop-up working on the same field. Typed text is parsed in onConfirmed, while the pop-up writes
 * the range itself and reports through its changed callback. m_shown holds the text last put in
 * the edit, and refresh rewrites the edit only when the range's text differs from it. The
 * destructor closes a window that is still alive.
 */
#include "app/propertyeditor/SoundRangeValueItem.h"

#include "app/propertyeditor/EditIconButton.h"
#include "app/services/AppResourceManager.h"
#include "app/widgets/UISoundRangeSelectWindow.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/STextEdit.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SPopupWindow_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/style/STextEdit_Style.h"
#include "orvgui/widget/SGuiApplication.h"
#include "qvkeditor/instrument/SoundRange.h"

namespace Qvk {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

SoundRangeValueItem::~SoundRangeValueItem() {
    UISoundRangeSelectWindow* window = getWindow();
    if (window == nullptr) {
        return;
    }
    Orv::SGuiApplication* application = Orv::SGuiApplication::Get();
    // A window that is the application's current pop-up is closed through the application; any
    // other live window closes itself.
    if (application != nullptr && application->getPopupedWindow() == static_cast<Orv::SAbstractPopup*>(window)) {
        application->closePopupWindow();
    } else {
        window->close();
    }
}

SoundRange& SoundRangeValueItem::range() const {
    return *static_cast<SoundRange*>(address());
}

UISoundRangeSelectWindow* SoundRangeValueItem::getWindow() const {
    UISoundRangeSelectWindow* window = m_window.get();
    // A window already destroyed counts as none, so getWindow yields null for it just as for an
    // empty m_window.
    return window != nullptr && !window->isDestroyed() ? window : nullptr;
}

void SoundRangeValueItem::build() {
    Orv::STextEdit::ConstructArgs editArgs = Orv::STextEdit::MakeConstructArgs();
    StyleOf<Orv::STextEdit_Style>(editArgs).Fill(true, false);
    // The edit starts with the range's text; m_shown stays empty, so the first refresh still sets
    // it.
    editArgs.m_text = range().toString();
    editArgs.m_text_confirmed = [self = ref<SoundRangeValueItem>()](const Orv::U8String& text) {
        if (SoundRangeValueItem* item = self.get()) {
            item->onConfirmed(text);
        }
    };
    m_text_edit = Make<Orv::STextEdit>(editArgs);

    Orv::SButtonBox::ConstructArgs buttonArgs = EditIconButtonArgs();
    buttonArgs.MouseClick([self = ref<SoundRangeValueItem>()](const Orv::SPointerEvent&) {
        if (SoundRangeValueItem* item = self.get()) {
            item->openWindow();
        }
    });
    m_edit_button = Make<Orv::SButtonBox>(buttonArgs);

    Orv::SStackBox::ConstructArgs rowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    rowArgs[m_text_edit];
    rowArgs[m_edit_button];
    addToValueBox(Make<Orv::SHorizontalBox>(rowArgs));
}

void SoundRangeValueItem::onConfirmed(const Orv::U8String& text) {
    if (text == range().toString()) {
        return; // the focus left without a change
    }
    // Read into a copy first: a text that does not parse would otherwise empty the range.
    SoundRange parsed;
    // Whether or not the text parsed, the edit is reset below to the stored range's text, so an
    // entry that does not parse is replaced.
    if (parsed.fromString(text)) {
        range().setValue(parsed.data()); // marks the owning project modified
    }
    m_shown = range().toString();
    m_text_edit->setText(*m_shown);
    notify();
}

void SoundRangeValueItem::openWindow() {
    Orv::SGuiApplication* application = Orv::SGuiApplication::Get();
    // Without an application or a root window there is nowhere to anchor the pop-up, so nothing
    // opens.
    Orv::SAbstractWindow* root = m_text_edit->getRootWindow();
    if (application == nullptr || root == nullptr) {
        return;
    }
    UISoundRangeSelectWindow::ConstructArgs args = UISoundRangeSelectWindow::MakeConstructArgs();
    // The pop-up receives a pointer into the field and the edit as its item; each call makes a new
    // window, and m_window tracks only the latest.
    args.range = &range();
    args.item = m_text_edit;
    args.changed = [self = ref<SoundRangeValueItem>()]() {
        if (SoundRangeValueItem* item = self.get()) {
            item->m_shown = item->range().toString();
            item->notify();
        }
    };
    args.parentWindow = root;
    StyleOf<Orv::SPopupWindow_Style>(args).Resizable(false, false);
    auto* window = Make<UISoundRangeSelectWindow>(args);
    m_window = window;

    // The edit's box in screen units, from its pixels so that a scaled window anchors where the edit shows;
    // the pop-up's see-through margin is taken off so that its panel meets the edit.
    const float dpi = application->getDpi() > 0.0f ? application->getDpi() : 1.0f;
    const Orv::SRectF pixels = m_text_edit->getGeometry().getPixelRect();
    // For example, a root at (300, 200), a pixel rect from (200, 100) to (400, 140) and getDpi()
    // of 2 give an anchor of (400, 250) and a size of (100, 20) before the margin is taken off.
    Orv::SVec2 anchor = root->getPosition() + Orv::SVec2(pixels.left / dpi, pixels.top / dpi);
    if (const Orv::SWindow_Style* style = window->getStyle()) {
        const Orv::SRectF margin = style->getBackgroundMargin();
        anchor = anchor - Orv::SVec2(margin.left, margin.top);
    }
    const Orv::SVec2 anchorSize((pixels.right - pixels.left) / dpi, (pixels.bottom - pixels.top) / dpi);
    application->popupWindow(window, anchor, anchorSize, Orv::EWindowPopupDirection::BelowCenter);
}

void SoundRangeValueItem::refresh(float) {
    const Orv::U8String text = range().toString();
    if (m_shown.has_value() && *m_shown == text) {
        return;
    }
    m_shown = text;
    m_text_edit->setText(text);
}

} // namespace Qvk
