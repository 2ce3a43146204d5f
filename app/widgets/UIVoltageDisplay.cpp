/*
 * Draws a level meter fed by an atomic level source that is read and zeroed each tick. onTick lets
 * the shown level fall off smoothly, raises it at once to any higher reading, and keeps a peak
 * that holds for PeakHoldTime and then falls one full unit per PeakFallTime. It repaints only when
 * the rounded positions from drawnLevels change. onPaint draws the peak line, a red band for any
 * part above the reference mark, and the rest of the bar from a texture; level 0 sits at the
 * bottom and level 1 at markY.
 */
#include "app/widgets/UIVoltageDisplay.h"

#include "app/widgets/FaderScale.h"
#include "orvapp/application/SApplication.h"
#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "orvapp/image/SImage.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvcore/reflect/SReflect.h"

#include <algorithm>
#include <cmath>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIVoltageDisplay, Orv::SBox);
ORV_REFLECT_FIELDS(UIVoltageDisplay) {}

UIVoltageDisplay::UIVoltageDisplay() = default;

UIVoltageDisplay::~UIVoltageDisplay() = default;

UIVoltageDisplay::ConstructArgs UIVoltageDisplay::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIVoltageDisplay::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIVoltageDisplay::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SBox::onConstruct(args);
    // Other argument types leave every member at its default.
    auto* own = dynamic_cast<ConstructArgs*>(args);
    if (own == nullptr) {
        return;
    }
    m_source = own->source;
    m_color = own->color;
    m_maximum = own->maximum;
    m_handle_height = own->handleHeight;
    m_mark_mode = own->markMode;
    m_scale = own->scale;
    m_offset = own->offset;
}

void UIVoltageDisplay::onTick(float seconds) {
    Orv::SBox::onTick(seconds);
    const DrawnLevels before = drawnLevels();
    // Exponential fall toward 0 with a factor of seconds × 5 capped at 1: at 60 ticks a second
    // about 8% goes each tick; below 1e-4 in size it snaps to 0.
    m_shown = m_shown * m_shown < 1e-8f ? 0.0f : m_shown + std::clamp(seconds * 5.0f, 0.0f, 1.0f) * (0.0f - m_shown);
    // Reading and zeroing at once counts each reading once; with no source the level is 0.
    const float level = m_source != nullptr ? m_source->exchange(0.0f, std::memory_order_relaxed) : 0.0f;
    if (level > m_shown) {
        m_shown = level;
        // Only a new peak restarts the hold; a rise that stays below the peak moves just the bar.
        if (level > m_peak) {
            m_peak = level;
            m_hold_left = PeakHoldTime;
        }
    }
    if (m_peak > 0.0f || m_shown > 0.0f) {
        // The peak mark holds, then falls, on time; the bar falls in steps too small to paint until they add up.
        Orv::SApplication::RequestFrame();
    }
    // The hold counts down until it drops below zero; then the peak falls by seconds /
    // PeakFallTime each tick, never below 0.
    if (m_hold_left < 0.0f) {
        m_peak = std::max(m_peak - seconds / PeakFallTime, 0.0f);
    } else {
        m_hold_left -= seconds;
    }
    // A level that moved by less than the picture shows asks for nothing.
    if (drawnLevels() != before) {
        invalidate(Orv::EInvalidFlag::Paint);
    }
}

UIVoltageDisplay::DrawnLevels UIVoltageDisplay::drawnLevels() const {
    const float height = getGeometry().getSize().y;
    // Quarter pixels: the bar's top edge and the smoothed peak line look the same within one.
    const float steps = getGeometry().getLayoutScale() * 4.0f;
    // With layout scale 2 the unit is 1/8 pixel: a y of 50.3 becomes 402.
    return DrawnLevels{static_cast<int32_t>(std::lround(levelY(m_shown, height) * steps)),
                       static_cast<int32_t>(std::lround(levelY(m_peak, height) * steps))};
}

// The reference mark's y, kept half a handle in from each end: Linear with reference 1, maximum 2,
// height 100 and handle 10 gives 0.5 × 90 + 5 = 50. Decibel puts 0 dB where FaderScale places it;
// any other mode puts the mark at the top.
float UIVoltageDisplay::markY(float height) const {
    switch (m_mark_mode) {
    case static_cast<int>(MarkMode::Linear):
        return (1.0f - m_reference / m_maximum) * (height - m_handle_height) + m_handle_height * 0.5f;
    case static_cast<int>(MarkMode::Decibel):
        return (height - m_handle_height) * (1.0f - FaderScale::DecibelPosition(0.0f, m_scale, m_offset)) +
               m_handle_height * 0.5f;
    default:
        return 0.0f;
    }
}

float UIVoltageDisplay::levelY(float level, float height) const {
    // Level 0 sits half a pixel above the bottom and level 1 at the mark; higher levels go further
    // up, stopped at 0.
    const float bottom = height - 0.5f;
    return std::max(bottom + (markY(height) - bottom) * level, 0.0f);
}

void UIVoltageDisplay::onPaint(Orv::SGraphics* graphics) {
    const Orv::SVec2 size = getGeometry().getSize();
    const float w = size.x;
    const float h = size.y;
    const float mark = markY(h);
    const float peak = levelY(m_peak, h);
    graphics->drawLine(Orv::SPen(Orv::SColorF::Aqua, 1.0f), Orv::SVec3(0.0f, peak, 0.0f),
                       Orv::SVec3(w - 1.0f, peak, 0.0f));
    // The red band and the texture are drawn without anti-aliasing; it is turned back on at the
    // end.
    graphics->setAntiAliasing(false);
    float top = levelY(m_shown, h);
    // Smaller y is higher: when the bar reaches above the mark, that part is red and the texture
    // starts at the mark.
    if (mark > top) {
        graphics->fillRect(Orv::SBrush(Orv::SColorF::Red), Orv::SRectF(0.0f, top, w, mark));
        top = mark;
    }
    Orv::SApplication* application = Orv::SApplication::Get();
    Orv::SResourceManager* resources = application != nullptr ? application->getResourceManager() : nullptr;
    // Loaded by path on every paint; its texture is made on first use.
    Orv::SImage* image =
        resources != nullptr ? resources->loadImage(Orv::U8String("resources/texture_voltage.png")) : nullptr;
    if (image != nullptr && image->getTexture() == nullptr) {
        image->updateTexture();
    }
    if (image != nullptr && image->getTexture() != nullptr && top < h) {
        const auto tw = static_cast<float>(image->getWidth());
        const auto th = static_cast<float>(image->getHeight());
        // Source start row: a level of 0.25 on a 200-row texture starts at row 150; levels above 1
        // use the whole texture.
        const float from = std::max(th * (1.0f - std::min(m_shown, 1.0f)), 0.0f);
        graphics->drawTexture(image->getTexture(), Orv::SRectF(0.0f, top, w, h), Orv::SColorF::White,
                              Orv::SRectF(0.0f, from, tw, th), Orv::STextureRenderParams());
    }
    graphics->setAntiAliasing(true);
}

} // namespace Qvk
