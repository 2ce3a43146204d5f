#pragma once

#include "orvcore/math/SVec2.h"
#include "orvgui/widget/SControlWidget.h"
#include "orvgui/widget/SDelegate.h"

#include <memory>

namespace Orv {

class SSilder_Style;

// The horizontal slider: a track with a filled part and a handle, holding one value from 0 to 1. A press on
// the handle drags it by the point grabbed; a press elsewhere on the track centres the handle under the
// pointer and drags on from there. Every move while dragging reports the value through the sliding delegate.
// GUI thread only.
class SSilder : public SControlWidget {
    ORV_REFLECT_BODY(SSilder);

public:
    class ConstructArgs;
    using SlidingDelegate = SDelegate<void(float)>;

    SSilder();
    // Widgets are never copied, so no two sliders can share a sliding delegate.
    SSilder(const SSilder& other) = delete;
    SSilder& operator=(const SSilder& other) = delete;
    ~SSilder() override;
    // Default arguments: a default SSilder_Style, value 0, no delegate.
    static ConstructArgs MakeConstructArgs();

    SSilder_Style* getStyle() const;
    SSilder_Style* getState(const U8String& name);

    float getValue() const { return m_value; }
    // Stores the value as given (no clamping, no delegate call) and repaints.
    void setValue(float value);
    void setSlidingEvent(const SlidingDelegate& delegate);

    SVec2 getDefaultDesiredSize() override;
    SAbstractConstructArgs* newConstructArgs() override;

    // The value a drag gives for the handle's left edge at `x` on a slider `width` wide with a handle
    // `handle` wide: x over the track length, clamped to 0..1; 0 when there is no track.
    static float ValueAt(float x, float width, float handle);

protected:
    // Top-left corner of the handle in the slider's own frame.
    SVec2 computeSliderHandlePosition() const;
    SVec2 computeSliderHandleSize() const;

    void onConstruct(SAbstractConstructArgs* args) override;
    void onPaint(SGraphics* graphics) override;
    SEventReply onMouseMove(const SPointerEvent& event) override;
    SEventReply onMouseDown(const SPointerEvent& event) override;
    SEventReply onMouseUp(const SPointerEvent& event) override;
    void onMouseLeave() override;

private:
    SStyle* newStyle(SStyle* source) override;

    SVec2 m_drag_offset;
    bool m_grabbed = false;
    bool m_dragging = false;
    bool m_handle_hover = false;
    float m_value = 0.0f;
    std::unique_ptr<SlidingDelegate> m_sliding;
};

class SSilder::ConstructArgs : public SControlWidget::ConstructArgs {
public:
    // The main style is a default SSilder_Style.
    ConstructArgs();

    SlidingDelegate sliding;
    float value = 0.0f;
};

} // namespace Orv
