#pragma once

#include "orvgui/controls/SPopupWindow.h"
#include "orvgui/xml/SWidgetRef.h"

namespace Orv {
class SScrollBox;
} // namespace Orv

namespace Qvk {

class UIMidiKeyboard;
class UITonalitySettingPanel;

// The pop-up beside the note-name settings' note button: a piano keyboard with the key written C4 sounds as
// on the project's fixed instrument marked, and the key it sounds as now dotted. Clicking a key sets the
// player's temporary transposition so that written C4 sounds as that key, and refreshes the settings panel.
// The GUI application closes it (a press outside, another pop-up, or the note button clicked again); it
// closes itself when the settings panel goes (a new project). GUI thread only.
class UITransposeSettingWindow : public Orv::SPopupWindow {
    ORV_REFLECT_BODY(UITransposeSettingWindow);

public:
    class ConstructArgs;

    UITransposeSettingWindow();
    ~UITransposeSettingWindow() override;
    static ConstructArgs MakeConstructArgs();

    Orv::SScrollBox* getKeyboardScroll() const { return m_keyboard_scroll; }
    UIMidiKeyboard* getKeyboard() const { return m_keyboard; }
    // What a click on key `key` (0..127) does.
    void pickKey(int key);

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    // Scrolls the middle keys into view on the first frame; closes once the settings panel has gone.
    void onTick(float seconds) override;

private:
    Orv::SScrollBox* m_keyboard_scroll = nullptr; // the widgets: owned by the window's tree
    UIMidiKeyboard* m_keyboard = nullptr;
    Orv::SWidgetRef<UITonalitySettingPanel> m_owner; // not owned
    bool m_first_tick = true;
};

class UITransposeSettingWindow::ConstructArgs : public Orv::SPopupWindow::ConstructArgs {
public:
    UITonalitySettingPanel* owner = nullptr; // the settings panel to refresh after a pick
};

} // namespace Qvk
