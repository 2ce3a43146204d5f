#pragma once

#include "app/pianoroll/HitTest.h"
#include "app/pianoroll/UIMidiView.h"
#include "orvcore/input/SKey.h"
#include "orvcore/math/SColorF.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Orv {
class SMenu;
class SResourceManager;
} // namespace Orv

namespace Qvk {

class CMD_NewNote;
class EditViewWindows;
class KeyNoteIndexCache;
class UserConfig;

// The piano roll on which notes are edited: the hit test of what lies under the pointer, the snapping of
// ticks to the grid, and the pointer gestures (drawing, moving, resizing and copying notes, box selection and
// erasing, stretching the selection, dragging markers and loop handles, seeking, sounding keys). Every change
// that stays is made through the editor's commands, one undo step per gesture; during a drag the notes,
// markers and the loop area are written directly, under the player's lock, and put back before the command
// that describes the whole drag runs. GUI thread.
class UIEditMidiView : public UIMidiView {
    ORV_REFLECT_BODY(UIEditMidiView);

public:
    class ConstructArgs;

    // A note being erased, faded out by the stylised view.
    struct RenderDeleteAnimNote {
        bool pizzicato = false;
        Orv::SVec2 position; // content units
        Orv::SVec2 size;
        Orv::SColorF colour;
        float time = 0.0f; // seconds since the erase
    };

    UIEditMidiView();
    UIEditMidiView(const UIEditMidiView&) = delete;
    UIEditMidiView& operator=(const UIEditMidiView&) = delete;
    ~UIEditMidiView() override;
    static ConstructArgs MakeConstructArgs();
    Orv::SAbstractConstructArgs* newConstructArgs() override;

    // The grid the snapping uses, from the MIDI panel (a step of an eighth, on, without a panel).
    int32_t getGridNoteType() const;
    bool isGridEnabled() const;
    // 0 select, 1 draw.
    int32_t getTool() const;

    // `tick` on the grid (mode 0 round, 1 up, 2 down); unchanged while the grid is off or Left Shift is held.
    // `skip`: a marker whose time signature is left out (the one being dragged).
    float snapTick(float tick, int32_t mode = 0, const Project::TimeMarker* skip = nullptr);
    // What lies under a content point.
    HitResult hitTest(Orv::SVec2 content);
    // Fills `result` when `note` (on the row of result.key) lies under `content`.
    void hitTestNote(Track::NoteEvent* note, Orv::SVec2 content, HitResult& result);
    // The hit row's key, or the nearer end of the keyboard when the pointer is above or below the rows.
    int getPointerKey();
    // The selection's scale handle in content units; (0, 0) with fewer than two notes selected.
    Orv::SVec2 getScaleHandlePosition();

    // Left Control releases; else Backspace, Delete, or D while the computer keyboard plays no notes.
    bool isEraseKeyHeld();
    bool isDrawModeActive();
    // Moves the play position to the snapped tick under view x `x`.
    void seekToPointer(float x);
    void startDeleteAnimation(const std::vector<Track::NoteEvent*>& notes);
    // kind 1 tempo and time signature, 2 comment; for the marker pressed last or a new one at the pointer.
    void openMarkerSettingWindow(int32_t kind, bool creating);

    // Whether a gesture runs (a button is down on the view with something grabbed).
    bool isGestureActive() const;
    // Ends the running gesture without a command: notes, markers and the loop area go back to where the
    // press found them, keys sounded are released. Runs before any key command, so that an undo or a delete
    // never removes a note the gesture still holds.
    void cancelGesture();

    const HitResult& getHit() const { return hit; }
    // Where the pointer last moved over the view (its layout units).
    Orv::SVec2 getPointerPosition() const { return pointerPosition; }
    const std::vector<RenderDeleteAnimNote>& getDeleteAnims() const { return deleteAnims; }
    EditViewWindows& getWindows() { return *m_windows; }
    // The note preview while a note is drawn, else null.
    const Track::NoteEvent* getDrawingNote() const;

    bool queryEditFlag() override;
    bool isMarkerHighlighted(const Project::TimeMarker* marker) override;

    // --- Note operations, reached from the menus and keys. Each is one undo step and repaints the view. ---
    // The direction of a quick copy or quick move.
    enum TransposeDir : int32_t { Up = 0, Down = 1, Earlier = 2, Later = 3 };
    // The selection onto the clipboard.
    void copy();
    // Nothing while a note drag, box selection or scaling drag runs.
    void cut();
    void deleteSelectedNotes();
    // The clipboard's notes into the edit track from `tick`, selected alone; the greatest end tick of them
    // (0 when nothing was pasted).
    uint32_t paste(uint32_t tick);
    // Pastes at the player's tick and moves the play cursor to the end of the pasted notes, unless the
    // edit channel plays pizzicato (the menu's and Ctrl+V's paste).
    void pasteAtPlayTick();
    // Start and end of each target onto the grid; a note that would vanish keeps the way to the next line.
    void quantizeNotes();
    // factor > 0; a refused factor is told by a tip and changes nothing.
    void scaleNotes(float factor);
    // Velocities 0..1; `high` == the smallest positive normal float sets every target to `low`, otherwise
    // each gets its own random velocity between the two.
    void setNotesVelocity(float low, float high);
    // Copies of the selection an octave up (Up) or down (any other value), selected.
    void quickCopy(TransposeDir dir);
    // Up/Down by `amount` semitones, Earlier/Later by `amount` ticks; all or nothing.
    void quickMove(TransposeDir dir, int32_t amount);
    // type 0 all, 1 inverse, 2 left of the play line, 3 right of it, 4 notes with the issue `kind` (1
    // overlapped, 2 too close, 4 out of range); the number of notes selected.
    uint32_t selectNotes(int32_t type, uint8_t kind);
    // The selection into `track`; inBatch: the caller's batch holds the commands and the caller tells it.
    void moveSelectedNotesToTrack(Track* track, bool inBatch);
    void pressSelectedKeys();
    void releaseAllKeys();
    void openScaleWindow();
    void openVelocityWindow();

    // --- Context menus ---
    // Enables the clipboard items and marks the items acting on every note for the current selection; any
    // menu with the same identifiers and classes (the main window's Edit menu) can be passed.
    void updateEditMenu(Orv::SMenu* menu);
    Orv::SMenu& getNoteMenu() { return *noteMenu; }
    Orv::SMenu& getBandMenu() { return *bandMenu; }
    Orv::SMenu& getMarkerMenu() { return *markerMenu; }

    // The velocity of a note drawn now: the velocity lane's last value in a plain-instrument project, else 0.8.
    float getDrawingVelocity() const;
    // Ends a drag in the panel's velocity lane, putting its velocities back.
    void cancelLaneDrag();

protected:
    // A short result or refusal, shown by the main window (kind 0 plain, 1 warning).
    virtual void showTip(const Orv::U8String& text, int32_t kind);
    // Pops a menu up at a view position (the root window's position plus it).
    virtual void popupMenuAt(Orv::SMenu& menu, Orv::SVec2 position);

    // Whether a key is held now; the gestures read Left Shift, Left Control, Left Alt, D, Backspace, Delete.
    virtual bool isKeyHeld(Orv::SKey key) const;
    // The fading note of an erase (the stylised view draws it).
    virtual void drawDeletedNote(bool pizzicato, Orv::SVec2 position, Orv::SVec2 size, const Orv::SColorF& colour,
                                 float time);
    virtual void extraOverlay(Orv::SVec2 position, Orv::SVec2 size);

    // What of the pointer's hit the picture shows counts as well; the edit line and the lit key of the drawing tool
    // are the pointer marks. Gestures and fading notes are drawn live.
    void stampDrawnState(DrawnStamp& stamp) override;
    PointerMarks pointerMarks() override;
    bool drawsLive() override;

    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onRemoveFromParent() override;
    void onTick(float seconds) override;
    Orv::SEventReply onMouseMove(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseDown(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseUp(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onKeyDown(const Orv::SKeyboardEvent& event) override;
    Orv::SEventReply onKeyUp(const Orv::SKeyboardEvent& event) override;
    void onLostDescendantFocus() override;
    bool canPanWithRightButton() override;

    // Editing overlays: the note being drawn, the scale handle, the selection badge, the selection box, the
    // edit line, deleted notes and the toggle row under the keyboard (UIEditMidiView_Overlays.cpp).
    void onRender() override;
    void afterMarkers() override;
    void afterKeyboard(float totalHeight) override;
    // The overlays' texts come from the view's one text cache.
    Orv::STextBlock* overlayText(const Orv::U8String& value, uint16_t fontSize, Orv::SColor color, Orv::SVec2& pixels);
    // The note a drag holds (drawn, moved or resized), or null.
    const Track::NoteEvent* getGrabbedNote() const { return captureNote.note; }
    bool isNoteDragActive() const { return captureNote.active; }
    // Whether `note` is the preview of a note being drawn.
    bool isDrawTemplate(const Track::NoteEvent* note) const { return note != nullptr && note == drawTemplate.get(); }
    bool isTimelineDragActive() const { return timelineDrag.active; }
    // The program's preferences the overlays and looks read; null without the application.
    virtual const UserConfig* getPreferences() const;
    // The application's resources (textures and icons are loaded once, at construction); null without it.
    static Orv::SResourceManager* resourceManager();

private:
    // The drawing hover as the frame's repaint rule compares it: -2 Left Alt held, 0..127 the hovered row's
    // key, -1 off the rows, -3 while not in draw mode.
    int32_t drawingHoverState();

    struct AttachNote {
        Track::NoteEvent* note = nullptr;
        int32_t rowDelta = 0;
        int32_t tickDelta = 0;
        Track::RawNoteData pressData;
    };
    // A note drag: drawing, moving, resizing or copying.
    struct CaptureNote {
        bool active = false;
        bool drawingNew = false;
        bool duplicated = false;
        int32_t part = HitResult::Body;
        Track::NoteEvent* note = nullptr;
        std::vector<CMD_NewNote*> newNoteCommands; // owned by the editor's history
        Track::RawNoteData pressData;
        uint32_t pressEnd = 0;
        uint8_t lastKey = 0;
        bool lengthDragEngaged = false;
        float grabOffset = 0.0f; // ticks
        int32_t minTickDelta = INT32_MAX;
        int32_t maxRowDelta = INT32_MIN;
        int32_t minRowDelta = INT32_MAX;
        int32_t minLength = INT32_MAX;
        std::vector<AttachNote> attached;
    };
    struct SizeNote {
        Track::NoteEvent* note = nullptr;
        uint32_t tick = 0;
        uint32_t length = 0;
    };
    // Stretching the selection by its scale handle.
    struct CaptureNotesSize {
        bool active = false;
        int32_t endOffset = 0;
        uint32_t groupStart = 0;
        uint32_t groupEnd = 0;
        std::vector<SizeNote> notes;
    };
    struct BoxSelection {
        bool active = false;
        bool keysOnly = false;
        bool timeOnly = false;
        bool additive = false;
        float startTick = 0.0f;
        float endTick = 0.0f;
        int startKey = 0;
        int endKey = 0;
        std::vector<Track::NoteEvent*> boxed;
    };
    struct MarkerDrag {
        bool active = false;
        Project::TimeMarker* marker = nullptr;
        uint32_t pressTick = 0;
        int32_t grabOffset = 0;
    };
    struct TimelineDrag {
        bool active = false;
        bool wasPlaying = false;
    };
    struct KeyPreview {
        bool active = false;
        int key = 0;
    };
    struct LoopDrag {
        bool active = false;
        bool isEnd = false;
        uint32_t pressStart = 0;
        uint32_t pressEnd = 0;
    };

    void recordPointer(Orv::SVec2 position);
    void leftPress();
    void notePress(bool doubleClick);
    void emptyPress(bool doubleClick);
    void rightPress();
    void rightRelease(Orv::SVec2 position);
    void drag();
    void dragNote();
    void dragScale();
    void hover();
    void eraseUnderPointer();
    void endGestures(Orv::SVec2 releasePosition);
    void releaseNoteDrag();
    void clearCaptureNote();
    void beginBox(bool keysOnly, bool timeOnly);
    void updateBox();
    void finishBox();
    void beginScaling();
    void startKeyPreview();
    // Deletes one note (unselecting it first) as one undo step, with the erase animation.
    void deleteNote(Track::NoteEvent* note);
    void setCursor(int32_t cursor);
    // The tracks whose notes the pointer may pick, the edit track last.
    void tracksToTest(std::vector<Track*>& out);
    bool isPlayerPlaying() const;
    // A marker label's width in view pixels (font size 9), kept per text.
    float labelWidth(const Orv::U8String& label, float scale);
    float pointerTick() const { return pointerContent.x; }

    std::unique_ptr<EditViewWindows> m_windows;
    std::unique_ptr<KeyNoteIndexCache> m_index;
    std::unique_ptr<Track::NoteEvent> drawTemplate;
    Project::TimeMarker* pressMarker = nullptr;
    int32_t exampleWarnings = 0;
    bool rightPressDeleted = false;
    int32_t pressArea = 0;
    Orv::SVec2 pointerPosition;
    Orv::SVec2 pointerContent;
    Orv::SVec2 pressPosition;
    ClickTracker clickTracker;
    bool pendingSingleSelect = false;
    uint32_t lastNoteLength = 0;
    Orv::SSvgImage* scaleHandleIcon = nullptr; // the overlays' icon and light, loaded once
    Orv::SImage* toggleRowLight = nullptr;
    HitResult hit;
    HitResult lastHit;
    int32_t hoverKeyState = -1;
    // The state the picture is drawn from as the last frame at rest saw it (see onTick).
    bool m_rest_known = false;
    uint64_t m_rest_stamp = 0;
    PointerMarks m_rest_marks;
    std::vector<RenderDeleteAnimNote> deleteAnims;
    CaptureNote captureNote;
    CaptureNotesSize captureNotesSize;
    BoxSelection box;
    MarkerDrag markerDrag;
    TimelineDrag timelineDrag;
    KeyPreview keyPreview;
    LoopDrag loopDrag;
    std::unordered_map<std::string, float> m_label_widths;
    float m_label_scale = 0.0f;
    std::vector<Track*> m_tracks;                // scratch of hitTest
    std::vector<Track::NoteEvent*> m_candidates; // scratch of hitTest
    std::vector<Track::NoteEvent*> m_deferred;   // scratch of hitTest

    // Context menus, built at construction; their windows find them at a fixed place.
    void buildMenus();
    std::unique_ptr<Orv::SMenu> noteMenu;
    std::unique_ptr<Orv::SMenu> bandMenu;
    std::unique_ptr<Orv::SMenu> markerMenu;
};

class UIEditMidiView::ConstructArgs : public UIMidiView::ConstructArgs {};

} // namespace Qvk
