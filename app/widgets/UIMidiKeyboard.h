#pragma once

#include "orvcore/math/SVec2.h"
#include "orvgui/widget/SControlWidget.h"
#include "orvgui/widget/SDelegate.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Orv {
class STextBlock;
}

namespace Qvk {

// A horizontal piano keyboard of whole octaves across its width. A press sounds the key under the pointer
// with a velocity from how deep into the key it was hit; with Left Ctrl held the pointer edits per-key marks
// instead (0 to 16; in edit mode only). The keyboard starts at key 0; keys past 127 at the right end are
// drawn grey and sound as 127. GUI thread only.
class UIMidiKeyboard : public Orv::SControlWidget {
    ORV_REFLECT_BODY(UIMidiKeyboard);

public:
    class ConstructArgs;
    static constexpr int KeyCount = 128;
    static constexpr int8_t MaxMark = 16;

    // (key 0..127, velocity 0..1, pressed): pressed true when the key starts to sound, false when it stops.
    using KeyDelegate = Orv::SDelegate<void(int, float, bool)>;
    // (key 0..127, new mark) after each edit of a mark.
    using MarkDelegate = Orv::SDelegate<void(int, int8_t)>;

    // One key of the octave layout, in semitone order from C; position relative to the octave's left edge.
    struct KeyRect {
        bool black = false;
        Orv::SVec2 position;
        Orv::SVec2 size;
    };

    UIMidiKeyboard();
    UIMidiKeyboard(const UIMidiKeyboard&) = delete;
    UIMidiKeyboard& operator=(const UIMidiKeyboard&) = delete;
    ~UIMidiKeyboard() override;
    static ConstructArgs MakeConstructArgs();

    // The 12 keys of one octave of `octaveWidth` x `height` layout units.
    static std::array<KeyRect, 12> BuildOctaveKeys(float octaveWidth, float height);

    int getOctaveCount() const { return m_octave_count; }
    bool isHovered() const { return m_hovered; }
    // The key the last hit test found (0..127) and its velocity.
    int getKeyUnderPointer() const { return m_key; }
    float getVelocity() const { return m_velocity; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

    // Owners may write these at any time and then invalidate the keyboard; they are read on the next paint
    // and pointer event. marks: one per MIDI key; markMode above 0 is edit mode (Ctrl edits the marks, marked
    // keys get a blue overlay), 0 and below display mode (unmarked keys are grey); highlightedKey: the key
    // with the green dot, -1 for none.
    std::array<int8_t, KeyCount> marks{};
    int8_t markMode = 1;
    int highlightedKey = -1;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onPaint(Orv::SGraphics* graphics) override;
    void onMouseEnter() override;
    Orv::SEventReply onMouseMove(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseDown(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseUp(const Orv::SPointerEvent& event) override;
    void onMouseLeave() override;

private:
    struct Hit {
        int key = 0;
        float velocity = 0.0f;
    };
    struct TextCache;

    bool isEditMode() const { return markMode > 0; }
    // The key at a widget-local point, or false where no key lies (left of the first octave, right of the last).
    bool hitTestKey(Orv::SVec2 position, Hit& hit) const;
    // Updates the key under the pointer and its velocity; both stay when nothing was hit.
    void trackPointer(Orv::SVec2 position);
    void setMark(int key, int8_t mark);
    void paintKey(Orv::SGraphics* graphics, const KeyRect& rect, float octaveX, int key, float height);
    // Draws `text` in size 8, centred on x, its top at `top` less its height (so that it ends `above` units
    // over `bottom`).
    void drawCentredText(Orv::SGraphics* graphics, Orv::STextBlock& block, float centreX, float bottom, float above);

    bool m_pressing = false;
    bool m_hovered = false;
    int m_press_button = 0;
    int m_octave_count = 11;
    float m_velocity = 0.0f;
    int m_key = 0;
    int m_press_key = 0;
    int m_last_key = 0;
    KeyDelegate m_key_delegate;
    MarkDelegate m_mark_delegate;
    std::unique_ptr<TextCache> m_text;
};

class UIMidiKeyboard::ConstructArgs : public Orv::SControlWidget::ConstructArgs {
public:
    int octaveCount = 11;
    int8_t markMode = 1;
    // 128 marks copied at construction; null: all 0.
    const int8_t* marks = nullptr;
    KeyDelegate keyDelegate;
    MarkDelegate markDelegate;
};

} // namespace Qvk
