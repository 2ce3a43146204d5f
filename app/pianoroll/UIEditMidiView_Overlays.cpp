// What the note editing view draws over the piano roll while the user works, and when it repaints.

#include "app/pianoroll/UIEditMidiView.h"

#include "app/pianoroll/KeyRowOffset.h"
#include "app/pianoroll/PianoRollPanel.h"
#include "app/services/AppHost.h"
#include "app/services/ProgramHost.h"
#include "app/services/UserConfig.h"
#include "orvapp/application/SApplication.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvapp/richtext/STextBlock.h"
#include "orvcore/geometry/SSize.h"
#include "orvcore/math/SColor.h"
#include "orvgui/style/EInvalidFlag.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Channel.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace Qvk {

namespace {

Orv::SColorF WithAlpha(Orv::SColorF colour, float alpha) {
    colour.a = alpha;
    return colour;
}

} // namespace

Orv::STextBlock* UIEditMidiView::overlayText(const Orv::U8String& value, uint16_t fontSize, Orv::SColor color,
                                             Orv::SVec2& pixels) {
    return text(value, fontSize, color, pixels);
}

Orv::SResourceManager* UIEditMidiView::resourceManager() {
    Orv::SApplication* application = Orv::SApplication::Get();
    return application != nullptr ? const_cast<Orv::SResourceManager*>(application->getResourceManager()) : nullptr;
}

const UserConfig* UIEditMidiView::getPreferences() const {
    ProgramHost* application = ProgramHost::Get();
    return application != nullptr ? &application->getUserConfig() : nullptr;
}

// Draws on top of the base roll: first the note being drawn, then, only with two or more notes
// selected, the scale handle and the count label. Each early return skips only what comes after
// it.
void UIEditMidiView::onRender() {
    UIMidiView::onRender();
    const Channel* channel = getEditChannel();
    // Without graphics, an edit track or a channel, nothing of the overlay can be placed, so the
    // whole overlay is skipped.
    if (graphics() == nullptr || getEditTrack() == nullptr || channel == nullptr) {
        return;
    }

    // The note being drawn is no note of a track yet: shown with its name until the release adds it.
    if (const Track::NoteEvent* drawing = getDrawingNote()) {
        Orv::SVec2 position;
        Orv::SVec2 size;
        // getNoteRect can fail, for instance for a key without a row in the current layout. In
        // that case the draft note is not drawn at all.
        if (getNoteRect(channel, drawing, position, size, false)) {
            // drawNote and RenderNote take a non-const note pointer; the cast only adapts the type
            // for them.
            auto* note = const_cast<Track::NoteEvent*>(drawing);
            drawNote(note, position, size, false);
            // The name goes through the same list-based path the roll uses, here with a
            // one-element list.
            drawNoteNames({RenderNote{note, position, size}});
        }
    }

    const Editor* editor = AppHost::Get().getEditor();
    // A missing editor counts as zero selected notes, which hides both the handle and the label.
    const size_t selected = editor != nullptr ? editor->getSelectedNotes().size() : 0;
    // A single selected note gets neither the scale handle nor the count. For example, with 1
    // selected note the render ends here.
    if (selected < 2) {
        return;
    }
    // The scale handle beside the selection.
    if (scaleHandleIcon != nullptr) {
        const Orv::SVec2 centre = getScaleHandlePosition();
        // Dividing by zoom keeps the handle's on-screen size fixed while the roll zooms, because
        // it is drawn in content coordinates.
        const Orv::SVec2 size = Orv::SVec2(15.0f, 10.0f) / zoom;
        // Fully opaque while the pointer is on the handle or a size drag runs, and 0.8 alpha
        // otherwise.
        const bool active = hit.bandPart == HitResult::ScaleHandle || captureNotesSize.active;
        drawSvgIcon(scaleHandleIcon, Orv::SColorF(1.0f, 1.0f, 1.0f, active ? 1.0f : 0.8f),
                    Orv::SVec3(centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, 0.0f), size);
    }
    // The count of selected notes at the bottom, except while the view follows playback.
    const Player* player = AppHost::Get().getPlayer();
    // While playback runs with auto-follow on, the label is left out; the scale handle above is
    // still drawn.
    if (player != nullptr && player->isPlaying() && midiPanel != nullptr && midiPanel->autoFollow) {
        return;
    }
    char label[64];
    // The count is clamped to INT32_MAX before the cast to int, so a huge size_t cannot come out
    // negative in %d. snprintf truncates the text to the 64-byte buffer.
    std::snprintf(label, sizeof label, "已选中 %d 个音符", static_cast<int>(std::min<size_t>(selected, INT32_MAX)));
    Orv::SVec2 pixels;
    Orv::STextBlock* block = overlayText(Orv::U8String(label), 11, Orv::SColor(255, 255, 255), pixels);
    const Orv::SVec2 view = getViewSize();
    // Centred horizontally in view pixels and placed 50 pixels above the bottom edge. For example,
    // a label 120 pixels wide in an 800-pixel view starts at x = 340.
    const Orv::SVec2 at(view.x * 0.5f - pixels.x * 0.5f, view.y - 50.0f);
    // The dark backdrop extends 15 pixels on each side and 2 above the text: its width is pixels.x
    // + 30 and its height pixels.y + 4.
    fillRoundRectAt(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.5f), Orv::SVec3(at.x - 15.0f, at.y - 2.0f, 0.0f),
                    pixels + Orv::SVec2(30.0f, 4.0f), Orv::SRectCornerF(80.0f));
    drawTextBlockAt(block, Orv::SVec3(at.x, at.y, 0.0f));
}

// Draws in content coordinates, where x is the tick, after the base's markers. The order is the
// selection box, the edit line, then the fading deleted notes, so later items lie on top.
void UIEditMidiView::afterMarkers() {
    UIMidiView::afterMarkers();
    const float contentHeight = getContentSizeField().y;

    // The selection box.
    if (box.active) {
        const Channel* channel = getEditChannel();
        const bool allKeys = showsAllKeys();
        const float row = getRowHeight();
        float left = box.startTick;
        float right = box.endTick;
        // A keys-only box spans the whole visible width: the view's left and right edges are
        // mapped to ticks, with 100 extra ticks on the right.
        if (box.keysOnly) {
            left = mapFromView(Orv::SVec2(0.0f, 0.0f)).x;
            right = mapFromView(Orv::SVec2(getViewSize().x, 0.0f)).x + 100.0f;
        }
        float top = 0.0f;
        float bottom = contentHeight;
        // A time-only box covers the full content height. Otherwise its rows come from the two
        // keys, which are clamped to 0..127 before the narrowing cast to uint8_t.
        if (!box.timeOnly) {
            const float a =
                GetKeyRowOffset(MidiKey(static_cast<uint8_t>(std::clamp(box.startKey, 0, 127))), channel, row, allKeys);
            const float b =
                GetKeyRowOffset(MidiKey(static_cast<uint8_t>(std::clamp(box.endKey, 0, 127))), channel, row, allKeys);
            // The keys may have been dragged in either direction, so the smaller row offset is
            // taken as the top.
            top = std::min(a, b);
            bottom = std::max(a, b) + row; // the lower key's row is inside
        }
        // A box dragged leftward has startTick after endTick; swapping gives it a positive width.
        if (left > right) {
            std::swap(left, right);
        }
        // A box of zero width is not drawn at all.
        if (right - left != 0.0f) {
            // Red while the erase key is held, aqua otherwise. The box is filled at 0.2 alpha and
            // outlined opaque, 2 wide.
            const Orv::SColorF colour = isEraseKeyHeld() ? Orv::SColorF::Red : Orv::SColorF::Aqua;
            const Orv::SVec3 position(left, top, 0.0f);
            const Orv::SVec2 size(right - left, bottom - top);
            fillRoundRect(WithAlpha(colour, 0.2f), position, size, Orv::SRectCornerF(4.0f));
            drawRoundRect(WithAlpha(colour, 1.0f), 2.0f, position, size, Orv::SRectCornerF(4.0f));
        }
    }

    // The edit line: where a click would put a note, or the dragged note's edge.
    float lineTick = 0.0f;
    // While a note is being dragged, the line marks the note's start, or its end (tick + length)
    // when the end edge is held. For example, tick 960 with length 480 puts the line at 1440.
    if (captureNote.active && captureNote.note != nullptr) {
        lineTick = static_cast<float>(captureNote.note->getTick());
        if (captureNote.part == HitResult::EndEdge) {
            lineTick += static_cast<float>(captureNote.note->getLength());
        }
    } else {
        // With no note being dragged, the line follows the snapped tick under the pointer.
        lineTick = snapTick(pointerTick(), 0);
    }
    drawLine(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.5f), 1.0f, Orv::SVec3(lineTick, 0.0f, 0.0f),
             Orv::SVec3(lineTick, contentHeight, 0.0f));

    // Each deleted note draws its fade from its own elapsed time; onTick advances that time and
    // drops finished fades.
    for (const RenderDeleteAnimNote& anim : deleteAnims) {
        drawDeletedNote(anim.pizzicato, anim.position, anim.size, anim.colour, anim.time);
    }
}

// Only a transposed view gets the toggle row at totalHeight below the keyboard: a backdrop, an
// optional glow and the label.
void UIEditMidiView::afterKeyboard(float totalHeight) {
    UIMidiView::afterKeyboard(totalHeight);
    if (!isTransposed()) {
        return;
    }
    const float keyboardWidth = getKeyboardWidth();
    const float row = getRowHeight();
    // This is the content x of the view's left edge, so the row stays pinned to the keyboard while
    // the roll scrolls.
    const float left = mapFromView(Orv::SVec2(0.0f, 0.0f)).x;
    const UserConfig* preferences = getPreferences();
    const Player* player = AppHost::Get().getPlayer();
    // The row glows only when the preference and the player's global transpose are both on. A
    // missing config or player counts as off.
    const bool lit =
        preferences != nullptr && preferences->tonicNoteName && player != nullptr && player->isGlobalTransposeEnabled();
    if (lit) {
        // The glow starts 20 view pixels left of the edge and overhangs the row. Widths are
        // divided by zoom.x to turn view pixels into ticks.
        drawTexture(toggleRowLight, Orv::SColorF(0.0f, 1.0f, 1.0f, 0.3f),
                    Orv::SVec3(mapFromView(Orv::SVec2(-20.0f, 0.0f)).x, totalHeight - 7.0f, 0.0f),
                    Orv::SVec2((keyboardWidth + 27.0f) / zoom.x, (row + 17.0f) / 1.2f));
    }
    // The backdrop is brighter (0.4 alpha instead of 0.2) while the pointer is over the toggle
    // row.
    const float alpha = hit.area == HitResult::ToggleRow ? 0.4f : 0.2f;
    fillRoundRect(Orv::SColorF(1.0f, 1.0f, 1.0f, alpha), Orv::SVec3(left, totalHeight, 0.0f),
                  Orv::SVec2(keyboardWidth / zoom.x, row / 1.2f), Orv::SRectCornerF(0.0f, 0.0f, 0.0f, 4.0f));
    Orv::SVec2 pixels;
    // The font scales with vertical zoom, 9 per unit, clamped to 1..200 so the uint16_t cast never
    // yields 0. For example, zoom.y 1.5 gives 13.5, which is truncated to 13.
    const auto fontSize = static_cast<uint16_t>(std::clamp(zoom.y * 9.0f, 1.0f, 200.0f));
    Orv::STextBlock* block = overlayText(Orv::U8String("APN"), fontSize,
                                         lit ? Orv::SColor(0, 255, 255) : Orv::SColor(255, 255, 255), pixels);
    drawTextBlock(block, Orv::SVec3(mapFromView(Orv::SVec2(5.0f, 0.0f)).x, totalHeight + 1.0f, 0.0f));
}

// Adds the hover and mode values this view draws from on top of the base ones, so that the stamp
// compared in onTick changes whenever any of them does.
void UIEditMidiView::stampDrawnState(DrawnStamp& stamp) {
    UIMidiView::stampDrawnState(stamp);
    // The play head, the scale handle, a marker's flag and the toggle row light up under the pointer.
    stamp.add(hit.bandPart);
    stamp.add(hit.marker);
    stamp.add(hit.area == HitResult::ToggleRow);
    stamp.add(isDrawModeActive());
    stamp.add(isTransposed());
}

// Returns the snapped tick for the edit line and, in draw mode over a row, the hovered key; -1
// means no key is lit.
UIMidiView::PointerMarks UIEditMidiView::pointerMarks() {
    PointerMarks marks;
    marks.line = true;
    marks.lineTick = snapTick(pointerTick(), 0);
    marks.litKey = isDrawModeActive() && hit.onRow ? static_cast<int32_t>(hit.key) : -1;
    return marks;
}

// Reports live while the base does, during any gesture, or while a delete fade runs. onTick then
// skips the at-rest comparison.
bool UIEditMidiView::drawsLive() {
    return UIMidiView::drawsLive() || isGestureActive() || !deleteAnims.empty();
}

// Folds draw mode, left Alt and the hovered key into one number that onTick can compare: -3 when
// draw mode is off, -2 while Alt is held, -1 when off any row, and otherwise the key.
int32_t UIEditMidiView::drawingHoverState() {
    if (!isDrawModeActive()) {
        return -3;
    }
    if (isKeyHeld(Orv::SKey::LeftAlt)) {
        return -2;
    }
    return hit.onRow ? static_cast<int32_t>(hit.key) : -1;
}

// Collects every reason to repaint in one flag, so at most one repaint is requested per tick.
void UIEditMidiView::onTick(float seconds) {
    UIMidiView::onTick(seconds);
    bool repaint = false;

    const int32_t hoverState = drawingHoverState();
    // Any change of draw mode, Alt or hovered key repaints once, on the first tick that sees it.
    if (hoverState != hoverKeyState) {
        hoverKeyState = hoverState;
        repaint = true;
    }
    // The marker under the pointer is highlighted, so it counts as well.
    if (hit.bandPart != lastHit.bandPart || hit.note != lastHit.note || hit.area != lastHit.area ||
        hit.marker != lastHit.marker) {
        // lastHit is replaced as a whole, so the next tick compares against this one.
        lastHit = hit;
        repaint = true;
    }
    // The picture also shows what changes without any input on the roll (a track hovered in the track list, the
    // pointer's line following the pointer over other panels, a setting made in another window): the state it is
    // drawn from is compared in every frame at rest, and a change asks for the paint that brings it up to date.
    if (drawsLive()) {
        // Forgetting the rest state means the first quiet frame after live drawing only records a
        // fresh stamp, instead of comparing against one taken before.
        m_rest_known = false;
    } else {
        DrawnStamp stamp;
        stampDrawnState(stamp);
        const PointerMarks marks = pointerMarks();
        // The first frame at rest only records; from the next frame on, any change of stamp or
        // pointer marks triggers a repaint.
        if (m_rest_known && (stamp.value() != m_rest_stamp || !(marks == m_rest_marks))) {
            repaint = true;
        }
        m_rest_known = true;
        m_rest_stamp = stamp.value();
        m_rest_marks = marks;
    }
    if (!deleteAnims.empty()) {
        // Fades older than 2 seconds are dropped first, then the remaining ones age by this tick's
        // seconds. A repaint is still requested after the last one is removed, so one more frame
        // clears it.
        deleteAnims.erase(std::remove_if(deleteAnims.begin(), deleteAnims.end(),
                                         [](const RenderDeleteAnimNote& anim) { return anim.time > 2.0f; }),
                          deleteAnims.end());
        for (RenderDeleteAnimNote& anim : deleteAnims) {
            anim.time += seconds;
        }
        repaint = true;
    }
    if (repaint) {
        repaintChanged();
    }
}

} // namespace Qvk
