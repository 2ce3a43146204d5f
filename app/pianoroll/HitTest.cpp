/*
 * Tracks double-click timing and decides which part of a note a content x falls on. ClickTracker
 * compares each press with the stored time and position of the previous one. HitTestNoteSpan
 * writes result only when the note is hit, so calling it over several notes leaves the last hit in
 * result.
 */
#include "app/pianoroll/HitTest.h"

#include <algorithm>
#include <chrono>

namespace Qvk {

int64_t ClickTracker::Now() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool ClickTracker::isDoubleClick(const Orv::SVec2* at, int64_t now) {
    // A press at 1,150,000 us after one at 1,000,000 us is 0.15 s apart, so it is a double click.
    // A stored time of 0 means no earlier press.
    const double elapsed = static_cast<double>(now - time) / 1000000.0;
    if (time != 0 && elapsed < 0.2 && (at == nullptr || at->equals(position, 1.0f))) {
        clear();
        return true;
    }
    // A miss starts a new pair from this press; with at null the old position is kept.
    if (at != nullptr) {
        position = *at;
    }
    time = now;
    return false;
}

void HitTestNoteSpan(Track::NoteEvent* note, float x, bool pizzicato, bool channelPizzicato, float markWidth,
                     float grabWidth, float zoomX, HitResult& result) {
    const auto tick = static_cast<float>(note->getTick());
    if (pizzicato) {
        // With tick 480 and markWidth 20, the body runs from 470 to 490; with grabWidth 10, the
        // end edge runs from 490 to 500.
        const float left = tick - markWidth * 0.5f;
        if (left <= x && x <= left + markWidth) {
            result.note = note;
            result.notePart = HitResult::Body;
        } else if (!channelPizzicato && left <= x && x <= left + markWidth + grabWidth) {
            result.note = note;
            result.notePart = HitResult::EndEdge;
        }
        return;
    }
    const auto length = static_cast<float>(note->getLength());
    // Outside the span result is left untouched, so an earlier hit survives.
    if (x < tick || x > tick + length) {
        return;
    }
    result.note = note;
    // The edge zone in ticks: length 480 at zoomX 0.25 gives 12 px, so 48 ticks; length 1920 would
    // give 48 px, capped at 20, so 80 ticks. The zone is never more than a tenth of the length, so
    // the two edge zones cannot overlap.
    const float edge = std::min(length * zoomX / 10.0f, 20.0f) / zoomX;
    if (x >= tick + length - edge) {
        result.notePart = HitResult::EndEdge;
    } else if (x < tick + edge) {
        result.notePart = HitResult::StartEdge;
    } else {
        result.notePart = HitResult::Body;
    }
}

} // namespace Qvk
