/*
 * Builds the equalizer effect's editor panel. It makes one vertical gain slider per band, up to
 * ShownBands, and each slider writes its band's gain through writeEffect using GainOfPosition.
 * Above the sliders sits a header with the range label and a reset button that sets every edited
 * band to 0 dB. m_band_count is set once during construction and bounds both getBandSlider and
 * resetBands. An effect that is not an equalizer gets no controls.
 */
#include "app/mixer/UIEffect_Equalizer.h"

#include "app/services/AppResourceManager.h"
#include "app/ui/UiParts.h"
#include "app/widgets/UIVolumeSilder.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/effect/Effect_Equalizer.h"

#include <algorithm>

namespace Qvk {

// Registers the class for reflection with UIAbstractEffect as its base; it reflects no fields of
// its own.
ORV_REFLECT_CLASS_RECORD(UIEffect_Equalizer, UIAbstractEffect);
ORV_REFLECT_FIELDS(UIEffect_Equalizer) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

// One caption per shown band, in hertz with k for thousands; band i gets caption i, so the array
// holds exactly ShownBands entries.
const char* const BandCaptions[UIEffect_Equalizer::ShownBands] = {"32", "64", "125", "250", "500",
                                                                  "1k", "2k", "4k",  "8k",  "16k"};

} // namespace

UIEffect_Equalizer::UIEffect_Equalizer() = default;

UIEffect_Equalizer::~UIEffect_Equalizer() = default;

UIEffect_Equalizer::ConstructArgs UIEffect_Equalizer::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIEffect_Equalizer::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// Gives the number of bands the panel edits: an effect with 15 bands gives 10 and a negative count
// gives 0, so no index passes the caption or slider arrays.
int UIEffect_Equalizer::EditedBands(int effectBands) {
    return std::clamp(effectBands, 0, ShownBands);
}

UIVolumeSilder* UIEffect_Equalizer::getBandSlider(int band) const {
    // An index below 0 or past the edited bands gives null rather than a slider.
    return band >= 0 && band < m_band_count ? m_band_sliders[band] : nullptr;
}

// Does nothing for an effect that is not an equalizer. Sliders move to 0.5, the 0 dB mark, first;
// then each edited band's gain is written as 0 in its own writeEffect call. Bands past
// m_band_count keep their gains.
void UIEffect_Equalizer::resetBands() {
    auto* equalizer = dynamic_cast<Effect_Equalizer*>(m_effect);
    if (equalizer == nullptr) {
        return;
    }
    for (int band = 0; band < m_band_count; ++band) {
        m_band_sliders[band]->setValue(0.5f);
    }
    for (int band = 0; band < m_band_count; ++band) {
        writeEffect([&] { equalizer->setFreqBandGain(band, 0.0f); });
    }
}

void UIEffect_Equalizer::onConstruct(Orv::SAbstractConstructArgs* args) {
    UIAbstractEffect::onConstruct(args);
    auto* equalizer = dynamic_cast<Effect_Equalizer*>(m_effect);
    if (equalizer == nullptr) {
        return;
    }
    // Set before the loop, because every later loop over bands is bounded by it.
    m_band_count = EditedBands(equalizer->getFreqBandCount());

    Orv::SStackBox::ConstructArgs rowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(rowArgs).Fill(true, false).Margin(Orv::SRectF(4.0f, 0.0f, 8.0f, 2.0f), false);
    for (int band = 0; band < m_band_count; ++band) {
        UIVolumeSilder::ConstructArgs sliderArgs = UIVolumeSilder::MakeConstructArgs();
        sliderArgs.defaultValue = 0.5f; // the mark: 0 dB
        // A gain beyond +-20 dB shows beyond the ends rather than being clamped.
        sliderArgs.value = PositionOfGain(equalizer->getFreqBandGain(band));
        // band is captured by value, so each slider writes only its own band.
        sliderArgs.valueChanged = UIVolumeSilder::ValueChangedDelegate([this, equalizer, band](float position) {
            writeEffect([&] { equalizer->setFreqBandGain(band, GainOfPosition(position)); });
        });
        // Each slider is 14 units wide with a 5-unit left margin and is set to fill.
        StyleOf<Orv::SControlWidget_Style>(sliderArgs)
            .Width(14.0f, false)
            .Margin(Orv::SRectF(5.0f, 0.0f, 0.0f, 0.0f), false)
            .Fill(true, false);
        m_band_sliders[band] = Make<UIVolumeSilder>(sliderArgs);

        Orv::SLabel* caption = UiParts::MakeLabel(BandCaptions[band], {.fontSize = 9});
        caption->getStyle()->setTextHAlign(Orv::ETextHAlign::Center);
        Orv::SStackBox::ConstructArgs columnArgs = Orv::SVerticalBox::MakeConstructArgs();
        columnArgs[m_band_sliders[band]];
        columnArgs[caption];
        rowArgs[Make<Orv::SVerticalBox>(columnArgs)];
    }

    Orv::SSvgIcon::ConstructArgs iconArgs = Orv::SSvgIcon::MakeConstructArgs();
    StyleOf<Orv::SSvgIcon_Style>(iconArgs).Svg(LoadResourceSvg("resources/icon_reset.svg"), false);
    Orv::SButtonBox::ConstructArgs resetArgs = Orv::SButtonBox::MakeConstructArgs();
    StyleOf<Orv::SButtonBox_Style>(resetArgs)
        .Width(12.0f, false)
        .Height(12.0f, false)
        .VAlign(Orv::EVAlign::Center, false);
    // The hover overlay is set only if the button's hover state carries an SButtonBox_Style;
    // otherwise the button keeps its plain look.
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(resetArgs.getState(Orv::U8String("hover")))) {
        hover->OverlayColor(Orv::SColorF::Aqua, true);
    }
    // The delegate is bound to this panel and calls resetBands on a click.
    resetArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UIEffect_Equalizer* panel, const Orv::SPointerEvent&) { panel->resetBands(); }));
    resetArgs[Make<Orv::SSvgIcon>(iconArgs)];
    m_reset_button = Make<Orv::SButtonBox>(resetArgs);

    Orv::SLabel* range = UiParts::MakeLabel("+-20dB", {.fontSize = 9});
    range->getStyle()->setTextHAlign(Orv::ETextHAlign::Center);
    Orv::SBox::ConstructArgs spacerArgs = Orv::SBox::MakeConstructArgs();
    // A filling spacer with zero desired size takes the leftover width, which puts the reset
    // button past the label at the row's far end.
    StyleOf<Orv::SBox_Style>(spacerArgs).Fill(true, false).DefaultDesiredSize(Orv::SVec2(0.0f, 0.0f), false);
    Orv::SStackBox::ConstructArgs topArgs = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(topArgs).Margin(Orv::SRectF(5.0f, 0.0f, 5.0f, 0.0f), false);
    topArgs[range];
    topArgs[Make<Orv::SBox>(spacerArgs)];
    topArgs[m_reset_button];

    // Places the header row above the slider row, with a 4-unit margin all round.
    Orv::SStackBox::ConstructArgs rootArgs = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(rootArgs).Margin(Orv::SRectF(4.0f), false);
    rootArgs[Make<Orv::SHorizontalBox>(topArgs)];
    rootArgs[Make<Orv::SHorizontalBox>(rowArgs)];
    addWidget(Make<Orv::SVerticalBox>(rootArgs));
}

} // namespace Qvk
