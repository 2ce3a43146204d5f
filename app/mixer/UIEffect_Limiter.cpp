/*
 * Builds the limiter panel from the effect's current values and keeps each fader and its number
 * box in step: every change writes the effect and the twin control inside one writeEffect call.
 * Threshold and ceiling are decibel faders fed by the effect's input and output peak levels.
 * Release is a linear fader in milliseconds over a whole-number box. Only the threshold goes
 * through the MixingRules lock, in three handlers for drag, release and typed value. The controls
 * exist only when onConstruct found a limiter, and the private handlers rely on that.
 */
#include "app/mixer/UIEffect_Limiter.h"

#include "app/mixer/MixingRules.h"
#include "app/ui/UiParts.h"
#include "app/widgets/UIDBSilder.h"
#include "app/widgets/UIVolumeSilder.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SDoubleSpinBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/widget/SPointerEvent.h"
#include "qvkeditor/effect/Effect_Limiter.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIEffect_Limiter, UIAbstractEffect);
ORV_REFLECT_FIELDS(UIEffect_Limiter) {}

// Shown through ShowWarningTip for TipSeconds whenever a threshold below ThresholdLimit is held
// back, on fader release or on a typed value.
const char* const UIEffect_Limiter::ThresholdLimitedTip =
    "警告：继续下调可能会引起音量异常，已经进行限制！\n（如果确认了解用法，可前往首选项中需解锁）";

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

// The bottom of both decibel faders and the lowest value their boxes accept, with 0 dB at the top;
// its negation, 30, is the span handed to SameAsTwin.
constexpr float DecibelFloor = -30.0f;
constexpr float ReleaseMaximumMs = 1000.0f;
// How long the threshold warning stays up, in seconds.
constexpr float TipSeconds = 4.0f;
// Columns as wide as their widest value in the number boxes' font (size 10): "-30.00dB" needs 42 units
// and "1000 ms" 41, where 40 and 35 would cut the text off.
constexpr float DecibelColumnWidth = 44.0f;
constexpr float ReleaseColumnWidth = 42.0f;
// Passed with each column width to MakeFaderColumn.
constexpr float ColumnGap = 5.0f;

// A -30 to 0 dB fader: scale 1 and offset 0, so a position is the linear amplitude itself.
UIDBSilder* MakeFader(float value, PeakLevel* left, PeakLevel* right, const UIDBSilder::ValueChangedDelegate& changed,
                      const Orv::SControlWidget::PointerDelegate& released = {}) {
    UIDBSilder::ConstructArgs args = UIDBSilder::MakeConstructArgs();
    args.linear = false;
    args.scale = 1.0f;
    args.offset = 0.0f;
    args.floor = DecibelFloor;
    args.value = value;
    args.leftLevel = left;
    args.rightLevel = right;
    args.valueChanged = changed;
    // Only the threshold fader passes a release handler; the ceiling fader keeps the empty
    // default.
    args.mouseUp = released;
    StyleOf<Orv::SControlWidget_Style>(args).Fill(true, false).Width(30.0f, false).HAlign(Orv::EHAlign::Center, false);
    return Make<UIDBSilder>(args);
}

} // namespace

UIEffect_Limiter::UIEffect_Limiter() = default;

UIEffect_Limiter::~UIEffect_Limiter() = default;

UIEffect_Limiter::ConstructArgs UIEffect_Limiter::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIEffect_Limiter::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIEffect_Limiter::onConstruct(Orv::SAbstractConstructArgs* args) {
    UIAbstractEffect::onConstruct(args);
    // For any other effect the panel gets no controls and every getter stays null; the handlers
    // below use static_cast because they are only wired up after this cast succeeds.
    auto* limiter = dynamic_cast<Effect_Limiter*>(m_effect);
    if (limiter == nullptr) {
        return;
    }
    // A threshold saved below the limit shows as it is; the first change applies the limit.
    const float threshold = limiter->getThreshold();
    const float ceiling = limiter->getCeiling();
    // The effect keeps seconds and the controls milliseconds, so 0.5 s shows as 500.
    const float releaseMs = limiter->getReleaseSec() * 1000.0f;

    m_threshold_slider = MakeFader(
        threshold, &limiter->getInputPeakLeft(), &limiter->getInputPeakRight(),
        [this](float v) { onThresholdSlider(v); },
        Orv::SControlWidget::PointerDelegate([this](const Orv::SPointerEvent&) { onThresholdReleased(); }));
    // The box spans -30 to 0 dB, like its fader, and every change goes through onThresholdBox with
    // its lock rule.
    m_threshold_box = MakeDoubleBox(threshold, DecibelFloor, 0.0, true, "dB", [this](double v) { onThresholdBox(v); });

    m_ceiling_slider =
        MakeFader(ceiling, &limiter->getOutputPeakLeft(), &limiter->getOutputPeakRight(), [this, limiter](float v) {
            // Effect and box change in the same writeEffect call, so both follow the fader
            // together.
            writeEffect([&] {
                limiter->setCeiling(v);
                m_ceiling_box->setValue(v);
            });
        });
    m_ceiling_box = MakeDoubleBox(ceiling, DecibelFloor, 0.0, true, "dB", [this, limiter](double v) {
        // Returns when the typed value already matches the fader, as judged by SameAsTwin over the
        // 30 dB span. If the fader's own handler setting this box lands here, this stops one
        // change from being written twice.
        if (SameAsTwin(v, m_ceiling_slider->getValue(), -DecibelFloor)) {
            return;
        }
        writeEffect([&] {
            limiter->setCeiling(static_cast<float>(v));
            m_ceiling_slider->setValue(static_cast<float>(v));
        });
    });

    UIVolumeSilder::ConstructArgs releaseArgs = UIVolumeSilder::MakeConstructArgs();
    releaseArgs.minimum = 1.0f;
    releaseArgs.maximum = ReleaseMaximumMs;
    releaseArgs.defaultValue = 500.0f; // the mark
    releaseArgs.value = releaseMs;
    releaseArgs.valueChanged = UIVolumeSilder::ValueChangedDelegate([this, limiter](float v) {
        writeEffect([&] {
            // 250 ms on the fader becomes 0.25 s in the effect; the box takes whole milliseconds,
            // so 499.8 shows as 499.
            limiter->setReleaseSec(v / 1000.0f);
            m_release_box->setValue(static_cast<int32_t>(v));
        });
    });
    StyleOf<Orv::SControlWidget_Style>(releaseArgs)
        .Fill(true, false)
        .Width(15.0f, false)
        .HAlign(Orv::EHAlign::Center, false);
    m_release_slider = Make<UIVolumeSilder>(releaseArgs);
    m_release_box = MakeIntBox(static_cast<int32_t>(releaseMs), 1, static_cast<int32_t>(ReleaseMaximumMs), " ms",
                               [this, limiter](int32_t v) {
                                   // The same twin check as for the ceiling box, with the 1000 ms
                                   // span of the release fader.
                                   if (SameAsTwin(v, m_release_slider->getValue(), ReleaseMaximumMs)) {
                                       return;
                                   }
                                   writeEffect([&] {
                                       limiter->setReleaseSec(static_cast<float>(v) / 1000.0f);
                                       m_release_slider->setValue(static_cast<float>(v));
                                   });
                               });

    // Three columns, left to right: threshold, ceiling and release, each built from its caption,
    // fader and box.
    Orv::SStackBox::ConstructArgs rootArgs = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(rootArgs).Fill(true, false).Margin(Orv::SRectF(10.0f, 4.0f, 10.0f, 4.0f), false);
    rootArgs[MakeFaderColumn(UiParts::MakeLabel("阈值"), m_threshold_slider, m_threshold_box, DecibelColumnWidth,
                             ColumnGap)];
    rootArgs[MakeFaderColumn(UiParts::MakeLabel("上限"), m_ceiling_slider, m_ceiling_box, DecibelColumnWidth,
                             ColumnGap)];
    rootArgs[MakeFaderColumn(UiParts::MakeLabel("释放"), m_release_slider, m_release_box, ReleaseColumnWidth,
                             ColumnGap)];
    addWidget(Make<Orv::SHorizontalBox>(rootArgs));
}

// While dragging no warning: the fader follows the pointer, the effect and the box stop at the limit.
void UIEffect_Limiter::onThresholdSlider(float value) {
    auto* limiter = static_cast<Effect_Limiter*>(m_effect);
    // While locked, a drag to -15 dB writes -10 dB to the effect and the box while the fader stays
    // at -15. At -5 dB, or when unlocked, the value passes through unchanged.
    const float threshold = MixingRules::AdvancedMixingUnlocked() || value > ThresholdLimit ? value : ThresholdLimit;
    writeEffect([&] {
        limiter->setThreshold(threshold);
        m_threshold_box->setValue(threshold);
    });
}

// The release snaps a fader left below the limit back to it; only controls change.
void UIEffect_Limiter::onThresholdReleased() {
    // Returns when unlocked or when the fader ended at or above ThresholdLimit, so a fader left at
    // exactly -10 dB gives no warning.
    if (MixingRules::AdvancedMixingUnlocked() || m_threshold_slider->getValue() >= ThresholdLimit) {
        return;
    }
    MixingRules::ShowWarningTip(ThresholdLimitedTip, TipSeconds);
    m_threshold_slider->setValue(ThresholdLimit);
    m_threshold_box->setValue(ThresholdLimit);
}

void UIEffect_Limiter::onThresholdBox(double value) {
    // The same twin check as the ceiling box, so a value the fader just set is not written again.
    if (SameAsTwin(value, m_threshold_slider->getValue(), -DecibelFloor)) {
        return;
    }
    auto* limiter = static_cast<Effect_Limiter*>(m_effect);
    float threshold = static_cast<float>(value);
    // While locked, typing -25 dB makes limited true: the threshold becomes -10, the box is
    // rewritten and the warning follows. Typing -8 leaves limited false and the box as typed.
    const bool limited = !MixingRules::AdvancedMixingUnlocked() && threshold < ThresholdLimit;
    if (limited) {
        threshold = ThresholdLimit;
    }
    writeEffect([&] {
        // The box is rewritten only when the typed value was replaced; otherwise it already shows
        // the right number.
        if (limited) {
            m_threshold_box->setValue(threshold);
        }
        limiter->setThreshold(threshold);
        m_threshold_slider->setValue(threshold);
    });
    // After the lock is released: the tip's window must not wait on the audio thread.
    if (limited) {
        MixingRules::ShowWarningTip(ThresholdLimitedTip, TipSeconds);
    }
}

} // namespace Qvk
