#pragma once

#include "app/widgets/UIFader.h"
#include "qvkeditor/util/PeakLevel.h"

#include <cstdint>

namespace Qvk {

// The narrow fader of the dynamics panels: a two-channel level meter behind a handle line with arrow
// markers outside the fader. A left press starts a drag and the handle jumps to the pointer on the first
// move; the value is reported on every drag step and on "重置". GUI thread only.
class UIDBSilder : public UIFader {
    ORV_REFLECT_BODY(UIDBSilder);

public:
    class ConstructArgs;

    UIDBSilder();
    UIDBSilder(const UIDBSilder&) = delete;
    UIDBSilder& operator=(const UIDBSilder&) = delete;
    ~UIDBSilder() override;
    static ConstructArgs MakeConstructArgs();

    float getShownLeftLevel() const { return m_shown_left; }
    float getShownRightLevel() const { return m_shown_right; }

    // Distance from the top of the line a level (1.0 = full scale) reaches, and of the 0 dB line, in a
    // decibel-mode fader `height` units tall.
    float levelTop(float level, float height) const;
    float zeroDecibelTop(float height) const;

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onPaint(Orv::SGraphics* graphics) override;
    // The meter's fall, once per frame.
    void onTick(float seconds) override;
    Orv::SEventReply onMouseMove(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseDown(const Orv::SPointerEvent& event) override;

private:
    void tickLevel(float& shown, PeakLevel* source, float seconds);
    // Where a meter bar at `level` ends, in quarter device pixels from the fader's top: what the picture shows.
    int32_t shownTop(float level) const;

    float m_shown_left = 0.0f;
    float m_shown_right = 0.0f;
    PeakLevel* m_left_source = nullptr;  // owned by the audio side's owner; may be null
    PeakLevel* m_right_source = nullptr; // owned by the audio side's owner; may be null
};

class UIDBSilder::ConstructArgs : public UIFader::ConstructArgs {
public:
    // Peaks the audio side raises; the fader takes them once per frame. They must outlive the fader.
    PeakLevel* leftLevel = nullptr;
    PeakLevel* rightLevel = nullptr;
};

} // namespace Qvk
