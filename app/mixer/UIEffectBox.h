#pragma once

#include "orvcore/math/SVec2.h"
#include "orvgui/menu/SMenu.h"
#include "orvgui/widget/SControlWidget.h"

#include <cstdint>

namespace Orv {
class SBorder;
class SButtonBox;
class SEffectView;
class SSvgIcon;
} // namespace Orv

namespace Qvk {

class Effect;
class UIAbstractEffect;
class UIChannelPanel;
class UIKnob;

// One effect of the current chain in the mixer's effect row: a header with the enable switch, the name,
// the mix knob and a move handle, and below it the effect's editor panel. Dragging the header moves the
// box along the row (a gap shows where it will land); the release puts the effect at that place in the
// chain. The right button opens the menu with "删除". The effect belongs to its channel; the panel
// rebuilds the boxes whenever the chain changes, so a box never outlives its effect's place in the chain.
// GUI thread only.
class UIEffectBox : public Orv::SControlWidget {
    ORV_REFLECT_BODY(UIEffectBox);

public:
    class ConstructArgs;

    // Pointer movement (window units, either axis) that turns a press on the header into a drag.
    static constexpr float DragThreshold = 0.1f;

    UIEffectBox();
    ~UIEffectBox() override;
    static ConstructArgs MakeConstructArgs();

    Effect* getEffect() const { return m_effect; }
    bool isDragging() const { return m_dragging; }
    bool isPressed() const { return m_pressed; }
    Orv::SBorder* getHeader() const { return m_header; }
    Orv::SButtonBox* getEnableSwitch() const { return m_enable_switch; }
    Orv::SSvgIcon* getEnableIcon() const { return m_enable_icon; }
    UIKnob* getMixKnob() const { return m_mix_knob; }
    Orv::SBox* getPanelHost() const { return m_panel_host; }
    // The effect's editor panel in the host; null for an effect without one.
    UIAbstractEffect* getEditorPanel() const { return m_editor_panel; }
    Orv::SMenu& getContextMenu() { return m_context_menu; }
    // The enable switch: flips the effect's enabled flag and recolours the icon.
    void toggleEffect();

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    Orv::SEventReply onMouseMove(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseDown(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseUp(const Orv::SPointerEvent& event) override;

private:
    void beginDrag();
    void dragTo(const Orv::SPointerEvent& event);
    void endDrag();

    Orv::SMenu m_context_menu;
    UIChannelPanel* m_panel = nullptr;
    Orv::SSvgIcon* m_enable_icon = nullptr; // widgets: owned by the tree
    Effect* m_effect = nullptr;             // owned by its channel
    Orv::SBox* m_panel_host = nullptr;
    Orv::SEffectView* m_effect_view = nullptr;
    Orv::SBorder* m_header = nullptr;
    bool m_dragging = false;
    bool m_pressed = false;
    Orv::SVec2 m_press_position; // window units
    int32_t m_drag_index = 0;
    Orv::SVec2 m_grab_offset; // within the box
    Orv::SButtonBox* m_enable_switch = nullptr;
    UIKnob* m_mix_knob = nullptr;
    UIAbstractEffect* m_editor_panel = nullptr;
};

class UIEffectBox::ConstructArgs : public Orv::SControlWidget::ConstructArgs {
public:
    ConstructArgs();

    UIChannelPanel* panel = nullptr;
    Effect* effect = nullptr;
};

} // namespace Qvk
