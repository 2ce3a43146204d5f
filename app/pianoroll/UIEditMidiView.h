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

namespace Qvk {

class CMD_NewNote;
class EditViewWindows;
class KeyNoteIndexCache;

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
    uint32_t getLastNoteLength() const { return lastNoteLength; }
    const std::vector<RenderDeleteAnimNote>& getDeleteAnims() const { return deleteAnims; }
    EditViewWindows& getWindows() { return *m_windows; }
    // The note preview while a note is drawn, else null.
    const Track::NoteEvent* getDrawingNote() const;

    bool queryEditFlag() override;
    bool isMarkerHighlighted(const Project::TimeMarker* marker) override;

protected:
    // Whether a key is held now; the gestures read Left Shift, Left Control, Left Alt, D, Backspace, Delete.
    virtual bool isKeyHeld(Orv::SKey key) const;
    // The fading note of an erase (the stylised view draws it).
    virtual void drawDeletedNote(bool pizzicato, Orv::SVec2 position, Orv::SVec2 size, const Orv::SColorF& colour,
                                 float time);
    virtual void extraOverlay(Orv::SVec2 position, Orv::SVec2 size);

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
    void afterRender() override;

private:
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
    HitResult hit;
    HitResult lastHit;
    int32_t hoverKeyState = -1;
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
};

class UIEditMidiView::ConstructArgs : public UIMidiView::ConstructArgs {};

} // namespace Qvk
