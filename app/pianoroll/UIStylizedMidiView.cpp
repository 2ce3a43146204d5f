/*
 * Replaces the editing view's drawing hooks with a textured look, and keeps per-frame state that
 * those hooks share. Each frame, onRender rebuilds the palette and clears the track cache, then
 * lets the base class render, which calls back into the note, row, grid, keyboard and play-line
 * hooks; the particles are drawn last, on top. lookOf gives a note its colour, and noteLookKey
 * packs every input that the body path of drawNote reads, so notes with equal keys come out alike.
 * drawKeyboardBackground sets the key-number flag that the following drawKey calls read. onTick
 * ages, steers and trims the particles that drawPlayLine spawns.
 */
#include "app/pianoroll/UIStylizedMidiView.h"

#include "app/pianoroll/PianoRollPanel.h"
#include "app/services/AppHost.h"
#include "app/services/ProgramHost.h"
#include "app/services/QvkColorChart.h"
#include "app/services/UserConfig.h"
#include "app/ui/UiParts.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvcore/math/SColor.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/EInvalidFlag.h"
#include "orvgui/stylesheet/SEasing.h"
#include "qvkcore/util/Util.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/QvkEditorUtil.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace Qvk {

// Registered as a kind of UIEditMidiView with no reflected fields of its own.
ORV_REFLECT_CLASS_RECORD(UIStylizedMidiView, UIEditMidiView);
ORV_REFLECT_FIELDS(UIStylizedMidiView) {}

namespace {

// Scales all four channels, alpha included: (0.5, 0.4, 0.2, 1) by 1.2 gives (0.6, 0.48, 0.24,
// 1.2).
Orv::SColorF Scaled(const Orv::SColorF& c, float factor) {
    return Orv::SColorF(c.r * factor, c.g * factor, c.b * factor, c.a * factor);
}

Orv::SColorF NoteSelectedColour() {
    return UiParts::ChartColorValue("MidiEditor.NoteSelectedColor", Orv::SColorF("#ffce42"));
}
Orv::SColorF NoteSelectedBorderColour() {
    return UiParts::ChartColorValue("MidiEditor.NoteSelectedBorderColor", Orv::SColorF(1.0f, 1.0f, 1.0f));
}
Orv::SColorF NoteErrorColour() {
    return UiParts::ChartColorValue("MidiEditor.NoteErrorColor", Orv::SColorF(1.0f, 0.0f, 0.0f));
}
Orv::SColorF TrackHoveredNoteColour() {
    return UiParts::ChartColorValue("MidiEditor.TrackHoveredNoteColor", Orv::SColorF(1.0f, 1.0f, 1.0f));
}

// Lifts a content point onto the drawing plane at depth zero.
Orv::SVec3 At(Orv::SVec2 p) {
    return Orv::SVec3(p.x, p.y, 0.0f);
}

// Sets the graphics' automatic pixel alignment and puts the previous setting back when it goes.
class PixelAlignment {
public:
    // Reads the current setting before switching, so nested scopes unwind to the right value.
    PixelAlignment(Orv::SGraphics* graphics, bool on)
        : m_graphics(graphics), m_previous(graphics->isAutoPixelAlignment()) {
        m_graphics->setAutoPixelAlignment(on);
    }
    ~PixelAlignment() { m_graphics->setAutoPixelAlignment(m_previous); }
    PixelAlignment(const PixelAlignment&) = delete;
    PixelAlignment& operator=(const PixelAlignment&) = delete;

private:
    Orv::SGraphics* m_graphics;
    bool m_previous;
};

// Note looks as noteLookKey packs them; notes that are drawn on their own get ~0u.
constexpr uint32_t LookSelected = 1u << 8;
// These flags sit above bit 8, clear of the track colour id in the low byte.
constexpr uint32_t LookGrey = 1u << 9;
constexpr uint32_t LookError = 1u << 10;
constexpr uint32_t LookDimmed = 1u << 11;
constexpr uint32_t LookHovered = 1u << 12;
constexpr uint32_t LookSounding = 1u << 13;

} // namespace

UIStylizedMidiView::UIStylizedMidiView() = default;

UIStylizedMidiView::~UIStylizedMidiView() = default;

// The base defaults come first, so the render target setting is not overwritten by them.
void UIStylizedMidiView::ConstructArgs::construct() {
    UIEditMidiView::ConstructArgs::construct();
    useRenderTarget = true;
}

UIStylizedMidiView::ConstructArgs UIStylizedMidiView::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

// The panel pointer starts null; drawNote checks midiPanel before reading autoFollow.
Orv::SAbstractConstructArgs* UIStylizedMidiView::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    args->midiPanel = nullptr;
    return args;
}

// Without a resource manager, every texture and icon stays null.
void UIStylizedMidiView::onConstruct(Orv::SAbstractConstructArgs* args) {
    UIEditMidiView::onConstruct(args);
    squarePizzicatoMarks = true;
    if (Orv::SResourceManager* resources = resourceManager()) {
        timelineTexture = resources->loadImage(Orv::U8String("resources/texture_timeline.png"));
        lightTexture = resources->loadImage(Orv::U8String("resources/texture_light.png"));
        noteGlowTexture = resources->loadImage(Orv::U8String("resources/texture_note_glow.png"));
        particleTexture = resources->loadImage(Orv::U8String("resources/texture_particle.png"));
        noteHeadIcon = resources->loadSvg(Orv::U8String("resources/icon_midi_edit_view_note.svg"));
        noteHeadBorderIcon = resources->loadSvg(Orv::U8String("resources/icon_midi_edit_view_note_border.svg"));
        playHeadIcon = resources->loadSvg(Orv::U8String("resources/icon_midi_edit_view_time_line_handle.svg"));
    }
}

// --- Helpers ------------------------------------------------------------------------------------------------

float UIStylizedMidiView::random01() {
    // Maps the generator's output onto 0 to 0.999999 in steps of one millionth.
    return static_cast<float>(random() % 1000000u) / 1000000.0f;
}

// t is not clamped: 0 gives a, 1 gives b, and values outside that range extrapolate.
Orv::SColorF UIStylizedMidiView::LerpColour(const Orv::SColorF& a, const Orv::SColorF& b, float t) {
    return Orv::SColorF(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

// All four conditions must hold; a null preference object or an empty edit channel falls back to
// the normal rows.
bool UIStylizedMidiView::isClassicPizzicatoMode() const {
    const UserConfig* preferences = getPreferences();
    const Channel* channel = getEditChannel();
    return preferences != nullptr && preferences->classicMidiViewStyle && !showsAllKeys() &&
           QvkEditorUtil::IsPizzicatoChannel(channel);
}

// The scale floor of 1e-6 keeps the division finite. With a layout scale of 2 and zoom.x of 0.5,
// one device pixel is 1 / 2 / 0.5 = 1 content unit wide.
Orv::SVec2 UIStylizedMidiView::devicePixel() const {
    const float scale = std::max(layoutScale(), 1e-6f);
    return Orv::SVec2(1.0f / scale / zoom.x, 1.0f / scale / zoom.y);
}

// Content x at the view's left edge, so rows cover only what is visible.
float UIStylizedMidiView::rowLeft() const {
    return mapFromView(Orv::SVec2(0.0f, 0.0f)).x;
}

float UIStylizedMidiView::rowRight() const {
    return mapFromView(Orv::SVec2(getViewSize().x, 0.0f)).x;
}

void UIStylizedMidiView::noteHeadGeometry(bool pizzicato, Orv::SVec2 position, Orv::SVec2 size, Orv::SVec2& centre,
                                          float& side) const {
    centre = pizzicato ? position + size * 0.5f : position + Orv::SVec2(0.0f, size.y * 0.5f);
    // The side is in pixels and takes the smallest of three limits. With size.y 20, zoom.y 1 and
    // zoom.x 0.1 these are 13.8, 15 and max(5, 7) = 7, so the head is 7 pixels across.
    side = std::min({size.y * zoom.y / 1.45f, 15.0f, std::max(zoom.x * 50.0f, 7.0f)});
}

// --- Notes ---------------------------------------------------------------------------------------------------

void UIStylizedMidiView::refreshPalette() {
    // Indices 0 to 16 fill all seventeen slots; lookOf clamps larger colour ids to slot 16.
    for (int index = 0; index < 17; ++index) {
        m_palette.tracks[index] = GetTrackColor(static_cast<uint8_t>(index));
    }
    m_palette.selected = NoteSelectedColour();
    m_palette.selectedBorder = NoteSelectedBorderColour();
    m_palette.error = NoteErrorColour();
    m_palette.hovered = TrackHoveredNoteColour();
    // Clearing the cache here makes factsOf reload the first track it is asked about in the new
    // frame.
    m_facts = TrackFacts(); // channels may have changed since the last frame
}

const UIStylizedMidiView::TrackFacts& UIStylizedMidiView::factsOf(const Track* track) const {
    // Reloads only when the track changes. A null track is always reloaded, which leaves the
    // channel and range null and pizzicato as IsPizzicatoChannel decides for null.
    if (m_facts.track != track || track == nullptr) {
        m_facts.track = track;
        m_facts.channel = track != nullptr ? track->getChannel() : nullptr;
        m_facts.range = m_facts.channel != nullptr ? m_facts.channel->getActualRange() : nullptr;
        m_facts.pizzicato = QvkEditorUtil::IsPizzicatoChannel(m_facts.channel);
    }
    return m_facts;
}

bool UIStylizedMidiView::isPizzicato(const Track::NoteEvent* note) const {
    // A zero-length note counts as pizzicato whatever its channel.
    return note->getLength() == 0 || factsOf(note->getTrack()).pizzicato;
}

bool UIStylizedMidiView::isInRange(const Track::NoteEvent* note) const {
    const int8_t* range = factsOf(note->getTrack()).range;
    const int key = note->getKey().number();
    // A missing key table, or a key outside 0 to 127, counts as out of range, so such notes are
    // drawn grey.
    return range != nullptr && key >= 0 && key < 128 && range[key] != 0;
}

// Later checks override earlier ones. Grey beats selected, and the error colour beats both. A
// template's alpha of 0.5 replaces the dimmed 0.3. A grabbed note's colour, alpha included, is
// scaled by 1.2.
UIStylizedMidiView::NoteLook UIStylizedMidiView::lookOf(const Track::NoteEvent* note, bool dimmed) const {
    NoteLook look;
    look.pizzicato = isPizzicato(note);
    look.animTime = note->getAnimTime();
    const Track* track = note->getTrack();
    // A note without a track takes colour id 7.
    const uint8_t colourId = track != nullptr ? track->getColorId() : 7;
    Orv::SColorF c = m_palette.tracks[std::min<int>(colourId, 16)];
    if (note->isSelected()) {
        c = m_palette.selected;
    }
    if ((track != nullptr && track->isMute()) || !isInRange(note)) {
        c = Orv::SColorF(0.5f, 0.5f, 0.5f, 1.0f);
    }
    const Player* player = AppHost::Get().getPlayer();
    if (player != nullptr && player->isNonVocalizableCheckEnabled() && (note->isOverlapped() || note->isNearly())) {
        c = m_palette.error;
    }
    if (dimmed) {
        c.a = 0.3f;
    }
    if (isDrawTemplate(note)) {
        c.a = 0.5f;
    }
    if (isNoteDragActive() && note == getGrabbedNote()) {
        c = Scaled(c, 1.2f);
    }
    look.colour = c;
    return look;
}

uint32_t UIStylizedMidiView::noteLookKey(const Track::NoteEvent* note, bool dimmed) {
    // Notes drawn on their own return the all-ones key. Because every bit is set, that key also
    // has LookDimmed and so reads as translucent.
    if (isPizzicato(note) || isDrawTemplate(note) || (isNoteDragActive() && note == getGrabbedNote())) {
        return ~0u;
    }
    const Track* track = note->getTrack();
    const Player* player = AppHost::Get().getPlayer();
    // The colour id fills the low byte unclamped, while lookOf clamps it to 16 when it picks the
    // colour.
    uint32_t look = track != nullptr ? track->getColorId() : 7u;
    look |= note->isSelected() ? LookSelected : 0u;
    look |= (track != nullptr && track->isMute()) || !isInRange(note) ? LookGrey : 0u;
    look |= player != nullptr && player->isNonVocalizableCheckEnabled() && (note->isOverlapped() || note->isNearly())
                ? LookError
                : 0u;
    look |= dimmed ? LookDimmed : 0u;
    look |= track != nullptr && track->isHovered() ? LookHovered : 0u;
    // Only an animation time of exactly zero changes a body's look, so the key needs no other time
    // value.
    look |= note->getAnimTime() == 0.0f ? LookSounding : 0u;
    return look;
}

bool UIStylizedMidiView::drawsLive() {
    // Particles keep the view drawing live after the base class would stop.
    return UIEditMidiView::drawsLive() || !particles.empty();
}

bool UIStylizedMidiView::noteLookIsTranslucent(uint32_t look) {
    // Only the dimmed bit makes a look translucent.
    return (look & LookDimmed) != 0;
}

void UIStylizedMidiView::drawNote(Track::NoteEvent* note, Orv::SVec2 position, Orv::SVec2 size, bool dimmed) {
    Orv::SGraphics* g = graphics();
    if (g == nullptr || note == nullptr) {
        return;
    }
    // Off when the caller draws a run of merged slivers: a soft fringe would only smear their pixel columns.
    const bool smooth = g->getAntiAliasing();
    // Anti-aliasing is restored on both paths, before the return in the pizzicato branch and
    // before the body is drawn.
    g->setAntiAliasing(false);
    const NoteLook look = lookOf(note, dimmed);
    const Orv::SColorF& c = look.colour;
    const float t = look.animTime;
    // The strike flash: full up to 0.05 s, gone at 1 s.
    // Most notes are long past it: the curve is only worked out within the second.
    const float k = t < 0.05f  ? 1.0f
                    : t < 1.0f ? std::clamp(Orv::SEasing::EaseInCubic((1.0f - t) * 1.0526316f), 0.0f, 1.0f)
                               : 0.0f;
    const Track* track = note->getTrack();
    const bool hovered = track != nullptr && track->isHovered();

    if (look.pizzicato) {
        Orv::SVec2 centre;
        float s = 0.0f;
        noteHeadGeometry(true, position, size, centre, s);
        const auto centred = [&](float pixels) {
            const Orv::SVec2 extent = Orv::SVec2(pixels, pixels) / zoom;
            return std::make_pair(At(centre - extent * 0.5f), extent);
        };
        // The light and the ring stop after four seconds; past one second the light's alpha k is
        // already zero.
        if (t < 4.0f) {
            PixelAlignment alignment(g, false);
            const auto [lightAt, lightSize] = centred(s * 3.8f);
            drawTexture(lightTexture, Scaled(Orv::SColorF(c.r, c.g, c.b, k), 1.2f), lightAt, lightSize);
            // The ring grows 70 pixels a second. At t = 0.5 it is s + 35 pixels across, with alpha
            // (0.5 − 0.25) × 1.2 = 0.3.
            const auto [ringAt, ringSize] = centred(s + 70.0f * t);
            drawTexture(noteGlowTexture, Scaled(Orv::SColorF(c.r, c.g, c.b, 0.5f - 0.5f * t), 1.2f), ringAt, ringSize);
        }
        const auto [headAt, headSize] = centred(s);
        // A fresh strike is drawn white, and the head fades to the note colour as k falls.
        drawSvgIcon(noteHeadIcon, LerpColour(c, Orv::SColorF(1.0f, 1.0f, 1.0f, 1.0f), k), headAt, headSize);
        if (note->isSelected()) {
            // Each border is one pixel wider than the one before, so the hover ring surrounds the
            // selection ring.
            const auto [at, extent] = centred(s + 1.0f);
            drawSvgIcon(noteHeadBorderIcon, m_palette.selectedBorder, at, extent);
        }
        if (hovered) {
            const auto [at, extent] = centred(s + 2.0f);
            drawSvgIcon(noteHeadBorderIcon, m_palette.hovered, at, extent);
        }
        g->setAntiAliasing(smooth);
        return;
    }

    g->setAntiAliasing(smooth);
    const Player* player = AppHost::Get().getPlayer();
    const bool scrolling = midiPanel != nullptr && midiPanel->autoFollow && player != nullptr && player->isPlaying();
    // Smooth scrolling would make aligned notes jitter by a pixel.
    PixelAlignment alignment(g, !scrolling);
    const Orv::SVec2 d = devicePixel();
    // The body is inset by one device pixel on every side, so adjacent notes keep a visible gap.
    // Its width never drops below one device pixel.
    const Orv::SVec2 bodyAt = position + d;
    Orv::SVec2 bodySize = size - d * 2.0f;
    bodySize.x = std::max(bodySize.x, d.x);
    // Rows under 12 pixels tall, or zoom.x below 0.3, get square corners.
    const bool compact = getRowHeight() * zoom.y < 12.0f || zoom.x < 0.3f;
    const float w = t == 0.0f ? 1.0f : 0.0f; // sounding
    // A sounding note blends fully to its colour scaled by 1.3 at alpha 1.3. Grey (0.5, 0.5, 0.5)
    // becomes (0.65, 0.65, 0.65), and after the clamp below its alpha is 1, even when the note is
    // dimmed.
    Orv::SColorF fill = LerpColour(c, Scaled(Orv::SColorF(c.r, c.g, c.b, 1.0f), 1.3f), w);
    // The graphics weighs the colour by its alpha: above 1 it would brighten the note twice.
    fill.a = std::min(fill.a, 1.0f);
    const Orv::SRectCornerF radii(2.0f * zoom.y);
    if (compact) {
        fillRect(fill, At(bodyAt), bodySize);
    } else {
        fillRoundRect(fill, At(bodyAt), bodySize, radii);
    }
    const float scale = std::max(layoutScale(), 1e-6f);
    const auto outline = [&](const Orv::SColorF& colour, float width) {
        if (compact) {
            drawRect(colour, width, Orv::EStrokeAlign::Outside, At(bodyAt), bodySize);
        } else {
            drawRoundRect(colour, width, At(bodyAt), bodySize, radii);
        }
    };
    if (note->isSelected()) {
        // Dividing by the layout scale gives one- and two-device-pixel outlines at any scale.
        outline(m_palette.selectedBorder, 1.0f / scale);
    }
    if (hovered) {
        outline(m_palette.hovered, 2.0f / scale);
    }
}

void UIStylizedMidiView::drawDeletedNote(bool pizzicato, Orv::SVec2 position, Orv::SVec2 size,
                                         const Orv::SColorF& colour, float time) {
    // The easing input is 2 × time, so the clamp holds it at 1 once time reaches 0.5. The outline
    // then has alpha 0.
    const float e = std::clamp(Orv::SEasing::EaseOutCubic(2.0f * time), 0.0f, 1.0f);
    const Orv::SColorF outline(colour.r, colour.g, colour.b, 1.0f - e);
    if (pizzicato) {
        Orv::SVec2 centre;
        float s = 0.0f;
        noteHeadGeometry(true, position, size, centre, s);
        // The ring widens by up to 10 pixels; the truncation makes it step in whole pixels.
        const float across = s + std::trunc(10.0f * e);
        const Orv::SVec2 extent = Orv::SVec2(across, across) / zoom;
        drawEllipse(outline, 2.0f, At(centre - extent * 0.5f), extent);
        return;
    }
    // The rectangle grows by up to 5 on each side, in whole steps, applied to the content position
    // without dividing by zoom.
    const float g = std::trunc(5.0f * e);
    const Orv::SVec2 d = devicePixel();
    drawRoundRect(outline, 1.0f / std::max(layoutScale(), 1e-6f), At(position - Orv::SVec2(g, g) + d),
                  size + Orv::SVec2(2.0f * g, 2.0f * g) - d * 2.0f, Orv::SRectCornerF(2.0f * zoom.y));
}

void UIStylizedMidiView::extraOverlay(Orv::SVec2 position, Orv::SVec2 size) {
    Orv::SVec2 centre;
    float s = 0.0f;
    noteHeadGeometry(true, position, size, centre, s);
    const Orv::SVec2 extent = Orv::SVec2(s, s) / zoom;
    // A half-transparent white head, centred as a pizzicato mark would be.
    drawSvgIcon(noteHeadIcon, Orv::SColorF(1.0f, 1.0f, 1.0f, 0.5f), At(centre - extent * 0.5f), extent);
}

// --- Rows and grid -------------------------------------------------------------------------------------------

void UIStylizedMidiView::beginRows(float totalHeight) {
    if (!isClassicPizzicatoMode()) {
        return;
    }
    const float h = getRowHeight();
    const float left = rowLeft();
    // The band runs from half a row below the top to half a row above the bottom, which are the
    // first and last centre lines.
    fillRect(Orv::SColorF(0.77f, 0.84f, 1.0f, 0.03f), Orv::SVec3(left, h * 0.5f, 0.0f),
             Orv::SVec2(rowRight() - left, totalHeight - h));
}

void UIStylizedMidiView::drawKeyRow(int key, bool isBlack, float rowTop, float rowHeight, int, bool octaveStart,
                                    bool outOfRange) {
    const float left = rowLeft();
    const float right = rowRight();
    const float p = devicePixel().y;
    if (isClassicPizzicatoMode()) {
        if (outOfRange) {
            // Out-of-range rows are solid black in both modes.
            fillRect(Orv::SColorF(0.0f, 0.0f, 0.0f, 1.0f), Orv::SVec3(left, rowTop, 0.0f),
                     Orv::SVec2(right - left, rowHeight - p));
            return;
        }
        const float y = rowTop + (rowHeight - p) * 0.5f;
        // Black keys get the stronger centre line. The line stops at content x 0 even when the
        // view shows area to the left of it.
        drawLine(Orv::SColorF(1.0f, 1.0f, 1.0f, isBlack ? 0.5f : 0.18f), 1.0f, Orv::SVec3(right, y, 0.0f),
                 Orv::SVec3(std::max(left, 0.0f), y, 0.0f));
        return;
    }
    if (octaveStart) {
        // The octave line lies on the last device pixel of the row, in the gap that rowHeight − p
        // leaves below each fill.
        const float y = rowTop + rowHeight - p;
        drawLine(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.2f), 1.0f, Orv::SVec3(right, y, 0.0f), Orv::SVec3(left, y, 0.0f));
    }
    // Black-key rows are darker than white-key rows, and a little less dark when every key is
    // shown.
    Orv::SColorF fill(0.77f, 0.84f, 1.0f, isBlack ? (showsAllKeys() ? 0.07f : 0.05f) : 0.12f);
    if (outOfRange) {
        fill = Orv::SColorF(0.0f, 0.0f, 0.0f, 1.0f);
    }
    const Orv::SVec3 at(left, rowTop, 0.0f);
    const Orv::SVec2 extent(right - left, rowHeight - p);
    fillRect(fill, at, extent);
    const Track::NoteEvent* grabbed = getGrabbedNote();
    // The row of the grabbed note is lightened.
    if (grabbed != nullptr && grabbed->getKey().number() == key) {
        fillRect(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.1f), at, extent);
    }
}

void UIStylizedMidiView::drawGridLine(int32_t kind, float tick) {
    const bool classic = isClassicPizzicatoMode();
    Orv::SColorF colour;
    // Kinds 0, 1 and 2 get weaker lines in that order; any other kind draws nothing.
    switch (kind) {
    case 0:
        colour = classic ? Orv::SColorF(0.0f, 0.0f, 0.0f, 1.0f) : Orv::SColorF(1.0f, 1.0f, 1.0f, 0.3f);
        break;
    case 1:
        colour = Orv::SColorF(1.0f, 1.0f, 1.0f, classic ? 0.18f : 0.1f);
        break;
    case 2:
        colour = Orv::SColorF(1.0f, 1.0f, 1.0f, classic ? 0.05f : 0.04f);
        break;
    default:
        return;
    }
    const float height = getContentSizeField().y;
    const float h = getRowHeight();
    // In classic mode the lines run between the centres of the first and last rows, matching the
    // band from beginRows.
    const float y0 = classic ? h * 0.5f : 0.0f;
    const float y1 = classic ? height - h * 0.5f : height;
    drawLine(colour, 1.0f, Orv::SVec3(tick, y0, 0.0f), Orv::SVec3(tick, y1, 0.0f));
}

// --- Keyboard ------------------------------------------------------------------------------------------------

void UIStylizedMidiView::drawKeyboardBackground(Orv::SVec2 position, Orv::SVec2 size) {
    fillRect(Orv::SColorF("#31333a"), At(position), size);
    // Whether the keys carry numbers decides where the names go: once per keyboard, not per key.
    const Channel* channel = getEditChannel();
    m_channel_numbers_keys = false;
    // The scan stops at the first key with a number of 2 or more; with no edit channel the flag
    // stays false.
    for (int key = 0; channel != nullptr && key < 128 && !m_channel_numbers_keys; ++key) {
        m_channel_numbers_keys = channel->isVisibleNote(key) >= 2;
    }
}

void UIStylizedMidiView::drawKey(int key, int kind, Orv::SVec2 position, Orv::SVec2 size, bool localOctave,
                                 int octaveBase) {
    const Player* player = AppHost::Get().getPlayer();
    // The key's animation time is zero when it is not sounding. It fades the hover tint and adds a
    // cyan light with alpha o / 1.4: at o = 0.7 the hover tint is 0.25 and the light is 0.5.
    const float o = player != nullptr ? player->getKeyboardAnimtionTime(static_cast<signed char>(key)) : 0.0f;
    const Orv::SVec2 cap(size.x, size.y - devicePixel().y);
    const Orv::SRectCornerF radii(0.0f, 4.0f * zoom.y, 0.0f, 4.0f * zoom.y);
    static const Orv::SColorF Caps[3] = {Orv::SColorF(0.98f, 0.98f, 0.98f, 1.0f),
                                         Orv::SColorF(0.24f, 0.25f, 0.29f, 1.0f),
                                         Orv::SColorF(0.88f, 0.88f, 0.88f, 1.0f)};
    // Kinds outside 0 to 2 are clamped to the nearest cap colour.
    fillRoundRect(Caps[std::clamp(kind, 0, 2)], At(position), cap, radii);
    const HitResult& pointer = getHit();
    if (isDrawModeActive() && pointer.onRow && pointer.key == key) {
        fillRoundRect(Orv::SColorF(0.31f, 0.84f, 1.0f, (1.0f - o / 1.4f) * 0.5f), At(position), cap, radii);
    }
    if (o > 0.0f) {
        fillRoundRect(Orv::SColorF(0.0f, 1.0f, 1.0f, o / 1.4f), At(position), cap, radii);
    }

    const UserConfig* preferences = getPreferences();
    const ENoteNameType type = preferences != nullptr ? preferences->noteNameType : ENoteNameType::PitchAndGID;
    if (type == ENoteNameType::Hidden) {
        return;
    }
    // The name is built for the transposed key, so it matches the pitch shown, while the badge
    // below uses the untransposed key.
    const int shown = key + getDisplayTranspose();
    char buffer[64];
    buffer[0] = '\0';
    Util::MidiKeyNumberToFullNoteName(shown, buffer, sizeof buffer, false, type, Util::NoteNameGroupShowType::Always,
                                      localOctave ? octaveBase : 0);
    // The font size is 10 pixels at zoom.y 1, truncated and kept between 1 and 200.
    const auto fontSize = static_cast<uint16_t>(std::clamp(std::trunc(10.0f * zoom.y), 1.0f, 200.0f));
    const bool blackName = Util::IsBlockKey(shown);
    const Orv::SColor colour = blackName ? Orv::SColor(255, 255, 255, 179) : Orv::SColor(89, 89, 89, 255);
    const float h = getRowHeight();
    Orv::SVec2 pixels;
    Orv::STextBlock* name = overlayText(Orv::U8String(buffer), fontSize, colour, pixels);
    const Orv::SVec2 label = pixels / zoom;
    const float y = position.y + h * 0.5f - label.y * 0.5f;
    // Names are right-aligned against the keyboard's inner edge, with the extra width left out.
    float x = position.x + (getKeyboardWidth() - keyboardExtraWidth) / zoom.x - label.x;
    // When no key shows a number badge, black-key names move to the left edge, where the badge
    // would otherwise sit.
    if (blackName && !m_channel_numbers_keys) {
        x = position.x + 2.5f / zoom.x;
    }
    drawTextBlock(name, Orv::SVec3(x, y, 0.0f));

    const Channel* channel = getEditChannel();
    const int number = channel != nullptr ? channel->isVisibleNote(key) : 0;
    if (number >= 2) {
        // The badge is 14 × zoom.y pixels wide, converted to content units along x.
        const float badgeWidth = 14.0f * zoom.y / zoom.x;
        fillRoundRect(Orv::SColorF(0.0f, 0.72f, 1.0f, 0.8f), At(position), Orv::SVec2(badgeWidth, cap.y), radii);
        Orv::SVec2 numberPixels;
        Orv::STextBlock* text =
            overlayText(Orv::U8String::FromInt32(number), fontSize, Orv::SColor(255, 255, 255), numberPixels);
        const Orv::SVec2 numberSize = numberPixels / zoom;
        drawTextBlock(text, Orv::SVec3(position.x + (badgeWidth - numberSize.x) * 0.5f,
                                       position.y + h * 0.5f - numberSize.y * 0.5f, 0.0f));
    }
}

// --- Play position -------------------------------------------------------------------------------------------

void UIStylizedMidiView::drawPlayLine(float tick) {
    Orv::SGraphics* g = graphics();
    if (g == nullptr) {
        return;
    }
    g->setAntiAliasing(false);
    const float height = getContentSizeField().y;
    // The line texture is three pixels wide, centred on the tick, and spans the whole content
    // height.
    drawTexture(timelineTexture, Orv::SColorF(0.0f, 1.0f, 1.0f, 1.0f), Orv::SVec3(tick - 1.5f / zoom.x, 0.0f, 0.0f),
                Orv::SVec2(3.0f / zoom.x, height));
    const Player* player = AppHost::Get().getPlayer();
    if (player != nullptr && player->isPlaying()) {
        const Channel* channel = getEditChannel();
        const bool allKeys = showsAllKeys();
        const float h = getRowHeight();
        const float w = 8.0f / zoom.x;
        const bool shift = isKeyHeld(Orv::SKey::LeftShift);
        float rowTop = 0.0f;
        // The loop walks from the highest key down. rowTop advances one row for each key shown,
        // and hidden keys are skipped unless every key is shown.
        for (int key = 127; key >= 0; --key) {
            if (!allKeys && (channel == nullptr || channel->isVisibleNote(key) == 0)) {
                continue;
            }
            const float o = player->getKeyboardAnimtionTime(static_cast<signed char>(key));
            if (o > 0.0f) {
                // The glow's alpha rises with the cube-like power 3.2 of the key's animation time,
                // capped at 0.8.
                const float a = std::min(std::pow(o, 3.2f), 0.8f);
                // While left Shift is held, each lit key spawns a particle with probability
                // lastTickDelta × 10; a 0.016 s tick gives 0.16. The spawn point lies within one
                // unit of the row centre.
                if (shift && lastTickDelta * 10.0f > random01()) {
                    const float spread = random01();
                    spawnParticle(Orv::SVec2(tick, rowTop + h * 0.5f + 2.0f * spread - 1.0f));
                }
                drawTexture(lightTexture, Orv::SColorF(0.0f, 1.0f, 1.0f, a),
                            Orv::SVec3(tick - w * 0.5f, rowTop - 80.0f, 0.0f), Orv::SVec2(w, h + 160.0f));
                // The inner glow is shorter and overbright: colour 2 with alpha 2a.
                drawTexture(lightTexture, Orv::SColorF(2.0f, 2.0f, 2.0f, 2.0f * a),
                            Orv::SVec3(tick - w * 0.5f, rowTop - 25.0f, 0.0f), Orv::SVec2(w, h + 50.0f));
            }
            rowTop += h;
        }
    }
    // Anti-aliasing is set back on rather than restored to its earlier value.
    g->setAntiAliasing(true);
}

void UIStylizedMidiView::drawPlayHead(float tick, float bandBottom, Orv::SVec2 size) {
    Orv::SGraphics* g = graphics();
    if (g == nullptr || resourceManager() == nullptr) {
        return;
    }
    g->setAntiAliasing(false);
    // The handle size is given in pixels and converted to content units, so the handle keeps its
    // on-screen size at any zoom.
    const Orv::SVec2 handle = size / zoom;
    const Orv::SVec2 at(tick - handle.x * 0.5f, bandBottom - handle.y);
    const Player* player = AppHost::Get().getPlayer();
    // Hovering the handle, dragging the timeline or playing all highlight it.
    const bool highlighted = getHit().bandPart == HitResult::PlayHead || isTimelineDragActive() ||
                             (player != nullptr && player->isPlaying());
    drawSvgIcon(playHeadIcon, highlighted ? Orv::SColorF(0.6f, 1.0f, 1.0f, 1.0f) : Orv::SColorF(0.0f, 1.0f, 1.0f, 1.0f),
                At(at), handle);
    if (highlighted) {
        // The glow extends 15 pixels past the handle on every side.
        const Orv::SVec2 margin = Orv::SVec2(15.0f, 15.0f) / zoom;
        drawTexture(lightTexture, Orv::SColorF(0.0f, 1.0f, 1.0f, 1.0f), At(at - margin),
                    handle + Orv::SVec2(30.0f, 30.0f) / zoom);
    }
    g->setAntiAliasing(true);
}

// --- Frame and particles -------------------------------------------------------------------------------------

void UIStylizedMidiView::onRender() {
    // Must run before the base render, which draws the notes through lookOf.
    refreshPalette();
    UIEditMidiView::onRender();
    if (graphics() == nullptr) {
        return;
    }
    for (const Particle& particle : particles) {
        // The sprite's sign does not show on a round sprite; a negative size could turn the quad over.
        const float side = std::fabs(15.0f * particle.scale * std::cos(particle.phase) *
                                     std::cos(particle.age * particle.brightness * 5.0f));
        const Orv::SVec2 extent = Orv::SVec2(side, side) / zoom;
        const Orv::SColorF tint = Scaled(Orv::SColorF(0.2f, 0.8f, 1.0f, 1.0f),
                                         (1.0f + particle.brightness) * std::max(2.0f - particle.age, 1.0f));
        drawTexture(particleTexture, tint,
                    Orv::SVec3(particle.position.x - extent.x * 0.5f, particle.position.y - extent.y * 0.5f, 0.0f),
                    extent);
    }
}

void UIStylizedMidiView::spawnParticle(Orv::SVec2 position) {
    Particle particle;
    particle.position = Orv::SVec3(position.x, position.y, 0.0f);
    const float up = random01();
    const float left = random01();
    // The motion starts with a leftward x and a non-negative y, half-weighted, then normalised.
    particle.velocity = Orv::SVec3(-left, 0.5f * up, 0.0f).normalize();
    particle.targetVelocity = particle.velocity;
    // The new particle starts at scale 1 and eases toward a target between 0.02 and 2.02. Its
    // lifetime falls between 8 and 16 seconds.
    particle.targetScale = (random01() + 0.01f) * 2.0f;
    particle.brightness = random01();
    particle.lifetime = (random01() + 1.0f) * 8.0f;
    particles.push_back(particle);
}

void UIStylizedMidiView::onTick(float seconds) {
    UIEditMidiView::onTick(seconds);
    const Player* player = AppHost::Get().getPlayer();
    const bool playing = player != nullptr && player->isPlaying();
    // Drops the oldest particles beyond the cap. Once playback stops, all of them go.
    while (particles.size() > MaxParticles || (!playing && !particles.empty())) {
        particles.pop_front();
    }
    // Each tick closes half of the gap times the tick length: at 0.016 s, 0.8 % of the gap. A gap
    // under 1e-4 snaps to the target.
    const float ease = std::clamp(seconds * 0.5f, 0.0f, 1.0f);
    const auto approach = [ease](float& value, float target) {
        const float d = target - value;
        value = d * d < 1e-8f ? target : value + ease * d;
    };
    for (auto it = particles.begin(); it != particles.end();) {
        Particle& particle = *it;
        if (particle.age > particle.lifetime) {
            it = particles.erase(it);
            continue;
        }
        // While the timer is negative, new targets are drawn every tick. The timer is reset only
        // once it falls below −1, so about a second of retargeting alternates with a wait of up to
        // 2 s.
        if (particle.retargetTimer < 0.0f) {
            const float r1 = random01();
            const float r2 = random01();
            const float r3 = random01();
            // The target speed is 2 to 3, but the step below uses only the direction.
            particle.targetVelocity = Orv::SVec3(-r3, -0.25f * r2, 0.0f).normalize() * (r1 + 2.0f);
            particle.targetScale = (random01() + 0.3f) * 2.0f;
            if (particle.retargetTimer < -1.0f) {
                particle.retargetTimer = 2.0f * random01();
            }
        }
        approach(particle.velocity.x, particle.targetVelocity.x);
        approach(particle.velocity.y, particle.targetVelocity.y);
        approach(particle.scale, particle.targetScale);
        // One pixel a frame along the direction of motion.
        const Orv::SVec3 step = Orv::SVec3(particle.velocity.x, particle.velocity.y, 0.0f).normalize(1e-8f);
        particle.position.x += step.x / zoom.x;
        particle.position.y += step.y / zoom.y;
        particle.phase += random01() * seconds;
        particle.retargetTimer -= seconds;
        particle.age += seconds;
        ++it;
    }
    if (!particles.empty()) {
        // Repainting while any particle remains keeps the frames coming, and onRender draws and
        // ages them.
        invalidate(Orv::EInvalidFlag::Paint, false);
    }
}

} // namespace Qvk
