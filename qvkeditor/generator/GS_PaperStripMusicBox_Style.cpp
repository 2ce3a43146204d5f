/*
 * Registers the paper-strip style's fields with reflection, sets its colour defaults, and brings
 * stored or edited numbers back into their ranges. holdValues clamps in place every reflected
 * float and int field whose metadata gives a bound. It then clamps the hole size, the page margins
 * and the page sides to fixed limits, recording each change as a HeldValue. holdToRanges turns
 * those changes into text lines, and doUnserialize logs them once the base has read the JSON, so a
 * loaded style is clamped before anything reads it. A value that is not a number takes the value
 * of the same field in a freshly built default style.
 */
#include "qvkeditor/generator/GS_PaperStripMusicBox_Style.h"

#include "orvcore/log/SConsole.h"
#include "orvcore/reflect/EFieldType.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SField.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace Qvk {

// The three enumerations are registered with the engine's class list (registration/EngineClasses.cpp).

ORV_REFLECT_CLASS(GS_PaperStripMusicBox_Style, GeneratorStyle)
ORV_REFLECT_FIELDS(GS_PaperStripMusicBox_Style) {
    // The order gives the field indexes that stored styles and the property editor rely on.
    ORV_FIELD(note_color, 0, "group=常规, display-name=音符颜色");
    ORV_FIELD(duplicate_note_color, 0, "group=常规, display-name=复音音符颜色");
    ORV_FIELD(note_size, 0, "group=常规,display-name=音符大小,suffix=mm");
    // holdValues reads minimum-value and maximum-value through Bound, so editing these bounds also
    // changes what stored styles are clamped to, not only where the editor stops.
    ORV_FIELD(extend_grids, 0, "group=常规,display-name=尾部扩展网格数, minimum-value = 0,maximum-value=16");
    ORV_FIELD(big_header, 0, "group=标题,display-name=大标题");
    ORV_FIELD(header_height, 0, "group=标题,display-name=标题高度,minimum-value = 0.0,suffix=mm");
    ORV_FIELD(title_offset, 0, "group=标题,display-name=标题位置,minimum-value = 0.0");
    ORV_FIELD(header_cut_line_margin, 0, "group=标题,display-name=切线位置,minimum-value = 0.0");
    ORV_FIELD(title_color, 0, "group=标题,display-name=大标题颜色");
    ORV_FIELD(subtitle_color, 0, "group=标题,display-name=大副标题颜色");
    ORV_FIELD(interior_title, 0, "group=标题,display-name=内部标题");
    ORV_FIELD(interior_title_color, 0, "group=标题,display-name=内部标题颜色");
    ORV_FIELD(interior_subtitle_color, 0, "group=标题,display-name=内部副标题颜色");
    ORV_FIELD(include_note_names, 0, "group=标题,display-name=添加音名");
    ORV_FIELD(notename_color, 0, "group=标题,display-name=音名颜色");
    ORV_FIELD(duplicate_notename_color, 0, "group=标题,display-name=复音音名颜色");
    ORV_FIELD(header_info_color, 0, "group=标题,display-name=信息颜色");
    ORV_FIELD(include_arrow, 0, "group=标题,display-name=添加箭头");
    ORV_FIELD(append_subtitle, 0, "group=标题,display-name=追加副标题,hint=支持多行,multi-line=true");
    ORV_FIELD(page_size, 0, "group=页面,display-name=页面大小");
    ORV_FIELD(auto_size, 0, "group=页面,display-name=单页模式");
    ORV_FIELD(page_margin, 0, "group=页面,display-name=页边距");
    ORV_FIELD(strip_top_bottom_margin, 0,
              "group=页面,display-name=上下边距,minimum-value = 6.0,maximum-value=1000,suffix=mm");
    ORV_FIELD(strip_left_right_margin, 0,
              "group=页面,display-name=左右边距,minimum-value = 0.0,maximum-value=1000,suffix=mm");
    ORV_FIELD(background_color, 0, "group=页面,display-name=背景颜色");
    ORV_FIELD(include_big_page_number, 0, "group=页面,display-name=添加内部页码");
    ORV_FIELD(big_page_number_color, 0, "group=页面, display-name=内部页码颜色");
    ORV_FIELD(include_section_line, 0, "group=页面, display-name=添加小节线");
    ORV_FIELD(section_line_font_color, 0, "group=页面, display-name=小节号颜色");
    ORV_FIELD(group_lines, 0, "group=页面, display-name=线条分组");
    ORV_FIELD(include_notes, 0, "group=页面, display-name=包含注释");
    ORV_FIELD(splicing_type, 0, "group=拼接,display-name=拼接模式");
    ORV_FIELD(overlap_height_grid, 0, "group=拼接,display-name=重叠高度,minimum-value = 0,maximum-value=100");
    ORV_FIELD(custom_watermark_enabled, 0, "group=水印,display-name=自定义水印");
    ORV_FIELD(custom_watermark, 0, "group=水印,display-name=内容");
    ORV_FIELD(grid_line_style, 0, "group=线条,display-name=网格线条样式");
    ORV_FIELD(grid_line_thickness, 0, "group=线条,display-name=网格线条粗细,minimum-value = 0.0,maximum-value=100");
    ORV_FIELD(grid_line_color, 0, "group=线条,display-name=网格线条颜色");
    ORV_FIELD(beat_line_thickness, 0, "group=线条,display-name=节拍线条粗细,minimum-value = 0.0,maximum-value=100");
    ORV_FIELD(beat_line_color, 0, "group=线条,display-name=节拍线条颜色");
    ORV_FIELD(v_line_thickness, 0, "group=线条,display-name=音高线条粗细,minimum-value = 0.0,maximum-value=100");
    ORV_FIELD(v_line_color, 0, "group=线条,display-name=音高线条颜色");
    ORV_FIELD(group_line_thickness, 0, "group=线条,display-name=组线条粗细,minimum-value = 0.0,maximum-value=100");
    ORV_FIELD(group_line_color, 0, "group=线条,display-name=组线条颜色,minimum-value = 0.0,maximum-value=100");
    ORV_FIELD(section_line_thickness, 0, "group=线条,display-name=小节线粗细,minimum-value = 0.0,maximum-value=100");
    ORV_FIELD(section_line_color, 0, "group=线条,display-name=小节线颜色,minimum-value = 0.0,maximum-value=100");
    ORV_FIELD(bpm_and_time_signature_thickness, 0,
              "group=线条,display-name=时间标记线条粗细,minimum-value = 0.0,maximum-value=100");
    ORV_FIELD(bpm_and_time_signature_color, 0,
              "group=线条,display-name=时间标记线条颜色,minimum-value = 0.0,maximum-value=100");
    ORV_FIELD(comment_thickness, 0, "group=线条,display-name=注释线条粗细,minimum-value = 0.0,maximum-value=100");
    ORV_FIELD(comment_color, 0, "group=线条,display-name=注释线条颜色");
    ORV_FIELD(cut_line_thickness, 0, "group=线条,display-name=裁剪线粗细,minimum-value = 0.0,maximum-value=100");
    ORV_FIELD(cut_line_color, 0, "group=线条,display-name=裁剪线颜色");
}

// Only colours and the watermark text are set here; the numeric defaults are the header's member
// initialisers. holdValues builds one of these as the source of fallbacks, so changing a default
// here changes what a non-finite stored value becomes.
GS_PaperStripMusicBox_Style::GS_PaperStripMusicBox_Style()
    : note_color(Orv::SColorF::Black), duplicate_note_color("#d822ff"), title_color(Orv::SColorF::Black),
      subtitle_color(Orv::SColorF::Black), interior_title_color(0.0f, 0.0f, 0.0f, 0.4f),
      interior_subtitle_color(0.0f, 0.0f, 0.0f, 0.4f), header_info_color(Orv::SColorF::Black),
      notename_color(Orv::SColorF::Black), duplicate_notename_color("#d822ff"), v_line_color(0.35f, 0.35f, 0.35f),
      grid_line_color(0.55f, 0.55f, 0.55f), beat_line_color(0.4f, 0.4f, 0.4f), group_line_color(0.3f, 0.3f, 0.3f),
      big_page_number_color(0.0f, 0.0f, 0.0f, 0.25f), section_line_color("#00B4FFFF"),
      section_line_font_color(Orv::SColorF::Black), bpm_and_time_signature_color(1.0f, 0.52f, 0.0f),
      comment_color(Orv::SColorF::DarkGreen), cut_line_color(Orv::SColorF::Black),
      background_color(Orv::SColorF::White), custom_watermark("自定义水印") {}

namespace {

// A bound from a field's metadata; `fallback` when the field has none or it is no number.
double Bound(const Orv::SField* field, const char* key, double fallback) {
    // A missing or empty metadata entry counts as "no bound".
    const char* const text = field->getMetadata(key);
    if (text == nullptr || *text == '\0') {
        return fallback;
    }
    char* end = nullptr;
    // end stays at text when nothing numeric was parsed (e.g. "abc"), and NaN or infinite results
    // are refused as well, so the result is either a finite number or the fallback.
    const double value = std::strtod(text, &end);
    return end != text && std::isfinite(value) ? value : fallback;
}

// Inclusive bounds; an infinite side means that side is unbounded.
struct Range {
    double minimum;
    double maximum;
};

using HeldValue = GS_PaperStripMusicBox_Style::HeldValue;

// Holds one value to [range]; not a number takes `initial`. Records the change under `name`.
template <typename T> void Hold(T& value, Range range, T initial, const char* name, std::vector<HeldValue>& changes) {
    // Working in double lets one template serve float and int32_t fields, because every int32_t
    // converts to double exactly.
    const double old = static_cast<double>(value);
    double held = old;
    // Only a float field can reach this branch, because an int32_t converted to double is always
    // finite.
    if (!std::isfinite(held)) {
        held = static_cast<double>(initial);
    }
    // If the minimum were above the maximum, the minimum would win because fmax is applied last.
    // Example: -2 with {0, 1000} becomes 0, and 150 with {0.1, 100} becomes 100.
    held = std::fmax(range.minimum, std::fmin(range.maximum, held));
    // Unchanged values are not recorded. A NaN old value never compares equal, so it is always
    // replaced and reported.
    if (held == old) {
        return;
    }
    // The record's `after` is read back from the stored value, so it shows the value after
    // conversion to T, not the double that was computed.
    value = static_cast<T>(held);
    changes.push_back({Orv::U8String(name), old, static_cast<double>(value)});
}

} // namespace

// Each line uses the field key rather than its display name, e.g. "note_size: 150 -> 100".
// snprintf cuts a line longer than the buffer instead of overflowing it.
Orv::SArray<Orv::U8String> GS_PaperStripMusicBox_Style::holdToRanges(Bounds bounds, float keyPitch) {
    Orv::SArray<Orv::U8String> lines;
    for (const HeldValue& change : holdValues(bounds, keyPitch)) {
        char line[160];
        std::snprintf(line, sizeof line, "%s: %g -> %g", change.key.data(), change.before, change.after);
        lines.append(Orv::U8String(line));
    }
    return lines;
}

// page_margin and page_size are each one reflected field, so their per-side keys cannot be found
// by field name and are looked up in this table first.
Orv::U8String GS_PaperStripMusicBox_Style::DisplayName(const char* key) {
    static const struct {
        const char* key;
        const char* name;
    } parts[] = {
        {"page_margin.left", "页边距（左）"},  {"page_margin.top", "页边距（上）"},
        {"page_margin.right", "页边距（右）"}, {"page_margin.bottom", "页边距（下）"},
        {"page_size.width", "页面宽度"},       {"page_size.height", "页面高度"},
    };
    for (const auto& part : parts) {
        if (std::strcmp(part.key, key) == 0) {
            return Orv::U8String(part.name);
        }
    }
    // StaticClass lists this class's fields; a field without display-name metadata falls back to
    // its key.
    for (const Orv::SField* const field : StaticClass()->getFields()) {
        if (std::strcmp(field->getName(), key) == 0) {
            const char* const name = field->getMetadata("display-name");
            return Orv::U8String(name != nullptr && *name != '\0' ? name : key);
        }
    }
    return Orv::U8String(key);
}

// Changes this style in place. The changes come in order: reflected fields in reflection order,
// then note_size, the four margins, and the page sides.
std::vector<HeldValue> GS_PaperStripMusicBox_Style::holdValues(Bounds bounds, float keyPitch) {
    std::vector<HeldValue> changes;
    // Built on every call; it exists only to supply the default of a field whose value is not a
    // number.
    const GS_PaperStripMusicBox_Style defaults;
    const bool upper = bounds == Bounds::Both;
    // Infinity stands for "no bound" on either side.
    const double none = std::numeric_limits<double>::infinity();

    // The numbers whose metadata gives their range.
    for (Orv::SField* const field : getClass()->getFields()) {
        // A minimum above 0 (the strip's 6 mm top and bottom margin) is where the property editor stops,
        // but a stored style may hold less and still print every note: only negative values are held.
        const double minimum = std::fmin(Bound(field, "minimum-value", -none), 0.0);
        // With Bounds::MinimumOnly no maximum is taken from metadata.
        const double maximum = upper ? Bound(field, "maximum-value", none) : none;
        // Fields with no usable bound are skipped, which covers colours, flags and texts without
        // bound metadata.
        if (minimum == -none && maximum == none) {
            continue;
        }
        const Range range{minimum, maximum};
        void* const address = field->getAddr(this);
        // The field's byte offset within this object is applied to `defaults` to reach the same
        // field there, which requires the field to lie inside the object.
        const size_t offset = static_cast<const char*>(address) - reinterpret_cast<const char*>(this);
        const void* const initial = reinterpret_cast<const char*>(&defaults) + offset;
        // Only float and int32_t fields are clamped; a field of any other type is left alone even
        // when it has bounds.
        if (field->getType() == Orv::EFieldType::Float) {
            Hold(*static_cast<float*>(address), range, *static_cast<const float*>(initial), field->getName(), changes);
        } else if (field->getType() == Orv::EFieldType::Int) {
            Hold(*static_cast<int32_t*>(address), range, *static_cast<const int32_t*>(initial), field->getName(),
                 changes);
        }
    }

    // The lengths without a range in their metadata.
    double largestHole = upper ? 100.0 : none;
    if (upper && std::isfinite(keyPitch) && keyPitch > 0.0f) {
        // Worked example: keyPitch 2.0 gives min(100, 4.0) = 4 mm, while keyPitch 0.03 gives 0.06,
        // which is raised to the 0.1 floor.
        largestHole = std::fmax(0.1, std::fmin(largestHole, 2.0 * static_cast<double>(keyPitch)));
    }
    // The lower bound of 0.1 applies even with MinimumOnly. The fallback is the default capped by
    // largestHole: with keyPitch 1.0 the limit is 2, so a NaN note_size becomes 2 rather than
    // 2.25.
    Hold(note_size, {0.1, largestHole}, std::fmin(defaults.note_size, static_cast<float>(largestHole)), "note_size",
         changes);
    // Each side of page_margin is held separately, and a non-finite side becomes 0.
    const Range margin{0.0, upper ? 1000.0 : none};
    Hold(page_margin.left, margin, 0.0f, "page_margin.left", changes);
    Hold(page_margin.top, margin, 0.0f, "page_margin.top", changes);
    Hold(page_margin.right, margin, 0.0f, "page_margin.right", changes);
    Hold(page_margin.bottom, margin, 0.0f, "page_margin.bottom", changes);
    // With MinimumOnly the page sides are not touched at all, so even a zero or negative side
    // stays as it is.
    if (upper) {
        const Range side{1.0, MaxPdfPageSide};
        Hold(page_size.width, side, defaults.page_size.width, "page_size.width", changes);
        Hold(page_size.height, side, defaults.page_size.height, "page_size.height", changes);
    }
    return changes;
}

void GS_PaperStripMusicBox_Style::doUnserialize(Orv::SJson* node) {
    // The base class reads the keys first so that clamping sees the loaded values. keyPitch is
    // left at 0 here, so a loaded note_size is held only to 0.1–100 mm.
    GeneratorStyle::doUnserialize(node);
    for (const Orv::U8String& change : holdToRanges(Bounds::Both)) {
        Orv::SConsole::Get()->log(Orv::U8String("GS_PaperStripMusicBox_Style: a stored value is out of range, ") +
                                      change,
                                  Orv::ELogType::Warning);
    }
}

} // namespace Qvk
