/*
 * Helpers that read colour-chart entries, either as references or as resolved values, and that
 * build labels and SVG icons from optional look settings. Each maker fills a fresh set of
 * construct arguments, sets only the style properties the look provides, and passes the arguments
 * to the toolkit's Make.
 */
#include "app/ui/UiParts.h"

#include "app/services/AppResourceManager.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SLabel.h"

namespace Qvk::UiParts {

Orv::SColorF ChartColor(const char* name, const Orv::SColorF& fallback) {
    Orv::SColorChart* chart = Orv::SColorChart::GetInUse();
    // registerColor is called with the fallback on every call; without a chart in use, the
    // fallback is returned as it was passed.
    return chart != nullptr ? chart->registerColor(name, fallback) : fallback;
}

Orv::SColorF ChartColorValue(const char* name, const Orv::SColorF& fallback) {
    return Orv::SColorChart::DeRef(ChartColor(name, fallback));
}

Orv::SLabel* MakeLabel(const Orv::U8String& text, const LabelLook& look) {
    Orv::SLabel::ConstructArgs args = Orv::SLabel::MakeConstructArgs();
    args.Text(text);
    Orv::SLabel_Style& style = Orv::ControlParts::StyleOf<Orv::SLabel_Style>(args);
    // A font size of 0 means unset, and each optional below is written only when present, so an
    // empty look gives a label with only its text set.
    if (look.fontSize != 0) {
        style.FontSize(look.fontSize, look.modified);
    }
    if (look.color) {
        style.Color(*look.color, look.modified);
    }
    if (look.margin) {
        style.Margin(*look.margin, look.modified);
    }
    if (look.hAlign) {
        style.HAlign(*look.hAlign, look.modified);
    }
    if (look.vAlign) {
        style.VAlign(*look.vAlign, look.modified);
    }
    if (look.fill) {
        style.Fill(*look.fill, look.modified);
    }
    return Orv::ControlParts::Make<Orv::SLabel>(args);
}

Orv::SLabel* MakeLabel(const char* text, const LabelLook& look) {
    return MakeLabel(Orv::U8String(text), look);
}

Orv::SSvgIcon* MakeIcon(Orv::SSvgImage* image, const IconLook& look) {
    Orv::SSvgIcon::ConstructArgs args = Orv::SSvgIcon::MakeConstructArgs();
    Orv::SSvgIcon_Style& style = Orv::ControlParts::StyleOf<Orv::SSvgIcon_Style>(args);
    // The SVG and the look's pieces are always set with modified false, while labels follow the
    // look's own flag; a null image is passed through as it is.
    style.Svg(image, false);
    if (look.margin) {
        style.Margin(*look.margin, false);
    }
    if (look.hAlign) {
        style.HAlign(*look.hAlign, false);
    }
    if (look.vAlign) {
        style.VAlign(*look.vAlign, false);
    }
    return Orv::ControlParts::Make<Orv::SSvgIcon>(args);
}

Orv::SSvgIcon* MakeIcon(const char* resource, const IconLook& look) {
    // Loads the resource on every call and hands whatever LoadResourceSvg returns, null included,
    // to the icon.
    return MakeIcon(LoadResourceSvg(resource), look);
}

} // namespace Qvk::UiParts
