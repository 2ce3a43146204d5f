#pragma once

#include "orvgui/controls/SAbstractWindow.h"

namespace Orv {
class SButtonBox;
class SLabel;
} // namespace Orv

namespace Qvk {

class UIQvLogo;

// The about card: a borderless rounded card that swings up into place about its bottom edge, showing the
// program's logo, the engine's logo picture, a credit line with the program's version, the contact address
// and a link to the project's web page. The card is the window's drag area (also over the logo and the
// picture); its close button destroys the window. Made by the class factory as "UIAboutWindow". GUI
// thread only.
class UIAboutWindow : public Orv::SAbstractWindow {
    ORV_REFLECT_BODY(UIAboutWindow);

public:
    class ConstructArgs;

    static constexpr float Width = 565.0f;
    static constexpr float Height = 260.0f;

    UIAboutWindow();
    ~UIAboutWindow() override;
    // Default arguments with the card look: focusable, transparent background and the card swing.
    static ConstructArgs MakeConstructArgs();

    // The help menu's "关于": destroys the about window still open, then opens a new one, 565 x 260,
    // centred over `mainWindow` (its parent; may be null: centred on the screen) and shows it.
    static UIAboutWindow* Open(Orv::SAbstractWindow* mainWindow);
    // The window Open made last, until it is deleted.
    static UIAboutWindow* GetOpened();

    // The version as the card shows it, "major.minor.patch".
    static Orv::U8String VersionText();

    // Parts of the card (owned by the widget tree), null before construction.
    UIQvLogo* getLogo() const { return m_logo; }
    Orv::SLabel* getVersionLabel() const { return m_version_label; }
    Orv::SButtonBox* getLinkButton() const { return m_link_button; }
    Orv::SButtonBox* getCloseButton() const { return m_close_button; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;
    // Frameless, no shadow, fixed size, a transparent background (see-through only under a compositor).
    Orv::SWindowStyle makeNativeWindowStyle() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    // The card does nothing per frame (its parts animate themselves).
    void onTick(float seconds) override;

private:
    UIQvLogo* m_logo = nullptr;
    Orv::SLabel* m_version_label = nullptr;
    Orv::SButtonBox* m_link_button = nullptr;
    Orv::SButtonBox* m_close_button = nullptr;
};

class UIAboutWindow::ConstructArgs : public Orv::SAbstractWindow::ConstructArgs {
public:
    // The window's row of the program's window look (the card swing).
    void construct() override;
};

} // namespace Qvk
