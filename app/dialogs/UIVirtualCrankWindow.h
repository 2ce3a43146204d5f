#pragma once

#include "orvcore/math/SVec2.h"
#include "orvcore/math/SVec3.h"
#include "orvgui/controls/SAbstractWindow.h"

#include <cstdint>

namespace Orv {
class SButtonBox;
}

namespace Qvk {

// A hand crank on the screen: a small frameless window that floats above the others, without a taskbar
// entry, showing a plate, a hub and an arm with a knob. Dragging the knob clockwise plays the open project
// in the player's crank mode at a speed that follows the turning speed; when the crank comes to rest the
// speed decays to 0 and playback stops. A press anywhere else on the window moves it. Made by the class
// factory as "UIVirtualCrankWindow". GUI thread only.
class UIVirtualCrankWindow : public Orv::SAbstractWindow {
    ORV_REFLECT_BODY(UIVirtualCrankWindow);

public:
    class ConstructArgs;

    static constexpr float RadiansPerBeat = 7.0f; // crank turn per quarter note at project scale 1.0
    static constexpr float MaxCrankDelta = 5.0f;  // quarter notes per second
    static constexpr float SettledSquare = 1e-8f; // a speed this close (squared) to its target is set to it
    static constexpr int32_t ScaleUnit = 100000;  // Project::getScale of 1.0
    static constexpr float OpenOffset = 200.0f;   // units right of and below the main window's corner

    UIVirtualCrankWindow();
    ~UIVirtualCrankWindow() override;
    // Default arguments with the window's look: focusable, "VirtualCrank", transparent, 150 x 150.
    static ConstructArgs MakeConstructArgs();

    // The help menu's "虚拟摇杆": destroys the crank window still open, then opens a new one at the main
    // window's position + (200, 200) and shows it. `mainWindow` may be null (the new one opens at (200, 200)).
    static UIVirtualCrankWindow* Open(Orv::SAbstractWindow* mainWindow);
    // The window Open made last, until it is deleted.
    static UIVirtualCrankWindow* GetOpened();

    // The rules, on plain values.
    // Quarter notes per second for the player: speed (radians a frame) / scale (ScaleUnit = 1.0) / dt
    // (seconds) / RadiansPerBeat, at most MaxCrankDelta; 0 when dt or the scale is not above 0 and for a
    // result that is not above 0 (negative or NaN).
    static float CrankDelta(float crankSpeed, int32_t projectScale, float dt);
    // Whether `point` lies in the rectangle around the segment `from`-`to` that is `width` wide (edges in).
    static bool InStrip(Orv::SVec2 point, Orv::SVec2 from, Orv::SVec2 to, float width);
    // The chord from `previous` to `direction` (both unit vectors) when the turn between them is clockwise
    // on the screen (y down), else 0.
    static float TurnStep(Orv::SVec3 previous, Orv::SVec2 direction);
    // `speed` moved towards `target` by clamp(2 dt, 0, 1); `target` once it is close.
    static float Smooth(float speed, float target, float dt);

    // Whether a window point (units) lies on the arm or the knob as they are drawn now.
    bool hitsCrank(Orv::SVec2 point) const;
    // Where the arm ends (window units).
    Orv::SVec2 getKnobCentre() const;

    float getCrankSpeed() const { return m_crank_speed; }
    Orv::SVec2 getArmDirection() const { return m_arm_direction; }
    bool isHovering() const { return m_hovering; }
    bool isDragging() const { return m_dragging; }
    bool isPlayingByCrank() const { return m_playing_by_crank; }
    Orv::SButtonBox* getCloseButton() const { return m_close_button; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;
    // Frameless, no shadow, no taskbar entry, fixed size, always on top, no minimize or maximize box,
    // click-through and a transparent background (both only under a compositor).
    Orv::SWindowStyle makeNativeWindowStyle() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    // Stops the playback this window started, so the player does not go on at the last crank speed.
    void onDestruct() override;
    void onPaint(Orv::SGraphics* graphics) override;
    // Drives the player from the crank speed, then follows the pointer while dragging.
    void onTick(float seconds) override;
    // Over the arm or the knob the window takes the press itself; elsewhere a press moves the window.
    Orv::SEventReply onMouseMove(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseDown(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseUp(const Orv::SPointerEvent& event) override;

private:
    // Ends the crank's playback when this window started it and the player is still in crank mode.
    void stopCrankPlayback();

    float m_knob_diameter = 25.0f;
    float m_arm_length = 60.0f;
    float m_arm_width = 10.0f;
    float m_crank_speed = 0.0f; // radians a frame, smoothed
    Orv::SVec2 m_arm_direction = Orv::SVec2(1.0f, 1.0f);
    Orv::SVec3 m_previous_direction = Orv::SVec3(0.0f, 0.0f, 0.0f);
    bool m_hovering = false;
    bool m_dragging = false;
    bool m_playing_by_crank = false;
    Orv::SButtonBox* m_close_button = nullptr; // owned by the widget tree
};

class UIVirtualCrankWindow::ConstructArgs : public Orv::SAbstractWindow::ConstructArgs {
public:
    // The window's row of the program's window look.
    void construct() override;
};

} // namespace Qvk
