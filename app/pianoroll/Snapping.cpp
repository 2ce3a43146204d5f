/*
 * Grid arithmetic for the piano roll: snapping a value to multiples of a step, a clamped
 * conversion to tick integers, and SnapTickToGrid. SnapTickToGrid finds the bar in force at a tick
 * from the time-signature markers and snaps within that bar.
 */
#include "app/pianoroll/Snapping.h"

#include "qvkeditor/project/Project.h"

#include <algorithm>
#include <cmath>

namespace Qvk {

float SnapCeil(float value, float offset, float step) {
    return std::ceil((value + offset) / step) * step - offset;
}

float SnapFloor(float value, float offset, float step) {
    // Example: value 6, offset 1, step 4: floor(7 / 4) = 1, so 4 - 1 = 3 (grid lines at -1, 3, 7).
    return std::floor((value + offset) / step) * step - offset;
}

float SnapRound(float value, float offset, float step) {
    return std::round((value + offset) / step) * step - offset;
}

namespace {

// Ticks of a note value, at least 1: a hostile metre (a note type above four times the PPQ, or 0) would
// otherwise give a zero step and a division by zero.
float TicksOf(const Project& project, int32_t noteType) {
    const auto type = static_cast<ENoteType>(static_cast<int16_t>(std::clamp<int32_t>(noteType, -32768, 32767)));
    return std::max(1.0f, static_cast<float>(project.getNoteTicks(type)));
}

} // namespace

uint32_t ToTick(double value) {
    // False for negatives, zero and NaN alike.
    if (!(value > 0.0)) {
        return 0;
    }
    return value >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

float SnapTickToGrid(const Project& project, float tick, SnapMode mode, int32_t gridNoteType, const void* skip) {
    float bar = std::max(1.0f, TicksOf(project, static_cast<int16_t>(project.getStepsPerBar())) *
                                   static_cast<float>(project.getBeatsPerBar()));
    float barPos = 0.0f;
    // The walk stops at the first marker past `tick`; each later signature replaces the bar, so
    // the last one met sets it.
    for (const Project::TimeMarker* marker = project.getSortedFirstTimeMarker();
         marker != nullptr && static_cast<float>(marker->getTick()) <= tick; marker = marker->getNext()) {
        if (marker == skip || marker->getType() != Project::TimeMarker::Type::BPMAndTimeSignature) {
            continue;
        }
        const auto* signature = static_cast<const Project::BPMAndTimeSignatureMarker*>(marker);
        if (!signature->hasTimeSignature()) {
            continue;
        }
        bar = std::max(1.0f, TicksOf(project, static_cast<int16_t>(signature->getStepsPerBar())) *
                                 static_cast<float>(signature->getBeatsPerBar()));
        barPos = static_cast<float>(marker->getTick());
    }
    const float step = std::min(TicksOf(project, gridNoteType), bar);
    // Example: bar 1920, step 480, no marker, tick 2500: barStart 1920 and rel 580, so Round gives
    // 2400, Up 2880 and Down 2400.
    const float barStart = SnapFloor(tick - barPos, 0.0f, bar) + barPos;
    const float rel = tick - barStart;
    float result = 0.0f;
    switch (mode) {
    case SnapMode::Up:
        result = std::min(SnapCeil(rel, 0.0f, step) + barStart, barStart + bar);
        break;
    case SnapMode::Down:
        result = SnapFloor(rel, 0.0f, step) + barStart;
        break;
    default:
        result = SnapRound(rel, 0.0f, step) + barStart;
        break;
    }
    return std::max(result, barStart);
}

} // namespace Qvk
