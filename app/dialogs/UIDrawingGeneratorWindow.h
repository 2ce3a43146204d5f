#pragma once

#include "orvgui/controls/SWindow.h"

namespace Qvk {

// The paper-strip drawing generator window. Closing it destroys it. GUI thread only.
class UIDrawingGeneratorWindow : public Orv::SWindow {
    ORV_REFLECT_BODY(UIDrawingGeneratorWindow);

public:
    class ConstructArgs;

    UIDrawingGeneratorWindow();
    ~UIDrawingGeneratorWindow() override;
    static ConstructArgs MakeConstructArgs();

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onCloseButtonClick() override;
};

class UIDrawingGeneratorWindow::ConstructArgs : public Orv::SWindow::ConstructArgs {
public:
    void construct() override;
    // The window's look: title "生成", the program's icon and the opening swing.
    void setupDefaultStyle();
};

} // namespace Qvk
