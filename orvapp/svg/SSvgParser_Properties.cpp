/*
 * Applies SVG presentation attributes, inline style declarations and class rules to the attribute
 * set returned by current(), and turns lengths with units into pixels. applyProperties sends a
 * "style" value through applyDeclarations and every other pair straight to applyProperty.
 * applyDeclarations splits the text into name/value pairs for applyProperty. A "class" value goes
 * to applyClass, which replays the declarations of rules that readStyleRules stored earlier, so a
 * rule has effect only once it has been read. Lengths pass through coordinate, readCoordinate and
 * toPixels, with diagonal() as the reference for lengths that have no axis.
 */
#include "orvapp/svg/SSvgParser.h"

#include "orvapp/svg/SSvgParser_Support.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

// Properties, class rules, units of the SVG parser.

namespace Orv {

using namespace SvgParsing;

void SSvgParser::applyProperties(const std::vector<Pair>& attributes) {
    for (const auto& [name, value] : attributes) {
        if (std::strcmp(name, "style") == 0) {
            applyDeclarations(value);
        } else {
            applyProperty(name, value);
        }
    }
}

// Splits the text at ';' and trims white space around each piece and its name, so "  fill : red ;"
// yields the name "fill" and the value "red". Empty pieces are skipped.
void SSvgParser::applyDeclarations(const char* text) {
    const char* s = text;
    while (*s != '\0') {
        const char* start = s;
        while (*s != '\0' && *s != ';') {
            ++s;
        }
        const char* end = s;
        // Steps past the ';' only when one was found, so the loop test never reads beyond the
        // terminating NUL.
        if (*s != '\0') {
            ++s;
        }
        while (start < end && IsSpace(*start)) {
            ++start;
        }
        while (end > start && (IsSpace(end[-1]) || end[-1] == ';')) {
            --end;
        }
        if (start == end) {
            continue;
        }
        const char* colon = start;
        while (colon < end && *colon != ':') {
            ++colon;
        }
        const char* nameEnd = colon;
        while (nameEnd > start && (IsSpace(nameEnd[-1]) || nameEnd[-1] == ':')) {
            --nameEnd;
        }
        // Without a colon the whole piece becomes the name and the value is empty.
        const char* value = colon < end ? colon + 1 : end;
        while (value < end && IsSpace(*value)) {
            ++value;
        }
        // Names and values longer than 511 characters are cut to that length by CopyBounded.
        char nameText[512];
        char valueText[512];
        CopyBounded(nameText, sizeof nameText, start, static_cast<size_t>(nameEnd - start));
        CopyBounded(valueText, sizeof valueText, value, static_cast<size_t>(end - value));
        applyProperty(nameText, valueText);
    }
}

namespace {

// "url(#id)" → "id", at most 63 characters.
void ReadUrl(const char* value, char id[64]) {
    // Expects the caller to have checked the "url(" prefix and skips its four characters, so
    // "url(#grad1)" gives "grad1".
    const char* s = value + 4;
    if (*s == '#') {
        ++s;
    }
    size_t n = 0;
    while (s[n] != '\0' && s[n] != ')' && n < 63) {
        id[n] = s[n];
        ++n;
    }
    id[n] = '\0';
}

float ReadNumber(const char* value) {
    std::string_view number;
    SSvgParser::scanNumber(value, number);
    return SSvgParser::readReal(number);
}

// Returns the keyword's position in the list, so "square" gives 2; an unknown value gives 0, the
// first keyword.
uint8_t Keyword(const char* value, std::initializer_list<const char*> keywords) {
    uint8_t index = 0;
    for (const char* keyword : keywords) {
        if (std::strcmp(value, keyword) == 0) {
            return index;
        }
        ++index;
    }
    return 0;
}

} // namespace

// Writes into current() and returns false for an unknown name, leaving the attributes unchanged.
bool SSvgParser::applyProperty(const char* name, const char* value) {
    SSvgAttributes& a = current();
    auto is = [name](const char* candidate) { return std::strcmp(name, candidate) == 0; };
    if (is("style")) {
        applyDeclarations(value);
    } else if (is("display")) {
        if (std::strcmp(value, "none") == 0) {
            // Only "none" is acted on; any other display value leaves visibility as it was.
            a.m_visible = 0;
        }
    } else if (is("fill") || is("stroke")) {
        // The name is exactly "fill" or "stroke" here, so its first letter is enough to tell them
        // apart.
        const bool fill = name[0] == 'f';
        uint8_t& kind = fill ? a.m_fill_kind : a.m_stroke_kind;
        if (std::strcmp(value, "none") == 0) {
            kind = SSvgAttributes::None;
        } else if (StartsWith(value, "url(")) {
            kind = SSvgAttributes::Gradient;
            ReadUrl(value, fill ? a.m_fill_gradient : a.m_stroke_gradient);
        } else {
            kind = SSvgAttributes::Color;
            (fill ? a.m_fill_color : a.m_stroke_color) = readColor(value);
        }
    } else if (is("opacity")) {
        a.m_opacity = Clamp01(ReadNumber(value));
    } else if (is("fill-opacity")) {
        a.m_fill_opacity = Clamp01(ReadNumber(value));
    } else if (is("stroke-opacity")) {
        a.m_stroke_opacity = Clamp01(ReadNumber(value));
    } else if (is("stroke-width")) {
        // A percentage is taken of diagonal() from origin 0, so "10%" of a 300×400 view gives
        // about 35.4.
        a.m_stroke_width = coordinate(value, 0.0f, diagonal());
    } else if (is("stroke-dasharray")) {
        a.m_dash_count = readDashList(value);
    } else if (is("stroke-dashoffset")) {
        a.m_dash_offset = coordinate(value, 0.0f, diagonal());
    } else if (is("stroke-linecap")) {
        a.m_line_cap = Keyword(value, {"butt", "round", "square"});
    } else if (is("stroke-linejoin")) {
        a.m_line_join = Keyword(value, {"miter", "round", "bevel"});
    } else if (is("stroke-miterlimit")) {
        // A negative miter limit is raised to 0.
        a.m_miter_limit = std::max(ReadNumber(value), 0.0f);
    } else if (is("fill-rule")) {
        // Any value other than "evenodd", including an unknown one, selects rule 0.
        a.m_fill_rule = std::strcmp(value, "evenodd") == 0 ? 1 : 0;
    } else if (is("font-size")) {
        a.m_font_size = coordinate(value, 0.0f, diagonal());
    } else if (is("transform")) {
        float matrix[6];
        readTransformList(value, matrix);
        Multiply(matrix, a.m_transform, a.m_transform); // the element's own transform applies first
        for (float& v : a.m_transform) {
            // The product is written back in place, so repeated transforms accumulate; each entry
            // is then forced finite.
            v = Finite(v);
        }
    } else if (is("stop-color")) {
        a.m_stop_color = readColor(value);
    } else if (is("stop-opacity")) {
        a.m_stop_opacity = Clamp01(ReadNumber(value));
    } else if (is("offset")) {
        // A percentage maps onto 0 to 1, so "50%" gives 0.5.
        a.m_stop_offset = coordinate(value, 0.0f, 1.0f);
    } else if (is("id")) {
        CopyBounded(a.m_id, sizeof a.m_id, value);
    } else if (is("class")) {
        applyClass(value);
    } else {
        return false;
    }
    return true;
}

void SSvgParser::applyClass(const char* value) {
    // Rules may name classes themselves ("class" is one of their properties). Within one class attribute
    // every rule applies at most once, so a rule that names its own class, directly or through other rules,
    // stops at the repeat and the work stays bounded by the number of rules; the nesting limit keeps long
    // chains of distinct rules off the stack.
    if (m_class_depth >= ClassNestingLimit) {
        return;
    }
    if (m_class_depth == 0) {
        // The pass counter advances only at the outermost call, so nested calls through rules
        // share one pass and see which rules are already used.
        ++m_class_pass;
    }
    ++m_class_depth;
    // Rules are walked from the last read to the first, so where several matching rules set a
    // property, the earliest rule is applied last.
    for (size_t i = m_rules.size(); i-- > 0;) {
        SSvgStyleRule& rule = m_rules[i];
        if (rule.m_applied_pass == m_class_pass || !rule.m_has_declarations ||
            std::strcmp(rule.m_selector.c_str() + 1, value) != 0) {
            continue;
        }
        // The rule is marked before its declarations run, so a "class" inside them that leads back
        // here skips it.
        rule.m_applied_pass = m_class_pass;
        applyDeclarations(rule.m_declarations.c_str());
    }
    --m_class_depth;
}

// Runs only inside a style element. A small state machine collects selectors that begin with '.'
// and gives each one the text of the next block; for ".a, .b { fill: red }" two rules both get "
// fill: red ".
void SSvgParser::readStyleRules(const char* text) {
    if (!m_in_style) {
        return;
    }
    enum class State { Between, Selector, Block };
    State state = State::Between;
    size_t count = 0; // rules created since the last block
    const char* start = text;
    for (const char* s = text; *s != '\0'; ++s) {
        const char c = *s;
        if (state == State::Block) {
            // Block is also entered after a space, so the '{' that opens the block sets where its
            // text starts.
            if (c == '{') {
                start = s + 1;
            } else if (c == '}') {
                const std::string declarations(start, s);
                for (size_t i = m_rules.size() - count; i < m_rules.size(); ++i) {
                    m_rules[i].m_declarations = declarations;
                    m_rules[i].m_has_declarations = true;
                }
                count = 0;
                state = State::Between;
            }
            continue;
        }
        const bool separator = IsSpace(c) || c == '{' || c == ',';
        if (state == State::Selector) {
            if (separator) {
                // Selectors such as "rect" create no rule; their block is still consumed, with
                // count 0, and discarded.
                if (*start == '.') {
                    SSvgStyleRule rule;
                    rule.m_selector.assign(start, s);
                    m_rules.push_back(std::move(rule));
                    ++count;
                }
                start = s + 1;
                // After a space the rest of the selector up to "{" is passed over.
                state = c == ',' ? State::Between : State::Block;
            }
        } else if (!separator) {
            state = State::Selector;
            start = s;
        }
    }
}

const char* SSvgParser::readCoordinate(const char* text, SSvgCoordinate& coordinate) {
    std::string_view number;
    const char* s = scanNumber(text, number);
    coordinate.m_value = readReal(number);
    coordinate.m_units = ReadUnits(s);
    return s;
}

// Absolute units are scaled by m_dpi, so 12pt at 96 dpi gives 12 / 72 × 96 = 16. A percentage is
// measured along length and offset by origin. Em and ex use the font size at the top of the
// attribute stack, with an ex taken as 0.52 em.
float SSvgParser::toPixels(const SSvgCoordinate& c, float origin, float length) const {
    const float v = c.m_value;
    float result = v;
    switch (c.m_units) {
    case ESvgUnits::User:
    case ESvgUnits::Px:
        result = v;
        break;
    case ESvgUnits::Pt:
        result = v / 72.0f * m_dpi;
        break;
    case ESvgUnits::Pc:
        result = v / 6.0f * m_dpi;
        break;
    case ESvgUnits::Mm:
        result = v / 25.4f * m_dpi;
        break;
    case ESvgUnits::Cm:
        result = v / 2.54f * m_dpi;
        break;
    case ESvgUnits::In:
        result = v * m_dpi;
        break;
    case ESvgUnits::Percent:
        result = origin + v / 100.0f * length;
        break;
    case ESvgUnits::Em:
        result = v * m_attributes[m_top].m_font_size;
        break;
    case ESvgUnits::Ex:
        result = v * m_attributes[m_top].m_font_size * 0.52f;
        break;
    }
    return Finite(result);
}

float SSvgParser::coordinate(const char* text, float origin, float length) const {
    SSvgCoordinate c;
    readCoordinate(text, c);
    return toPixels(c, origin, length);
}

float SSvgParser::diagonal() const {
    // Computes sqrt((w² + h²) / 2), so a 300×400 view gives 500 / 1.414 ≈ 353.6.
    return Finite(std::sqrt(m_view_width * m_view_width + m_view_height * m_view_height) / 1.4142135f);
}

} // namespace Orv
