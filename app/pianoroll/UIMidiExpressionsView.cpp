/*
 * Draws a velocity lane under the piano roll and lets a left drag set note velocities. Each tick
 * compares a Source snapshot of the roll's horizontal mapping, edit track and edit serial with the
 * one taken at the last render, and repaints when they differ. The render borrows the roll's zoom,
 * offset and grid, collects the visible notes through a cached index, and draws unselected stems
 * before selected ones. A press starts a drag that writes velocities straight into the notes under
 * the player lock and keeps each note's old value in dragEdits. The release restores the old
 * values and submits one CMD_MoveNote; cancelDrag, run on removal or on a non-modifier key, only
 * restores them.
 */
#include "app/pianoroll/UIMidiExpressionsView.h"

#include "app/pianoroll/NoteIndex.h"
#include "app/pianoroll/PianoRollPanel.h"
#include "app/pianoroll/UIMidiView.h"
#include "app/services/AppHost.h"
#include "app/services/QvkColorChart.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvcore/input/SKey.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/EInvalidFlag.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/widget/SEventReply.h"
#include "orvgui/widget/SKeyboardEvent.h"
#include "orvgui/widget/SPointerEvent.h"
#include "qvkeditor/commands/CMD_MoveNote.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/QvkEditorUtil.h"

#include <algorithm>
#include <cmath>

namespace Qvk {

// Registers the class for reflection with UICanvas as its base and no reflected fields.
ORV_REFLECT_CLASS_RECORD(UIMidiExpressionsView, UICanvas);
ORV_REFLECT_FIELDS(UIMidiExpressionsView) {}

namespace {

// Builds a reply marked handled. A non-null capture is used by onMouseDown so the drag's moves and
// release reach this view.
Orv::SEventReply HandledBy(Orv::SControlWidget* capture = nullptr) {
    Orv::SEventReply reply;
    reply.m_handled = true;
    reply.m_capture = capture;
    return reply;
}

// Lists the keys that must not cancel a drag in onKeyDown: Menu, left and right Shift, Control and
// Alt, and the raw key values 16 and 17.
bool IsModifier(Orv::SKey key) {
    using Orv::SKey;
    return key == SKey(16) || key == SKey(17) || key == SKey::Menu || key == SKey::LeftShift ||
           key == SKey::RightShift || key == SKey::LeftControl || key == SKey::RightControl || key == SKey::LeftAlt ||
           key == SKey::RightAlt;
}

// The notes of one track by start tick (equal ticks in event order), for the drag's question "which notes
// start last before this tick" without walking the track on every pointer move. Rebuilt when the track's
// times version moves; velocity changes leave it valid.
class StartOrder {
public:
    // Returns at once when the same track with the same times version was ordered last. Otherwise
    // it rebuilds from scratch, so a different track or any timing change costs one sort of the
    // track's notes.
    void update(const Track& track) {
        if (&track == m_track && track.getTimesVersion() == m_version) {
            return;
        }
        m_track = &track;
        m_version = track.getTimesVersion();
        m_notes.clear();
        // Only note events are kept, so other event types never become drag targets.
        for (Track::Event* event : track.getEvents()) {
            if (event->getType() == Track::Event::Type::Note) {
                m_notes.push_back(static_cast<Track::NoteEvent*>(event));
            }
        }
        // The events come in id order: a stable sort keeps it among equal ticks.
        std::stable_sort(m_notes.begin(), m_notes.end(), [](const Track::NoteEvent* a, const Track::NoteEvent* b) {
            return a->getTick() < b->getTick();
        });
    }
    // The notes starting at the latest tick below `tick`: [first, last) of the order.
    void latestBefore(double tick, size_t& first, size_t& last) const {
        // Binary search over the tick-sorted list: last is the index of the first note at or after
        // `tick`.
        last = static_cast<size_t>(
            std::partition_point(m_notes.begin(), m_notes.end(),
                                 [tick](const Track::NoteEvent* note) { return note->getTick() < tick; }) -
            m_notes.begin());
        first = last;
        if (last == 0) {
            return;
        }
        const uint32_t latest = m_notes[last - 1]->getTick();
        // Walks back over the run of notes with equal ticks. For example, ticks 0, 480, 480, 960
        // with tick 900 give last 3 and first 1. With no note before `tick`, the range is empty at
        // 0.
        while (first > 0 && m_notes[first - 1]->getTick() == latest) {
            --first;
        }
    }
    // Does no bounds check: i must lie in a range returned by latestBefore since the last update.
    Track::NoteEvent* at(size_t i) const { return m_notes[i]; }

private:
    // Compared only by address to detect a different track; update never dereferences it.
    const Track* m_track = nullptr;
    uint64_t m_version = 0;
    std::vector<Track::NoteEvent*> m_notes;
};

} // namespace

// Holds buffers reused across renders and drag moves, so their capacity survives from frame to
// frame. index and starts also keep per-track data between calls.
struct UIMidiExpressionsView::Scratch {
    struct LaneNote {
        float x = 0.0f; // the note's tick
        Track::NoteEvent* note = nullptr;
    };
    NoteIndexCache index;
    StartOrder starts;
    std::vector<UIMidiView::Grid> grid;
    std::vector<Track::NoteEvent*> found;
    std::vector<LaneNote> selected;
    std::vector<LaneNote> others;
    std::vector<Track::NoteEvent*> targets;
};

UIMidiExpressionsView::UIMidiExpressionsView() : m_scratch(std::make_unique<Scratch>()) {}

// Defined here because Scratch is complete only in this file, which the unique_ptr's deleter
// needs.
UIMidiExpressionsView::~UIMidiExpressionsView() = default;

UIMidiExpressionsView::ConstructArgs UIMidiExpressionsView::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    args.useRenderTarget = false;
    return args;
}

// Like MakeConstructArgs, this turns off the render target; the two construction paths must stay
// in step.
Orv::SAbstractConstructArgs* UIMidiExpressionsView::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    args->useRenderTarget = false;
    return args;
}

void UIMidiExpressionsView::onConstruct(Orv::SAbstractConstructArgs* args) {
    UICanvas::onConstruct(args);
    // midiPanel is taken only from this class's own args. With other args it stays null, and
    // midiView() then returns null.
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        midiPanel = own->midiPanel;
    }
}

void UIMidiExpressionsView::onRemoveFromParent() {
    // A running drag is cancelled, restoring its notes' old velocities, before the base detaches
    // the view.
    cancelDrag();
    UICanvas::onRemoveFromParent();
}

UIMidiView* UIMidiExpressionsView::midiView() const {
    return midiPanel != nullptr ? midiPanel->getMidiView() : nullptr;
}

// Maps velocity 1 to y 0 and velocity 0 to the bottom row, height - 1. For example, 0.5 in a
// 101-pixel lane gives y 50.
float UIMidiExpressionsView::VelocityToY(float velocity, float height) {
    return (height - 1.0f) - velocity * (height - 1.0f);
}

float UIMidiExpressionsView::YToVelocity(float y, float height) {
    // The inverse of VelocityToY, so that a press on the top row gives 1 and one on the bottom row 0.
    if (!(height > 1.0f)) {
        return y <= 0.0f ? 1.0f : 0.0f;
    }
    // For example, y 25 in a 101-pixel lane gives 0.75. Presses above or below the lane clamp to 1
    // or 0.
    return std::clamp(1.0f - y / (height - 1.0f), 0.0f, 1.0f);
}

// The width matches the roll's content width so columns line up; the height is the lane's own view
// height.
Orv::SVec2 UIMidiExpressionsView::getContentSize() {
    const UIMidiView* view = midiView();
    return Orv::SVec2(view != nullptr ? view->getContentSizeField().x : 0.0f, getViewSize().y);
}

Orv::SVec2 UIMidiExpressionsView::getCenterOffset() {
    const UIMidiView* view = midiView();
    return Orv::SVec2(view != nullptr ? view->centerOffset.x : 0.0f, 0.0f);
}

// Without a roll or an editor, the matching fields keep their defaults, which still compare equal
// from tick to tick.
UIMidiExpressionsView::Source UIMidiExpressionsView::currentSource() const {
    Source source;
    if (const UIMidiView* view = midiView()) {
        source.offset = view->offset.x;
        source.zoom = view->zoom.x;
        source.center = view->centerOffset.x;
        source.track = view->getEditTrack();
    }
    if (const Editor* editor = AppHost::Get().getEditor()) {
        source.edits = editor->getEditSerial();
    }
    return source;
}

void UIMidiExpressionsView::onTick(float seconds) {
    UICanvas::onTick(seconds);
    // Repaints only when the snapshot differs from the one taken at the last render.
    if (!(currentSource() == m_drawn_source)) {
        invalidate(Orv::EInvalidFlag::Paint, false);
    }
}

void UIMidiExpressionsView::onRender() {
    // Recorded before any early return, so a render that draws nothing still counts as drawn for
    // this source and onTick stops asking.
    m_drawn_source = currentSource();
    m_last_stems = 0;
    UIMidiView* view = midiView();
    Orv::SGraphics* g = graphics();
    if (view == nullptr || g == nullptr) {
        return;
    }
    // The roll's horizontal mapping; the lane's own clamp holds the vertical offset at 0. Set without
    // asking for a new layout: this runs inside the paint.
    zoom = Orv::SVec2(view->zoom.x, 1.0f);
    Orv::SVec2 scroll = view->offset;
    clampOffset(scroll);
    offset = scroll;

    const float height = getViewSize().y;
    Scratch& s = *m_scratch;
    s.grid.clear();
    // Uses the roll's own grid, so the lines fall on the same ticks as the roll's.
    view->buildGrid(s.grid);
    for (const UIMidiView::Grid& line : s.grid) {
        const float alpha = line.kind == 0 ? 0.3f : (line.kind == 1 ? 0.1f : 0.05f);
        const auto tick = static_cast<float>(line.tick);
        drawLine(Orv::SColorF(1.0f, 1.0f, 1.0f, alpha), 1.0f, Orv::SVec3(tick, 0.0f, 0.0f),
                 Orv::SVec3(tick, height, 0.0f));
    }

    const float left = mapFromView(Orv::SVec2(0.0f, 0.0f)).x;
    const float right = mapFromView(Orv::SVec2(getViewSize().x, 0.0f)).x;
    // midiPanel cannot be null here, since midiView() returned a view through it.
    Track* track = midiPanel->getEditTrack();
    const Channel* channel = track != nullptr ? track->getChannel() : nullptr;
    if (channel == nullptr) {
        return;
    }
    s.found.clear();
    s.selected.clear();
    s.others.clear();
    // Candidates come from the cached index for the visible tick range; the loop below still
    // checks each note's extent.
    s.index.get(*track).query(static_cast<double>(left), static_cast<double>(right), s.found);
    s.index.retainUsed();
    for (Track::NoteEvent* note : s.found) {
        Orv::SVec2 position;
        Orv::SVec2 size;
        if (!view->getNoteRect(channel, note, position, size, true)) {
            continue; // a key without a row
        }
        const auto tick = static_cast<float>(note->getTick());
        // A note is kept when its span touches the view: it ends at or after left and starts
        // before right.
        if (!(left <= tick + static_cast<float>(note->getLength()) && tick < right)) {
            continue;
        }
        (note->isSelected() ? s.selected : s.others).push_back(Scratch::LaneNote{position.x, note});
    }

    // Alignment snaps the stems to pixels, which makes them jitter while the view scrolls with the play line.
    const Player* player = AppHost::Get().getPlayer();
    const bool following = midiPanel->autoFollow && player != nullptr && player->isPlaying();
    // The previous alignment setting is saved and restored after the stems, so later drawing keeps
    // it.
    const bool savedAlignment = g->isAutoPixelAlignment();
    g->setAutoPixelAlignment(!following);
    // Unselected stems are drawn first so the selected ones are painted over them.
    for (const Scratch::LaneNote& entry : s.others) {
        drawNoteValue(entry.note, entry.x);
    }
    for (const Scratch::LaneNote& entry : s.selected) {
        drawNoteValue(entry.note, entry.x);
    }
    g->setAutoPixelAlignment(savedAlignment);
    // Counts the stems drawn, read by getLastStems; the early returns leave it at 0.
    m_last_stems = s.others.size() + s.selected.size();
}

void UIMidiExpressionsView::drawNoteValue(Track::NoteEvent* note, float x) {
    const float height = getViewSize().y;
    const float y = VelocityToY(note->getVelocity(), height);
    Orv::SColorF colour;
    // Selected stems take the chart's selected-border colour, or white with no chart in use.
    // Others take their track's colour at 0.7 alpha, with colour id 7 for a note without a track.
    if (note->isSelected()) {
        Orv::SColorChart* chart = Orv::SColorChart::GetInUse();
        colour = chart != nullptr
                     ? Orv::SColorChart::DeRef(chart->getColorRefFromName("MidiEditor.NoteSelectedBorderColor"))
                     : Orv::SColorF::White;
    } else {
        colour = GetTrackColor(note->getTrack() != nullptr ? note->getTrack()->getColorId() : 7);
        colour.a = 0.7f;
    }
    // Pizzicato and zero-length notes get only the stem. Other notes also get a 1-wide line from
    // the stem top along the note's length.
    if (!QvkEditorUtil::IsPizzicatoNote(note) && note->getLength() > 0) {
        drawLine(colour, 1.0f, Orv::SVec3(x + static_cast<float>(note->getLength()), y, 0.0f), Orv::SVec3(x, y, 0.0f));
    }
    // The 3-wide stem runs from the velocity's height down to the lane's bottom edge.
    drawLine(colour, 3.0f, Orv::SVec3(x, y, 0.0f), Orv::SVec3(x, height, 0.0f));
}

void UIMidiExpressionsView::collectTargets(const Track& track, float tick, std::vector<Track::NoteEvent*>& out) {
    // out is cleared first; the start order is rebuilt only when the track or its timing changed.
    out.clear();
    Scratch& s = *m_scratch;
    s.starts.update(track);
    size_t first = 0;
    size_t last = 0;
    s.starts.latestBefore(static_cast<double>(tick), first, last);
    // With any selection, only the selected notes of the tick group are targets, possibly none;
    // without one, every note of the group is.
    const bool anySelected =
        AppHost::Get().getEditor() != nullptr && AppHost::Get().getEditor()->getSelectedNotes().size() > 0;
    for (size_t i = first; i < last; ++i) {
        Track::NoteEvent* note = s.starts.at(i);
        if (!anySelected || note->isSelected()) {
            out.push_back(note);
        }
    }
}

bool UIMidiExpressionsView::IsLive(const Track::NoteEvent* note, const DragEdit& edit) {
    // Looked up by ids: a note that left the project may be freed already.
    const Project* project = AppHost::Get().getProject();
    const Track* track = project != nullptr ? project->getTrack(edit.trackId) : nullptr;
    // The note counts as live only when the track with the recorded id still returns this exact
    // pointer for the recorded event id. A negative event id never matches.
    return track != nullptr && edit.eventId >= 0 && track->getEvent(static_cast<uint32_t>(edit.eventId)) == note;
}

Orv::SEventReply UIMidiExpressionsView::onMouseDown(const Orv::SPointerEvent& event) {
    // No panning here: the lane follows the roll.
    if (event.m_button != Orv::EMouseButton::Left) {
        return HandledBy();
    }
    dragging = true;
    // Entries from an earlier drag are dropped, so the before-values come from this drag's start.
    dragEdits.clear();
    // The press itself already sets velocities, handled as a first move.
    onMouseMove(event);
    return HandledBy(this);
}

Orv::SEventReply UIMidiExpressionsView::onMouseMove(const Orv::SPointerEvent& event) {
    UICanvas::onMouseMove(event);
    UIMidiView* view = midiView();
    Track* track = midiPanel != nullptr ? midiPanel->getEditTrack() : nullptr;
    if (!dragging || view == nullptr || track == nullptr) {
        return HandledBy();
    }
    // The lane's columns are the roll's: the roll's mapping gives the tick under the pointer.
    const float tick = view->mapFromView(event.m_position).x;
    std::vector<Track::NoteEvent*>& targets = m_scratch->targets;
    collectTargets(*track, tick, targets);
    // The velocity comes from the pointer's y in the lane, clamped to 0..1 even when the pointer
    // leaves the lane.
    const float value = YToVelocity(event.m_position.y, getViewSize().y);
    if (!targets.empty()) {
        const PlayerLock lock(AppHost::Get().getPlayer());
        for (Track::NoteEvent* note : targets) {
            const Track* owner = note->getTrack();
            // try_emplace keeps the first before-value, so a note reached by several moves
            // restores to its velocity at the drag's start; later moves update only its set value.
            const auto [entry, added] = dragEdits.try_emplace(
                note, DragEdit{note->getVelocity(), value, owner != nullptr ? owner->getId() : 0u, note->getId()});
            if (!added) {
                entry->second.set = value;
            }
            note->setVelocity(value);
        }
        drawingVelocity = value;
        // The roll is invalidated as well, since these notes changed.
        view->invalidate(Orv::EInvalidFlag::Paint, false);
    }
    invalidate(Orv::EInvalidFlag::Paint, false);
    return HandledBy();
}

Orv::SEventReply UIMidiExpressionsView::onMouseUp(const Orv::SPointerEvent& /*event*/) {
    Orv::SEventReply reply = HandledBy();
    reply.m_release_capture = true;
    // Only the release that ends a drag commits it: a lone release of another button finds the entries of a
    // drag that was committed already.
    const bool wasDragging = dragging;
    dragging = false;
    if (!wasDragging || dragEdits.empty()) {
        return reply;
    }
    Orv::SArray<CMD_MoveNote::MoveInfo> moves;
    {
        const PlayerLock lock(AppHost::Get().getPlayer());
        // Notes removed since the drag started are skipped through the id lookup, before any of
        // their fields are read.
        for (const auto& [note, edit] : dragEdits) {
            if (!IsLive(note, edit)) {
                continue;
            }
            // The command records the velocity it finds as the one to undo to.
            note->setVelocity(edit.before);
            CMD_MoveNote::MoveInfo move;
            move.note = note;
            move.data = note->toRawData();
            // The raw data is the note's own, with only the velocity replaced by the drag's last
            // value.
            move.data.velocity = edit.set;
            moves.append(move);
        }
    }
    dragEdits.clear();
    // No command runs when every touched note is gone or there is no editor; live notes then keep
    // their restored before-velocities.
    if (AppHost::Get().getEditor() != nullptr && moves.size() > 0) {
        AppHost::Get().getEditor()->executeCommandPtr(new CMD_MoveNote(moves), true);
    }
    if (UIMidiView* view = midiView()) {
        view->invalidate(Orv::EInvalidFlag::Paint, false);
    }
    invalidate(Orv::EInvalidFlag::Paint, false);
    return reply;
}

void UIMidiExpressionsView::cancelDrag() {
    // Nothing happens while no drag runs; dragEdits is left as it is.
    if (!dragging) {
        return;
    }
    {
        const PlayerLock lock(AppHost::Get().getPlayer());
        for (const auto& [note, edit] : dragEdits) {
            if (IsLive(note, edit)) {
                note->setVelocity(edit.before);
            }
        }
    }
    dragEdits.clear();
    dragging = false;
    if (UIMidiView* view = midiView()) {
        view->invalidate(Orv::EInvalidFlag::Paint, false);
    }
    invalidate(Orv::EInvalidFlag::Paint, false);
}

Orv::SEventReply UIMidiExpressionsView::onKeyDown(const Orv::SKeyboardEvent& event) {
    // Any key but a modifier may run a command (undo, delete ...) that removes a note the drag holds.
    if (dragging && !IsModifier(event.m_key)) {
        cancelDrag();
    }
    return UICanvas::onKeyDown(event);
}

} // namespace Qvk
