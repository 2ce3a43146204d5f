#pragma once

#include "app/pianoroll/UICanvas.h"
#include "qvkeditor/project/Track.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Qvk {

class PianoRollPanel;
class UIMidiView;

// The velocity lane under the piano roll: one stem per note of the edit track in view, as high as the note's
// velocity (1 at the top edge, 0 on the bottom row), sustained notes with a line as long as the note at that
// height. It takes the horizontal mapping and the grid of the panel's piano roll, so its columns line up with
// the notes above. A left press and drag sets the velocity of the notes that start at the latest tick left of
// the pointer (only the selected ones while a selection exists); the notes change live and the release turns
// the whole drag into one note-move command. Content x is the tick, content y pixels down from the top edge.
// GUI thread.
class UIMidiExpressionsView : public UICanvas {
    ORV_REFLECT_BODY(UIMidiExpressionsView);

public:
    class ConstructArgs;

    // A note touched by the running drag: its velocity before the drag and the one it was given last, and
    // where the note is filed, to find out whether it still exists without reading it.
    struct DragEdit {
        float before = 0.0f;
        float set = 0.0f;
        uint32_t trackId = 0;
        int32_t eventId = -1;
    };

    UIMidiExpressionsView();
    UIMidiExpressionsView(const UIMidiExpressionsView&) = delete;
    UIMidiExpressionsView& operator=(const UIMidiExpressionsView&) = delete;
    ~UIMidiExpressionsView() override;
    static ConstructArgs MakeConstructArgs();
    Orv::SAbstractConstructArgs* newConstructArgs() override;

    // Ends a running drag without a command: every touched note gets its velocity from before the drag back.
    // Runs before any command that may remove notes (undo, delete ...), so the release never writes to a
    // note that is gone. Nothing while no drag runs.
    void cancelDrag();

    bool isDragging() const { return dragging; }
    // 0..1: the last velocity a drag set; notes drawn afterwards take it.
    float getDrawingVelocity() const { return drawingVelocity; }
    const std::map<Track::NoteEvent*, DragEdit>& getDragEdits() const { return dragEdits; }
    // How many stems the last render drew.
    size_t getLastStems() const { return m_last_stems; }

    // The y (pixels from the top edge) of a velocity in a lane `height` pixels high, and back (clamped).
    static float VelocityToY(float velocity, float height);
    static float YToVelocity(float y, float height);

    float drawingVelocity = 0.8f; // 0..1
    PianoRollPanel* midiPanel = nullptr;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onRemoveFromParent() override;
    Orv::SEventReply onMouseMove(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseDown(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseUp(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onKeyDown(const Orv::SKeyboardEvent& event) override;
    // Repaints the lane when what it draws from the roll or the edited notes changed: a frame repaints only the
    // widgets that ask.
    void onTick(float seconds) override;
    void onRender() override;
    Orv::SVec2 getContentSize() override;
    Orv::SVec2 getCenterOffset() override;

    // One note's stem at content x `x` (its tick).
    void drawNoteValue(Track::NoteEvent* note, float x);

private:
    struct Scratch;

    UIMidiView* midiView() const;
    // The notes that start at the latest tick before `tick`, in event order; only the selected ones while any
    // note is selected.
    void collectTargets(const Track& track, float tick, std::vector<Track::NoteEvent*>& out);
    // Whether the note of a drag entry is still in the open project.
    static bool IsLive(const Track::NoteEvent* note, const DragEdit& edit);

    std::map<Track::NoteEvent*, DragEdit> dragEdits;
    bool dragging = false;

    // What the lane last drew from: the roll's horizontal mapping, the edit track and the project's edits.
    struct Source {
        float offset = 0.0f;
        float zoom = 0.0f;
        float center = 0.0f;
        const void* track = nullptr;
        uint64_t edits = 0;
        bool operator==(const Source&) const = default;
    };
    Source currentSource() const;

    std::unique_ptr<Scratch> m_scratch; // indexes and buffers kept across frames
    size_t m_last_stems = 0;
    Source m_drawn_source;
};

class UIMidiExpressionsView::ConstructArgs : public UICanvas::ConstructArgs {
public:
    PianoRollPanel* midiPanel = nullptr;
};

} // namespace Qvk
