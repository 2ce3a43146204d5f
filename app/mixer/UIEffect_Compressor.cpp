/*
 * Builds the compressor effect's editor panel. It pairs each of six parameters (threshold, ratio,
 * attack, knee, release, make-up gain) with a fader or knob and a number box. Each control's
 * callback writes the Effect_Compressor inside writeEffect and mirrors the value into its twin. A
 * box's callback returns early when SameAsTwin holds for its value and the twin's current one. All
 * controls are made first, then laid out in one horizontal row. The ratio knob uses a curved
 * mapping, the gain fader is scaled by 1.5, and attack and release are in milliseconds.
 */
#include "app/mixer/UIEffect_Compressor.h"

#include "app/ui/UiParts.h"
#include "app/widgets/UIDBSilder.h"
#include "app/widgets/UIKnob.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SDoubleSpinBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/effect/Effect_Compressor.h"

#include <algorithm>
#include <cmath>

namespace Qvk {

// Registers the class for reflection with UIAbstractEffect as its base; it reflects no fields of
// its own.
ORV_REFLECT_CLASS_RECORD(UIEffect_Compressor, UIAbstractEffect);
ORV_REFLECT_FIELDS(UIEffect_Compressor) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

// Exponent of the ratio knob's curve; RatioKnobPosition takes the inverse root, so the two
// functions undo each other for ratios 1 to 30.
constexpr float RatioCurve = 1.8f;
constexpr float RatioSpan = 29.0f; // ratios 1 to 30
constexpr float GainShown = 1.5f;  // the gain fader shows the gain divided by this
// Top ends of knobs whose bottom is 1, in milliseconds for attack and release; the attack and
// release boxes take the same maximum.
constexpr float AttackMaximum = 400.0f;
constexpr float KneeMaximum = 30.0f;
constexpr float ReleaseMaximum = 4000.0f;
// The fader columns are as wide as their widest value in the number boxes' font (size 10): "-120.00dB"
// needs 48 units, where 40 would cut the text off.
constexpr float FaderColumnWidth = 50.0f;

// The knob position of `value` in minimum..maximum, for a knob moved by its number box.
float KnobPosition(float value, float minimum, float maximum) {
    // Linear mapping: attack 10 ms gives (10 - 1) / (400 - 1) ≈ 0.0226. Every call here passes
    // minimum 1 with a larger maximum, so the divisor is never zero.
    return (value - minimum) / (maximum - minimum);
}

UIKnob* MakeKnob(float value, float minimum, float maximum, float defaultValue,
                 const UIKnob::ValueChangedDelegate& changed) {
    // Value and defaultValue are in minimum..maximum units; the ratio knob passes 0..1 positions
    // instead. The knob is a fixed 25 by 25 square centred in its cell.
    UIKnob::ConstructArgs args = UIKnob::MakeConstructArgs();
    args.value = value;
    args.minimum = minimum;
    args.maximum = maximum;
    args.defaultValue = defaultValue;
    args.valueChanged = changed;
    StyleOf<Orv::SControlWidget_Style>(args)
        .Width(25.0f, false)
        .Height(25.0f, false)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false);
    return Make<UIKnob>(args);
}

UIDBSilder* MakeFader(float value, Effect* effect, bool outputMeters, const UIDBSilder::ValueChangedDelegate& changed) {
    UIDBSilder::ConstructArgs args = UIDBSilder::MakeConstructArgs();
    args.linear = false; // the fader's own scale 3, offset 12, floor -120: +12 dB at the top
    args.value = value;
    args.valueChanged = changed;
    // Passes the addresses of the effect's own peak values, input or output as outputMeters picks:
    // the threshold fader gets the input, the gain fader the output.
    args.leftLevel = outputMeters ? &effect->getOutputPeakLeft() : &effect->getInputPeakLeft();
    args.rightLevel = outputMeters ? &effect->getOutputPeakRight() : &effect->getInputPeakRight();
    StyleOf<Orv::SControlWidget_Style>(args).Fill(true, false).Width(30.0f, false).HAlign(Orv::EHAlign::Center, false);
    return Make<UIDBSilder>(args);
}

} // namespace

UIEffect_Compressor::UIEffect_Compressor() = default;

UIEffect_Compressor::~UIEffect_Compressor() = default;

// Runs construct() on a stack object before returning it by value; newConstructArgs below does the
// same on a heap object that the caller then owns.
UIEffect_Compressor::ConstructArgs UIEffect_Compressor::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIEffect_Compressor::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// Inverse of RatioFromKnob: ratio 10 gives ((10 - 1) / 29)^(1 / 1.8) ≈ 0.52, which becomes the
// knob's default; ratio 30 gives 1.
float UIEffect_Compressor::RatioKnobPosition(float ratio) {
    // A ratio below 1 (a loaded file may hold one) shows at the knob's start rather than as no number.
    return std::pow(std::max((ratio - 1.0f) / RatioSpan, 0.0f), 1.0f / RatioCurve);
}

// Position 0.5 gives 0.5^1.8 * 29 + 1 ≈ 9.33, position 0 gives 1 and position 1 gives 30; the
// position is not clamped here.
float UIEffect_Compressor::RatioFromKnob(float position) {
    return std::pow(position, RatioCurve) * RatioSpan + 1.0f;
}

// Stacks caption, knob and number box in a centred vertical box, wrapped in a filling SBox so the
// group spreads over its column.
Orv::SWidget* UIEffect_Compressor::makeKnobGroup(const char* caption, UIKnob* knob, Orv::SWidget* box) {
    Orv::SLabel* label = UiParts::MakeLabel(caption);
    label->getStyle()->setTextHAlign(Orv::ETextHAlign::Center);
    label->getStyle()->setMargin(Orv::SRectF(4.0f));
    Orv::SStackBox::ConstructArgs groupArgs = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(groupArgs).HAlign(Orv::EHAlign::Center, false).VAlign(Orv::EVAlign::Center, false);
    groupArgs[label];
    groupArgs[knob];
    groupArgs[box];
    Orv::SBox::ConstructArgs holderArgs = Orv::SBox::MakeConstructArgs();
    StyleOf<Orv::SBox_Style>(holderArgs).Fill(true, false);
    holderArgs[Make<Orv::SVerticalBox>(groupArgs)];
    return Make<Orv::SBox>(holderArgs);
}

// Base construction runs first, and m_effect is read only after it. For an effect that is not a
// compressor the method returns before building anything, so every control pointer stays null.
void UIEffect_Compressor::onConstruct(Orv::SAbstractConstructArgs* args) {
    UIAbstractEffect::onConstruct(args);
    auto* compressor = dynamic_cast<Effect_Compressor*>(m_effect);
    if (compressor == nullptr) {
        return;
    }
    // Starting values are read once; attack and release come in seconds and are shown in
    // milliseconds, so 0.01 s becomes 10.
    const float threshold = compressor->getThreshold();
    const float ratio = compressor->getRatio();
    const float attackMs = compressor->getAttackSec() * 1000.0f;
    const float knee = compressor->getKneeWidth();
    const float releaseMs = compressor->getReleaseSec() * 1000.0f;
    const float gain = compressor->getMakeupGain();

    // The fader's callback uses m_threshold_box, assigned on the next statement, so it needs
    // construction to have finished before it runs.
    m_threshold_slider = MakeFader(threshold, compressor, false, [this, compressor](float v) {
        writeEffect([&] {
            compressor->setThreshold(v);
            m_threshold_box->setValue(v);
        });
    });
    m_threshold_box = MakeDoubleBox(threshold, -120.0, 12.0, true, "dB", [this, compressor](double v) {
        // Returns without writing when SameAsTwin holds for v and the fader's current value; 132
        // is the box's span, 12 - (-120).
        if (SameAsTwin(v, m_threshold_slider->getValue(), 132.0)) {
            return;
        }
        writeEffect([&] {
            compressor->setThreshold(static_cast<float>(v));
            m_threshold_slider->setValue(static_cast<float>(v));
        });
    });

    // The knob works on 0..1 positions, with its default at ratio 10; each move is turned back
    // into a ratio before the box and the effect get it.
    m_ratio_knob =
        MakeKnob(RatioKnobPosition(ratio), 0.0f, 1.0f, RatioKnobPosition(10.0f), [this, compressor](float v) {
            const float r = RatioFromKnob(v);
            writeEffect([&] {
                m_ratio_box->setValue(r);
                compressor->setRatio(r);
            });
        });
    m_ratio_box = MakeDoubleBox(ratio, 1.0, 30.0, false, " : 1", [this, compressor](double v) {
        // The twin check compares in ratio units: it turns the knob's position back into a ratio
        // first and uses the span of 29 for ratios 1 to 30.
        if (SameAsTwin(v, RatioFromKnob(m_ratio_knob->getNormalizedValue()), RatioSpan)) {
            return;
        }
        writeEffect([&] {
            compressor->setRatio(static_cast<float>(v));
            m_ratio_knob->setNormalizedValue(RatioKnobPosition(static_cast<float>(v)));
        });
    });

    m_attack_knob = MakeKnob(attackMs, 1.0f, AttackMaximum, 10.0f, [this, compressor](float v) {
        writeEffect([&] {
            // The box is integer, so the cast truncates: 10.7 ms shows as 10 while the effect gets
            // 0.0107 s.
            m_attack_box->setValue(static_cast<int32_t>(v));
            compressor->setAttackSec(v / 1000.0f);
        });
    });
    m_attack_box = MakeIntBox(
        static_cast<int32_t>(attackMs), 1, static_cast<int32_t>(AttackMaximum), " ms", [this, compressor](int32_t v) {
            if (SameAsTwin(v, m_attack_knob->getValue(), AttackMaximum)) {
                return;
            }
            writeEffect([&] {
                compressor->setAttackSec(static_cast<float>(v) / 1000.0f);
                // The knob is moved by position, KnobPosition(v, 1, 400), because
                // setNormalizedValue takes 0..1.
                m_attack_knob->setNormalizedValue(KnobPosition(static_cast<float>(v), 1.0f, AttackMaximum));
            });
        });

    m_knee_knob = MakeKnob(knee, 1.0f, KneeMaximum, 1.0f, [this, compressor](float v) {
        writeEffect([&] {
            m_knee_box->setValue(v);
            compressor->setKneeWidth(v);
        });
    });
    // The knee box has an empty unit text; its range matches the knee knob's, 1 to 30.
    m_knee_box = MakeDoubleBox(knee, 1.0, KneeMaximum, false, "", [this, compressor](double v) {
        if (SameAsTwin(v, m_knee_knob->getValue(), KneeMaximum)) {
            return;
        }
        writeEffect([&] {
            compressor->setKneeWidth(static_cast<float>(v));
            m_knee_knob->setNormalizedValue(KnobPosition(static_cast<float>(v), 1.0f, KneeMaximum));
        });
    });

    // Release follows the attack pattern, in milliseconds from 1 to 4000 with default 200.
    m_release_knob = MakeKnob(releaseMs, 1.0f, ReleaseMaximum, 200.0f, [this, compressor](float v) {
        writeEffect([&] {
            m_release_box->setValue(static_cast<int32_t>(v));
            compressor->setReleaseSec(v / 1000.0f);
        });
    });
    m_release_box = MakeIntBox(
        static_cast<int32_t>(releaseMs), 1, static_cast<int32_t>(ReleaseMaximum), " ms", [this, compressor](int32_t v) {
            if (SameAsTwin(v, m_release_knob->getValue(), ReleaseMaximum)) {
                return;
            }
            writeEffect([&] {
                compressor->setReleaseSec(static_cast<float>(v) / 1000.0f);
                m_release_knob->setNormalizedValue(KnobPosition(static_cast<float>(v), 1.0f, ReleaseMaximum));
            });
        });

    // The fader reaches 1.5 * -120 dB at its bottom; held to the box's range, effect and box agree.
    m_gain_slider = MakeFader(gain / GainShown, compressor, true, [this, compressor](float v) {
        // A fader at +12 gives 18 dB; one at -120 gives -180, which is clamped to -50.
        const float g = std::clamp(v * GainShown, -GainLimit, GainLimit);
        writeEffect([&] {
            compressor->setMakeupGain(g);
            m_gain_box->setValue(g);
        });
    });
    m_gain_box = MakeDoubleBox(gain, -GainLimit, GainLimit, true, "dB", [this, compressor](double v) {
        // The fader's value is scaled by 1.5 before the twin check, so box and fader are compared
        // in gain units over the 100 dB span from -50 to 50.
        if (SameAsTwin(v, m_gain_slider->getValue() * GainShown, 2.0 * GainLimit)) {
            return;
        }
        writeEffect([&] {
            compressor->setMakeupGain(static_cast<float>(v));
            // Box to fader divides by 1.5: 30 dB sets the fader to 20.
            m_gain_slider->setValue(static_cast<float>(v) / GainShown);
        });
    });

    // Stacks two knob groups in a column 50 units wide.
    const auto knobColumn = [](Orv::SWidget* top, Orv::SWidget* bottom) {
        Orv::SStackBox::ConstructArgs columnArgs = Orv::SVerticalBox::MakeConstructArgs();
        StyleOf<Orv::SStackBox_Style>(columnArgs).Fill(true, false).Width(50.0f, false);
        columnArgs[top];
        columnArgs[bottom];
        return Make<Orv::SVerticalBox>(columnArgs);
    };
    Orv::SStackBox::ConstructArgs knobsArgs = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(knobsArgs).Fill(true, false).Margin(Orv::SRectF(0.0f, 10.0f, 0.0f, 10.0f), false);
    // Ratio over attack in the first column, knee over release in the second.
    knobsArgs[knobColumn(makeKnobGroup("压缩比", m_ratio_knob, m_ratio_box),
                         makeKnobGroup("启动", m_attack_knob, m_attack_box))];
    knobsArgs[knobColumn(makeKnobGroup("软硬", m_knee_knob, m_knee_box),
                         makeKnobGroup("释放", m_release_knob, m_release_box))];

    Orv::SStackBox::ConstructArgs rootArgs = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(rootArgs).Fill(true, false).Margin(Orv::SRectF(10.0f, 4.0f, 10.0f, 4.0f), false);
    // Left to right: threshold fader, the two knob columns, then the gain fader; both fader
    // columns use FaderColumnWidth.
    rootArgs[MakeFaderColumn(UiParts::MakeLabel("阈值"), m_threshold_slider, m_threshold_box, FaderColumnWidth)];
    rootArgs[Make<Orv::SHorizontalBox>(knobsArgs)];
    rootArgs[MakeFaderColumn(UiParts::MakeLabel("增益"), m_gain_slider, m_gain_box, FaderColumnWidth)];
    // This row is the only widget the panel adds itself.
    addWidget(Make<Orv::SHorizontalBox>(rootArgs));
}

} // namespace Qvk
