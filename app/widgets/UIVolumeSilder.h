#pragma once

#include "app/widgets/FaderScale.h"
#include "orvgui/menu/SMenu.h"
#include "orvgui/widget/SControlWidget.h"
#include "orvgui/widget/SDelegate.h"

namespace Qvk {

// The channel-strip fader: a vertical groove, a coloured fill below a draggable handle and an optional
// mark at unity (0 dB, or the default value in linear mode). Only a press on the handle drags, keeping
// the grabbed point under the pointer; the value is reported on every drag step and on "重置".
// GUI thread only.
class UIVolumeSilder : public Orv::SControlWidget {
    ORV_REFLECT_BODY(UIVolumeSilder);

public:
    class ConstructArgs;
    using ValueChangedDelegate = Orv::SDelegate<void(float)>;

    UIVolumeSilder();
    UIVolumeSilder(const UIVolumeSilder&) = delete;
    UIVolumeSilder& operator=(const UIVolumeSilder&) = delete;
    ~UIVolumeSilder() override;
    static ConstructArgs MakeConstructArgs();

    // The caller's value at the current position.
    float getValue() const { return m_scale.valueAt(m_position); }
    // Moves the handle to `value` (not clamped in linear mode) without reporting it.
    void setValue(float value);
    // 0 at the bottom of the travel, 1 at the top.
    float getPosition() const { return m_position; }
    float getHandleHeight() const { return m_handle_height; }
    // Distance of the unity mark from the top, layout units.
    float getMarkY() const;
    bool isHovered() const { return m_hovered; }
    // Between a left press on the handle and the release; still set while the mouse-up notification runs.
    bool isDragging() const { return m_dragging; }
    Orv::SMenu& getContextMenu() { return m_menu; }
    // What "重置" does: back to the default value, reported once.
    void reset();

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onPaint(Orv::SGraphics* graphics) override;
    Orv::SEventReply onMouseMove(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseDown(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseUp(const Orv::SPointerEvent& event) override;
    void onMouseLeave() override;

private:
    float travel() const;
    float handleTop() const { return (1.0f - m_position) * travel(); }

    float m_handle_height = 24.0f;
    float m_position = 0.0f;
    bool m_hovered = false;
    bool m_dragging = false;
    bool m_show_mark = true;
    float m_drag_offset = 0.0f; // handle top minus pointer y at the press
    float m_default_value = 0.0f;
    FaderScale m_scale;
    ValueChangedDelegate m_value_changed;
    Orv::SMenu m_menu;
};

class UIVolumeSilder::ConstructArgs : public Orv::SControlWidget::ConstructArgs {
public:
    ValueChangedDelegate valueChanged;
    bool linear = true;
    float value = 0.0f;
    float defaultValue = 0.0f;
    float maximum = 1.0f;
    float minimum = 0.0f;
    float scale = 3.0f;    // decibel mode, see FaderScale
    float offset = 12.0f;  // decibel mode, dB at the top
    float floor = -120.0f; // decibel mode, dB at the bottom
    bool showMark = true;
};

} // namespace Qvk
