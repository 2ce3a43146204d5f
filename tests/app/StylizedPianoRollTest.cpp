// The stylised piano roll painted without a display into a 640 x 400 render target and read at named pixels:
// the rows, key caps, note heads and bodies of a small song, the note colours by state, square corners when
// small, the classic pizzicato rows, hidden key names; then, with the player marked as playing, the strike
// flash and ring of a plucked note, the light on the sounding keys, the particle cap and sequence, and the
// fading outline of a deleted note.

#include "tests/app/OffscreenViewTest.h"
#include "tests/app/ProgramEditor.h"
#include "tests/qvkeditor/PlayerTestAccess.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"

#include "app/editor/UIMidiPanel.h"
#include "app/pianoroll/KeyRowOffset.h"
#include "app/pianoroll/UIStylizedMidiView.h"
#include "app/services/QvkColorChart.h"
#include "app/services/UserConfig.h"
#include "qvkeditor/commands/CMD_NoteSelectOperation.h"
#include "qvkeditor/commands/CMD_RemoveNotes.h"
#include "qvkeditor/commands/CMD_TrackSelectOperation.h"
#include "qvkeditor/project/ENoteTriggerMode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

using AppTest::ProgramEditor;
using Orv::SVec2;
using TestSupport::Picture;
using TestSupport::Rgba;

namespace {

constexpr unsigned RollWidth = 640;
constexpr unsigned RollHeight = 400;
// Tick 0 at x = 45 (keyboard) + 12 (gap); with 12 rows (204 units) key 71's row top at y = (400 - 204) / 2.
constexpr float X0 = 57.0f;
constexpr float Y0 = 98.0f;

// The view with the keys and preferences it reads given by the test.
class ProbeStylizedView : public Qvk::UIStylizedMidiView {
public:
    bool isKeyHeld(Orv::SKey key) const override { return held.count(key.getCode()) != 0; }
    const Qvk::UserConfig* getPreferences() const override { return &preferences; }
    // One frame of the view's time.
    void step(float seconds) { onTick(seconds); }

    std::set<unsigned char> held;
    Qvk::UserConfig preferences;
};

Rgba ToRgba(const Orv::SColorF& c) {
    const auto channel = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {channel(c.r), channel(c.g), channel(c.b), 255};
}

int Difference(Rgba a, Rgba b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// Pixels of two pictures farther apart than `tolerance` in any channel.
size_t PixelsDiffering(const Picture& a, const Picture& b, int tolerance) {
    size_t count = 0;
    for (unsigned y = 0; y < a.height; ++y) {
        for (unsigned x = 0; x < a.width; ++x) {
            count += Difference(a.at(x, y), b.at(x, y)) > tolerance ? 1 : 0;
        }
    }
    return count;
}

class StylizedPianoRoll : public AppTest::OffscreenViewTest {
public:
    StylizedPianoRoll() : OffscreenViewTest(RollWidth, RollHeight, true) {}

    void SetUp() override {
        OffscreenViewTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        buildSong();
    }
    void TearDown() override {
        dropView();
        OffscreenViewTest::TearDown();
    }

    void dropView() {
        if (view != nullptr) {
            view->destroyAll(true);
            view = nullptr;
        }
        if (panel != nullptr) {
            panel->destroyAll(true);
            panel = nullptr;
        }
    }
    // A song of keys 60 to 71: a note of key 64 from 96 to 288, a selected one of key 67 at 240, a plucked one
    // (no length) of key 62 at 500; and a fresh view over it.
    void buildSong() {
        dropView();
        program.reset();
        program = std::make_unique<ProgramEditor>();
        program->project->setPPQ(96);
        track = program->newTrack(60, 71);
        program->addNotes(track, {ProgramEditor::Note(96, 192, 64), ProgramEditor::Note(240, 48, 67),
                                  ProgramEditor::Note(500, 0, 62)});
        program->editor->executeCommand(Qvk::CMD_TrackSelectOperation(track, Qvk::CMD_TrackSelectOperation::Select),
                                        true);
        Qvk::Track::NoteEvent* selected = noteAt(240, 67);
        program->editor->executeCommand(
            Qvk::CMD_NoteSelectOperation(&selected, 1, Qvk::CMD_NoteSelectOperation::Select), true);
        makeView();
    }
    ProbeStylizedView* makeView() {
        dropView();
        view = new ProbeStylizedView();
        Qvk::UIStylizedMidiView::ConstructArgs args = Qvk::UIStylizedMidiView::MakeConstructArgs();
        view->construct(&args);
        view->setSize(SVec2(static_cast<float>(RollWidth), static_cast<float>(RollHeight)));
        return view;
    }
    // A MIDI panel for the view's switches (show-all-keys, auto-follow).
    void attachPanel() {
        auto* made = new Qvk::UIMidiPanel();
        Qvk::UIMidiPanel::ConstructArgs args = Qvk::UIMidiPanel::MakeConstructArgs();
        made->construct(&args);
        made->setSize(SVec2(900.0f, 500.0f));
        panel = made;
        view->midiPanel = made;
    }
    Qvk::Track::NoteEvent* noteAt(uint32_t tick, uint8_t key) {
        for (Qvk::Track::Event* event : track->getEvents()) {
            auto* note = static_cast<Qvk::Track::NoteEvent*>(event);
            if (note->getTick() == tick && note->getKey().number() == key) {
                return note;
            }
        }
        return nullptr;
    }
    // A frame as the application paints it, read back but not written out.
    // A frame for the view's animation only: nothing reads its pixels.
    void render() { drawView(view); }
    Picture paint(const std::string& name) { return paintView(view, "stylized_" + name); }
    // The pixel at a tick and a row (0 being key 71's) at the initial zoom.
    static Rgba At(const Picture& picture, float tick, float rowsDown) {
        return picture.at(static_cast<unsigned>(X0 + tick), static_cast<unsigned>(Y0 + rowsDown * 17.0f));
    }
    Rgba trackColour() const { return ToRgba(Qvk::GetTrackColor(track->getColorId())); }
    Qvk::Player& player() { return program->player(); }

    Qvk::Track* track = nullptr;
    ProbeStylizedView* view = nullptr;
    Qvk::UIMidiPanel* panel = nullptr;
};

TEST_F(StylizedPianoRoll, TheSongDrawsAsRowsCapsHeadsAndBodies) {
    const Picture picture = paint("song");
    const Rgba track = trackColour();
    struct Case {
        const char* what;
        float tick;
        float rowsDown;
        Rgba expected;
        int tolerance;
    };
    // Rows: (0.77, 0.84, 1) at 12 % over black for white keys, 5 % for black keys.
    const Rgba whiteRow{24, 26, 31, 255};
    const Rgba blackRow{10, 11, 13, 255};
    for (const Case& c : {
             Case{"white-key row (key 60)", 70.0f, 11.5f, whiteRow, 3},
             Case{"black-key row (key 61)", 70.0f, 10.5f, blackRow, 3},
             Case{"sustained body (key 64)", 150.0f, 7.5f, track, 3},
             Case{"selected body (key 67)", 264.0f, 4.5f, ToRgba(Orv::SColorF("#ffce42")), 3},
             Case{"plucked head's centre (key 62)", 500.0f, 9.5f, track, 3},
             Case{"plucked head is round: the mark's corner is the row", 506.0f, 9.0f + 2.0f / 17.0f, whiteRow, 4},
         }) {
        EXPECT_LE(Difference(At(picture, c.tick, c.rowsDown), c.expected), c.tolerance)
            << c.what << ": " << At(picture, c.tick, c.rowsDown) << " expected " << c.expected;
    }
    // The body's corner is rounded: its first pixel is not yet the fill.
    const Rgba corner = At(picture, 97.0f, 7.0f + 1.0f / 17.0f);
    EXPECT_GT(Difference(corner, track), 30) << corner;

    // Key caps: an octave's first key 0.88, other white keys 0.98, the right-hand corners rounded; key 60's row
    // top at 98 + 11 x 17.
    const unsigned top60 = static_cast<unsigned>(Y0 + 11.0f * 17.0f);
    EXPECT_TRUE(TestSupport::Near(picture.at(5, top60 + 8), {224, 224, 224, 255}, 2)) << picture.at(5, top60 + 8);
    EXPECT_TRUE(TestSupport::Near(picture.at(44, top60 + 3), {224, 224, 224, 255}, 3)) << picture.at(44, top60 + 3);
    EXPECT_TRUE(TestSupport::Near(picture.at(5, top60 - 26), {250, 250, 250, 255}, 2))
        << "key 62" << picture.at(5, top60 - 26);
    EXPECT_LT(picture.at(48, top60).r, 150) << "rounded top-right corner" << picture.at(48, top60);
    // A black key's cap (key 61).
    EXPECT_TRUE(TestSupport::Near(picture.at(44, top60 - 9), {61, 64, 74, 255}, 3)) << picture.at(44, top60 - 9);
    // The name "C4" on key 60's cap, grey text right-aligned towards x = 41.
    int dark = 0;
    for (unsigned y = top60 + 1; y < top60 + 16; ++y) {
        for (unsigned x = 20; x < 42; ++x) {
            dark += picture.at(x, y).r < 180 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 10) << "the key's name";
}

TEST_F(StylizedPianoRoll, NoteColoursFollowTheirState) {
    struct Case {
        const char* name;
        std::function<void(StylizedPianoRoll&, Qvk::Track::NoteEvent*)> setUp;
        std::function<Rgba(StylizedPianoRoll&)> expected;
    };
    const auto scaled = [](StylizedPianoRoll& f) {
        const Orv::SColorF c = Qvk::GetTrackColor(f.track->getColorId());
        return ToRgba(Orv::SColorF(c.r * 1.3f, c.g * 1.3f, c.b * 1.3f, 1.0f));
    };
    const Case cases[] = {
        {"plain", [](StylizedPianoRoll&, Qvk::Track::NoteEvent*) {},
         [](StylizedPianoRoll& f) { return f.trackColour(); }},
        {"muted_track", [](StylizedPianoRoll& f, Qvk::Track::NoteEvent*) { f.track->setMute(true); },
         [](StylizedPianoRoll&) {
             return Rgba{128, 128, 128, 255};
         }},
        {"muted_but_an_error",
         [](StylizedPianoRoll& f, Qvk::Track::NoteEvent* note) {
             f.track->setMute(true);
             f.player().setNonVocalizableCheck(true);
             note->addIssueFlag(Qvk::Track::NoteEvent::Overlapped);
         },
         [](StylizedPianoRoll&) {
             return Rgba{255, 0, 0, 255};
         }},
        {"error_while_the_check_is_off",
         [](StylizedPianoRoll& f, Qvk::Track::NoteEvent* note) {
             f.player().setNonVocalizableCheck(false);
             note->addIssueFlag(Qvk::Track::NoteEvent::Nearly);
         },
         [](StylizedPianoRoll& f) { return f.trackColour(); }},
        {"sounding", [](StylizedPianoRoll&, Qvk::Track::NoteEvent* note) { note->playAnim(); }, scaled},
        {"struck_a_moment_ago",
         [](StylizedPianoRoll&, Qvk::Track::NoteEvent* note) {
             note->playAnim();
             note->stepAnim(0.01f);
         },
         [](StylizedPianoRoll& f) { return f.trackColour(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        buildSong();
        Qvk::Track::NoteEvent* note = noteAt(96, 64);
        ASSERT_NE(note, nullptr);
        c.setUp(*this, note);
        const Picture picture = paint(std::string("colour_") + c.name);
        EXPECT_LE(Difference(At(picture, 150.0f, 7.5f), c.expected(*this)), 3)
            << At(picture, 150.0f, 7.5f) << " expected " << c.expected(*this);
    }

    // A note outside its channel's range, shown on its row while all keys are: grey on a black row.
    buildSong();
    program->addNotes(track, {ProgramEditor::Note(96, 192, 75)});
    attachPanel();
    panel->showAllKeys = true;
    view->centerOnVisibleKeys();
    const Picture picture = paint("colour_out_of_range");
    const SVec2 inside =
        view->mapToView(SVec2(150.0f, Qvk::GetKeyRowOffset(Qvk::MidiKey(75), track->getChannel(), 17.0f, true) + 8.5f));
    const Rgba grey = picture.at(static_cast<unsigned>(inside.x), static_cast<unsigned>(inside.y));
    EXPECT_LE(Difference(grey, {128, 128, 128, 255}), 3) << grey;
    const SVec2 row =
        view->mapToView(SVec2(40.0f, Qvk::GetKeyRowOffset(Qvk::MidiKey(75), track->getChannel(), 17.0f, true) + 8.5f));
    const Rgba black = picture.at(static_cast<unsigned>(row.x), static_cast<unsigned>(row.y));
    EXPECT_LE(Difference(black, {0, 0, 0, 255}), 2) << "a row out of range is black" << black;
}

TEST_F(StylizedPianoRoll, SmallRowsOrNarrowTimeGiveSquareCorners) {
    struct Case {
        const char* name;
        SVec2 zoom;
        bool rounded;
    };
    for (const Case& c : {Case{"initial", SVec2(1.0f, 1.0f), true}, Case{"rows_11px", SVec2(1.0f, 0.65f), false},
                          Case{"time_0_25", SVec2(0.25f, 1.0f), false}}) {
        SCOPED_TRACE(c.name);
        buildSong();
        view->zoomAt(c.zoom, SVec2(0.0f, 0.0f));
        view->setOffset(SVec2(0.0f, 0.0f));
        const Picture picture = paint(std::string("corners_") + c.name);
        const float rowTop = 7.0f * 17.0f;
        // The body starts one device pixel inside the note's rectangle.
        const SVec2 corner = view->mapToView(SVec2(96.0f + 1.0f / c.zoom.x, rowTop + 1.0f / c.zoom.y));
        const SVec2 middle = view->mapToView(SVec2(190.0f, rowTop + 8.5f));
        const Rgba fill = picture.at(static_cast<unsigned>(middle.x), static_cast<unsigned>(middle.y));
        const Rgba first =
            picture.at(static_cast<unsigned>(std::lround(corner.x)), static_cast<unsigned>(std::lround(corner.y)));
        EXPECT_LE(Difference(fill, trackColour()), 3) << fill;
        if (c.rounded) {
            EXPECT_GT(Difference(first, fill), 30) << first << " against " << fill;
        } else {
            EXPECT_LE(Difference(first, fill), 6) << first << " against " << fill;
        }
    }
}

TEST_F(StylizedPianoRoll, ClassicPizzicatoRowsAreCentreLinesWithBlackBars) {
    track->getChannel()->setNoteTriggerMode(Qvk::ENoteTriggerMode::Pizzicato);
    const Picture modern = paint("pizzicato_modern");
    view->preferences.classicMidiViewStyle = true;
    const Picture classic = paint("pizzicato_classic");

    // Off the centre line the rows are gone (a 3 % band remains), on it a faint line.
    const Rgba offLine = At(classic, 70.0f, 11.0f + 3.0f / 17.0f);
    EXPECT_LE(Difference(offLine, {6, 6, 8, 255}), 4) << offLine;
    EXPECT_LE(Difference(At(modern, 70.0f, 11.0f + 3.0f / 17.0f), {24, 26, 31, 255}), 3);
    // The centre line of key 60's row, summed over the rows it may be spread on.
    const unsigned top60 = static_cast<unsigned>(Y0 + 11.0f * 17.0f);
    const auto lineSum = [&](const Picture& picture, unsigned x) {
        int sum = 0;
        for (unsigned y = top60 + 6; y <= top60 + 10; ++y) {
            sum += picture.at(x, y).r;
        }
        return sum;
    };
    const int line = lineSum(classic, static_cast<unsigned>(X0 + 70.0f));
    EXPECT_GT(line, 55) << "the centre line over the 3 % band";
    // The bar line at tick 384 is black across the centre line; in the modern look it is light.
    int barClassic = line;
    int barModern = 0;
    for (unsigned x = static_cast<unsigned>(X0 + 382.0f); x <= static_cast<unsigned>(X0 + 386.0f); ++x) {
        barClassic = std::min(barClassic, lineSum(classic, x));
        barModern = std::max<int>(barModern, modern.at(x, top60 + 3).r);
    }
    EXPECT_LT(barClassic * 10, line * 6) << "a black bar line over the centre line";
    EXPECT_GT(barModern, 44) << "a light bar line in the modern rows";
}

TEST_F(StylizedPianoRoll, HiddenNoteNamesLeaveTheKeysBare) {
    // Key 64 carries the number 3 on this channel.
    int8_t range[128] = {};
    for (int key = 60; key <= 71; ++key) {
        range[key] = 1;
    }
    range[64] = 3;
    track->getChannel()->setRange(range);
    const unsigned top60 = static_cast<unsigned>(Y0 + 11.0f * 17.0f);
    const unsigned top64 = static_cast<unsigned>(Y0 + 7.0f * 17.0f);
    const auto textPixels = [&](const Picture& picture) {
        int count = 0;
        for (unsigned y = top60 + 1; y < top60 + 16; ++y) {
            for (unsigned x = 2; x < 44; ++x) {
                count += picture.at(x, y).r < 180 ? 1 : 0;
            }
        }
        return count;
    };
    const auto badge = [&](const Picture& picture) {
        const Rgba pixel = picture.at(2, top64 + 3);
        return pixel.b > 180 && pixel.r < 80;
    };
    const Picture named = paint("names_shown");
    EXPECT_GT(textPixels(named), 10);
    EXPECT_TRUE(badge(named)) << named.at(2, top64 + 3);
    view->preferences.noteNameType = Qvk::ENoteNameType::Hidden;
    const Picture hidden = paint("names_hidden");
    EXPECT_EQ(textPixels(hidden), 0);
    EXPECT_FALSE(badge(hidden)) << hidden.at(2, top64 + 3);
}

TEST_F(StylizedPianoRoll, StruckPluckedNoteFlashesWhiteAndItsRingFadesWithinASecond) {
    Qvk::Track::NoteEvent* note = noteAt(500, 62);
    ASSERT_NE(note, nullptr);
    const Picture idle = paint("pluck_idle");
    // The head's centre and a point on the ring's path, 18 pixels right of it.
    const float centreRow = 9.5f;
    struct Case {
        float time;
        bool white;
        bool ring;
        bool likeIdle;
    };
    for (const Case& c :
         {Case{0.0f, true, false, false}, Case{0.5f, false, true, false}, Case{1.0f, false, false, true}}) {
        SCOPED_TRACE(c.time);
        note->playAnim();
        note->stepAnim(c.time);
        const Picture picture = paint("pluck_" + std::to_string(static_cast<int>(c.time * 10.0f)));
        const Rgba centre = At(picture, 500.0f, centreRow);
        if (c.white) {
            EXPECT_TRUE(TestSupport::Near(centre, {255, 255, 255, 255}, 4)) << centre;
        } else {
            EXPECT_LE(Difference(centre, trackColour()), 40) << centre;
        }
        const Rgba ring = At(picture, 518.0f, centreRow);
        const Rgba ringIdle = At(idle, 518.0f, centreRow);
        if (c.ring) {
            EXPECT_GT(Difference(ring, ringIdle), 20) << ring << " against " << ringIdle;
        }
        if (c.likeIdle) {
            EXPECT_EQ(PixelsDiffering(picture, idle, 2), 0u) << "the light and the ring have gone";
        }
    }
}

TEST_F(StylizedPianoRoll, PlayLineLightsTheSoundingKeys) {
    Qvk::PlayerTestAccess::SetPlaying(player(), true);
    Qvk::PlayerTestAccess::SetDisplayTick(player(), 300.0);
    Qvk::PlayerTestAccess::SetKeyLit(player(), 71, true);
    view->step(0.016f);
    const Picture picture = paint("play_line_light");
    Qvk::PlayerTestAccess::SetKeyLit(player(), 71, false);
    Qvk::PlayerTestAccess::SetPlaying(player(), false);
    // Three pixels right of the line: in key 71's light (cyan), not at key 60's, eleven rows below.
    // On the line: white light over key 71's row, only the cyan line eleven rows below at key 60's.
    const Rgba lit = At(picture, 300.0f, 0.5f);
    const Rgba unlit = At(picture, 300.0f, 11.5f);
    EXPECT_GT(lit.r, 150) << lit;
    EXPECT_GT(lit.g, 150) << lit;
    EXPECT_LT(unlit.r, 60) << unlit;
    EXPECT_GT(unlit.b, 100) << unlit;
    EXPECT_TRUE(view->getParticles().empty()) << "no particles without Left Shift";
}

TEST_F(StylizedPianoRoll, ParticlesStayUnderAHundredAndVanishWhenPlaybackStops) {
    Qvk::PlayerTestAccess::SetPlaying(player(), true);
    Qvk::PlayerTestAccess::SetDisplayTick(player(), 300.0);
    for (int key = 60; key <= 71; ++key) {
        Qvk::PlayerTestAccess::SetKeyLit(player(), key, true);
    }
    view->held.insert(Orv::SKey::LeftShift.getCode());
    // A tenth of a second a frame: lastTickDelta x 10 = 1 beats every draw, so each lit key spawns one a frame.
    size_t most = 0;
    bool trimmed = false;
    for (int frame = 0; frame < 12; ++frame) {
        view->step(0.1f);
        EXPECT_LE(view->getParticles().size(), Qvk::UIStylizedMidiView::MaxParticles) << "after frame " << frame;
        const size_t before = view->getParticles().size();
        render();
        const size_t after = view->getParticles().size();
        EXPECT_EQ(after - before, 12u) << "one per sounding key";
        most = std::max(most, after);
        if (after > Qvk::UIStylizedMidiView::MaxParticles) {
            // The oldest go at the next frame.
            const float oldestKept =
                std::next(view->getParticles().begin(), static_cast<std::ptrdiff_t>(after - 100))->brightness;
            view->step(0.0f);
            ASSERT_EQ(view->getParticles().size(), Qvk::UIStylizedMidiView::MaxParticles);
            EXPECT_FLOAT_EQ(view->getParticles().front().brightness, oldestKept);
            trimmed = true;
        }
    }
    EXPECT_GT(most, Qvk::UIStylizedMidiView::MaxParticles);
    EXPECT_TRUE(trimmed);
    const Picture drawn = paint("particles_drawn");
    (void)drawn;
    for (int key = 60; key <= 71; ++key) {
        Qvk::PlayerTestAccess::SetKeyLit(player(), key, false);
    }
    Qvk::PlayerTestAccess::SetPlaying(player(), false);
    view->step(0.016f);
    EXPECT_TRUE(view->getParticles().empty());
}

TEST_F(StylizedPianoRoll, ParticlesFollowTheSameSequenceInEveryRun) {
    // The first particle of a fresh view from the standard generator's default sequence: the upward part, then
    // the leftward part, then the target scale, the brightness and the lifetime.
    std::mt19937 reference;
    const auto r = [&] { return static_cast<float>(reference() % 1000000u) / 1000000.0f; };
    const float up = r();
    const float left = r();
    const Orv::SVec3 velocity = Orv::SVec3(-left, 0.5f * up, 0.0f).normalize();
    const float targetScale = (r() + 0.01f) * 2.0f;
    const float brightness = r();
    const float lifetime = (r() + 1.0f) * 8.0f;
    view->spawnParticle(SVec2(100.0f, 50.0f));
    const Qvk::UIStylizedMidiView::Particle& first = view->getParticles().front();
    EXPECT_FLOAT_EQ(first.velocity.x, velocity.x);
    EXPECT_FLOAT_EQ(first.velocity.y, velocity.y);
    EXPECT_FLOAT_EQ(first.targetScale, targetScale);
    EXPECT_FLOAT_EQ(first.brightness, brightness);
    EXPECT_FLOAT_EQ(first.lifetime, lifetime);
    EXPECT_FLOAT_EQ(first.position.x, 100.0f);

    // Two runs of the same frames end with the same particles.
    const auto run = [&] {
        makeView();
        Qvk::PlayerTestAccess::SetPlaying(player(), true);
        Qvk::PlayerTestAccess::SetKeyLit(player(), 64, true);
        view->held.insert(Orv::SKey::LeftShift.getCode());
        for (int frame = 0; frame < 40; ++frame) {
            view->step(0.05f);
            render();
        }
        std::vector<float> values;
        for (const Qvk::UIStylizedMidiView::Particle& p : view->getParticles()) {
            values.insert(values.end(), {p.position.x, p.position.y, p.scale, p.phase, p.age, p.brightness});
        }
        Qvk::PlayerTestAccess::SetKeyLit(player(), 64, false);
        Qvk::PlayerTestAccess::SetPlaying(player(), false);
        return values;
    };
    const std::vector<float> one = run();
    const std::vector<float> two = run();
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(one, two);
}

TEST_F(StylizedPianoRoll, DeletedNoteOutlineFadesOutByHalfASecond) {
    Qvk::Track::NoteEvent* note = noteAt(96, 64);
    ASSERT_NE(note, nullptr);
    view->startDeleteAnimation({note});
    Orv::SArray<Qvk::Track::NoteEvent*> gone;
    gone.append(note);
    program->editor->executeCommand(Qvk::CMD_RemoveNotes(gone), true);
    ASSERT_EQ(view->getDeleteAnims().size(), 1u);

    // The outline runs along the note's top edge at first; 0.25 s later it has grown 4 ticks each way and
    // faded to an eighth; at 0.5 s nothing is left to see.
    const unsigned x = static_cast<unsigned>(X0 + 150.0f);
    const unsigned top64 = static_cast<unsigned>(Y0 + 7.0f * 17.0f);
    const Rgba row{24, 26, 31, 255};
    const auto outline = [&](const Picture& picture) {
        int most = 0;
        for (unsigned y = top64; y <= top64 + 2; ++y) {
            most = std::max(most, Difference(picture.at(x, y), row));
        }
        return most;
    };
    const Picture fresh = paint("deleted_0");
    EXPECT_GT(outline(fresh), 40);
    view->step(0.25f);
    const Picture quarter = paint("deleted_25");
    EXPECT_LT(outline(quarter), 4);
    view->step(0.25f);
    const Picture half = paint("deleted_50");
    // The same picture with no record: the view made afresh.
    makeView();
    const Picture none = paint("deleted_none");
    EXPECT_EQ(PixelsDiffering(half, none, 1), 0u);
}

} // namespace
