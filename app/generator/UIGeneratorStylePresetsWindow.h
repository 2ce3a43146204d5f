#pragma once

#include "orvgui/controls/SPopupWindow.h"
#include "orvgui/xml/SWidgetRef.h"

namespace Orv {
class SVerticalBox;
} // namespace Orv

namespace Qvk {

class UIDrawingGeneratorPanel;

// The style presets pop-up of the generator panel: "恢复至默认值", then one entry per preset saved for the
// open project's instrument class and program style class. GUI thread only.
class UIGeneratorStylePresetsWindow : public Orv::SPopupWindow {
    ORV_REFLECT_BODY(UIGeneratorStylePresetsWindow);

public:
    class ConstructArgs;

    UIGeneratorStylePresetsWindow();
    ~UIGeneratorStylePresetsWindow() override;
    static ConstructArgs MakeConstructArgs();

    // The "恢复至默认值" entry: the style back to its defaults, then the pop-up closes and the panel
    // generates again.
    void resetStyleToDefaults();
    // After a preset was applied or the style reset: closes the pop-up, marks the panel dirty and the
    // project modified.
    void styleChanged();

    // The panel that opened the pop-up while it lives, else null.
    UIDrawingGeneratorPanel* getPanel() const;
    // The entries, in listing order.
    Orv::SVerticalBox* getListBox() const { return m_list_box; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;

private:
    Orv::SWidgetRef<UIDrawingGeneratorPanel> m_panel;
    Orv::SVerticalBox* m_list_box = nullptr;
};

class UIGeneratorStylePresetsWindow::ConstructArgs : public Orv::SPopupWindow::ConstructArgs {
public:
    UIDrawingGeneratorPanel* panel = nullptr;
};

} // namespace Qvk
