/*
 * Draws the piano-roll note view: key rows, the bar and beat grid, the loop area, time markers and
 * comments, the notes of every track, notes being recorded, the play line and the keyboard. While
 * playback or a key animation runs, the paint draws straight into the window; otherwise the
 * picture lives in the widget's own render target, which is patched or redrawn whole. onTick
 * advances the play position, page flips, the scroll animation and auto-follow, and publishes the
 * live transpose. onPaint then chooses between live painting, reusing the target, patching it
 * through updateTarget or redrawing it through redrawWhole, and records through noteShown what the
 * window took. onRender passes one Frame of per-frame values through the draw steps in a fixed
 * order, each painting over the last, and notes go through a per-track index and NoteBatch. The
 * m_rows_* and m_columns_* limits are set around each partial paint and reset to ±1e30 afterwards;
 * they restrict which notes collectRenderNotes gathers.
 */
#include "app/pianoroll/UIMidiView.h"

#include "app/pianoroll/KeyRowOffset.h"
#include "app/pianoroll/NoteIndex.h"
#include "app/pianoroll/PianoRollPanel.h"
#include "app/services/AppHost.h"
#include "app/services/ModifierKeys.h"
#include "app/services/ProgramHost.h"
#include "app/services/QvkColorChart.h"
#include "app/services/UserConfig.h"
#include "orvapp/application/SApplication.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvapp/richtext/STextBlock.h"
#include "orvcore/geometry/SRect.h"
#include "orvcore/geometry/SSize.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/EEasingFunction.h"
#include "orvgui/style/EInvalidFlag.h"
#include "orvgui/widget/SEventReply.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SPointerEvent.h"
#include "qvkcore/util/Util.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/FixedInstrument.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/QvkEditorUtil.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIMidiView, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UIMidiView) {}

namespace {

constexpr float RowHeight = 17.0f;
// Bars walked per frame at most: the lines are capped too, this bounds the walk through bars too thin to
// get lines.
constexpr uint32_t MaxBarsWalked = 200000;

// Null when no ProgramHost exists. Every caller checks for null and falls back to a default, such
// as the PitchAndGID name type or no page flipping.
const UserConfig* ViewPreferences() {
    ProgramHost* application = ProgramHost::Get();
    return application != nullptr ? &application->getUserConfig() : nullptr;
}

// False while no application instance exists, so wheel zoom then falls back to scrolling.
bool KeyDown(Orv::SKey key) {
    const Orv::SApplication* application = Orv::SApplication::LastInstanceRef;
    return application != nullptr && application->isKeydown(key);
}

// Cubic ease-out on 0..1: t 0 gives 0, t 0.5 gives 0.875, t 1 gives 1. Auto-follow passes twice
// the elapsed time, so the ease ends after 0.5 s.
float EaseOutCubic(float t) {
    const float u = 1.0f - t;
    return 1.0f - u * u * u;
}

// Every channel is doubled, alpha included: the comment marker colour (0, 1, 0.8, 0.5) becomes (0,
// 2, 1.6, 1.0), so a highlighted translucent flag becomes opaque.
Orv::SColorF Doubled(const Orv::SColorF& colour) {
    return Orv::SColorF(colour.r * 2.0f, colour.g * 2.0f, colour.b * 2.0f, colour.a * 2.0f);
}

// A row is shown when all keys are shown, or when the channel marks the key visible; with no
// channel and allKeys false, every row is hidden.
bool Shown(const Channel* channel, int key, bool allKeys) {
    return allKeys || (channel != nullptr && channel->isVisibleNote(key) != 0);
}

// What stays in place on the view while the rows scroll, in layout units: the band above the rows and what hangs
// below it (the comments' texts, the play head's light), the strip along the bottom (the selection count), and
// right of the keyboard column (the toggle row's light). Notes this far outside the rows being drawn are left out.
constexpr float BandReach = 40.0f;
constexpr float BottomStrip = 56.0f;
constexpr float KeyboardReach = 8.0f;
// Up and down a note's head and outline reach this far; sideways a plucked note's name too.
constexpr float NoteReach = 40.0f;
constexpr float NoteReachSideways = 160.0f;
// Up and down a note drawn live reaches further: its flash while it starts to sound.
constexpr float LiveNoteReach = 56.0f;

} // namespace

// Laid-out texts by (text, size, colour), kept while the layout scale stays; emptied when it grows large.
struct UIMidiView::TextCache {
    // One laid-out text. pixels is the block's bound divided by the layout scale, so it is in view
    // units and not device pixels.
    struct Entry {
        std::unique_ptr<Orv::STextBlock> block;
        Orv::SVec2 pixels;
    };
    // The key is (text, font size, colour packed as RGBA bytes), so the same string in another
    // size or colour gets its own layout.
    std::map<std::tuple<std::string, uint16_t, uint32_t>, Entry> entries;
    // Starts at 0, which no layout scale matches, so the first call to text() always clears and
    // sets it.
    float scale = 0.0f;
};

// Sends notes to drawNote. Narrow notes (under 2 pixels, under 8 with the edges aligned to whole pixels) of one
// look on one row are counted per pixel column they touch, and each run of touched columns is drawn as one
// rectangle: at small zoom a hundred thousand notes fall into a few thousand such runs. For a translucent look the runs
// are drawn in layers, the columns touched by at least 1, 2, 3 ... notes, so that overlapping notes still add up as
// they do drawn one by one. Wider notes are drawn at once, one by one.
class UIMidiView::NoteBatch {
public:
    // Layers of a translucent look at most: past this the colour no longer changes visibly.
    static constexpr uint8_t MaxLayers = 48;

    // All device-pixel geometry is fixed once per batch, so a batch must not outlive a change of
    // zoom, offset or DPI.
    NoteBatch(UIMidiView& view, bool dimmed, bool merge) : m_view(view), m_dimmed(dimmed), m_merge(merge) {
        Orv::SGraphics* g = view.graphics();
        m_dpi = g->getDpi();
        // Device pixels, where the graphics rounds edges: the widget's own offset counts.
        m_shift =
            (g->getPositionOffset().x + view.centerOffset.x + view.offset.x + view.drawOrigin.x * view.zoom.x) * m_dpi;
        // The columns are counted from one device pixel left of the widget's left edge. An edge
        // that rounds just left of the widget still gets counts[0].
        m_origin = g->getPositionOffset().x * m_dpi;
        m_first_column = static_cast<int>(std::floor(m_origin)) - 1;
        // The view width in device pixels, rounded up, plus three spare columns: a 100-unit view
        // at DPI 1.5 gives ceil(150) + 3 = 153 counts.
        m_columns = static_cast<int>(std::ceil(std::max(0.0f, view.getViewSize().x) * m_dpi)) + 3;
        // Device pixels per tick: at zoom.x 0.05 and DPI 2 one tick is 0.1 pixel, so a 15-tick
        // note is 1.5 pixels wide and may merge.
        m_scale = view.zoom.x * m_dpi;
        // With the edges aligned to whole pixels, a note's soft edge is only the fringe's transparent outside:
        // a few pixels wide it covers whole columns like a narrow one, and merges as well.
        m_merge_width = merge && g->isAutoPixelAlignment() ? 8.0f : 2.0f;
        // No (key, look) pair has a coverage yet.
        m_slots.fill(NoSlot);
    }
    // The destructor draws whatever is still queued, so the merged runs of a drawNotes call reach
    // the screen when its batch goes out of scope.
    ~NoteBatch() { flushAll(); }
    NoteBatch(const NoteBatch&) = delete;
    NoteBatch& operator=(const NoteBatch&) = delete;

    void add(const RenderNote& note) {
        // Edges in device pixels, including the widget's own offset in the window, so they round
        // the same way the graphics rounds them.
        const float x0 = note.position.x * m_scale + m_shift;
        const float x1 = (note.position.x + note.size.x) * m_scale + m_shift;
        const float width = x1 - x0;
        // Example at 1 device pixel per 10 ticks: a 100-tick note is 10 pixels and is drawn by
        // itself. A 50-tick note is 5 pixels and merges only when merging is on and pixel
        // alignment gives the 8-pixel limit.
        if (width >= m_merge_width) {
            draw(note.note, note.position, note.size);
            return;
        }
        // Narrow notes have no soft edges, drawn one by one or merged: a fringe on a sliver only smears it.
        const uint32_t look = m_merge ? m_view.noteLookKey(note.note, m_dimmed) : ~0u;
        if (look == ~0u && width >= 2.0f) {
            draw(note.note, note.position, note.size);
            return;
        }
        // A narrow note drawn alone has anti-aliasing switched off only for its own rectangle; the
        // previous setting comes back for the notes after it.
        if (look == ~0u) {
            Orv::SGraphics* g = m_view.graphics();
            const bool antiAliasing = g->getAntiAliasing();
            g->setAntiAliasing(false);
            draw(note.note, note.position, note.size);
            g->setAntiAliasing(antiAliasing);
            return;
        }
        // The pixel columns that the rounded edges enclose, as the graphics rounds them.
        const int first = column(x0);
        const int last = column(x1);
        // A note whose two edges round to the same column covers no whole pixel and is left out:
        // x0 10.2 and x1 10.4 both give column 10.
        if (last <= first) {
            return;
        }
        Coverage& coverage = coverageOf(note, look);
        uint8_t* counts = coverage.counts.data();
        for (int c = first; c < last; ++c) {
            // Counts stop at MaxLayers, so a column under more than 48 notes draws like one under
            // 48.
            const uint8_t count = counts[c] < MaxLayers ? static_cast<uint8_t>(counts[c] + 1) : counts[c];
            counts[c] = count;
            // most is the deepest count in the row, which is how many layers a translucent look
            // needs.
            coverage.most = std::max(coverage.most, count);
        }
    }
    // Draws every coverage collected since the last flush, then empties the batch. drawNotes
    // flushes before each note it draws by itself, so the queued runs stay beneath that note.
    void flushAll() {
        if (m_used == 0) {
            return;
        }
        Orv::SGraphics* g = m_view.graphics();
        const bool antiAliasing = g->getAntiAliasing();
        // Runs lie on whole device pixels, so anti-aliasing is off for all of them and then
        // restored.
        g->setAntiAliasing(false);
        for (size_t i = 0; i < m_used; ++i) {
            Coverage& coverage = m_view.m_coverage[i];
            // An opaque look needs only layer 1, which already spans every touched column; a
            // translucent one needs one layer per level up to its deepest count.
            drawRuns(coverage, m_view.noteLookIsTranslucent(coverage.look) ? coverage.most : 1);
        }
        g->setAntiAliasing(antiAliasing);
        // Everything that points into the coverage pool is reset along with m_used, so the pool's
        // records are rewritten by the next add.
        m_used = 0;
        m_index.clear();
        m_last_key = ~uint64_t{0};
        m_slots.fill(NoSlot);
        m_looks_seen = 0;
    }

private:
    // The runs of every layer up to `layers` in one pass over the columns: a run of layer n opens where the
    // count reaches n and is drawn where it falls below. Runs of one look are quads of one colour, so the
    // order in which they are drawn does not change the picture.
    void drawRuns(const Coverage& coverage, uint8_t layers) {
        // Example with counts [0, 1, 2, 2, 1, 0] and 2 layers. Layer 1 opens at column 1 and layer
        // 2 at column 2. At column 4 the count drops to 1 and layer 2 is drawn over columns 2 to
        // 4; at column 5 layer 1 is drawn over columns 1 to 5. Columns 2 and 3 thus take the
        // colour twice.
        const float zoomX = m_view.zoom.x;
        const uint8_t* counts = coverage.counts.data();
        // starts[n] is the column where the open run of layer n began; index 0 is unused.
        std::array<int, MaxLayers + 1> starts{};
        uint8_t open = 0; // layers 1..open have a run open
        // The extra step at column m_columns acts as a count of 0, so every run still open is
        // drawn.
        for (int column = 0; column <= m_columns; ++column) {
            const uint8_t count = column < m_columns ? std::min(counts[column], layers) : uint8_t{0};
            if (count == open) {
                continue;
            }
            for (; open > count; --open) {
                // Back to content units; the edges land on whole device pixels.
                const float left = (static_cast<float>(starts[open] + m_first_column) - m_shift) / (zoomX * m_dpi);
                const float right = (static_cast<float>(column + m_first_column) - m_shift) / (zoomX * m_dpi);
                draw(coverage.note, Orv::SVec2(left, coverage.y), Orv::SVec2(right - left, coverage.height));
            }
            for (; open < count; ++open) {
                starts[open + 1] = column;
            }
        }
    }
    // The device-pixel column (as an index of the counts, held to 0..m_columns) that edge x rounds to, rounding
    // halves away from zero as roundf does: in integers, since the library call costs more than the rest.
    int column(float x) const {
        // Two columns of slack beyond the counts on each side, so an edge just outside the range
        // still clamps to the first or last column.
        const float low = static_cast<float>(m_first_column - 2);
        const float high = static_cast<float>(m_first_column + m_columns + 2);
        const float held = x < low ? low : (x > high ? high : x); // also keeps the conversion in range
        int whole = static_cast<int>(held);                       // towards zero
        const float rest = held - static_cast<float>(whole);      // exact
        // Example with m_first_column -1: x 3.5 gives whole 3 and rest 0.5, so 4, and column 5. x
        // -2.5 gives -2 and rest -0.5, so -3, which clamps to 0.
        whole += rest >= 0.5f ? 1 : (rest <= -0.5f ? -1 : 0);
        return std::clamp(whole - m_first_column, 0, m_columns);
    }
    // The coverage of the note's row and look. A row is one key's within a frame: the first few looks of
    // each key have a slot in a table, any others go through the map.
    Coverage& coverageOf(const RenderNote& note, uint32_t look) {
        // Within one frame a key's row top is fixed, so the key number stands in for the row.
        const unsigned key = note.note->getKey().number();
        size_t lookIndex = MaxFastLooks;
        // A linear search over at most four looks, in the order they first appeared in this batch.
        for (size_t i = 0; i < m_looks_seen; ++i) {
            if (m_looks[i] == look) {
                lookIndex = i;
                break;
            }
        }
        // A look not yet seen takes the next free index while fewer than MaxFastLooks looks have
        // been seen.
        if (lookIndex == MaxFastLooks && m_looks_seen < MaxFastLooks) {
            m_looks[m_looks_seen] = look;
            lookIndex = m_looks_seen++;
        }
        // Keys of 128 and up, and any look after the fourth, have no slot and go through the
        // hashed index.
        if (key < 128 && lookIndex < MaxFastLooks) {
            uint32_t& slot = m_slots[key * MaxFastLooks + lookIndex];
            if (slot == NoSlot) {
                // The slot takes m_used before newCoverage increments it, so it points at the
                // record about to be filled.
                slot = static_cast<uint32_t>(m_used);
                return newCoverage(note, look);
            }
            return m_view.m_coverage[slot];
        }
        return mappedCoverage(note, look);
    }
    Coverage& mappedCoverage(const RenderNote& note, uint32_t look) {
        uint32_t bits = 0;
        // The row top's float bits are copied as they are, with no conversion; rows at the same
        // top share a key.
        std::memcpy(&bits, &note.position.y, sizeof bits);
        const uint64_t key = (static_cast<uint64_t>(bits) << 32) | look;
        // A run of notes on one row and look hits this cached key without a hash lookup. The
        // m_used check keeps the cache from pointing past the live records.
        if (key == m_last_key && m_last_slot < m_used) {
            return m_view.m_coverage[m_last_slot];
        }
        auto found = m_index.find(key);
        if (found != m_index.end()) {
            m_last_key = key;
            m_last_slot = found->second;
            return m_view.m_coverage[found->second];
        }
        m_index.emplace(key, m_used);
        m_last_key = key;
        m_last_slot = m_used;
        return newCoverage(note, look);
    }
    Coverage& newCoverage(const RenderNote& note, uint32_t look) {
        // The coverage records are the view's, reused from frame to frame.
        if (m_used == m_view.m_coverage.size()) {
            m_view.m_coverage.emplace_back();
        }
        Coverage& coverage = m_view.m_coverage[m_used];
        coverage.note = note.note;
        coverage.look = look;
        coverage.y = note.position.y;
        coverage.height = note.size.y;
        coverage.most = 0;
        coverage.counts.assign(static_cast<size_t>(m_columns), 0);
        ++m_used;
        return coverage;
    }
    void draw(Track::NoteEvent* note, Orv::SVec2 position, Orv::SVec2 size) {
        // Every shape drawn, merged run or single note, is counted in m_last_note_shapes.
        ++m_view.m_last_note_shapes;
        m_view.drawNote(note, position, size, m_dimmed);
    }

    UIMidiView& m_view;
    bool m_dimmed;
    bool m_merge;
    static constexpr size_t MaxFastLooks = 4;
    static constexpr uint32_t NoSlot = ~0u;

    float m_dpi = 1.0f;
    float m_scale = 1.0f;       // device pixels per content unit
    float m_merge_width = 2.0f; // notes narrower than this (device pixels) may merge
    float m_shift = 0.0f;       // device-pixel x of content x 0
    float m_origin = 0.0f;      // device-pixel x of the widget's left edge
    int m_first_column = 0;     // the device-pixel column of counts[0]
    int m_columns = 0;
    size_t m_used = 0;
    std::unordered_map<uint64_t, size_t> m_index; // (row top bits, look) to coverage
    // ~0 means no key is cached.
    uint64_t m_last_key = ~uint64_t{0};
    size_t m_last_slot = 0;
    // NoSlot in an entry means that key and look have no coverage yet this batch.
    std::array<uint32_t, 128 * MaxFastLooks> m_slots{}; // (key, look index) to coverage
    // The looks in the order first seen; a look's position here is its column in m_slots.
    std::array<uint32_t, MaxFastLooks> m_looks{};
    size_t m_looks_seen = 0;
};

// The view owns its text layouts and its per-track note indexes for its whole life.
UIMidiView::UIMidiView() : m_texts(std::make_unique<TextCache>()), m_indexes(std::make_unique<NoteIndexCache>()) {}

namespace {
// Published by the piano roll each frame for the MIDI driver's thread, which must not walk the widgets.
std::atomic<int> LiveTranspose{0};
} // namespace

UIMidiView::~UIMidiView() {
    // Resetting to 0 leaves the MIDI driver applying no transpose once this view is gone.
    LiveTranspose.store(0, std::memory_order_relaxed);
    // The spare target and its graphics exist only after updateTarget has scrolled the picture
    // once.
    if (m_spare_graphics != nullptr) {
        m_spare_graphics->destroy();
    }
    if (m_spare != nullptr) {
        m_spare->destroy();
    }
}

int UIMidiView::LiveInputTranspose() {
    // Relaxed order is enough: the value is a lone int that no other data depends on.
    return LiveTranspose.load(std::memory_order_relaxed);
}

UIMidiView::ConstructArgs UIMidiView::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

// Returns a heap object that the caller owns.
Orv::SAbstractConstructArgs* UIMidiView::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIMidiView::onConstruct(Orv::SAbstractConstructArgs* args) {
    // Set before the base class constructs, ahead of anything the base does with it.
    zoomAnchorNotLeftOfOrigin = true;
    UICanvas::onConstruct(args);
    // midiPanel is taken only from this class's own ConstructArgs; other argument types leave it
    // as it was.
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        midiPanel = own->midiPanel;
    }
    const Editor* editor = AppHost::Get().getEditor();
    const Project* project = editor != nullptr ? editor->getProject() : nullptr;
    // With no project, or a PPQ of 0 or less, 96 is assumed.
    const float ppq = project != nullptr && project->getPPQ() > 0 ? static_cast<float>(project->getPPQ()) : 96.0f;
    // Makes a quarter note 96 units wide at any PPQ: PPQ 480 gives zoom.x 0.2, and 480 ticks × 0.2
    // = 96.
    zoomAt(Orv::SVec2(96.0f / ppq, 1.0f), Orv::SVec2(0.0f, 0.0f));
}

Track* UIMidiView::getEditTrack() const {
    // The panel's edit track comes first; without a panel, the editor's is used.
    if (midiPanel != nullptr) {
        return midiPanel->getEditTrack();
    }
    const Editor* editor = AppHost::Get().getEditor();
    return editor != nullptr ? editor->getEditTrack() : nullptr;
}

Channel* UIMidiView::getEditChannel() const {
    const Track* track = getEditTrack();
    return track != nullptr ? track->getChannel() : nullptr;
}

bool UIMidiView::showsAllKeys() const {
    return midiPanel != nullptr && midiPanel->showAllKeys;
}

float UIMidiView::getRowHeight() {
    return RowHeight;
}

float UIMidiView::getKeyboardWidth() {
    // 45 units scaled by vertical zoom, capped at 70: zoom.y 1 gives 45, and zoom.y 2 gives 70.
    return std::min(45.0f * zoom.y, 70.0f);
}

Orv::SVec2 UIMidiView::getContentSize() {
    const Channel* channel = getEditChannel();
    // With no edit track the content is empty. With a track but no channel, only all-keys mode
    // adds rows.
    if (getEditTrack() == nullptr) {
        return Orv::SVec2(0.0f, 0.0f);
    }
    const bool allKeys = showsAllKeys();
    const float row = getRowHeight();
    float top = 2147483648.0f;
    float bottom = -2147483648.0f;
    float sum = 0.0f;
    // Rows stack from key 127 down. Channel-visible rows always count; hidden ones count only when
    // all keys are shown.
    for (int key = 127; key >= 0; --key) {
        if (channel != nullptr && channel->isVisibleNote(key) != 0) {
            top = std::min(top, sum);
            sum += row;
            bottom = std::max(bottom, sum);
        } else if (allKeys) {
            sum += row;
        }
    }
    // If no key is channel-visible, these keep their starting values of ±2147483648. Example with
    // keys 60 to 71 visible and all keys shown: top is 67 × 17 = 1139, bottom is 1343, and the
    // height is 2176.
    firstShownRowTop = top;
    lastShownRowBottom = bottom;
    return Orv::SVec2(0.0f, sum);
}

float UIMidiView::getExtraVerticalRange() {
    // The vertical margin plus 22 pixels, turned into content units.
    return (getVerticalMargin() + 22.0f) / zoom.y;
}

Orv::SVec2 UIMidiView::getCenterOffset() {
    const Orv::SVec2 view = getViewSize();
    const float contentHeight = getContentSizeField().y;
    // Horizontally the content starts right of the keyboard and its gap. Vertically a short
    // content is centred but never above the margin: a 600-pixel view with 204 units at zoom 1
    // gives round(300 − 102) = 198.
    return Orv::SVec2(getKeyboardWidth() + keyboardGap,
                      std::max(std::roundf(view.y * 0.5f - contentHeight * zoom.y * 0.5f), getVerticalMargin()));
}

bool UIMidiView::isVerticallyScrollable() {
    // Scrollable when the content is taller than the view less a margin at the top and bottom, in
    // content units.
    return getContentSize().y > (getViewSize().y - 2.0f * getVerticalMargin()) / zoom.y;
}

void UIMidiView::centerOnVisibleKeys() {
    // refreshContentSize is called first so that firstShownRowTop and lastShownRowBottom match the
    // current visible keys.
    refreshContentSize();
    const float mid = (firstShownRowTop + lastShownRowBottom) * 0.5f;
    // Puts the middle of the channel's visible rows at the middle of the view and keeps the
    // horizontal offset.
    setOffset(Orv::SVec2(offset.x, getViewSize().y * 0.5f - mid * zoom.y));
    invalidate(Orv::EInvalidFlag::Paint, false);
}

int UIMidiView::getDisplayTranspose() const {
    const UserConfig* preferences = ViewPreferences();
    const Player* player = AppHost::Get().getPlayer();
    // The displayed transpose is 0 unless the tonic-name preference and the player's global
    // transpose are both on.
    if (preferences == nullptr || !preferences->tonicNoteName || player == nullptr ||
        !player->isGlobalTransposeEnabled()) {
        return 0;
    }
    const Channel* channel = getEditChannel();
    // Sum of the player's temporary transpose and the channel's actual transpose.
    return player->getTempTranspose() + (channel != nullptr ? channel->getActualTranspose(false, 0) : 0);
}

bool UIMidiView::isTransposed() const {
    const Track* track = getEditTrack();
    const Channel* channel = track != nullptr ? track->getChannel() : nullptr;
    if (channel == nullptr) {
        return false;
    }
    // A channel transpose counts on its own; a fixed instrument's transpose counts only while
    // global transpose is enabled.
    if (channel->getActualTranspose(false, 0) != 0) {
        return true;
    }
    const Editor* editor = AppHost::Get().getEditor();
    const Project* project = editor != nullptr ? editor->getProject() : nullptr;
    const auto* fixed = project != nullptr ? dynamic_cast<const FixedInstrument*>(project->getInstrument()) : nullptr;
    const Player* player = AppHost::Get().getPlayer();
    return fixed != nullptr && fixed->getTranspose() != 0 && player != nullptr && player->isGlobalTransposeEnabled();
}

void UIMidiView::scrollToPlayCursor(bool force, float anchorFraction) {
    const UserConfig* preferences = ViewPreferences();
    const Player* player = AppHost::Get().getPlayer();
    // While playing with the auto-follow preference on, only a forced call starts the animation.
    if (!force && preferences != nullptr && preferences->autoFollow && player != nullptr && player->isPlaying()) {
        return;
    }
    // onTick eases offset.x toward this tick, placing it at anchorFraction of the view width.
    scrollTargetTick = player != nullptr ? player->getDisplayTick() : 0.0;
    scrollAnchorFraction = anchorFraction;
    scrollAnimActive = true;
}

bool UIMidiView::getNoteRect(const Channel* channel, const Track::NoteEvent* note, Orv::SVec2& position,
                             Orv::SVec2& size, bool positionOnly) {
    const bool allKeys = showsAllKeys();
    // Fails for a null note, and for a key the channel hides unless all keys are shown.
    if (note == nullptr || (!allKeys && (channel == nullptr || channel->isVisibleNote(note->getKey().number()) == 0))) {
        return false;
    }
    const float row = getRowHeight();
    const auto tick = static_cast<float>(note->getTick());
    // With positionOnly the row is not looked up, y stays 0 and pizzicato notes keep their real
    // length.
    if (positionOnly) {
        position = Orv::SVec2(tick, 0.0f);
    } else {
        position = Orv::SVec2(tick, GetKeyRowOffset(note->getKey(), getEditChannel(), row, allKeys));
    }
    size = Orv::SVec2(static_cast<float>(note->getLength()), row);
    // A pizzicato note becomes a mark of fixed screen width centred on its tick. A square 17-unit
    // mark at zoom.x 0.5 is 34 ticks wide and starts 17 ticks before the note.
    if (!positionOnly && QvkEditorUtil::IsPizzicatoNote(note)) {
        const float width = (squarePizzicatoMarks ? row : pizzicatoMarkWidth) / zoom.x;
        size.x = width;
        position.x -= width * 0.5f;
    }
    return true;
}

int32_t UIMidiView::NoteTicks(int32_t ppq, int32_t noteType) {
    // A type of 0 or below gives one quarter note, at least 1 tick.
    if (noteType <= 0) {
        return std::max(1, ppq);
    }
    // As the project's rule (PPQ × 4 ÷ type, truncated) but in 32 bits, and never 0.
    const auto ticks = static_cast<int64_t>(static_cast<float>(ppq) * 4.0f / static_cast<float>(noteType));
    // Example at PPQ 480: type 8 gives 240 ticks, 16 gives 120, and 3 gives 640. The result is at
    // least 1 and at most INT32_MAX / 1024.
    return static_cast<int32_t>(std::clamp<int64_t>(ticks, 1, INT32_MAX / 1024));
}

void UIMidiView::BuildGrid(const GridInput& input, std::vector<Grid>& out) {
    out.clear();
    // No lines when the zoom is zero or negative, or when tick 0 lies right of the view.
    if (input.zoomX <= 0.0f || input.originX > input.viewWidth) {
        return;
    }
    const int64_t step = NoteTicks(input.ppq, input.stepNoteType);
    int64_t beat = NoteTicks(input.ppq, input.beatNoteType);
    int64_t bar = std::max<int64_t>(1, input.beatsPerBar) * beat;
    const double zoomX = input.zoomX;
    const auto viewX = [&](int64_t tick) { return static_cast<double>(tick) * zoomX + input.originX; };
    // The tick at the view's left edge, as a double so that far scrolls keep their precision.
    const double leftTick = (0.0 - input.originX) / zoomX;
    int32_t number = 1;
    int64_t start = 0;
    const Project::TimeMarker* marker = input.firstMarker;
    // Only markers of the BPM-and-time-signature type that carry a signature change the metre; the
    // others are passed over.
    const auto changesMetre = [](const Project::TimeMarker* m) {
        return m->getType() == Project::TimeMarker::Type::BPMAndTimeSignature &&
               static_cast<const Project::BPMAndTimeSignatureMarker*>(m)->hasTimeSignature();
    };
    uint32_t walked = 0;
    // One pass per bar, bounded both by the bars walked and by the lines produced.
    while (walked++ < MaxBarsWalked && out.size() < MaxGridLines) {
        // Jump over whole bars left of the view, up to the bar that the next metre change cuts.
        const Project::TimeMarker* nextChange = marker;
        while (nextChange != nullptr && !changesMetre(nextChange)) {
            nextChange = nextChange->getNext();
        }
        const int64_t limit = nextChange != nullptr ? static_cast<int64_t>(nextChange->getTick()) : INT64_MAX;
        // Whole bars left of the view, less one. Example with bar 1920 and leftTick 10000 from
        // start 0: floor(5.2) − 1 = 4, so the walk jumps to 7680 with bar number 5.
        const double barsLeft = std::floor((leftTick - static_cast<double>(start)) / static_cast<double>(bar)) - 1.0;
        if (barsLeft >= 1.0) {
            // Bars ending before the change: start + (j + 1) × bar < limit.
            int64_t j = static_cast<int64_t>(barsLeft);
            if (limit != INT64_MAX) {
                // Keeps the jump before the next metre change: with the change at 5000, j is at
                // most 4999 / 1920 = 2, and start becomes 3840.
                j = std::min<int64_t>(j, (limit - start - 1) / bar);
            }
            if (j > 0) {
                start += j * bar;
                // The bar number saturates instead of overflowing.
                number += static_cast<int32_t>(std::min<int64_t>(j, INT32_MAX - number));
                // Markers up to the new start are passed, but never the metre change, which the
                // loop below must still apply.
                while (marker != nullptr && marker != nextChange && static_cast<int64_t>(marker->getTick()) <= start) {
                    marker = marker->getNext();
                }
            }
        }
        int64_t end = start + bar;
        // Lines inside this bar use the metre the bar started with, even if a change below alters
        // beat for later bars.
        const int64_t beatForLines = beat;
        // A metre change inside or at the end of the bar cuts the bar there and sets the beat and
        // bar length that follow.
        while (marker != nullptr && end >= static_cast<int64_t>(marker->getTick())) {
            if (changesMetre(marker)) {
                const auto* change = static_cast<const Project::BPMAndTimeSignatureMarker*>(marker);
                beat = NoteTicks(input.ppq, static_cast<int32_t>(change->getStepsPerBar()));
                bar = std::max<int64_t>(1, change->getBeatsPerBar()) * beat;
                end = std::max<int64_t>(static_cast<int64_t>(marker->getTick()), start);
            }
            marker = marker->getNext();
        }
        int64_t lineBeat = beatForLines;
        if (end == start) {
            // A metre change at the bar's own start: this bar already has the new metre.
            end = start + bar;
            lineBeat = beat;
        }
        // Bars wholly left of the view are skipped. Continuing the example above, bar 5 at 7680
        // lies 2320 ticks left of the edge, more than one bar, so it is skipped; bar 6 at 9600 is
        // drawn.
        if (viewX(start) > -static_cast<double>(bar) * zoomX) {
            bool barLine = true;
            // When zoomed out the bar lines thin: below 1/128 every eighth bar (1, 9, 17...),
            // below 1/64 every fourth (1, 5, 9...), below 1/32 the odd bars.
            if (zoomX < 1.0 / 128.0) {
                barLine = (number - 1) % 8 == 0;
            } else if (zoomX < 1.0 / 64.0) {
                barLine = (number - 1) % 4 == 0;
            } else if (zoomX < 1.0 / 32.0) {
                barLine = number % 2 == 1;
            }
            if (barLine) {
                out.push_back(Grid{0, static_cast<uint32_t>(std::min<int64_t>(start, UINT32_MAX)), number});
            }
            // Step lines appear only above zoom 1/16. Steps on the beat become kind 1; other steps
            // become kind 2, only above zoom 0.25. The step at the bar's end is left to the next
            // bar line.
            if (end > start && (zoomX > 1.0 / 16.0)) {
                const int64_t count = (end - start) / step;
                for (int64_t i = 1; i <= count && out.size() < MaxGridLines; ++i) {
                    const int64_t p = start + i * step;
                    if (p == end) {
                        continue;
                    }
                    if (viewX(p) > input.viewWidth) {
                        break;
                    }
                    if ((p - start) % lineBeat == 0) {
                        out.push_back(Grid{1, static_cast<uint32_t>(p), 0});
                    } else if (zoomX > 0.25) {
                        out.push_back(Grid{2, static_cast<uint32_t>(p), 0});
                    }
                }
            }
        }
        ++number;
        start = end;
        // Stops past the view's right edge, and past the uint32 range in which Grid stores ticks.
        if (viewX(start) > input.viewWidth || start > static_cast<int64_t>(UINT32_MAX)) {
            break;
        }
    }
}

void UIMidiView::buildGrid(std::vector<Grid>& out) {
    out.clear();
    const Track* track = getEditTrack();
    const Channel* channel = getEditChannel();
    const Editor* editor = AppHost::Get().getEditor();
    const Project* project = editor != nullptr ? editor->getProject() : nullptr;
    if (track == nullptr || channel == nullptr || project == nullptr) {
        return;
    }
    GridInput input;
    input.ppq = project->getPPQ();
    input.beatsPerBar = project->getBeatsPerBar();
    input.beatNoteType = static_cast<int32_t>(project->getStepsPerBar());
    // Without a panel the grid counts as on, with eighth-note steps; with the grid off, steps fall
    // back to quarter notes.
    const bool gridOn = midiPanel == nullptr || midiPanel->gridEnabled;
    input.stepNoteType = gridOn ? (midiPanel != nullptr ? midiPanel->gridNoteType : 8) : 4;
    const UserConfig* preferences = ViewPreferences();
    // The classic-style preference can force an eighth-note grid on pizzicato channels when not
    // all keys are shown.
    if (preferences != nullptr && preferences->classicMidiViewStyleForce8NoteGrid &&
        preferences->classicMidiViewStyle && !showsAllKeys() && QvkEditorUtil::IsPizzicatoChannel(channel)) {
        input.stepNoteType = 8;
    }
    input.zoomX = zoom.x;
    // The view x of tick 0, so BuildGrid can place any tick as tick × zoom.x + originX.
    input.originX = mapToView(Orv::SVec2(0.0f, 0.0f)).x;
    input.viewWidth = getViewSize().x;
    input.firstMarker = project->getSortedFirstTimeMarker();
    BuildGrid(input, out);
}

void UIMidiView::collectRenderNotes(const Track& track, std::vector<RenderNote>& normal,
                                    std::vector<RenderNote>& issues) {
    const Orv::SVec2 view = getViewSize();
    // The current paint part's limits, held to the view and mapped to content units; between parts
    // the limits are ±1e30, so the whole view is used.
    const float left = mapFromView(Orv::SVec2(std::max(0.0f, m_columns_left), 0.0f)).x;
    const float right = mapFromView(Orv::SVec2(std::min(view.x, m_columns_right), view.x)).x;
    const float top = mapFromView(Orv::SVec2(0.0f, std::max(0.0f, m_rows_top))).y;
    const float bottom = mapFromView(Orv::SVec2(view.y, std::min(view.y, m_rows_bottom))).y;
    const Channel* channel = getEditChannel();
    const bool allKeys = showsAllKeys();
    // Nothing is shown when there is no channel and not all keys are shown.
    if (channel == nullptr && !allKeys) {
        return;
    }
    const Player* player = AppHost::Get().getPlayer();
    const bool check = player != nullptr && player->isNonVocalizableCheckEnabled();
    const float row = getRowHeight();
    // The rows once per call, not per note: the same rule as getNoteRect.
    float rowTops[128];
    bool shown[128];
    float sum = 0.0f;
    // Row tops from the top down: with only keys 60 to 71 shown, key 71 sits at 0 and key 60 at
    // 187.
    for (int key = 127; key >= 0; --key) {
        shown[key] = Shown(channel, key, allKeys);
        rowTops[key] = sum;
        sum += shown[key] ? row : 0.0f;
    }
    for (int key = 0; key < 128; ++key) {
        if (!shown[key]) {
            rowTops[key] = sum; // below every shown row, as GetKeyRowOffset puts it
        }
    }
    const Channel* trackChannel = track.getChannel();
    const bool pizzicatoTrack = QvkEditorUtil::IsPizzicatoChannel(trackChannel);
    const float markWidth = (squarePizzicatoMarks ? row : pizzicatoMarkWidth) / zoom.x;
    // Pizzicato marks reach half their width left and right of their tick.
    const float reach = markWidth;
    m_found.clear();
    // The track's index returns the notes whose tick range meets the widened window; m_found keeps
    // its storage between calls.
    m_indexes->get(track).query(static_cast<double>(left) - reach, static_cast<double>(right) + reach, m_found);
    for (Track::NoteEvent* note : m_found) {
        const int key = note->getKey().number();
        // Notes above key 127 have no row here and are skipped.
        if (key > 127 || !shown[key]) {
            continue;
        }
        RenderNote render{note, Orv::SVec2(static_cast<float>(note->getTick()), rowTops[key]),
                          Orv::SVec2(static_cast<float>(note->getLength()), row)};
        // Zero-length notes, and every note of a pizzicato track, are drawn as centred marks of
        // the screen mark width.
        if (note->getLength() == 0 || pizzicatoTrack) {
            render.size.x = markWidth;
            render.position.x -= markWidth * 0.5f;
        }
        const Orv::SVec2 p = render.position;
        const Orv::SVec2 s = render.size;
        // Only notes that meet the view or part rectangle in content units are kept.
        if (!(left <= p.x + s.x && p.x < right && top <= p.y + s.y && p.y < bottom)) {
            continue;
        }
        // With the non-vocalizable check on, overlapped and near notes go to the issues list,
        // which is drawn after the other notes.
        if (check && (note->isOverlapped() || note->isNearly())) {
            issues.push_back(render);
        } else {
            normal.push_back(render);
        }
    }
}

// --- The own render target -------------------------------------------------------------------------------------

bool UIMidiView::drawsLive() {
    const Player* player = AppHost::Get().getPlayer();
    if (player == nullptr) {
        return false;
    }
    // Playback changes the picture every frame, so the view draws live.
    if (player->isPlaying()) {
        return true;
    }
    // A key still in its keyboard animation also counts as live.
    for (int key = 0; key < 128; ++key) {
        if (player->getKeyboardAnimtionTime(static_cast<signed char>(key)) > 0.0f) {
            return true;
        }
    }
    return false;
}

void UIMidiView::stampDrawnState(DrawnStamp& stamp) {
    const Editor* editor = AppHost::Get().getEditor();
    const Project* project = editor != nullptr ? editor->getProject() : nullptr;
    const Player* player = AppHost::Get().getPlayer();
    const Channel* channel = getEditChannel();
    // Everything other than geometry and pointer marks that changes the picture goes into the
    // stamp. When the stamp's value differs from the drawn one, the target is redrawn whole
    // instead of patched.
    stamp.add(project);
    stamp.add(getEditTrack());
    stamp.add(channel);
    stamp.add(showsAllKeys());
    stamp.add(getDisplayTranspose());
    stamp.add(playTick);
    stamp.add(m_merge_notes);
    if (channel != nullptr) {
        for (int key = 0; key < 128; ++key) {
            // All 128 visibility flags go in, since any of them moves rows.
            stamp.add(channel->isVisibleNote(key));
        }
    }
    if (midiPanel != nullptr) {
        stamp.add(midiPanel->tool);
        stamp.add(midiPanel->gridNoteType);
        stamp.add(midiPanel->gridEnabled);
        stamp.add(midiPanel->autoFollow);
    }
    if (player != nullptr) {
        const Player::LoopArea loop = player->getLoopArea();
        stamp.add(loop.start);
        stamp.add(loop.end);
        stamp.add(player->isNonVocalizableCheckEnabled());
        stamp.add(player->isGlobalTransposeEnabled());
        stamp.add(player->getTempTranspose());
    }
    if (const UserConfig* preferences = ViewPreferences()) {
        stamp.add(preferences->noteNameType);
        stamp.add(preferences->localOctaveNumbering);
        stamp.add(preferences->classicMidiViewStyle);
        stamp.add(preferences->tonicNoteName);
    }
    if (project != nullptr) {
        project->forEachTrack([&](Track* track) {
            stamp.add(track);
            // Per track: its times version, colour, mute, hover and channel, so a change to any
            // track redraws.
            stamp.add(track->getTimesVersion());
            stamp.add(track->getColorId());
            stamp.add(track->isMute());
            stamp.add(track->isHovered());
            stamp.add(track->getChannel());
        });
        for (const Project::TimeMarker* marker = project->getSortedFirstTimeMarker(); marker != nullptr;
             marker = marker->getNext()) {
            // Each marker's pointer and tick, so adding, removing or moving a marker changes the
            // stamp.
            stamp.add(marker);
            stamp.add(marker->getTick());
        }
    }
    if (editor != nullptr) {
        for (const Track* track : editor->getSelectedTracks()) {
            stamp.add(track);
        }
        // The count goes in before the selected notes, so lists of different lengths still give
        // different sequences.
        stamp.add(editor->getSelectedNotes().size());
        for (const Track::NoteEvent* note : editor->getSelectedNotes()) {
            stamp.add(note);
        }
    }
}

void UIMidiView::repaintChanged() {
    // Partial invalidation needs the target in use, a known picture in the window and a view at
    // rest.
    if (usesRenderTarget() && m_shown.valid && !drawsLive()) {
        const Drawn now = drawnNow();
        if (SameBesideMarks(now, m_shown)) {
            if (now.marks == m_shown.marks) {
                return; // nothing the window shows changed
            }
            // Only the pointer marks moved: their old and new columns and spots, which the paint draws anew in the
            // target, are all of the window that changes. Target pixels to the view's units, a pixel wider each
            // side for the rounding of the target's place in the window.
            std::vector<std::pair<int32_t, int32_t>> columns;
            std::vector<Orv::SRect> spots;
            markParts(m_shown.marks, now.marks, columns, spots);
            const float scale = now.scale;
            const Orv::SVec2 view = now.size;
            const auto repaint = [&](float left, float top, float right, float bottom) {
                // Target pixels become view units with one pixel of slack on each side, held to
                // the view. At scale 2, columns 100 to 106 give 49.5 to 53.5.
                const Orv::SRectF part(std::max(0.0f, (left - 1.0f) / scale), std::max(0.0f, (top - 1.0f) / scale),
                                       std::min(view.x, (right + 1.0f) / scale),
                                       std::min(view.y, (bottom + 1.0f) / scale));
                if (part.right > part.left && part.bottom > part.top) {
                    invalidateRect(part);
                }
            };
            for (const auto& [left, right] : columns) {
                repaint(static_cast<float>(left), 0.0f, static_cast<float>(right), view.y * scale);
            }
            for (const Orv::SRect& spot : spots) {
                repaint(static_cast<float>(spot.left), static_cast<float>(spot.top), static_cast<float>(spot.right),
                        static_cast<float>(spot.bottom));
            }
            m_shown.marks = now.marks;
            // m_told makes the next paint patch the target instead of redrawing it whole.
            m_told = true;
            return;
        }
    }
    // Any other change forgets what the window shows and repaints the whole view.
    m_shown.valid = false;
    m_told = true;
    invalidate(Orv::EInvalidFlag::Paint, false);
}

bool UIMidiView::SameBesideMarks(const Drawn& a, const Drawn& b) {
    // True only when both records are valid and every field except the marks is equal.
    return a.valid && b.valid && a.offset == b.offset && a.zoom == b.zoom && a.size == b.size &&
           a.centerOffset == b.centerOffset && a.contentSize == b.contentSize && a.scale == b.scale &&
           a.width == b.width && a.height == b.height && a.stamp == b.stamp;
}

void UIMidiView::markParts(const PointerMarks& from, const PointerMarks& to,
                           std::vector<std::pair<int32_t, int32_t>>& columns, std::vector<Orv::SRect>& spots) {
    // Parts are whole target pixels: floor on the leading edge and ceil on the trailing edge.
    const float scale = layoutScale();
    const auto down = [&](float units) { return static_cast<int32_t>(std::floor(units * scale)); };
    const auto up = [&](float units) { return static_cast<int32_t>(std::ceil(units * scale)); };
    const bool lineMoved = from.line != to.line || from.lineTick != to.lineTick;
    const bool keyMoved = from.litKey != to.litKey;
    // Old and new marks both add parts: the old place must be drawn clean, and the new place drawn
    // with the mark.
    for (const PointerMarks& marks : {from, to}) {
        if (marks.line && lineMoved) {
            const float x = mapToView(Orv::SVec2(marks.lineTick, 0.0f)).x;
            // The line's column, 2 pixels to the left and 3 to the right of its position: x 50.3
            // at scale 1 gives 48 to 54.
            columns.emplace_back(down(x) - 2, up(x) + 3);
        }
        if (marks.litKey >= 0 && marks.litKey < 128 && keyMoved) {
            const float row = getRowHeight();
            const float top = mapToView(Orv::SVec2(0.0f, GetKeyRowOffset(MidiKey(static_cast<uint8_t>(marks.litKey)),
                                                                         getEditChannel(), row, showsAllKeys())))
                                  .y;
            // The lit key's spot runs across the keyboard and its reach, and spans the key's row
            // with 2 pixels of slack above and below.
            spots.emplace_back(0, down(top) - 2, up(getKeyboardWidth() + keyboardExtraWidth + KeyboardReach),
                               up(top + row * zoom.y) + 2);
        }
    }
}

void UIMidiView::noteShown() {
    // Works out the window rectangle the target covers as far as the clip shows it, and asks
    // whether this frame repaints all of it.
    const Orv::SGuiContext* context = Orv::SGuiApplication::ContextOf(this);
    const Orv::SRenderTarget* target = getRenderTarget();
    bool whole = false;
    if (context != nullptr && target != nullptr) {
        // Where the target lands in the window, as far as it shows.
        const float scale = layoutScale();
        const Orv::SVec2 at = getGeometry().getAbsolutePosition();
        // The target's place is rounded to whole window pixels, matching the pixel of slack
        // repaintChanged adds.
        const float left = std::roundf(at.x * scale);
        const float top = std::roundf(at.y * scale);
        const Orv::SRectF& clip = getClipRect();
        const Orv::SRect shown(
            static_cast<int32_t>(std::floor(std::max(left, clip.left))),
            static_cast<int32_t>(std::floor(std::max(top, clip.top))),
            static_cast<int32_t>(std::ceil(std::min(left + static_cast<float>(target->getWidth()), clip.right))),
            static_cast<int32_t>(std::ceil(std::min(top + static_cast<float>(target->getHeight()), clip.bottom))));
        whole = context->frameRepaints(shown);
    }
    if (whole) {
        // When the window takes the whole target, it shows exactly what was last drawn.
        m_shown = m_drawn;
    } else if (!(SameBesideMarks(m_shown, m_drawn) && m_shown.marks == m_drawn.marks)) {
        // Only a part of the window takes the target's new picture: what the rest shows is not known.
        m_shown.valid = false;
    }
}

UIMidiView::PointerMarks UIMidiView::pointerMarks() {
    // Returns default-constructed marks.
    return PointerMarks();
}

UIMidiView::Drawn UIMidiView::drawnNow() {
    Drawn drawn;
    const Orv::SRenderTarget* target = getRenderTarget();
    // Without a target the record stays invalid, which no comparison matches.
    if (target == nullptr) {
        return drawn;
    }
    drawn.valid = true;
    drawn.offset = offset;
    drawn.zoom = zoom;
    drawn.size = getViewSize();
    drawn.scale = layoutScale();
    // getContentSize also refreshes firstShownRowTop and lastShownRowBottom.
    drawn.contentSize = getContentSize();
    drawn.centerOffset = getCenterOffset();
    drawn.width = target->getWidth();
    drawn.height = target->getHeight();
    DrawnStamp stamp;
    stampDrawnState(stamp);
    drawn.stamp = stamp.value();
    drawn.marks = pointerMarks();
    return drawn;
}

void UIMidiView::redraw() {
    // Does nothing unless the view uses a target and has a target and graphics.
    if (!usesRenderTarget() || getRenderTarget() == nullptr || graphics() == nullptr) {
        return;
    }
    if (drawsLive()) {
        // The paint draws straight into the window.
        m_drawn.valid = false;
        m_last_update = TargetUpdate::Live;
        return;
    }
    // A patch is tried first; a whole redraw follows only when the patch is refused.
    if (!updateTarget()) {
        redrawWhole();
    }
    // m_fresh tells this frame's paint that the target is already current.
    m_fresh = true;
}

void UIMidiView::redrawWhole() {
    // The base class paints the whole target; the record taken afterwards is what later patches
    // compare against.
    UICanvas::redraw();
    m_drawn = drawnNow();
    m_last_update = TargetUpdate::Whole;
}

bool UIMidiView::updateTarget() {
    // Patching needs a known earlier picture, a target and graphics.
    if (!m_drawn.valid || getRenderTarget() == nullptr || graphics() == nullptr) {
        return false;
    }
    const Drawn now = drawnNow();
    // A change of zoom, size, scale, target size, centre, content size or stamp cannot be patched.
    if (now.zoom != m_drawn.zoom || now.size != m_drawn.size || now.scale != m_drawn.scale ||
        now.width != m_drawn.width || now.height != m_drawn.height || now.centerOffset != m_drawn.centerOffset ||
        now.contentSize != m_drawn.contentSize || now.stamp != m_drawn.stamp) {
        return false;
    }
    // Whole pixels only: the moved pixels must be what drawing them afresh would give.
    const float shiftX = (now.offset.x - m_drawn.offset.x) * now.scale;
    const float shiftY = (now.offset.y - m_drawn.offset.y) * now.scale;
    if (std::fabs(shiftX - std::round(shiftX)) >= 1e-3f || std::fabs(shiftY - std::round(shiftY)) >= 1e-3f) {
        return false;
    }
    const auto w = static_cast<int32_t>(now.width);
    const auto h = static_cast<int32_t>(now.height);
    const auto dx = static_cast<int32_t>(std::lround(shiftX));
    const auto dy = static_cast<int32_t>(std::lround(shiftY));
    // A shift as large as the target leaves nothing to reuse.
    if (std::abs(dx) >= w || std::abs(dy) >= h) {
        return false;
    }
    const bool moved = dx != 0 || dy != 0;
    // No shift and the same marks: the record is updated and nothing is drawn.
    if (!moved && now.marks == m_drawn.marks) {
        m_drawn = now;
        m_last_update = TargetUpdate::None;
        return true;
    }
    if (moved) {
        // The spare target is made on the first scroll and resized to match on later ones; if
        // either creation fails, the patch is refused.
        if (m_spare == nullptr) {
            m_spare = Orv::SRenderer::CreateRenderTarget(now.width, now.height);
            m_spare_graphics = m_spare != nullptr ? Orv::SRenderer::CreateGraphics(m_spare) : nullptr;
        } else if (m_spare->getWidth() != now.width || m_spare->getHeight() != now.height) {
            m_spare->resize(Orv::SSize(w, h));
        }
        if (m_spare == nullptr || m_spare_graphics == nullptr) {
            return false;
        }
    }

    // What to draw, in target pixels: the rows and columns that came into view and what stays in place as bands
    // across the whole target (overlapping ones joined), and the places of the pointer marks.
    const float scale = now.scale;
    const auto up = [&](float units) { return static_cast<int32_t>(std::ceil(units * scale)); };
    std::vector<std::pair<int32_t, int32_t>> rows;
    std::vector<std::pair<int32_t, int32_t>> columns;
    std::vector<Orv::SRect> spots;
    // What stays in place on the view is drawn where it is and where the moved pixels took its old picture.
    if (moved) {
        // The bottom strip is drawn at its place and where the copy shifted its old picture.
        const int32_t strip = h - up(BottomStrip);
        rows.emplace_back(strip, h);
        rows.emplace_back(strip + dy, h + dy);
    }
    // Rows that scrolled in: with h 400 and dy −30, rows 370 to 400 are new.
    if (dy < 0) {
        rows.emplace_back(h + dy, h);
    } else if (dy > 0) {
        rows.emplace_back(0, dy);
    }
    if (dy != 0) {
        // After a vertical scroll the top band is drawn at its place and where the copy moved it.
        const int32_t band = up(getVerticalMargin() + BandReach);
        rows.emplace_back(0, band);
        rows.emplace_back(dy, band + dy);
    }
    if (dx < 0) {
        columns.emplace_back(w + dx, w);
    } else if (dx > 0) {
        columns.emplace_back(0, dx);
    }
    if (dx != 0) {
        // After a horizontal scroll the keyboard columns are drawn at their place and where the
        // copy moved them.
        const int32_t keyboard = up(getKeyboardWidth() + keyboardExtraWidth + KeyboardReach);
        columns.emplace_back(0, keyboard);
        columns.emplace_back(dx, keyboard + dx);
    }
    // The marks as drawn before (now moved with the pixels) and where they go.
    markParts(m_drawn.marks, now.marks, columns, spots);
    // Clamps spans to 0..limit, sorts them, drops empty ones and merges those that overlap or
    // touch: (0, 40), (30, 60) and (90, 100) become (0, 60) and (90, 100).
    const auto join = [](std::vector<std::pair<int32_t, int32_t>>& spans, int32_t limit) {
        for (auto& span : spans) {
            span.first = std::clamp(span.first, 0, limit);
            span.second = std::clamp(span.second, 0, limit);
        }
        std::sort(spans.begin(), spans.end());
        std::vector<std::pair<int32_t, int32_t>> joined;
        for (const auto& span : spans) {
            if (span.second <= span.first) {
                continue;
            }
            if (!joined.empty() && span.first <= joined.back().second) {
                joined.back().second = std::max(joined.back().second, span.second);
            } else {
                joined.push_back(span);
            }
        }
        spans.swap(joined);
    };
    join(rows, h);
    join(columns, w);

    // Moved pixels go across to the other target, which becomes the picture (a copy inside one target may overlap
    // itself); marks alone are drawn in place.
    Orv::SRenderTarget* const previous = getRenderTarget();
    if (moved) {
        swapRenderTarget(m_spare, m_spare_graphics);
    }
    Orv::SGraphics* const g = graphics();
    g->begin();
    g->setDpi(scale);
    if (moved) {
        // The part of the old picture that stays in view goes to its new place: with dx 20 and w
        // 300, source columns 0 to 280 land at x 20.
        g->copyTarget(previous,
                      Orv::SRect(std::max(0, -dx), std::max(0, -dy), w - std::max(0, dx), h - std::max(0, dy)),
                      std::max(0, dx), std::max(0, dy));
    }
    // Each part as the whole drawing paints it, held to the part by the scissor; notes far from it are left out.
    const auto drawPart = [&](const Orv::SRect& part, bool wholeWidth, bool wholeHeight) {
        const Orv::SRect clipped(std::max(0, part.left), std::max(0, part.top), std::min(w, part.right),
                                 std::min(h, part.bottom));
        if (clipped.right <= clipped.left || clipped.bottom <= clipped.top) {
            return;
        }
        g->setScissor(clipped);
        g->clear(Orv::SColorF::Transparent);
        // The limits are in view units and reach past the part by the distance a note's drawing
        // can spill into it.
        m_rows_top = wholeHeight ? -1e30f : static_cast<float>(clipped.top) / scale - NoteReach;
        m_rows_bottom = wholeHeight ? 1e30f : static_cast<float>(clipped.bottom) / scale + NoteReach;
        m_columns_left = wholeWidth ? -1e30f : static_cast<float>(clipped.left) / scale - NoteReachSideways;
        m_columns_right = wholeWidth ? 1e30f : static_cast<float>(clipped.right) / scale + NoteReachSideways;
        paintInto(g);
    };
    for (const auto& [top, bottom] : rows) {
        drawPart(Orv::SRect(0, top, w, bottom), true, false);
    }
    for (const auto& [left, right] : columns) {
        drawPart(Orv::SRect(left, 0, right, h), false, true);
    }
    for (const Orv::SRect& spot : spots) {
        drawPart(spot, false, false);
    }
    // The limits go back to unlimited, so later whole paints see every note.
    m_rows_top = -1e30f;
    m_rows_bottom = 1e30f;
    m_columns_left = -1e30f;
    m_columns_right = 1e30f;
    g->setScissor(Orv::SRect(0, 0, -1, -1));
    g->end();
    g->present();
    m_drawn = now;
    // Records whether the picture moved or only the marks changed.
    m_last_update = moved ? TargetUpdate::Moved : TargetUpdate::Marks;
    return true;
}

void UIMidiView::onPaint(Orv::SGraphics* painter) {
    if (!usesRenderTarget() || getRenderTarget() == nullptr || painter == nullptr) {
        // Without a target, or with no painter, the base class paints as usual.
        UICanvas::onPaint(painter);
        return;
    }
    if (drawsLive()) {
        Orv::SControlWidget::onPaint(painter);
        // Nothing known about the target or the window survives a live paint.
        m_drawn.valid = false;
        m_shown.valid = false;
        m_fresh = false;
        m_told = false;
        m_last_update = TargetUpdate::Live;
        // Only the notes near the part of the window this pass draws: a narrow mark (the play cursor, a lit key)
        // does not cost every note in the view.
        const Orv::SRect& part = painter->getScissorLimit();
        if (part.right > part.left && part.bottom > part.top) {
            const float scale = layoutScale();
            const Orv::SVec2 at = getGeometry().getAbsolutePosition();
            m_rows_top = static_cast<float>(part.top) / scale - at.y - LiveNoteReach;
            m_rows_bottom = static_cast<float>(part.bottom) / scale - at.y + LiveNoteReach;
            m_columns_left = static_cast<float>(part.left) / scale - at.x - NoteReachSideways;
            m_columns_right = static_cast<float>(part.right) / scale - at.x + NoteReachSideways;
        }
        paintStraight(painter);
        m_rows_top = -1e30f;
        m_rows_bottom = 1e30f;
        m_columns_left = -1e30f;
        m_columns_right = 1e30f;
        return;
    }
    // A later pass of the same frame shows the target as the first one left it.
    if (isShownThisFrame()) {
        UICanvas::onPaint(painter);
        return;
    }
    // A change this frame's tick did not draw (a scroll between the tick and the paint) is drawn now, and so is one
    // the view asked the paint for; any other paint draws the whole target, since what changed is not known.
    if (isDirty() || m_fresh || m_told) {
        redraw();
    } else {
        redrawWhole();
    }
    // Recorded after drawing and before the base class puts the target into the window.
    noteShown();
    m_fresh = false;
    m_told = false;
    UICanvas::onPaint(painter);
}

Orv::SColorF UIMidiView::markerColour(const Project::TimeMarker& marker) {
    // Tempo and signature markers are orange and opaque, comments translucent, the end marker
    // opaque white, and all others translucent white.
    switch (marker.getType()) {
    case Project::TimeMarker::Type::BPMAndTimeSignature:
        return Orv::SColorF(1.0f, 0.71f, 0.0f, 1.0f);
    case Project::TimeMarker::Type::Comment:
        return Orv::SColorF(0.0f, 1.0f, 0.8f, 0.5f);
    case Project::TimeMarker::Type::End:
        return Orv::SColorF(1.0f, 1.0f, 1.0f, 1.0f);
    default:
        return Orv::SColorF(1.0f, 1.0f, 1.0f, 0.5f);
    }
}

Orv::STextBlock* UIMidiView::text(const Orv::U8String& value, uint16_t fontSize, Orv::SColor color,
                                  Orv::SVec2& pixels) {
    const float scale = layoutScale();
    // A new scale invalidates every layout. Past 1024 entries the cache is emptied whole, not
    // trimmed, and any block handed out earlier is freed with it.
    if (m_texts->scale != scale || m_texts->entries.size() > 1024) {
        m_texts->entries.clear();
        m_texts->scale = scale;
    }
    // Eight bits per channel, red in the top byte, so each colour has its own entry.
    const uint32_t packed = (static_cast<uint32_t>(color.r) << 24) | (static_cast<uint32_t>(color.g) << 16) |
                            (static_cast<uint32_t>(color.b) << 8) | color.a;
    auto key = std::make_tuple(std::string(value.data()), fontSize, packed);
    auto found = m_texts->entries.find(key);
    if (found == m_texts->entries.end()) {
        auto block = std::make_unique<Orv::STextBlock>();
        Orv::STextBlock::Paragraph* paragraph = Orv::STextBlock::Paragraph::Create();
        Orv::STextBlock::Span* span = Orv::STextBlock::Span::Create(value);
        span->setSize(fontSize);
        span->setColor(color);
        if (!fontFamily.empty()) {
            span->setFont(fontFamily);
        }
        paragraph->addNode(span);
        block->addParagraph(paragraph);
        block->setDpi(scale);
        block->setSize(Orv::SSize(0, 0));
        // Laid out once at the current scale; the bound is divided by the scale so the callers get
        // view units.
        block->relayout();
        const Orv::SSize bound = block->getBound();
        TextCache::Entry entry{std::move(block), Orv::SVec2(static_cast<float>(bound.width) / scale,
                                                            static_cast<float>(bound.height) / scale)};
        found = m_texts->entries.emplace(std::move(key), std::move(entry)).first;
    }
    pixels = found->second.pixels;
    // The block stays owned by the cache.
    return found->second.block.get();
}

void UIMidiView::onRender() {
    // The shape and note counters start over each render.
    m_last_note_shapes = 0;
    m_last_notes_in_view = 0;
    Frame frame;
    frame.graphics = graphics();
    frame.editTrack = getEditTrack();
    frame.channel = getEditChannel();
    frame.editor = AppHost::Get().getEditor();
    frame.project = frame.editor != nullptr ? frame.editor->getProject() : nullptr;
    frame.player = AppHost::Get().getPlayer();
    // Without graphics, an edit track, a channel or a project, nothing is drawn.
    if (frame.graphics == nullptr || frame.editTrack == nullptr || frame.channel == nullptr ||
        frame.project == nullptr) {
        return;
    }
    frame.view = getViewSize();
    frame.allKeys = showsAllKeys();
    frame.transpose = getDisplayTranspose();
    frame.rowHeight = getRowHeight();
    frame.contentHeight = getContentSizeField().y;
    // The rows overflow when the content is taller than the view less both margins, in content
    // units.
    frame.overflow = frame.contentHeight > (frame.view.y - 2.0f * getVerticalMargin()) / zoom.y;
    frame.viewLeft = mapFromView(Orv::SVec2(0.0f, 0.0f)).x;
    frame.viewRight = mapFromView(Orv::SVec2(frame.view.x, frame.view.x)).x;
    frame.viewTopLeft = mapFromView(Orv::SVec2(0.0f, 0.0f));
    // With overflow, band is the content y of the margin's lower edge, so it follows the scroll;
    // otherwise it is the content's top.
    frame.band = frame.overflow ? mapFromView(Orv::SVec2(0.0f, getVerticalMargin())).y : 0.0f;
    frame.resources = Orv::SApplication::Get() != nullptr ? Orv::SApplication::Get()->getResourceManager() : nullptr;
    const Player::LoopArea loop = frame.player != nullptr ? frame.player->getLoopArea() : Player::LoopArea{};
    frame.loopStart = loop.start;
    frame.loopEnd = loop.end;

    // Each step paints over the earlier ones: backgrounds and grid, then markers and notes, then
    // the keyboard, numbers, handles and flags, and last the play head and keyboard.
    drawKeyRows(frame);
    drawGrid();
    drawRowOverlays(frame);
    drawLoopArea(frame);
    drawMarkerLinesAndComments(frame);
    afterMarkers();
    drawAllNotes(frame);
    drawRecordingNotes(frame);
    drawPlayLine(playTick);
    drawKeyboardUnderBand(frame);
    drawBarNumbers(frame);
    drawLoopHandles(frame);
    drawMarkerFlags(frame);
    drawPlayHead(playTick, frame.band, playHeadSize);
    drawKeyboardOnTop(frame);
    afterRender();
}

// The key rows; the shown rows are the content's height.
void UIMidiView::drawKeyRows(const Frame& frame) {
    // Row backgrounds are drawn with pixel alignment on, and it is turned off again at the end.
    Channel* channel = frame.channel;
    frame.graphics->setAutoPixelAlignment(true);
    bool hasHidden = false;
    int first = -1;
    int last = -1;
    // Finds whether any key is hidden and the lowest and highest shown keys.
    for (int key = 0; key < 128; ++key) {
        hasHidden = hasHidden || channel->isVisibleNote(key) == 0;
        if (Shown(channel, key, frame.allKeys)) {
            last = key;
            if (first < 0) {
                first = key;
            }
        }
    }
    beginRows(frame.contentHeight);
    float y = 0.0f;
    for (int key = 127; key >= 0; --key) {
        if (!Shown(channel, key, frame.allKeys)) {
            continue;
        }
        // Rows are drawn from the top. The highest shown key (drawn first) gets edge 1, the lowest
        // gets −1, and every other row gets 0.
        const int edge = key == last ? 1 : (key == first ? -1 : 0);
        // Octave starts are marked only when every key of the channel is visible or all keys are
        // shown.
        const bool octaveStart = (key + frame.transpose) % 12 == 0 && (!hasHidden || frame.allKeys);
        drawKeyRow(key, Util::IsBlockKey(key + frame.transpose), y, frame.rowHeight, edge, octaveStart,
                   channel->isVisibleNote(key) == 0);
        y += frame.rowHeight;
    }
    frame.graphics->setAutoPixelAlignment(false);
}

void UIMidiView::drawGrid() {
    // m_grid keeps the lines so that drawBarNumbers can label the same bars later in the frame.
    buildGrid(m_grid);
    for (const Grid& line : m_grid) {
        drawGridLine(line.kind, static_cast<float>(line.tick));
    }
}

void UIMidiView::drawRowOverlays(const Frame& frame) {
    float y = 0.0f;
    // Walks the same shown rows in the same order as drawKeyRows, so the y values match.
    for (int key = 127; key >= 0; --key) {
        if (!Shown(frame.channel, key, frame.allKeys)) {
            continue;
        }
        drawKeyRowOverlay(key, y, frame.rowHeight);
        y += frame.rowHeight;
    }
}

void UIMidiView::drawLoopArea(const Frame& frame) {
    // An empty loop (start equal to end) draws nothing.
    if (frame.loopStart == frame.loopEnd) {
        return;
    }
    const auto start = static_cast<float>(frame.loopStart);
    const auto end = static_cast<float>(frame.loopEnd);
    fillRect(Orv::SColorF(0.0f, 0.7f, 1.0f, 0.1f), Orv::SVec3(start, 0.0f, 0.0f),
             Orv::SVec2(end - start, frame.contentHeight));
    const Orv::SColorF edgeColour(0.0f, 0.8f, 1.0f);
    drawLine(edgeColour, 1.0f, Orv::SVec3(start, 0.0f, 0.0f), Orv::SVec3(start, frame.contentHeight, 0.0f));
    drawLine(edgeColour, 1.0f, Orv::SVec3(end, 0.0f, 0.0f), Orv::SVec3(end, frame.contentHeight, 0.0f));
}

void UIMidiView::drawMarkerLinesAndComments(const Frame& frame) {
    // When rows overflow, comment texts sit just under the band, 4 pixels below the margin.
    const float overflowTextY = mapFromView(Orv::SVec2(0.0f, getVerticalMargin() + 4.0f)).y;
    for (const Project::TimeMarker* marker = frame.project->getSortedFirstTimeMarker(); marker != nullptr;
         marker = marker->getNext()) {
        const auto tick = static_cast<float>(marker->getTick());
        // Every marker gets a line at its tick across all rows, wherever it is.
        drawLine(markerColour(*marker), 1.0f, Orv::SVec3(tick, 0.0f, 0.0f),
                 Orv::SVec3(tick, frame.contentHeight, 0.0f));
        // Comments right of the view are skipped; the text starts 4 pixels right of the line.
        if (marker->getType() == Project::TimeMarker::Type::Comment && tick <= frame.viewRight) {
            Orv::SVec2 pixels;
            const auto* comment = static_cast<const Project::CommentMarker*>(marker);
            Orv::STextBlock* block = text(comment->getText(), 20, Orv::SColor(255, 255, 255), pixels);
            drawTextBlock(block, Orv::SVec3(tick + 4.0f / zoom.x, frame.overflow ? overflowTextY : 0.0f, 0.0f));
        }
    }
}

// Notes: the other tracks dimmed, then the selected tracks. The lists keep their storage across frames.
void UIMidiView::drawAllNotes(const Frame& frame) {
    // Notes are drawn with pixel alignment on.
    frame.graphics->setAutoPixelAlignment(true);
    const Orv::SArray<Track*>& selected = frame.editor->getSelectedTracks();
    const auto isSelected = [&](const Track* track) {
        for (const Track* s : selected) {
            if (s == track) {
                return true;
            }
        }
        return false;
    };
    m_normal.clear();
    m_issues.clear();
    // Notes of unselected tracks are drawn dimmed first. Their issue notes move to m_other_issues,
    // so m_issues can collect the selected tracks' issues.
    frame.project->forEachTrack([&](Track* track) {
        if (!isSelected(track)) {
            collectRenderNotes(*track, m_normal, m_issues);
        }
    });
    m_last_notes_in_view += m_normal.size();
    drawNotes(m_normal, true, false);
    m_other_issues.clear();
    m_other_issues.swap(m_issues);
    m_normal.clear();
    for (Track* track : selected) {
        collectRenderNotes(*track, m_normal, m_issues);
    }
    m_last_notes_in_view += m_normal.size() + m_issues.size() + m_other_issues.size();
    // The selected tracks' notes are drawn above the dimmed ones, with their names. Then come the
    // other tracks' issue notes and last the selected tracks' issues.
    drawNotes(m_normal, false, false);
    drawNoteNames(m_normal);
    drawNotes(m_other_issues, true, true);
    drawNotes(m_issues, false, false);
    // Indexes are kept only for tracks used this frame.
    m_indexes->retainUsed();
}

void UIMidiView::drawRecordingNotes(const Frame& frame) {
    if (frame.player == nullptr) {
        return;
    }
    // Recording notes are read under the player's lock and released at the end of the loop.
    Orv::SArray<Track::RawNoteData>& recording = frame.player->lockRecordingNotes();
    for (const Track::RawNoteData& raw : recording) {
        Track::NoteEvent note(raw);
        // The temporary note is attached to the edit track for getNoteRect, then detached before
        // it goes out of scope.
        note.__private_set_track(frame.editTrack);
        Orv::SVec2 p;
        Orv::SVec2 s;
        if (!getNoteRect(frame.channel, &note, p, s, false)) {
            continue;
        }
        const float top = mapFromView(Orv::SVec2(0.0f, 0.0f)).y;
        const float bottom = mapFromView(Orv::SVec2(frame.view.y, frame.view.y)).y;
        // Recording notes are tested against the whole view, not against the part limits.
        if (frame.viewLeft <= p.x + s.x && p.x < frame.viewRight && top <= p.y + s.y && p.y < bottom) {
            drawNote(&note, p, s, false);
        }
        note.__private_set_track(nullptr);
    }
    frame.player->unlockRecordingNotes();
}

bool UIMidiView::keyboardInPart() {
    // Whether the part being painted reaches the keyboard columns; between parts the left limit is
    // −1e30, so the answer is yes.
    return m_columns_left <= getKeyboardWidth() + keyboardExtraWidth + KeyboardReach;
}

// The keyboard under the band when the rows overflow.
void UIMidiView::drawKeyboardUnderBand(const Frame& frame) {
    if (!frame.overflow) {
        return;
    }
    // With overflow the keyboard goes here, under the opaque strip that covers the margin.
    drawKeyboard();
    fillRect(Orv::SColorF(0.05f, 0.05f, 0.05f, 1.0f), Orv::SVec3(frame.viewTopLeft.x, frame.viewTopLeft.y, 0.0f),
             Orv::SVec2(frame.view.x, getVerticalMargin()) / zoom);
}

void UIMidiView::drawBarNumbers(const Frame& frame) {
    // With overflow the numbers sit just under the view's top; otherwise they sit below the last
    // row.
    const float numberY = frame.overflow ? frame.viewTopLeft.y + 1.0f / zoom.y : frame.contentHeight;
    for (const Grid& line : m_grid) {
        // Only bar lines (kind 0) get numbers.
        if (line.kind != 0) {
            continue;
        }
        Orv::SVec2 pixels;
        Orv::STextBlock* block = text(Orv::U8String::FromInt32(line.barNumber), 9, Orv::SColor(255, 255, 255), pixels);
        const float width = pixels.x / zoom.x;
        // The label is centred on the bar line; its width is in view units, divided by zoom.x to
        // get ticks.
        drawTextBlock(block, Orv::SVec3(static_cast<float>(line.tick) - width * 0.5f, numberY, 0.0f));
    }
}

void UIMidiView::drawLoopHandles(const Frame& frame) {
    if (frame.loopStart == frame.loopEnd) {
        return;
    }
    // The handle size is fixed in pixels, so it is converted to content units.
    const Orv::SVec2 handle = loopHandleSize / zoom;
    const auto start = static_cast<float>(frame.loopStart);
    const auto end = static_cast<float>(frame.loopEnd);
    const Orv::SColorF tint(0.0f, 0.8f, 1.0f);
    if (frame.resources != nullptr) {
        auto* resources = const_cast<Orv::SResourceManager*>(frame.resources);
        drawSvgIcon(resources->loadSvg(Orv::U8String("resources/icon_looparea_left_handle.svg")), tint,
                    Orv::SVec3(start, frame.band - handle.y, 0.0f), handle);
        drawSvgIcon(resources->loadSvg(Orv::U8String("resources/icon_looparea_right_handle.svg")), tint,
                    Orv::SVec3(end + 1.0f / zoom.x - handle.x, frame.band - handle.y, 0.0f), handle);
    }
    fillRect(Orv::SColorF(0.0f, 0.7f, 1.0f, 0.5f), Orv::SVec3(start, frame.band - 4.0f / zoom.y, 0.0f),
             Orv::SVec2(end - start, 4.0f / zoom.y));
}

void UIMidiView::drawMarkerFlags(const Frame& frame) {
    // The flag height is fixed in pixels and converted to content units.
    const float flag = markerFlagHeight / zoom.y;
    for (const Project::TimeMarker* marker = frame.project->getSortedFirstTimeMarker(); marker != nullptr;
         marker = marker->getNext()) {
        const auto tick = static_cast<float>(marker->getTick());
        // Markers are sorted by tick, so the walk stops at the first one right of the view.
        if (tick > frame.viewRight) {
            break;
        }
        Orv::SVec2 pixels;
        Orv::STextBlock* block = text(marker->getDisplayName(), 9, Orv::SColor(0, 0, 0), pixels);
        const float labelWidth = pixels.x / zoom.x;
        // Flags that end left of the view are skipped.
        if (tick + labelWidth + markerFlagPadding / zoom.x < frame.viewLeft) {
            continue;
        }
        Orv::SColorF colour = markerColour(*marker);
        if (isMarkerHighlighted(marker)) {
            colour = Doubled(colour);
        }
        fillRoundRect(colour, Orv::SVec3(tick, frame.band - flag, 0.0f),
                      Orv::SVec2(labelWidth + markerFlagPadding / zoom.x, flag),
                      Orv::SRectCornerF(0.0f, 4.0f, 0.0f, 0.0f));
        drawTextBlock(block, Orv::SVec3(tick + 1.0f / zoom.x, frame.band - flag, 0.0f));
    }
}

// The keyboard on top, or over the band's left end a shade where the rows overflow.
void UIMidiView::drawKeyboardOnTop(const Frame& frame) {
    if (!frame.overflow) {
        // Without overflow the keyboard is drawn last, above everything else.
        drawKeyboard();
        return;
    }
    // With overflow only a 45-pixel gradient shade is drawn over the band's left end.
    if (frame.resources != nullptr) {
        drawTexture(const_cast<Orv::SResourceManager*>(frame.resources)
                        ->loadImage(Orv::U8String("resources/texture_helf_gradient_h.png")),
                    Orv::SColorF(0.05f, 0.05f, 0.05f), Orv::SVec3(frame.viewTopLeft.x, frame.viewTopLeft.y, 0.0f),
                    Orv::SVec2(45.0f, getVerticalMargin()) / zoom);
    }
}

void UIMidiView::drawNotes(const std::vector<RenderNote>& notes, bool dimmed, bool keepOverlapped) {
    // One batch for the whole list; it flushes when it goes out of scope.
    NoteBatch batch(*this, dimmed, m_merge_notes);
    for (const RenderNote& note : notes) {
        if (keepOverlapped && note.note->isOverlapped()) {
            // Issue notes of other tracks: overlapped ones at full strength.
            batch.flushAll();
            ++m_last_note_shapes;
            drawNote(note.note, note.position, note.size, false);
            continue;
        }
        batch.add(note);
    }
}

uint32_t UIMidiView::noteLookKey(const Track::NoteEvent* note, bool dimmed) {
    // Three bits, for selected, playing and dimmed, give eight looks: a selected dimmed note is 5.
    return (note->isSelected() ? 1u : 0u) | (note->isPlaying() ? 2u : 0u) | (dimmed ? 4u : 0u);
}

bool UIMidiView::noteLookIsTranslucent(uint32_t look) {
    // Dimmed notes that are neither selected nor playing: 10 % blue.
    return look == 4u;
}

void UIMidiView::drawNote(Track::NoteEvent* note, Orv::SVec2 position, Orv::SVec2 size, bool dimmed) {
    // Selected notes are aqua, dimmed notes translucent blue and all others blue; a playing note
    // is painted over in red.
    Orv::SColorF colour = Orv::SColorF::Blue;
    if (note->isSelected()) {
        colour = Orv::SColorF::Aqua;
    } else if (dimmed) {
        colour = Orv::SColorF(0.0f, 0.0f, 1.0f, 0.1f);
    }
    fillRect(colour, Orv::SVec3(position.x, position.y, 0.0f), size);
    if (note->isPlaying()) {
        fillRect(Orv::SColorF::Red, Orv::SVec3(position.x, position.y, 0.0f), size);
    }
}

void UIMidiView::beginRows(float) {}

void UIMidiView::drawKeyRow(int key, bool isBlack, float rowTop, float rowHeight, int, bool, bool) {
    // The row spans the whole view width.
    const float left = mapFromView(Orv::SVec2(0.0f, 0.0f)).x;
    const float right = mapFromView(Orv::SVec2(getViewSize().x, 0.0f)).x;
    fillRect(isBlack ? Orv::SColorF::DarkGray : Orv::SColorF::Gray, Orv::SVec3(left, rowTop, 0.0f),
             Orv::SVec2(right - left, rowHeight));
    // A red line marks the bottom of each C row, with no transpose applied here.
    if (key % 12 == 0) {
        drawLine(Orv::SColorF::Red, 1.0f, Orv::SVec3(left, rowTop + rowHeight - 1.0f, 0.0f),
                 Orv::SVec3(right, rowTop + rowHeight - 1.0f, 0.0f));
    }
}

void UIMidiView::drawGridLine(int32_t, float tick) {
    // Every grid line is red and runs the content's full height, whatever its kind.
    const float height = getContentSizeField().y;
    drawLine(Orv::SColorF::Red, 1.0f, Orv::SVec3(tick, 0.0f, 0.0f), Orv::SVec3(tick, height, 0.0f));
}

void UIMidiView::drawKeyRowOverlay(int key, float rowTop, float rowHeight) {
    const Channel* channel = getEditChannel();
    // Only rows the channel hides get the dark shade, which happens only when all keys are shown.
    if (channel != nullptr && channel->isVisibleNote(key) != 0) {
        return;
    }
    const float left = mapFromView(Orv::SVec2(0.0f, 0.0f)).x;
    const float right = mapFromView(Orv::SVec2(getViewSize().x, 0.0f)).x;
    fillRect(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.4f), Orv::SVec3(left, rowTop, 0.0f), Orv::SVec2(right - left, rowHeight));
}

void UIMidiView::drawKey(int key, int, Orv::SVec2 position, Orv::SVec2 size, bool, int) {
    fillRect(Util::IsBlockKey(key) ? Orv::SColorF::Black : Orv::SColorF::White,
             Orv::SVec3(position.x, position.y, 0.0f), size);
}

void UIMidiView::drawKeyboardBackground(Orv::SVec2 position, Orv::SVec2 size) {
    fillRect(Orv::SColorF::DarkGray, Orv::SVec3(position.x, position.y, 0.0f), size);
}

void UIMidiView::drawPlayLine(float tick) {
    drawLine(Orv::SColorF::Aqua, 1.0f, Orv::SVec3(tick, 0.0f, 0.0f), Orv::SVec3(tick, getContentSizeField().y, 0.0f));
}

void UIMidiView::drawPlayHead(float, float, Orv::SVec2) {}

void UIMidiView::afterRender() {}

void UIMidiView::afterMarkers() {}

void UIMidiView::afterKeyboard(float) {}

bool UIMidiView::queryEditFlag() {
    return false;
}

bool UIMidiView::isMarkerHighlighted(const Project::TimeMarker*) {
    return false;
}

void UIMidiView::drawKeyboard() {
    const Channel* channel = getEditChannel();
    if (channel == nullptr) {
        return;
    }
    Orv::SGraphics* g = graphics();
    // When the part does not reach the keyboard, alignment is turned off and nothing is drawn.
    if (!keyboardInPart()) {
        // What is drawn next (the bar numbers) is drawn unaligned, as after the keyboard.
        g->setAutoPixelAlignment(false);
        return;
    }
    g->setAutoPixelAlignment(true);
    const Orv::SVec2 tl = mapFromView(Orv::SVec2(0.0f, 0.0f));
    const Orv::SVec2 br = mapFromView(Orv::SVec2(getKeyboardWidth(), getViewSize().y));
    // Keys reach past the keyboard column by keyboardExtraWidth.
    const float keyWidth = (getKeyboardWidth() + keyboardExtraWidth) / zoom.x;
    drawKeyboardBackground(tl, br - tl);
    const int transpose = getDisplayTranspose();
    const bool allKeys = showsAllKeys();
    const UserConfig* preferences = ViewPreferences();
    const bool local =
        !channel->isAllNoteVisible() && !allKeys && preferences != nullptr && preferences->localOctaveNumbering;
    // The octave base for local numbering: a first visible note of 60 gives 60 / 12 − 1 = 4.
    const int base = channel->getFirstVisibleNote() / 12 - 1;
    const float row = getRowHeight();
    float y = 0.0f;
    for (int key = 127; key >= 0; --key) {
        if (!Shown(channel, key, allKeys)) {
            continue;
        }
        const int shifted = key + transpose;
        // Kind 1 is a black key, 2 is a C and 0 is any other white key; the double modulo keeps
        // negative shifted keys in 0..11.
        const int kind = Util::IsBlockKey(shifted) ? 1 : (((shifted % 12) + 12) % 12 == 0 ? 2 : 0);
        drawKey(key, kind, Orv::SVec2(tl.x, y), Orv::SVec2(keyWidth, row), local, base);
        y += row;
    }
    // afterKeyboard receives the total height of the shown keys.
    afterKeyboard(y);
    g->setAutoPixelAlignment(false);
}

void UIMidiView::drawNoteNames(const std::vector<RenderNote>& notes) {
    const UserConfig* preferences = ViewPreferences();
    const ENoteNameType type = preferences != nullptr ? preferences->noteNameType : ENoteNameType::PitchAndGID;
    const float row = getRowHeight();
    // No names when a row is 8 pixels tall or less, or when the name type is Hidden.
    if (row * zoom.y <= 8.0f || type == ENoteNameType::Hidden) {
        return;
    }
    const Channel* channel = getEditChannel();
    const int transpose = getDisplayTranspose();
    const bool allKeys = showsAllKeys();
    const bool local = channel != nullptr && !channel->isAllNoteVisible() && !allKeys && preferences != nullptr &&
                       preferences->localOctaveNumbering;
    const int base = local && channel != nullptr ? channel->getFirstVisibleNote() / 12 - 1 : 0;
    // Rows of 10 pixels or more get 9-point names; smaller rows get 7-point names.
    const uint16_t fontSize = row * zoom.y >= 10.0f ? 9 : 7;
    const Player* player = AppHost::Get().getPlayer();
    const bool following = player != nullptr && player->isPlaying() && midiPanel != nullptr && midiPanel->autoFollow;
    const int8_t pizzicatoShow = preferences != nullptr ? preferences->pizzicatoNoteNameShowType : 0;
    char buffer[64];
    for (const RenderNote& render : notes) {
        buffer[0] = '\0'; // the name is appended
        const Track::NoteEvent* note = render.note;
        const bool pizzicato = QvkEditorUtil::IsPizzicatoNote(note);
        // Non-pizzicato notes get a name only when wider than 10 pixels.
        if (!pizzicato && render.size.x * zoom.x <= 10.0f) {
            continue;
        }
        // Pizzicato names are never drawn while auto-follow plays. Show type 2 names every mark,
        // and type 1 only the selected ones.
        if (pizzicato && (following || !(pizzicatoShow == 2 || (pizzicatoShow == 1 && note->isSelected())))) {
            continue;
        }
        Util::MidiKeyNumberToFullNoteName(note->getKey().number() + transpose, buffer, sizeof buffer, false, type,
                                          Util::NoteNameGroupShowType::Always, base);
        // Names are translucent black; pizzicato names take a fixed colour under show type 1, or
        // else the track's colour (colour id 7 without a track).
        Orv::SColor colour(0, 0, 0, 150);
        if (pizzicato) {
            const Orv::SColorF tint =
                pizzicatoShow == 1 ? Orv::SColorF("#00fcff")
                                   : GetTrackColor(note->getTrack() != nullptr ? note->getTrack()->getColorId() : 7);
            colour = tint.toColor();
        }
        Orv::SVec2 pixels;
        Orv::STextBlock* block = text(Orv::U8String(buffer), fontSize, colour, pixels);
        const Orv::SVec2 label = pixels / zoom;
        if (!pizzicato) {
            // Names sit 3 pixels inside the note and are centred on its row.
            drawTextBlock(block, Orv::SVec3(render.position.x + 0.5f + 3.0f / zoom.x,
                                            render.position.y + 0.5f + (row - label.y) * 0.5f, 0.0f));
        } else {
            // Pizzicato names sit just right of the mark, centred on the row's bottom edge.
            drawTextBlock(block, Orv::SVec3(render.position.x + render.size.x + std::min(1.0f / zoom.x, 1.0f),
                                            render.position.y + render.size.y - label.y * 0.5f, 0.0f));
        }
    }
}

bool UIMidiView::WheelZoom(Orv::SVec2 zoom, float delta, bool shift, bool control, Orv::SVec2& result) {
    // The first flag scales vertical zoom by 1 + delta / 10, held to 0.1..2: delta 1 turns zoom.y
    // 1 into 1.1. It is checked before the second flag.
    if (shift) {
        result = Orv::SVec2(zoom.x, std::clamp(zoom.y * (1.0f + delta / 10.0f), 0.1f, 2.0f));
        return true;
    }
    if (control) {
        // The second flag scales horizontal zoom the same way, held to 0.01..10.
        result = Orv::SVec2(std::clamp(zoom.x * (1.0f + delta / 10.0f), 0.01f, 10.0f), zoom.y);
        return true;
    }
    return false;
}

Orv::SEventReply UIMidiView::onMouseWheel(const Orv::SPointerEvent& event) {
    Orv::SControlWidget::onMouseWheel(event);
    // Tells the next tick to stop any scroll animation.
    wheelThisTick = true;
    const float d = event.m_wheel.y;
    Orv::SVec2 next;
    // While panning, or with neither zoom key held, the wheel scrolls vertically by 50 × delta in
    // offset units.
    if (!isPanning() && WheelZoom(zoom, d, KeyDown(ModifierKeys::ZoomKeys), KeyDown(ModifierKeys::ZoomTime), next)) {
        zoomAt(next, event.m_position);
    } else {
        setOffset(offset + Orv::SVec2(0.0f, d * 50.0f));
    }
    Orv::SEventReply reply;
    reply.m_handled = true;
    return reply;
}

void UIMidiView::onTick(float seconds) {
    // Only a redraw by this tick makes the target the picture for the frame's paint.
    m_fresh = false;
    UICanvas::onTick(seconds);
    // The MIDI driver receives the negated displayed transpose.
    LiveTranspose.store(-getDisplayTranspose(), std::memory_order_relaxed);
    lastTickDelta = seconds;
    Player* player = AppHost::Get().getPlayer();
    playTick = player != nullptr ? static_cast<float>(player->getDisplayTick()) : 0.0f;
    const bool playing = player != nullptr && player->isPlaying();
    const bool following = midiPanel != nullptr && midiPanel->autoFollow;
    const UserConfig* preferences = ViewPreferences();
    const float width = getViewSize().x;

    invalidatePlayingParts(playing);
    // Page flips.
    if (playing) {
        if (!following && preferences != nullptr && preferences->autoFlipPage) {
            const float x = mapToView(Orv::SVec2(playTick, 0.0f)).x;
            // A flip is due when the play head comes within 10 pixels of the right edge, or when
            // it jumped back to left of the view.
            const bool due = x > width - 10.0f || (x < 0.0f && previousPlayTick > playTick);
            if (due) {
                // The latch allows one flip per crossing; it clears once the play head is back
                // inside.
                if (!pageFlipLatch) {
                    scrollTargetTick = player->getDisplayTick();
                    scrollAnchorFraction = 0.0f;
                    scrollAnimActive = true;
                }
                pageFlipLatch = true;
            } else {
                pageFlipLatch = false;
            }
        }
    } else {
        pageFlipLatch = false;
    }
    previousPlayTick = playTick;

    // Scroll animation.
    const bool timelineDragging = player != nullptr && player->isTimelineDraging();
    // The wheel, panning, scroll-bar dragging or timeline dragging stops the animation.
    if (wheelThisTick || isPanning() || scrollBarDragging || timelineDragging || !scrollAnimActive) {
        scrollAnimActive = false;
    } else {
        const auto target =
            static_cast<float>(-(zoom.x * scrollTargetTick - static_cast<double>(scrollAnchorFraction * width)));
        const float d = target - offset.x;
        // Each tick covers seconds × 10 of the remaining distance, capped at the whole: a 16 ms
        // frame covers 16 %. A distance under 1e-4 snaps to the target.
        const float x = d * d < 1e-8f ? target : offset.x + std::clamp(seconds * 10.0f, 0.0f, 1.0f) * d;
        setOffset(Orv::SVec2(x, offset.y));
        invalidate(Orv::EInvalidFlag::Paint, false);
        // At the content's left end only when the target lies beyond it: a first step of no time (the
        // application's frames after a timer reset take 0 s) leaves a view at the start where it was.
        if (std::fabs(offset.x - target) <= 2.0f || (offset.x == 0.0f && target > 0.0f)) {
            scrollAnimActive = false;
        }
    }

    // Auto-follow.
    if (following && playing && !isPanning() && !scrollBarDragging && !timelineDragging) {
        // Follow keeps the play head a quarter of the way across, easing from followStartX over
        // 0.5 s and then pinning to the target.
        const float target = -(playTick * zoom.x - width * 0.25f);
        followEaseTime += seconds;
        float x = target;
        if (followEaseTime < 0.5f) {
            x = followStartX + (target - followStartX) * EaseOutCubic(2.0f * followEaseTime);
        } else {
            scrollAnimActive = false;
        }
        setOffset(Orv::SVec2(x, offset.y));
        invalidate(Orv::EInvalidFlag::Paint, false);
    } else {
        // Outside follow, the start point tracks the offset so that the next follow eases from
        // where the view is.
        followStartX = offset.x;
        followEaseTime = 0.0f;
    }

    wheelThisTick = false;
    // The last frames went straight into the window and now the view rests: its picture goes back to the
    // own target, whose pixels the window keeps from then on.
    if (m_last_update == TargetUpdate::Live && usesRenderTarget() && !drawsLive()) {
        invalidate(Orv::EInvalidFlag::Paint, false);
    }
}

} // namespace Qvk
