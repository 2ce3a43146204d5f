/*
 * Draws and plays an on-screen piano keyboard. buildOctaveKeys lays out one octave's twelve key
 * shapes into m_octave_keys for the current size, and hitTest, keyRect and onPaint repeat them per
 * octave. Mouse events find the key under the pointer with hitTest. onKeyState then shifts it by
 * the keyboard transpose preference and the piano roll's display transpose and presses it on the
 * edit track's channel, keeping one sounding note that releaseSoundingNote stops. onTick repaints
 * only keys whose player level changed. In the panel's binding edit mode a press starts editing
 * that key's binding instead of sounding it.
 */
#include "app/editor/UIVirtualKeyboard.h"

#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIProjectEditor.h"
#include "app/editor/UIVirtualKeyboardPanel.h"
#include "app/pianoroll/UIMidiView.h"
#include "app/services/AppHost.h"
#include "app/services/AppResourceManager.h"
#include "app/services/ProgramHost.h"
#include "app/services/UserConfig.h"
#include "app/services/VirtualKeyName.h"
#include "app/widgets/KeyLabel.h"
#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "orvapp/image/SImage.h"
#include "orvapp/richtext/STextBlock.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/widget/SPointerEvent.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

#include <algorithm>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIVirtualKeyboard, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UIVirtualKeyboard) {}

namespace {

constexpr float BlackDepth = 0.65f; // of the keyboard's height
const Orv::SRectCornerF LowerCorners(0.0f, 0.0f, 4.0f, 4.0f);

Track* EditTrack() {
    // Returns null while there is no editor, which also stops painting and playing.
    return AppHost::Get().getEditor() != nullptr ? AppHost::Get().getEditor()->getEditTrack() : nullptr;
}

const UserConfig* Preferences() {
    ProgramHost* application = ProgramHost::Get();
    return application != nullptr ? &application->getUserConfig() : nullptr;
}

int KeyboardTranspose() {
    const UserConfig* preferences = Preferences();
    // Without preferences the keyboard plays untransposed.
    return preferences != nullptr ? preferences->virtualKeyboardTranspose : 0;
}

// The display transpose of the piano roll beside the keyboard, 0 without one.
int DisplayTranspose(const UIVirtualKeyboardPanel* panel) {
    const UIProjectEditor* editor = panel != nullptr ? panel->getEditor() : nullptr;
    const UIMidiPanel* midiPanel = editor != nullptr ? editor->getMidiPanel() : nullptr;
    const UIMidiView* view = midiPanel != nullptr ? midiPanel->getMidiView() : nullptr;
    return view != nullptr ? view->getDisplayTranspose() : 0;
}

} // namespace

// Laid-out texts, made on first use: the key names in black (white keys) and white (black keys), the octave
// labels.
struct UIVirtualKeyboard::TextCache {
    // Index 0 holds black text for white keys and index 1 white text for black keys; 256 entries
    // cover every uint8_t key code.
    std::unique_ptr<Orv::STextBlock> keyNames[2][256]; // [white text][key code]
    std::unique_ptr<Orv::STextBlock> octaves[16];

    Orv::STextBlock& keyName(uint8_t code, bool whiteText) {
        std::unique_ptr<Orv::STextBlock>& block = keyNames[whiteText ? 1 : 0][code];
        if (!block) {
            block =
                MakeKeyLabel(GetVirtualKeyName(code), whiteText ? Orv::SColor(255, 255, 255) : Orv::SColor(0, 0, 0));
        }
        return *block;
    }
    // index must be 0..15; onPaint clamps the octave to 15 for this.
    Orv::STextBlock& octave(int index) {
        std::unique_ptr<Orv::STextBlock>& block = octaves[index];
        if (!block) {
            // Octave i is named after MIDI key i * 12, so index 5 names key 60.
            const Orv::U8String name =
                MidiKey(static_cast<uint8_t>(index * 12))
                    .name(false, ENoteNameType::PitchAndGID, Util::NoteNameGroupShowType::Always, 0);
            block = MakeKeyLabel(name, Orv::SColor(0, 0, 0));
        }
        return *block;
    }
};

UIVirtualKeyboard::UIVirtualKeyboard() : m_text(std::make_unique<TextCache>()) {}

UIVirtualKeyboard::~UIVirtualKeyboard() = default;

UIVirtualKeyboard::ConstructArgs UIVirtualKeyboard::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIVirtualKeyboard::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIVirtualKeyboard::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SControlWidget::onConstruct(args);
    // Eleven octaves make keys 0..131, so the top four lie past MIDI key 127; they are drawn
    // dimmed and never sound.
    octaveCount = 11;
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        panel = own->panel;
    }
}

void UIVirtualKeyboard::buildOctaveKeys(Orv::SArray<Key>& keys, float octaveWidth, float height) {
    // Twelve shapes come out in semitone order, each white key followed by the black key above it
    // (C, C#, D, D#, E, F, ...), so an index is the semitone within the octave.
    keys.clear();
    const float white = octaveWidth / 7.0f;
    const float black = octaveWidth / 11.0f;
    // Left edge of the black key after white key i, as the white keys' right edge less a part of its width;
    // none after E (2) and B (6).
    static constexpr float Shift[7] = {1.5f, 2.5f, 0.0f, 1.5f, 2.0f, 2.5f, 0.0f};
    for (int i = 0; i < 7; ++i) {
        keys.append(Key{0, Orv::SVec2(static_cast<float>(i) * white, 0.0f), Orv::SVec2(white, height)});
        if (Shift[i] > 0.0f) {
            // Example: octaveWidth 154 gives white 22 and black 14. C# starts at 22 - 14 / 1.5 ≈
            // 12.7 and spans 12.7..26.7 across the C-D edge, while G#, with shift 2, spans
            // 103..117, centred on its edge at 110.
            keys.append(Key{1, Orv::SVec2(static_cast<float>(i + 1) * white - black / Shift[i], 0.0f),
                            Orv::SVec2(black, BlackDepth * height)});
        }
    }
}

int UIVirtualKeyboard::SoundedNote(int key, int transpose, int displayTranspose) {
    // Example: key 60 with a keyboard transpose of 12 and a display transpose of 0 sounds 72; key
    // 120 would give 132 and returns -1, for no note.
    const int note = key + transpose - displayTranspose;
    return note < 0 || note > 127 ? -1 : note;
}

Channel* UIVirtualKeyboard::LiveChannel(const Channel* channel) {
    // Only addresses are compared and the stored pointer is never dereferenced; null comes back
    // when no project channel or track channel still has that address.
    Project* project = AppHost::Get().getProject();
    if (project == nullptr || channel == nullptr) {
        return nullptr;
    }
    Channel* found = nullptr;
    project->forEachChannel([&](Channel* candidate) {
        if (candidate == channel) {
            found = candidate;
        }
    });
    // Tracks whose channel id names no channel play on the project's fallback channel.
    for (Track* track : project->getTracks()) {
        if (found == nullptr && track != nullptr && track->getChannel() == channel) {
            found = track->getChannel();
        }
    }
    return found;
}

void UIVirtualKeyboard::hitTest(Orv::SVec2 position) {
    // With no octaves, or no key under the point, hoverKey and velocity keep their previous
    // values.
    if (octaveCount <= 0) {
        return;
    }
    const Orv::SVec2 size = getGeometry().getSize();
    const float octaveWidth = size.x / static_cast<float>(octaveCount);
    // The shapes are rebuilt for the current size each time, so a resize needs no other update.
    buildOctaveKeys(m_octave_keys, octaveWidth, size.y);
    const Orv::SArray<Key>& keys = m_octave_keys;
    for (int octave = 0; octave < octaveCount; ++octave) {
        const float left = static_cast<float>(octave) * octaveWidth;
        // Black keys lie over the white ones: they are asked first.
        for (const int black : {1, 0}) {
            for (unsigned semitone = 0; semitone < static_cast<unsigned>(keys.size()); ++semitone) {
                const Key& key = keys[semitone];
                if (key.isBlack != black) {
                    continue;
                }
                const float x0 = left + key.position.x;
                // A black key only counts above its depth; lower down, the point falls through to
                // the white key under it.
                if (position.x < x0 || position.x >= x0 + key.size.x || (black == 1 && position.y >= key.size.y)) {
                    continue;
                }
                // Example: octave 4 and semitone index 1 give key 49.
                hoverKey = octave * 12 + static_cast<int>(semitone);
                // The velocity grows towards the key's front edge: y 75 on a white key 100 high
                // gives 0.75.
                velocity = key.size.y > 0.0f ? std::clamp(position.y / key.size.y, 0.0f, 1.0f) : 0.0f;
                return;
            }
        }
    }
}

void UIVirtualKeyboard::onKeyState(int key, float keyVelocity, bool down) {
    // A release stops whatever note is sounding; the key argument is ignored.
    if (!down) {
        if (Player* player = AppHost::Get().getPlayer()) {
            releaseSoundingNote(*player);
        }
        return;
    }
    Track* track = EditTrack();
    if (track == nullptr) {
        return;
    }
    // In binding edit mode a press picks the key whose binding is edited, and sounds nothing.
    if (panel != nullptr && panel->isBindingEditMode()) {
        if (key >= 0 && key < KeyCount) {
            panel->beginEditKey(MidiKey(static_cast<uint8_t>(key)));
        }
        return;
    }
    // The editor is not null here, because EditTrack found the track through it.
    Player* player = AppHost::Get().getEditor()->getPlayer();
    Channel* channel = track->getChannel();
    if (player == nullptr || channel == nullptr) {
        return;
    }
    // Keys from 128 up, and notes pushed out of 0..127 by the transposes, sound nothing.
    const int note = key >= 128 ? -1 : SoundedNote(key, KeyboardTranspose(), DisplayTranspose(panel));
    if (note < 0) {
        return;
    }
    // Only one note sounds at a time: the previous one stops before the new one starts, and the
    // note and channel are kept so that the release reaches the same note.
    releaseSoundingNote(*player);
    player->pressKey(channel, MidiKey(static_cast<uint8_t>(note)), keyVelocity, true);
    m_sounding_note = note;
    m_sounding_channel = channel;
}

void UIVirtualKeyboard::releaseSoundingNote(Player& player) {
    // The note that was started stops on its own channel, whatever the transposes and the edit track are
    // now; a channel that has gone took its note with it, and only the held key is cleared.
    if (m_sounding_note >= 0) {
        player.releaseKey(LiveChannel(m_sounding_channel), MidiKey(static_cast<uint8_t>(m_sounding_note)), true, false);
    }
    // These are cleared even when nothing sounded, so a second release does nothing.
    m_sounding_note = -1;
    m_sounding_channel = nullptr;
}

Orv::SRectF UIVirtualKeyboard::keyRect(int key) {
    // Out-of-range keys give an empty rectangle, which invalidateKey skips.
    if (key < 0 || key >= KeyCount || octaveCount <= 0) {
        return Orv::SRectF();
    }
    const Orv::SVec2 size = getGeometry().getSize();
    const float octaveWidth = size.x / static_cast<float>(octaveCount);
    buildOctaveKeys(m_octave_keys, octaveWidth, size.y);
    // key % 12 picks the shape and key / 12 the octave: key 49 is C# of octave 4, at 4 *
    // octaveWidth plus the C# offset.
    const Key& shape = m_octave_keys[static_cast<unsigned>(key % 12)];
    const float left = static_cast<float>(key / 12) * octaveWidth + shape.position.x;
    // A pixel around it: the key's edge line and its rounded corners' soft fringe.
    return Orv::SRectF(left - 1.0f, shape.position.y - 1.0f, left + shape.size.x + 1.0f,
                       shape.position.y + shape.size.y + 1.0f);
}

void UIVirtualKeyboard::invalidateKey(int key) {
    const Orv::SRectF rect = keyRect(key);
    if (rect.right > rect.left) {
        invalidateRect(rect);
    }
}

void UIVirtualKeyboard::onTick(float seconds) {
    Orv::SControlWidget::onTick(seconds);
    // The keys light and fade with the player's levels: only a key whose level changed is painted again.
    const Player* player = AppHost::Get().getPlayer();
    // Levels are read for the note the key shows after the display transpose; a key whose note
    // falls outside 0..127 counts as level 0.
    const int displayTranspose = DisplayTranspose(panel);
    // One rectangle around the changed keys: a chord's keys lie close together.
    Orv::SRectF changed;
    bool any = false;
    for (int key = 0; key < KeyCount; ++key) {
        const int note = key - displayTranspose;
        const float level = player != nullptr && note >= 0 && note <= 127
                                ? player->getKeyboardAnimtionTime(static_cast<signed char>(note))
                                : 0.0f;
        float& shown = m_shown_levels[static_cast<size_t>(key)];
        if (level != shown) {
            const Orv::SRectF rect = keyRect(key);
            changed = any ? Orv::SRectF(std::min(changed.left, rect.left), std::min(changed.top, rect.top),
                                        std::max(changed.right, rect.right), std::max(changed.bottom, rect.bottom))
                          : rect;
            any = true;
        }
        // The shown level is stored for every key, changed or not, for the next tick's comparison.
        shown = level;
    }
    if (any && changed.right > changed.left) {
        invalidateRect(changed);
    }
}

void UIVirtualKeyboard::onMouseEnter() {
    hovered = true;
    invalidate(Orv::EInvalidFlag::Paint);
}

void UIVirtualKeyboard::onMouseLeave() {
    hovered = false;
    invalidate(Orv::EInvalidFlag::Paint);
}

Orv::SEventReply UIVirtualKeyboard::onMouseDown(const Orv::SPointerEvent& event) {
    // Other buttons are left unhandled.
    if (event.m_button != Orv::EMouseButton::Left) {
        return Orv::SEventReply();
    }
    // The left button captures the pointer even when the press is off the keys; it sounds a key
    // only while hovered.
    if (hovered) {
        hitTest(event.m_position);
        soundingKey = hoverKey;
        pressed = true;
        onKeyState(hoverKey, velocity, true);
        invalidate(Orv::EInvalidFlag::Paint);
    }
    Orv::SEventReply reply;
    reply.m_handled = true;
    reply.m_capture = this;
    return reply;
}

Orv::SEventReply UIVirtualKeyboard::onMouseMove(const Orv::SPointerEvent& event) {
    // While the pointer is outside, moves change no key and glide nothing.
    if (!hovered) {
        return Orv::SEventReply();
    }
    hitTest(event.m_position);
    if (hoverKey != soundingKey) {
        // Both the old and the new key are repainted, for the hover and press marks.
        invalidateKey(soundingKey);
        invalidateKey(hoverKey);
        if (pressed) {
            // The old key stops before the new one sounds, so gliding plays the keys one after the other.
            onKeyState(soundingKey, 0.0f, false);
            onKeyState(hoverKey, velocity, true);
        }
        soundingKey = hoverKey;
    }
    return Orv::SEventReply();
}

Orv::SEventReply UIVirtualKeyboard::onMouseUp(const Orv::SPointerEvent& event) {
    if (event.m_button != Orv::EMouseButton::Left) {
        return Orv::SEventReply();
    }
    // Releases the sounding note and the capture even when the press started off the keyboard.
    onKeyState(soundingKey, velocity, false);
    pressed = false;
    invalidate(Orv::EInvalidFlag::Paint);
    Orv::SEventReply reply;
    reply.m_handled = true;
    reply.m_release_capture = true;
    return reply;
}

void UIVirtualKeyboard::onPaint(Orv::SGraphics* graphics) {
    Track* track = EditTrack();
    // Nothing is drawn without an edit track.
    if (graphics == nullptr || track == nullptr || octaveCount <= 0) {
        return;
    }
    const int displayTranspose = DisplayTranspose(panel);
    const int transpose = KeyboardTranspose();
    const Channel* channel = track->getChannel();
    const Orv::SVec2 size = getGeometry().getSize();
    const float octaveWidth = size.x / static_cast<float>(octaveCount);
    buildOctaveKeys(m_octave_keys, octaveWidth, size.y);
    const Orv::SArray<Key>& keys = m_octave_keys;
    // The layout scale, kept at 0.01 or more, sets the text resolution and later turns text bounds
    // into layout units.
    const float scale = std::max(getGeometry().getLayoutScale(), 0.01f);

    // Pixel alignment is off while keys are painted at fractional positions, and is switched back
    // on at the end.
    graphics->setAutoPixelAlignment(false);
    for (int octave = 0; octave < octaveCount; ++octave) {
        const float x0 = static_cast<float>(octave) * octaveWidth;
        // White keys are painted before black keys in each octave, so the black ones lie on top.
        for (const int black : {0, 1}) {
            for (unsigned semitone = 0; semitone < static_cast<unsigned>(keys.size()); ++semitone) {
                if (keys[semitone].isBlack == black) {
                    paintKey(graphics, keys[semitone], x0, octave * 12 + static_cast<int>(semitone), channel,
                             displayTranspose, transpose);
                }
            }
        }
        // The cache holds 16 octave labels, so any octave beyond 15 reuses the last one.
        Orv::STextBlock& label = m_text->octave(std::min(octave, 15));
        label.setDpi(scale);
        label.check_relayout();
        graphics->drawTextBlock(&label, Orv::SVec3(x0 + 2.0f, 0.0f, 0.0f), false);
    }
    graphics->setAutoPixelAlignment(true);
}

void UIVirtualKeyboard::paintKey(Orv::SGraphics* graphics, const Key& key, float octaveX, int number,
                                 const Channel* channel, int displayTranspose, int transpose) {
    const Orv::SVec3 at(octaveX + key.position.x, key.position.y, 0.0f);
    const Orv::SVec2 size = key.size;
    const bool black = key.isBlack == 1;
    const int note = number - displayTranspose;
    // A key is dimmed above 127, without a channel, or when the channel reports its note hidden;
    // the note is clamped to 0..127 only for that query.
    const bool dimmed = number > 127 || channel == nullptr || channel->isVisibleNote(std::clamp(note, 0, 127)) == 0;

    if (black) {
        graphics->fillRoundRect(Orv::SBrush(dimmed ? Orv::SColorF(0.3f, 0.3f, 0.3f, 1.0f) : Orv::SColorF::Black), at,
                                size, LowerCorners);
    } else {
        graphics->fillRoundRect(Orv::SBrush(dimmed ? Orv::SColorF(0.5f, 0.5f, 0.5f, 1.0f) : Orv::SColorF::White), at,
                                size, LowerCorners);
        graphics->drawLine(Orv::SPen(dimmed ? Orv::SColorF::DarkGray : Orv::SColorF::Black, 1.0f), at,
                           Orv::SVec3(at.x, at.y + size.y, 0.0f));
    }

    // A key whose note falls outside 0..127 after the display transpose is shaded half black and
    // shows no level.
    if (note < 0 || note > 127) {
        graphics->fillRoundRect(Orv::SBrush(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.5f)), at, size, LowerCorners);
    } else if (const Player* player = AppHost::Get().getPlayer()) {
        const float level = player->getKeyboardAnimtionTime(static_cast<signed char>(note));
        // The player's level drives both the cyan fill, at half its alpha, and the gradient's
        // tint, at level / 1.5.
        if (level > 0.0f) {
            graphics->fillRoundRect(Orv::SBrush(Orv::SColorF(0.0f, 0.74f, 1.0f, level * 0.5f)), at, size, LowerCorners);
            Orv::SImage* gradient = LoadResourceImage("resources/texture_gradient_v.png");
            // The gradient image's texture is made the first time it is found missing.
            if (gradient != nullptr && gradient->getTexture() == nullptr) {
                gradient->updateTexture();
            }
            if (gradient != nullptr && gradient->getTexture() != nullptr) {
                graphics->drawTexture(gradient->getTexture(), at, size, Orv::SColorF(0.0f, 1.0f, 1.0f, level / 1.5f),
                                      Orv::SRectF(-1.0f, -1.0f, -1.0f, -1.0f), Orv::STextureRenderParams());
            }
        }
    }

    // While a transposed keyboard is pressed, the held key is tinted green.
    if (pressed && hovered && number == hoverKey && transpose != 0) {
        graphics->fillRect(Orv::SBrush(Orv::SColorF(0.43f, 1.0f, 0.0f, 0.5f)), at, size);
    }
    const bool editMode = panel != nullptr && panel->isBindingEditMode();
    // In edit mode the key under the pointer, or the one being edited, is tinted cyan.
    if (editMode && (hovered || panel->isEditingKey()) && number == hoverKey) {
        graphics->fillRect(Orv::SBrush(Orv::SColorF(0.0f, 1.0f, 1.0f, 0.5f)), at, size);
    }

    const UserConfig* preferences = Preferences();
    // Binding labels are drawn only with a panel, preferences and the overlay preference on.
    if (panel == nullptr || preferences == nullptr || !preferences->virtualKeyboardOverlay) {
        return;
    }
    // Bindings are matched against the untransposed key, except in edit mode, where the key itself
    // is used; values outside 0..255 have no binding.
    const int bound = editMode ? number : number - transpose;
    if (bound < 0 || bound > 255) {
        return;
    }
    const float scale = std::max(getGeometry().getLayoutScale(), 0.01f);
    const float centreX = at.x + size.x / 2.0f;
    // Each matching binding gets its own row, stacked upward from the key's front edge.
    int row = 1;
    const MidiKey boundKey(static_cast<uint8_t>(bound));
    for (const UserConfig::VirtualMidiKey& binding : preferences->virtualMidiKeys) {
        if (binding.key != boundKey) {
            continue;
        }
        Orv::STextBlock& text = m_text->keyName(static_cast<uint8_t>(binding.vk), black);
        text.setDpi(scale);
        text.check_relayout();
        const Orv::SSize bounds = text.getBound();
        // The text bounds are divided by the scale, matching the dpi the text was laid out at.
        const float width = static_cast<float>(bounds.width) / scale;
        const float height = static_cast<float>(bounds.height) / scale;
        // Row centres: on a white key 8, 16, 24 ... above the bottom; on a black key 9, 19, 29
        // ....
        const float centreY =
            black ? size.y - 9.0f - 10.0f * static_cast<float>(row - 1) : size.y - 8.0f * static_cast<float>(row);
        graphics->drawTextBlock(&text, Orv::SVec3(centreX - width / 2.0f, at.y + centreY - height / 2.0f, 0.0f), false);
        ++row;
    }
}

} // namespace Qvk
