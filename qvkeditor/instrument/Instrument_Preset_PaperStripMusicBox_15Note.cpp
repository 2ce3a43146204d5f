#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_15Note.h"

namespace Qvk {

ORV_REFLECT_CLASS(Instrument_Preset_PaperStripMusicBox_15Note, Instrument_PaperStripMusicBox,
                  "group=preset, display-name=15音纸带音乐盒, sort-id=2, icon=icon_paper_music_box_15.svg,switch_flag=PaperStripMusicBox");
ORV_REFLECT_FIELDS(Instrument_Preset_PaperStripMusicBox_15Note) {}

Instrument_Preset_PaperStripMusicBox_15Note::Instrument_Preset_PaperStripMusicBox_15Note()
{
    SetupPreset(8, 7.0f, 8.0f, 2.0f, {60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79, 81, 83, 84});
    // FIXME: set this preset's changes on the default style of generator program 0 and reset the program's
    // style once the paper-strip generator classes exist.
}

} // namespace Qvk
