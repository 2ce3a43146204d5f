#pragma once

#include "app/widgets/UIFader.h"

namespace Qvk {

// The channel-strip fader: a vertical groove, a coloured fill below a draggable handle and an optional
// mark at unity (0 dB, or the default value in linear mode). Only a press on the handle drags, keeping
// the grabbed point under the pointer; the value is reported on every drag step and on "重置".
// GUI thread only.
class UIVolumeSilder : public UIFader {
    ORV_REFLECT_BODY(UIVolumeSilder);

public:
    class ConstructArgs;

    UIVolumeSilder();
    UIVolumeSilder(const UIVolumeSilder&) = delete;
    UIVolumeSilder& operator=(const UIVolumeSilder&) = delete;
    ~UIVolumeSilder() override;
    static ConstructArgs MakeConstructArgs();

    float getHandleHeight() const { return m_handle_height; }
    // Distance of the unity mark from the top, layout units.
    float getMarkY() const;
    bool isHovered() const { return m_hovered; }
    // Between a left press on the handle and the release; still set while the mouse-up notification runs.
    bool isDragging() const { return m_dragging; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onPaint(Orv::SGraphics* graphics) override;
    Orv::SEventReply onMouseMove(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseDown(const Orv::SPointerEvent& event) override;
    void onMouseLeave() override;

private:
    float travel() const;
    float handleTop() const { return (1.0f - m_position) * travel(); }

    float m_handle_height = 24.0f;
    bool m_hovered = false;
    bool m_show_mark = true;
    float m_drag_offset = 0.0f; // handle top minus pointer y at the press
};

class UIVolumeSilder::ConstructArgs : public UIFader::ConstructArgs {
public:
    bool showMark = true;
};

} // namespace Qvk
