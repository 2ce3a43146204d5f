#pragma once

#include "qvkeditor/instrument/Instrument_PaperStripMusicBox.h"

namespace Qvk {

// The 30-note paper-strip music box: C3 D3 G3 A3 B3, C4 D4 E4, every key from F4 to C6, D6 E6, sounding five semitones
// higher.
class Instrument_Preset_PaperStripMusicBox_30Note : public Instrument_PaperStripMusicBox {
    ORV_REFLECT_BODY(Instrument_Preset_PaperStripMusicBox_30Note);

public:
    Instrument_Preset_PaperStripMusicBox_30Note();
    Instrument_Preset_PaperStripMusicBox_30Note(const Instrument_Preset_PaperStripMusicBox_30Note&) = default;
    Instrument_Preset_PaperStripMusicBox_30Note&
    operator=(const Instrument_Preset_PaperStripMusicBox_30Note&) = default;
    ~Instrument_Preset_PaperStripMusicBox_30Note() override = default;

    bool isPreset() const override { return true; }
};

} // namespace Qvk
