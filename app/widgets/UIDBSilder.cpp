/*
 * Draws and drives the narrow decibel fader: a two-channel meter behind the handle line, and a
 * handle moved by dragging through UIFader. On each frame, onTick runs tickLevel for each channel.
 * tickLevel lets the shown level fall toward zero, raises it to any newer peak taken from its
 * PeakLevel source, and repaints only when the bar's top moves in device pixels. shownTop,
 * levelTop and onPaint use the same geometry, so the repaint test matches what is drawn. Decibel
 * mode maps levels through FaderScale::DecibelPosition. Linear mode scales them against the
 * scale's minimum and maximum.
 */
#include "app/widgets/UIDBSilder.h"

#include "orvapp/application/SApplication.h"
#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvapp/svg/SSvgImage.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/widget/SPointerEvent.h"

#include <algorithm>
#include <cmath>

namespace Qvk {

// Recorded under SControlWidget, because UIFader has no class record of its own; there are no
// reflected fields.
ORV_REFLECT_CLASS_RECORD(UIDBSilder, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UIDBSilder) {}

// The scale built here holds only until constructFader replaces it with the one from the
// construction arguments.
UIDBSilder::UIDBSilder() : UIFader(FaderScale{false}) {}

UIDBSilder::~UIDBSilder() = default;

UIDBSilder::ConstructArgs UIDBSilder::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIDBSilder::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIDBSilder::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SControlWidget::onConstruct(args);
    auto* own = dynamic_cast<ConstructArgs*>(args);
    // Arguments of another type leave both sources null, so the meter stays empty, and leave the
    // scale, value and report as set by the constructor.
    if (own == nullptr) {
        return;
    }
    m_left_source = own->leftLevel;
    m_right_source = own->rightLevel;
    constructFader(*own);
}

Orv::SEventReply UIDBSilder::onMouseDown(const Orv::SPointerEvent& event) {
    Orv::SEventReply reply;
    // Any button but the left one opens the reset menu and takes no capture, so no drag begins.
    if (event.m_button != Orv::EMouseButton::Left) {
        popupMenu(event);
        reply.m_handled = true;
        return reply;
    }
    // The capture keeps move events coming while the pointer is outside the fader; the handle
    // stays put until the first move.
    m_dragging = true;
    reply.m_capture = this;
    return reply;
}

Orv::SEventReply UIDBSilder::onMouseMove(const Orv::SPointerEvent& event) {
    const float height = getGeometry().getSize().y;
    // Positions are measured from the top: with height 200 and pointer y 50, the handle goes to
    // 0.75; a pointer above the fader gives 1. A zero height is skipped, which avoids dividing by
    // zero.
    if (m_dragging && height > 0.0f) {
        dragTo(1.0f - std::clamp(event.m_position.y / height, 0.0f, 1.0f));
    }
    invalidate(Orv::EInvalidFlag::Paint);
    return Orv::SEventReply();
}

void UIDBSilder::tickLevel(float& shown, PeakLevel* source, float seconds) {
    if (source == nullptr) {
        return;
    }
    const int32_t before = shownTop(shown);
    // At 60 frames per second, seconds is about 0.0167 and k about 0.083, so the level loses about
    // 8% each frame; any pause of 0.2 s or more drops it straight to zero.
    const float k = std::clamp(seconds * 5.0f, 0.0f, 1.0f);
    // Below 1e-4 the level snaps to zero, so the decay ends and frames stop being requested.
    shown = shown * shown < 1e-8f ? 0.0f : shown + k * (0.0f - shown);
    // Exchanging with zero takes the peak and clears it, so each peak is counted once however many
    // peaks arrived between frames.
    const float peak = source->exchange(0.0f, std::memory_order_relaxed);
    if (peak > shown) {
        shown = peak; // shown in this frame already, not one frame late
    }
    // A level that moved by less than the picture shows asks for nothing, but the fall goes on in the next frames.
    if (shownTop(shown) != before) {
        invalidate(Orv::EInvalidFlag::Paint);
    } else if (shown > 0.0f) {
        Orv::SApplication::RequestFrame();
    }
}

// Example: a top at 50.3 units with layout scale 1.5 is 75.45 device pixels, 301.8 quarter pixels,
// rounded to 302.
int32_t UIDBSilder::shownTop(float level) const {
    const float height = getGeometry().getSize().y;
    float top = height;
    if (!m_scale.linear) {
        top = levelTop(level, height);
    } else if (m_scale.maximum != m_scale.minimum) {
        const float unity = height * (0.0f - m_scale.minimum) / (m_scale.maximum - m_scale.minimum);
        top = height - level * (height - unity);
    }
    // Quarter pixels: the bar's top edge looks the same within one.
    return static_cast<int32_t>(std::lround(top * getGeometry().getLayoutScale() * 4.0f));
}

void UIDBSilder::onTick(float seconds) {
    Orv::SControlWidget::onTick(seconds);
    tickLevel(m_shown_left, m_left_source, seconds);
    tickLevel(m_shown_right, m_right_source, seconds);
}

float UIDBSilder::zeroDecibelTop(float height) const {
    // Clamped at 0, so a 0 dB mark that lies above the top is placed on the top edge.
    return std::max((1.0f - FaderScale::DecibelPosition(0.0f, m_scale.scale, m_scale.offset)) * height, 0.0f);
}

float UIDBSilder::levelTop(float level, float height) const {
    float position = 0.0f;
    // A level of 0 or less keeps position 0, an empty bar, and log10 is never taken of it; a level
    // of 0.5 is about −6.02 dB.
    if (level > 0.0f) {
        position = FaderScale::DecibelPosition(20.0f * std::log10(level), m_scale.scale, m_scale.offset);
    }
    return std::max((1.0f - position) * height, 0.0f);
}

void UIDBSilder::onPaint(Orv::SGraphics* graphics) {
    const Orv::SVec2 size = getGeometry().getSize();
    const float w = size.x;
    const float h = size.y;
    const float half = w * 0.5f;
    // Two dark tracks with a gap: the left one spans 0 to half−1, the right one starts at half+1
    // and is one unit narrower.
    graphics->fillRect(Orv::SBrush(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.5f)), Orv::SVec3(0.0f, 0.0f, 0.0f),
                       Orv::SVec2(half - 1.0f, h));
    graphics->fillRect(Orv::SBrush(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.5f)), Orv::SVec3(half + 1.0f, 0.0f, 0.0f),
                       Orv::SVec2(half - 2.0f, h));
    const Orv::SBrush bar(Orv::SColorF(0.0f, 0.78f, 1.0f, 1.0f));
    if (!m_scale.linear) {
        const float zero = zeroDecibelTop(h);
        const auto drawBar = [&](float level, float x, float width) {
            float top = levelTop(level, h);
            // Any part of a bar above the 0 dB line is drawn red, and only the rest is drawn in
            // the bar colour.
            if (top < zero) {
                graphics->fillRect(Orv::SBrush(Orv::SColorF::Red), Orv::SVec3(x, top, 0.0f),
                                   Orv::SVec2(width, zero - top));
                top = zero;
            }
            graphics->fillRect(bar, Orv::SVec3(x, top, 0.0f), Orv::SVec2(width, h - top));
        };
        drawBar(m_shown_left, 0.0f, half - 1.0f);
        drawBar(m_shown_right, half + 1.0f, half - 2.0f);
        graphics->drawLine(Orv::SPen(Orv::SColorF(0.5f, 0.5f, 0.5f, 1.0f), 1.0f), Orv::SVec3(0.0f, zero, 0.0f),
                           Orv::SVec3(w, zero, 0.0f));
    } else if (m_scale.maximum != m_scale.minimum) {
        // A level of 1 fills from the bottom up to this line, which is height × (−minimum) /
        // (maximum − minimum) from the top.
        const float unity = h * (0.0f - m_scale.minimum) / (m_scale.maximum - m_scale.minimum);
        const float full = h - unity;
        graphics->fillRect(bar, Orv::SVec3(0.0f, h - m_shown_left * full, 0.0f), Orv::SVec2(half, m_shown_left * full));
        graphics->fillRect(bar, Orv::SVec3(half, h - m_shown_right * full, 0.0f),
                           Orv::SVec2(half, m_shown_right * full));
        graphics->drawLine(Orv::SPen(Orv::SColorF::Red, 1.0f), Orv::SVec3(0.0f, unity, 0.0f),
                           Orv::SVec3(w, unity, 0.0f));
    }
    // The handle line sits at (1 − position) × height from the top, clamped so that it is never
    // above the fader.
    const float y = std::max((1.0f - m_position) * h, 0.0f);
    Orv::SApplication* application = Orv::SApplication::Get();
    Orv::SResourceManager* resources = application != nullptr ? application->getResourceManager() : nullptr;
    Orv::SSvgImage* right =
        resources != nullptr ? resources->loadSvg(Orv::U8String("resources/icon_scale_right.svg")) : nullptr;
    Orv::SSvgImage* left =
        resources != nullptr ? resources->loadSvg(Orv::U8String("resources/icon_scale_left.svg")) : nullptr;
    // Both markers are drawn only when both images load. Both are sized from the left image and
    // placed just outside the fader's left and right edges.
    if (left != nullptr && right != nullptr) {
        const Orv::SVec2 icon(left->getWidth(), left->getHeight());
        graphics->drawSvgIcon(right, Orv::SVec3(-icon.x, y - icon.y * 0.5f, 0.0f), icon, Orv::SColorF::White);
        graphics->drawSvgIcon(left, Orv::SVec3(w, y - icon.y * 0.5f, 0.0f), icon, Orv::SColorF::White);
    }
    graphics->drawLine(Orv::SPen(Orv::SColorF::White, 1.0f), Orv::SVec3(-1.0f, y, 0.0f), Orv::SVec3(w + 1.0f, y, 0.0f));
}

} // namespace Qvk
