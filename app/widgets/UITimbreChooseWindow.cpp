/*
 * Builds the timbre chooser: a draggable window with a sound-font column, a preset column and a
 * scrolling column of INFO texts. onConstruct reads the arguments, builds the layout, fills the
 * font column from the sound-font manager and then selects the opening font. That selectSoundFont
 * call rebuilds the preset rows and reports the opening preset. selectSoundFont and choosePreset
 * are the entry points for the two kinds of row, which are made with this window as owner; both
 * end in report, which fires the chosen delegate with the current font. A preset selected while
 * the rows are rebuilt is scrolled into view on the next layout pass through m_scroll_pending and
 * m_selected_preset_item.
 */
#include "app/widgets/UITimbreChooseWindow.h"

#include "app/ui/DialogLook.h"
#include "app/ui/WindowLook.h"
#include "app/widgets/UIPresetItem.h"
#include "app/widgets/UISoundFontItem.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SAppWindowHitArea.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/SStackBox.h"
#include "orvgui/controls/STextEditBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SScrollBox_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/STextEditBox_Style.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/synth/SoundFont.h"
#include "qvkeditor/synth/SoundFontManager.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UITimbreChooseWindow, Orv::SWindow);
ORV_REFLECT_FIELDS(UITimbreChooseWindow) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

// Row state names passed to setState; SetupItemStyle styles "selected", and "normal" is what a
// deselected row goes back to.
const Orv::U8String SelectedState("selected");
const Orv::U8String NormalState("normal");

// A read-only text box for one INFO text: no menu, long texts wrapped.
Orv::STextEditBox* MakeInfoBox(uint16_t fontSize = 0) {
    Orv::STextEditBox::ConstructArgs args;
    auto& style = StyleOf<Orv::STextEditBox_Style>(args);
    style.MultiLine(true, false).ReadOnly(true, false).AllowMenu(false, false).AutoWarp(true, false).Fill(true, false);
    // Font size 0 keeps the style's default size; only the bank-name box passes one (20).
    if (fontSize != 0) {
        style.FontSize(fontSize, false);
    }
    return Make<Orv::STextEditBox>(args);
}

Orv::SLabel* MakeTimbreLabel(const char* text) {
    Orv::SLabel::ConstructArgs args = Orv::SLabel::MakeConstructArgs();
    args.Text(Orv::U8String(text));
    return Make<Orv::SLabel>(args);
}

// A labelled INFO row: "作者：" and its box side by side.
Orv::SWidget* MakeInfoRow(const char* label, Orv::STextEditBox* box) {
    Orv::SStackBox::ConstructArgs args = Orv::SHorizontalBox::MakeConstructArgs();
    args.PushChild(0)[MakeTimbreLabel(label)].PushChild(0)[box];
    return Make<Orv::SHorizontalBox>(args);
}

// A list column: a dark rounded panel holding a vertical scroll box.
Orv::SBorder* MakeListColumn(Orv::SScrollBox*& list, const Orv::SRectF& margin) {
    Orv::SScrollBox::ConstructArgs listArgs = Orv::SScrollBox::MakeConstructArgs();
    listArgs.ScrollDirection(Orv::SScrollBox::ScrollVertical);
    // The scroll box is handed back through list so buildLayout can keep it in m_sound_font_list
    // or m_preset_list; the returned border is what goes into the layout.
    list = Make<Orv::SScrollBox>(listArgs);

    Orv::SBorder::ConstructArgs args = Orv::SBorder::MakeConstructArgs();
    StyleOf<Orv::SBorder_Style>(args)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .Border(Orv::SRectF(0.0f), false)
        .BackgroundColor(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.2f), false)
        .Padding(Orv::SRectF(0.0f, 5.0f, 0.0f, 5.0f), false)
        .Margin(margin, false)
        .Fill(true, false);
    args[list];
    return Make<Orv::SBorder>(args);
}

// Collects a column's rows by type: children of the scroll box's content that are Item and not
// being destroyed, in child order. A null list or content gives an empty array, so calls made
// before buildLayout need no check.
template <typename Item> Orv::SArray<Item*> ItemsOf(const Orv::SScrollBox* list) {
    Orv::SArray<Item*> items;
    if (list == nullptr || list->getContent() == nullptr) {
        return items;
    }
    for (Orv::SWidget* child : list->getContent()->getChildren()) {
        if (auto* item = dynamic_cast<Item*>(child); item != nullptr && !item->isDestroyed()) {
            items.append(item);
        }
    }
    return items;
}

} // namespace

// Runs the base setup and then the chooser's look, so arguments from both MakeConstructArgs and
// newConstructArgs carry it.
void UITimbreChooseWindow::ConstructArgs::construct() {
    Orv::SWindow::ConstructArgs::construct();
    setupDefaultStyle();
}

void UITimbreChooseWindow::ConstructArgs::setupDefaultStyle() {
    WindowLook::Apply("UITimbreChooseWindow", *this);
}

// Hover and selected colours are set only when the arguments define those states as border styles;
// otherwise those steps are skipped.
void UITimbreChooseWindow::SetupItemStyle(Orv::SAbstractConstructArgs& args) {
    StyleOf<Orv::SBorder_Style>(args).Border(Orv::SRectF(0.0f), false);
    if (auto* hover = dynamic_cast<Orv::SBorder_Style*>(args.getState(Orv::U8String("hover")))) {
        hover->BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.1f), true);
    }
    if (auto* selected = dynamic_cast<Orv::SBorder_Style*>(args.getState(SelectedState))) {
        selected->BackgroundColor(Orv::SColorF(0.0f, 0.7f, 1.0f, 0.5f), true);
    }
}

// Both true and false go through setState, so deselecting a row puts it back in "normal" and drops
// the selected background.
void UITimbreChooseWindow::SetSelected(Orv::SWidget& item, bool selected) {
    item.setState(selected ? SelectedState : NormalState, true, false);
}

UITimbreChooseWindow::UITimbreChooseWindow() = default;

UITimbreChooseWindow::~UITimbreChooseWindow() = default;

UITimbreChooseWindow::ConstructArgs UITimbreChooseWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

// Heap arguments with the same defaults as MakeConstructArgs, for the caller that constructs from
// them.
Orv::SAbstractConstructArgs* UITimbreChooseWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UITimbreChooseWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SWindow::onConstruct(args);
    // Arguments of another type leave the defaults: no font, index 0, no handler and no opener.
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_sound_font = own->soundFont;
        m_current_index = own->presetIndex;
        m_chosen = own->chosen;
        m_opener = own->opener;
        // Kept apart from m_opener because report must tell "never had an opener" (always fire)
        // from "opener has gone" (stay silent).
        m_has_opener = own->opener != nullptr;
        m_parent = own->parentWindow;
    }
    // Must run before the rows are added: it creates m_sound_font_list and m_preset_list.
    buildLayout();

    SoundFontManager* manager = SoundFontManager::Get();
    if (manager != nullptr) {
        for (const SoundFontRef& font : manager->getSoundFonts()) {
            UISoundFontItem::ConstructArgs itemArgs = UISoundFontItem::MakeConstructArgs();
            itemArgs.soundFont = font;
            itemArgs.owner = this;
            m_sound_font_list->addWidget(Make<UISoundFontItem>(itemArgs));
        }
    }
    // New font rows start in the normal state; the preset list is still empty here, so the second
    // call does nothing yet.
    clearSoundFontSelection();
    clearPresetSelection();
    // An empty or unloaded font equals no row: nothing is selected and nothing reported.
    if (m_sound_font) {
        // Each matching row is selected in turn, each call clearing the one before, so with
        // duplicates the last match wins; each call can also report.
        for (UISoundFontItem* item : getSoundFontItems()) {
            if (item->getSoundFont() == m_sound_font) {
                selectSoundFont(item);
            }
        }
    }
}

// Three columns side by side: fonts, presets, and a scroll box of INFO texts with a fill ratio of
// 1.5; the whole content sits inside a caption hit area.
void UITimbreChooseWindow::buildLayout() {
    Orv::SStackBox::ConstructArgs infoArgs = Orv::SVerticalBox::MakeConstructArgs();
    m_name_box = MakeInfoBox(20);
    m_engineer_box = MakeInfoBox();
    m_product_box = MakeInfoBox();
    m_copyright_box = MakeInfoBox();
    m_comment_box = MakeInfoBox();
    Orv::SStackBox::ConstructArgs commentArgs = Orv::SVerticalBox::MakeConstructArgs();
    commentArgs.PushChild(0)[MakeTimbreLabel("备注：")].PushChild(0)[m_comment_box];
    infoArgs.PushChild(0)[m_name_box]
        .PushChild(0)[MakeInfoRow("作者：", m_engineer_box)]
        .PushChild(0)[MakeInfoRow("厂商：", m_product_box)]
        .PushChild(0)[MakeInfoRow("版权：", m_copyright_box)]
        .PushChild(0)[Make<Orv::SVerticalBox>(commentArgs)];
    Orv::SScrollBox::ConstructArgs infoScrollArgs = Orv::SScrollBox::MakeConstructArgs();
    infoScrollArgs.ScrollDirection(Orv::SScrollBox::ScrollVertical);
    StyleOf<Orv::SScrollBox_Style>(infoScrollArgs).Fill(true, false).FillRatio(1.5f, false);
    infoScrollArgs[Make<Orv::SVerticalBox>(infoArgs)];

    Orv::SStackBox::ConstructArgs columnsArgs = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(columnsArgs).Fill(true, false);
    columnsArgs.PushChild(0)[MakeListColumn(m_sound_font_list, Orv::SRectF(0.0f))]
        .PushChild(0)[MakeListColumn(m_preset_list, Orv::SRectF(5.0f, 0.0f, 10.0f, 0.0f))]
        .PushChild(0)[Make<Orv::SScrollBox>(infoScrollArgs)];

    Orv::SStackBox::ConstructArgs contentArgs = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(contentArgs).Margin(Orv::SRectF(10.0f, 5.0f, 10.0f, 10.0f), false);
    contentArgs[Make<Orv::SHorizontalBox>(columnsArgs)];

    // Whatever no control takes moves the window.
    Orv::SAppWindowHitArea::ConstructArgs dragArgs = Orv::SAppWindowHitArea::MakeConstructArgs();
    dragArgs.kind = static_cast<int>(Orv::SAppWindow::HitArea::Caption);
    dragArgs.targetWindow = this;
    dragArgs[Make<Orv::SVerticalBox>(contentArgs)];
    addWidget(Make<Orv::SAppWindowHitArea>(dragArgs));
}

Orv::SArray<UISoundFontItem*> UITimbreChooseWindow::getSoundFontItems() const {
    return ItemsOf<UISoundFontItem>(m_sound_font_list);
}

Orv::SArray<UIPresetItem*> UITimbreChooseWindow::getPresetItems() const {
    return ItemsOf<UIPresetItem>(m_preset_list);
}

void UITimbreChooseWindow::clearSoundFontSelection() {
    for (UISoundFontItem* item : getSoundFontItems()) {
        SetSelected(*item, false);
    }
}

void UITimbreChooseWindow::clearPresetSelection() {
    for (UIPresetItem* item : getPresetItems()) {
        SetSelected(*item, false);
    }
}

void UITimbreChooseWindow::selectSoundFont(UISoundFontItem* item) {
    // Null or dying rows are ignored and the selection stays as it was.
    if (item == nullptr || item->isDestroyed()) {
        return;
    }
    const SoundFont* font = item->getSoundFont().get();
    // An empty reference means the font was unloaded: the row is removed, and the current font,
    // texts and presets stay as they were.
    if (font == nullptr) {
        item->destroyAll(false);
        return;
    }
    // Clearing first leaves exactly one font row selected.
    clearSoundFontSelection();
    SetSelected(*item, true);

    const SoundFont::Info& info = font->getInfo();
    m_name_box->setText(info.bankName);
    m_engineer_box->setText(info.engineers);
    m_product_box->setText(info.product);
    m_copyright_box->setText(info.rights);
    m_comment_box->setText(info.comments);
    m_sound_font = item->getSoundFont();

    // Walks a copy of the child array while destroying children; the old rows go before the new
    // font's rows are added.
    for (Orv::SWidget* child : Orv::SArray<Orv::SWidget*>(m_preset_list->getContent()->getChildren())) {
        child->destroyAll(false);
    }
    // The pending scroll belonged to the old rows; both are reset so onLayoutUpdated never touches
    // a destroyed row.
    m_selected_preset_item = nullptr;
    m_scroll_pending = false;

    const Orv::SArray<SoundFont::Preset>& presets = font->getPresets();
    if (presets.size() == 0) {
        // No position to give: the owner hears nothing rather than an index into nothing.
        return;
    }
    // The current index stays as the owner asked: a later font with enough presets selects it again.
    int reported = m_current_index;
    // The unsigned compare catches negatives too: with 12 presets, 130 and -1 both become 11.
    if (static_cast<unsigned int>(reported) >= static_cast<unsigned int>(presets.size())) {
        reported = static_cast<int>(presets.size()) - 1;
    }
    for (const SoundFont::Preset& preset : presets) {
        UIPresetItem::ConstructArgs itemArgs = UIPresetItem::MakeConstructArgs();
        itemArgs.preset = preset;
        itemArgs.owner = this;
        auto* presetItem = Make<UIPresetItem>(itemArgs);
        m_preset_list->addWidget(presetItem);
        // The preset's id is compared with the position; if none match, no row is selected and
        // nothing scrolls, yet the index is still reported.
        if (preset.getId() == reported) {
            SetSelected(*presetItem, true);
            m_selected_preset_item = presetItem;
        }
    }
    // The new rows have no geometry until the next layout pass, so the scroll waits for
    // onLayoutUpdated and happens only when a row was selected.
    m_scroll_pending = m_selected_preset_item != nullptr;
    report(reported);
}

void UITimbreChooseWindow::choosePreset(UIPresetItem* item) {
    if (item == nullptr || item->isDestroyed()) {
        return;
    }
    clearPresetSelection();
    SetSelected(*item, true);
    // The preset's id becomes the index kept for later font switches.
    m_current_index = item->getPreset().getId();
    report(m_current_index);
}

void UITimbreChooseWindow::report(int index) {
    // With no opener every selection fires; with one, firing stops once the reference reads null
    // or the widget is being destroyed.
    if (m_has_opener) {
        Orv::SWidget* opener = m_opener.get();
        if (opener == nullptr || opener->isDestroyed()) {
            return;
        }
    }
    // Sends the window's current font, so a report from selectSoundFont already carries the newly
    // selected font.
    Orv::FireDelegate(m_chosen, m_sound_font, index);
}

void UITimbreChooseWindow::onLayoutUpdated() {
    Orv::SWindow::onLayoutUpdated();
    if (!m_scroll_pending) {
        return;
    }
    // itemY is the row's offset from the top of the list content; subtracting half the visible
    // height centres it: a row at 400 in a 200-high view scrolls to 300.
    if (m_selected_preset_item != nullptr && !m_selected_preset_item->isDestroyed()) {
        const float itemY = m_selected_preset_item->getGeometry().getAbsolutePosition().y -
                            m_preset_list->getContent()->getGeometry().getAbsolutePosition().y;
        const float visible = m_preset_list->getView()->getGeometry().getSize().y;
        m_preset_list->setScrollPosition(Orv::SVec2(0.0f, itemY - visible * 0.5f), false);
    }
    // One-shot: cleared even when the row had gone, so later layout passes leave the user's
    // scrolling alone.
    m_selected_preset_item = nullptr;
    m_scroll_pending = false;
}

void UITimbreChooseWindow::onDestruct() {
    // Focus goes back to the parent before the base class tears the window down.
    DialogLook::FocusParent(m_parent.get());
    Orv::SWindow::onDestruct();
}

void UITimbreChooseWindow::onCloseButtonClick() {
    DialogLook::CloseDialog(*this);
}

} // namespace Qvk
