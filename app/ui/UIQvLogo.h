#pragma once

#include "orvcore/math/SRotator.h"
#include "orvcore/math/SVec2.h"
#include "orvgui/widget/SControlWidget.h"

namespace Qvk {

// The program's logo as a slowly settling 3D object: it leans away from the mouse pointer and spins the
// mark about the vertical axis, drawn from two textures ("resources/texture_logo_mark.png", the mark,
// twice, turning in opposite directions; "resources/texture_logo_strip.png" beside it) at their own pixel
// size, whatever the widget's size. Every value approaches its target by the frame time each frame, and
// the widget repaints every frame while shown. Made by the class factory as "UIQvLogo". GUI thread only.
class UIQvLogo : public Orv::SControlWidget {
    ORV_REFLECT_BODY(UIQvLogo);

public:
    class ConstructArgs;

    static constexpr float TargetSpin = 30.0f;    // degrees
    static constexpr float PullLength = 10.0f;    // degrees the pointer adds to the lean and the spin
    static constexpr float SettledSquare = 1e-8f; // a value this close (squared) to its target is set to it

    UIQvLogo();
    ~UIQvLogo() override;
    static ConstructArgs MakeConstructArgs();

    // The lean the pointer gives: PullLength along the direction from `pointer` to `centre` (screen
    // units); (0, 0) when the pointer is at the centre, where there is no direction.
    static Orv::SVec2 PullFrom(Orv::SVec2 pointer, Orv::SVec2 centre);
    // `current` moved by the factor `k` (0..1) towards `target`; `target` itself once it is close.
    static float Approach(float current, float target, float k);

    float getSpin() const { return m_spin; }
    float getTargetSpin() const { return m_target_spin; }
    const Orv::SRotator& getRotation() const { return m_rotation; }
    // One motion step of `seconds` under the pointer's pull `pull`, as each frame does.
    void advance(float seconds, Orv::SVec2 pull);

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onPaint(Orv::SGraphics* graphics) override;
    void onTick(float seconds) override;

private:
    // The pointer's pull on the logo in its window; (0, 0) outside a window.
    Orv::SVec2 pointerPull();

    float m_target_spin = TargetSpin;
    float m_spin = 0.0f;
    Orv::SRotator m_target_rotation = Orv::SRotator(0.0f, 25.0f, 45.0f);
    Orv::SRotator m_rotation = Orv::SRotator(0.0f, 25.0f, 45.0f);
};

class UIQvLogo::ConstructArgs : public Orv::SControlWidget::ConstructArgs {
public:
    // Perspective 1200 on the default SControlWidget_Style.
    void construct() override;
};

} // namespace Qvk
