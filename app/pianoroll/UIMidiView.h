#pragma once

#include "app/pianoroll/UICanvas.h"
#include "orvcore/geometry/SRect.h"
#include "orvcore/geometry/SRectF.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Orv {
class SResourceManager;
} // namespace Orv

namespace Qvk {

class Channel;
class Editor;
class NoteIndexCache;
class PianoRollPanel;
class Player;

// The piano roll: the open project's notes as bars on a grid of ticks (x, one content unit per tick) against
// key rows (y, `getRowHeight` units per shown key, key 127 on top), with the keyboard column on the left, the
// bar, beat and sub-beat lines, the loop area, the time markers, the play cursor and the notes being
// recorded. The wheel scrolls, Left Shift + wheel zooms the rows, Left Control + wheel the time. While
// playing it keeps the cursor in sight. The drawing hooks are overridden by the editing and stylised views.
// Reads the project, editor and player on every render and keeps no note data but a per-track index of
// the notes' times.
//
// With its own render target the picture is drawn there and copied into the window. A scroll by whole pixels with
// nothing else changed moves the target's pixels and draws only what came into view and what stays in place on the
// view (the band above the rows, the keyboard column, the strip along the bottom). A paint that no tick of its frame
// prepared draws the whole target, and while something moves by itself (the song playing, a key or an erased note
// fading) frames are painted straight into the window. GUI thread.
class UIMidiView : public UICanvas {
    ORV_REFLECT_BODY(UIMidiView);

public:
    class ConstructArgs;

    // One grid line: kind 0 bar, 1 beat, 2 sub-beat; bar numbers from 1 for bar lines, 0 otherwise.
    struct Grid {
        int32_t kind = 0;
        uint32_t tick = 0;
        int32_t barNumber = 0;
    };
    // A note prepared for drawing, in content units.
    struct RenderNote {
        Track::NoteEvent* note = nullptr;
        Orv::SVec2 position;
        Orv::SVec2 size;
    };
    // What the grid is built from: the song's metre and the view's horizontal mapping.
    struct GridInput {
        int32_t ppq = 96;
        int32_t beatsPerBar = 4;
        int32_t beatNoteType = 4;                         // a note value as steps per whole note
        int32_t stepNoteType = 4;                         // the sub-beat step, likewise
        float zoomX = 1.0f;                               // pixels per tick
        float originX = 0.0f;                             // view x of tick 0
        float viewWidth = 0.0f;                           // pixels
        const Project::TimeMarker* firstMarker = nullptr; // in tick order
    };
    // At most this many lines a frame, whatever the metre and zoom.
    static constexpr size_t MaxGridLines = 16384;

    UIMidiView();
    UIMidiView(const UIMidiView&) = delete;
    UIMidiView& operator=(const UIMidiView&) = delete;
    ~UIMidiView() override;
    static ConstructArgs MakeConstructArgs();

    // The bar, beat and sub-beat lines from the first bar in view to the first bar past its right edge.
    static void BuildGrid(const GridInput& input, std::vector<Grid>& out);
    // Ticks of a note value of `noteType` steps per whole note at `ppq`, in 32 bits and at least 1.
    static int32_t NoteTicks(int32_t ppq, int32_t noteType);
    // The zoom after a wheel step of `delta` notches: Left Shift zooms y within 0.1..2, else Left Control
    // zooms x within 0.01..10. False when neither applies (the wheel then scrolls).
    static bool WheelZoom(Orv::SVec2 zoom, float delta, bool shift, bool control, Orv::SVec2& result);

    float getVerticalMargin() const { return margin + 7.0f; }
    bool isVerticallyScrollable();
    void centerOnVisibleKeys();
    int getDisplayTranspose() const;
    // The negated display transpose of the piano roll, as its last frame saw it (0 without one): what the
    // live MIDI input adds to its keys. Any thread.
    static int LiveInputTranspose();
    bool isTransposed() const;
    void scrollToPlayCursor(bool force, float anchorFraction);
    bool getNoteRect(const Channel* channel, const Track::NoteEvent* note, Orv::SVec2& position, Orv::SVec2& size,
                     bool positionOnly);
    void buildGrid(std::vector<Grid>& out);
    void collectRenderNotes(const Track& track, std::vector<RenderNote>& normal, std::vector<RenderNote>& issues);
    static Orv::SColorF markerColour(const Project::TimeMarker& marker);

    PianoRollPanel* getMidiPanel() const { return midiPanel; }
    // The panel's edit track, or the editor's without a panel.
    Track* getEditTrack() const;
    bool showsAllKeys() const;
    bool isScrollAnimActive() const { return scrollAnimActive; }
    float getPlayTick() const { return playTick; }
    // How many rectangles the last render sent for notes (merged runs count once), and how many notes.
    size_t getLastNoteShapes() const { return m_last_note_shapes; }
    size_t getLastNotesInView() const { return m_last_notes_in_view; }
    // Off: every note is drawn on its own (for comparing pictures).
    void setMergeNarrowNotes(bool on) { m_merge_notes = on; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

    // What the last redraw of the own target did: nothing (the target was the picture already), drew it whole,
    // moved its pixels and drew the rest, drew only around the pointer marks; or the frame went straight into
    // the window.
    enum class TargetUpdate { None, Whole, Moved, Marks, Live };
    TargetUpdate getLastTargetUpdate() const { return m_last_update; }
    // Brings the own target up to date: by moving its pixels when only the offset changed, else whole.
    void redraw() override;

    bool scrollBarDragging = false; // the panel's scroll bar drags its thumb
    float lastTickDelta = 0.0f;     // seconds
    bool scrollAnimActive = false;
    float scrollAnchorFraction = 0.4f; // of the view width from the left
    double scrollTargetTick = 0.0;
    float followEaseTime = 0.0f; // seconds
    float followStartX = 0.0f;
    bool wheelThisTick = false;
    float firstShownRowTop = 0.0f;
    float lastShownRowBottom = 0.0f;
    float pizzicatoMarkWidth = 10.0f; // pixels
    float keyboardGap = 12.0f;        // pixels
    float keyboardExtraWidth = 4.0f;  // pixels
    bool squarePizzicatoMarks = false;
    float margin = 15.0f; // pixels; the vertical margin is margin + 7
    Orv::SVec2 playHeadSize = Orv::SVec2(10.0f, 20.0f);
    Orv::SVec2 loopHandleSize = Orv::SVec2(5.0f, 5.0f);
    float markerFlagHeight = 10.0f;
    float markerFlagPadding = 4.0f;
    PianoRollPanel* midiPanel = nullptr;
    bool leftButtonDown = false;
    bool rightButtonDown = false;
    float playTick = 0.0f;
    bool pageFlipLatch = false;
    float previousPlayTick = 0.0f;

protected:
    // A hash of the values a picture is drawn from beside the offset, zoom and size, taken when the target is
    // drawn: a frame whose values differ draws the target whole instead of moving its pixels.
    class DrawnStamp {
    public:
        template <typename T> void add(const T& value) {
            static_assert(std::is_trivially_copyable_v<T>);
            unsigned char bytes[sizeof(T)];
            std::memcpy(bytes, &value, sizeof(T));
            for (unsigned char byte : bytes) {
                m_value = (m_value ^ byte) * 1099511628211ull;
            }
        }
        uint64_t value() const { return m_value; }

    private:
        uint64_t m_value = 14695981039346656037ull;
    };
    virtual void stampDrawnState(DrawnStamp& stamp);
    // What follows the pointer on the picture: a line across the rows at a tick, and a key whose cap is lit (-1 for
    // none). A frame in which only these changed draws only around their old and new places.
    struct PointerMarks {
        bool line = false;
        float lineTick = 0.0f;
        int32_t litKey = -1;
        bool operator==(const PointerMarks& other) const {
            return line == other.line && lineTick == other.lineTick && litKey == other.litKey;
        }
    };
    virtual PointerMarks pointerMarks();
    // Whether frames are painted straight into the window: something on the view moves by itself.
    virtual bool drawsLive();
    // Asks for a paint for a change that the drawn state tells (the stamp or the pointer marks): the paint brings
    // the own target up to date only where needed. When only the pointer marks moved from what the window shows,
    // only their old and new places are repainted in the window; otherwise the whole box.
    void repaintChanged();

    virtual float getRowHeight();
    virtual float getKeyboardWidth();
    virtual void afterRender();
    virtual void drawNote(Track::NoteEvent* note, Orv::SVec2 position, Orv::SVec2 size, bool dimmed);
    virtual void beginRows(float totalHeight);
    virtual void drawKeyRow(int key, bool isBlack, float rowTop, float rowHeight, int edge, bool octaveStart,
                            bool outOfRange);
    virtual void drawGridLine(int32_t kind, float tick);
    virtual void drawKeyRowOverlay(int key, float rowTop, float rowHeight);
    virtual void drawKey(int key, int kind, Orv::SVec2 position, Orv::SVec2 size, bool localOctave, int octaveBase);
    virtual void drawKeyboardBackground(Orv::SVec2 position, Orv::SVec2 size);
    virtual void drawPlayLine(float tick);
    virtual void drawPlayHead(float tick, float bandBottom, Orv::SVec2 size);
    virtual void afterMarkers();
    virtual void afterKeyboard(float totalHeight);
    virtual bool queryEditFlag();
    virtual bool isMarkerHighlighted(const Project::TimeMarker* marker);
    // Notes whose keys give the same value look the same when drawn, so that narrow notes next to each
    // other on one row may be drawn as one rectangle; ~0u: this note is always drawn on its own.
    virtual uint32_t noteLookKey(const Track::NoteEvent* note, bool dimmed);
    // Whether notes of that look are see-through, so that overlapping ones darken where they overlap.
    virtual bool noteLookIsTranslucent(uint32_t look);

    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onTick(float seconds) override;
    void onPaint(Orv::SGraphics* painter) override;
    Orv::SEventReply onMouseWheel(const Orv::SPointerEvent& event) override;
    void onRender() override;
    Orv::SVec2 getContentSize() override;
    float getExtraVerticalRange() override;
    Orv::SVec2 getCenterOffset() override;

    void drawKeyboard();
    void drawNoteNames(const std::vector<RenderNote>& notes);
    Channel* getEditChannel() const;
    // A laid-out single-line text, kept across frames per (text, size, colour) while the layout scale
    // stays; its size in view pixels.
    Orv::STextBlock* text(const Orv::U8String& value, uint16_t fontSize, Orv::SColor color, Orv::SVec2& pixels);

private:
    struct TextCache;
    class NoteBatch;
    // The pixel columns that narrow notes of one look touch on one row.
    struct Coverage {
        Track::NoteEvent* note = nullptr; // the first of them, which the run is drawn as
        uint32_t look = 0;
        float y = 0.0f;
        float height = 0.0f;
        uint8_t most = 0;            // the largest count
        std::vector<uint8_t> counts; // notes touching each column, from view x -1
    };

    // What one frame's drawing steps share, read once at its start.
    struct Frame {
        Orv::SGraphics* graphics = nullptr;
        Track* editTrack = nullptr;
        Channel* channel = nullptr;
        Editor* editor = nullptr;
        Project* project = nullptr;
        Player* player = nullptr;
        const Orv::SResourceManager* resources = nullptr;
        Orv::SVec2 view;
        bool allKeys = false;
        int transpose = 0;
        float rowHeight = 0.0f;
        float contentHeight = 0.0f;
        bool overflow = false; // the rows are taller than the view: the keyboard goes under the band
        float viewLeft = 0.0f;
        float viewRight = 0.0f;
        Orv::SVec2 viewTopLeft;
        float band = 0.0f; // the content y of the band's lower edge
        uint32_t loopStart = 0;
        uint32_t loopEnd = 0;
    };

    // What the own target holds.
    struct Drawn {
        bool valid = false;
        Orv::SVec2 offset;
        Orv::SVec2 zoom;
        Orv::SVec2 size; // layout units
        Orv::SVec2 centerOffset;
        Orv::SVec2 contentSize;
        float scale = 0.0f;
        unsigned width = 0; // target pixels
        unsigned height = 0;
        uint64_t stamp = 0;
        PointerMarks marks;
    };
    Drawn drawnNow();
    // Whether the two pictures differ at most in the pointer marks.
    static bool SameBesideMarks(const Drawn& a, const Drawn& b);
    // Where a change of the pointer marks from `from` to `to` shows on the target, in its pixels: columns across the
    // target (left, right) and spots. Unclipped.
    void markParts(const PointerMarks& from, const PointerMarks& to, std::vector<std::pair<int32_t, int32_t>>& columns,
                   std::vector<Orv::SRect>& spots);
    // After a paint brought the target up to date: what the window shows of the view once the frame is done.
    void noteShown();
    void redrawWhole();
    // Moves the target's pixels by the offset's change and draws what came into view, what stays in place and the
    // pointer marks that moved; false, with nothing done, when the target cannot become the picture that way.
    bool updateTarget();

    // onRender's steps, in their order.
    void drawKeyRows(const Frame& frame);
    void drawGrid();
    void drawRowOverlays(const Frame& frame);
    void drawLoopArea(const Frame& frame);
    void drawMarkerLinesAndComments(const Frame& frame);
    void drawAllNotes(const Frame& frame);
    void drawRecordingNotes(const Frame& frame);
    void drawKeyboardUnderBand(const Frame& frame);
    void drawBarNumbers(const Frame& frame);
    void drawLoopHandles(const Frame& frame);
    void drawMarkerFlags(const Frame& frame);
    void drawKeyboardOnTop(const Frame& frame);
    void drawNotes(const std::vector<RenderNote>& notes, bool dimmed, bool keepOverlapped);
    // Asks for a repaint of only what moved since the last frame: the play cursor's column (always while
    // playing), the keyboard rows whose keys changed their glow, and the notes that began or stopped sounding
    // or flash (their light included).
    void invalidatePlayingParts(bool playing);
    // Whether the part of the view being drawn reaches the keyboard column.
    bool keyboardInPart();

    // A note that sounded or flashed in the last frame, as drawn then; the note is only compared, never read.
    struct LitNote {
        const Track::NoteEvent* note = nullptr;
        float anim = 0.0f; // its animation time, 1 and more counted as 1
        bool sounding = false;
        Orv::SRectF rect; // layout units, its light included
    };

    std::unique_ptr<TextCache> m_texts;
    std::unique_ptr<NoteIndexCache> m_indexes;
    std::vector<Grid> m_grid;
    std::vector<RenderNote> m_normal;
    std::vector<RenderNote> m_issues;
    std::vector<RenderNote> m_other_issues; // the other tracks' issue notes, drawn after the selected tracks
    std::vector<Track::NoteEvent*> m_found;
    std::vector<Coverage> m_coverage;
    std::vector<LitNote> m_lit_notes; // by note
    std::vector<LitNote> m_lit_scratch;
    std::array<float, 128> m_shown_key_glow{};
    float m_cursor_view_x = std::numeric_limits<float>::quiet_NaN(); // as last asked for; NaN before that
    size_t m_last_note_shapes = 0;
    size_t m_last_notes_in_view = 0;
    bool m_merge_notes = true;
    Drawn m_drawn;
    // What the window shows of the view throughout its box, where known: invalid after a paint that may have left
    // parts of the window with an older picture. Its marks are those asked for by the last narrow repaint.
    Drawn m_shown;
    TargetUpdate m_last_update = TargetUpdate::None;
    bool m_fresh = false; // the target was brought up to date in this frame's tick
    bool m_told = false;  // the paint asked for is for a change the drawn state tells
    // The other target and its graphics: a scroll copies the picture's pixels across and draws the rest there, and the
    // two change places. Owned.
    Orv::SRenderTarget* m_spare = nullptr;
    Orv::SGraphics* m_spare_graphics = nullptr;
    // Notes outside this part of the view are not drawn, nor the keyboard left of it (layout units).
    float m_rows_top = -1e30f;
    float m_rows_bottom = 1e30f;
    float m_columns_left = -1e30f;
    float m_columns_right = 1e30f;
};

class UIMidiView::ConstructArgs : public UICanvas::ConstructArgs {
public:
    PianoRollPanel* midiPanel = nullptr;
};

} // namespace Qvk
