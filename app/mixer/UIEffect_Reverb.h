#pragma once

#include "app/mixer/UIAbstractEffect.h"

namespace Qvk {

class UI3DBox;
class UIKnob;

// The reverb's editor: six knobs (width, damping, room size, strength, high cut, dry level; all 0 to 1)
// and a wire-frame box that pictures the room. The box follows the room size and turns slowly while the
// player plays; only then does the panel repaint itself. The high-cut knob is curved (position = cut^2.5).
// GUI thread only.
class UIEffect_Reverb : public UIAbstractEffect {
    ORV_REFLECT_BODY(UIEffect_Reverb);

public:
    class ConstructArgs;

    // Degrees per second of frame time while playing.
    static constexpr float TurnRate = 5.0f;

    UIEffect_Reverb();
    ~UIEffect_Reverb() override;
    static ConstructArgs MakeConstructArgs();

    UI3DBox* getRoomView() const { return m_room_view; }
    UIKnob* getRoomKnob() const { return m_room_knob; }
    UIKnob* getStrengthKnob() const { return m_strength_knob; }
    UIKnob* getHighCutKnob() const { return m_high_cut_knob; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    // The room view follows the room size; while the player plays it turns and the panel repaints.
    void onTick(float seconds) override;

private:
    UI3DBox* m_room_view = nullptr; // widgets: owned by the tree
    UIKnob* m_width_knob = nullptr;
    UIKnob* m_damping_knob = nullptr;
    UIKnob* m_room_knob = nullptr;
    UIKnob* m_strength_knob = nullptr;
    UIKnob* m_high_cut_knob = nullptr;
    UIKnob* m_dry_knob = nullptr;
};

class UIEffect_Reverb::ConstructArgs : public UIAbstractEffect::ConstructArgs {};

} // namespace Qvk
