/*
 * Registers the 30-note box as a reflected preset; the constructor sets its keys and
 * transposition, keeps the base spacings, and gives the drawing generator's default strip style
 * its own group lines before resetting the current style.
 */
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"

#include "qvkeditor/generator/DG_PaperStripMusicBox.h"
#include "qvkeditor/generator/GS_PaperStripMusicBox_Style.h"

namespace Qvk {

ORV_REFLECT_CLASS(Instrument_Preset_PaperStripMusicBox_30Note, Instrument_PaperStripMusicBox,
                  "group=preset, display-name=30音纸带音乐盒, sort-id=0, "
                  "icon=icon_paper_music_box_30.svg,switch_flag=PaperStripMusicBox");
ORV_REFLECT_FIELDS(Instrument_Preset_PaperStripMusicBox_30Note) {}

Instrument_Preset_PaperStripMusicBox_30Note::Instrument_Preset_PaperStripMusicBox_30Note() {
    // Thirty keys from 48 to 88, five of them below 60 and 65 to 84 fully chromatic; they sound
    // five semitones up.
    SetupPreset(5, 7.0f, 8.0f, 2.0f, {48, 50, 55, 57, 59, 60, 62, 64, 65, 66, 67, 68, 69, 70, 71,
                                      72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 86, 88});
    // This box's strip style; the current style starts as a copy of it.
    auto* const generator = dynamic_cast<DG_PaperStripMusicBox*>(getDrawingGenerator());
    if (GS_PaperStripMusicBox_Style* const style = generator != nullptr ? generator->getDefaultStyle() : nullptr) {
        style->group_lines = Orv::U8String("6,12,18,24");
        generator->resetStyle();
    }
}

} // namespace Qvk
