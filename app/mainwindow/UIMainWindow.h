#pragma once

#include "orvgui/controls/SWindow.h"

namespace Qvk {

class UIMainWindow_Style;

// The program's main window. For now it holds an empty work area in the theme's window colour; closing it
// ends the application. GUI thread only.
class UIMainWindow : public Orv::SWindow {
    ORV_REFLECT_BODY(UIMainWindow);

public:
    class ConstructArgs;

    UIMainWindow();
    ~UIMainWindow() override;
    // Default arguments: a UIMainWindow_Style, the title "Quavertonwick", the program's window icon, a
    // minimum size of 1000 x 500 units and dropped files allowed.
    static ConstructArgs MakeConstructArgs();

    UIMainWindow_Style* getStyle() const;

    // Sets the title from the application's current project path (see TitleFor).
    void updateWindowTitle();
    // "Quavertonwick" for an empty path, else the path's file name with extension + " - Quavertonwick".
    static Orv::U8String TitleFor(const Orv::U8String& projectPath);

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    // Ends the application (which then destroys this window).
    void onCloseButtonClick() override;

private:
    Orv::SStyle* newStyle(Orv::SStyle* source) override;
};

class UIMainWindow::ConstructArgs : public Orv::SWindow::ConstructArgs {
public:
    // The main style is a default UIMainWindow_Style.
    ConstructArgs();
    void construct() override;
    // The main window's look: title, icon, minimum size, file drop.
    void setupDefaultStyle();
};

} // namespace Qvk
