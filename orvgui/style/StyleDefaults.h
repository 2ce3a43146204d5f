#pragma once

// Defaults of style properties that come from the running application: colour-chart references and the
// default font size.

#include "orvcore/math/SColorF.h"
#include "orvgui/style/SColorChart.h"

#include <cstdint>

namespace Orv {

// The reference that `member` of the chart in use holds (so a later change of the entry recolours the
// style); NullColor while no chart is in use.
inline SColorF ChartRef(SColorF SColorChart::*member) {
    const SColorChart* chart = SColorChart::GetInUse();
    return chart != nullptr ? chart->*member : SColorChart::NullColor;
}

// FIXME: the font collection's default font size (SFontCollection::GetDefautFontSize) once the font
// collection is in the application library; 12 is its initial value.
inline uint16_t DefaultFontSize() {
    return 12;
}

} // namespace Orv
