#pragma once

// Defaults of style properties that come from the running application: colour-chart references and the
// default font size.

#include "orvapp/text/SFontCollection.h"
#include "orvcore/math/SColorF.h"
#include "orvgui/style/SColorChart.h"

#include <cstdint>

namespace Orv {

class SEmbeddedResources;

// The reference that `member` of the chart in use holds (so a later change of the entry recolours the
// style); NullColor while no chart is in use.
inline SColorF ChartRef(SColorF SColorChart::*member) {
    const SColorChart* chart = SColorChart::GetInUse();
    return chart != nullptr ? chart->*member : SColorChart::NullColor;
}

// The font collection's default font size (12 until a program changes it).
inline uint16_t DefaultFontSize() {
    return SFontCollection::GetDefautFontSize();
}

// The GUI application's embedded resources, else the instance in use (SEmbeddedResources::GetInUse), or
// null while there are none: where styles take their default icons from. Defined with the GUI application.
SEmbeddedResources* StyleEmbeddedResources();

} // namespace Orv
