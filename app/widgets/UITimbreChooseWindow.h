#pragma once

#include "orvgui/controls/SWindow.h"
#include "orvgui/widget/SDelegate.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkeditor/synth/SoundFontRef.h"

#include <cstdint>

namespace Orv {
class SBorder;
class SScrollBox;
class STextEditBox;
} // namespace Orv

namespace Qvk {

class UIPresetItem;
class UISoundFontItem;

// The timbre chooser ("音色选择"): lists the sound fonts of the sound-font manager, the presets of the one
// selected and its INFO texts. Every selection (the opening one included) is reported at once to the
// chosen-timbre handler as (sound font, position in its preset list); the window changes nothing itself and
// has no OK button. Closing it reports nothing. A chooser opened for a widget (ConstructArgs::opener)
// reports only while that widget lives. Made by the class factory as "UITimbreChooseWindow". GUI thread
// only.
//
// Opening one: make ConstructArgs (MakeConstructArgs, or by hand followed by setupDefaultStyle), fill in
// soundFont, presetIndex, chosen and opener, size 600 x 300, position and parentWindow, then construct
// the window made by its class record and show it.
class UITimbreChooseWindow : public Orv::SWindow {
    ORV_REFLECT_BODY(UITimbreChooseWindow);

public:
    class ConstructArgs;
    using ChosenDelegate = Orv::SDelegate<void(const SoundFontRef&, int)>;

    UITimbreChooseWindow();
    ~UITimbreChooseWindow() override;
    // Default arguments with the chooser's look.
    static ConstructArgs MakeConstructArgs();
    Orv::SAbstractConstructArgs* newConstructArgs() override;

    // What a click on a sound-font row does: lists that font's presets and INFO texts and reports the
    // preset at the current index (the last one when the index lies outside the list; nothing for a font
    // without presets). A font unloaded meanwhile takes its row away and nothing else happens.
    void selectSoundFont(UISoundFontItem* item);
    // What a click on a preset row does: selects it, makes its position the current index and reports it.
    void choosePreset(UIPresetItem* item);
    void clearSoundFontSelection();
    void clearPresetSelection();

    const SoundFontRef& getCurrentSoundFont() const { return m_sound_font; }
    int getCurrentIndex() const { return m_current_index; }
    bool isScrollPending() const { return m_scroll_pending; }
    // The rows, in list order (rows being destroyed left out).
    Orv::SArray<UISoundFontItem*> getSoundFontItems() const;
    Orv::SArray<UIPresetItem*> getPresetItems() const;
    Orv::SScrollBox* getSoundFontList() const { return m_sound_font_list; }
    Orv::SScrollBox* getPresetList() const { return m_preset_list; }
    Orv::STextEditBox* getNameBox() const { return m_name_box; }
    Orv::STextEditBox* getEngineerBox() const { return m_engineer_box; }
    Orv::STextEditBox* getProductBox() const { return m_product_box; }
    Orv::STextEditBox* getCopyrightBox() const { return m_copyright_box; }
    Orv::STextEditBox* getCommentBox() const { return m_comment_box; }

    // The one look of both kinds of row: no border, white at alpha 0.1 under the pointer, (0, 0.7, 1, 0.5)
    // when selected.
    static void SetupItemStyle(Orv::SAbstractConstructArgs& args);
    // A row's state switch: "selected" (held against hovering) or "normal".
    static void SetSelected(Orv::SWidget& item, bool selected);

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    // The parent window takes the keyboard focus back.
    void onDestruct() override;
    // Scrolls a preset selected at opening (or by a font click) into the middle of the list.
    void onLayoutUpdated() override;
    // Closes; nothing is reported and nothing undone.
    void onCloseButtonClick() override;

private:
    void buildLayout();
    // Calls the handler unless the opener has gone.
    void report(int index);

    SoundFontRef m_sound_font;
    int m_current_index = 0;
    bool m_scroll_pending = false;
    UIPresetItem* m_selected_preset_item = nullptr; // widgets: owned by the widget tree
    Orv::STextEditBox* m_name_box = nullptr;
    Orv::STextEditBox* m_engineer_box = nullptr;
    Orv::STextEditBox* m_product_box = nullptr;
    Orv::STextEditBox* m_copyright_box = nullptr;
    Orv::STextEditBox* m_comment_box = nullptr;
    Orv::SScrollBox* m_sound_font_list = nullptr;
    Orv::SScrollBox* m_preset_list = nullptr;
    ChosenDelegate m_chosen;
    Orv::SWidgetRef<Orv::SWidget> m_opener;
    bool m_has_opener = false;
    Orv::SWidgetRef<Orv::SAbstractWindow> m_parent;
};

class UITimbreChooseWindow::ConstructArgs : public Orv::SWindow::ConstructArgs {
public:
    // Focusable, then setupDefaultStyle.
    void construct() override;
    // The chooser's look: title "音色选择", the chart's window background, resizable and clipped, the icon
    // and the opening swing.
    void setupDefaultStyle();

    SoundFontRef soundFont; // the font selected at opening; empty or not loaded: none
    int presetIndex = 0;    // the preset position selected at opening
    ChosenDelegate chosen;  // hears (sound font, preset position) on every selection
    // The widget the chooser works for (a channel strip, a property row); null: none. Once it has gone, or
    // is being destroyed, nothing more is reported.
    Orv::SWidget* opener = nullptr;
};

} // namespace Qvk
