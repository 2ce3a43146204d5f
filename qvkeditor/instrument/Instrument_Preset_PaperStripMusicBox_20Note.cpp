/*
 * Registers the 20-note box as a reflected preset; its constructor sets the box's own spacings and
 * keys, then adjusts the drawing generator's default strip style and resets the current style so
 * that it takes the edits.
 */
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_20Note.h"

#include "qvkeditor/generator/DG_PaperStripMusicBox.h"
#include "qvkeditor/generator/GS_PaperStripMusicBox_Style.h"

namespace Qvk {

ORV_REFLECT_CLASS(Instrument_Preset_PaperStripMusicBox_20Note, Instrument_PaperStripMusicBox,
                  "group=preset, display-name=20音纸带音乐盒, sort-id=1, "
                  "icon=icon_paper_music_box_20.svg,switch_flag=PaperStripMusicBox");
ORV_REFLECT_FIELDS(Instrument_Preset_PaperStripMusicBox_20Note) {}

Instrument_Preset_PaperStripMusicBox_20Note::Instrument_Preset_PaperStripMusicBox_20Note() {
    // No transposition; 6.3 mm trigger spacing, 7.5 mm per quarter note and 3 mm between columns,
    // all three differing from the base defaults.
    SetupPreset(0, 6.3f, 7.5f, 3.0f, {60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79, 81, 83, 84, 86, 88, 89, 91, 93});
    // This box's strip style; the current style starts as a copy of it.
    auto* const generator = dynamic_cast<DG_PaperStripMusicBox*>(getDrawingGenerator());
    if (GS_PaperStripMusicBox_Style* const style = generator != nullptr ? generator->getDefaultStyle() : nullptr) {
        style->note_size = 2.6f;
        style->strip_left_right_margin = 6.5f;
        style->group_lines = Orv::U8String("7,14");
        style->title_offset = 20.0f;
        style->header_height = 45.0f;
        generator->resetStyle();
    }
}

} // namespace Qvk
