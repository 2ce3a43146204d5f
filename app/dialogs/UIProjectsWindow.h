#pragma once

#include "orvgui/controls/SWindow.h"

#include <cstdint>

namespace Qvk {

// The list of auto-saved projects (mode 0) or of example projects (mode 1) to open. Closing it destroys it. GUI thread
// only.
class UIProjectsWindow : public Orv::SWindow {
    ORV_REFLECT_BODY(UIProjectsWindow);

public:
    class ConstructArgs;

    UIProjectsWindow();
    ~UIProjectsWindow() override;
    // Default arguments: focusable, the dialog's icon, no maximise or minimise button.
    static ConstructArgs MakeConstructArgs();

    // 0 auto-saved projects, 1 example projects.
    int32_t getMode() const { return m_mode; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onCloseButtonClick() override;

private:
    int32_t m_mode = 1;
};

class UIProjectsWindow::ConstructArgs : public Orv::SWindow::ConstructArgs {
public:
    void construct() override;

    int32_t m_mode = 1; // 0 auto-saved projects, 1 example projects
};

} // namespace Qvk
