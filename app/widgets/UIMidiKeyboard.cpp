/*
 * Draws and drives the piano keyboard. BuildOctaveKeys lays out one octave's twelve key
 * rectangles, which hit testing and painting repeat across equal-width octaves. Pointer events go
 * through hitTestKey to track the key under the pointer. Plain left presses report key on and key
 * off through the key delegate. Left Ctrl presses and drags change the marks through setMark,
 * which reports each change. Painting draws every white key before any black key, and key labels
 * are laid out once and kept in a per-widget text cache.
 */
#include "app/widgets/UIMidiKeyboard.h"

#include "app/widgets/KeyLabel.h"

#include "orvapp/application/SApplication.h"
#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "orvapp/richtext/STextBlock.h"
#include "orvcore/input/SKey.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/widget/SPointerEvent.h"
#include "qvkcore/util/MidiKey.h"

#include <algorithm>
#include <cstring>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIMidiKeyboard, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UIMidiKeyboard) {}

namespace {

// Black keys cover the top 60% of the height; below that only white keys are hit.
constexpr float BlackKeyDepth = 0.6f; // of the keyboard's height

const Orv::SColorF HoverColor(1.0f, 0.5f, 0.0f, 0.5f);
const Orv::SColorF WhiteMarkColor(0.0f, 0.5f, 1.0f, 0.5f);
const Orv::SColorF BlackMarkColor(0.13f, 0.56f, 0.9f, 1.0f);
const Orv::SColorF DotColor(0.5f, 1.0f, 0.2f, 0.8f);
const Orv::SColorF UnmarkedBlackColor(0.4f, 0.4f, 0.4f, 1.0f);
const Orv::SColorF EditBadgeColor("#00fcff");

// Reads the application's current key state rather than the event's; with no application instance
// Ctrl counts as released.
bool LeftControlHeld() {
    const Orv::SApplication* application = Orv::SApplication::LastInstanceRef;
    return application != nullptr && application->isKeydown(Orv::SKey::LeftControl);
}

} // namespace

// Laid-out texts, made on first use: the name of each white key and the mark numbers in black and white.
struct UIMidiKeyboard::TextCache {
    std::unique_ptr<Orv::STextBlock> names[KeyCount];
    std::unique_ptr<Orv::STextBlock> marks[2][128]; // [white text][mark], owners may set marks above 16

    // Only called for keys 0..127. Each name is laid out once and then reused on every paint.
    Orv::STextBlock& name(int key) {
        if (!names[key]) {
            const Orv::U8String text =
                MidiKey(static_cast<uint8_t>(key))
                    .name(false, ENoteNameType::PitchAndGID, Util::NoteNameGroupShowType::Always, 0);
            names[key] = MakeKeyLabel(text, Orv::SColor(10, 10, 10));
        }
        return *names[key];
    }
    // The mark value is the index itself; paintKey only asks for marks above 1, so the index stays
    // within 2..127.
    Orv::STextBlock& mark(int8_t value, bool white) {
        std::unique_ptr<Orv::STextBlock>& block = marks[white ? 1 : 0][value];
        if (!block) {
            block = MakeKeyLabel(Orv::U8String::FromInt32(value),
                                 white ? Orv::SColor(255, 255, 255) : Orv::SColor(0, 0, 0));
        }
        return *block;
    }
};

UIMidiKeyboard::UIMidiKeyboard() : m_text(std::make_unique<TextCache>()) {}

UIMidiKeyboard::~UIMidiKeyboard() = default;

UIMidiKeyboard::ConstructArgs UIMidiKeyboard::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIMidiKeyboard::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIMidiKeyboard::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SControlWidget::onConstruct(args);
    // Only this class's own args change the settings; other args leave the defaults of 11 octaves
    // and edit mode.
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        m_octave_count = own->octaveCount;
        m_key_delegate = own->keyDelegate;
        m_mark_delegate = own->markDelegate;
        markMode = own->markMode;
        if (own->marks != nullptr) {
            // marks holds int8_t, so marks.size() is exactly 128 bytes. With null the members'
            // zero initial values stay.
            std::memcpy(marks.data(), own->marks, marks.size());
        }
    }
}

std::array<UIMidiKeyboard::KeyRect, 12> UIMidiKeyboard::BuildOctaveKeys(float octaveWidth, float height) {
    const float white = octaveWidth / 7.0f;
    const float black = octaveWidth / 12.0f;
    // How far each black key reaches left of the white key's right edge, in black-key widths; 0 for the
    // white keys without a black key after them (E and B).
    static constexpr int WhiteSemitones[7] = {0, 2, 4, 5, 7, 9, 11};
    static constexpr float BlackShift[7] = {1.0f / 1.5f, 1.0f / 2.5f, 0.0f, 1.0f / 1.5f, 0.5f, 1.0f / 2.5f, 0.0f};
    // The loop fills all 12 entries: the five white keys with a non-zero shift (C, D, F, G, A)
    // each place the sharp after them.
    std::array<KeyRect, 12> keys{};
    for (int i = 0; i < 7; ++i) {
        const float x = static_cast<float>(i) * white;
        keys[WhiteSemitones[i]] = KeyRect{false, Orv::SVec2(x, 0.0f), Orv::SVec2(white, height)};
        if (BlackShift[i] > 0.0f) {
            keys[WhiteSemitones[i] + 1] = KeyRect{true, Orv::SVec2(x + white - black * BlackShift[i], 0.0f),
                                                  Orv::SVec2(black, height * BlackKeyDepth)};
        }
    }
    return keys;
}

// Rebuilds the layout from the current size on each call. White keys are matched on x alone; black
// keys also need y above their depth.
bool UIMidiKeyboard::hitTestKey(Orv::SVec2 position, Hit& hit) const {
    if (m_octave_count <= 0) {
        return false;
    }
    const Orv::SVec2 size = getGeometry().getSize();
    const float octaveWidth = size.x / static_cast<float>(m_octave_count);
    const std::array<KeyRect, 12> keys = BuildOctaveKeys(octaveWidth, size.y);
    for (int octave = 0; octave < m_octave_count; ++octave) {
        const float left = static_cast<float>(octave) * octaveWidth;
        // Black keys lie over the white ones: they are asked first.
        for (const bool black : {true, false}) {
            for (int semitone = 0; semitone < 12; ++semitone) {
                const KeyRect& key = keys[semitone];
                if (key.black != black) {
                    continue;
                }
                const float x0 = left + key.position.x;
                if (position.x < x0 || position.x >= x0 + key.size.x || (black && position.y >= key.size.y)) {
                    continue;
                }
                // Velocity grows towards the key's front edge; keys past the last MIDI key sound as 127.
                hit.velocity = key.size.y > 0.0f ? std::clamp(position.y / key.size.y, 0.0f, 1.0f) : 0.0f;
                // Eleven octaves give 132 keys, so positions 128..131 all map to 127.
                hit.key = std::clamp(octave * 12 + semitone, 0, KeyCount - 1);
                return true;
            }
        }
    }
    return false;
}

void UIMidiKeyboard::trackPointer(Orv::SVec2 position) {
    Hit hit;
    // A point on no key leaves the previous key and velocity in place.
    if (hitTestKey(position, hit)) {
        m_key = hit.key;
        m_velocity = hit.velocity;
    }
}

void UIMidiKeyboard::setMark(int key, int8_t mark) {
    // key must be 0..127. The delegate fires on every call, even when the mark does not change.
    marks[static_cast<size_t>(key)] = mark;
    Orv::FireDelegate(m_mark_delegate, key, mark);
}

Orv::SEventReply UIMidiKeyboard::onMouseDown(const Orv::SPointerEvent& event) {
    // Only a press that starts while hovered is recorded, but capture is asked for in every case
    // so that the matching move and up events come here.
    if (m_hovered) {
        trackPointer(event.m_position);
        m_press_key = m_key;
        m_last_key = m_key;
        m_pressing = true;
        m_press_button = static_cast<int>(event.m_button);
        // With Ctrl held, or with another button, the press is recorded for mark editing but
        // sounds nothing.
        if (!LeftControlHeld() && event.m_button == Orv::EMouseButton::Left) {
            Orv::FireDelegate(m_key_delegate, m_key, m_velocity, true);
        }
        invalidate(Orv::EInvalidFlag::Paint);
    }
    Orv::SEventReply reply;
    reply.m_capture = this;
    return reply;
}

Orv::SEventReply UIMidiKeyboard::onMouseMove(const Orv::SPointerEvent& event) {
    if (!m_hovered) {
        return Orv::SEventReply();
    }
    trackPointer(event.m_position);
    const bool control = LeftControlHeld();
    // m_last_key is the key last sounded or passed over; a change also moves the hover overlay,
    // hence the repaint.
    if (m_key != m_last_key) {
        invalidate(Orv::EInvalidFlag::Paint);
        if (!control && m_pressing && m_press_button == static_cast<int>(Orv::EMouseButton::Left)) {
            // The old key stops before the new one sounds, so the sound glides from key to key.
            Orv::FireDelegate(m_key_delegate, m_last_key, 0.0f, false);
            Orv::FireDelegate(m_key_delegate, m_key, m_velocity, true);
        }
        m_last_key = m_key;
    }
    // While dragging with Ctrl, every key between the pressed key and the current one is edited on
    // each move. The left button raises unmarked keys to 1 and leaves higher marks alone; any
    // other button clears them to 0.
    if (m_pressing && isEditMode() && control) {
        const bool clear = m_press_button != static_cast<int>(Orv::EMouseButton::Left);
        const int first = std::min(m_key, m_press_key);
        const int last = std::max(m_key, m_press_key);
        for (int key = first; key <= last; ++key) {
            if (clear) {
                setMark(key, 0);
            } else if (marks[static_cast<size_t>(key)] < 1) {
                setMark(key, 1);
            }
        }
        invalidate(Orv::EInvalidFlag::Paint);
    }
    return Orv::SEventReply();
}

Orv::SEventReply UIMidiKeyboard::onMouseUp(const Orv::SPointerEvent& event) {
    Orv::SEventReply reply;
    reply.m_release_capture = true;
    // An up with no recorded press only releases the capture.
    if (!m_pressing) {
        return reply;
    }
    m_pressing = false;
    Hit hit;
    // A Ctrl click counts only when it is released inside the widget over the key where it
    // started.
    const bool onPressKey = !event.m_outside && hitTestKey(event.m_position, hit) && hit.key == m_press_key;
    if (isEditMode() && LeftControlHeld() && onPressKey) {
        // Right click lowers the mark and any other button raises it. Both are clamped, so 16 + 1
        // stays 16 and 0 - 1 stays 0.
        const int step = event.m_button == Orv::EMouseButton::Right ? -1 : 1;
        const int mark = std::clamp(marks[static_cast<size_t>(m_press_key)] + step, 0, static_cast<int>(MaxMark));
        setMark(m_press_key, static_cast<int8_t>(mark));
        invalidate(Orv::EInvalidFlag::Paint);
    }
    // Also after a press with Ctrl held, which sounded nothing: stopping a silent key is harmless.
    Orv::FireDelegate(m_key_delegate, m_last_key, m_velocity, false);
    return reply;
}

void UIMidiKeyboard::onMouseEnter() {
    // Entering and leaving only toggle the hover overlay, so a repaint is all they need.
    m_hovered = true;
    invalidate(Orv::EInvalidFlag::Paint);
}

void UIMidiKeyboard::onMouseLeave() {
    m_hovered = false;
    invalidate(Orv::EInvalidFlag::Paint);
}

void UIMidiKeyboard::drawCentredText(Orv::SGraphics* graphics, Orv::STextBlock& block, float centreX, float bottom,
                                     float above) {
    // The block is laid out at the layout scale, so its bound is divided by that scale to give
    // layout units. The floor of 0.01 keeps that division away from zero.
    const float scale = std::max(getGeometry().getLayoutScale(), 0.01f);
    block.setDpi(scale);
    block.check_relayout();
    const Orv::SSize bound = block.getBound();
    const float width = static_cast<float>(bound.width) / scale;
    const float height = static_cast<float>(bound.height) / scale;
    // For example, bottom 100, text height 10 and above 2 place the text's top at y = 88.
    graphics->drawTextBlock(&block, Orv::SVec3(centreX - width / 2.0f, bottom - height - above, 0.0f), false);
}

void UIMidiKeyboard::paintKey(Orv::SGraphics* graphics, const KeyRect& rect, float octaveX, int key, float height) {
    const Orv::SVec3 at(octaveX + rect.position.x, rect.position.y, 0.0f);
    const Orv::SVec2 size = rect.size;
    const float centreX = at.x + size.x / 2.0f;
    const bool edit = isEditMode();
    // Keys 128 and up occur only past the last MIDI key. They are drawn inactive and never take
    // marks, hover or the dot.
    if (key >= KeyCount) {
        graphics->fillRect(Orv::SBrush(rect.black ? UnmarkedBlackColor : Orv::SColorF::Gray), at, size);
        if (!rect.black) {
            graphics->drawLine(Orv::SPen(Orv::SColorF::DarkGray, 1.0f), at, Orv::SVec3(at.x, height, 0.0f));
        }
        return;
    }
    const int8_t mark = marks[static_cast<size_t>(key)];
    const bool hoveredKey = m_hovered && key == m_key;
    if (!rect.black) {
        // In display mode an unmarked white key is grey and a marked one white; in edit mode all
        // are white, and marked ones get the overlay below instead.
        graphics->fillRect(Orv::SBrush(edit || mark != 0 ? Orv::SColorF::White : Orv::SColorF::Gray), at, size);
        // Each white key draws its own left edge, which separates it from the key to its left.
        graphics->drawLine(Orv::SPen(Orv::SColorF::Black, 1.0f), at, Orv::SVec3(at.x, height, 0.0f));
        if (hoveredKey) {
            graphics->fillRect(Orv::SBrush(HoverColor), at, size);
        }
        if (edit && mark != 0) {
            graphics->fillRect(Orv::SBrush(WhiteMarkColor), at, size);
        }
        if (key == highlightedKey) {
            // The 14-unit dot sits 2 units above the bottom edge.
            graphics->fillEllipse(Orv::SBrush(DotColor), Orv::SVec3(centreX - 7.0f, height - 14.0f - 2.0f, 0.0f),
                                  Orv::SVec2(14.0f, 14.0f), 32);
        }
        // Marks 0 and 1 show no number. Higher marks get a badge whose number ends 18 units above
        // the bottom, clear of the key name that ends 2 above it.
        if (mark > 1) {
            graphics->fillRoundRect(Orv::SBrush(edit ? EditBadgeColor : Orv::SColorF::Gray),
                                    Orv::SVec3(centreX - 4.5f, height - 12.0f - 18.0f, 0.0f), Orv::SVec2(9.0f, 12.0f),
                                    Orv::SRectCornerF(2.0f));
            drawCentredText(graphics, m_text->mark(mark, false), centreX, height, 18.0f);
        }
        drawCentredText(graphics, m_text->name(key), centreX, height, 2.0f);
        return;
    }
    // An unmarked black key in display mode is drawn lighter than black.
    graphics->fillRect(Orv::SBrush(edit || mark != 0 ? Orv::SColorF::Black : UnmarkedBlackColor), at, size);
    if (hoveredKey) {
        graphics->fillRect(Orv::SBrush(HoverColor), at, size);
    }
    if (edit && mark != 0) {
        // The overlay is inset 1 unit so a black rim stays around the marked key.
        graphics->fillRect(Orv::SBrush(BlackMarkColor), Orv::SVec3(at.x + 1.0f, at.y + 1.0f, 0.0f),
                           Orv::SVec2(size.x - 2.0f, size.y - 2.0f));
    }
    if (key == highlightedKey) {
        graphics->fillEllipse(Orv::SBrush(DotColor), Orv::SVec3(centreX - 3.5f, size.y - 7.0f - 1.0f, 0.0f),
                              Orv::SVec2(7.0f, 7.0f), 24);
    }
    if (mark > 1) {
        // The badge sits 8 units above the black key's own bottom. In display mode the number is
        // white on a grey badge.
        graphics->fillRoundRect(Orv::SBrush(edit ? EditBadgeColor : Orv::SColorF::Gray),
                                Orv::SVec3(centreX - 4.5f, size.y - 12.0f - 8.0f, 0.0f), Orv::SVec2(9.0f, 12.0f),
                                Orv::SRectCornerF(2.0f));
        drawCentredText(graphics, m_text->mark(mark, !edit), centreX, size.y, 8.0f);
    }
}

void UIMidiKeyboard::onPaint(Orv::SGraphics* graphics) {
    // With no octaves there is no layout to draw or divide by.
    if (graphics == nullptr || m_octave_count <= 0) {
        return;
    }
    const Orv::SVec2 size = getGeometry().getSize();
    const float octaveWidth = size.x / static_cast<float>(m_octave_count);
    const std::array<KeyRect, 12> keys = BuildOctaveKeys(octaveWidth, size.y);
    graphics->setAutoPixelAlignment(false);
    // White keys of every octave are painted before any black key, so black keys lie on top of the
    // white keys beside them.
    for (const bool black : {false, true}) {
        for (int octave = 0; octave < m_octave_count; ++octave) {
            const float octaveX = static_cast<float>(octave) * octaveWidth;
            for (int semitone = 0; semitone < 12; ++semitone) {
                if (keys[semitone].black == black) {
                    paintKey(graphics, keys[semitone], octaveX, octave * 12 + semitone, size.y);
                }
            }
        }
    }
    // Restored so that later painting gets pixel snapping again.
    graphics->setAutoPixelAlignment(true);
}

} // namespace Qvk
