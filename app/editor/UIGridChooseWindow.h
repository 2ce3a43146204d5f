#pragma once

#include "orvgui/controls/SPopupWindow.h"
#include "orvgui/xml/SWidgetRef.h"

namespace Orv {
class SVerticalBox;
} // namespace Orv

namespace Qvk {

class UIMidiPanel;

// A pop-up list of grid choices for a MIDI panel, shorter than its grid combo: "关闭" and the plain note
// values. The current choice is marked; a click applies it to the panel and closes the pop-up. Made by class
// name; the program itself does not open it. GUI thread only.
class UIGridChooseWindow : public Orv::SPopupWindow {
    ORV_REFLECT_BODY(UIGridChooseWindow);

public:
    class ConstructArgs;

    UIGridChooseWindow();
    ~UIGridChooseWindow() override;
    static ConstructArgs MakeConstructArgs();

    // One button per choice, in list order.
    Orv::SVerticalBox* getItems() const { return m_items; }
    // What a click on item `index` does.
    void chooseItem(unsigned int index);

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;

private:
    Orv::SWidgetRef<UIMidiPanel> m_midi_panel; // not owned
    Orv::SVerticalBox* m_items = nullptr;
};

class UIGridChooseWindow::ConstructArgs : public Orv::SPopupWindow::ConstructArgs {
public:
    UIMidiPanel* midiPanel = nullptr; // the panel whose grid the list shows and sets
};

} // namespace Qvk
