#pragma once

#include "orvgui/controls/SWindow.h"

namespace Qvk {

// The program's own framed window: resizable, without maximise and minimise boxes, its content clipped to
// its bounds, and it swings in when first painted (fades in over 0.35 s while it turns from a tilted,
// shrunken pose into place over 0.5 s). Its close button destroys it with its whole widget tree; a window
// wanted again is built anew. Made by the class factory as "UIWindow". The dialogs take the same look
// piece by piece: their argument hooks apply their own row of WindowLook (WindowLook::Apply with their
// class name) after the toolkit's hook. GUI thread only.
class UIWindow : public Orv::SWindow {
    ORV_REFLECT_BODY(UIWindow);

public:
    class ConstructArgs;

    UIWindow();
    ~UIWindow() override;
    // Default arguments with the look applied.
    static ConstructArgs MakeConstructArgs();

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    // Destroys the window and its tree (deferred by the GUI application), the native window with it.
    void onCloseButtonClick() override;
};

class UIWindow::ConstructArgs : public Orv::SWindow::ConstructArgs {
public:
    // Focusable, no maximise or minimise box, resizable, clipped to its bounds, and the swing-in states.
    void construct() override;
};

} // namespace Qvk
