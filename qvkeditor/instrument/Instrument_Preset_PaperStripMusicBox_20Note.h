/*
 * Declares the 20-note preset of the paper-strip music box: a copyable subclass whose constructor
 * supplies the keys, spacings and strip style, and which reports itself as a preset through
 * isPreset.
 */
#pragma once

#include "qvkeditor/instrument/Instrument_PaperStripMusicBox.h"

namespace Qvk {

// The 20-note paper-strip music box: the white keys C4 to A6.
class Instrument_Preset_PaperStripMusicBox_20Note : public Instrument_PaperStripMusicBox {
    ORV_REFLECT_BODY(Instrument_Preset_PaperStripMusicBox_20Note);

public:
    Instrument_Preset_PaperStripMusicBox_20Note();
    Instrument_Preset_PaperStripMusicBox_20Note(const Instrument_Preset_PaperStripMusicBox_20Note&) = default;
    Instrument_Preset_PaperStripMusicBox_20Note&
    operator=(const Instrument_Preset_PaperStripMusicBox_20Note&) = default;
    ~Instrument_Preset_PaperStripMusicBox_20Note() override = default;

    bool isPreset() const override { return true; }
};

} // namespace Qvk
