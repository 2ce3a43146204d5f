/*
 * Registers the 15-note box as a reflected preset and configures it on construction: SetupPreset
 * sets transposition, spacings and keys, then the generator's default strip style is edited before
 * resetStyle rebuilds the current style from it.
 */
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_15Note.h"

#include "qvkeditor/generator/DG_PaperStripMusicBox.h"
#include "qvkeditor/generator/GS_PaperStripMusicBox_Style.h"

namespace Qvk {

ORV_REFLECT_CLASS(Instrument_Preset_PaperStripMusicBox_15Note, Instrument_PaperStripMusicBox,
                  "group=preset, display-name=15音纸带音乐盒, sort-id=2, "
                  "icon=icon_paper_music_box_15.svg,switch_flag=PaperStripMusicBox");
ORV_REFLECT_FIELDS(Instrument_Preset_PaperStripMusicBox_15Note) {}

Instrument_Preset_PaperStripMusicBox_15Note::Instrument_Preset_PaperStripMusicBox_15Note() {
    // Trigger, unit and ratchet spacings of 7, 8 and 2 mm equal the base defaults; the
    // transposition is 8 semitones.
    SetupPreset(8, 7.0f, 8.0f, 2.0f, {60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79, 81, 83, 84});
    // This box's strip style; the current style starts as a copy of it.
    auto* const generator = dynamic_cast<DG_PaperStripMusicBox*>(getDrawingGenerator());
    if (GS_PaperStripMusicBox_Style* const style = generator != nullptr ? generator->getDefaultStyle() : nullptr) {
        style->group_lines = Orv::U8String();
        style->header_cut_line_margin = 10.0f;
        generator->resetStyle();
    }
}

} // namespace Qvk
