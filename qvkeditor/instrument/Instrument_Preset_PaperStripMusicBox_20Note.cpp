#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_20Note.h"

namespace Qvk {

ORV_REFLECT_CLASS(Instrument_Preset_PaperStripMusicBox_20Note, Instrument_PaperStripMusicBox,
                  "group=preset, display-name=20音纸带音乐盒, sort-id=1, icon=icon_paper_music_box_20.svg,switch_flag=PaperStripMusicBox");
ORV_REFLECT_FIELDS(Instrument_Preset_PaperStripMusicBox_20Note) {}

Instrument_Preset_PaperStripMusicBox_20Note::Instrument_Preset_PaperStripMusicBox_20Note()
{
    SetupPreset(0, 6.3f, 7.5f, 3.0f, {60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79, 81, 83, 84, 86, 88, 89, 91, 93});
    // FIXME: set this preset's changes on the default style of generator program 0 and reset the program's
    // style once the paper-strip generator classes exist.
}

} // namespace Qvk
