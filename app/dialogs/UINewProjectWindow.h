#pragma once

#include "orvgui/controls/SWindow.h"

#include <cstdint>

namespace Qvk {

// The new-project dialog: picks the instrument of a new project. Closing it destroys it. GUI thread only.
class UINewProjectWindow : public Orv::SWindow {
    ORV_REFLECT_BODY(UINewProjectWindow);

public:
    class ConstructArgs;

    UINewProjectWindow();
    ~UINewProjectWindow() override;
    // Default arguments: focusable, the dialog's title and icon.
    static ConstructArgs MakeConstructArgs();

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onCloseButtonClick() override;
};

class UINewProjectWindow::ConstructArgs : public Orv::SWindow::ConstructArgs {
public:
    void construct() override;
};

} // namespace Qvk
