/*
 * Turns pointer and key input on the piano-roll view into edits of the open project. Each press or
 * move first maps the pointer to content units and classifies it with hitTest into the keyboard
 * strip, the time band above the rows, or the note rows, and records the result in `hit`. A left
 * press then starts at most one gesture: moving or resizing a note, drawing a new one, scaling a
 * group, a box selection, or dragging a marker, loop handle or the play position. Moves change
 * notes and markers directly under the player's lock. A release puts the press state back and runs
 * an undoable command that holds the final state. cancelGesture, which runs on a non-modifier key
 * and on removal, puts the press state back and issues no command.
 */
#include "app/pianoroll/UIEditMidiView.h"

#include "app/pianoroll/EditViewWindows.h"
#include "app/pianoroll/KeyNoteIndex.h"
#include "app/pianoroll/KeyRowOffset.h"
#include "app/pianoroll/PianoRollPanel.h"
#include "app/pianoroll/Snapping.h"
#include "app/services/AppHost.h"
#include "app/services/ModifierKeys.h"
#include "app/services/ProgramHost.h"
#include "app/services/QvkColorChart.h"
#include "app/services/UserConfig.h"
#include "orvapp/application/SApplication.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvapp/richtext/STextBlock.h"
#include "orvcore/geometry/SSize.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/menu/SMenu.h"
#include "orvgui/style/EInvalidFlag.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/StyleEnums.h"
#include "orvgui/widget/SEventReply.h"
#include "orvgui/widget/SKeyboardEvent.h"
#include "orvgui/widget/SPointerEvent.h"
#include "qvkeditor/commands/CMD_MoveMarker.h"
#include "qvkeditor/commands/CMD_MoveNote.h"
#include "qvkeditor/commands/CMD_NewNote.h"
#include "qvkeditor/commands/CMD_NoteSelectOperation.h"
#include "qvkeditor/commands/CMD_RemoveNotes.h"
#include "qvkeditor/commands/CMD_TrackSelectOperation.h"
#include "qvkeditor/commands/CMD_UnselectAllNote.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/QvkEditorUtil.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIEditMidiView, UIMidiView);
ORV_REFLECT_FIELDS(UIEditMidiView) {}

namespace {

// Null when no ProgramHost exists, so every preference read through Preference then comes out
// false.
const UserConfig* Preferences() {
    ProgramHost* application = ProgramHost::Get();
    return application != nullptr ? &application->getUserConfig() : nullptr;
}

// A preference, false without an application (tests of the bare view).
template <typename F> bool Preference(F field) {
    const UserConfig* preferences = Preferences();
    return preferences != nullptr && field(*preferences);
}

// Marks the event handled and names `capture` as the reply's capture widget; onMouseDown passes
// the view itself.
Orv::SEventReply Handled(Orv::SControlWidget* capture = nullptr) {
    Orv::SEventReply reply;
    reply.m_handled = true;
    reply.m_capture = capture;
    return reply;
}

// Compares all five raw fields. releaseNoteDrag uses it to decide whether a drag changed the note
// at all, and issues no command when it did not.
bool SameRaw(const Track::RawNoteData& a, const Track::RawNoteData& b) {
    return a.tick == b.tick && a.length == b.length && a.key == b.key && a.velocity == b.velocity && a.spare == b.spare;
}

// Ticks a note covers: pizzicato notes count as 0 long.
uint32_t CoveredLength(const Track::NoteEvent* note) {
    return QvkEditorUtil::IsPizzicatoNote(note) ? 0u : note->getLength();
}

// After direct note edits: the project's order and the player's cursors, still under the player's lock.
void ReorderLocked(Project* project) {
    // Callers hold a PlayerLock around this. The player is rewound even when `project` is null;
    // only the reorder needs a project.
    if (project != nullptr) {
        project->reorder();
    }
    if (Player* player = AppHost::Get().getPlayer()) {
        player->rewind(false);
    }
}

// Takes ownership of `command`: it goes to the editor for execution, or is deleted when no editor
// exists. Callers can therefore always allocate with new and hand the result here.
void Execute(Command* command) {
    if (Editor* editor = AppHost::Get().getEditor()) {
        editor->executeCommandPtr(command, true);
    } else {
        delete command;
    }
}

// An empty list issues no command, so callers may pass the result of a query that found nothing.
void SelectNotes(std::vector<Track::NoteEvent*> notes, CMD_NoteSelectOperation::Type type) {
    if (!notes.empty()) {
        Execute(new CMD_NoteSelectOperation(notes.data(), static_cast<int>(notes.size()), type));
    }
}

// A linear scan over the editor's selected tracks, comparing pointers.
bool IsSelectedTrack(const Editor& editor, const Track* track) {
    for (const Track* selected : editor.getSelectedTracks()) {
        if (selected == track) {
            return true;
        }
    }
    return false;
}

// Whether `note` is still a note of a track of the open project (a pointer kept across a gesture may
// have gone with an undo).
bool IsLiveNote(const Track::NoteEvent* note) {
    // Three checks must all hold: a project is open, the project's track under the note's track id
    // is that same track object, and the track's event under the note's id is this same note
    // object. A note removed by an undo while a gesture held it fails the last check even if a new
    // event now has its id.
    const Project* project = AppHost::Get().getProject();
    const Track* track = note != nullptr ? note->getTrack() : nullptr;
    if (project == nullptr || track == nullptr || project->getTrack(track->getId()) != track) {
        return false;
    }
    return track->getEvent(static_cast<uint32_t>(note->getId())) == note;
}

} // namespace

// `drawTemplate` is the one note object reused for every note being drawn; it is filled at the
// press and copied into a CMD_NewNote at the release. The menus are built here, before onConstruct
// runs.
UIEditMidiView::UIEditMidiView()
    : m_windows(std::make_unique<EditViewWindows>(this)), m_index(std::make_unique<KeyNoteIndexCache>()),
      drawTemplate(std::make_unique<Track::NoteEvent>()) {
    buildMenus();
}

UIEditMidiView::~UIEditMidiView() = default;

// Returns args already set up by construct(), the same way newConstructArgs does for the
// reflection path.
UIEditMidiView::ConstructArgs UIEditMidiView::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIEditMidiView::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// The default drawn length is a quarter note in the project's ticks, clamped at 0 when the project
// reports a negative value. Without a project it is 96. The handle icon and the row texture load
// only when a resource manager is present.
void UIEditMidiView::onConstruct(Orv::SAbstractConstructArgs* args) {
    UIMidiView::onConstruct(args);
    const Project* project = AppHost::Get().getProject();
    lastNoteLength =
        project != nullptr ? static_cast<uint32_t>(std::max<short>(0, project->getNoteTicks(ENoteType::Quarter))) : 96u;
    if (Orv::SResourceManager* resources = resourceManager()) {
        scaleHandleIcon = resources->loadSvg(Orv::U8String("resources/icon_midi_edit_view_scale_notes.svg"));
        toggleRowLight = resources->loadImage(Orv::U8String("resources/texture_light.png"));
    }
}

// The running gesture is undone first, so no note edits, held keys or paused playback outlive the
// view's place in the tree.
void UIEditMidiView::onRemoveFromParent() {
    cancelGesture();
    // The velocity window stays open; the scale and marker windows belong to this view's place.
    if (m_windows != nullptr) {
        m_windows->closeScaleWindow();
        m_windows->closeMarkerWindow();
    }
    UIMidiView::onRemoveFromParent();
}

// --- Settings read from the panel and the keyboard -----------------------------------------------------------

int32_t UIEditMidiView::getGridNoteType() const {
    // The panel's grid note type, or 8 without a panel. It is passed to SnapTickToGrid and cast to
    // ENoteType for the least drawn length.
    return midiPanel != nullptr ? static_cast<int32_t>(midiPanel->gridNoteType) : 8;
}

// Snapping stays on when no panel exists.
bool UIEditMidiView::isGridEnabled() const {
    return midiPanel == nullptr || midiPanel->gridEnabled;
}

// Tool 0 is treated as the default (box select, marker setting on double-click). Tool 1 is treated
// as drawing: it turns on draw mode and the cross cursor, and it disables quick track switching.
int32_t UIEditMidiView::getTool() const {
    return midiPanel != nullptr ? midiPanel->tool : 0;
}

// Reads the key state of the last application instance; false when none exists.
bool UIEditMidiView::isKeyHeld(Orv::SKey key) const {
    const Orv::SApplication* application = Orv::SApplication::LastInstanceRef;
    return application != nullptr && application->isKeydown(key);
}

bool UIEditMidiView::isPlayerPlaying() const {
    const Player* player = AppHost::Get().getPlayer();
    return player != nullptr && player->isPlaying();
}

// Left Control vetoes erasing, so Control with Delete reaches other handlers as a plain key. D
// counts as an erase key only while the virtual keyboard preference is off, since that preference
// gives D another use.
bool UIEditMidiView::isEraseKeyHeld() {
    if (isKeyHeld(Orv::SKey::LeftControl)) {
        return false;
    }
    if (isKeyHeld(Orv::SKey::Backspace) || isKeyHeld(Orv::SKey::Delete)) {
        return true;
    }
    return isKeyHeld(Orv::SKey::D) && !Preference([](const UserConfig& c) { return c.virtualKeyboardEnabled; });
}

// Drawing mode follows from any one of three sources: the preference that disables direct box
// selection, tool 1, or the DrawNotes modifier held.
bool UIEditMidiView::isDrawModeActive() {
    return Preference([](const UserConfig& c) { return c.disableDirectBoxSelect; }) || getTool() == 1 ||
           isKeyHeld(ModifierKeys::DrawNotes);
}

// Right-button panning is allowed unless the user turned right dragging off. That preference also
// enables right-button deleting in rightPress.
bool UIEditMidiView::canPanWithRightButton() {
    return !Preference([](const UserConfig& c) { return c.disableRightDrag; });
}

// --- Snapping and hit testing ----------------------------------------------------------------------------------

float UIEditMidiView::snapTick(float tick, int32_t mode, const Project::TimeMarker* skip) {
    // The tick is returned unchanged without a project, with the grid off, or while NoSnap is
    // held. Otherwise `mode` is cast to SnapMode and `skip` is passed through to SnapTickToGrid.
    // dragNote passes mode 0, emptyPress passes 2 when putting a note on a sustain channel.
    const Project* project = AppHost::Get().getProject();
    if (project == nullptr || !isGridEnabled() || isKeyHeld(ModifierKeys::NoSnap)) {
        return tick;
    }
    return SnapTickToGrid(*project, tick, static_cast<SnapMode>(mode), getGridNoteType(), skip);
}

void UIEditMidiView::tracksToTest(std::vector<Track*>& out) {
    // `out` is cleared even when nothing is added, so a stale list from the last call never
    // reaches hitTest.
    out.clear();
    const Editor* editor = AppHost::Get().getEditor();
    const Project* project = AppHost::Get().getProject();
    if (editor == nullptr || project == nullptr) {
        return;
    }
    // Every arranged track is tested while AnyTrackNote is held. The same happens under quick
    // track switching unless Alt is held or tool 1 is on. Otherwise only the selected tracks are
    // tested.
    const bool anyTrack = isKeyHeld(ModifierKeys::AnyTrackNote) ||
                          (Preference([](const UserConfig& c) { return c.quickTrackSwitching; }) &&
                           !isKeyHeld(Orv::SKey::LeftAlt) && getTool() != 1);
    if (anyTrack) {
        for (Track* track : project->getArrangedTracks()) {
            out.push_back(track);
        }
    } else {
        for (Track* track : editor->getSelectedTracks()) {
            out.push_back(track);
        }
    }
    // The edit track, when present in the list, is moved to its end, so its notes are tested after
    // every other track's on the same row.
    if (Track* edit = getEditTrack()) {
        const auto at = std::find(out.begin(), out.end(), edit);
        if (at != out.end()) {
            out.erase(at);
            out.push_back(edit);
        }
    }
}

void UIEditMidiView::hitTestNote(Track::NoteEvent* note, Orv::SVec2 content, HitResult& result) {
    // Only notes on the row already found (result.key) are tested; notes on other keys leave
    // `result` as it is.
    if (note == nullptr || note->getKey().number() != result.key) {
        return;
    }
    const bool pizzicato = QvkEditorUtil::IsPizzicatoNote(note);
    const Track* track = note->getTrack();
    const bool channelPizzicato = track != nullptr && QvkEditorUtil::IsPizzicatoChannel(track->getChannel());
    // Widths come in view pixels and are divided by the horizontal zoom into ticks. Example: a
    // 12-pixel mark at zoom.x 2 is 6 ticks wide, and the 5-pixel grab becomes 2.5 ticks.
    const float markWidth = (squarePizzicatoMarks ? getRowHeight() : pizzicatoMarkWidth) / zoom.x;
    HitTestNoteSpan(note, content.x, pizzicato, channelPizzicato, markWidth, 5.0f / zoom.x, zoom.x, result);
}

HitResult UIEditMidiView::hitTest(Orv::SVec2 p) {
    // A default HitResult comes back when no editor or project exists or no track is selected, so
    // presses then start no gesture.
    HitResult result;
    const Editor* editor = AppHost::Get().getEditor();
    const Project* project = AppHost::Get().getProject();
    if (editor == nullptr || project == nullptr || editor->getSelectedTracks().size() == 0) {
        return result;
    }
    // `p` is in content units, and `v` is the same point in view pixels. The keyboard strip and
    // the band margin are measured in pixels, the rows and ticks in content units.
    const Orv::SVec2 v = mapToView(p);
    const Channel* channel = getEditChannel();
    const bool allKeys = showsAllKeys();
    const float row = getRowHeight();
    // The rows from key 127 down; a later (lower) row wins on a shared edge.
    const auto walkRows = [&] {
        // `y` grows only over rows that are drawn, so hidden keys take no height. Both edges are
        // inclusive, so a point exactly on a border matches two rows and the lower one, visited
        // later, stays. Example: with 10-unit rows, p.y = 10 matches key 127 and then the next
        // visible key, which is kept.
        float y = 0.0f;
        for (int key = 127; key >= 0; --key) {
            if (!(allKeys || (channel != nullptr && channel->isVisibleNote(key) != 0))) {
                continue;
            }
            if (y <= p.y && p.y <= y + row) {
                result.onRow = true;
                result.key = static_cast<uint8_t>(key);
            }
            y += row;
        }
        return y;
    };

    // During a gesture `pressArea` holds the area of the press, so the pointer keeps its
    // classification when it leaves the strip; pressArea 0 means no press is running.
    const bool inKeyboard =
        pressArea != 0 ? pressArea == HitResult::Keyboard : v.x < getKeyboardWidth() + keyboardExtraWidth;
    if (inKeyboard) {
        result.area = HitResult::Keyboard;
        const float total = walkRows();
        // The area just below the last drawn row acts as the toggle row, and only while the view
        // is transposed.
        if (isTransposed() && total < p.y && p.y < total + row) {
            result.area = HitResult::ToggleRow;
        }
        return result;
    }

    const bool scrollable = isVerticallyScrollable();
    // In a scrollable view the band is the top margin in view pixels. Otherwise it is everything
    // above content y = 0.
    const bool inBand =
        pressArea != 0 ? pressArea == HitResult::Band : (scrollable ? v.y < getVerticalMargin() : p.y < 0.0f);
    if (inBand) {
        result.area = HitResult::Band;
        // The band's lower edge in content units: the margin mapped back when scrollable, else 0.
        // Play head, loop handles and marker flags all hang upward from it.
        const float bandBottom = scrollable ? mapFromView(Orv::SVec2(0.0f, getVerticalMargin())).y : 0.0f;
        const auto inRect = [&](float x, float y, float w, float h) {
            return x <= p.x && p.x < x + w && y <= p.y && p.y < y + h;
        };
        const Player* player = AppHost::Get().getPlayer();
        const float displayTick = player != nullptr ? static_cast<float>(player->getDisplayTick()) : 0.0f;
        // The play head is sized in pixels and converted to content units, centred horizontally on
        // the display tick. A hit on it returns at once, ahead of the loop handles and markers.
        const Orv::SVec2 head = playHeadSize / zoom;
        if (inRect(displayTick - head.x * 0.5f, bandBottom - head.y, head.x, head.y)) {
            result.bandPart = HitResult::PlayHead;
            return result;
        }
        if (player != nullptr) {
            const Player::LoopArea loop = player->getLoopArea();
            // Handles exist only for a loop with start != end. The start handle sits right of
            // loop.start. The end handle ends one pixel right of loop.end (1 / zoom.x ticks), so
            // both handles stay inside the loop's drawn span.
            if (loop.start != loop.end) {
                const Orv::SVec2 handle = loopHandleSize / zoom;
                if (inRect(static_cast<float>(loop.start), bandBottom - handle.y, handle.x, handle.y)) {
                    result.bandPart = HitResult::LoopStart;
                } else if (inRect(static_cast<float>(loop.end) + 1.0f / zoom.x - handle.x, bandBottom - handle.y,
                                  handle.x, handle.y)) {
                    result.bandPart = HitResult::LoopEnd;
                }
            }
        }
        const float flag = markerFlagHeight / zoom.y;
        const float scale = layoutScale();
        // The walk does not stop at a hit, so where flags overlap the last marker in sorted order
        // that contains the point is the one reported.
        for (Project::TimeMarker* marker = project->getSortedFirstTimeMarker(); marker != nullptr;
             marker = marker->getNext()) {
            const auto tick = static_cast<float>(marker->getTick());
            if (p.x < tick || p.y < bandBottom - flag || p.y >= bandBottom) {
                continue; // the label's width is needed only right of the marker, in the flag's height
            }
            // Label widths are cached by labelWidth. The padding is in pixels and converted to
            // ticks like the label.
            const float width = labelWidth(marker->getDisplayName(), scale) / zoom.x + markerFlagPadding / zoom.x;
            if (inRect(tick, bandBottom - flag, width, flag)) {
                result.bandPart = HitResult::MarkerFlag;
                result.marker = marker;
            }
        }
        return result;
    }

    // A press pinned to the keyboard or band that has moved out of both reaches this point and
    // gets no area and no note.
    if (pressArea != 0 && pressArea != HitResult::Notes) {
        return result;
    }
    result.area = HitResult::Notes;
    walkRows();
    if (!result.onRow) {
        return result;
    }
    // `m_tracks`, `m_candidates` and `m_deferred` are members reused by every call, so hit testing
    // on each pointer move allocates nothing once they have grown.
    tracksToTest(m_tracks);
    const Player* player = AppHost::Get().getPlayer();
    // While the player's non-vocalizable check is on, overlapped and nearly-overlapping notes are
    // tested after all others on the row.
    const bool check = player != nullptr && player->isNonVocalizableCheckEnabled();
    // Only the notes of the hit row near the pointer can be hit: the widest reach is a pizzicato mark and the
    // 5-pixel grab right of it.
    const float markWidth = (squarePizzicatoMarks ? row : pizzicatoMarkWidth) / zoom.x;
    // A half-open tick window around the pointer: half a pizzicato mark, the 5-pixel grab and one
    // tick of slack. Example: a 12-pixel mark at zoom.x 2 gives 3 + 2.5 + 1 = 6.5 ticks each way.
    const double reach = static_cast<double>(markWidth) * 0.5 + 5.0 / zoom.x + 1.0;
    m_deferred.clear();
    for (Track* track : m_tracks) {
        m_candidates.clear();
        m_index->get(*track).query(result.key, static_cast<double>(p.x) - reach, static_cast<double>(p.x) + reach,
                                   m_candidates);
        for (Track::NoteEvent* note : m_candidates) {
            if (check && (note->isOverlapped() || note->isNearly())) {
                m_deferred.push_back(note);
            } else {
                hitTestNote(note, p, result);
            }
        }
    }
    for (Track::NoteEvent* note : m_deferred) {
        hitTestNote(note, p, result);
    }
    // The scale handle shows only for two or more selected notes. Its hit box is 15 × 10 pixels
    // centred on the handle, converted to content units, and it is tested after the notes, so it
    // marks the result even over a note.
    if (editor->getSelectedNotes().size() >= 2) {
        const Orv::SVec2 c = getScaleHandlePosition();
        const Orv::SVec2 half = Orv::SVec2(15.0f, 10.0f) / zoom * 0.5f;
        if (c.x - half.x <= p.x && p.x < c.x + half.x && c.y - half.y <= p.y && p.y < c.y + half.y) {
            result.bandPart = HitResult::ScaleHandle;
        }
    }
    return result;
}

int UIEditMidiView::getPointerKey() {
    // On a row the row's key is used. Off every row, a pointer below half the content height gives
    // the lowest key and a pointer above it gives the highest. Showing all keys, or having no edit
    // channel, means keys 0 and 127; otherwise the channel's first and last visible notes.
    if (hit.onRow) {
        return hit.key;
    }
    const bool lower = pointerContent.y > getContentSizeField().y * 0.5f;
    if (showsAllKeys()) {
        return lower ? 0 : 127;
    }
    const Channel* channel = getEditChannel();
    if (channel == nullptr) {
        return lower ? 0 : 127;
    }
    return lower ? channel->getFirstVisibleNote() : channel->getLastVisibleNote();
}

Orv::SVec2 UIEditMidiView::getScaleHandlePosition() {
    const Editor* editor = AppHost::Get().getEditor();
    // Below two selected notes there is no handle, and the origin comes back.
    if (editor == nullptr || editor->getSelectedNotes().size() < 2) {
        return Orv::SVec2(0.0f, 0.0f);
    }
    // The initial -1 and 128 are always replaced, because the loop sees at least two notes. `end`
    // is the furthest covered tick, so a pizzicato note counts at its start.
    uint32_t end = 0;
    int highest = -1;
    int lowest = 128;
    for (const Track::NoteEvent* note : editor->getSelectedNotes()) {
        end = std::max(end, note->getTick() + CoveredLength(note));
        highest = std::max(highest, static_cast<int>(note->getKey().number()));
        lowest = std::min(lowest, static_cast<int>(note->getKey().number()));
    }
    const Channel* channel = getEditChannel();
    const bool allKeys = showsAllKeys();
    const float row = getRowHeight();
    const float top = GetKeyRowOffset(MidiKey(highest), channel, row, allKeys);
    const float bottom = GetKeyRowOffset(MidiKey(lowest), channel, row, allKeys) + row;
    // The handle sits 10 pixels right of the group's end and halfway between the top of the
    // highest key's row and the bottom of the lowest key's row.
    return Orv::SVec2(static_cast<float>(end) + 10.0f / zoom.x, (top + bottom) * 0.5f);
}

float UIEditMidiView::labelWidth(const Orv::U8String& label, float scale) {
    // The cache holds widths for one scale only; a new scale empties it, because every width was
    // measured at the old one.
    if (m_label_scale != scale) {
        m_label_widths.clear();
        m_label_scale = scale;
    }
    const std::string key(label.data());
    if (const auto found = m_label_widths.find(key); found != m_label_widths.end()) {
        return found->second;
    }
    // A label is measured as a single span at size 9 in the view's font, laid out unbounded at
    // `scale`. Its width is then divided by `scale`, so the cached value is in layout units.
    Orv::STextBlock block;
    Orv::STextBlock::Paragraph* paragraph = Orv::STextBlock::Paragraph::Create();
    Orv::STextBlock::Span* span = Orv::STextBlock::Span::Create(label);
    span->setSize(9);
    span->setColor(Orv::SColor(0, 0, 0, 255));
    if (!fontFamily.empty()) {
        span->setFont(fontFamily);
    }
    paragraph->addNode(span);
    block.addParagraph(paragraph);
    block.setDpi(scale);
    block.setSize(Orv::SSize(0, 0));
    block.relayout();
    const float width = static_cast<float>(block.getBound().width) / scale;
    // Past 256 entries the whole cache is emptied rather than trimmed, which bounds its size when
    // many marker names pass through.
    if (m_label_widths.size() > 256) {
        m_label_widths.clear();
    }
    m_label_widths.emplace(key, width);
    return width;
}

// --- Small operations ------------------------------------------------------------------------------------------

void UIEditMidiView::seekToPointer(float x) {
    Player* player = AppHost::Get().getPlayer();
    if (player == nullptr) {
        return;
    }
    // `x` is in view pixels. The scroll offset and the keyboard strip plus its gap are subtracted,
    // and the rest is divided by the zoom. Example: x 300, offset.x 0, keyboard 80, gap 20, zoom.x
    // 2 gives (300 − 100) / 2 = 100 ticks. Left of tick 0 the result is clamped to 0, then snapped
    // with mode 0.
    const float tick = std::max(0.0f, (x - offset.x - (getKeyboardWidth() + keyboardGap)) / zoom.x);
    player->setTick(ToTick(snapTick(tick, 0)));
}

void UIEditMidiView::startDeleteAnimation(const std::vector<Track::NoteEvent*>& notes) {
    const Channel* channel = getEditChannel();
    // Each note's rectangle is taken now, while the note still exists, because the remove command
    // that follows deletes it. Notes without a rectangle get no animation.
    for (Track::NoteEvent* note : notes) {
        RenderDeleteAnimNote anim;
        if (!getNoteRect(channel, note, anim.position, anim.size, false)) {
            continue;
        }
        anim.pizzicato = QvkEditorUtil::IsPizzicatoNote(note);
        if (note->isSelected()) {
            Orv::SColorChart* chart = Orv::SColorChart::GetInUse();
            // Selected notes fade in the chart's selected-border colour, or white when no chart is
            // in use. Other notes fade in their track's colour, with colour id 7 when the note has
            // no track.
            anim.colour =
                chart != nullptr
                    ? Orv::SColorChart::DeRef(chart->getColorRefFromName("MidiEditor.NoteSelectedBorderColor"))
                    : Orv::SColorF::White;
        } else {
            anim.colour = GetTrackColor(note->getTrack() != nullptr ? note->getTrack()->getColorId() : 7);
        }
        deleteAnims.push_back(anim);
    }
}

void UIEditMidiView::openMarkerSettingWindow(int32_t kind, bool creating) {
    // The window gets the marker under the last press, which is null for a fresh marker, and the
    // pointer's tick.
    m_windows->openMarkerSettingWindow(kind, creating, pressMarker, ToTick(pointerTick()));
}

void UIEditMidiView::deleteNote(Track::NoteEvent* note) {
    // The unselect and the remove run inside one command batch, so undoing restores the note and
    // its selection together.
    Editor* editor = AppHost::Get().getEditor();
    if (editor == nullptr || note == nullptr) {
        return;
    }
    startDeleteAnimation({note});
    editor->beginCommandBatch();
    if (note->isSelected()) {
        SelectNotes({note}, CMD_NoteSelectOperation::Unselect);
    }
    Orv::SArray<Track::NoteEvent*> notes;
    notes.append(note);
    Execute(new CMD_RemoveNotes(notes));
    editor->endCommandBatch();
}

void UIEditMidiView::setCursor(int32_t cursor) {
    applyCursor(static_cast<Orv::EWidgetCursor>(cursor));
}

const Track::NoteEvent* UIEditMidiView::getDrawingNote() const {
    // Non-null only while a new note is being drawn: the template then shows as the note in
    // progress.
    return captureNote.active && captureNote.drawingNew ? drawTemplate.get() : nullptr;
}

bool UIEditMidiView::queryEditFlag() {
    return captureNote.active;
}

bool UIEditMidiView::isMarkerHighlighted(const Project::TimeMarker* marker) {
    return marker != nullptr && (marker == hit.marker || (markerDrag.active && markerDrag.marker == marker));
}

bool UIEditMidiView::isGestureActive() const {
    // True while any of the seven press gestures runs. onKeyDown uses it to decide whether a key
    // must end the gesture.
    return captureNote.active || captureNotesSize.active || box.active || markerDrag.active || timelineDrag.active ||
           keyPreview.active || loopDrag.active;
}

// Empty overrides: this view adds nothing to the base drawing of deleted notes or to the overlay.
void UIEditMidiView::drawDeletedNote(bool, Orv::SVec2, Orv::SVec2, const Orv::SColorF&, float) {}

void UIEditMidiView::extraOverlay(Orv::SVec2, Orv::SVec2) {}

// --- Pointer input ---------------------------------------------------------------------------------------------

void UIEditMidiView::recordPointer(Orv::SVec2 position) {
    // Every press and move goes through here before anything else, so `pointerContent` and `hit`
    // always describe the latest pointer event when a gesture reads them.
    pointerContent = mapFromView(position);
    hit = hitTest(pointerContent);
}

Orv::SEventReply UIEditMidiView::onMouseDown(const Orv::SPointerEvent& event) {
    // The base handles panning first. Without an edit track the view does nothing more and returns
    // the base reply.
    const Orv::SEventReply reply = UIMidiView::onMouseDown(event);
    if (getEditTrack() == nullptr) {
        return reply;
    }
    recordPointer(event.m_position);
    // `pressPosition` is kept in view pixels. Releases within one pixel of it count as clicks, in
    // rightRelease and for the deferred single select.
    pressPosition = event.m_position;
    pressMarker = hit.marker;
    if (midiPanel != nullptr) {
        midiPanel->hideInfoPanel();
        midiPanel->closeTonalitySettingPanel();
    }
    // A left press starts no gesture while the canvas pans or while the left button is already
    // down; the same holds for a right press while the right button is down.
    if (event.m_button == Orv::EMouseButton::Left && !isPanning() && !leftButtonDown) {
        leftPress();
    } else if (event.m_button == Orv::EMouseButton::Right && !rightButtonDown) {
        rightPress();
    }
    invalidate(Orv::EInvalidFlag::Paint, false);
    // The view captures the pointer, so moves and the release come back here even outside its
    // bounds.
    return Handled(this);
}

void UIEditMidiView::leftPress() {
    // `pressArea` pins hitTest to this area for the whole gesture; some branches below override it
    // with Notes.
    leftButtonDown = true;
    pressArea = hit.area;
    const bool alt = isKeyHeld(Orv::SKey::LeftAlt);
    const bool shift = isKeyHeld(Orv::SKey::LeftShift);
    const bool control = isKeyHeld(Orv::SKey::LeftControl);
    bool doubleClick = false;
    // Double-clicks are counted only on note rows and on marker flags; other areas do not feed the
    // tracker.
    if (hit.area == HitResult::Notes || (hit.area == HitResult::Band && hit.bandPart == HitResult::MarkerFlag)) {
        doubleClick = clickTracker.isDoubleClick(&pressPosition);
    }
    Player* player = AppHost::Get().getPlayer();
    // Branches are tried in order and the first match wins. Example: Alt+Control on the notes area
    // starts an erasing box even over a note, because that test comes before the note branch.
    if (hit.area == HitResult::ToggleRow) {
        if (ProgramHost* application = ProgramHost::Get()) {
            UserConfig& preferences = application->getUserConfig();
            // Clicking the toggle row flips the tonic note name preference and saves it at once.
            preferences.tonicNoteName = !preferences.tonicNoteName;
            preferences.save();
        }
    } else if (hit.area == HitResult::Band && shift && hit.bandPart == HitResult::None && !alt) {
        // Shift on empty band starts a box that selects by time across all keys. The area is
        // pinned to Notes so that hitTest keeps finding rows as the pointer moves down.
        pressArea = HitResult::Notes;
        beginBox(false, true);
    } else if ((hit.area != HitResult::Keyboard && alt && control) || isEraseKeyHeld()) {
        // The box started here deletes when an erase key is held at the release. finishBox checks
        // the key again then, so letting it go before the release turns the box into a selection.
        pressArea = HitResult::Notes;
        beginBox(false, false);
    } else if (hit.area == HitResult::Keyboard && shift) {
        // Shift on the keyboard selects whole keys, across all ticks.
        beginBox(true, false);
    } else if (hit.area == HitResult::Keyboard) {
        startKeyPreview();
    } else if (hit.area == HitResult::Band && alt) {
        // Alt on the band makes a new empty loop at the snapped tick, with the end handle held.
        // The previous loop is kept in loopDrag so cancelGesture can put it back.
        const uint32_t t = ToTick(snapTick(pointerTick(), 0));
        if (player != nullptr) {
            loopDrag = LoopDrag{true, true, player->getLoopArea().start, player->getLoopArea().end};
            player->setLoopArea(t, t);
        }
    } else if (hit.area == HitResult::Band && hit.bandPart == HitResult::MarkerFlag) {
        // A tool-0 double-click opens the flag's settings window. leftButtonDown is cleared so a
        // new left press is accepted before the release arrives.
        if (doubleClick && getTool() == 0 && hit.marker != nullptr) {
            openMarkerSettingWindow(static_cast<int32_t>(hit.marker->getType()), false);
            leftButtonDown = false;
        } else if (hit.marker != nullptr) {
            markerDrag.active = true;
            markerDrag.marker = hit.marker;
            markerDrag.pressTick = hit.marker->getTick();
            // The pointer's tick minus the marker's tick, computed in 64 bits. drag subtracts it
            // so the marker keeps its place under the pointer instead of jumping its tick to the
            // pointer.
            markerDrag.grabOffset =
                static_cast<int32_t>(static_cast<int64_t>(pointerTick()) - static_cast<int64_t>(hit.marker->getTick()));
        }
    } else if (hit.area == HitResult::Band &&
               (hit.bandPart == HitResult::LoopStart || hit.bandPart == HitResult::LoopEnd)) {
        if (player != nullptr) {
            loopDrag = LoopDrag{true, hit.bandPart == HitResult::LoopEnd, player->getLoopArea().start,
                                player->getLoopArea().end};
        }
    } else if (hit.area == HitResult::Band) {
        // A press on the band pauses playback and remembers whether it ran; endGestures or
        // cancelGesture resumes it. The play position jumps to the press at once.
        timelineDrag.active = true;
        timelineDrag.wasPlaying = isPlayerPlaying();
        if (player != nullptr) {
            player->setTimelineDraging(true);
            if (timelineDrag.wasPlaying) {
                player->pause();
            }
        }
        seekToPointer(pressPosition.x);
    } else if (hit.area == HitResult::Notes && hit.bandPart == HitResult::ScaleHandle) {
        beginScaling();
    } else if (hit.area == HitResult::Notes && hit.note != nullptr) {
        // Both handlers request their own repaint (notePress only when it gets past its early
        // returns), so the shared invalidate below is skipped.
        notePress(doubleClick);
        return;
    } else if (hit.area == HitResult::Notes) {
        emptyPress(doubleClick);
        return;
    }
    invalidate(Orv::EInvalidFlag::Paint, false);
}

void UIEditMidiView::notePress(bool doubleClick) {
    // `n` starts as the note hit and becomes its copy when Alt duplicates the selection.
    Editor* editor = AppHost::Get().getEditor();
    Track::NoteEvent* n = hit.note;
    if (editor == nullptr || n == nullptr) {
        return;
    }
    const bool control = isKeyHeld(Orv::SKey::LeftControl);
    const bool alt = isKeyHeld(Orv::SKey::LeftAlt);
    const bool directSelectOff = Preference([](const UserConfig& c) { return c.disableDirectNoteSelect; });
    // A double-click deletes the note unless the preference forbids it, and not during a box. The
    // method returns before any capture starts, so the press moves nothing; leftButtonDown is set
    // again after deleteNote.
    if (doubleClick && !Preference([](const UserConfig& c) { return c.disableDoubleClickDeleteNote; })) {
        if (!box.active) {
            deleteNote(n);
            hit.note = nullptr;
        }
        leftButtonDown = true;
        return;
    }
    // Switching the track and changing the selection go into one command batch, so a single undo
    // reverts them together.
    editor->beginCommandBatch();
    Track* track = n->getTrack();
    // Clicking a note of another track makes that track the only selected one. The selected list
    // is copied first because the commands change it.
    if (!IsSelectedTrack(*editor, track)) {
        const Orv::SArray<Track*> selected = editor->getSelectedTracks();
        for (Track* other : selected) {
            Execute(new CMD_TrackSelectOperation(other, CMD_TrackSelectOperation::Unselect));
        }
        Execute(new CMD_TrackSelectOperation(track, CMD_TrackSelectOperation::Select));
    }
    // Selection changes only on the body, and only with direct selection on or Control held.
    // Clicking an already selected note in a selection of two or more only sets
    // pendingSingleSelect; a drag then moves the whole group, and a release without movement makes
    // the note the only selected one, or unselects it with Control.
    if (hit.notePart == HitResult::Body && (!directSelectOff || control)) {
        const size_t count = static_cast<size_t>(editor->getSelectedNotes().size());
        const bool selected = n->isSelected();
        if (control) {
            if (count <= 1) {
                SelectNotes({n}, selected ? CMD_NoteSelectOperation::Unselect : CMD_NoteSelectOperation::Select);
            } else if (selected) {
                pendingSingleSelect = true;
            } else {
                SelectNotes({n}, CMD_NoteSelectOperation::Select);
            }
        } else if (count <= 1) {
            if (!selected) {
                Execute(new CMD_UnselectAllNote());
                SelectNotes({n}, CMD_NoteSelectOperation::Select);
            }
        } else if (selected) {
            pendingSingleSelect = true;
        } else {
            Execute(new CMD_UnselectAllNote());
            SelectNotes({n}, CMD_NoteSelectOperation::Select);
        }
    }
    // Alt on a body copies the selection. The other selected notes are grouped by track as raw
    // data, the selection is cleared, and each group is re-created with CMD_NewNote and selected.
    // `n` is copied last, so its copy becomes the note dragged and every other copy follows it as
    // an attached note.
    if (alt && hit.notePart == HitResult::Body && (!directSelectOff || n->isSelected())) {
        // Copies of the selection, grabbed at the copy of n; the notes copied stay where they are.
        struct TNoteInfo {
            Track* track = nullptr;
            Orv::SArray<Track::RawNoteData> notes;
        };
        std::vector<TNoteInfo> groups;
        for (const Track::NoteEvent* m : editor->getSelectedNotes()) {
            if (m == n || m->getTrack() == nullptr) {
                continue;
            }
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [&](const TNoteInfo& g) { return g.track == m->getTrack(); });
            if (group == groups.end()) {
                groups.push_back(TNoteInfo{m->getTrack(), {}});
                group = groups.end() - 1;
            }
            group->notes.append(m->toRawData());
        }
        Execute(new CMD_UnselectAllNote());
        const auto copy = [&](Track* into, const Orv::SArray<Track::RawNoteData>& data) {
            // Each CMD_NewNote pointer is kept in captureNote, so releaseNoteDrag updates those
            // commands with the dragged positions instead of issuing a move command.
            auto* command = new CMD_NewNote(into, data);
            captureNote.newNoteCommands.push_back(command);
            const CommandResult result = editor->executeCommandPtr(command, true);
            const auto* created = dynamic_cast<const CMD_NewNote::ReturnValue*>(result.get());
            std::vector<Track::NoteEvent*> notes;
            if (created != nullptr) {
                for (Track::NoteEvent* note : created->notes) {
                    notes.push_back(note);
                }
            }
            SelectNotes(notes, CMD_NoteSelectOperation::Select);
            return notes;
        };
        for (const TNoteInfo& group : groups) {
            copy(group.track, group.notes);
        }
        Orv::SArray<Track::RawNoteData> grabbed;
        grabbed.append(n->toRawData());
        const std::vector<Track::NoteEvent*> made = copy(track, grabbed);
        if (!made.empty()) {
            n = made.front();
            hit.note = n;
        }
        captureNote.duplicated = true;
    } else if (directSelectOff && editor->getSelectedNotes().size() > 0 && !n->isSelected()) {
        Execute(new CMD_UnselectAllNote());
    }
    editor->endCommandBatch();

    captureNote.active = true;
    captureNote.note = n;
    // The press state: raw data for restoring, and the covered end for the start-edge drag.
    // grabOffset is the grabbed edge minus the pointer's tick. Example: a note at 480, 240 long,
    // pressed at tick 500, gives −20 on the body; on the end edge pressEnd is 720 and the offset
    // 220.
    captureNote.pressData = n->toRawData();
    captureNote.pressEnd = n->getTick() + CoveredLength(n);
    captureNote.part = hit.notePart;
    captureNote.lastKey = hit.key;
    const uint32_t edge = hit.notePart == HitResult::EndEdge ? captureNote.pressEnd : n->getTick();
    captureNote.grabOffset = static_cast<float>(edge) - pointerTick();
    // The sentinels stay untouched when no other note is selected: −minTickDelta is then far below
    // 0, and the key and length limits in dragNote come out as no limit.
    captureNote.minTickDelta = INT32_MAX;
    captureNote.maxRowDelta = INT32_MIN;
    captureNote.minRowDelta = INT32_MAX;
    captureNote.minLength = INT32_MAX;
    captureNote.attached.clear();
    const Channel* channel = getEditChannel();
    const bool allKeys = showsAllKeys();
    for (Track::NoteEvent* m : editor->getSelectedNotes()) {
        if (m == n) {
            continue;
        }
        AttachNote attach;
        attach.note = m;
        // Attached notes keep their offset in drawn rows rather than in semitones, so a group
        // moved over hidden keys keeps its shape on screen.
        attach.rowDelta = CountVisibleKeyRows(n->getKey().number(), m->getKey().number(), channel, allKeys);
        attach.tickDelta = static_cast<int32_t>(static_cast<int64_t>(m->getTick()) - n->getTick());
        attach.pressData = m->toRawData();
        captureNote.minTickDelta = std::min(captureNote.minTickDelta, attach.tickDelta);
        captureNote.maxRowDelta = std::max(captureNote.maxRowDelta, attach.rowDelta);
        captureNote.minRowDelta = std::min(captureNote.minRowDelta, attach.rowDelta);
        // The shortest attached length bounds how far the grabbed note may shrink; see `floor` in
        // dragNote.
        captureNote.minLength = std::min<int64_t>(captureNote.minLength, static_cast<int64_t>(attach.pressData.length));
        captureNote.attached.push_back(attach);
    }
    // A single note pressed on its body is sounded, unless playback runs; releaseNoteDrag or
    // cancelGesture releases the key.
    if (!isPlayerPlaying() && hit.notePart == HitResult::Body && editor->getSelectedNotes().size() <= 1) {
        if (Player* player = AppHost::Get().getPlayer(); player != nullptr && track != nullptr) {
            player->pressKey(track->getChannel(), MidiKey(hit.key), n->getVelocity(), false);
        }
    }
    invalidate(Orv::EInvalidFlag::Paint, false);
}

void UIEditMidiView::emptyPress(bool doubleClick) {
    Editor* editor = AppHost::Get().getEditor();
    Track* track = getEditTrack();
    if (editor == nullptr || track == nullptr) {
        return;
    }
    // A double-click puts a note unless the preference forbids it.
    const bool put = doubleClick && !Preference([](const UserConfig& c) { return c.disableDoubleClickPutNote; });
    // Without a put, drawing tool or Alt, tool 0 starts a box selection, or, when direct box
    // select is disabled, clears the selection and previews the key. Other tools only repaint.
    if (!put && getTool() != 1 && !isKeyHeld(Orv::SKey::LeftAlt)) {
        if (getTool() == 0) {
            if (!Preference([](const UserConfig& c) { return c.disableDirectBoxSelect; })) {
                pressArea = HitResult::Notes;
                beginBox(false, false);
            } else {
                if (editor->getSelectedNotes().size() > 0) {
                    Execute(new CMD_UnselectAllNote());
                }
                startKeyPreview();
            }
        }
        invalidate(Orv::EInvalidFlag::Paint, false);
        return;
    }
    // Off every row there is no key to draw on, and nothing starts.
    if (!hit.onRow) {
        return;
    }
    Channel* channel = track->getChannel();
    const bool sustain = channel != nullptr && channel->getActualNoteTriggerMode() == ENoteTriggerMode::Sustain;
    // A double-click put on a sustain channel snaps with mode 2; every other draw snaps with mode
    // 0.
    const int32_t mode = put && sustain ? 2 : 0;
    const Project* project = AppHost::Get().getProject();
    const float velocity = getDrawingVelocity();
    // The shared template becomes the new note: given the edit track and the snapped, truncated
    // tick (never below 0), the row's key, the last used length and the drawing velocity. It
    // reaches the project only through CMD_NewNote at the release.
    Track::NoteEvent& note = *drawTemplate;
    note.__private_set_track(track);
    Track::RawNoteData data{};
    data.tick = ToTick(std::max(0.0f, std::trunc(snapTick(pointerTick(), mode))));
    data.key = hit.key;
    data.length = lastNoteLength;
    data.velocity = velocity;
    note.setInfoFromRawData(data);
    note.setSelected(false);
    // The whole capture is reset, so no attached notes, limits or commands from an earlier gesture
    // remain; the sentinels stay at their defaults.
    captureNote = CaptureNote();
    captureNote.active = true;
    captureNote.drawingNew = true;
    captureNote.note = &note;
    captureNote.part = HitResult::Body;
    captureNote.lastKey = hit.key;
    captureNote.pressData = note.toRawData();
    captureNote.pressEnd = data.tick + CoveredLength(&note);
    // The tracker is cleared so the next click is not taken as the second click of the
    // double-click that put this note.
    clickTracker.clear();
    if (!isPlayerPlaying()) {
        if (Player* player = AppHost::Get().getPlayer()) {
            player->pressKey(channel, MidiKey(hit.key), velocity, false);
        }
    }
    // The warning shows while exampleWarnings is 0, 1 or 2, so at most three times for the view.
    if (project != nullptr && project->isExampleProject() && exampleWarnings <= 2) {
        if (ProgramHost* application = ProgramHost::Get()) {
            application->showMessage(Orv::U8String("警告"),
                                     Orv::U8String("请勿在示例工程中进行正式创作，示例工程为只读模式，不可保存！\n"
                                                   "如要进行正式创作请新建一个空工程！"),
                                     1, 0);
        }
        ++exampleWarnings;
    }
    invalidate(Orv::EInvalidFlag::Paint, false);
}

void UIEditMidiView::startKeyPreview() {
    // The key is remembered even off a row, but sounded only on one, at velocity 0.8; drag and the
    // release release the remembered key.
    keyPreview.active = true;
    keyPreview.key = hit.key;
    if (hit.onRow) {
        if (Player* player = AppHost::Get().getPlayer()) {
            player->pressKey(getEditChannel(), MidiKey(hit.key), 0.8f, false);
        }
    }
}

void UIEditMidiView::beginScaling() {
    const Editor* editor = AppHost::Get().getEditor();
    if (editor == nullptr) {
        return;
    }
    // The capture is reset, then each selected note's tick and length are kept. dragScale scales
    // from these, and the release and cancel put them back.
    captureNotesSize = CaptureNotesSize();
    captureNotesSize.active = true;
    // `end` is the furthest covered tick, so a pizzicato note contributes only its start.
    // endOffset keeps the gap between the pointer and that end, so the group does not jump on the
    // first move.
    uint32_t start = INT32_MAX;
    uint32_t end = 0;
    for (Track::NoteEvent* note : editor->getSelectedNotes()) {
        start = std::min(start, note->getTick());
        end = std::max(end, note->getTick() + CoveredLength(note));
        captureNotesSize.notes.push_back(SizeNote{note, note->getTick(), note->getLength()});
    }
    captureNotesSize.groupStart = start;
    captureNotesSize.groupEnd = end;
    captureNotesSize.endOffset = static_cast<int32_t>(static_cast<int64_t>(end) - static_cast<int64_t>(pointerTick()));
}

// --- Box selection ---------------------------------------------------------------------------------------------

void UIEditMidiView::beginBox(bool keysOnly, bool timeOnly) {
    const Editor* editor = AppHost::Get().getEditor();
    // The box begins as a point at the pointer's tick and key.
    box.active = true;
    box.keysOnly = keysOnly;
    box.timeOnly = timeOnly;
    box.boxed.clear();
    box.startTick = box.endTick = pointerTick();
    box.startKey = box.endKey = getPointerKey();
    // With Alt, Shift makes the box additive; without Alt, Control does. A non-additive box clears
    // the selection flags for display only, and finishBox's command does the real unselect.
    box.additive = isKeyHeld(Orv::SKey::LeftAlt) ? isKeyHeld(Orv::SKey::LeftShift) : isKeyHeld(Orv::SKey::LeftControl);
    if (!box.additive && editor != nullptr) {
        for (Track::NoteEvent* note : editor->getSelectedNotes()) {
            note->setSelected(false); // shown unselected; the command at the release unselects them
        }
    }
    updateBox();
}

void UIEditMidiView::updateBox() {
    const Editor* editor = AppHost::Get().getEditor();
    if (editor == nullptr) {
        return;
    }
    box.endTick = pointerTick();
    box.endKey = getPointerKey();
    // The box is rebuilt from scratch on every move: the notes boxed last time are unflagged, then
    // every selected track is queried for each drawn key in the key range.
    for (Track::NoteEvent* note : box.boxed) {
        note->setSelected(false);
    }
    box.boxed.clear();
    const double lowTick = std::min(box.startTick, box.endTick);
    const double highTick = std::max(box.startTick, box.endTick);
    // A time-only box spans keys 0..127; otherwise the keys are clamped, since the fallback key
    // from getPointerKey may lie outside the rows. Example: a start key of 60 dragged to 64
    // queries keys 60 to 64.
    const int lowKey = box.timeOnly ? 0 : std::clamp(std::min(box.startKey, box.endKey), 0, 127);
    const int highKey = box.timeOnly ? 127 : std::clamp(std::max(box.startKey, box.endKey), 0, 127);
    // A keys-only box queries from −1 to 2^32, which covers every tick a uint32_t can hold.
    const double from = box.keysOnly ? -1.0 : lowTick;
    const double to = box.keysOnly ? 4294967296.0 : highTick;
    const Channel* channel = getEditChannel();
    const bool allKeys = showsAllKeys();
    const Player* player = AppHost::Get().getPlayer();
    const Player::LoopArea loop = player != nullptr ? player->getLoopArea() : Player::LoopArea{};
    const bool hasLoop = loop.start != loop.end;
    const size_t trackCount = static_cast<size_t>(editor->getSelectedTracks().size());
    for (size_t t = 0; t < trackCount; ++t) {
        const Track* track = editor->getSelectedTracks()[static_cast<unsigned int>(t)];
        const size_t first = box.boxed.size();
        const KeyNoteIndex& index = m_index->get(*track);
        for (int key = lowKey; key <= highKey; ++key) {
            if (!allKeys && (channel == nullptr || channel->isVisibleNote(key) == 0)) {
                continue;
            }
            m_candidates.clear();
            index.query(key, from, to, m_candidates);
            for (Track::NoteEvent* note : m_candidates) {
                // Pizzicato notes take no length: their tick must lie in the box.
                if (!box.keysOnly && QvkEditorUtil::IsPizzicatoNote(note) &&
                    (note->getTick() < lowTick || note->getTick() > highTick)) {
                    continue;
                }
                // With a non-empty loop, only notes starting inside it, both ends included, are
                // boxed.
                if (hasLoop && (note->getTick() < loop.start || note->getTick() > loop.end)) {
                    continue;
                }
                box.boxed.push_back(note);
            }
        }
        // The walk's order: each track's notes by id.
        std::sort(box.boxed.begin() + static_cast<std::ptrdiff_t>(first), box.boxed.end(),
                  [](const Track::NoteEvent* a, const Track::NoteEvent* b) { return a->getId() < b->getId(); });
    }
    // Boxed notes are flagged selected for display.
    for (Track::NoteEvent* note : box.boxed) {
        note->setSelected(true);
    }
    // Additive: notes already selected in the editor are taken out of the boxed list and keep
    // their flag, so the release's select command covers only notes that are new.
    if (box.additive) {
        for (Track::NoteEvent* note : editor->getSelectedNotes()) {
            box.boxed.erase(std::remove(box.boxed.begin(), box.boxed.end(), note), box.boxed.end());
            note->setSelected(true);
        }
    }
}

void UIEditMidiView::finishBox() {
    // With nothing boxed and nothing selected there is no command to run.
    box.active = false;
    Editor* editor = AppHost::Get().getEditor();
    if (editor == nullptr || (box.boxed.empty() && editor->getSelectedNotes().size() == 0)) {
        box.boxed.clear();
        return;
    }
    editor->beginCommandBatch();
    // Non-additive: the flags are set back to match the editor before CMD_UnselectAllNote runs.
    if (!box.additive) {
        // The flags were cleared for the display only: the command unselects what the editor holds.
        for (Track::NoteEvent* note : editor->getSelectedNotes()) {
            note->setSelected(true);
        }
        Execute(new CMD_UnselectAllNote());
    }
    // Boxed notes are unflagged before the select command so the command, not the display, sets
    // them. The erase key held at this moment picks deleting over selecting.
    for (Track::NoteEvent* note : box.boxed) {
        note->setSelected(false);
    }
    if (isEraseKeyHeld()) {
        if (!box.boxed.empty()) {
            startDeleteAnimation(box.boxed);
            Orv::SArray<Track::NoteEvent*> notes;
            for (Track::NoteEvent* note : box.boxed) {
                notes.append(note);
            }
            Execute(new CMD_RemoveNotes(notes));
        }
    } else {
        SelectNotes(box.boxed, CMD_NoteSelectOperation::Select);
    }
    editor->endCommandBatch();
    box.boxed.clear();
}

// --- Drags -----------------------------------------------------------------------------------------------------

Orv::SEventReply UIEditMidiView::onMouseMove(const Orv::SPointerEvent& event) {
    // The base runs first, for panning. `pointerPosition` is kept in view pixels for
    // seekToPointer.
    const Orv::SEventReply reply = UIMidiView::onMouseMove(event);
    if (getEditTrack() == nullptr) {
        return reply;
    }
    pointerPosition = event.m_position;
    recordPointer(event.m_position);
    drag();
    return reply;
}

void UIEditMidiView::drag() {
    // At most one gesture is handled per move, in this order. With none running the move is a
    // hover, which repaints only through the cursor change and never calls invalidate here.
    Player* player = AppHost::Get().getPlayer();
    if (timelineDrag.active) {
        seekToPointer(pointerPosition.x);
    } else if (loopDrag.active) {
        if (player != nullptr) {
            // The dragged end is clamped against the other, so the start never passes the end; an
            // end dragged left of the start stops at the start.
            const uint32_t t = ToTick(std::max(0.0f, snapTick(pointerTick(), 0)));
            const Player::LoopArea loop = player->getLoopArea();
            if (loopDrag.isEnd) {
                player->setLoopArea(loop.start, std::max(t, loop.start));
            } else {
                player->setLoopArea(std::min(t, loop.end), loop.end);
            }
        }
    } else if (markerDrag.active) {
        Project* project = AppHost::Get().getProject();
        // The marker moves directly under the player's lock, snapped while ignoring the marker
        // itself and clamped at 0. endGestures turns the final tick into a CMD_MoveMarker.
        const uint32_t t = ToTick(
            std::max(0.0f, snapTick(pointerTick() - static_cast<float>(markerDrag.grabOffset), 0, markerDrag.marker)));
        if (project != nullptr && markerDrag.marker != nullptr && markerDrag.marker->getTick() != t) {
            const PlayerLock lock(AppHost::Get().getPlayer());
            markerDrag.marker->setTick(t);
            project->reorder();
        }
    } else if (keyPreview.active) {
        // Sliding over the keyboard releases the old key and presses the new one, and only when
        // the key changes. Off a row nothing new sounds but the key is still updated.
        if (hit.key != keyPreview.key && player != nullptr) {
            player->releaseKey(getEditChannel(), MidiKey(keyPreview.key), false, true);
            if (hit.onRow) {
                player->pressKey(getEditChannel(), MidiKey(hit.key), 0.8f, false);
            }
            keyPreview.key = hit.key;
        }
    } else if (captureNote.active) {
        dragNote();
    } else if (captureNotesSize.active) {
        dragScale();
    } else if (box.active) {
        updateBox();
    } else {
        hover();
        return;
    }
    invalidate(Orv::EInvalidFlag::Paint, false);
}

void UIEditMidiView::hover() {
    // While the right button is down, passing over a note may delete it; see eraseUnderPointer.
    eraseUnderPointer();
    if (isPanning()) {
        return;
    }
    using Cursor = Orv::EWidgetCursor;
    Cursor cursor = Cursor::Default;
    // Cursors: resize arrows on the scale handle, loop handles, flags and note edges; a cross on
    // empty rows with Alt, or with tool 1 unless drawing is already the default tool.
    if (hit.bandPart == HitResult::ScaleHandle || hit.bandPart == HitResult::LoopStart ||
        hit.bandPart == HitResult::LoopEnd || hit.bandPart == HitResult::MarkerFlag) {
        cursor = Cursor::SizeLeftRight;
    } else if (hit.note != nullptr) {
        cursor = hit.notePart == HitResult::Body ? Cursor::Default : Cursor::SizeLeftRight;
    } else if (hit.area == HitResult::Notes &&
               (isKeyHeld(Orv::SKey::LeftAlt) ||
                (getTool() == 1 && !Preference([](const UserConfig& c) { return c.defaultToolDrawNote; })))) {
        cursor = Cursor::Cross;
    }
    applyCursor(cursor);
}

void UIEditMidiView::dragNote() {
    Track::NoteEvent* note = captureNote.note;
    Project* project = AppHost::Get().getProject();
    if (note == nullptr || project == nullptr) {
        return;
    }
    const bool drawing = captureNote.drawingNew;
    // The snapped position for the grabbed edge: the pointer's tick plus the offset kept at the
    // press.
    const float edge = snapTick(pointerTick() + captureNote.grabOffset, 0);
    // Time-only moves come from MoveTimeOnly, or from Alt unless a new note is drawn, where Alt
    // means a length drag.
    const bool timeOnly = isKeyHeld(ModifierKeys::MoveTimeOnly) || (isKeyHeld(Orv::SKey::LeftAlt) && !drawing);
    const Channel* channel = getEditChannel();
    const bool allKeys = showsAllKeys();
    Track* track = note->getTrack();
    Channel* noteChannel = track != nullptr ? track->getChannel() : nullptr;
    const bool selected = note->isSelected();
    // How short the grabbed note may get so the shortest selected note reaches 0 but not below.
    // Example: the grabbed note is 240 long and the shortest attached note is 120, so the floor is
    // 120; at length 120 that note is 120 + (120 − 240) = 0. Unselected notes get 0.
    const int32_t floor =
        selected ? std::max<int64_t>(static_cast<int64_t>(captureNote.pressData.length) - captureNote.minLength, 0) : 0;
    int newKey = note->getKey().number();
    bool reorder = false;
    {
        // All direct edits happen under the player's lock, with no command yet; the release
        // restores the press state and issues one.
        const PlayerLock lock(AppHost::Get().getPlayer());
        if (captureNote.part == HitResult::Body) {
            if (!timeOnly) {
                int key = getPointerKey();
                if (!captureNote.attached.empty()) {
                    // The grabbed key is limited so every attached note stays on a key. Example
                    // with all keys shown: maxRowDelta 5 and minRowDelta −3 keep the key between 3
                    // and 122. With hidden keys the same limit is taken in drawn rows from the
                    // channel's first and last visible notes.
                    if (allKeys) {
                        key = std::max(std::min(key, 127 - captureNote.maxRowDelta), -captureNote.minRowDelta);
                    } else {
                        const int first = channel != nullptr ? channel->getFirstVisibleNote() : 0;
                        const int last = channel != nullptr ? channel->getLastVisibleNote() : 127;
                        if (StepKeyByVisibleRows(key, captureNote.maxRowDelta, channel, false) >= last) {
                            key = StepKeyByVisibleRows(last, -captureNote.maxRowDelta, channel, false);
                        }
                        if (StepKeyByVisibleRows(key, captureNote.minRowDelta, channel, false) <= first) {
                            key = StepKeyByVisibleRows(first, -captureNote.minRowDelta, channel, false);
                        }
                    }
                }
                newKey = std::clamp(key, 0, 127);
                note->setKey(MidiKey(newKey));
            }
            // Drawing with Alt drags the length. It engages once the pointer passes the smaller of
            // a sixty-fourth note (at least one tick) and the press length; from then the length
            // follows the pointer, at least one grid note unless Shift is held.
            if (drawing && isKeyHeld(Orv::SKey::LeftAlt) && !QvkEditorUtil::IsPizzicatoChannel(channel)) {
                const auto d = static_cast<int64_t>(edge) - static_cast<int64_t>(note->getTick());
                if (!captureNote.lengthDragEngaged) {
                    const int64_t threshold =
                        std::min<int64_t>(std::max<short>(1, project->getNoteTicks(ENoteType::SixtyFourth)),
                                          captureNote.pressData.length);
                    if (static_cast<uint32_t>(d) > static_cast<uint64_t>(threshold)) {
                        captureNote.lengthDragEngaged = true;
                    }
                }
                if (captureNote.lengthDragEngaged) {
                    setCursor(static_cast<int32_t>(Orv::EWidgetCursor::SizeLeftRight));
                    const int64_t least = isKeyHeld(Orv::SKey::LeftShift)
                                              ? 0
                                              : std::max<int64_t>(1, project->getNoteTicks(static_cast<ENoteType>(
                                                                         static_cast<int16_t>(getGridNoteType()))));
                    const auto length = static_cast<uint32_t>(std::max<int64_t>(d, least));
                    note->setLength(length);
                    lastNoteLength = length;
                }
            } else {
                if (drawing) {
                    setCursor(static_cast<int32_t>(Orv::EWidgetCursor::Cross));
                }
                // The tick stays at or above −minTickDelta so the earliest attached note cannot go
                // below tick 0. Example: an attached note 100 ticks earlier keeps the grabbed note
                // at tick 100 or later.
                const double tick =
                    std::max({0.0, static_cast<double>(edge), -static_cast<double>(captureNote.minTickDelta)});
                note->setTick(ToTick(std::trunc(tick)));
            }
            const int grabbedKey = note->getKey().number();
            // Attached notes follow by their tick offset, clamped at 0, and by their offset in
            // drawn rows from the grabbed key.
            for (const AttachNote& attach : captureNote.attached) {
                const int64_t tick = static_cast<int64_t>(note->getTick()) + attach.tickDelta;
                attach.note->setTick(static_cast<uint32_t>(std::max<int64_t>(0, tick)));
                attach.note->setKey(
                    MidiKey(std::clamp(StepKeyByVisibleRows(grabbedKey, attach.rowDelta, channel, allKeys), 0, 127)));
            }
            reorder = true;
        } else if (captureNote.part == HitResult::EndEdge) {
            // End edge: the length runs from the note's tick to the snapped edge, never below
            // `floor`. Attached notes change length by the same amount as the grabbed one.
            const int64_t len = static_cast<int64_t>(edge) - static_cast<int64_t>(note->getTick());
            const auto length = static_cast<uint32_t>(std::max<int64_t>({len, floor, 0}));
            note->setLength(length);
            lastNoteLength = length;
            if (selected) {
                for (const AttachNote& attach : captureNote.attached) {
                    const int64_t value = static_cast<int64_t>(attach.pressData.length) + length -
                                          static_cast<int64_t>(captureNote.pressData.length);
                    attach.note->setLength(static_cast<uint32_t>(std::max<int64_t>(0, value)));
                }
            }
            setCursor(static_cast<int32_t>(Orv::EWidgetCursor::SizeLeftRight));
        } else {
            // Start edge: the end stays at pressEnd and the start moves. Example: pressEnd 720 and
            // an edge at 600 give length 120 at tick 600. Attached notes keep their own press ends
            // while their lengths change by the same amount.
            const int64_t s = std::max<int64_t>(static_cast<int64_t>(std::trunc(edge)), 0);
            const auto length =
                static_cast<uint32_t>(std::max<int64_t>({static_cast<int64_t>(captureNote.pressEnd) - s, floor, 0}));
            note->setLength(length);
            note->setTick(
                static_cast<uint32_t>(std::max<int64_t>(0, static_cast<int64_t>(captureNote.pressEnd) - length)));
            lastNoteLength = length;
            if (selected) {
                for (const AttachNote& attach : captureNote.attached) {
                    const int64_t value = static_cast<int64_t>(attach.pressData.length) + length -
                                          static_cast<int64_t>(captureNote.pressData.length);
                    const auto newLength = static_cast<uint32_t>(std::max<int64_t>(0, value));
                    attach.note->setLength(newLength);
                    const int64_t tick =
                        static_cast<int64_t>(attach.pressData.tick) + attach.pressData.length - newLength;
                    attach.note->setTick(static_cast<uint32_t>(std::max<int64_t>(0, tick)));
                }
            }
            reorder = true;
        }
        // A key edit alone does not move the times version: the key index must see it.
        if (track != nullptr) {
            track->markTimesChanged();
        }
        for (const AttachNote& attach : captureNote.attached) {
            if (Track* other = attach.note->getTrack(); other != nullptr && other != track) {
                other->markTimesChanged();
            }
        }
        // The drawn template is not reordered into the project, so a drawing pass skips it.
        if (reorder && !drawing) {
            ReorderLocked(project);
        }
    }
    // When a single note changes key, the old key is released and the new one sounded, only on a
    // row and while playback is stopped; groups stay silent.
    if (captureNote.part == HitResult::Body && !isPlayerPlaying() && !timeOnly && newKey != captureNote.lastKey) {
        if (captureNote.attached.empty()) {
            if (Player* player = AppHost::Get().getPlayer()) {
                player->releaseKey(noteChannel, MidiKey(captureNote.lastKey), false, true);
                if (hit.onRow) {
                    player->pressKey(noteChannel, MidiKey(newKey), note->getVelocity(), false);
                }
            }
        }
        captureNote.lastKey = static_cast<uint8_t>(newKey);
    }
}

void UIEditMidiView::dragScale() {
    Project* project = AppHost::Get().getProject();
    CaptureNotesSize& s = captureNotesSize;
    if (project == nullptr) {
        return;
    }
    // The scale is the ratio of the new group length to the old, taken about groupStart. Example:
    // a group 0..480 with target 960 gives scale 2, so a note at 240, 120 long becomes tick 480,
    // length 240. A group of zero length gives scale 0.
    const double target = snapTick(pointerTick() + static_cast<float>(s.endOffset), 0);
    const double span = static_cast<double>(s.groupEnd) - static_cast<double>(s.groupStart);
    const double scale = s.groupStart == s.groupEnd ? 0.0 : std::max(0.0, (target - s.groupStart) / span);
    // Notes are always scaled from their press values kept in captureNotesSize, never from the
    // last move, so rounding does not accumulate.
    const PlayerLock lock(AppHost::Get().getPlayer());
    for (const SizeNote& entry : s.notes) {
        const double tick = std::max(0.0, s.groupStart + (static_cast<double>(entry.tick) - s.groupStart) * scale);
        const double end = s.groupStart + (static_cast<double>(entry.tick) + entry.length - s.groupStart) * scale;
        const uint32_t newTick = ToTick(std::trunc(tick));
        entry.note->setTick(newTick);
        entry.note->setLength(ToTick(std::trunc(std::max(0.0, end - newTick))));
    }
    ReorderLocked(project);
}

// --- Right button ----------------------------------------------------------------------------------------------

void UIEditMidiView::rightPress() {
    rightButtonDown = true;
    Editor* editor = AppHost::Get().getEditor();
    // With right dragging off and right-delete on, a right press deletes the note under it at
    // once, on the edit track only. rightPressDeleted stops the release from also switching the
    // tool or opening a menu.
    const bool rightDrag = Preference([](const UserConfig& c) { return c.disableRightDrag; });
    const bool rightDelete = Preference([](const UserConfig& c) { return c.rightDeleteNote; });
    if (rightDrag && rightDelete && hit.note != nullptr && !captureNote.active && !box.active &&
        !captureNotesSize.active) {
        rightPressDeleted = true;
        if (hit.note->getTrack() == getEditTrack()) {
            deleteNote(hit.note);
            hit.note = nullptr;
        }
        return;
    }
    rightPressDeleted = false;
    // With right dragging and the right menu both off, a right press only clears the selection.
    if (rightDrag && Preference([](const UserConfig& c) { return c.disableMidiViewRightMenu; }) && editor != nullptr &&
        editor->getSelectedNotes().size() > 0) {
        Execute(new CMD_UnselectAllNote());
    }
}

void UIEditMidiView::eraseUnderPointer() {
    // Deleting by dragging with the right button needs both preferences and no left gesture
    // running; only notes of the edit track are deleted.
    if (!rightButtonDown || hit.note == nullptr || captureNote.active || box.active || captureNotesSize.active) {
        return;
    }
    if (!Preference([](const UserConfig& c) { return c.disableRightDrag && c.rightDeleteNote; })) {
        return;
    }
    if (hit.note->getTrack() == getEditTrack()) {
        deleteNote(hit.note);
        hit.note = nullptr;
    }
}

void UIEditMidiView::rightRelease(Orv::SVec2 position) {
    rightButtonDown = false;
    // Only a click counts: the left button up and the pointer within one pixel of the press.
    if (leftButtonDown || !position.equals(pressPosition, 1.0f)) {
        return;
    }
    // The first matching action wins: back to tool 0 (unless drawing is the default or the press
    // just deleted), deleting the note under the pointer, the note menu on rows, or the marker or
    // band menu on the band.
    if (!Preference([](const UserConfig& c) { return c.defaultToolDrawNote; }) && getTool() != 0 &&
        !rightPressDeleted) {
        if (midiPanel != nullptr) {
            midiPanel->tool = 0;
            midiPanel->updateToolButtons();
        }
    } else if (hit.note != nullptr && Preference([](const UserConfig& c) { return c.rightDeleteNote; })) {
        if (hit.note->getTrack() == getEditTrack()) {
            deleteNote(hit.note);
            hit.note = nullptr;
        }
    } else if (hit.area == HitResult::Notes) {
        if (!rightPressDeleted && !Preference([](const UserConfig& c) { return c.disableMidiViewRightMenu; })) {
            updateEditMenu(noteMenu.get());
            popupMenuAt(*noteMenu, position);
        }
    } else if (hit.area == HitResult::Band) {
        if (hit.bandPart == HitResult::MarkerFlag && hit.marker != nullptr) {
            if (Orv::SMenuElement* setting = markerMenu->getElementById(Orv::U8String("setting"))) {
                // The marker menu's setting entry is greyed out for markers without options.
                setting->m_Disable = !hit.marker->hasOptions();
            }
            popupMenuAt(*markerMenu, position);
        } else {
            popupMenuAt(*bandMenu, position);
        }
    }
}

// --- Release ---------------------------------------------------------------------------------------------------

Orv::SEventReply UIEditMidiView::onMouseUp(const Orv::SPointerEvent& event) {
    const Orv::SEventReply reply = UIMidiView::onMouseUp(event);
    // Every button ends the running gestures; the button's own state is cleared after that.
    // pressArea is reset, so hit testing classifies freely again.
    endGestures(event.m_position);
    if (event.m_button == Orv::EMouseButton::Left) {
        leftButtonDown = false;
    } else if (event.m_button == Orv::EMouseButton::Right) {
        if (getEditTrack() != nullptr) {
            rightRelease(event.m_position);
        } else {
            rightButtonDown = false;
        }
    }
    pressArea = 0;
    invalidate(Orv::EInvalidFlag::Paint, false);
    return reply;
}

void UIEditMidiView::endGestures(Orv::SVec2 releasePosition) {
    Editor* editor = AppHost::Get().getEditor();
    Player* player = AppHost::Get().getPlayer();
    // Playback paused at the band press resumes here.
    if (timelineDrag.active) {
        timelineDrag.active = false;
        if (player != nullptr) {
            player->setTimelineDraging(false);
            if (timelineDrag.wasPlaying) {
                player->play();
            }
        }
    }
    loopDrag.active = false;
    if (markerDrag.active) {
        markerDrag.active = false;
        Project::TimeMarker* marker = markerDrag.marker;
        markerDrag.marker = nullptr;
        // The marker is put back at its press tick, and CMD_MoveMarker is given the final tick, so
        // the move is done by the command and can be undone. An unmoved marker gets no command.
        if (marker != nullptr && marker->getTick() != markerDrag.pressTick) {
            const uint32_t tick = marker->getTick();
            {
                const PlayerLock lock(AppHost::Get().getPlayer());
                marker->setTick(markerDrag.pressTick);
            }
            Execute(new CMD_MoveMarker(marker, tick));
        }
    }
    if (keyPreview.active) {
        keyPreview.active = false;
        if (player != nullptr) {
            player->releaseKey(getEditChannel(), MidiKey(keyPreview.key), false, true);
        }
    }
    if (captureNote.active) {
        releaseNoteDrag();
    }
    if (captureNotesSize.active) {
        captureNotesSize.active = false;
        // Each note's final raw data is recorded, the note is put back to its press state, and one
        // CMD_MoveNote carries the result; no command when nothing changed.
        Orv::SArray<CMD_MoveNote::MoveInfo> moves;
        bool changed = false;
        {
            const PlayerLock lock(AppHost::Get().getPlayer());
            for (const SizeNote& entry : captureNotesSize.notes) {
                CMD_MoveNote::MoveInfo move;
                move.note = entry.note;
                move.data = entry.note->toRawData();
                changed = changed || move.data.tick != entry.tick || move.data.length != entry.length;
                moves.append(move);
                entry.note->setTick(entry.tick);
                entry.note->setLength(entry.length);
            }
            ReorderLocked(AppHost::Get().getProject());
        }
        if (moves.size() > 0 && changed) {
            Execute(new CMD_MoveNote(moves));
        }
        captureNotesSize.notes.clear();
    }
    if (box.active) {
        finishBox();
    }
    // The selection deferred by notePress is resolved only when the pointer came back up within
    // one pixel of the press; a real drag leaves the group selected.
    if (pendingSingleSelect && releasePosition.equals(pressPosition, 1.0f) && hit.note != nullptr &&
        editor != nullptr) {
        if (isKeyHeld(Orv::SKey::LeftControl)) {
            SelectNotes({hit.note}, CMD_NoteSelectOperation::Unselect);
        } else {
            editor->beginCommandBatch();
            Execute(new CMD_UnselectAllNote());
            SelectNotes({hit.note}, CMD_NoteSelectOperation::Select);
            editor->endCommandBatch();
        }
    }
    pendingSingleSelect = false;
}

void UIEditMidiView::releaseNoteDrag() {
    // The key sounded at the press, or after the last key change, is released first.
    Editor* editor = AppHost::Get().getEditor();
    Player* player = AppHost::Get().getPlayer();
    Track::NoteEvent* note = captureNote.note;
    if (player != nullptr && note != nullptr && note->getTrack() != nullptr) {
        player->releaseKey(note->getTrack()->getChannel(), MidiKey(captureNote.lastKey), false, true);
    }
    if (editor != nullptr && note != nullptr) {
        // A drawn note becomes a note only if the edit track is still the template's track. Then,
        // in one batch, the note is created, the selection is cleared and, unless direct selection
        // is off, the new note is selected.
        if (captureNote.drawingNew) {
            Track* track = getEditTrack();
            if (track != nullptr && track == note->getTrack()) {
                Orv::SArray<Track::RawNoteData> data;
                data.append(note->toRawData());
                editor->beginCommandBatch();
                const CommandResult result = editor->executeCommandPtr(new CMD_NewNote(track, data), true);
                Execute(new CMD_UnselectAllNote());
                const auto* created = dynamic_cast<const CMD_NewNote::ReturnValue*>(result.get());
                if (created != nullptr && !Preference([](const UserConfig& c) { return c.disableDirectNoteSelect; })) {
                    std::vector<Track::NoteEvent*> notes;
                    for (Track::NoteEvent* made : created->notes) {
                        notes.push_back(made);
                    }
                    SelectNotes(notes, CMD_NoteSelectOperation::Select);
                }
                editor->endCommandBatch();
            }
        } else if (!SameRaw(note->toRawData(), captureNote.pressData)) {
            if (captureNote.duplicated) {
                for (CMD_NewNote* command : captureNote.newNoteCommands) {
                    command->updateInfo(editor);
                }
            } else {
                Orv::SArray<CMD_MoveNote::MoveInfo> moves;
                {
                    const PlayerLock lock(AppHost::Get().getPlayer());
                    CMD_MoveNote::MoveInfo grabbed;
                    grabbed.note = note;
                    grabbed.data = note->toRawData();
                    moves.append(grabbed);
                    for (const AttachNote& attach : captureNote.attached) {
                        CMD_MoveNote::MoveInfo move;
                        move.note = attach.note;
                        move.data = attach.note->toRawData();
                        moves.append(move);
                        attach.note->setInfoFromRawData(attach.pressData);
                    }
                    note->setInfoFromRawData(captureNote.pressData);
                }
                Execute(new CMD_MoveNote(moves));
            }
        }
    }
    clearCaptureNote();
}

void UIEditMidiView::clearCaptureNote() {
    // The template drops its track, so nothing drawn stays tied to a track once the gesture ends.
    if (captureNote.drawingNew) {
        drawTemplate->__private_set_track(nullptr);
    }
    captureNote = CaptureNote();
}

void UIEditMidiView::cancelGesture() {
    // Each running gesture returns to its press state and no command is issued. Notes are touched
    // only when IsLiveNote still finds them, since a command run during the gesture may have
    // removed them.
    cancelLaneDrag();
    Player* player = AppHost::Get().getPlayer();
    Project* project = AppHost::Get().getProject();
    if (captureNote.active) {
        if (player != nullptr && captureNote.note != nullptr && captureNote.note->getTrack() != nullptr) {
            player->releaseKey(captureNote.note->getTrack()->getChannel(), MidiKey(captureNote.lastKey), false, true);
        }
        if (!captureNote.drawingNew) {
            const PlayerLock lock(AppHost::Get().getPlayer());
            bool restored = false;
            for (const AttachNote& attach : captureNote.attached) {
                if (IsLiveNote(attach.note)) {
                    attach.note->setInfoFromRawData(attach.pressData);
                    restored = true;
                }
            }
            if (IsLiveNote(captureNote.note)) {
                captureNote.note->setInfoFromRawData(captureNote.pressData);
                restored = true;
            }
            if (restored) {
                ReorderLocked(project);
            }
        }
        clearCaptureNote();
    }
    if (captureNotesSize.active) {
        const PlayerLock lock(AppHost::Get().getPlayer());
        for (const SizeNote& entry : captureNotesSize.notes) {
            if (IsLiveNote(entry.note)) {
                entry.note->setTick(entry.tick);
                entry.note->setLength(entry.length);
            }
        }
        ReorderLocked(project);
        captureNotesSize = CaptureNotesSize();
    }
    // The box's display flags are cleared, and the editor's own selection is flagged again.
    if (box.active) {
        for (Track::NoteEvent* note : box.boxed) {
            note->setSelected(false);
        }
        if (const Editor* editor = AppHost::Get().getEditor()) {
            for (Track::NoteEvent* note : editor->getSelectedNotes()) {
                note->setSelected(true);
            }
        }
        box = BoxSelection();
    }
    if (markerDrag.active) {
        if (markerDrag.marker != nullptr && project != nullptr) {
            // The marker pointer is used only when it is still among the project's markers.
            for (Project::TimeMarker* marker : project->getTimeMakers()) {
                if (marker == markerDrag.marker) {
                    const PlayerLock lock(AppHost::Get().getPlayer());
                    marker->setTick(markerDrag.pressTick);
                    project->reorder();
                    break;
                }
            }
        }
        markerDrag = MarkerDrag();
    }
    if (loopDrag.active) {
        if (player != nullptr) {
            player->setLoopArea(loopDrag.pressStart, loopDrag.pressEnd);
        }
        loopDrag = LoopDrag();
    }
    if (timelineDrag.active) {
        if (player != nullptr) {
            player->setTimelineDraging(false);
            if (timelineDrag.wasPlaying) {
                player->play();
            }
        }
        timelineDrag = TimelineDrag();
    }
    if (keyPreview.active) {
        if (player != nullptr) {
            player->releaseKey(getEditChannel(), MidiKey(keyPreview.key), false, true);
        }
        keyPreview = KeyPreview();
    }
    // All press state is cleared, including `hit`, so the next event starts from nothing.
    pendingSingleSelect = false;
    leftButtonDown = false;
    pressArea = 0;
    hit = HitResult();
    invalidate(Orv::EInvalidFlag::Paint, false);
}

// --- Keys and focus --------------------------------------------------------------------------------------------

Orv::SEventReply UIEditMidiView::onKeyDown(const Orv::SKeyboardEvent& event) {
    // The gestures read these keys as held; any other key may run a command (undo, delete, paste ...) that
    // would change or remove what the gesture holds, so the gesture ends first.
    using Orv::SKey;
    const SKey key = event.m_key;
    // Keys the gestures read as modifiers keep the gesture running; two more keys are given by raw
    // value. During a box, Delete, Backspace and D stay too, since holding them makes the box
    // erase at the release.
    const bool read = key == SKey(16) || key == SKey(17) || key == SKey::Menu || key == SKey::LeftShift ||
                      key == SKey::RightShift || key == SKey::LeftControl || key == SKey::RightControl ||
                      key == SKey::LeftAlt || key == SKey::RightAlt ||
                      (box.active && (key == SKey::Delete || key == SKey::Backspace || key == SKey::D));
    if (isGestureActive() && !read) {
        cancelGesture();
    }
    return UIMidiView::onKeyDown(event);
}

Orv::SEventReply UIEditMidiView::onKeyUp(const Orv::SKeyboardEvent& event) {
    return UIMidiView::onKeyUp(event);
}

// A default pointer event is sent through onMouseUp, so a gesture in progress when focus leaves
// the view ends as though released, with its changes committed by endGestures.
void UIEditMidiView::onLostDescendantFocus() {
    UIMidiView::onLostDescendantFocus();
    onMouseUp(Orv::SPointerEvent());
}

} // namespace Qvk
