#pragma once

#include "orvapp/svg/SSvgDocument.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Orv {

// Units of an SVG length.
enum class ESvgUnits : uint8_t {
    User = 0,
    Px = 1,
    Pt = 2,
    Pc = 3,
    Mm = 4,
    Cm = 5,
    In = 6,
    Percent = 7,
    Em = 8,
    Ex = 9
};

struct SSvgCoordinate {
    float m_value = 0.0f;
    ESvgUnits m_units = ESvgUnits::User;
};

// The inherited presentation state: one entry per open group or shape element.
struct SSvgAttributes {
    enum Kind : uint8_t { None = 0, Color = 1, Gradient = 2 };

    char m_id[64] = {};
    float m_transform[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}; // accumulated from the root
    uint32_t m_fill_color = 0;                                   // packed, no alpha
    uint32_t m_stroke_color = 0;                                 // packed, no alpha
    float m_opacity = 1.0f;
    float m_fill_opacity = 1.0f;
    float m_stroke_opacity = 1.0f;
    char m_fill_gradient[64] = {};
    char m_stroke_gradient[64] = {};
    float m_stroke_width = 1.0f;
    float m_dash_offset = 0.0f;
    float m_dash_array[8] = {};
    int m_dash_count = 0;
    uint8_t m_line_join = 0;
    uint8_t m_line_cap = 0;
    float m_miter_limit = 4.0f;
    uint8_t m_fill_rule = 0;
    float m_font_size = 0.0f;
    uint32_t m_stop_color = 0;
    float m_stop_opacity = 1.0f;
    float m_stop_offset = 0.0f;
    uint8_t m_fill_kind = Color;
    uint8_t m_stroke_kind = None;
    uint8_t m_visible = 1;
};

// One class rule of a style element: ".cls-1" and its declaration text.
struct SSvgStyleRule {
    std::string m_selector;          // leading full stop included
    std::string m_declarations;      // without braces
    bool m_has_declarations = false; // false while the block has not been closed
    uint64_t m_applied_pass = 0;     // the class attribute that last applied it (each applies once per attribute)
};

// One gradient element as read.
struct SSvgGradientData {
    enum Units : uint8_t { UserSpace = 0, ObjectBoundingBox = 1 };

    char m_id[64] = {};
    char m_ref[64] = {}; // the id named by xlink:href
    ESvgPaintType m_type = ESvgPaintType::LinearGradient;
    // x1|cx, y1|cy, x2|r, y2|fx, fy: an attribute writes its slot whatever the kind.
    SSvgCoordinate m_slots[5];
    ESvgSpread m_spread = ESvgSpread::Pad;
    uint8_t m_units = ObjectBoundingBox;
    float m_transform[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    std::vector<SSvgGradientStop> m_stops; // sorted by offset
};

// Reads the practical subset of SVG 1.1 that icons use (groups, paths, basic shapes, linear and radial
// gradients, presentation attributes, the style attribute, class rules from style elements, defs) into an
// SSvgDocument. A small in-place markup scanner, no XML library: no entities, no CDATA. The parser never
// fails on content: what it does not understand is skipped. One parse per object, one thread.
class SSvgParser {
public:
    static constexpr int MaxDepth = 128;      // entries of the attribute stack
    static constexpr int MaxAttributes = 127; // attributes read per element

    // Parses a writable NUL-terminated text (it is modified). `units` names the unit the document's pixels
    // are measured in ("px"); `dpi` converts physical units. Returns an owned document, or null when the
    // parser or the document cannot be allocated.
    static SSvgDocument* ReadDocument(char* text, const char* units, float dpi);
    // Frees every shape with its paths and gradients, then the document; null is ignored.
    static void FreeDocument(SSvgDocument* document);

    // The value readers (no parser state).
    // Finds the number at the start of `text` (sign, digits, fraction, exponent; "2em" and "3ex" keep their
    // unit), sets `number` to its text and returns the position after it.
    static const char* scanNumber(const char* text, std::string_view& number);
    // The value of a number text from scanNumber; 0 without digits; saturates instead of overflowing.
    static float readReal(std::string_view number);
    // A colour as packed RGB (no alpha): #rgb, #rrggbb, rgb(...), ten names; anything else is grey.
    static uint32_t readColor(const char* text);
    // A transform list as a matrix (identity for an empty or unknown text).
    static void readTransformList(const char* text, float matrix[6]);

    // Matrix helpers, [a, b, c, d, e, f] with x' = a·x + c·y + e, y' = b·x + d·y + f.
    // out = the matrix that applies `first`, then `second`; out may alias either.
    static void Multiply(const float first[6], const float second[6], float out[6]);
    // False (and out untouched) when the determinant lies within ±1e-6 of zero.
    static bool Invert(const float matrix[6], float out[6]);
    // The bounds [min x, min y, max x, max y] of one cubic from its exact extrema.
    static void CubicBounds(const float* points, float bounds[4]);

    ~SSvgParser();
    SSvgParser(const SSvgParser&) = delete;
    SSvgParser& operator=(const SSvgParser&) = delete;

private:
    using Pair = std::pair<const char*, const char*>;

    explicit SSvgParser(float dpi);

    SSvgAttributes& current() { return m_attributes[m_top]; }

    // Markup.
    void scanMarkup(char* text);
    void scanText(char* text, bool untilDefsDone);
    void splitTag(char* tag);
    void onText(char* text);
    void onElementOpen(const char* name, const std::vector<Pair>& attributes);
    void onElementClose(const char* name);
    bool push();
    void pop();
    template <typename Reader> void readShapeElement(Reader reader);

    // Properties.
    void readRootAttributes(const std::vector<Pair>& attributes);
    void applyProperties(const std::vector<Pair>& attributes);
    void applyDeclarations(const char* text);
    bool applyProperty(const char* name, const char* value);
    void applyClass(const char* value);
    void readStyleRules(const char* text);

    // Numbers and units.
    static const char* readCoordinate(const char* text, SSvgCoordinate& coordinate);
    float toPixels(const SSvgCoordinate& coordinate, float origin, float length) const;
    float coordinate(const char* text, float origin, float length) const;
    float diagonal() const;

    // Geometry.
    void resetPoints() { m_points.clear(); }
    void appendPoint(float x, float y);
    void setStart(float x, float y);
    void appendLine(float x, float y);
    void appendCubic(float x1, float y1, float x2, float y2, float x, float y);
    void commitSubpath(bool closed);
    void commitShape();
    void makePaint(SSvgPaint& paint, uint8_t kind, uint32_t color, float opacity, const char* gradientId,
                   const SSvgShape& shape);
    SSvgGradient* resolveGradient(const char* id, const float localBounds[4], ESvgPaintType& type);
    SSvgGradientData* findGradient(const char* id);
    void arcToCubics(float& cx, float& cy, const float* args, bool relative);
    void readPathElement(const std::vector<Pair>& attributes);
    void readRectElement(const std::vector<Pair>& attributes);
    void readCircleElement(const std::vector<Pair>& attributes);
    void readEllipseElement(const std::vector<Pair>& attributes);
    // Closes a shape of one ellipse outline (rx, ry > 0) made of four cubics.
    void commitEllipse(float cx, float cy, float rx, float ry);
    void readLineElement(const std::vector<Pair>& attributes);
    void readPointsElement(const std::vector<Pair>& attributes, bool closed);
    void readGradientElement(const std::vector<Pair>& attributes, ESvgPaintType type);
    void readStopElement(const std::vector<Pair>& attributes);
    int readDashList(const char* text);

    void fitToViewBox(const char* units);
    void freePendingPaths();

    SSvgAttributes m_attributes[MaxDepth];
    int m_top = 0;
    std::vector<float> m_points; // x, y pairs of the sub-path being built
    SSvgPath* m_pending_paths = nullptr;
    SSvgDocument* m_document = nullptr;
    std::vector<SSvgStyleRule> m_rules;        // oldest first; looked up newest first
    std::vector<SSvgGradientData> m_gradients; // oldest first; looked up newest first
    SSvgShape* m_last_shape = nullptr;
    float m_view_min_x = 0.0f;
    float m_view_min_y = 0.0f;
    float m_view_width = 0.0f;
    float m_view_height = 0.0f;
    uint8_t m_align_x = 0; // min 0, mid 1, max 2
    uint8_t m_align_y = 0;
    uint8_t m_align_type = 0; // none 0, meet 1, slice 2
    float m_dpi = 96.0f;
    bool m_in_defs = false;
    bool m_in_style = false;
    bool m_defs_done = false;
    // One flag per open "g" element: whether its opening pushed an entry, so that its closing pops only then.
    std::vector<uint8_t> m_group_pushed;
    int m_class_depth = 0;     // nesting of class rules applied through declarations
    uint64_t m_class_pass = 0; // counts the class attributes read
};

} // namespace Orv
