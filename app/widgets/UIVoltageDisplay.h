#pragma once

#include "orvcore/math/SColorF.h"
#include "orvgui/widget/SBox.h"
#include "qvkeditor/util/PeakLevel.h"

#include <cstdint>

namespace Qvk {

// A vertical level meter for one audio channel: a gradient bar that jumps up with the signal and falls
// back quickly, a peak line that holds for a second and then sinks, and a red part above a reference mark.
// It measures nothing itself: it takes the peak the audio side raised once per frame. It repaints itself
// only while the bar or the peak line moves on screen. GUI thread only.
class UIVoltageDisplay : public Orv::SBox {
    ORV_REFLECT_BODY(UIVoltageDisplay);

public:
    class ConstructArgs;

    // Where the reference mark stands.
    enum class MarkMode : int { Linear = 0, Decibel = 1, None = 2 };

    // Seconds the peak line holds before it sinks, and seconds it takes to sink by the full scale.
    static constexpr float PeakHoldTime = 1.0f;
    static constexpr float PeakFallTime = 1.5f;

    UIVoltageDisplay();
    UIVoltageDisplay(const UIVoltageDisplay&) = delete;
    UIVoltageDisplay& operator=(const UIVoltageDisplay&) = delete;
    ~UIVoltageDisplay() override;
    static ConstructArgs MakeConstructArgs();

    float getShownLevel() const { return m_shown; }
    float getPeak() const { return m_peak; }
    // Distance from the top of the reference mark (where a level of 1.0 ends), of a level's top (never
    // above the top edge) and of the peak line, in a meter `height` units tall.
    float markY(float height) const;
    float levelY(float level, float height) const;

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onPaint(Orv::SGraphics* graphics) override;
    // The ballistics, once per frame.
    void onTick(float seconds) override;

private:
    // Where the bar's top and the peak line fall, in quarter device pixels: what the picture shows.
    struct DrawnLevels {
        int32_t bar = 0;
        int32_t peak = 0;
        bool operator==(const DrawnLevels&) const = default;
    };
    DrawnLevels drawnLevels() const;

    float m_offset = 12.0f;
    float m_scale = 3.0f;
    float m_handle_height = 0.0f;
    float m_reference = 1.0f;
    float m_maximum = 1.3f;
    int m_mark_mode = 2;
    Orv::SColorF m_color = Orv::SColorF::White; // kept for the owners; the drawing does not use it
    float m_shown = 0.0f;
    PeakLevel* m_source = nullptr; // owned by the audio side's owner; null draws an empty meter
    float m_peak = 0.0f;
    float m_hold_left = 0.0f; // seconds
};

class UIVoltageDisplay::ConstructArgs : public Orv::SBox::ConstructArgs {
public:
    // The peak the audio side raises (1.0 = full scale); it must outlive the meter.
    PeakLevel* source = nullptr;
    Orv::SColorF color = Orv::SColorF::White;
    float maximum = 1.3f;      // linear mark: the level at the top of the fader travel
    float handleHeight = 0.0f; // the handle of the fader whose mark this one lines up with
    int markMode = 2;          // see MarkMode
    float scale = 3.0f;        // decibel mark, as the fader's
    float offset = 12.0f;      // decibel mark, as the fader's
};

} // namespace Qvk
