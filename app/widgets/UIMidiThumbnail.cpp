#include "app/widgets/UIMidiThumbnail.h"

#include "app/pianoroll/KeyRowOffset.h"
#include "app/shell/GlobalEditor.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SBorder_Style.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIMidiThumbnail, Orv::SBorder);
ORV_REFLECT_FIELDS(UIMidiThumbnail) {}

namespace {

// One note before it is scaled to the widget.
struct Segment {
    double startTick;
    double endTick;
    float row;
};

} // namespace

void UIMidiThumbnail::ConstructArgs::construct() {
    Orv::SBorder::ConstructArgs::construct();
    if (auto* own = dynamic_cast<Orv::SBorder_Style*>(style.get())) {
        own->Border(Orv::SRectF(0.0f), true);
    }
}

UIMidiThumbnail::UIMidiThumbnail() = default;

UIMidiThumbnail::~UIMidiThumbnail() = default;

UIMidiThumbnail::ConstructArgs UIMidiThumbnail::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIMidiThumbnail::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIMidiThumbnail::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SBorder::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_track = own->track;
    }
}

void UIMidiThumbnail::onPaint(Orv::SGraphics* graphics) {
    Orv::SBorder::onPaint(graphics);
    if (graphics == nullptr || m_track == nullptr || GEditor == nullptr) {
        return;
    }
    const Project* project = GEditor->getProject();
    const Channel* channel = m_track->getChannel();
    if (project == nullptr || channel == nullptr) {
        return;
    }

    const Orv::SArray<Track::Event*> events = m_track->getEvents();
    std::vector<Segment> segments;
    segments.reserve(static_cast<size_t>(events.size()));
    float smallestRow = std::numeric_limits<float>::max();
    float rowsEnd = std::numeric_limits<float>::lowest();
    double smallestTick = std::numeric_limits<double>::max();
    double ticksEnd = std::numeric_limits<double>::lowest();
    for (const Track::Event* event : events) {
        if (event->getType() != Track::Event::Type::Note) {
            continue;
        }
        const auto* note = static_cast<const Track::NoteEvent*>(event);
        const float row = GetKeyRowOffset(note->getKey(), channel, 1.0f, false);
        const double start = note->getTick();
        const double end = start + note->getLength();
        segments.push_back(Segment{start, end, row});
        smallestRow = std::min(smallestRow, row);
        rowsEnd = std::max(rowsEnd, row + 1.0f);
        smallestTick = std::min(smallestTick, start);
        ticksEnd = std::max(ticksEnd, end);
    }
    if (segments.empty()) {
        return;
    }

    const Orv::SVec2 size = getGeometry().getSize();
    const float rowRange = rowsEnd - smallestRow;
    const double tickRange = ticksEnd - smallestTick;
    const double ppq = project->getPPQ();
    // One unit per quarter note unless the notes span more quarter notes than the width holds.
    const bool squeeze = size.x < tickRange / ppq;
    const auto toX = [&](double tick) {
        const double from = tick - smallestTick;
        return static_cast<float>(squeeze ? from / tickRange * size.x : from / ppq);
    };
    for (const Segment& segment : segments) {
        const float y = (segment.row - smallestRow) / rowRange * size.y;
        const float startX = toX(segment.startTick);
        float endX = toX(segment.endTick);
        if (endX == startX) {
            endX += 1.0f; // a note too short to see still shows
        }
        graphics->drawHairline(Orv::SVec3(startX, y, 0.0f), Orv::SVec3(endX, y, 0.0f), Orv::SColorF::Gray);
    }
}

} // namespace Qvk
