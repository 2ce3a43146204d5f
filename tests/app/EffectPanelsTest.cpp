// The effect editor panels on free-standing effects in a headless window: every control reaches its
// effect through its mapping, twin controls follow each other without firing, one action writes the effect
// once, the meters take the effect's peaks and fall, and the room box's projection.

#include "tests/app/WidgetFixture.h"

#include "app/mixer/UI3DBox.h"
#include "app/mixer/UIEffect_Compressor.h"
#include "app/mixer/UIEffect_Equalizer.h"
#include "app/mixer/UIEffect_Reverb.h"
#include "app/widgets/UIDBSilder.h"
#include "app/widgets/UIKnob.h"
#include "app/widgets/UIVolumeSilder.h"
#include "orvcore/input/SKey.h"
#include "orvgui/controls/SDoubleSpinBox.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/menu/SMenu.h"
#include "qvkeditor/effect/Effect_Compressor.h"
#include "qvkeditor/effect/Effect_Equalizer.h"
#include "qvkeditor/effect/Effect_Reverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Orv;

namespace {

// One frame at 60 per second. The meter test's decay factor is derived from it as 1 - 5 * Frame.
constexpr float Frame = 1.0f / 60.0f;

// A widget's frame step alone, without the window's update pass (which would take its paint request).
struct TickAccess : SWidget {
    // &TickAccess::onTick names the protected member inherited from SWidget, which a derived class
    // may take. Applying it to any SWidget* then calls that widget's own onTick.
    static void Tick(SWidget* widget, float seconds) { (widget->*(&TickAccess::onTick))(seconds); }
};

class EffectPanels : public AppTest::WidgetFixture {
protected:
    // Builds the panel through its class's newInstance, hands it the effect through the construct
    // args, and places it. One frame and one tick then run before returning, so layout and the
    // first update are done before a test acts.
    template <typename Panel> Panel* make(Qvk::Effect* effect, SRectF rect = SRectF(0.0f, 0.0f, 200.0f, 120.0f)) {
        Qvk::RegisterProgramClasses();
        typename Panel::ConstructArgs args = Panel::MakeConstructArgs();
        args.effect = effect;
        auto* panel = dynamic_cast<Panel*>(Panel::StaticClass()->newInstance());
        panel->construct(&args);
        place(window, panel, rect);
        frame("EffectPanels_Layout");
        tick();
        return panel;
    }

public:
    static SVec2 Centre(const SWidget* widget) {
        return widget->getGeometry().getAbsolutePosition() + widget->getGeometry().getSize() * 0.5f;
    }
    // Sets the box's text as typed (the unit included, as the box shows it) and confirms it with Enter.
    void type(SAbstractSpinBox* box, const char* text) {
        box->getTextEdit()->setText(U8String(text));
        box->getTextEdit()->focus(true);
        tick();
        context().onKeyDown(SKey::Enter);
        context().onKeyUp(SKey::Enter);
        tick();
    }
    // A left drag from `from` by `by`, in two steps.
    void drag(SVec2 from, SVec2 by) {
        // Each of the two moves is one drag step. Drag cases therefore expect two effect writes.
        press(from);
        moveTo(from + by * 0.5f);
        moveTo(from + by);
        release(from + by);
    }
    // Asserts the context menu has exactly one entry with this name, then invokes its click
    // handler directly. A failing ASSERT returns only from this helper.
    static void Reset(SMenu& menu) {
        ASSERT_EQ(menu.m_Children.size(), 1u);
        ASSERT_STREQ(menu.m_Children[0].m_Name.data(), "重置");
        menu.m_Children[0].m_OnClick(&menu.m_Children[0]);
    }
    static std::string Text(const SAbstractSpinBox* box) { return box->getTextEdit()->getText().data(); }
};

TEST_F(EffectPanels, CompressorControlsReachTheEffectOnceThroughTheirMappings) {
    // setup runs on the effect before the panel is built, so the panel starts from those values.
    // `writes` is the panel's own count of effect writes after the action.
    struct Case {
        const char* name;
        std::function<void(Qvk::Effect_Compressor&)> setup; // before the panel is built
        std::function<void(EffectPanels&, Qvk::UIEffect_Compressor&)> action;
        int writes;
        std::function<void(const Qvk::Effect_Compressor&, const Qvk::UIEffect_Compressor&)> check;
    };
    const Case cases[] = {
        {"ratio 1 puts the knob at its start", [](auto& c) { c.setRatio(1.0f); }, [](auto&, auto&) {}, 0,
         [](const auto&, const auto& p) {
             EXPECT_FLOAT_EQ(p.getRatioKnob()->getNormalizedValue(), 0.0f);
             EXPECT_EQ(Text(p.getRatioBox()), "1.00 : 1");
         }},
        {"重置 on the ratio knob gives 10 : 1", [](auto& c) { c.setRatio(2.0f); },
         [](auto&, auto& p) { Reset(p.getRatioKnob()->getContextMenu()); }, 1,
         [](const auto& c, const auto& p) {
             EXPECT_NEAR(c.getRatio(), 10.0f, 1e-4f);
             // With the knob curve ((ratio - 1) / 29)^(1 / 1.8), a ratio of 10 gives (9 /
             // 29)^0.556, about 0.522.
             EXPECT_NEAR(p.getRatioKnob()->getNormalizedValue(), 0.5220f, 1e-4f);
             EXPECT_EQ(Text(p.getRatioBox()), "10.00 : 1");
         }},
        {"4 typed turns the knob to where dragging gives 4",
         {},
         [](auto& t, auto& p) { t.type(p.getRatioBox(), "4"); },
         1,
         [](const auto& c, const auto& p) {
             EXPECT_FLOAT_EQ(c.getRatio(), 4.0f);
             // A ratio of 4 gives (3 / 29)^(1 / 1.8), about 0.283. RatioFromKnob turns that
             // position back into 4.
             EXPECT_NEAR(p.getRatioKnob()->getNormalizedValue(), std::pow(3.0f / 29.0f, 1.0f / 1.8f), 1e-6f);
             EXPECT_NEAR(p.getRatioKnob()->getNormalizedValue(), 0.283f, 1e-3f);
             EXPECT_NEAR(Qvk::UIEffect_Compressor::RatioFromKnob(p.getRatioKnob()->getNormalizedValue()), 4.0f, 1e-4f);
         }},
        {"a gain of 60 is held at 50",
         {},
         [](auto& t, auto& p) { t.type(p.getGainBox(), "60"); },
         1,
         [](const auto& c, const auto& p) {
             EXPECT_FLOAT_EQ(c.getMakeupGain(), 50.0f);
             EXPECT_EQ(Text(p.getGainBox()), "+50.00dB");
             // The fader holds the gain divided by 1.5, so the clamped 50 dB sits at about 33.33.
             EXPECT_NEAR(p.getGainSlider()->getValue(), 50.0f / 1.5f, 1e-3f);
         }},
        {"12.5dB reads as 12.5",
         {},
         [](auto& t, auto& p) { t.type(p.getGainBox(), "12.5dB"); },
         1,
         [](const auto& c, const auto& p) {
             EXPECT_FLOAT_EQ(c.getMakeupGain(), 12.5f);
             EXPECT_EQ(Text(p.getGainBox()), "+12.50dB");
         }},
        {"text without a number restores the box and writes nothing", [](auto& c) { c.setMakeupGain(3.0f); },
         [](auto& t, auto& p) { t.type(p.getGainBox(), "dB12"); }, 0,
         [](const auto& c, const auto& p) {
             EXPECT_FLOAT_EQ(c.getMakeupGain(), 3.0f);
             EXPECT_EQ(Text(p.getGainBox()), "+3.00dB");
         }},
        {"a threshold below -120 gives -120",
         {},
         [](auto& t, auto& p) { t.type(p.getThresholdBox(), "-300"); },
         1,
         [](const auto& c, const auto& p) {
             EXPECT_FLOAT_EQ(c.getThreshold(), -120.0f);
             // At the clamp of -120 dB the fader position is 10^(-132 / 60), about 0.0063.
             EXPECT_FLOAT_EQ(p.getThresholdSlider()->getPosition(), std::pow(10.0f, -132.0f / 60.0f));
         }},
        {"the gain fader at its bottom gives the box's -50, not -180",
         {},
         [](auto& t, auto& p) {
             const SVec2 at = Centre(p.getGainSlider());
             // 400 units carries the pointer past the fader's end, so the result is the clamped
             // bottom value.
             t.drag(at, SVec2(0.0f, 400.0f));
         },
         2, // the two drag steps
         [](const auto& c, const auto& p) {
             EXPECT_FLOAT_EQ(c.getMakeupGain(), -50.0f);
             EXPECT_EQ(Text(p.getGainBox()), "-50.00dB");
         }},
        {"the gain fader at its top gives +18",
         {},
         [](auto& t, auto& p) { t.drag(Centre(p.getGainSlider()), SVec2(0.0f, -400.0f)); },
         2,
         [](const auto& c, const auto& p) {
             EXPECT_FLOAT_EQ(c.getMakeupGain(), 18.0f);
             EXPECT_EQ(Text(p.getGainBox()), "+18.00dB");
         }},
    };
    // Each case gets a fresh compressor and panel. The panel is destroyed and swept before the
    // next one is placed in the same rectangle.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Qvk::Effect_Compressor compressor;
        if (c.setup) {
            c.setup(compressor);
        }
        auto* panel = make<Qvk::UIEffect_Compressor>(&compressor);
        c.action(*this, *panel);
        // The write count is checked before the case's check lambda runs.
        EXPECT_EQ(panel->getEffectWriteCount(), c.writes);
        c.check(compressor, *panel);
        panel->destroyAll(false);
        application().cleanDeprecatedWidgets();
    }
}

TEST_F(EffectPanels, KnobsGiveTheExactValueAndTheirBoxesTheTruncatedOne) {
    Qvk::Effect_Compressor compressor;
    // Whole milliseconds, so both boxes start out showing the exact values.
    compressor.setAttackSec(0.010f);
    compressor.setReleaseSec(0.200f);
    auto* panel = make<Qvk::UIEffect_Compressor>(&compressor);
    EXPECT_EQ(Text(panel->getAttackBox()), "10 ms");
    EXPECT_EQ(Text(panel->getReleaseBox()), "200 ms");

    // 37 units up: the position moves by 0.185 of 399 or 3999 ms, never a whole number.
    drag(Centre(panel->getAttackKnob()), SVec2(0.0f, -37.0f));
    const float attackMs = panel->getAttackKnob()->getValue();
    // A non-integer value ensures the box's whole-number text differs from the exact value, so the
    // truncation below is actually exercised.
    EXPECT_NE(attackMs, std::trunc(attackMs));
    EXPECT_FLOAT_EQ(compressor.getAttackSec(), attackMs / 1000.0f);
    // static_cast<int> truncates toward zero. For example, 83.8 ms is shown as "83 ms".
    EXPECT_EQ(Text(panel->getAttackBox()), std::to_string(static_cast<int>(attackMs)) + " ms");
    EXPECT_EQ(panel->getEffectWriteCount(), 2) << "one write per drag step, none from the box";

    drag(Centre(panel->getReleaseKnob()), SVec2(37.0f, 0.0f));
    const float releaseMs = panel->getReleaseKnob()->getValue();
    EXPECT_NE(releaseMs, std::trunc(releaseMs));
    EXPECT_FLOAT_EQ(compressor.getReleaseSec(), releaseMs / 1000.0f);
    EXPECT_EQ(Text(panel->getReleaseBox()), std::to_string(static_cast<int>(releaseMs)) + " ms");

    // The box moves the knob without firing it.
    const int writes = panel->getEffectWriteCount();
    type(panel->getAttackBox(), "100");
    EXPECT_FLOAT_EQ(compressor.getAttackSec(), 0.1f);
    // 100 ms gives (100 - 1) / 399, the attack knob's linear 1..400 ms range. Likewise, a knee of
    // 7.5 gives 6.5 / 29 below.
    EXPECT_FLOAT_EQ(panel->getAttackKnob()->getNormalizedValue(), 99.0f / 399.0f);
    type(panel->getKneeBox(), "7.5");
    EXPECT_FLOAT_EQ(compressor.getKneeWidth(), 7.5f);
    EXPECT_FLOAT_EQ(panel->getKneeKnob()->getNormalizedValue(), 6.5f / 29.0f);
    // Two writes, one per confirmed box. Moving the knobs adds none.
    EXPECT_EQ(panel->getEffectWriteCount(), writes + 2);
}

TEST_F(EffectPanels, RatioKnobCurveRoundTrips) {
    // The extremes 1 and 30 are included, so the ends of the curve must also stay within 0..1 and
    // round-trip.
    for (const float ratio : {1.0f, 2.0f, 4.0f, 9.3f, 10.0f, 30.0f}) {
        SCOPED_TRACE(ratio);
        const float position = Qvk::UIEffect_Compressor::RatioKnobPosition(ratio);
        EXPECT_GE(position, 0.0f);
        EXPECT_LE(position, 1.0f);
        EXPECT_NEAR(Qvk::UIEffect_Compressor::RatioFromKnob(position), ratio, 1e-4f);
    }
    // The inverse curve gives 1 + 29 * 0.5^1.8, about 1 + 29 * 0.287 = 9.33.
    EXPECT_NEAR(Qvk::UIEffect_Compressor::RatioFromKnob(0.5f), 9.3f, 0.05f) << "below 10 takes over half the turn";
    EXPECT_EQ(Qvk::UIEffect_Compressor::RatioKnobPosition(0.5f), 0.0f) << "a ratio below 1 shows at the start";
}

TEST_F(EffectPanels, EqualizerBandsAndReset) {
    Qvk::Effect_Equalizer equalizer;
    auto* panel = make<Qvk::UIEffect_Equalizer>(&equalizer, SRectF(0.0f, 0.0f, 200.0f, 120.0f));
    ASSERT_EQ(panel->getBandCount(), 10);
    for (int band = 0; band < 10; ++band) {
        Qvk::UIVolumeSilder* slider = panel->getBandSlider(band);
        ASSERT_NE(slider, nullptr);
        EXPECT_FLOAT_EQ(slider->getPosition(), 0.5f) << "0 dB sits at the mark, band " << band;
        // A position p puts the handle centre at (1 - p) * travel + half the handle height, so 0.5
        // lands exactly on the mark.
        const float travel = slider->getGeometry().getSize().y - slider->getHandleHeight();
        EXPECT_NEAR((1.0f - slider->getPosition()) * travel + slider->getHandleHeight() * 0.5f, slider->getMarkY(),
                    1e-4f);
    }
    EXPECT_EQ(panel->getBandSlider(10), nullptr);

    // The handle of band 3 dragged to the top, then band 7 to the bottom: only those bands change.
    const auto handleOf = [](Qvk::UIVolumeSilder* slider) {
        const SGeometry& g = slider->getGeometry();
        const float travel = g.getSize().y - slider->getHandleHeight();
        return g.getAbsolutePosition() +
               SVec2(g.getSize().x * 0.5f, (1.0f - slider->getPosition()) * travel + slider->getHandleHeight() * 0.5f);
    };
    // 300 units goes past the travel in each direction, so the bands clamp to +20 and -20 dB.
    drag(handleOf(panel->getBandSlider(3)), SVec2(0.0f, -300.0f));
    drag(handleOf(panel->getBandSlider(7)), SVec2(0.0f, 300.0f));
    for (int band = 0; band < 10; ++band) {
        const float expected = band == 3 ? 20.0f : band == 7 ? -20.0f : 0.0f;
        EXPECT_FLOAT_EQ(equalizer.getFreqBandGain(band), expected) << "band " << band;
    }
    // Two drags of two steps each give four writes.
    EXPECT_EQ(panel->getEffectWriteCount(), 4);

    // Reset: every fader to the middle, then one write per band, also for the bands already at 0.
    frame("EffectPanels_EqualizerMoved");
    // Reset writes every band, so the count rises by exactly 10 even though eight bands were
    // already at 0.
    panel->resetBands();
    EXPECT_EQ(panel->getEffectWriteCount(), 4 + 10);
    for (int band = 0; band < 10; ++band) {
        EXPECT_FLOAT_EQ(equalizer.getFreqBandGain(band), 0.0f);
        EXPECT_FLOAT_EQ(panel->getBandSlider(band)->getPosition(), 0.5f);
    }

    // The panel edits no band the effect lacks, and none past the tenth.
    const std::pair<int, int> bounds[] = {{0, 0}, {5, 5}, {10, 10}, {31, 10}, {-1, 0}};
    for (const auto& [bands, edited] : bounds) {
        EXPECT_EQ(Qvk::UIEffect_Equalizer::EditedBands(bands), edited) << bands << " bands";
    }
}

TEST_F(EffectPanels, ReverbKnobsAndTheRoomBox) {
    Qvk::Effect_Reverb reverb;
    auto* panel = make<Qvk::UIEffect_Reverb>(&reverb, SRectF(0.0f, 0.0f, 200.0f, 120.0f));
    // The half size is the room size times 100.
    EXPECT_FLOAT_EQ(panel->getRoomView()->getHalfSize(), 75.0f) << "room size 0.75: 150 wide and deep";
    // The default high cut of 0.5 shows at 0.5^2.5, about 0.177 of the knob's turn.
    EXPECT_NEAR(panel->getHighCutKnob()->getNormalizedValue(), std::pow(0.5f, 2.5f), 1e-6f);

    // Set directly on the effect, so the reset below must bring it back to 0.5.
    reverb.setHCut(0.9f);
    Reset(panel->getHighCutKnob()->getContextMenu());
    EXPECT_NEAR(reverb.getHCut(), 0.5f, 1e-6f);
    Reset(panel->getStrengthKnob()->getContextMenu());
    EXPECT_FLOAT_EQ(reverb.getEffectMix(), 0.2f);
    // One write for each of the two resets.
    EXPECT_EQ(panel->getEffectWriteCount(), 2);

    // A room knob moved while nothing plays changes the effect at once; the box takes it at its next tick.
    drag(Centre(panel->getRoomKnob()), SVec2(0.0f, 20.0f));
    EXPECT_NEAR(reverb.getRoomSize(), 0.65f, 1e-4f);
    // Sampled before the tick, so the comparison shows the tick leaves the angle alone.
    const float angle = panel->getRoomView()->getAngle();
    tick();
    EXPECT_NEAR(panel->getRoomView()->getHalfSize(), 65.0f, 1e-3f);
    EXPECT_EQ(panel->getRoomView()->getAngle(), angle) << "without a playing player the box stays";
    frame("EffectPanels_Reverb");
}

TEST_F(EffectPanels, RoomBoxIsEightyHighAndFollowsItsHalfSize) {
    // Eight corners of three floats each; i % 3 picks the axis for the ranges below.
    const std::array<float, 24> model = Qvk::UI3DBox::ModelCorners(75.0f);
    float low[3] = {1e9f, 1e9f, 1e9f};
    float high[3] = {-1e9f, -1e9f, -1e9f};
    for (size_t i = 0; i < 24; ++i) {
        low[i % 3] = std::min(low[i % 3], model[i]);
        high[i % 3] = std::max(high[i % 3], model[i]);
    }
    // Width and depth are twice the half size, while the height stays at 80.
    EXPECT_FLOAT_EQ(high[0] - low[0], 150.0f);
    EXPECT_FLOAT_EQ(high[1] - low[1], 80.0f);
    EXPECT_FLOAT_EQ(high[2] - low[2], 150.0f);

    // Unturned, the two faces are centred and the one nearer the viewer is wider.
    const SVec2 size(200.0f, 100.0f);
    // The two corner x values sum to the width, i.e. they are symmetric about the centre.
    const Qvk::UI3DBox::Corners corners = Qvk::UI3DBox::Project(75.0f, 0.0f, size);
    EXPECT_NEAR(corners[0].x + corners[1].x, size.x, 1e-3f);
    EXPECT_LT(corners[1].x - corners[0].x, corners[5].x - corners[4].x) << "the z = +h face lies further away";
    EXPECT_LT(corners[0].y, corners[3].y) << "the top edge above the bottom one";

    // Room size 0: all twelve lines fall on one short vertical line.
    const Qvk::UI3DBox::Corners flat = Qvk::UI3DBox::Project(0.0f, 33.0f, size);
    for (const SVec2& corner : flat) {
        EXPECT_NEAR(corner.x, size.x * 0.5f, 1e-3f);
    }

    // A quarter turn swaps width and depth: the same outline as unturned for a square room.
    const Qvk::UI3DBox::Corners turned = Qvk::UI3DBox::Project(75.0f, 90.0f, size);
    // Corner indices change under the turn, so the sorted x values are compared rather than corner
    // by corner.
    std::vector<float> xs;
    std::vector<float> turnedXs;
    for (size_t i = 0; i < 8; ++i) {
        xs.push_back(corners[i].x);
        turnedXs.push_back(turned[i].x);
    }
    std::sort(xs.begin(), xs.end());
    std::sort(turnedXs.begin(), turnedXs.end());
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(xs[i], turnedXs[i], 1e-2f);
    }
}

TEST_F(EffectPanels, MetersTakeTheEffectsPeaksAndFall) {
    Qvk::Effect_Compressor compressor;
    auto* panel = make<Qvk::UIEffect_Compressor>(&compressor);
    // The threshold fader serves as the input meter and the gain fader as the output meter.
    Qvk::UIDBSilder* input = panel->getThresholdSlider();
    Qvk::UIDBSilder* output = panel->getGainSlider();

    // One full-scale block through the effect, as the mixer runs it.
    std::vector<float> left(64, 0.0f);
    std::vector<float> right(64, 0.0f);
    left[10] = 1.0f;
    right[20] = -0.5f;
    compressor.process(left.data(), right.data(), 64);
    EXPECT_FLOAT_EQ(compressor.getInputVoltageLeft(), 1.0f);

    // Dirty flags are cleared before ticking, so any flags afterwards come from these ticks alone.
    context().clearDirty();
    TickAccess::Tick(input, Frame);
    TickAccess::Tick(output, Frame);
    EXPECT_FLOAT_EQ(input->getShownLeftLevel(), 1.0f);
    EXPECT_FLOAT_EQ(input->getShownRightLevel(), 0.5f);
    EXPECT_GT(output->getShownLeftLevel(), 0.0f);
    // Reading the peak resets the effect's stored value to 0.
    EXPECT_EQ(compressor.getInputVoltageLeft(), 0.0f) << "the meter takes the peak";
    frame("EffectPanels_CompressorMeters");

    // Silence: each tick keeps 1 - 5 / 60 of the level, and the level is exactly 0 once it falls below 0.0001.
    // A tick asks for a paint while the bar's top moves on screen (by a quarter pixel), and no longer once the
    // falling level shows no lower.
    const float height = input->getGeometry().getSize().y;
    const float scale = input->getGeometry().getLayoutScale();
    // Converts a level's bar top to screen pixels and counts quarter-pixel steps, the resolution
    // at which a repaint is expected.
    const auto shownTop = [&](float level) { return std::lround(input->levelTop(level, height) * scale * 4.0f); };
    // The factor is 1 - 5/60, about 0.9167 per tick.
    const float factor = 1.0f - 5.0f * Frame;
    int repainting = 0;
    int toZero = 0;
    float previous = input->getShownLeftLevel();
    float previousRight = input->getShownRightLevel();
    // The cap of 200 ends the loop even if the level never reaches 0.
    for (int i = 1; i <= 200 && input->getShownLeftLevel() > 0.0f; ++i) {
        context().clearDirty();
        TickAccess::Tick(input, Frame);
        const bool painted = (context().getDirty() & EInvalidFlag::Paint) != EInvalidFlag::None;
        const bool moved = shownTop(input->getShownLeftLevel()) != shownTop(previous) ||
                           shownTop(input->getShownRightLevel()) != shownTop(previousRight);
        EXPECT_EQ(painted, moved) << "tick " << i;
        previousRight = input->getShownRightLevel();
        repainting += painted ? 1 : 0;
        const float shown = input->getShownLeftLevel();
        if (shown > 0.0f) {
            // Only non-zero ticks are checked against the factor; the tick that snaps the level to
            // 0 is skipped.
            EXPECT_NEAR(shown, previous * factor, 1e-6f) << "tick " << i;
        }
        previous = shown;
        toZero = i;
    }
    EXPECT_GT(repainting, 60);
    EXPECT_LT(repainting, toZero) << "the last ticks of the fall move nothing on screen";
    // The level stays above 0.0001 while 0.9167^n does, which holds up to n = 105 since ln(0.0001)
    // / ln(0.9167) is about 105.85. Tick 106 therefore sets it to 0.
    EXPECT_NEAR(toZero, 106, 2);
    context().clearDirty();
    TickAccess::Tick(input, Frame);
    EXPECT_EQ(context().getDirty() & EInvalidFlag::Paint, EInvalidFlag::None) << "an idle meter costs no frame";
}

} // namespace
