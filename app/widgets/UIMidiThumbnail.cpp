#include "app/widgets/UIMidiThumbnail.h"

#include "app/services/AppHost.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SBorder_Style.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIMidiThumbnail, Orv::SBorder);
ORV_REFLECT_FIELDS(UIMidiThumbnail) {}

namespace {

uint64_t NoteWalks = 0;

// The largest box, in units either way, that the lines are laid out for.
constexpr double MaxUnits = 8192.0;

// Rows of a key table: shown keys count down from key 127, one row each; a hidden key takes the row below
// the lowest shown key.
using RowTable = std::array<float, 128>;

RowTable RowsOf(const Channel& channel) {
    RowTable rows{};
    std::array<bool, 128> shown{};
    float next = 0.0f;
    for (int key = 127; key >= 0; --key) {
        shown[static_cast<size_t>(key)] = channel.isVisibleNote(key) != 0;
        if (shown[static_cast<size_t>(key)]) {
            rows[static_cast<size_t>(key)] = next;
            next += 1.0f;
        }
    }
    for (size_t key = 0; key < rows.size(); ++key) {
        if (!shown[key]) {
            rows[key] = next;
        }
    }
    return rows;
}

} // namespace

// The notes of one state of a track, and their lines laid out for one size.
class UIMidiThumbnail::Cache {
public:
    struct Segment {
        double startTick;
        double endTick;
        float row;
    };
    struct Line {
        float y;
        float startX;
        float endX;
    };

    // Reads the track's notes again when what they were read for changed.
    void update(const Track& track, const RowTable& rows, short ppq) {
        if (m_built && m_timesVersion == track.getTimesVersion() && m_rows == rows && m_ppq == ppq) {
            return;
        }
        ++NoteWalks;
        m_built = true;
        m_timesVersion = track.getTimesVersion();
        m_rows = rows;
        m_ppq = ppq;
        m_segments.clear();
        m_smallestRow = std::numeric_limits<float>::max();
        m_rowsEnd = std::numeric_limits<float>::lowest();
        m_smallestTick = std::numeric_limits<double>::max();
        m_ticksEnd = std::numeric_limits<double>::lowest();
        for (const Track::Event* event : track.getEvents()) {
            if (event->getType() != Track::Event::Type::Note) {
                continue;
            }
            const auto* note = static_cast<const Track::NoteEvent*>(event);
            const float row = rows[note->getKey().number() & 0x7F];
            const double start = note->getTick();
            const double end = start + note->getLength();
            m_segments.push_back(Segment{start, end, row});
            m_smallestRow = std::min(m_smallestRow, row);
            m_rowsEnd = std::max(m_rowsEnd, row + 1.0f);
            m_smallestTick = std::min(m_smallestTick, start);
            m_ticksEnd = std::max(m_ticksEnd, end);
        }
        m_linesSize = Orv::SVec2(-1.0f);
    }

    // The lines for a box of `size` units: every note covers the whole units under it on its row (rows to
    // the nearest unit), and each run of covered units on a row is one line. A long song thus costs a few
    // lines per row, however many notes it has.
    const std::vector<Line>& linesFor(Orv::SVec2 size) {
        if (m_linesSize.x == size.x && m_linesSize.y == size.y) {
            return m_lines;
        }
        m_linesSize = size;
        m_lines.clear();
        if (m_segments.empty() || m_ppq <= 0 || !(size.x > 0.0f) || !(size.y >= 0.0f)) {
            return m_lines;
        }
        const float rowRange = m_rowsEnd - m_smallestRow;
        const double tickRange = m_ticksEnd - m_smallestTick;
        const double ppq = m_ppq;
        // One unit per quarter note unless the notes span more quarter notes than the width holds.
        const bool squeeze = size.x < tickRange / ppq;
        const auto toX = [&](double tick) {
            const double from = tick - m_smallestTick;
            return squeeze ? from / tickRange * size.x : from / ppq;
        };
        const auto columns = static_cast<size_t>(std::min(std::ceil(static_cast<double>(size.x)), MaxUnits));
        const auto rows = static_cast<size_t>(std::min(std::lround(size.y), static_cast<long>(MaxUnits))) + 1;
        std::vector<uint8_t> covered(columns * rows, 0);
        for (const Segment& segment : m_segments) {
            const auto y = static_cast<size_t>(std::lround((segment.row - m_smallestRow) / rowRange * size.y));
            const double startX = toX(segment.startTick);
            double endX = toX(segment.endTick);
            if (endX == startX) {
                endX += 1.0; // a note too short to see still shows
            }
            const auto first =
                static_cast<size_t>(std::clamp(std::floor(startX), 0.0, static_cast<double>(columns - 1)));
            const auto last = static_cast<size_t>(
                std::clamp(std::ceil(endX) - 1.0, static_cast<double>(first), static_cast<double>(columns - 1)));
            uint8_t* row = covered.data() + std::min(y, rows - 1) * columns;
            std::fill(row + first, row + last + 1, uint8_t{1});
        }
        for (size_t y = 0; y < rows; ++y) {
            const uint8_t* row = covered.data() + y * columns;
            for (size_t x = 0; x < columns;) {
                if (row[x] == 0) {
                    ++x;
                    continue;
                }
                const size_t start = x;
                while (x < columns && row[x] != 0) {
                    ++x;
                }
                m_lines.push_back(Line{static_cast<float>(y), static_cast<float>(start), static_cast<float>(x)});
            }
        }
        return m_lines;
    }

private:
    bool m_built = false;
    uint64_t m_timesVersion = 0;
    RowTable m_rows{};
    short m_ppq = 0;
    std::vector<Segment> m_segments;
    float m_smallestRow = 0.0f;
    float m_rowsEnd = 0.0f;
    double m_smallestTick = 0.0;
    double m_ticksEnd = 0.0;
    Orv::SVec2 m_linesSize = Orv::SVec2(-1.0f);
    std::vector<Line> m_lines;
};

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

std::shared_ptr<UIMidiThumbnail::Cache> UIMidiThumbnail::MakeCache() {
    return std::make_shared<Cache>();
}

uint64_t UIMidiThumbnail::GetNoteWalkCount() {
    return NoteWalks;
}

void UIMidiThumbnail::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SBorder::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_track = own->track;
        m_cache = own->cache;
    }
    if (m_cache == nullptr) {
        m_cache = std::make_shared<Cache>();
    }
}

void UIMidiThumbnail::onPaint(Orv::SGraphics* graphics) {
    Orv::SBorder::onPaint(graphics);
    if (graphics == nullptr || m_track == nullptr || AppHost::Get().getEditor() == nullptr) {
        return;
    }
    const Project* project = AppHost::Get().getEditor()->getProject();
    const Channel* channel = m_track->getChannel();
    if (project == nullptr || channel == nullptr) {
        return;
    }
    m_cache->update(*m_track, RowsOf(*channel), project->getPPQ());
    for (const Cache::Line& line : m_cache->linesFor(getGeometry().getSize())) {
        graphics->drawHairline(Orv::SVec3(line.startX, line.y, 0.0f), Orv::SVec3(line.endX, line.y, 0.0f),
                               Orv::SColorF::Gray);
    }
}

} // namespace Qvk
