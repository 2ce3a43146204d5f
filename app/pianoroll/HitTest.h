#pragma once

#include "orvcore/math/SVec2.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

#include <cstdint>

namespace Qvk {

// What lies under a point of the piano roll.
struct HitResult {
    enum Area : int32_t { Nothing = 0, Notes = 1, Keyboard = 2, Band = 3, ToggleRow = 4 };
    enum BandPart : int32_t { None = 0, ScaleHandle = 1, PlayHead = 2, LoopStart = 3, LoopEnd = 4, MarkerFlag = 5 };
    enum NotePart : int32_t { StartEdge = 0, Body = 1, EndEdge = 2 };

    bool onRow = false;                    // on a shown key row (notes area and keyboard column)
    int32_t area = Nothing;                // Area
    uint8_t key = 255;                     // the row's key
    Track::NoteEvent* note = nullptr;      // the note under the point
    int32_t notePart = Body;               // NotePart
    int32_t bandPart = None;               // BandPart: the scale handle in the notes area, the rest in the band
    Project::TimeMarker* marker = nullptr; // the marker whose flag is under the point
};

// Double clicks: two presses less than 0.2 s apart within 1 pixel. A pair is used up, so a third quick
// press is a single press again. Times are microseconds of a monotonic clock.
struct ClickTracker {
    int64_t time = 0;
    Orv::SVec2 position;

    static int64_t Now();
    // `at` null: any position pairs.
    bool isDoubleClick(const Orv::SVec2* at, int64_t now);
    bool isDoubleClick(const Orv::SVec2* at) { return isDoubleClick(at, Now()); }
    void clear() {
        time = 0;
        position = Orv::SVec2(0.0f, 0.0f);
    }
};

// The hit rule of one note at content x `x` (ticks) on its row: sets `note` and `notePart` of `result`
// when the note is hit. A pizzicato note is a mark `markWidth` ticks wide centred on its tick; one that is
// pizzicato only for its zero length (`channelPizzicato` false) also takes `grabWidth` ticks right of its
// mark as its end edge. Other notes take their span, with edge zones of min(length x zoom / 10, 20) pixels.
void HitTestNoteSpan(Track::NoteEvent* note, float x, bool pizzicato, bool channelPizzicato, float markWidth,
                     float grabWidth, float zoomX, HitResult& result);

} // namespace Qvk
