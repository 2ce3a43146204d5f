#pragma once

#include "qvkeditor/instrument/Instrument_PaperStripMusicBox.h"

namespace Qvk {

// The 15-note paper-strip music box: the white keys C4 to C6, sounding eight semitones higher.
class Instrument_Preset_PaperStripMusicBox_15Note : public Instrument_PaperStripMusicBox {
    ORV_REFLECT_BODY(Instrument_Preset_PaperStripMusicBox_15Note);

public:
    Instrument_Preset_PaperStripMusicBox_15Note();
    Instrument_Preset_PaperStripMusicBox_15Note(const Instrument_Preset_PaperStripMusicBox_15Note&) = default;
    Instrument_Preset_PaperStripMusicBox_15Note&
    operator=(const Instrument_Preset_PaperStripMusicBox_15Note&) = default;
    ~Instrument_Preset_PaperStripMusicBox_15Note() override = default;

    bool isPreset() const override { return true; }
};

} // namespace Qvk
