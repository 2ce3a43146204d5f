/*
 * Lays out a paper-strip music box project as PDF pages of strip pieces. onGenerator checks the
 * project, instrument and style, and works on a copy of the style raised to its minimums,
 * reachable through m_layoutStyle only while it runs. It groups the generating tracks by channel,
 * then lays out and fit-checks every channel's Strip before drawing any. drawStrip cuts a strip
 * into pieces placed side by side across pages. drawColumn draws one piece through drawGrid,
 * drawBeatAndBarLines, drawTimeMarkers and drawHoles, whose walks resume from the histories and
 * cursors kept in Strip, so each piece goes on where the last stopped.
 */
#include "qvkeditor/generator/GP_PaperStripMusicBox_PDFProgram.h"

#include "orvapp/image/SImage.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/math/SColorF.h"
#include "qvkcore/util/Util.h"
#include "qvkeditor/config/Config.h"
#include "qvkeditor/generator/DrawingGenerator.h"
#include "qvkeditor/generator/GS_PaperStripMusicBox_Style.h"
#include "qvkeditor/instrument/Instrument_PaperStripMusicBox.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "qvkeditor/resource/EmbedRes.h"
#include "qvkeditor/util/DecimalText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace Qvk {

ORV_REFLECT_CLASS(GP_PaperStripMusicBox_PDFProgram, Generator_PDFProgram)
ORV_REFLECT_FIELDS(GP_PaperStripMusicBox_PDFProgram) {
    // When not empty, these replace the project's title and subtitle on the strip (see
    // getTitleText and getSubtitleText).
    ORV_FIELD(title, 0, "group=通用,display-name=重写标题");
    ORV_FIELD(subtitle, 0, "group=通用,display-name=重写副标题,hint=支持多行,multi-line=true");
}

namespace {

using Marker = Project::TimeMarker;
using Program = GP_PaperStripMusicBox_PDFProgram;

// Anchor arguments for addText, given as fractions of the text's width and height.
const Orv::SVec2 TopLeft(0.0f, 0.0f);
const Orv::SVec2 TopCentre(0.5f, 0.0f);
const Orv::SVec2 BottomLeft(0.0f, 1.0f);

void LogProgramError(const Orv::U8String& message) {
    Orv::SConsole::Get()->log(Orv::U8String("GP_PaperStripMusicBox_PDFProgram: ") + message, Orv::ELogType::Error);
}

void LogProgramWarning(const Orv::U8String& message) {
    Orv::SConsole::Get()->log(Orv::U8String("GP_PaperStripMusicBox_PDFProgram: ") + message, Orv::ELogType::Warning);
}

// False for NaN and infinities as well as for magnitudes above MaxLength, so one test catches both
// unusable and oversized lengths.
bool Within(float value) {
    return std::isfinite(value) && std::fabs(value) <= Program::MaxLength;
}

// Truncation toward zero that stays defined for any float (NaN gives 0).
int TruncateToInt(float value) {
    // NaN is the only value that is not equal to itself. Examples: 3.9 gives 3, -3.9 gives -3, and
    // 5e9 gives INT_MAX.
    if (!(value == value)) {
        return 0;
    }
    if (value >= 2147483647.0f) {
        return std::numeric_limits<int>::max();
    }
    if (value <= -2147483648.0f) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

bool IsTimeSignature(const Marker* marker) {
    // A BPM marker may carry only a tempo. Only a marker with a time signature restarts the grid
    // and changes the line step.
    if (marker->getType() != Marker::Type::BPMAndTimeSignature) {
        return false;
    }
    return static_cast<const Project::BPMAndTimeSignatureMarker*>(marker)->hasTimeSignature();
}

// Ticks between two beat lines (mode 2) or two bar lines (mode 1); 0 or less when the values give none.
int64_t LineStepTicks(const Project& project, ENoteType noteValue, int beatsPerBar, int mode) {
    // With 480 ticks for the note value and 3 beats per bar, mode 1 gives 1440 and mode 2 gives
    // 480. A note value without ticks gives 0, which ends the line walk.
    const int64_t noteTicks = project.getNoteTicks(noteValue);
    return mode == 1 ? noteTicks * beatsPerBar : noteTicks;
}

using Fault = Program::Fault;

Orv::U8String ShownName(const char* key) {
    return GS_PaperStripMusicBox_Style::DisplayName(key);
}

// A fault when a value of the project, the instrument or the style cannot be laid out; none when all can.
Fault CheckInputs(const Project& project, const Instrument_PaperStripMusicBox& instrument,
                  const GS_PaperStripMusicBox_Style& style) {
    // The checks run in a fixed order, and the first failure is returned with an English detail
    // for the log and a notice for the user.
    if (project.getPPQ() <= 0) {
        return {Orv::U8String::Format("the project's PPQ %d is not positive", project.getPPQ()),
                Orv::U8String("工程的PPQ无效，无法生成图纸")};
    }
    // Checked apart from the PPQ because the eighth-note tick count is the grid step, and a step
    // of 0 ticks would never advance the grid.
    if (project.getNoteTicks(ENoteType::Eighth) <= 0) {
        return {Orv::U8String::Format("the project's PPQ %d is too small for an eighth-note grid", project.getPPQ()),
                Orv::U8String("工程的PPQ过小，无法生成图纸")};
    }
    if (project.getScale() <= 0) {
        return {Orv::U8String::Format("the project's scale %d is not positive", project.getScale()),
                Orv::U8String("工程的缩放比例必须大于0")};
    }
    const float unit = instrument.getQuarterNoteUnitLength();
    // The test is written as !(unit > 0) so that NaN is refused here as well.
    if (!(unit > 0.0f)) {
        return {Orv::U8String("the quarter-note unit length must be a length above 0 mm"),
                Orv::U8String("四分音符单位长度必须大于0")};
    }
    if (!Within(unit)) {
        return {Orv::U8String("the quarter-note unit length is too large"), Orv::U8String("四分音符单位长度过大")};
    }
    if (!Within(instrument.getRatchetSpacing())) {
        return {Orv::U8String("the ratchet spacing is too large"), Orv::U8String("拨轮间距过大")};
    }
    const float maxSide = Program::MaxLength;
    // Only the upper bound is tested here, because onGenerator has already refused sides of 0 or
    // less.
    if (static_cast<float>(style.page_size.width) > maxSide || static_cast<float>(style.page_size.height) > maxSide) {
        return {Orv::U8String::Format("the page size %d x %d mm is too large", style.page_size.width,
                                      style.page_size.height),
                Orv::U8String("页面大小过大")};
    }
    const struct {
        const char* key;
        float value;
    } lengths[] = {
        {"header_height", style.header_height},
        {"title_offset", style.title_offset},
        {"header_cut_line_margin", style.header_cut_line_margin},
        {"strip_top_bottom_margin", style.strip_top_bottom_margin},
        {"strip_left_right_margin", style.strip_left_right_margin},
        {"page_margin.left", style.page_margin.left},
        {"page_margin.top", style.page_margin.top},
        {"page_margin.right", style.page_margin.right},
        {"page_margin.bottom", style.page_margin.bottom},
        {"note_size", style.note_size},
        {"v_line_thickness", style.v_line_thickness},
        {"grid_line_thickness", style.grid_line_thickness},
        {"beat_line_thickness", style.beat_line_thickness},
        {"group_line_thickness", style.group_line_thickness},
        {"section_line_thickness", style.section_line_thickness},
        {"bpm_and_time_signature_thickness", style.bpm_and_time_signature_thickness},
        {"comment_thickness", style.comment_thickness},
        {"cut_line_thickness", style.cut_line_thickness},
    };
    for (const auto& length : lengths) {
        // The first length that is not finite or exceeds MaxLength is named. The notice's wording
        // differs between a finite value and NaN or an infinity.
        if (!Within(length.value)) {
            return {Orv::U8String::Format("the drawing style's %s is not a number or too large", length.key),
                    ShownName(length.key) + Orv::U8String(std::isfinite(length.value) ? "过大" : "不是有效数值")};
        }
    }
    return {};
}

// Lengths within this of a limit still count as fitting (single-precision sums of millimetres).
constexpr float Tolerance = 1e-3f;

// value rounded down to a step of 1 / per (so that the printed bound really prints).
double FloorTo(float value, float per) {
    // The 1e-6 nudge keeps a product that should be whole from flooring one step low. Example:
    // 12.349 with per 10 gives 12.3, and a value stored just under 12.3 still gives 12.3 rather
    // than 12.2.
    return std::floor(static_cast<double>(value) * per + 1e-6) / per;
}

// A style length whose reduction would let the strip fit: its key, value, the largest value that fits, and
// how many times it counts in the length that is too long.
struct Limit {
    const char* field;
    float value;
    float largest;
    float weight;
};

// The length to blame: of those that can be reduced far enough (largest not below 0), the one that takes up
// the most of the page; null when none can.
template <typename Limits> const Limit* Culprit(const Limits& limits) {
    // The strict > keeps the first of equal candidates. Example: strip_left_right_margin of 6 mm
    // at weight 2 (12 in all) is chosen over page_margin.left of 10 mm (10), provided both can
    // shrink to 0 or more.
    const Limit* culprit = nullptr;
    for (const Limit& limit : limits) {
        if (limit.largest >= 0.0f && limit.value > limit.largest &&
            (culprit == nullptr || limit.value * limit.weight > culprit->value * culprit->weight)) {
            culprit = &limit;
        }
    }
    return culprit;
}

// The refusal that names limit's field, its value and its largest value that prints.
Fault TooLarge(const Orv::U8String& where, const Limit& limit) {
    // Flooring to a tenth makes the printed largest value one that really fits, where rounding to
    // the nearest tenth could print a value just too large.
    const double largest = FloorTo(limit.largest, 10.0f);
    return {where + Orv::U8String::Format("%s = %.1f mm is too large; the largest %s that prints is %.1f mm; "
                                          "nothing was generated",
                                          limit.field, static_cast<double>(limit.value), limit.field, largest),
            ShownName(limit.field) + Orv::U8String::Format("超出纸张，最大可打印%.1fmm", largest)};
}

// Resumes a walk along the strip: the last recorded loop state at or before `start`, else `initial`.
// Walks replayed from such a state draw exactly what a walk from the strip's start would draw from `start` on.
template <typename State> State ResumeAt(const std::vector<State>& history, float start, const State& initial) {
    // History entries are pushed in walk order, so u grows toward the back. Searching from the
    // back finds the latest state that is not past start.
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        if (it->u <= start) {
            return *it;
        }
    }
    return initial;
}

} // namespace

// The quantities of one channel's strip and the walk states carried from one piece to the next.
struct GP_PaperStripMusicBox_PDFProgram::Strip {
    // The grid walk at the top of its loop.
    struct GridState {
        // Walk states are saved at the top of each loop pass, so a resumed walk repeats the same
        // pass. A Strip's cursors only move forward, and its histories are rewritten by each
        // piece.
        float u = 0.0f; // strip position of the grid line
        int index = 0;  // grid lines from the strip's start
        // The next time marker that the walk has not yet passed.
        const Marker* marker = nullptr;
    };
    // The beat or bar walk at the top of its loop.
    struct LineState {
        int64_t tick = 0;
        float u = 0.0f;
        // The bar number shown at this line, counted from 1.
        int bar = 1;
        int64_t step = 0; // ticks to the next line
        const Marker* marker = nullptr;
    };

    // Inputs set by layOutStrip; the Strip only points to them.
    const GS_PaperStripMusicBox_Style* style = nullptr;
    Project* project = nullptr;
    Instrument_PaperStripMusicBox* instrument = nullptr;
    Channel* channel = nullptr;
    const Orv::SArray<Track*>* tracks = nullptr;

    // The layout's quantities; the letters are those of the layout formulas (s, t, T, e, g, p, n, K, W, L, O,
    // and l, t0, r, b, m for the margins).
    float scale = 1.0f;              // s: project scale
    float unitLengthPerTick = 0.0f;  // t: unscaled mm per tick
    // T = t × s, the scaled length per tick.
    float stripLengthPerTick = 0.0f; // T: mm per tick along the strip
    int eighthTicks = 0;             // e: ticks of an eighth note
    float gridStep = 0.0f;           // g: grid step, mm
    float holePitch = 0.0f;          // p: distance between hole columns, mm
    int columns = 0;                 // n: hole columns
    float keySpan = 0.0f;            // K: first to last hole column, mm
    float sideMargin = 0.0f;         // strip border beside the outer hole columns, mm
    float width = 0.0f;              // W: strip width, mm
    float length = 0.0f;             // L: strip length, mm
    float overlap = 0.0f;            // O: splice overlap, mm
    float marginLeft = 0.0f;         // l: page margins, mm
    float marginTop = 0.0f;          // t0
    float marginRight = 0.0f;        // r
    float marginBottom = 0.0f;       // b
    float pieceMargin = 0.0f;        // m: gap above and below each piece, mm

    // Clamped to 0 to 16; 0 means that the key has no hole column on this channel.
    int8_t counts[128] = {};             // hole columns per key
    // Example: key 60 with one column and key 61 with two give firstColumn[61] = firstColumn[60] +
    // 1, and key 61's second hole lies in the column after that.
    int firstColumn[128] = {};           // 0-based column of each key's first hole
    // Read only when placing bar numbers that fall on such a marker.
    std::set<uint32_t> tempoMarkerTicks; // ticks of tempo/time-signature markers

    // Grid states visited by the last piece, from which the next piece resumes.
    std::vector<GridState> gridHistory;
    // The same for the bar and beat walks, indexed by slot.
    std::vector<LineState> lineHistory[2]; // [0] bars, [1] beats
    // Lines drawn per kind over the whole strip. Once MaxLinesPerKind is passed, that kind is
    // turned off for good.
    int lineCount[2] = {};
    bool linesStopped[2] = {};
    // Grid passes over the whole strip, replayed ones included, capped at 4 × MaxGridSteps.
    int gridSteps = 0;
    const Marker* markerCursor = nullptr;    // first marker not before the current piece
    // Indexed like *tracks; each cursor only moves forward.
    std::vector<Track::Event*> eventCursors; // per track: first event not before the current piece

    double unitPerTick = 0.0;   // unitLengthPerTick in double precision
    // Positions come from these double values: at 0.025 mm per tick, tick 480 lies 12 mm along the
    // strip.
    double scaledPerTick = 0.0; // stripLengthPerTick in double precision

    // Strip position of a tick, or length of a number of ticks, in mm.
    float position(int64_t ticks) const { return static_cast<float>(static_cast<double>(ticks) * scaledPerTick); }
};

GP_PaperStripMusicBox_PDFProgram::GP_PaperStripMusicBox_PDFProgram(DrawingGenerator* drawingGenerator)
    : Generator_PDFProgram(drawingGenerator) {}

GP_PaperStripMusicBox_PDFProgram::~GP_PaperStripMusicBox_PDFProgram() = default;

// Each call returns a new style, and registration calls it twice, once for the style and once for
// the default style.
GeneratorStyle* GP_PaperStripMusicBox_PDFProgram::onCreateStyle() {
    return new GS_PaperStripMusicBox_Style();
}

float GP_PaperStripMusicBox_PDFProgram::getKeySpan(const Channel* channel) const {
    const Project* const project = getProject();
    const auto* const instrument =
        project != nullptr ? dynamic_cast<const Instrument_PaperStripMusicBox*>(project->getInstrument()) : nullptr;
    if (instrument == nullptr || channel == nullptr) {
        return 0.0f;
    }
    // Counts columns as layOutStrip does, 0 to 16 per key, and spans the first to the last: 30
    // columns at 2 mm give 58 mm. Without a paper-strip instrument or a channel, the span is 0.
    int columns = 0;
    for (int key = 0; key < 128; ++key) {
        columns += std::clamp<int>(channel->isVisibleNote(key), 0, 16);
    }
    return static_cast<float>(columns - 1) * instrument->getRatchetSpacing();
}

// Stops at the first unusable input through refuse or drawNothing. Otherwise it draws each
// channel's strip until the page or shape cap is reached.
void GP_PaperStripMusicBox_PDFProgram::onGenerator() {
    // Reset first, so that an early return leaves no channel flag or shape count from an earlier
    // run.
    m_multiChannel = false;
    m_finishedShapes = 0;
    Project* const project = getProject();
    if (project == nullptr) {
        return;
    }
    auto* const instrument = dynamic_cast<Instrument_PaperStripMusicBox*>(project->getInstrument());
    if (instrument == nullptr) {
        drawNothing(Orv::U8String("GP_PaperStripMusicBox_PDFProgram: the project's instrument is no paper-strip "
                                  "music box; no pages generated"),
                    Orv::U8String("当前乐器不是纸带八音盒，没有可生成的纸带"));
        return;
    }
    // The negated test also refuses NaN.
    if (!(instrument->getRatchetSpacing() > 0.0f)) {
        refuse(Orv::U8String::Format("GP_PaperStripMusicBox_PDFProgram: the ratchet spacing %g mm is not above 0; no "
                                     "pages generated",
                                     static_cast<double>(instrument->getRatchetSpacing())),
               Orv::U8String("拨轮间距必须大于0"));
        return;
    }
    const auto* const style = dynamic_cast<const GS_PaperStripMusicBox_Style*>(getStyle());
    // A style of another class draws nothing and reports nothing.
    if (style == nullptr) {
        return;
    }
    if (style->page_size.width <= 0 || style->page_size.height <= 0) {
        refuse(Orv::U8String::Format("GP_PaperStripMusicBox_PDFProgram: the page size %d x %d mm has a side that is "
                                     "not positive; no pages generated",
                                     style->page_size.width, style->page_size.height),
               Orv::U8String("页面大小的宽和高必须大于0"));
        return;
    }
    const Fault fault = CheckInputs(*project, *instrument, *style);
    if (!fault.none()) {
        refuse(Orv::U8String("GP_PaperStripMusicBox_PDFProgram: ") + fault.detail +
                   Orv::U8String("; no pages generated"),
               fault.notice);
        return;
    }
    // A value below its range would put holes off the strip or skip part of it (a negative splice overlap
    // skips notes, a negative margin moves them off the page): such values are raised, and said so.
    GS_PaperStripMusicBox_Style held(*style);
    // The copy is raised, not the user's style, so the stored style keeps its values. Each raised
    // value is logged as a warning.
    for (const Orv::U8String& change : held.holdToRanges(GS_PaperStripMusicBox_Style::Bounds::MinimumOnly)) {
        LogProgramWarning(Orv::U8String("a value of the drawing style is below its range and was raised, ") + change);
    }
    // auto_size pages are sized from the strip and checked later, in checkSinglePage.
    if (!held.auto_size && (static_cast<float>(held.page_size.width) > GS_PaperStripMusicBox_Style::MaxPdfPageSide ||
                            static_cast<float>(held.page_size.height) > GS_PaperStripMusicBox_Style::MaxPdfPageSide)) {
        // Such a page could be shown but never saved or printed.
        refuse(Orv::U8String::Format("GP_PaperStripMusicBox_PDFProgram: the page size %d x %d mm is larger than a PDF "
                                     "page can be (%.0f mm a side); nothing was generated",
                                     held.page_size.width, held.page_size.height,
                                     static_cast<double>(GS_PaperStripMusicBox_Style::MaxPdfPageSide)),
               Orv::U8String::Format("页面大小超出PDF页面上限（每边最大%.0fmm）",
                                     static_cast<double>(GS_PaperStripMusicBox_Style::MaxPdfPageSide)));
        return;
    }
    // m_layoutStyle points to the local copy. Every return below, and the end of the function,
    // sets it back to null, and the helpers reach the style only through it or through
    // Strip::style, which is taken from it.
    m_layoutStyle = &held;

    struct ChannelTrack {
        Channel* channel = nullptr;
        Orv::SArray<Track*> tracks;
    };
    std::vector<ChannelTrack> records;
    // Channels are listed in the order in which their first generating track appears, each with
    // its tracks in project order. Tracks without a channel, or whose channel does not take part,
    // are left out.
    for (Track* const track : project->getTracks()) {
        Channel* const channel = track->getChannel();
        if (channel == nullptr || !channel->isParticipateGenerate()) {
            continue;
        }
        auto record = std::find_if(records.begin(), records.end(),
                                   [channel](const ChannelTrack& r) { return r.channel == channel; });
        if (record == records.end()) {
            records.push_back(ChannelTrack{channel, {}});
            record = records.end() - 1;
        }
        record->tracks.append(track);
    }
    // With more than one channel, the headers name the channel.
    m_multiChannel = records.size() > 1;

    // Every strip is laid out and checked against the page before anything is drawn, so that a style that
    // cannot print is refused whole.
    if (records.empty()) {
        m_layoutStyle = nullptr;
        drawNothing(Orv::U8String("GP_PaperStripMusicBox_PDFProgram: no channel takes part in the drawing; no pages "
                                  "generated"),
                    Orv::U8String("没有参与图纸生成的通道"));
        return;
    }
    std::vector<std::unique_ptr<Strip>> strips;
    Fault unlaid; // the first channel whose strip cannot be laid out
    // A strip that cannot be laid out is skipped, and its reason is logged. A strip that is laid
    // out but does not fit the page refuses the whole drawing before anything is drawn.
    for (const ChannelTrack& record : records) {
        auto strip = std::make_unique<Strip>();
        const Fault layout = layOutStrip(*strip, record.channel, record.tracks);
        if (!layout.none()) {
            LogProgramError(layout.detail);
            if (unlaid.none()) {
                unlaid = layout;
            }
            continue;
        }
        const Fault refusal = checkFits(*strip);
        if (!refusal.none()) {
            m_layoutStyle = nullptr;
            refuse(Orv::U8String("GP_PaperStripMusicBox_PDFProgram: ") + refusal.detail, refusal.notice);
            return;
        }
        strips.push_back(std::move(strip));
    }
    // Reached only when every channel failed to lay out; the first channel's notice is shown.
    if (strips.empty()) {
        m_layoutStyle = nullptr;
        refuse(Orv::U8String("GP_PaperStripMusicBox_PDFProgram: no strip can be laid out; no pages generated"),
               unlaid.notice);
        return;
    }
    for (const std::unique_ptr<Strip>& strip : strips) {
        // The page and shape caps are also tested between strips, so no strip is started once a
        // cap is reached.
        if (getPages().size() >= MaxPages || m_finishedShapes > MaxShapes) {
            LogProgramError(Orv::U8String("the drawing is too large; the remaining channels were left out"));
            break;
        }
        drawStrip(*strip);
    }
    m_layoutStyle = nullptr;
}

// Only the address of tracks is kept, so the caller's list must outlive the Strip; onGenerator
// keeps its records until drawing ends.
Program::Fault GP_PaperStripMusicBox_PDFProgram::layOutStrip(Strip& strip, Channel* channel,
                                                             const Orv::SArray<Track*>& tracks) {
    strip.style = m_layoutStyle;
    strip.project = getProject();
    // onGenerator has already checked that the instrument is a paper-strip music box.
    strip.instrument = static_cast<Instrument_PaperStripMusicBox*>(strip.project->getInstrument());
    strip.channel = channel;
    strip.tracks = &tracks;
    const GS_PaperStripMusicBox_Style& style = *strip.style;
    const Project& project = *strip.project;

    // Positions are worked out in double precision from whole ticks, so that a note, beat or grid line that
    // falls on a whole millimetre lands on it exactly.
    const double scale = static_cast<double>(project.getScale()) / 100000.0;
    // The scale is stored in hundred-thousandths, so 150000 means 1.5. t = unit / PPQ: with an 8
    // mm quarter note and PPQ 480, t = 1/60 mm, and at scale 1.5, T = 0.025 mm per tick.
    strip.unitPerTick = static_cast<double>(strip.instrument->getQuarterNoteUnitLength()) / project.getPPQ();
    strip.scaledPerTick = strip.unitPerTick * scale;
    strip.scale = static_cast<float>(scale);
    strip.unitLengthPerTick = static_cast<float>(strip.unitPerTick);
    strip.stripLengthPerTick = static_cast<float>(strip.scaledPerTick);
    strip.eighthTicks = project.getNoteTicks(ENoteType::Eighth);
    // The grid step uses the unscaled t, so it stays one eighth of the unit length at any scale:
    // 240 ticks × 1/60 mm = 4 mm.
    strip.gridStep = static_cast<float>(strip.eighthTicks * strip.unitPerTick);
    // Columns are numbered from the lowest key up, and each key takes counts[key] consecutive
    // columns.
    for (int key = 0; key < 128; ++key) {
        strip.counts[key] = static_cast<int8_t>(std::clamp<int>(channel->isVisibleNote(key), 0, 16));
        strip.firstColumn[key] = strip.columns;
        strip.columns += strip.counts[key];
    }
    if (strip.columns == 0) {
        return {Orv::U8String::Format("channel %d shows no key of the instrument, so its strip has no hole column; "
                                      "no strip drawn",
                                      static_cast<int>(channel->getId())),
                Orv::U8String("乐器的音域中没有音，纸带没有音列")};
    }
    strip.holePitch = strip.instrument->getRatchetSpacing();
    // Example: 30 columns 2 mm apart with a 6 mm side margin give K = 58 mm and W = 70 mm.
    strip.keySpan = static_cast<float>(strip.columns - 1) * strip.holePitch;
    strip.sideMargin = style.strip_left_right_margin;
    strip.width = strip.keySpan + 2.0f * strip.sideMargin;
    // The extension is extend_grids eighth notes, in ticks divided by the scale, so after
    // multiplying by T each extension counts one unscaled grid step. Example: 10 grids of 240
    // ticks at scale 1.5 give 1600 ticks, which is 40 mm.
    strip.length = static_cast<float>((static_cast<double>(style.extend_grids) * strip.eighthTicks / scale +
                                       static_cast<double>(project.getEndTick(false))) *
                                      strip.scaledPerTick);
    strip.overlap = static_cast<float>(style.overlap_height_grid) * strip.gridStep;
    strip.marginLeft = style.page_margin.left;
    strip.marginTop = style.page_margin.top;
    strip.marginRight = style.page_margin.right;
    strip.marginBottom = style.page_margin.bottom;
    strip.pieceMargin = style.strip_top_bottom_margin;
    // Finite, bounded lengths and a bounded number of grid steps keep the later walks finite. The
    // notice names the first failing cause, in the order of the tests below.
    if (!(strip.gridStep > 0.0f) || !Within(strip.gridStep) || !Within(strip.width) || !Within(strip.length) ||
        !Within(strip.overlap) || strip.length / strip.gridStep > static_cast<float>(MaxGridSteps)) {
        Orv::U8String notice;
        if (!(strip.gridStep > 0.0f) || !Within(strip.gridStep)) {
            notice = Orv::U8String("四分音符单位长度过小或过大，网格无法排版");
        } else if (!Within(strip.width)) {
            notice = Orv::U8String("纸带过宽：请减小左右边距或拨轮间距");
        } else if (!Within(strip.overlap)) {
            notice = ShownName("overlap_height_grid") + Orv::U8String("过大");
        } else if (static_cast<double>(style.extend_grids) * strip.eighthTicks / scale >
                   static_cast<double>(project.getEndTick(false))) {
            // extend_grids is blamed when the extension alone is longer than the song.
            notice = ShownName("extend_grids") + Orv::U8String("过大");
        } else {
            notice = Orv::U8String("乐曲过长，纸带无法排版：请缩短乐曲或调整工程缩放比例");
        }
        return {Orv::U8String::Format("the strip of channel %d cannot be laid out: %.0f mm wide, %.0f mm long, grid "
                                      "step %.3f mm, splice overlap %.0f mm (at most %d grid steps and %.0f mm)",
                                      static_cast<int>(channel->getId()), static_cast<double>(strip.width),
                                      static_cast<double>(strip.length), static_cast<double>(strip.gridStep),
                                      static_cast<double>(strip.overlap), MaxGridSteps, static_cast<double>(MaxLength)),
                notice};
    }
    // Marker ticks are gathered once per strip, so that bar numbers can look them up.
    for (const Marker* marker = project.getSortedFirstTimeMarker(); marker != nullptr; marker = marker->getNext()) {
        if (marker->getType() == Marker::Type::BPMAndTimeSignature) {
            strip.tempoMarkerTicks.insert(marker->getTick());
        }
    }
    // Walks and cursors start at the beginning of the strip.
    strip.markerCursor = project.getSortedFirstTimeMarker();
    for (const Track* const track : tracks) {
        strip.eventCursors.push_back(track->getSortedFirstEvent());
    }
    return {};
}

// Refuses a laid-out strip that cannot print with this style. It names the one length whose
// reduction would make the strip fit, or else the page size needed.
Program::Fault GP_PaperStripMusicBox_PDFProgram::checkFits(const Strip& strip) const {
    const GS_PaperStripMusicBox_Style& style = *strip.style;
    const int channelId = static_cast<int>(strip.channel->getId());
    // A hole may reach to the neighbouring key's column, not past it: a wider one would punch through the
    // neighbour's holes (and, at the stored limit of 100 mm, black out the whole strip).
    const float largestHole = 2.0f * strip.holePitch;
    // Tolerance lets a value a hair over the limit pass. With a 2 mm pitch the limit is 4 mm: 4.1
    // mm is refused, with 4.00 mm as the largest that prints.
    if (style.note_size > largestHole + Tolerance) {
        const double largest = FloorTo(largestHole, 100.0f);
        return {Orv::U8String::Format("note_size = %.2f mm reaches past the neighbouring key's column, %.2f mm away; "
                                      "the largest note_size that prints is %.2f mm; nothing was generated",
                                      static_cast<double>(style.note_size), static_cast<double>(strip.holePitch),
                                      largest),
                ShownName("note_size") + Orv::U8String::Format("超出音列间距，最大可打印%.2fmm", largest)};
    }
    // An auto-sized page is measured from the strip, so only the PDF page limit applies.
    if (style.auto_size) {
        return checkSinglePage(strip);
    }
    const float pageWidth = static_cast<float>(style.page_size.width);
    const float pageHeight = static_cast<float>(style.page_size.height);
    const Orv::U8String where =
        Orv::U8String::Format("the strip of channel %d does not fit the %d x %d mm page: ", channelId,
                              style.page_size.width, style.page_size.height);

    // Across: the margins beside the strip and the strip itself.
    const float across = strip.marginLeft + strip.width + strip.marginRight;
    // Example: margins of 10 mm each beside a 70 mm strip need 90 mm, 10 mm over an 80 mm page.
    // The 6 mm side margin could fall to 1 mm (weight 2, 12 in all), and each page margin could
    // fall to 0 (10), so the side margin is named, with 1.0 mm.
    if (across > pageWidth + Tolerance) {
        const float excess = across - pageWidth;
        const Limit limits[] = {
            {"strip_left_right_margin", strip.sideMargin, strip.sideMargin - excess / 2.0f, 2.0f},
            {"page_margin.left", strip.marginLeft, strip.marginLeft - excess, 1.0f},
            {"page_margin.right", strip.marginRight, strip.marginRight - excess, 1.0f},
        };
        if (const Limit* limit = Culprit(limits)) {
            return TooLarge(where, *limit);
        }
        // No single length can take up the excess, so the page width needed is reported, rounded
        // up to a whole millimetre.
        const double needed = std::ceil(static_cast<double>(across));
        return {where + Orv::U8String::Format("the strip is %.1f mm wide, so page_size.width must be at least %.0f "
                                              "mm with these margins; nothing was generated",
                                              static_cast<double>(strip.width), needed),
                Orv::U8String::Format("页面宽度不足，至少需要%.0fmm", needed)};
    }

    // Along: every piece must get at least one grid step further along the strip, the first below the header,
    // the later ones past their splice overlap.
    const bool spliced = style.splicing_type != EDG_SplicingType::Flat;
    // A flat strip repeats nothing, so its overlap does not count.
    const float overlap = spliced ? strip.overlap : 0.0f;
    const float header = style.big_header ? style.header_height : 0.0f;
    const float margins = strip.marginTop + strip.marginBottom + 2.0f * strip.pieceMargin;
    // The first piece must hold the header plus at least one grid step, or the overlap if that is
    // longer.
    const float firstNeeds = margins + header + std::max(strip.gridStep, overlap);
    // Only a strip longer than its first piece has later pieces.
    const bool morePieces = strip.length > pageHeight - margins - header;
    const float laterNeeds = morePieces ? margins + overlap + strip.gridStep : 0.0f;
    // Example: top and bottom margins of 10 mm and piece margins of 2 mm give 24 mm of margins.
    // With a 30 mm header, a 4 mm grid and an 8 mm overlap, the first piece needs 62 mm and a
    // later piece 36 mm.
    const float along = std::max(firstNeeds, laterNeeds);
    if (along > pageHeight + Tolerance) {
        const float excess = along - pageHeight;
        // The header can only be blamed when the first piece alone is too long, since it takes no
        // room in later pieces.
        const bool headerCounts = firstNeeds > pageHeight + Tolerance && !(laterNeeds > pageHeight + Tolerance);
        std::vector<Limit> limits = {
            {"page_margin.top", strip.marginTop, strip.marginTop - excess, 1.0f},
            {"page_margin.bottom", strip.marginBottom, strip.marginBottom - excess, 1.0f},
            {"strip_top_bottom_margin", strip.pieceMargin, strip.pieceMargin - excess / 2.0f, 2.0f},
        };
        if (headerCounts) {
            // The header's largest value takes only the first piece's excess.
            limits.push_back({"header_height", header, header - (firstNeeds - pageHeight), 1.0f});
        }
        if (const Limit* limit = Culprit(limits)) {
            return TooLarge(where, *limit);
        }
        // Reached when no margin or header can take the excess; a smaller splice overlap is then
        // proposed, if one can help.
        if (spliced && overlap > 0.0f) {
            // The overlap counts in whole grid steps.
            const float room = std::min(pageHeight - margins - header, pageHeight - margins - strip.gridStep);
            // Example: a 60 mm page with 24 mm of margins, a 30 mm header and a 4 mm grid leaves
            // min(6, 32) = 6 mm, so at most 1 grid step of overlap prints. The 1e-4 nudge keeps an
            // exact multiple from flooring one low.
            const int grids = static_cast<int>(std::floor(room / strip.gridStep + 1e-4f));
            // Reported only when the first piece can hold a grid step below its header; otherwise
            // a smaller overlap would not help.
            if (grids >= 0 && pageHeight - margins - header >= strip.gridStep) {
                return {where + Orv::U8String::Format("overlap_height_grid = %d grid steps is too large; the "
                                                      "largest overlap_height_grid that prints is %d; nothing was "
                                                      "generated",
                                                      style.overlap_height_grid, grids),
                        ShownName("overlap_height_grid") + Orv::U8String::Format("超出纸张，最大可打印%d", grids)};
            }
        }
        // Nothing reducible was found, so the page height needed is reported.
        const double needed = std::ceil(static_cast<double>(along));
        return {where + Orv::U8String::Format("page_size.height must be at least %.0f mm with these margins; "
                                              "nothing was generated",
                                              needed),
                Orv::U8String::Format("页面高度不足，至少需要%.0fmm", needed)};
    }
    return {};
}

// Checks the measures that drawStrip will give an auto_size page against MaxPdfPageSide, naming a
// reducible length where there is one.
Program::Fault GP_PaperStripMusicBox_PDFProgram::checkSinglePage(const Strip& strip) const {
    // The one page is made to the strip's measure, with the page margins above and below both the header and
    // the strip; it cannot be larger than a PDF page.
    const GS_PaperStripMusicBox_Style& style = *strip.style;
    const float largest = GS_PaperStripMusicBox_Style::MaxPdfPageSide;
    const Orv::U8String where =
        Orv::U8String::Format("the single page of channel %d would be larger than a PDF page can be (%.0f mm a side): ",
                              static_cast<int>(strip.channel->getId()), static_cast<double>(largest));
    const float across = strip.marginLeft + strip.width + strip.marginRight;
    // Compared without Tolerance.
    if (across > largest) {
        const float excess = across - largest;
        const Limit limits[] = {
            {"strip_left_right_margin", strip.sideMargin, strip.sideMargin - excess / 2.0f, 2.0f},
            {"page_margin.left", strip.marginLeft, strip.marginLeft - excess, 1.0f},
            {"page_margin.right", strip.marginRight, strip.marginRight - excess, 1.0f},
        };
        if (const Limit* limit = Culprit(limits)) {
            return TooLarge(where, *limit);
        }
        return {where + Orv::U8String("the strip is too wide for one page, so auto_size must be off; nothing was "
                                      "generated"),
                Orv::U8String("纸带过宽，无法单页打印，请关闭单页模式")};
    }
    // The page margins count twice, around both the header and the strip, as drawStrip sizes the
    // page, so the top and bottom margins carry weight 2 below.
    const float along =
        2.0f * strip.pieceMargin + strip.length + 2.0f * (strip.marginTop + strip.marginBottom) + style.header_height;
    if (along > largest) {
        const float excess = along - largest;
        const Limit limits[] = {
            {"page_margin.top", strip.marginTop, strip.marginTop - excess / 2.0f, 2.0f},
            {"page_margin.bottom", strip.marginBottom, strip.marginBottom - excess / 2.0f, 2.0f},
            {"strip_top_bottom_margin", strip.pieceMargin, strip.pieceMargin - excess / 2.0f, 2.0f},
            {"header_height", style.header_height, style.header_height - excess, 1.0f},
        };
        if (const Limit* limit = Culprit(limits)) {
            return TooLarge(where, *limit);
        }
        return {where + Orv::U8String::Format("the strip is %.0f mm long, so auto_size must be off; nothing was "
                                              "generated",
                                              static_cast<double>(strip.length)),
                Orv::U8String("纸带过长，无法单页打印，请关闭单页模式")};
    }
    return {};
}

// Draws one strip piece after piece. Each piece runs from the top margin down, pieces stand side
// by side, and a page is closed and a new one started when the next piece would pass the right
// margin. It stops early, logging why, at the page or shape cap, or when a piece cannot advance
// the strip.
void GP_PaperStripMusicBox_PDFProgram::drawStrip(Strip& strip) {
    const GS_PaperStripMusicBox_Style& style = *strip.style;
    const int channelId = static_cast<int>(strip.channel->getId());
    const float marginLeft = strip.marginLeft, marginTop = strip.marginTop, marginRight = strip.marginRight;
    const float marginBottom = strip.marginBottom, pieceMargin = strip.pieceMargin, width = strip.width;
    Orv::SSize pageSize(style.page_size.width, style.page_size.height);
    // The page starts with the style's size; for auto_size the size is replaced below, once the
    // strip's measures are known.
    Page* page = newPage(pageSize.toVec2());
    if (style.auto_size) {
        pageSize.width = TruncateToInt(marginLeft + width + marginRight);
        // The same sum as checkSinglePage's along length.
        pageSize.height = TruncateToInt(2.0f * pieceMargin + strip.length + marginTop + marginBottom +
                                        style.header_height + marginTop + marginBottom);
        page->size = pageSize.toVec2();
        // Only a warning here: drawing goes on.
        if (static_cast<float>(pageSize.width) > GS_PaperStripMusicBox_Style::MaxPdfPageSide ||
            static_cast<float>(pageSize.height) > GS_PaperStripMusicBox_Style::MaxPdfPageSide) {
            LogProgramWarning(Orv::U8String::Format(
                "the single page of channel %d would be %d x %d mm, larger than a PDF page can be (%.0f mm a side); "
                "the drawing cannot be saved as PDF",
                channelId, pageSize.width, pageSize.height,
                static_cast<double>(GS_PaperStripMusicBox_Style::MaxPdfPageSide)));
        }
    }
    startPage(page, pageSize);

    const bool spliced = style.splicing_type != EDG_SplicingType::Flat;
    // q is the top-left corner of the current piece's content.
    Orv::SVec2 q(marginLeft, marginTop + pieceMargin);
    // The strip length already handed to pieces, in millimetres from the strip's start.
    float position = 0.0f;
    int piece = 0;
    // Inside, a piece that would pass the right margin starts a new page, except the first piece.
    // The first piece therefore always lands on the first page, so the loop makes progress;
    // checkFits has refused a too-wide piece on fixed pages.
    while (position < strip.length) {
        // A piece that does not fit beside the last one starts a new page.
        if (q.x + width > static_cast<float>(pageSize.width) - marginRight && piece > 0) {
            // A page gets its decorations when it is left, and its shapes are then added to
            // m_finishedShapes for the caps.
            drawPageDecorations(strip, page, pageSize);
            // The page cap is tested before a new page is made, so the last page is the one just
            // decorated.
            if (getPages().size() >= MaxPages) {
                LogProgramError(Orv::U8String::Format("more than %d pages; the strip was cut short", MaxPages));
                return;
            }
            m_finishedShapes += page->getShapes().size() + page->getDebugShapes().size();
            page = newPage(pageSize.toVec2());
            startPage(page, pageSize);
            q = Orv::SVec2(marginLeft, marginTop + pieceMargin);
        }
        // The room below q down to the bottom margin, less the gap below the piece; it is negative
        // when q.y is already past that point.
        float avail = static_cast<float>(pageSize.height) - q.y - marginBottom - pieceMargin;
        if (avail < 0.0f) {
            LogProgramError(
                Orv::U8String::Format("the %d mm page is too short for a piece of the strip of channel %d; the "
                                      "strip was cut short",
                                      pageSize.height, channelId));
            return;
        }
        // The piece's outline: its side cuts, and the tapered leading end of the first.
        if (!style.auto_size || marginLeft > 0.0f || marginRight > 0.0f) {
            // On an auto-sized page without side margins the page edges are the strip's edges, so
            // no side cuts are drawn. The cuts reach into the gaps above and below the piece.
            addCutLine(strip, page, q + Orv::SVec2(width, -pieceMargin), q + Orv::SVec2(width, avail + pieceMargin));
            // The first piece's left edge is cut only when a left margin leaves paper beside it.
            if (piece > 0 || marginLeft > 0.0f) {
                addCutLine(strip, page, q + Orv::SVec2(0.0f, -pieceMargin), q + Orv::SVec2(0.0f, avail + pieceMargin));
            }
        }
        if (piece == 0 && style.big_header) {
            // The leading end is tapered so that it slides into the box.
            const Orv::SVec2 p1 = q + Orv::SVec2(width - width * 0.2142857f, 0.0f);
            const Orv::SVec2 p2 = q + Orv::SVec2(width, 0.0f);
            const Orv::SVec2 p3 = q + Orv::SVec2(0.0f, std::min(style.header_cut_line_margin, style.header_height));
            addCutLine(strip, page, p1, p2);
            addCutLine(strip, page, p3, p1);
            // Content starts below the header, and the header's height also comes off the room.
            q.y += style.header_height;
            avail -= style.header_height;
        }
        // The piece's content, starting one splice overlap back.
        if (spliced && !style.auto_size && strip.overlap > avail) {
            // Reached when the overlap is longer than the room, which would step position back at
            // least as far as the piece reaches.
            LogProgramError(Orv::U8String::Format(
                "the splice overlap of %.0f mm is longer than a piece of the strip of "
                "channel %d (%.0f mm); the strip was cut short",
                static_cast<double>(strip.overlap), channelId, static_cast<double>(std::max(avail, 0.0f))));
            return;
        }
        // before holds the position ahead of the overlap step-back, so the test below sees the
        // piece's net progress.
        const float before = position;
        // Later spliced pieces start one overlap back and repeat the end of the previous piece;
        // drawColumn then moves position forward by what it draws.
        if (spliced && piece > 0) {
            position -= strip.overlap;
        }
        const float drawn = drawColumn(strip, page, q, avail, position, piece);
        if (spliced) {
            // continues is false for the last piece, which therefore gets no trailing splice cut.
            drawSpliceCuts(strip, page, q, drawn, piece, position < strip.length);
        }
        // An auto-sized page holds the whole strip in one piece.
        if (style.auto_size) {
            break;
        }
        if (!(position > before)) {
            // A piece that does not advance the strip would repeat forever.
            LogProgramError(
                Orv::U8String::Format("a piece of the strip of channel %d gets no further than its splice "
                                      "overlap, or the page is too short for one grid step; the strip was cut "
                                      "short",
                                      channelId));
            break;
        }
        // The shape cap counts the current page's shapes on top of those of the finished pages.
        if (m_finishedShapes + page->getShapes().size() > MaxShapes) {
            LogProgramError(Orv::U8String::Format("more than %d shapes; the strip was cut short", MaxShapes));
            break;
        }
        // The next piece goes to the right of this one, back at the top.
        q.x += width;
        q.y = marginTop + pieceMargin;
        ++piece;
    }
    // The loop leaves its last page open, so that page is decorated and counted here.
    drawPageDecorations(strip, page, pageSize);
    m_finishedShapes += page->getShapes().size() + page->getDebugShapes().size();
}

void GP_PaperStripMusicBox_PDFProgram::startPage(Page* page, const Orv::SSize& size) const {
    // Crop marks go in as debug lines, then a background rectangle covers the whole page before
    // any content is added.
    drawCropMarks(page, size);
    page->addSolidRect(m_layoutStyle->background_color, Orv::SVec2(0.0f, 0.0f), size.toVec2());
}

// Draws the Bevel and Arrow cuts in the overlap zones at the top and bottom of a piece. Flat
// splicing draws its straight cuts in drawColumn, and any other type draws nothing here.
void GP_PaperStripMusicBox_PDFProgram::drawSpliceCuts(const Strip& strip, Page* page, const Orv::SVec2& q, float drawn,
                                                      int piece, bool continues) const {
    const EDG_SplicingType type = strip.style->splicing_type;
    const float width = strip.width;
    // The cut where this piece takes over from the one before.
    if (piece > 0) {
        const Orv::SVec2 a = q, b = q + Orv::SVec2(width, 0.0f);
        const Orv::SVec2 c = q + Orv::SVec2(0.0f, strip.overlap), d = q + Orv::SVec2(width, strip.overlap);
        // Bevel: one diagonal from c, one overlap down the left edge, to the top-right corner b.
        if (type == EDG_SplicingType::Bevel) {
            addCutLine(strip, page, c, b);
        } else if (type == EDG_SplicingType::Arrow) {
            const Orv::SVec2 mid = (a + b) * Orv::SVec2(0.5f);
            addCutLine(strip, page, c, mid);
            addCutLine(strip, page, d, mid);
        }
    }
    // The cut where the next piece takes over.
    if (continues) {
        // e and f lie one overlap above the piece's drawn end, and g and h lie at that end.
        const Orv::SVec2 e = q + Orv::SVec2(0.0f, drawn - strip.overlap),
                         f = q + Orv::SVec2(width, drawn - strip.overlap);
        const Orv::SVec2 g = q + Orv::SVec2(0.0f, drawn), h = q + Orv::SVec2(width, drawn);
        if (type == EDG_SplicingType::Bevel) {
            // The bevel rises from the bottom-left corner g to f on the right edge, one overlap
            // higher.
            addCutLine(strip, page, g, f);
        } else if (type == EDG_SplicingType::Arrow) {
            // Arrow: lines from the bottom corners g and h up to the midpoint of e and f.
            const Orv::SVec2 mid = (e + f) * Orv::SVec2(0.5f);
            addCutLine(strip, page, g, mid);
            addCutLine(strip, page, h, mid);
        }
    }
}

void GP_PaperStripMusicBox_PDFProgram::addCutLine(const Strip& strip, Page* page, const Orv::SVec2& from,
                                                  const Orv::SVec2& to) const {
    // Every cut is dashed with the program's m_cutDashLength and m_cutGapLength, in the style's
    // cut colour and thickness.
    page->addLine(strip.style->cut_line_color, strip.style->cut_line_thickness, from, to, m_cutDashLength,
                  m_cutGapLength);
}

void GP_PaperStripMusicBox_PDFProgram::drawCropMarks(Page* page, const Orv::SSize& size) const {
    const auto& style = *m_layoutStyle;
    // The marks sit at the corners of the page less its margins, each made of two 10 mm lines
    // pointing outward: up and left at the top-left corner, down and right at the bottom-right
    // corner.
    const float l = style.page_margin.left, t0 = style.page_margin.top;
    const float right = static_cast<float>(size.width) - style.page_margin.right;
    const float bottom = static_cast<float>(size.height) - style.page_margin.bottom;
    const struct {
        float x, y, dx, dy;
    } corners[] = {
        {l, t0, -10.0f, -10.0f}, {right, t0, 10.0f, -10.0f}, {l, bottom, -10.0f, 10.0f}, {right, bottom, 10.0f, 10.0f}};
    for (const auto& corner : corners) {
        const Orv::SVec2 at(corner.x, corner.y);
        page->addDebugLine(Orv::SColorF::DarkGray, 0.5f, at, at + Orv::SVec2(0.0f, corner.dy), 0.0f, 0.0f);
        page->addDebugLine(Orv::SColorF::DarkGray, 0.5f, at, at + Orv::SVec2(corner.dx, 0.0f), 0.0f, 0.0f);
    }
}

void GP_PaperStripMusicBox_PDFProgram::drawPageDecorations(const Strip& strip, Page* page,
                                                           const Orv::SSize& size) const {
    const auto& style = *strip.style;
    const float width = static_cast<float>(size.width), height = static_cast<float>(size.height);
    // Integer halving: a 211 mm page gives a centre of 105 mm.
    const float centre = static_cast<float>(size.width / 2);
    const Orv::U8String web(WebAddress);
    const Orv::SColorF& none = Orv::SColorF::Transparent;
    // An auto_size page puts WebAddress in grey, centred 5 mm above the bottom margin. A fixed
    // page puts it in black after a bar glyph, near the top-left margin corner.
    if (style.auto_size) {
        page->addText(Orv::SColorF::Gray, none, web, 3, Orv::SVec2(centre, height - strip.marginBottom - 5.0f), 0.0f,
                      TopCentre);
    } else {
        page->addText(Orv::SColorF::Black, none, Orv::U8String("▍") + web, 3,
                      Orv::SVec2(strip.marginLeft + 4.0f, strip.marginTop + 2.5f), 0.0f, TopLeft);
    }
    // One quarter note at scale 1, to check the printer's scaling against a ruler.
    const float unit = strip.instrument->getQuarterNoteUnitLength();
    // The bar ends 4 mm inside the right margin and runs leftward for the unit length, with that
    // length written above it.
    const float barRight = (width - 4.0f) - strip.marginRight;
    page->addText(Orv::SColorF::Black, none, Orv::U8String::Format("%smm", DecimalText(unit, 0).data()), 2,
                  Orv::SVec2(barRight, strip.marginTop + 2.0f), 0.0f, Orv::SVec2(1.0f, 0.0f));
    page->addLine(Orv::SColorF::Black, 1.0f, Orv::SVec2(barRight, strip.marginTop + 5.0f),
                  Orv::SVec2(barRight - unit, strip.marginTop + 5.0f), 0.0f, 0.0f);

    // Joins the elements with spaces: ab becomes a b.
    Orv::U8String spaced;
    for (const auto character : web) {
        if (!spaced.empty()) {
            spaced += ' ';
        }
        spaced += character;
    }
    // Transparent texts, placed above and below the page and far outside it. The text from
    // GGuidCallback is placed the same way when the application has set one.
    page->addText(none, none, spaced, 4, Orv::SVec2(centre, -10.0f), 0.0f, TopCentre);
    page->addText(none, none, spaced, 4, Orv::SVec2(centre, height + 2.0f), 0.0f, TopCentre);
    page->addText(none, none, spaced, 4, Orv::SVec2(-1000.0f, -1000.0f), 0.0f, TopCentre);
    if (DrawingGenerator::GGuidCallback != nullptr) {
        page->addText(none, none, DrawingGenerator::GGuidCallback(), 4, Orv::SVec2(1000.0f, -1000.0f), 0.0f, TopCentre);
    }
}

// Falls back from the program's own title to the project's title. Next comes a fixed placeholder
// when project->getStr() is empty, and last the file name taken from getStr().
Orv::U8String GP_PaperStripMusicBox_PDFProgram::getTitleText() const {
    if (!title.empty()) {
        return title;
    }
    const Project* const project = getProject();
    const Orv::U8String projectTitle = project->getTitle();
    if (!projectTitle.empty()) {
        return projectTitle;
    }
    if (project->getStr().empty()) {
        return Orv::U8String("未命名");
    }
    return Util::ExtractFileNameFromPath(project->getStr(), false);
}

Orv::U8String GP_PaperStripMusicBox_PDFProgram::getSubtitleText(const GS_PaperStripMusicBox_Style& style) const {
    // The program's subtitle, when set, replaces the project's; the style's append_subtitle then
    // follows on a new line.
    Orv::U8String text = !subtitle.empty() ? subtitle : getProject()->getSubtitle();
    if (!style.append_subtitle.empty()) {
        text += Orv::U8String("\n");
        text += style.append_subtitle;
    }
    return text;
}

Orv::SImage* GP_PaperStripMusicBox_PDFProgram::getArrowImage() {
    // Loaded once and kept for the program's life. An image that failed to load is kept too, so
    // the file is not read again.
    if (!m_arrowImage) {
        // A missing file leaves the image empty: the header then shows no arrow.
        m_arrowImage = std::make_unique<Orv::SImage>();
        m_arrowImage->loadFromFile(Config::ProgramFolder() + Orv::U8String("/resources/texture_arrow_up.png"));
        m_arrowImage->updateTexture();
    }
    return m_arrowImage.get();
}

// Draws one piece: cuts and header first, then grid, pitch lines, beat and bar lines, markers,
// labels and holes, in that order. position enters as the piece's strip start and leaves advanced
// by the drawn length, which is also returned.
float GP_PaperStripMusicBox_PDFProgram::drawColumn(Strip& strip, Page* page, const Orv::SVec2& origin, float avail,
                                                   float& position, int piece) {
    const auto& style = *strip.style;
    const Orv::SVec2 q = origin;
    const float start = position;
    const bool flat = style.splicing_type == EDG_SplicingType::Flat;
    // Flat splicing puts a straight cut across the top of every later piece.
    if (piece > 0 && flat) {
        addCutLine(strip, page, q, q + Orv::SVec2(strip.width, 0.0f));
    }
    const Orv::U8String titleText = getTitleText();
    const Orv::U8String subtitleText = getSubtitleText(style);
    if (piece == 0 && style.big_header) {
        drawHeader(strip, page, q, titleText, subtitleText);
    }
    // The grid decides how far the piece reaches; the pitch lines and the position update use its
    // length.
    const float length = drawGrid(strip, page, q, avail, start);

    // Pitch lines along the hole columns; the listed columns (counted from 1) stand out as group lines.
    Orv::SArray<Orv::U8String> items;
    // group_lines is a comma list of 1-based columns: 5,10 marks columns 5 and 10. Entries that
    // name no column never match.
    style.group_lines.split(items, Orv::U8String(","));
    std::set<int> groups;
    for (const Orv::U8String& item : items) {
        groups.insert(item.toInt32());
    }
    for (int column = 1; column <= strip.columns; ++column) {
        // Column 1 lies at the side margin, and each next column one hole pitch further.
        const float x = strip.sideMargin + static_cast<float>(column - 1) * strip.holePitch;
        const bool group = groups.count(column) != 0;
        page->addLine(group ? style.group_line_color : style.v_line_color,
                      group ? style.group_line_thickness : style.v_line_thickness, q + Orv::SVec2(x, 0.0f),
                      q + Orv::SVec2(x, length), 0.0f, 0.0f);
    }

    // Beat lines are always drawn; bar lines only when include_section_line is on, and after the
    // beat lines.
    drawBeatAndBarLines(strip, 2, page, q, avail, start);
    if (style.include_section_line) {
        drawBeatAndBarLines(strip, 1, page, q, avail, start);
    }
    drawTimeMarkers(strip, page, q, avail, start);

    // Labels start 2 mm into the piece, or below the repeated overlap on later spliced pieces.
    const float y = 2.0f + (!flat && piece > 0 ? strip.overlap : 0.0f);
    if (style.include_big_page_number && !style.auto_size) {
        page->addText(style.big_page_number_color, Orv::SColorF::Transparent,
                      Orv::U8String::Format("第 %d 页", piece + 1), 8, q + Orv::SVec2(strip.sideMargin, y), 90.0f,
                      BottomLeft);
    }
    if (style.interior_title == EDG_InteriorTitle::EveryPage ||
        (style.interior_title == EDG_InteriorTitle::OnlyFirstPage && piece == 0)) {
        // The BPM is truncated: 127.9 shows as 127.
        const Orv::U8String interiorSubtitle =
            subtitleText + Orv::U8String::Format("\nBPM=%d", TruncateToInt(strip.project->getBpm()));
        page->addText(style.interior_title_color, Orv::SColorF::Transparent, titleText, 8,
                      q + Orv::SVec2(strip.sideMargin + strip.keySpan + 1.0f, y), 90.0f, TopLeft);
        page->addText(style.interior_subtitle_color, Orv::SColorF::Transparent, interiorSubtitle, 4,
                      q + Orv::SVec2(strip.sideMargin + strip.keySpan - 10.0f, y), 90.0f, TopLeft);
    }

    position += length;
    // Only a piece that does not reach the strip's end gets the flat bottom cut and its number
    // below it.
    if (position < strip.length) {
        if (flat) {
            addCutLine(strip, page, q + Orv::SVec2(0.0f, length), q + Orv::SVec2(strip.width, length));
        }
        page->addText(Orv::SColorF::Black, Orv::SColorF::Transparent, Orv::U8String::FromInt32(piece + 1), 3,
                      q + Orv::SVec2(strip.sideMargin + 2.0f, length + 1.0f), 0.0f, TopCentre);
    }
    // Holes come last, from start to the new position, with both ends included.
    drawHoles(strip, page, q, start, position);
    return length;
}

void GP_PaperStripMusicBox_PDFProgram::drawHoles(Strip& strip, Page* page, const Orv::SVec2& q, float start,
                                                 float end) const {
    const auto& style = *strip.style;
    const float d = style.note_size;
    for (size_t index = 0; index < strip.eventCursors.size(); ++index) {
        // Pieces start further along the strip each time, so events before this piece are never needed again.
        Track::Event*& cursor = strip.eventCursors[index];
        while (cursor != nullptr && strip.position(cursor->getTick()) < start) {
            cursor = cursor->getNextEvent();
        }
        for (const Track::Event* event = cursor; event != nullptr; event = event->getNextEvent()) {
            const float y = strip.position(event->getTick());
            // Events are sorted by tick, so the first one past the piece ends this track's loop.
            if (y > end) {
                break;
            }
            if (event->getType() != Track::Event::Type::Note) {
                continue;
            }
            const auto* const note = static_cast<const Track::NoteEvent*>(event);
            // & 127 keeps the index within the 128-entry tables.
            const int key = note->getKey().number() & 127;
            const int layer = note->getDuplicateID();
            // The duplicate id picks one of the key's columns. An id without a column on this
            // channel draws nothing.
            if (layer < 0 || layer >= strip.counts[key]) {
                continue; // no hole column for this note on this channel
            }
            // Example: a key whose two columns start at column 1, with layer 1, lands in column 2,
            // two hole pitches from the first column.
            const float x = static_cast<float>(strip.firstColumn[key] + layer) * strip.holePitch;
            const Orv::SVec2 c = q + Orv::SVec2(strip.sideMargin + x, y - start);
            // A playable note is a circle of diameter note_size centred on c. It takes the
            // duplicate colour when its key has more than one column.
            if (!note->isOverlapped() && !note->isNearly()) {
                page->addSolidEllipse(strip.counts[key] > 1 ? style.duplicate_note_color : style.note_color,
                                      c - Orv::SVec2(d / 2.0f), Orv::SVec2(d));
            } else {
                // The box cannot play this note: mark it instead of punching it.
                const float h = d / 1.2f / 2.0f;
                page->addLine(Orv::SColorF::Red, 0.4f, c - Orv::SVec2(h), c + Orv::SVec2(h), 0.0f, 0.0f);
                page->addLine(Orv::SColorF::Red, 0.4f, c + Orv::SVec2(-h, h), c + Orv::SVec2(h, -h), 0.0f, 0.0f);
            }
        }
    }
}

// Walks the grid lines from the state saved at or before start and draws those inside this piece.
// It returns how far the piece reaches: to the last grid line that fits, or to the closing line at
// the strip's end. Each visited state is recorded, so the next piece can resume.
float GP_PaperStripMusicBox_PDFProgram::drawGrid(Strip& strip, Page* page, const Orv::SVec2& q, float avail,
                                                 float start) const {
    const auto& style = *strip.style;
    const float sideMargin = strip.sideMargin, keySpan = strip.keySpan;
    const float vth = style.v_line_thickness, gth = style.grid_line_thickness;
    const bool dashed = style.grid_line_style == EDG_LineStyle::Dashed;

    Strip::GridState initial;
    initial.marker = strip.project->getSortedFirstTimeMarker();
    Strip::GridState state = ResumeAt(strip.gridHistory, start, initial);
    // The history is rebuilt from the states that this piece visits, replayed ones included.
    strip.gridHistory.clear();
    for (;;) {
        strip.gridHistory.push_back(state);
        // The count runs over the whole strip, so the replays of overlapping pieces also use it
        // up.
        if (++strip.gridSteps > 4 * MaxGridSteps) {
            LogProgramError(Orv::U8String("too many grid lines; the grid was cut short"));
            break;
        }
        // The grid restarts at every time signature.
        float next = state.u + strip.gridStep;
        // Markers at or before the next line are passed, and a time signature among them pulls the
        // next line back to its own position. Example: with a 4 mm grid, a line at 8 mm and a time
        // signature at 10 mm, the next lines fall at 10 and 14 mm.
        while (state.marker != nullptr && !(next < strip.position(state.marker->getTick()))) {
            if (IsTimeSignature(state.marker)) {
                next = strip.position(state.marker->getTick());
            }
            state.marker = state.marker->getNext();
        }
        // Replayed lines before the piece's start were drawn by the previous piece.
        if (!(state.u < start)) {
            const float z = state.index == 63 ? 1.0f : 0.0f;
            page->addLine(style.grid_line_color, gth, q + Orv::SVec2(sideMargin - vth / 2.0f, state.u - start),
                          q + Orv::SVec2(sideMargin + keySpan + vth / 2.0f - z, state.u - start), dashed ? 4.0f : 0.0f,
                          dashed ? 1.0f : 0.0f);
        }
        // With auto_size the walk never ends here, because its one piece runs to the strip's end.
        if (!style.auto_size && next > start + avail) {
            break; // the piece ends at the last grid line that fits
        }
        state.u = next;
        ++state.index;
        if (next < strip.length) {
            continue;
        }
        // The closing line past the strip's end is dashed when its index is odd.
        const bool odd = (state.index % 2) != 0;
        page->addLine(style.grid_line_color, gth, q + Orv::SVec2(sideMargin - gth / 2.0f, next - start),
                      q + Orv::SVec2(sideMargin + keySpan + gth / 2.0f, next - start), odd ? 4.0f : 0.0f,
                      odd ? 1.5f : 0.0f);
        break;
    }

    // The faint logo, once per 100 mm of available length.
    Orv::SImage* const logo = EmbedRes::Get()->stripLogoImage;
    // Example: a 58 mm key span gives min(58, 70) − 14 = 44 mm, and a 40 mm span gives 38 mm.
    const float w = keySpan < 50.0f ? std::min(keySpan, 70.0f) - 2.0f : std::min(keySpan, 70.0f) - 14.0f;
    Orv::SVec2 size(w, 0.0f);
    const bool hasLogo = logo != nullptr && logo->getWidth() > 0 && logo->getHeight() > 0;
    if (hasLogo) {
        size.y = w * static_cast<float>(logo->getHeight()) / static_cast<float>(logo->getWidth());
    }
    // Example: 250 mm of room gives 2 logos, each centred in its own 125 mm segment.
    const int logos = TruncateToInt(avail / 100.0f);
    if (hasLogo && w > 0.0f) {
        for (int k = 0; k < logos; ++k) {
            const float segment = avail / static_cast<float>(logos);
            page->addImage(logo, 0.18f,
                           Orv::SVec2(q.x + sideMargin + keySpan / 2.0f - w / 2.0f - 1.0f,
                                      q.y + static_cast<float>(k) * segment + segment / 2.0f - size.y / 2.0f),
                           size);
        }
    }
    if (style.custom_watermark_enabled) {
        const int marks = TruncateToInt(avail / 80.0f);
        const Orv::SColorF grey(0.7f, 0.7f, 0.7f);
        const Orv::SVec2 middle(0.5f, 0.5f);
        for (int k = 0; k < marks; ++k) {
            const float segment = avail / static_cast<float>(marks);
            const float y = q.y + static_cast<float>(k) * segment + segment / 2.0f - size.y / 2.0f;
            page->addText(grey, Orv::SColorF::Transparent, style.custom_watermark, 7,
                          Orv::SVec2(q.x + sideMargin + keySpan / 2.0f + 2.0f, y), 45.0f, middle);
            page->addText(grey, Orv::SColorF::Transparent, Orv::U8String("Powered by Quavertonwick"), 3,
                          Orv::SVec2(q.x + sideMargin + keySpan / 2.0f, y + 7.0f), 45.0f, middle);
        }
    }
    return state.u - start;
}

// Uses the same resume-and-walk scheme as drawGrid for one kind of line: mode 1 draws bars (slot
// 0) and mode 2 beats (slot 1). It does not decide the piece's length; it stops past start + avail
// or at the strip's end.
void GP_PaperStripMusicBox_PDFProgram::drawBeatAndBarLines(Strip& strip, int mode, Page* page, const Orv::SVec2& q,
                                                           float avail, float start) const {
    const int slot = mode == 1 ? 0 : 1;
    // A kind turned off by its line cap stays off for the rest of the strip.
    if (strip.linesStopped[slot]) {
        return;
    }
    const auto& style = *strip.style;
    const Project& project = *strip.project;
    const float sideMargin = strip.sideMargin, keySpan = strip.keySpan, vth = style.v_line_thickness;
    const Orv::SColorF& color = mode == 1 ? style.section_line_color : style.beat_line_color;
    const float thickness = mode == 1 ? style.section_line_thickness : style.beat_line_thickness;
    const bool wideBorder = sideMargin >= 5.5f;

    Strip::LineState initial;
    // The first step comes from the project's note value and beats per bar.
    initial.step = LineStepTicks(project, project.getStepsPerBar(), project.getBeatsPerBar(), mode);
    initial.marker = project.getSortedFirstTimeMarker();
    Strip::LineState state = ResumeAt(strip.lineHistory[slot], start, initial);
    std::vector<Strip::LineState>& history = strip.lineHistory[slot];
    history.clear();
    for (;;) {
        history.push_back(state);
        if (state.step <= 0) {
            break; // a time signature without length: no further lines
        }
        int64_t nextTick = state.tick + state.step;
        float next = state.u + strip.position(state.step);
        // Time signatures at or before the next line set a new step and move the next line to the
        // signature's tick. Example: with bars of 1920 ticks, a line at 0 and a signature at 1000,
        // the next bar line is at 1000.
        while (state.marker != nullptr && !(nextTick < static_cast<int64_t>(state.marker->getTick()))) {
            if (IsTimeSignature(state.marker)) {
                const auto* const signature = static_cast<const Project::BPMAndTimeSignatureMarker*>(state.marker);
                state.step = LineStepTicks(project, signature->getStepsPerBar(), signature->getBeatsPerBar(), mode);
                nextTick = signature->getTick();
                next = strip.position(signature->getTick());
            }
            state.marker = state.marker->getNext();
        }
        if (nextTick > state.tick && !(next > state.u)) {
            break; // steps too small to move along the strip in single precision
        }
        if (!(state.u < start)) {
            page->addLine(color, thickness, q + Orv::SVec2(sideMargin - vth / 2.0f, state.u - start),
                          q + Orv::SVec2(sideMargin + keySpan + vth / 2.0f, state.u - start), 0.0f, 0.0f);
            // Bar numbers are written only when the side margin is wider than 2.8 mm.
            if (mode == 1 && sideMargin > 2.8f) {
                // tempoMarkerTicks holds 32-bit ticks, so a larger tick cannot be a marker.
                const bool atMarker = state.tick <= static_cast<int64_t>(UINT32_MAX) &&
                                      strip.tempoMarkerTicks.count(static_cast<uint32_t>(state.tick)) != 0;
                // A bar at a tempo or time-signature marker, or the bar at tick 0 without the big
                // header, is anchored top-left and moved 1 mm along the strip, instead of being
                // centred.
                const bool mark = atMarker || (!style.big_header && state.tick == 0);
                const Orv::SVec2 offset(wideBorder ? -1.0f : 0.0f, mark ? 1.0f : 0.0f);
                page->addText(style.section_line_font_color, Orv::SColorF::Transparent,
                              Orv::U8String::FromInt32(state.bar), wideBorder ? 3 : 2,
                              q + Orv::SVec2(sideMargin, state.u - start) + offset, 90.0f, mark ? TopLeft : TopCentre);
            }
        }
        // The state was saved at the top of the loop, so the next piece resumes from this line.
        if (!style.auto_size && next > start + avail) {
            break;
        }
        if (mode == 1) {
            ++state.bar;
        }
        state.tick = nextTick;
        state.u = next;
        if (++strip.lineCount[slot] > MaxLinesPerKind) {
            LogProgramError(Orv::U8String::Format("more than %d %s lines; they were cut short", MaxLinesPerKind,
                                                  mode == 1 ? "bar" : "beat"));
            strip.linesStopped[slot] = true;
            break;
        }
        // There is no closing line: the lines end at the strip's length.
        if (!(next < strip.length)) {
            break;
        }
    }
}

void GP_PaperStripMusicBox_PDFProgram::drawTimeMarkers(Strip& strip, Page* page, const Orv::SVec2& q, float avail,
                                                       float start) const {
    const auto& style = *strip.style;
    // Pieces only advance, so markers before this piece's start are passed for good.
    while (strip.markerCursor != nullptr && strip.position(strip.markerCursor->getTick()) < start) {
        strip.markerCursor = strip.markerCursor->getNext();
    }
    for (const Marker* marker = strip.markerCursor; marker != nullptr; marker = marker->getNext()) {
        const float y = strip.position(marker->getTick());
        // With auto_size every remaining marker is drawn. Tempo markers span the full width;
        // comments, shown only with include_notes, start at the first hole column. Each marker is
        // labelled at the right edge.
        if (!style.auto_size && y > start + avail) {
            break;
        }
        const Orv::SVec2 p1 = q + Orv::SVec2(0.0f, y - start);
        const Orv::SVec2 p2 = q + Orv::SVec2(strip.width, y - start);
        const Orv::SVec2 label = q + Orv::SVec2(strip.width, y - start + 1.0f);
        if (marker->getType() == Marker::Type::BPMAndTimeSignature) {
            page->addLine(style.bpm_and_time_signature_color, style.bpm_and_time_signature_thickness, p1, p2, 0.0f,
                          0.0f);
            page->addText(style.bpm_and_time_signature_color, Orv::SColorF::White, marker->getDisplayName(), 4, label,
                          90.0f, TopLeft);
        } else if (marker->getType() == Marker::Type::Comment && style.include_notes) {
            page->addLine(style.comment_color, style.comment_thickness, q + Orv::SVec2(strip.sideMargin, y - start), p2,
                          0.0f, 0.0f);
            page->addText(style.comment_color, Orv::SColorF::White,
                          static_cast<const Project::CommentMarker*>(marker)->getText(), 4, label, 90.0f, TopLeft);
        }
    }
}

void GP_PaperStripMusicBox_PDFProgram::drawHeader(Strip& strip, Page* page, const Orv::SVec2& q,
                                                  const Orv::U8String& titleText, const Orv::U8String& subtitleText) {
    const auto& style = *strip.style;
    const Project& project = *strip.project;
    const float keySpan = strip.keySpan, width = strip.width, holePitch = strip.holePitch;
    const Orv::SColorF& none = Orv::SColorF::Transparent;
    Orv::SVec2 a = q + Orv::SVec2(strip.sideMargin, -1.0f); // first hole column, just above the first content row

    // The y position comes from the page margins rather than q, which already lies below the
    // header, so the arrow sits 3 mm into the header area at the piece's right edge.
    if (style.include_arrow) {
        page->addImage(getArrowImage(), 1.0f,
                       Orv::SVec2(q.x + width - 3.73f - 2.0f, strip.marginTop + strip.pieceMargin + 3.0f),
                       Orv::SVec2(3.73f, 8.13f));
    }
    const bool names = style.include_note_names;
    // Texts are placed upward from q by header_height, in the header area; without note names the
    // title moves 2 mm lower.
    const float ty = style.title_offset + (names ? 0.0f : 2.0f);
    page->addText(style.title_color, none, titleText, keySpan >= 50.0f ? 5 : 4,
                  q + Orv::SVec2(width * 0.5f, ty - style.header_height), 0.0f, TopCentre);
    page->addText(style.subtitle_color, none, subtitleText, 3,
                  q + Orv::SVec2(width * 0.5f, ty + 6.5f - style.header_height), 0.0f, TopCentre);

    // The length shown is the song's end tick on the scaled strip, without extend_grids. Example:
    // end tick 96000 at 0.025 mm per tick is 2400 mm, or 240 cm, so it is shown in metres.
    const double len = static_cast<double>(project.getEndTick(false)) * strip.scaledPerTick / 10.0; // cm
    // A strip of 100 cm worked out a hair longer is still written in centimetres.
    const Orv::U8String lengthText = len > 100.0 * (1.0 + 1.0e-9)
                                         ? Orv::U8String::Format("%s m", DecimalText(len / 100.0, 2).data())
                                         : Orv::U8String::Format("%s cm", DecimalText(len, 2).data());
    const int bpm = TruncateToInt(project.getBpm());
    const int validNotes = static_cast<int>(project.getValidNoteCount());
    const int channelId = static_cast<int>(strip.channel->getId());
    const double exactScale = static_cast<double>(project.getScale()) / 100000.0;
    // Shows the scale and the BPM multiplied by it: a scale of 1.5 with 120 BPM gives 180.
    const Orv::U8String scaleText =
        Orv::U8String::Format("%sx (%s)", DecimalText(exactScale, 1).data(),
                              DecimalText(exactScale * static_cast<double>(project.getBpm()), 0).data());
    // A BPM of three or more digits moves the scale text further right.
    const float xS = Orv::U8String::FromInt32(bpm).len() > 2 ? -13.8f : -12.0f;
    // The scale text appears only at scales other than 1x.
    const bool scaled = project.getScale() != 100000;
    const bool wideNames = names && holePitch >= 3.0f; // names in one row leave the facts 5 mm lower
    const Orv::SColorF& info = style.header_info_color;

    // A narrow strip stacks all facts in one block at the first column. A wider one puts the BPM
    // at the left and the note count and length right-aligned at the last column.
    if (keySpan < 50.0f) {
        Orv::U8String text = m_multiChannel
                                 ? Orv::U8String::Format("Channel %d\nBPM=%d\n%d Notes / ", channelId, bpm, validNotes)
                                 : Orv::U8String::Format("BPM=%d\n%d Notes / ", bpm, validNotes);
        text += lengthText;
        float y0 = m_multiChannel ? (names ? 6.5f : -2.85f) : (names ? 7.8f : -1.5f);
        float yS = names ? 12.6f : 3.3f;
        if (wideNames) {
            yS = 7.6f;
            y0 -= 5.0f;
        }
        if (scaled) {
            page->addText(info, none, scaleText, 2, a - Orv::SVec2(xS, yS), 0.0f, BottomLeft);
        }
        page->addText(info, none, text, 3, a - Orv::SVec2(0.0f, y0), 0.0f, BottomLeft);
    } else {
        const Orv::U8String text = m_multiChannel ? Orv::U8String::Format("Channel %d\nBPM=%d", channelId, bpm)
                                                  : Orv::U8String::Format("BPM=%d", bpm);
        float y1 = m_multiChannel ? (names ? 8.65f : -1.5f) : (names ? 10.0f : 0.0f);
        float yS = names ? 10.4f : 0.4f;
        float yR = names ? 10.0f : 0.0f;
        if (wideNames) {
            y1 -= 5.0f;
            yS = 5.4f;
            yR = 5.0f;
        }
        page->addText(info, none, text, 3, a - Orv::SVec2(0.0f, y1), 0.0f, BottomLeft);
        if (scaled) {
            page->addText(info, none, scaleText, 2, a - Orv::SVec2(xS, yS), 0.0f, BottomLeft);
        }
        page->addText(info, none, Orv::U8String::Format("%d Notes / ", validNotes) + lengthText, 3,
                      a + Orv::SVec2(keySpan, -yR), 0.0f, Orv::SVec2(1.0f, 1.0f));
    }

    if (!names) {
        return;
    }
    // Pitch classes from C; a sharp adds a small # beside its letter.
    static const struct {
        const char* letter;
        bool sharp;
    } pitchNames[12] = {{"C", false}, {"C", true},  {"D", false}, {"D", true},  {"E", false}, {"F", false},
                        {"F", true},  {"G", false}, {"G", true},  {"A", false}, {"A", true},  {"B", false}};
    // Octave numbers count from the octave of the channel's first visible note, and that octave
    // shows no number. Example: a first visible note of 60 gives octave 5, so key 74 is D with a
    // 1.
    const int firstOctave = strip.channel->getFirstVisibleNote() / 12;
    int column = 0;
    // Names follow the column order of layOutStrip, so each name sits over its column, and a key
    // with several columns repeats its name.
    for (int key = 0; key < 128; ++key) {
        const int count = strip.counts[key];
        for (int copy = 0; copy < count; ++copy) {
            const auto& name = pitchNames[key % 12];
            const int octave = key / 12 - firstOctave;
            const Orv::SColorF& color = count > 1 ? style.duplicate_notename_color : style.notename_color;
            // Under a 3 mm pitch every second name stands higher so that neighbours do not overlap.
            const Orv::SVec2 at =
                (column % 2 == 1 && holePitch < 3.0f) ? a - Orv::SVec2(0.0f, 10.0f) : a - Orv::SVec2(0.0f, 5.0f);
            if (name.sharp) {
                page->addText(color, none, Orv::U8String("#"), 2, at - Orv::SVec2(1.2f, 0.5f), 0.0f, TopCentre);
            }
            page->addText(color, none, Orv::U8String(name.letter), 4, at, 0.0f, TopCentre);
            if (octave > 0) {
                page->addText(color, none, Orv::U8String::FromInt32(octave), 2, at + Orv::SVec2(1.7f, 2.8f), 0.0f,
                              TopCentre);
            }
            // a moves one hole pitch per column.
            a.x += holePitch;
            ++column;
        }
    }
}

} // namespace Qvk
