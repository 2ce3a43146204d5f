/*
 * Reads an SVG text into an SSvgDocument. ReadDocument creates a parser, scans the markup and then
 * calls fitToViewBox with the unit name, handing the finished document to the caller. The scanner
 * cuts the text in place into text runs and tags. splitTag turns each tag into a name and
 * attribute pairs for onElementOpen and onElementClose. These keep the shared state between
 * elements: the attribute stack of inherited properties (push and pop), one flag per open group,
 * and the defs and style states. FreeDocument and freePendingPaths walk the linked lists of shapes
 * and paths to release them.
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

// Document and markup of the SVG parser.

namespace Orv {

using namespace SvgParsing;

// Only the root entry is set here; push copies an entry into the next slot, so every element
// inherits these colours unless it overrides them.
SSvgParser::SSvgParser(float dpi) : m_dpi(dpi) {
    // Icons are drawn white and tinted by their users; nothing is stroked unless asked.
    m_attributes[0].m_fill_color = PackRgb(255, 255, 255);
    m_attributes[0].m_stroke_color = PackRgb(0, 0, 0);
}

// Paths not yet attached to a shape are freed first. After a successful ReadDocument, m_document
// is null, so the returned document is not touched here.
SSvgParser::~SSvgParser() {
    freePendingPaths();
    FreeDocument(m_document);
}

SSvgDocument* SSvgParser::ReadDocument(char* text, const char* units, float dpi) {
    // Allocation failures of the parser or the document give null rather than an exception. The
    // unique_ptr destroys the parser on every return, including the bad_alloc one, and its
    // destructor frees the partial document.
    std::unique_ptr<SSvgParser> parser(new (std::nothrow) SSvgParser(dpi));
    if (parser == nullptr) {
        return nullptr;
    }
    parser->m_document = new (std::nothrow) SSvgDocument();
    if (parser->m_document == nullptr) {
        return nullptr;
    }
    try {
        if (text != nullptr) {
            parser->scanMarkup(text);
        }
        // A null text still yields an empty document that goes through fitToViewBox like any
        // other.
        parser->fitToViewBox(units != nullptr ? units : "px");
    } catch (const std::bad_alloc&) {
        return nullptr; // the parser frees the partial document
    }
    // Clearing the member hands ownership to the caller, so the parser's destructor does not free
    // the returned document.
    SSvgDocument* document = parser->m_document;
    parser->m_document = nullptr;
    return document;
}

void SSvgParser::FreeDocument(SSvgDocument* document) {
    if (document == nullptr) {
        return;
    }
    // Each shape's next pointer is read before the shape is deleted. Its paths, their point
    // arrays, and the stop arrays of its fill and stroke gradients are freed first.
    SSvgShape* shape = document->m_shapes;
    while (shape != nullptr) {
        SSvgShape* next = shape->m_next;
        SSvgPath* path = shape->m_paths;
        while (path != nullptr) {
            SSvgPath* nextPath = path->m_next;
            delete[] path->m_points;
            delete path;
            path = nextPath;
        }
        for (SSvgPaint* paint : {&shape->m_fill, &shape->m_stroke}) {
            if (paint->m_gradient != nullptr) {
                delete[] paint->m_gradient->m_stops;
                delete paint->m_gradient;
            }
        }
        delete shape;
        shape = next;
    }
    delete document;
}

void SSvgParser::freePendingPaths() {
    // Pops from the head until the list is empty, leaving the member null, so a later call does
    // nothing.
    while (m_pending_paths != nullptr) {
        SSvgPath* next = m_pending_paths->m_next;
        delete[] m_pending_paths->m_points;
        delete m_pending_paths;
        m_pending_paths = next;
    }
}

void SSvgParser::scanMarkup(char* text) {
    // Pre-pass over a copy of the text from the first defs element, so that its gradients and class rules
    // exist before the shapes that use them are read, wherever the defs element stands.
    if (const char* defs = std::strstr(text, "<defs"); defs != nullptr) {
        // The copy is needed because scanText writes NULs into whatever it scans; the main pass
        // must still see the whole original text. If the copy cannot be allocated, the defs are
        // read only when the main pass reaches them.
        const size_t length = std::strlen(defs);
        std::unique_ptr<char[]> copy(new (std::nothrow) char[length + 1]);
        if (copy != nullptr) {
            std::memcpy(copy.get(), defs, length + 1);
            // The pre-pass sets m_defs_done when the defs closes. From then on, onElementOpen
            // skips the contents of every defs in the main pass, so gradients and rules are not
            // read twice.
            scanText(copy.get(), true);
        }
    }
    scanText(text, false);
}

// Alternates between text and tag state. Each '<' outside a tag ends a text run, and each '>'
// inside a tag ends a tag. The delimiter is overwritten with NUL so the run can be passed on as a
// C string.
void SSvgParser::scanText(char* s, bool untilDefsDone) {
    char* mark = s;
    bool inTag = false;
    while (*s != '\0') {
        if (!inTag && *s == '<') {
            *s = '\0';
            onText(mark);
            mark = ++s;
            inTag = true;
        } else if (inTag && *s == '>') {
            *s = '\0';
            splitTag(mark);
            mark = ++s;
            inTag = false;
        } else {
            ++s;
        }
        // Checked after every character so the pre-pass stops right at the closing of the first
        // defs, leaving the rest of the copy unscanned.
        if (untilDefsDone && m_defs_done) {
            return;
        }
    }
}

void SSvgParser::onText(char* text) {
    // onText does not check m_in_style; every non-blank text run reaches readStyleRules.
    const char* s = SkipSpace(text);
    if (*s != '\0') {
        readStyleRules(s);
    }
}

// Receives the tag without its angle brackets. For ` rect x="1" y='2'/` the name is "rect" and the
// pairs are (x, 1) and (y, 2). The '=' and both quotes become NULs, and the trailing '/' makes the
// tag self-closing, so the element is opened and then closed.
void SSvgParser::splitTag(char* s) {
    while (IsSpace(*s)) {
        ++s;
    }
    bool closing = false;
    if (*s == '/') {
        closing = true;
        ++s;
    }
    // Declarations, comments, CDATA sections and processing instructions.
    if (*s == '\0' || *s == '?' || *s == '!') {
        return;
    }
    const char* name = s;
    while (*s != '\0' && !IsSpace(*s)) {
        ++s;
    }
    if (*s != '\0') {
        *s++ = '\0';
    }
    bool selfClosing = false;
    if (!closing) {
        std::vector<Pair> attributes;
        // Attributes past MaxAttributes are not read.
        while (static_cast<int>(attributes.size()) < MaxAttributes) {
            while (IsSpace(*s)) {
                ++s;
            }
            if (*s == '\0') {
                break;
            }
            if (*s == '/') {
                selfClosing = true;
                break;
            }
            const char* attributeName = s;
            while (*s != '\0' && !IsSpace(*s) && *s != '=') {
                ++s;
            }
            if (*s != '\0') {
                *s++ = '\0';
            }
            // Anything between the name and the opening quote, such as "= ", is skipped. An
            // attribute whose value has no opening quote ends the reading of the tag's attributes.
            while (*s != '\0' && *s != '"' && *s != '\'') {
                ++s;
            }
            if (*s == '\0') {
                break;
            }
            const char quote = *s++;
            const char* value = s;
            while (*s != '\0' && *s != quote) {
                ++s;
            }
            if (*s != '\0') {
                *s++ = '\0';
            }
            attributes.emplace_back(attributeName, value);
        }
        onElementOpen(name, attributes);
    }
    // A closing tag never has its attributes read. A self-closing tag is opened and then closed,
    // so a self-closing group still pushes and pops in balance.
    if (closing || selfClosing) {
        onElementClose(name);
    }
}

bool SSvgParser::push() {
    // With the stack full (m_top at MaxDepth - 1, i.e. 127), nothing changes and the caller must
    // not pop.
    if (m_top >= MaxDepth - 1) {
        return false;
    }
    m_attributes[m_top + 1] = m_attributes[m_top];
    ++m_top;
    m_attributes[m_top].m_id[0] = '\0'; // an id names its own element, it is not inherited
    return true;
}

void SSvgParser::pop() {
    // Never goes below the root entry, so unbalanced closing tags cannot underflow the stack.
    if (m_top > 0) {
        --m_top;
    }
}

template <typename Reader> void SSvgParser::readShapeElement(Reader reader) {
    // With room on the stack, the shape's attributes go on a fresh entry that is dropped once the
    // shape is read. Its siblings therefore never see them.
    if (push()) {
        reader();
        pop();
        return;
    }
    // The stack is full: the shape borrows the entry of its group and gives it back unchanged.
    const SSvgAttributes saved = current();
    reader();
    current() = saved;
}

void SSvgParser::onElementOpen(const char* name, const std::vector<Pair>& attributes) {
    auto is = [name](const char* candidate) { return std::strcmp(name, candidate) == 0; };
    if (is("g")) {
        // A group past the stack's depth gets no entry of its own, so its attributes are not read.
        const bool pushed = !m_in_defs && push();
        m_group_pushed.push_back(pushed ? 1 : 0);
        if (pushed) {
            applyProperties(attributes);
        }
        return;
    }
    // Inside defs only gradients, stops and style elements are read; no shapes are drawn there.
    // Once the first defs has closed (possibly during the pre-pass), any later element seen while
    // m_in_defs is set is skipped.
    if (m_in_defs) {
        if (m_defs_done) {
            return;
        }
        if (is("linearGradient")) {
            readGradientElement(attributes, ESvgPaintType::LinearGradient);
        } else if (is("radialGradient")) {
            readGradientElement(attributes, ESvgPaintType::RadialGradient);
        } else if (is("stop")) {
            readStopElement(attributes);
        } else if (is("style")) {
            m_in_style = true;
        }
        return;
    }
    if (is("path")) {
        readShapeElement([&] { readPathElement(attributes); });
    } else if (is("rect")) {
        readShapeElement([&] { readRectElement(attributes); });
    } else if (is("circle")) {
        readShapeElement([&] { readCircleElement(attributes); });
    } else if (is("ellipse")) {
        readShapeElement([&] { readEllipseElement(attributes); });
    } else if (is("line")) {
        readShapeElement([&] { readLineElement(attributes); });
    } else if (is("polyline")) {
        readShapeElement([&] { readPointsElement(attributes, false); });
    } else if (is("polygon")) {
        readShapeElement([&] { readPointsElement(attributes, true); });
    } else if (is("linearGradient")) {
        readGradientElement(attributes, ESvgPaintType::LinearGradient);
    } else if (is("radialGradient")) {
        readGradientElement(attributes, ESvgPaintType::RadialGradient);
    } else if (is("stop")) {
        readStopElement(attributes);
    } else if (is("defs")) {
        m_in_defs = true;
    } else if (is("svg")) {
        readRootAttributes(attributes);
    } else if (is("style")) {
        m_in_style = true;
    }
}

void SSvgParser::onElementClose(const char* name) {
    if (std::strcmp(name, "g") == 0) {
        // Pop only what the opening pushed.
        if (!m_group_pushed.empty()) {
            const bool pushed = m_group_pushed.back() != 0;
            m_group_pushed.pop_back();
            if (pushed) {
                pop();
            }
        }
    } else if (std::strcmp(name, "defs") == 0) {
        // Closing any defs sets m_defs_done, so the contents of every later defs element are
        // skipped as well.
        m_in_defs = false;
        m_defs_done = true;
    } else if (std::strcmp(name, "style") == 0) {
        m_in_style = false;
    }
}

void SSvgParser::readRootAttributes(const std::vector<Pair>& attributes) {
    for (const auto& [name, value] : attributes) {
        // Presentation attributes of the svg element go to the current entry, which is the root
        // entry when svg is the outermost element.
        if (applyProperty(name, value)) {
            continue;
        }
        if (std::strcmp(name, "width") == 0) {
            m_document->m_width = coordinate(value, 0.0f, 0.0f);
        } else if (std::strcmp(name, "height") == 0) {
            m_document->m_height = coordinate(value, 0.0f, 0.0f);
        } else if (std::strcmp(name, "viewBox") == 0) {
            // Reads up to four numbers separated by spaces, commas or '%'. For example, "0 0 24
            // 24" gives a minimum of (0, 0) and a size of 24 by 24.
            float* const fields[4] = {&m_view_min_x, &m_view_min_y, &m_view_width, &m_view_height};
            const char* s = value;
            for (float* field : fields) {
                while (IsSpace(*s) || *s == ',' || *s == '%') {
                    ++s;
                }
                if (*s == '\0') {
                    // Fields already read keep their new values; the rest keep their previous
                    // ones.
                    return; // a short view box ends the reading of this element's attributes
                }
                std::string_view number;
                s = scanNumber(s, number);
                *field = readReal(number);
            }
        } else if (std::strcmp(name, "preserveAspectRatio") == 0) {
            // "none" sets type 0 and leaves the earlier x and y alignment as it was. "xMidYMid
            // slice" gives x 1, y 1 and type 2, and "xMaxYMin" gives 2, 0 and type 1.
            if (std::strstr(value, "none") != nullptr) {
                m_align_type = 0;
                continue;
            }
            if (std::strstr(value, "xMin") != nullptr) {
                m_align_x = 0;
            } else if (std::strstr(value, "xMid") != nullptr) {
                m_align_x = 1;
            } else if (std::strstr(value, "xMax") != nullptr) {
                m_align_x = 2;
            }
            // SVG 1.1 writes the vertical part with a capital Y ("xMidYMid"); the lower-case form is accepted too.
            auto has = [text = value](const char* upper, const char* lower) {
                return std::strstr(text, upper) != nullptr || std::strstr(text, lower) != nullptr;
            };
            if (has("YMin", "yMin")) {
                m_align_y = 0;
            } else if (has("YMid", "yMid")) {
                m_align_y = 1;
            } else if (has("YMax", "yMax")) {
                m_align_y = 2;
            }
            m_align_type = std::strstr(value, "slice") != nullptr ? 2 : 1;
        }
    }
}

} // namespace Orv
