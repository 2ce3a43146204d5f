#pragma once

#include "app/widgets/FaderScale.h"
#include "orvgui/menu/SMenu.h"
#include "orvgui/widget/SControlWidget.h"
#include "orvgui/widget/SDelegate.h"

namespace Qvk {

// What the program's faders share: the scale, the handle's position on it (0 at the bottom, 1 at the top),
// the default value that "重置" on the context menu returns to, and the report of a changed value. No class
// record of its own: each fader is registered as a control widget. GUI thread only.
class UIFader : public Orv::SControlWidget {
public:
    class ConstructArgs;
    using ValueChangedDelegate = Orv::SDelegate<void(float)>;

    UIFader(const UIFader&) = delete;
    UIFader& operator=(const UIFader&) = delete;
    ~UIFader() override;

    // The caller's value at the current position.
    float getValue() const { return m_scale.valueAt(m_position); }
    // Moves the handle to `value` (not clamped in linear mode) without reporting it.
    void setValue(float value);
    // 0 at the bottom of the travel, 1 at the top.
    float getPosition() const { return m_position; }
    Orv::SMenu& getContextMenu() { return m_menu; }
    // What "重置" does: back to the default value, reported once.
    void reset();

protected:
    // `scale` until the construction arguments give one.
    explicit UIFader(const FaderScale& scale);

    // Takes the shared arguments: the report, the scale, the default and the value.
    void constructFader(const ConstructArgs& args);
    // Moves the handle to `position` (0 to 1) and reports the value there.
    void dragTo(float position);
    // The reset menu pops up at the pointer.
    void popupMenu(const Orv::SPointerEvent& event);
    // Ends a drag.
    Orv::SEventReply onMouseUp(const Orv::SPointerEvent& event) override;

    float m_position = 0.0f;
    bool m_dragging = false;
    float m_default_value = 0.0f;
    FaderScale m_scale;

private:
    ValueChangedDelegate m_value_changed;
    Orv::SMenu m_menu;
};

class UIFader::ConstructArgs : public Orv::SControlWidget::ConstructArgs {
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
};

} // namespace Qvk
