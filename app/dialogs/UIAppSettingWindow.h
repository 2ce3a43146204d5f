#pragma once

#include "orvgui/controls/SWindow.h"

#include <cstdint>

namespace Qvk {

// The preferences dialog: edits the user preferences and saves them at once. Closing it destroys it. GUI thread only.
class UIAppSettingWindow : public Orv::SWindow {
    ORV_REFLECT_BODY(UIAppSettingWindow);

public:
    class ConstructArgs;

    UIAppSettingWindow();
    ~UIAppSettingWindow() override;
    // Default arguments: focusable, the dialog's title and icon.
    static ConstructArgs MakeConstructArgs();

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onCloseButtonClick() override;
};

class UIAppSettingWindow::ConstructArgs : public Orv::SWindow::ConstructArgs {
public:
    void construct() override;
};

} // namespace Qvk
