#pragma once

#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/widget/SDelegate.h"

namespace Orv {
class SLabel;
}

namespace Qvk {

class UIQvLogo;

// The splash window shown while the program starts: a borderless, topmost, click-through panel without a
// taskbar entry that flips and fades in, shows the program's version, and after 1.5 s hands control back to
// the start-up sequence through its done delegate; then it fades out and destroys itself. GUI thread only.
class UILaunchWindow : public Orv::SAbstractWindow {
    ORV_REFLECT_BODY(UILaunchWindow);

public:
    class ConstructArgs;
    using DoneDelegate = Orv::SDelegate<void()>;

    static constexpr float ShowTime = 1.5f; // seconds before the done delegate runs
    static constexpr float HoldTime = 0.1f; // seconds after it until the fade-out starts
    static constexpr float FadeTime = 0.5f; // seconds of fading out until the window is destroyed

    UILaunchWindow();
    ~UILaunchWindow() override;
    // Default arguments with the splash look applied.
    static ConstructArgs MakeConstructArgs();

    // 0 showing, 2 done delegate ran, 3 fading out, 4 destroyed.
    int getPhase() const { return m_phase; }
    // Ends the showing at the next tick, as if its time had passed: for starts that need no splash (tests).
    void skipShowing() { m_elapsed = ShowTime; }
    // The logo and the two texts on the panel (owned by the widget tree).
    UIQvLogo* getLogo() const { return m_logo; }
    Orv::SLabel* getCreditLabel() const { return m_credit_label; }
    Orv::SLabel* getVersionLabel() const { return m_version_label; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;
    Orv::SWindowStyle makeNativeWindowStyle() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    // Drives the phases; the window's own tick is not run. The seconds of the tick after the done delegate
    // are not counted: the frame clock measured the delegate's own run in them.
    void onTick(float seconds) override;

private:
    DoneDelegate m_done_delegate;
    UIQvLogo* m_logo = nullptr; // owned by the widget tree
    Orv::SLabel* m_credit_label = nullptr;
    Orv::SLabel* m_version_label = nullptr;
    float m_elapsed = 0.0f; // seconds in the current phase
    int m_phase = 0;
    bool m_skip_next_tick = false; // the done delegate ran on the previous tick
};

class UILaunchWindow::ConstructArgs : public Orv::SAbstractWindow::ConstructArgs {
public:
    // Applies the splash look to the default SAbstractWindow_Style.
    void construct() override;

    DoneDelegate doneDelegate;
};

} // namespace Qvk
