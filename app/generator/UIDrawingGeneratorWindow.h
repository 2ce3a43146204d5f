#pragma once

#include "orvgui/controls/SWindow.h"

namespace Qvk {

class UIDrawingGeneratorPanel;

// The paper-strip drawing generator window: a program window holding the generator panel alone. Closing it
// destroys it. GUI thread only.
class UIDrawingGeneratorWindow : public Orv::SWindow {
    ORV_REFLECT_BODY(UIDrawingGeneratorWindow);

public:
    class ConstructArgs;

    UIDrawingGeneratorWindow();
    ~UIDrawingGeneratorWindow() override;
    static ConstructArgs MakeConstructArgs();

    UIDrawingGeneratorPanel* getPanel() const { return m_panel; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onCloseButtonClick() override;

private:
    UIDrawingGeneratorPanel* m_panel = nullptr; // in the window's tree
};

class UIDrawingGeneratorWindow::ConstructArgs : public Orv::SWindow::ConstructArgs {
public:
    void construct() override;
    // The window's look: title "生成", the program's icon and the opening swing.
    void setupDefaultStyle();
};

} // namespace Qvk
