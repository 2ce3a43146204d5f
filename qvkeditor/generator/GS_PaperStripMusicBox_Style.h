#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/geometry/SRectF.h"
#include "orvcore/math/SColorF.h"
#include "orvcore/string/U8String.h"
#include "qvkeditor/generator/GeneratorStyle.h"
#include "qvkeditor/generator/PaperSize.h"

#include <cstdint>
#include <vector>

namespace Qvk {

// Where the rotated title is repeated inside the strip pieces.
enum class EDG_InteriorTitle : int8_t {
    Without = 0,
    OnlyFirstPage = 1,
    EveryPage = 2,
};

// Dash of the grid lines.
enum class EDG_LineStyle : int8_t {
    Dashed = 0,
    SolidLine = 1,
};

// Shape of the cuts where two strip pieces are glued together.
enum class EDG_SplicingType : int8_t {
    Flat = 0,  // straight cut, pieces butt together
    Bevel = 1, // diagonal cut over an overlap
    Arrow = 2, // arrow-shaped cut over an overlap
};

// Every visual setting of the paper-strip drawing. All fields are reflected under their own names, which
// are also the JSON keys of the project's "dgstyle_cfg" entry and of the drawing-style presets. Lengths are
// millimetres on the page. The layout only reads the style.
class GS_PaperStripMusicBox_Style : public GeneratorStyle {
    ORV_REFLECT_BODY(GS_PaperStripMusicBox_Style);

public:
    // Every field at its default.
    GS_PaperStripMusicBox_Style();
    GS_PaperStripMusicBox_Style(const GS_PaperStripMusicBox_Style&) = default;
    GS_PaperStripMusicBox_Style& operator=(const GS_PaperStripMusicBox_Style&) = default;
    ~GS_PaperStripMusicBox_Style() override = default;

    // The longest side a PDF page can have: 14,400 pt (200 in), in mm.
    static constexpr float MaxPdfPageSide = 5080.0f;

    // Which bounds holdToRanges enforces.
    enum class Bounds { Both, MinimumOnly };

    // Brings every length and count back into its range: the range the field's metadata gives (with the
    // minimum taken no higher than 0), and for the fields without one the range a printed strip allows (hole size 0.1
    // to 100 mm, page margins 0 to 1000 mm, page sides 1 to MaxPdfPageSide; page sides only with Bounds::Both). With
    // Bounds::Both and a keyPitch above 0 (mm between two neighbouring key columns of the box the style is for) the
    // hole size is held to at most twice that pitch, so that no hole reaches past its neighbour's column. A value that
    // is not a number takes the field's default. Returns one line per changed field: its key, the old and the new
    // value. The property editor calls it after an edit; styles read from JSON are held on reading.
    Orv::SArray<Orv::U8String> holdToRanges(Bounds bounds = Bounds::Both, float keyPitch = 0.0f);

    // One value holdToRanges changed: its key ("note_size", "page_margin.left"), the value before and after.
    struct HeldValue {
        Orv::U8String key;
        double before = 0.0;
        double after = 0.0;
    };
    // holdToRanges, with the changes as values.
    std::vector<HeldValue> holdValues(Bounds bounds = Bounds::Both, float keyPitch = 0.0f);
    // The name the property editor shows for a key ("页边距（上）" for "page_margin.top"); the key itself when
    // it has none.
    static Orv::U8String DisplayName(const char* key);

    // Reflected (the reflection order is given in the .cpp; this is the storage order).
    bool big_header = true;
    bool include_arrow = true;
    Orv::SColorF note_color;
    Orv::SColorF duplicate_note_color;
    float title_offset = 16.0f;           // title distance below the header's top
    float header_height = 48.0f;          // header length along the strip
    float header_cut_line_margin = 12.0f; // depth of the tapered leading cut
    Orv::SColorF title_color;
    Orv::SColorF subtitle_color;
    EDG_InteriorTitle interior_title = EDG_InteriorTitle::Without;
    Orv::SColorF interior_title_color;
    Orv::SColorF interior_subtitle_color;
    Orv::SColorF header_info_color;
    Orv::SColorF notename_color;
    Orv::SColorF duplicate_notename_color;
    float v_line_thickness = 0.15f;
    Orv::SColorF v_line_color;
    float grid_line_thickness = 0.15f;
    Orv::SColorF grid_line_color;
    EDG_LineStyle grid_line_style = EDG_LineStyle::Dashed;
    float beat_line_thickness = 0.2f;
    Orv::SColorF beat_line_color;
    float group_line_thickness = 0.35f;
    Orv::SColorF group_line_color;
    Orv::U8String group_lines; // 1-based hole-column numbers joined by ","
    bool include_section_line = true;
    bool include_big_page_number = true;
    Orv::SColorF big_page_number_color;
    float section_line_thickness = 0.35f;
    Orv::SColorF section_line_color;
    Orv::SColorF section_line_font_color;
    float bpm_and_time_signature_thickness = 0.35f;
    Orv::SColorF bpm_and_time_signature_color;
    float comment_thickness = 0.35f;
    Orv::SColorF comment_color;
    float cut_line_thickness = 0.1f;
    Orv::SColorF cut_line_color;
    float strip_top_bottom_margin = 8.0f; // gap above and below each strip piece
    float strip_left_right_margin = 6.0f; // strip border beside the outer hole columns
    Orv::SRectF page_margin;              // left, top, right, bottom margins
    PaperSize page_size{210, 297};
    bool auto_size = false; // one page sized to the whole strip
    Orv::SColorF background_color;
    EDG_SplicingType splicing_type = EDG_SplicingType::Flat;
    int32_t overlap_height_grid = 3; // overlap between spliced pieces, in grid steps
    float note_size = 2.25f;         // hole diameter
    bool custom_watermark_enabled = false;
    Orv::U8String custom_watermark;
    Orv::U8String append_subtitle; // extra subtitle lines
    int32_t extend_grids = 4;      // grid steps added after the last tick
    bool include_note_names = true;
    bool include_notes = true; // comment markers

protected:
    // Reads the keys, then holds the values to their ranges, logging a warning for every value changed.
    void doUnserialize(Orv::SJson* node) override;
};

} // namespace Qvk
