#pragma once

#include "app/pianoroll/UIEditMidiView.h"
#include "orvcore/math/SVec3.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <random>

namespace Orv {
class SImage;
class SSvgImage;
} // namespace Orv

namespace Qvk {

// The piano roll the MIDI panel shows: the note editing view in a dark, textured look. Translucent blue-grey
// rows, rounded key caps that light up while their key sounds, pizzicato notes as round heads with a strike
// flash and a widening ring, rounded note bodies that brighten while they sound, a glowing play line with
// light on the sounding keys, fading outlines of deleted notes and a few particles drifting from the play
// line. Only drawing hooks are replaced; mapping, gestures and menus are the editing view's. It keeps its
// picture in its own render target (a scroll moves it), and draws straight into the painter's graphics every
// frame while the project plays or particles drift. GUI thread.
class UIStylizedMidiView : public UIEditMidiView {
    ORV_REFLECT_BODY(UIStylizedMidiView);

public:
    class ConstructArgs;

    // One sprite drifting left from the play line. Content units, seconds.
    struct Particle {
        Orv::SVec3 position; // centre; x and y used
        Orv::SVec3 velocity; // direction of motion
        Orv::SVec3 targetVelocity;
        float targetScale = 1.0f;
        float scale = 1.0f;
        float retargetTimer = 0.0f; // new targets are drawn while it is negative
        float phase = 0.0f;         // flicker
        float age = 0.0f;
        float brightness = 0.0f;
        float lifetime = 8.0f;
    };
    static constexpr size_t MaxParticles = 100;

    UIStylizedMidiView();
    UIStylizedMidiView(const UIStylizedMidiView&) = delete;
    UIStylizedMidiView& operator=(const UIStylizedMidiView&) = delete;
    ~UIStylizedMidiView() override;
    static ConstructArgs MakeConstructArgs();
    Orv::SAbstractConstructArgs* newConstructArgs() override;

    // Centre and side (pixels) of the round head drawn for a note at (position, size) in content units:
    // the middle of a pizzicato mark, the middle of the left edge of any other note.
    void noteHeadGeometry(bool pizzicato, Orv::SVec2 position, Orv::SVec2 size, Orv::SVec2& centre, float& side) const;
    // Appends a particle at a content point; the oldest beyond MaxParticles go at the next tick.
    void spawnParticle(Orv::SVec2 position);
    const std::list<Particle>& getParticles() const { return particles; }
    // The next random number in [0, 1) of the view's own sequence.
    float random01();
    // a + (b - a) x t on all four components.
    static Orv::SColorF LerpColour(const Orv::SColorF& a, const Orv::SColorF& b, float t);
    // Whether rows show only a centre line: the classic preference, keys not all shown, a plucked edit channel.
    bool isClassicPizzicatoMode() const;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onTick(float seconds) override;
    void onRender() override;
    void drawNote(Track::NoteEvent* note, Orv::SVec2 position, Orv::SVec2 size, bool dimmed) override;
    void beginRows(float totalHeight) override;
    void drawKeyRow(int key, bool isBlack, float rowTop, float rowHeight, int edge, bool octaveStart,
                    bool outOfRange) override;
    void drawGridLine(int32_t kind, float tick) override;
    void drawKey(int key, int kind, Orv::SVec2 position, Orv::SVec2 size, bool localOctave, int octaveBase) override;
    void drawKeyboardBackground(Orv::SVec2 position, Orv::SVec2 size) override;
    void drawPlayLine(float tick) override;
    void drawPlayHead(float tick, float bandBottom, Orv::SVec2 size) override;
    void drawDeletedNote(bool pizzicato, Orv::SVec2 position, Orv::SVec2 size, const Orv::SColorF& colour,
                         float time) override;
    void extraOverlay(Orv::SVec2 position, Orv::SVec2 size) override;
    bool drawsLive() override;
    uint32_t noteLookKey(const Track::NoteEvent* note, bool dimmed) override;
    bool noteLookIsTranslucent(uint32_t look) override;

private:
    struct NoteLook {
        Orv::SColorF colour;
        float animTime = 4.0f;
        bool pizzicato = false;
    };
    // The chart's note colours, looked up once a frame rather than once a note.
    struct Palette {
        Orv::SColorF tracks[17]; // the sixteen track colours and the one for any other index
        Orv::SColorF selected;
        Orv::SColorF selectedBorder;
        Orv::SColorF error;
        Orv::SColorF hovered;
    };
    void refreshPalette();
    // A track's channel and whether it plucks, kept for the last track asked about within a frame: notes
    // come track by track, and the channel lookup would otherwise run several times per note.
    struct TrackFacts {
        const Track* track = nullptr;
        const Channel* channel = nullptr;
        const int8_t* range = nullptr; // the channel's key table, looked up once per track
        bool pizzicato = false;
    };
    const TrackFacts& factsOf(const Track* track) const;
    bool isPizzicato(const Track::NoteEvent* note) const;
    bool isInRange(const Track::NoteEvent* note) const;
    NoteLook lookOf(const Track::NoteEvent* note, bool dimmed) const;
    // Device pixel in content units on each axis.
    Orv::SVec2 devicePixel() const;
    float rowLeft() const;
    float rowRight() const;

    Palette m_palette;
    mutable TrackFacts m_facts;
    std::list<Particle> particles;
    std::mt19937 random; // default seed: the same sequence in every run
    Orv::SImage* timelineTexture = nullptr;
    Orv::SImage* lightTexture = nullptr;
    Orv::SImage* noteGlowTexture = nullptr;
    Orv::SImage* particleTexture = nullptr;
    Orv::SSvgImage* noteHeadIcon = nullptr;
    Orv::SSvgImage* noteHeadBorderIcon = nullptr;
    Orv::SSvgImage* playHeadIcon = nullptr;
    bool m_channel_numbers_keys = false; // the edit channel shows a number on some key; set per keyboard
};

class UIStylizedMidiView::ConstructArgs : public UIEditMidiView::ConstructArgs {
public:
    // With its own render target.
    void construct() override;
};

} // namespace Qvk
