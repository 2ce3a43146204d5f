#pragma once

#include "orvgui/controls/SWindow.h"

#include <cstdint>

namespace Qvk {

// The project settings dialog: edits the open project's settings. Closing it destroys it. GUI thread only.
class UIProjectSettingWindow : public Orv::SWindow {
    ORV_REFLECT_BODY(UIProjectSettingWindow);

public:
    class ConstructArgs;

    UIProjectSettingWindow();
    ~UIProjectSettingWindow() override;
    // Default arguments: focusable, the dialog's title and icon.
    static ConstructArgs MakeConstructArgs();

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onCloseButtonClick() override;
};

class UIProjectSettingWindow::ConstructArgs : public Orv::SWindow::ConstructArgs {
public:
    void construct() override;
};

} // namespace Qvk
