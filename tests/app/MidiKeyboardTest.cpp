// The MIDI keyboard: which key and velocity a point gives (black keys over white ones, the grey keys past
// 127), the sound gliding from key to key, marks edited with Left Ctrl in edit mode and left alone in display
// mode, and the painted keys, overlays, badges and dot.

#include "tests/app/LeftControlKey.h"
#include "tests/app/WidgetFixture.h"

#include "app/widgets/UIMidiKeyboard.h"
#include "orvapp/platform/PlatformApplication.h"

#include <SDL2/SDL.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Orv;

namespace {

struct KeyEvent {
    int key;
    float velocity;
    bool pressed;
    bool operator==(const KeyEvent& other) const {
        return key == other.key && pressed == other.pressed && std::abs(velocity - other.velocity) < 1e-4f;
    }
    friend std::ostream& operator<<(std::ostream& out, const KeyEvent& event) {
        return out << '(' << event.key << ", " << event.velocity << ", " << (event.pressed ? "on" : "off") << ')';
    }
};

// Left Ctrl goes down and up through the platform layer's key state, as a real key would.
// The default 11 octaves over 1200 x 100 units: an octave is 1200 / 11 wide, a white key a seventh of
// that, a black key a twelfth, 60 deep. The keyboard is placed so that the widget point of interest lies at
// window x 100; its top edge is at window y 10.
class MidiKeyboard : public AppTest::WidgetFixture {
protected:
    static constexpr float Top = 10.0f;

    void TearDown() override {
        if (PlatformApplication::Get() != nullptr) {
            AppTest::SetLeftControl(false);
        }
        WidgetFixture::TearDown();
    }

    Qvk::UIMidiKeyboard* make(float left, int8_t markMode = 1, const int8_t* marks = nullptr) {
        Qvk::UIMidiKeyboard::ConstructArgs args = Qvk::UIMidiKeyboard::MakeConstructArgs();
        args.markMode = markMode;
        args.marks = marks;
        args.keyDelegate = Qvk::UIMidiKeyboard::KeyDelegate([this](int key, float velocity, bool pressed) {
            keys.push_back({key, velocity, pressed});
        });
        args.markDelegate = Qvk::UIMidiKeyboard::MarkDelegate([this](int key, int8_t mark) {
            reportedMarks.push_back({key, mark});
        });
        auto* keyboard = new Qvk::UIMidiKeyboard();
        keyboard->construct(&args);
        place(window, keyboard, SRectF(left, Top, 1200.0f, 100.0f));
        tick();
        return keyboard;
    }
    // A keyboard whose widget point `x` lies at window x 100.
    Qvk::UIMidiKeyboard* makeAround(float x, int8_t markMode = 1, const int8_t* marks = nullptr) {
        m_left = 100.0f - x;
        return make(m_left, markMode, marks);
    }
    // The window point of a widget point of the keyboard made last.
    SVec2 at(float x, float y) const { return SVec2(m_left + x, Top + y); }
    void destroy(Qvk::UIMidiKeyboard* keyboard) {
        keyboard->destroyAll(false);
        application().cleanDeprecatedWidgets();
        moveTo(SVec2(1.0f, 1.0f));
    }

    std::vector<KeyEvent> keys;
    std::vector<std::pair<int, int>> reportedMarks;

private:
    float m_left = 0.0f;
};

TEST_F(MidiKeyboard, PointsGiveKeysAndVelocities) {
    struct Case {
        float x, y;
        int key;
        float velocity;
        const char* what;
    };
    // Octave 5 (keys 60 to 71) starts at 545.45; its D spans 561.04 to 576.62, the black keys beside it
    // 555.00 to 564.09 (C sharp) and 572.99 to 582.08 (D sharp).
    const Case cases[] = {
        {2.0f, 50.0f, 0, 0.5f, "first key"},
        {562.0f, 90.0f, 62, 0.9f, "lower half of D, under the black key's reach"},
        {575.0f, 90.0f, 62, 0.9f, "lower half of D on its other side"},
        {568.0f, 30.0f, 62, 0.3f, "top of D between the two black keys"},
        {562.0f, 30.0f, 61, 0.5f, "top of C sharp: depth over the black key's 60"},
        {575.0f, 6.0f, 63, 0.1f, "top edge of D sharp"},
        {1158.0f, 80.0f, 127, 0.8f, "G9, the last MIDI key"},
        {1168.0f, 20.0f, 127, 1.0f / 3.0f, "grey G sharp 9 sounds as 127"},
        {1176.0f, 80.0f, 127, 0.8f, "grey A9"},
        {1185.0f, 30.0f, 127, 0.5f, "grey A sharp 9"},
        {1195.0f, 80.0f, 127, 0.8f, "grey B9 at the right end"},
    };
    for (const Case& c : cases) {
        keys.clear();
        Qvk::UIMidiKeyboard* keyboard = makeAround(c.x);
        press(at(c.x, c.y));
        release(at(c.x, c.y));
        EXPECT_THAT(keys, testing::ElementsAre(KeyEvent{c.key, c.velocity, true}, KeyEvent{c.key, c.velocity, false}))
            << c.what;
        destroy(keyboard);
    }
}

TEST_F(MidiKeyboard, DraggingGlidesFromKeyToKeyAndReleaseStopsTheLast) {
    makeAround(562.0f);
    press(at(562.0f, 90.0f));  // D
    moveTo(at(568.0f, 80.0f)); // still D: nothing
    moveTo(at(575.0f, 30.0f)); // D sharp
    moveTo(at(590.0f, 50.0f)); // E
    release(at(590.0f, 50.0f));
    EXPECT_THAT(keys,
                testing::ElementsAre(KeyEvent{62, 0.9f, true}, KeyEvent{62, 0.0f, false}, KeyEvent{63, 0.5f, true},
                                     KeyEvent{63, 0.0f, false}, KeyEvent{64, 0.5f, true}, KeyEvent{64, 0.5f, false}));
    keys.clear();
    moveTo(at(600.0f, 50.0f)); // after the release, moving sounds nothing
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(reportedMarks.empty());

    // A right press sounds nothing and glides nothing; its release still stops the last key it reached.
    press(at(600.0f, 50.0f), EMouseButton::Right);
    moveTo(at(610.0f, 50.0f));
    release(at(610.0f, 50.0f), EMouseButton::Right);
    EXPECT_THAT(keys, testing::ElementsAre(KeyEvent{66, 50.0f / 60.0f, false})) << "F sharp 4, where it ended";
}

TEST_F(MidiKeyboard, CtrlClicksStepAMarkWithinZeroToSixteen) {
    struct Case {
        int8_t before;
        EMouseButton button;
        int8_t after;
    };
    const Case cases[] = {
        {0, EMouseButton::Left, 1},   {1, EMouseButton::Left, 2},   {15, EMouseButton::Left, 16},
        {16, EMouseButton::Left, 16}, {1, EMouseButton::Right, 0},  {5, EMouseButton::Right, 4},
        {0, EMouseButton::Right, 0},  {20, EMouseButton::Left, 16}, {-3, EMouseButton::Right, 0},
        {2, EMouseButton::Middle, 3},
    };
    for (const Case& c : cases) {
        keys.clear();
        reportedMarks.clear();
        int8_t marks[128] = {};
        marks[62] = c.before;
        Qvk::UIMidiKeyboard* keyboard = makeAround(562.0f, 1, marks);
        AppTest::SetLeftControl(true);
        press(at(562.0f, 90.0f), c.button);
        release(at(562.0f, 90.0f), c.button);
        AppTest::SetLeftControl(false);
        const std::string what = "mark " + std::to_string(c.before) + " button " + std::to_string(int(c.button));
        EXPECT_EQ(keyboard->marks[62], c.after) << what;
        EXPECT_THAT(reportedMarks, testing::ElementsAre(std::pair<int, int>(62, c.after))) << what;
        // Nothing sounds while Ctrl is held; the release stops the key all the same.
        EXPECT_THAT(keys, testing::ElementsAre(KeyEvent{62, 0.9f, false})) << what;
        destroy(keyboard);
    }
}

TEST_F(MidiKeyboard, CtrlDragsMarkOrClearEveryKeyBetween) {
    // Keys 59 to 65 before the drags from C4 (60) to E4 (64).
    const int8_t start[] = {0, 0, 3, 0, 1, 0, 0};
    struct Case {
        EMouseButton button;
        int8_t after[7];
    };
    const Case cases[] = {
        {EMouseButton::Left, {0, 1, 3, 1, 1, 1, 0}},
        {EMouseButton::Right, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        keys.clear();
        reportedMarks.clear();
        int8_t marks[128] = {};
        std::copy(std::begin(start), std::end(start), marks + 59);
        Qvk::UIMidiKeyboard* keyboard = makeAround(570.0f, 1, marks);
        AppTest::SetLeftControl(true);
        press(at(548.0f, 90.0f), c.button); // C4
        moveTo(at(562.0f, 90.0f));          // D4
        moveTo(at(585.0f, 90.0f));          // E4
        release(at(585.0f, 90.0f), c.button);
        AppTest::SetLeftControl(false);
        std::vector<int> after(keyboard->marks.begin() + 59, keyboard->marks.begin() + 66);
        EXPECT_THAT(after, testing::ElementsAreArray(c.after)) << "button " << int(c.button);
        EXPECT_FALSE(reportedMarks.empty());
        for (const auto& [key, mark] : reportedMarks) {
            EXPECT_GE(key, 60);
            EXPECT_LE(key, 64);
            EXPECT_EQ(mark, keyboard->marks[static_cast<size_t>(key)]) << "reported " << key;
        }
        // The release off the key of the press steps nothing; no key sounded, the last one is stopped.
        EXPECT_THAT(keys, testing::ElementsAre(KeyEvent{64, 0.9f, false}));
        destroy(keyboard);
    }
}

TEST_F(MidiKeyboard, DisplayModeEditsNothingWithCtrl) {
    int8_t marks[128] = {};
    marks[62] = 2;
    Qvk::UIMidiKeyboard* keyboard = makeAround(562.0f, 0, marks);
    AppTest::SetLeftControl(true);
    press(at(562.0f, 90.0f));
    moveTo(at(590.0f, 90.0f));
    release(at(590.0f, 90.0f));
    press(at(562.0f, 90.0f), EMouseButton::Right);
    release(at(562.0f, 90.0f), EMouseButton::Right);
    AppTest::SetLeftControl(false);
    EXPECT_EQ(keyboard->marks[62], 2);
    EXPECT_EQ(std::count(keyboard->marks.begin(), keyboard->marks.end(), 0), 127);
    EXPECT_TRUE(reportedMarks.empty());
    EXPECT_THAT(keys, testing::ElementsAre(KeyEvent{64, 0.9f, false}, KeyEvent{62, 0.9f, false}));

    keys.clear();
    press(at(562.0f, 90.0f)); // without Ctrl a display keyboard still plays
    release(at(562.0f, 90.0f));
    EXPECT_THAT(keys, testing::ElementsAre(KeyEvent{62, 0.9f, true}, KeyEvent{62, 0.9f, false}));
}

TEST_F(MidiKeyboard, MadeByName) {
    expectMadeByName<Qvk::UIMidiKeyboard>("UIMidiKeyboard");
}

// Any pixel of the box (window pixels, inclusive) within `tolerance` of `colour`.
bool AnyNear(const TestSupport::Picture& picture, unsigned x0, unsigned y0, unsigned x1, unsigned y1,
             TestSupport::Rgba colour, int tolerance) {
    for (unsigned y = y0; y <= y1; ++y) {
        for (unsigned x = x0; x <= x1; ++x) {
            if (TestSupport::Near(picture.at(x, y), colour, tolerance)) {
                return true;
            }
        }
    }
    return false;
}

// Octave 5 at window x 5.45: C4 5.45 to 21.04 (C sharp 15.0 to 24.1), D4 21.04 to 36.62 (D sharp 33.0 to 42.1),
// E4 36.62 to 52.21. White keys end at window y 110, black keys at 70.
TEST_F(MidiKeyboard, PaintsEditModeOverlaysBadgesAndTheDot) {
    if (!useTextFont()) {
        return;
    }
    int8_t marks[128] = {};
    marks[60] = 3;
    marks[61] = 1;
    marks[66] = 4; // F sharp 4: 61.7 to 70.8
    Qvk::UIMidiKeyboard* keyboard = make(-540.0f, 1, marks);
    keyboard->highlightedKey = 62;
    const TestSupport::Picture picture = frame("midi_keyboard_edit");
    EXPECT_TRUE(TestSupport::Near(picture.at(13, 75), {127, 191, 255, 255}, 3)) << "blue over a marked white key";
    EXPECT_TRUE(TestSupport::Near(picture.at(45, 75), {255, 255, 255, 255}, 3)) << "unmarked white key is white";
    EXPECT_TRUE(TestSupport::Near(picture.at(21, 80), {10, 10, 10, 255}, 12)) << "left edge line of D4";
    EXPECT_TRUE(TestSupport::Near(picture.at(19, 40), {33, 143, 229, 255}, 3)) << "marked black key, inset";
    EXPECT_TRUE(TestSupport::Near(picture.at(19, 10), {0, 0, 0, 255}, 8)) << "its one-unit black rim";
    EXPECT_TRUE(TestSupport::Near(picture.at(37, 40), {0, 0, 0, 255}, 3)) << "unmarked black key in edit mode";
    // The 9 x 12 badges: over C4 (8.75 to 17.75) from y 80 to 92, over F sharp 4 (61.8 to 70.8) from y 50
    // to 62; the number on each.
    EXPECT_TRUE(AnyNear(picture, 9, 81, 10, 91, {0, 252, 255, 255}, 3)) << "cyan badge of mark 3";
    EXPECT_TRUE(AnyNear(picture, 11, 81, 15, 91, {0, 0, 0, 255}, 90)) << "its dark digit";
    EXPECT_TRUE(AnyNear(picture, 62, 51, 63, 61, {0, 252, 255, 255}, 3)) << "cyan badge on a black key";
    EXPECT_TRUE(AnyNear(picture, 64, 51, 68, 61, {0, 0, 0, 255}, 90)) << "its dark digit";
    EXPECT_FALSE(AnyNear(picture, 16, 51, 23, 61, {0, 252, 255, 255}, 3)) << "mark 1 shows no badge";
    // The green dot of diameter 14 under D4, centred at (28.8, 101).
    EXPECT_TRUE(AnyNear(picture, 22, 100, 24, 102, {153, 255, 92, 255}, 6)) << "the highlighted key's dot";
    // Key names in dark grey under the white keys.
    EXPECT_TRUE(AnyNear(picture, 40, 96, 50, 108, {10, 10, 10, 255}, 120)) << "E4's name";
}

TEST_F(MidiKeyboard, PaintsDisplayModeGreyAndTheKeysPastTheLast) {
    if (!useTextFont()) {
        return;
    }
    int8_t marks[128] = {};
    marks[60] = 1;
    marks[61] = 2;
    make(-540.0f, 0, marks);
    const TestSupport::Picture shown = frame("midi_keyboard_display");
    EXPECT_TRUE(TestSupport::Near(shown.at(8, 75), {255, 255, 255, 255}, 3)) << "marked white key is white";
    EXPECT_TRUE(TestSupport::Near(shown.at(30, 75), {128, 128, 128, 255}, 3)) << "unmarked white key is grey";
    EXPECT_TRUE(TestSupport::Near(shown.at(37, 30), {102, 102, 102, 255}, 3)) << "unmarked black key is grey";
    EXPECT_TRUE(TestSupport::Near(shown.at(21, 20), {0, 0, 0, 255}, 3)) << "marked black key is black";
    EXPECT_TRUE(AnyNear(shown, 15, 51, 16, 61, {128, 128, 128, 255}, 3)) << "grey badge";
    EXPECT_TRUE(AnyNear(shown, 17, 51, 22, 61, {255, 255, 255, 255}, 90)) << "white digit on a black key";
    EXPECT_FALSE(AnyNear(shown, 0, 10, 199, 109, {127, 191, 255, 255}, 3)) << "no blue overlay in display mode";

    // The right end in edit mode: G9 is white, the keys past 127 grey.
    Qvk::UIMidiKeyboard* end = make(-1000.0f);
    const TestSupport::Picture right = frame("midi_keyboard_right_end");
    EXPECT_TRUE(TestSupport::Near(right.at(160, 90), {255, 255, 255, 255}, 3)) << "G9";
    EXPECT_TRUE(TestSupport::Near(right.at(176, 90), {128, 128, 128, 255}, 3)) << "A9, past 127";
    EXPECT_TRUE(TestSupport::Near(right.at(195, 90), {128, 128, 128, 255}, 3)) << "B9, past 127";
    EXPECT_TRUE(TestSupport::Near(right.at(168, 40), {102, 102, 102, 255}, 3)) << "G sharp 9, past 127";
    EXPECT_LT(right.at(184, 90).r, 100) << "dark grey edge of B9";
    (void)end;
}

} // namespace
