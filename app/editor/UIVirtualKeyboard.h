#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/geometry/SRectF.h"
#include "orvcore/math/SVec2.h"
#include "orvgui/widget/SControlWidget.h"

#include <array>
#include <memory>

namespace Orv {
class STextBlock;
}

namespace Qvk {

class Channel;
class Player;
class UIVirtualKeyboardPanel;

// The on-screen keyboard of the virtual keyboard panel: eleven octaves (132 keys) played with the mouse on
// the edit track's channel, shifted by the virtual keyboard transpose. It shows the player's per-key levels,
// dims the keys the edit channel does not play and, while computer-keyboard playing is on, writes the bound
// computer keys on each key. In the panel's binding-edit mode a press opens the panel's edit bar for the key
// instead of sounding it. Key k stands for MIDI note k before transposition; keys 128 to 131 never sound.
// GUI thread only.
class UIVirtualKeyboard : public Orv::SControlWidget {
    ORV_REFLECT_BODY(UIVirtualKeyboard);

public:
    class ConstructArgs;
    static constexpr int KeyCount = 132;

    // One key of an octave, relative to the octave's left edge.
    struct Key {
        int isBlack = 0; // 1 for a black key
        Orv::SVec2 position;
        Orv::SVec2 size;
    };

    UIVirtualKeyboard();
    UIVirtualKeyboard(const UIVirtualKeyboard&) = delete;
    UIVirtualKeyboard& operator=(const UIVirtualKeyboard&) = delete;
    ~UIVirtualKeyboard() override;
    static ConstructArgs MakeConstructArgs();

    // Clears `keys` and fills it with the 12 keys of one octave in semitone order (index = semitone).
    static void buildOctaveKeys(Orv::SArray<Key>& keys, float octaveWidth, float height);
    // The MIDI note key `key` sounds (key + transpose - display transpose), or -1 outside 0..127.
    static int SoundedNote(int key, int transpose, int displayTranspose);
    // `channel` while it is still a channel of the open project (its fallback channel included), else null:
    // a note is stopped on the channel that started it, which may have gone since.
    static Channel* LiveChannel(const Channel* channel);
    // Finds the key under a point in the keyboard's own units: updates hoverKey and velocity (0 at the top
    // of the key, 1 at its lower end); both keep their values where no key lies.
    void hitTest(Orv::SVec2 position);
    // A key goes down or up: in binding-edit mode a press opens the panel's edit bar for the key, else the
    // transposed note sounds or stops on the edit track's channel. Nothing without an edit track.
    virtual void onKeyState(int key, float velocity, bool pressed);

    bool isPressed() const { return pressed; }
    bool isHovered() const { return hovered; }
    int getOctaveCount() const { return octaveCount; }
    float getVelocity() const { return velocity; }
    int getHoverKey() const { return hoverKey; }
    UIVirtualKeyboardPanel* getPanel() const { return panel; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onPaint(Orv::SGraphics* graphics) override;
    void onMouseEnter() override;
    Orv::SEventReply onMouseMove(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseDown(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseUp(const Orv::SPointerEvent& event) override;
    void onMouseLeave() override;
    // Follows the player's key levels, once per frame.
    void onTick(float seconds) override;

private:
    struct TextCache;

    // Key `key`'s rectangle in the keyboard's own units with a pixel around it (empty outside the keys).
    Orv::SRectF keyRect(int key);
    // Asks for a repaint of one key only.
    void invalidateKey(int key);

    void releaseSoundingNote(Player& player);
    void paintKey(Orv::SGraphics* graphics, const Key& key, float octaveX, int number, const Channel* channel,
                  int displayTranspose, int transpose);

    bool pressed = false;
    bool hovered = false;
    int octaveCount = 11;
    float velocity = 0.0f; // 0..1
    int hoverKey = 0;
    int soundingKey = 0;
    UIVirtualKeyboardPanel* panel = nullptr;
    // The note started by the mouse and its channel: a transpose or edit track changed while the button is
    // held must not strand it.
    int m_sounding_note = -1;
    const Channel* m_sounding_channel = nullptr;
    std::unique_ptr<TextCache> m_text;
    // The octave layout, rebuilt in place for each paint and hit test so that neither allocates.
    Orv::SArray<Key> m_octave_keys;
    // Each key's level as last seen, so that a frame repaints only the keys whose level changed.
    std::array<float, KeyCount> m_shown_levels{};
};

class UIVirtualKeyboard::ConstructArgs : public Orv::SControlWidget::ConstructArgs {
public:
    UIVirtualKeyboardPanel* panel = nullptr;
};

} // namespace Qvk
