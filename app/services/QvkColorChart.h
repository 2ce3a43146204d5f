#pragma once

#include "orvcore/math/SColorF.h"
#include "orvgui/style/SColorChart.h"

#include <cstdint>

namespace Qvk {

// The program's dark theme: recolours the toolkit's named colours and registers the program's own (track
// colours, piano-roll highlights, progress bar, theme colour). The members are references into the chart,
// resolved with DeRef when painting. GUI thread only.
class QvkColorChart : public Orv::SColorChart {
public:
    static constexpr int TrackColorCount = 16;

    QvkColorChart();
    ~QvkColorChart() override;

    Orv::SColorF m_TrackColors[TrackColorCount]; // "TrackColors.Color_1" to "TrackColors.Color_16"
    Orv::SColorF m_MidiEditorTrackHoveredNoteColor;
    Orv::SColorF m_MidiEditorNoteSelectedBorderColor;
    Orv::SColorF m_MidiEditorNoteSelectedColor;
    Orv::SColorF m_MidiEditorNoteErrorColor;
    Orv::SColorF m_MidiEditorTimeSignatureColor;
    Orv::SColorF m_ProgressBarBackgroundColor;
    Orv::SColorF m_ProgressBarForegroundColor;
    Orv::SColorF m_ThemeColor;
    Orv::SColorF m_TransparentWindowBkWindowBk;
};

// The colour of track colour index `index` (0 to 15) from the chart in use; any other index gives the
// eighth colour ("TrackColors.Color_8").
Orv::SColorF GetTrackColor(uint8_t index);

} // namespace Qvk
