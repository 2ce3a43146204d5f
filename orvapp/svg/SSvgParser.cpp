#include "orvapp/svg/SSvgParser.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace Orv {

namespace {

constexpr float Pi = 3.1415927f;
constexpr float Kappa = 0.5522848f; // control distance of a quarter circle of radius 1
constexpr int ClassNestingLimit = 32;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Where a number item starts in path data, points and transform arguments.
bool IsNumberStart(char c) {
    return IsDigit(c) || c == '+' || c == '-' || c == '.';
}

// What counts as a number item once split off (a lone e or E reads as 0).
bool IsNumberItem(char c) {
    return IsNumberStart(c) || c == 'e' || c == 'E';
}

const char* SkipSpace(const char* s) {
    while (IsSpace(*s)) {
        ++s;
    }
    return s;
}

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Copies at most `capacity` - 1 bytes of `text` (up to its NUL or `length`) and terminates the copy.
void CopyBounded(char* out, size_t capacity, const char* text, size_t length = std::numeric_limits<size_t>::max()) {
    size_t n = 0;
    while (n + 1 < capacity && n < length && text[n] != '\0') {
        out[n] = text[n];
        ++n;
    }
    out[n] = '\0';
}

// Non-finite values never leave the parser: NaN becomes 0 and infinities the largest float.
float Finite(float value) {
    if (std::isnan(value)) {
        return 0.0f;
    }
    return std::clamp(value, -FLT_MAX, FLT_MAX);
}

float Clamp01(float value) {
    return std::clamp(Finite(value), 0.0f, 1.0f);
}

void SetIdentity(float m[6]) {
    m[0] = 1.0f;
    m[1] = 0.0f;
    m[2] = 0.0f;
    m[3] = 1.0f;
    m[4] = 0.0f;
    m[5] = 0.0f;
}

void TransformPoint(const float m[6], float x, float y, float& outX, float& outY) {
    outX = x * m[0] + y * m[2] + m[4];
    outY = x * m[1] + y * m[3] + m[5];
}

void ExpandBounds(float bounds[4], const float other[4]) {
    bounds[0] = std::min(bounds[0], other[0]);
    bounds[1] = std::min(bounds[1], other[1]);
    bounds[2] = std::max(bounds[2], other[2]);
    bounds[3] = std::max(bounds[3], other[3]);
}

uint32_t PackRgb(int r, int g, int b) {
    return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A colour component: optional leading white space and sign, digits, an optional fraction (drawing programs
// write percentages such as 18.039216%), saturated to ±1e9. False without digits.
bool ReadComponent(const char*& s, double& value) {
    const char* p = SkipSpace(s);
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (!IsDigit(*p)) {
        return false;
    }
    double v = 0.0;
    while (IsDigit(*p)) {
        v = std::min(v * 10.0 + (*p - '0'), 1e9);
        ++p;
    }
    if (*p == '.' && IsDigit(p[1])) {
        ++p;
        double scale = 0.1;
        while (IsDigit(*p)) {
            v += (*p - '0') * scale;
            scale *= 0.1;
            ++p;
        }
    }
    value = negative ? -v : v;
    s = p;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Value readers

const char* SSvgParser::scanNumber(const char* text, std::string_view& number) {
    const char* s = text;
    if (*s == '+' || *s == '-') {
        ++s;
    }
    while (IsDigit(*s)) {
        ++s;
    }
    if (*s == '.') {
        ++s;
        while (IsDigit(*s)) {
            ++s;
        }
    }
    // "2em" and "3ex" are lengths, not exponents.
    if ((*s == 'e' || *s == 'E') && s[1] != 'm' && s[1] != 'x') {
        ++s;
        if (*s == '+' || *s == '-') {
            ++s;
        }
        while (IsDigit(*s)) {
            ++s;
        }
    }
    number = std::string_view(text, static_cast<size_t>(s - text));
    return s;
}

float SSvgParser::readReal(std::string_view number) {
    size_t i = 0;
    const size_t n = number.size();
    bool negative = false;
    if (i < n && (number[i] == '+' || number[i] == '-')) {
        negative = number[i] == '-';
        ++i;
    }
    // Each part saturates instead of overflowing: an integer part past the 64-bit range stays at its
    // maximum, fraction digits past the 18th are ignored, the exponent stops at ±100000.
    constexpr int64_t IntegerMax = std::numeric_limits<int64_t>::max();
    int64_t integer = 0;
    bool hasDigits = false;
    while (i < n && IsDigit(number[i])) {
        const int digit = number[i] - '0';
        integer = integer > (IntegerMax - digit) / 10 ? IntegerMax : integer * 10 + digit;
        hasDigits = true;
        ++i;
    }
    double value = static_cast<double>(integer);
    if (i < n && number[i] == '.') {
        ++i;
        int64_t fraction = 0;
        int fractionDigits = 0;
        while (i < n && IsDigit(number[i])) {
            if (fractionDigits < 18) {
                fraction = fraction * 10 + (number[i] - '0');
                ++fractionDigits;
            }
            hasDigits = true;
            ++i;
        }
        value += static_cast<double>(fraction) / std::pow(10.0, fractionDigits);
    }
    if (!hasDigits) {
        return 0.0f;
    }
    if (i < n && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (number[i] == '+' || number[i] == '-')) {
            negativeExponent = number[i] == '-';
            ++i;
        }
        int exponent = 0;
        while (i < n && IsDigit(number[i])) {
            exponent = std::min(exponent * 10 + (number[i] - '0'), 100000);
            ++i;
        }
        if (value != 0.0) {
            value *= std::pow(10.0, negativeExponent ? -exponent : exponent);
        }
    }
    if (negative) {
        value = -value;
    }
    if (std::isnan(value)) {
        return 0.0f;
    }
    return static_cast<float>(std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

uint32_t SSvgParser::readColor(const char* text) {
    const char* s = text;
    while (*s == ' ') {
        ++s;
    }
    if (*s == '#') {
        ++s;
        size_t count = 0;
        while (s[count] != '\0' && !IsSpace(s[count])) {
            ++count;
        }
        // The leading hexadecimal digits form the value; a stray character ends it.
        uint32_t value = 0;
        for (size_t i = 0; i < count && HexValue(s[i]) >= 0; ++i) {
            value = (value << 4) | static_cast<uint32_t>(HexValue(s[i]));
        }
        if (count == 6) {
            return PackRgb((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
        }
        if (count == 3) {
            const int r = (value >> 8) & 0xF;
            const int g = (value >> 4) & 0xF;
            const int b = value & 0xF;
            return PackRgb(r * 17, g * 17, b * 17);
        }
        return PackRgb(0, 0, 0);
    }
    if (StartsWith(s, "rgb(")) {
        const char* p = s + 4;
        double components[3] = {-1.0, -1.0, -1.0};
        bool percent = false;
        for (int i = 0; i < 3; ++i) {
            if (i > 0) {
                const char* separator = p;
                bool hasPercent = false;
                while (*p == '%' || *p == ',' || *p == ' ' || *p == '\t') {
                    hasPercent = hasPercent || *p == '%';
                    ++p;
                }
                if (p == separator) {
                    break;
                }
                if (i == 1) {
                    percent = hasPercent;
                }
            }
            if (!ReadComponent(p, components[i])) {
                break;
            }
        }
        int channels[3];
        for (int i = 0; i < 3; ++i) {
            const double value = std::trunc(percent ? components[i] * 255.0 / 100.0 : components[i]);
            // Each channel stays in its own byte.
            channels[i] = static_cast<int>(std::clamp(value, 0.0, 255.0));
        }
        return PackRgb(channels[0], channels[1], channels[2]);
    }
    struct NamedColor {
        const char* name;
        uint8_t r, g, b;
    };
    static constexpr NamedColor Names[] = {
        {"red", 255, 0, 0},      {"green", 0, 128, 0},     {"blue", 0, 0, 255}, {"yellow", 255, 255, 0},
        {"cyan", 0, 255, 255},   {"magenta", 255, 0, 255}, {"black", 0, 0, 0},  {"grey", 128, 128, 128},
        {"gray", 128, 128, 128}, {"white", 255, 255, 255},
    };
    for (const NamedColor& named : Names) {
        if (std::strcmp(s, named.name) == 0) {
            return PackRgb(named.r, named.g, named.b);
        }
    }
    return PackRgb(128, 128, 128);
}

void SSvgParser::readTransformList(const char* text, float matrix[6]) {
    enum class Function { Matrix, Translate, Scale, Rotate, SkewX, SkewY };
    struct Name {
        const char* text;
        Function function;
    };
    static constexpr Name Names[] = {{"matrix", Function::Matrix}, {"translate", Function::Translate},
                                     {"scale", Function::Scale},   {"rotate", Function::Rotate},
                                     {"skewX", Function::SkewX},   {"skewY", Function::SkewY}};
    SetIdentity(matrix);
    const char* s = text;
    while (*s != '\0') {
        const Name* match = nullptr;
        for (const Name& name : Names) {
            if (StartsWith(s, name.text)) {
                match = &name;
                break;
            }
        }
        if (match == nullptr) {
            ++s;
            continue;
        }
        const char* open = std::strchr(s, '(');
        const char* close = open != nullptr ? std::strchr(open + 1, ')') : nullptr;
        if (close == nullptr) {
            s += std::strlen(match->text); // no argument list: the name is passed over
            continue;
        }
        // Numbers past the most a function takes are dropped.
        float args[6] = {};
        int count = 0;
        for (const char* p = open + 1; p < close;) {
            if (IsNumberStart(*p)) {
                std::string_view number;
                p = scanNumber(p, number);
                if (count < 6) {
                    args[count++] = readReal(number);
                }
            } else {
                ++p;
            }
        }
        s = close;
        float t[6];
        SetIdentity(t);
        bool valid = count > 0;
        switch (match->function) {
        case Function::Matrix:
            valid = count == 6;
            std::copy(args, args + 6, t);
            break;
        case Function::Translate:
            t[4] = args[0];
            t[5] = count > 1 ? args[1] : 0.0f;
            break;
        case Function::Scale:
            t[0] = args[0];
            t[3] = count > 1 ? args[1] : args[0];
            break;
        case Function::Rotate: {
            const float angle = args[0] / 180.0f * Pi;
            const float c = std::cos(angle);
            const float sn = std::sin(angle);
            const float rotation[6] = {c, sn, -sn, c, 0.0f, 0.0f};
            if (count > 1) {
                const float cx = args[1];
                const float cy = count > 2 ? args[2] : 0.0f;
                const float to[6] = {1.0f, 0.0f, 0.0f, 1.0f, -cx, -cy};
                const float back[6] = {1.0f, 0.0f, 0.0f, 1.0f, cx, cy};
                Multiply(to, rotation, t);
                Multiply(t, back, t);
            } else {
                std::copy(rotation, rotation + 6, t);
            }
            break;
        }
        case Function::SkewX:
            t[2] = std::tan(args[0] / 180.0f * Pi);
            break;
        case Function::SkewY:
            t[1] = std::tan(args[0] / 180.0f * Pi);
            break;
        }
        if (valid) {
            // The function written first is applied last.
            Multiply(t, matrix, matrix);
        }
    }
    for (int i = 0; i < 6; ++i) {
        matrix[i] = Finite(matrix[i]);
    }
}

void SSvgParser::Multiply(const float first[6], const float second[6], float out[6]) {
    const float a = first[0] * second[0] + first[1] * second[2];
    const float b = first[0] * second[1] + first[1] * second[3];
    const float c = first[2] * second[0] + first[3] * second[2];
    const float d = first[2] * second[1] + first[3] * second[3];
    const float e = first[4] * second[0] + first[5] * second[2] + second[4];
    const float f = first[4] * second[1] + first[5] * second[3] + second[5];
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = d;
    out[4] = e;
    out[5] = f;
}

bool SSvgParser::Invert(const float m[6], float out[6]) {
    const double det = static_cast<double>(m[0]) * m[3] - static_cast<double>(m[2]) * m[1];
    if (!(std::fabs(det) >= 1e-6) || !std::isfinite(det)) {
        return false;
    }
    const double inverse = 1.0 / det;
    const double r[6] = {m[3] * inverse,
                         -m[1] * inverse,
                         -m[2] * inverse,
                         m[0] * inverse,
                         (static_cast<double>(m[2]) * m[5] - static_cast<double>(m[3]) * m[4]) * inverse,
                         (static_cast<double>(m[1]) * m[4] - static_cast<double>(m[0]) * m[5]) * inverse};
    for (int i = 0; i < 6; ++i) {
        out[i] =
            Finite(static_cast<float>(std::clamp(r[i], -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX))));
    }
    return true;
}

void SSvgParser::CubicBounds(const float* p, float bounds[4]) {
    bounds[0] = std::min(p[0], p[6]);
    bounds[1] = std::min(p[1], p[7]);
    bounds[2] = std::max(p[0], p[6]);
    bounds[3] = std::max(p[1], p[7]);
    const bool inside = p[2] >= bounds[0] && p[2] <= bounds[2] && p[3] >= bounds[1] && p[3] <= bounds[3] &&
                        p[4] >= bounds[0] && p[4] <= bounds[2] && p[5] >= bounds[1] && p[5] <= bounds[3];
    if (inside) {
        return;
    }
    for (int axis = 0; axis < 2; ++axis) {
        const double p0 = p[axis];
        const double p1 = p[2 + axis];
        const double p2 = p[4 + axis];
        const double p3 = p[6 + axis];
        const double a = -3.0 * p0 + 9.0 * p1 - 9.0 * p2 + 3.0 * p3;
        const double b = 6.0 * p0 - 12.0 * p1 + 6.0 * p2;
        const double c = 3.0 * p1 - 3.0 * p0;
        double roots[2];
        int count = 0;
        if (std::fabs(a) < 1e-12) {
            if (std::fabs(b) > 1e-12) {
                roots[count++] = -c / b;
            }
        } else {
            const double discriminant = b * b - 4.0 * a * c;
            if (discriminant > 1e-12) {
                const double root = std::sqrt(discriminant);
                roots[count++] = (-b + root) / (2.0 * a);
                roots[count++] = (-b - root) / (2.0 * a);
            }
        }
        for (int i = 0; i < count; ++i) {
            const double t = roots[i];
            if (t > 1e-12 && t < 1.0 - 1e-12) {
                const double u = 1.0 - t;
                const double v = u * u * u * p0 + 3.0 * u * u * t * p1 + 3.0 * u * t * t * p2 + t * t * t * p3;
                const float value = Finite(
                    static_cast<float>(std::clamp(v, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX))));
                bounds[axis] = std::min(bounds[axis], value);
                bounds[2 + axis] = std::max(bounds[2 + axis], value);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Document and markup

SSvgParser::SSvgParser(float dpi) : m_dpi(dpi) {
    // Icons are drawn white and tinted by their users; nothing is stroked unless asked.
    m_attributes[0].m_fill_color = PackRgb(255, 255, 255);
    m_attributes[0].m_stroke_color = PackRgb(0, 0, 0);
}

SSvgParser::~SSvgParser() {
    freePendingPaths();
    FreeDocument(m_document);
}

SSvgDocument* SSvgParser::ReadDocument(char* text, const char* units, float dpi) {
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
        parser->fitToViewBox(units != nullptr ? units : "px");
    } catch (const std::bad_alloc&) {
        return nullptr; // the parser frees the partial document
    }
    SSvgDocument* document = parser->m_document;
    parser->m_document = nullptr;
    return document;
}

void SSvgParser::FreeDocument(SSvgDocument* document) {
    if (document == nullptr) {
        return;
    }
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
        const size_t length = std::strlen(defs);
        std::unique_ptr<char[]> copy(new (std::nothrow) char[length + 1]);
        if (copy != nullptr) {
            std::memcpy(copy.get(), defs, length + 1);
            scanText(copy.get(), true);
        }
    }
    scanText(text, false);
}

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
        if (untilDefsDone && m_defs_done) {
            return;
        }
    }
}

void SSvgParser::onText(char* text) {
    const char* s = SkipSpace(text);
    if (*s != '\0') {
        readStyleRules(s);
    }
}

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
    if (closing || selfClosing) {
        onElementClose(name);
    }
}

bool SSvgParser::push() {
    if (m_top >= MaxDepth - 1) {
        return false;
    }
    m_attributes[m_top + 1] = m_attributes[m_top];
    ++m_top;
    m_attributes[m_top].m_id[0] = '\0'; // an id names its own element, it is not inherited
    return true;
}

void SSvgParser::pop() {
    if (m_top > 0) {
        --m_top;
    }
}

template <typename Reader> void SSvgParser::readShapeElement(Reader reader) {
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
        m_in_defs = false;
        m_defs_done = true;
    } else if (std::strcmp(name, "style") == 0) {
        m_in_style = false;
    }
}

void SSvgParser::readRootAttributes(const std::vector<Pair>& attributes) {
    for (const auto& [name, value] : attributes) {
        if (applyProperty(name, value)) {
            continue;
        }
        if (std::strcmp(name, "width") == 0) {
            m_document->m_width = coordinate(value, 0.0f, 0.0f);
        } else if (std::strcmp(name, "height") == 0) {
            m_document->m_height = coordinate(value, 0.0f, 0.0f);
        } else if (std::strcmp(name, "viewBox") == 0) {
            float* const fields[4] = {&m_view_min_x, &m_view_min_y, &m_view_width, &m_view_height};
            const char* s = value;
            for (float* field : fields) {
                while (IsSpace(*s) || *s == ',' || *s == '%') {
                    ++s;
                }
                if (*s == '\0') {
                    return; // a short view box ends the reading of this element's attributes
                }
                std::string_view number;
                s = scanNumber(s, number);
                *field = readReal(number);
            }
        } else if (std::strcmp(name, "preserveAspectRatio") == 0) {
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

// ---------------------------------------------------------------------------------------------------------
// Properties, class rules, units

void SSvgParser::applyProperties(const std::vector<Pair>& attributes) {
    for (const auto& [name, value] : attributes) {
        if (std::strcmp(name, "style") == 0) {
            applyDeclarations(value);
        } else {
            applyProperty(name, value);
        }
    }
}

void SSvgParser::applyDeclarations(const char* text) {
    const char* s = text;
    while (*s != '\0') {
        const char* start = s;
        while (*s != '\0' && *s != ';') {
            ++s;
        }
        const char* end = s;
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
        const char* value = colon < end ? colon + 1 : end;
        while (value < end && IsSpace(*value)) {
            ++value;
        }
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

ESvgUnits ReadUnits(const char* s) {
    struct Unit {
        const char* text;
        ESvgUnits units;
    };
    static constexpr Unit Units[] = {{"px", ESvgUnits::Px},     {"pt", ESvgUnits::Pt}, {"pc", ESvgUnits::Pc},
                                     {"mm", ESvgUnits::Mm},     {"cm", ESvgUnits::Cm}, {"in", ESvgUnits::In},
                                     {"%", ESvgUnits::Percent}, {"em", ESvgUnits::Em}, {"ex", ESvgUnits::Ex}};
    for (const Unit& unit : Units) {
        if (StartsWith(s, unit.text)) {
            return unit.units;
        }
    }
    return ESvgUnits::User;
}

} // namespace

bool SSvgParser::applyProperty(const char* name, const char* value) {
    SSvgAttributes& a = current();
    auto is = [name](const char* candidate) { return std::strcmp(name, candidate) == 0; };
    if (is("style")) {
        applyDeclarations(value);
    } else if (is("display")) {
        if (std::strcmp(value, "none") == 0) {
            a.m_visible = 0;
        }
    } else if (is("fill") || is("stroke")) {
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
        a.m_miter_limit = std::max(ReadNumber(value), 0.0f);
    } else if (is("fill-rule")) {
        a.m_fill_rule = std::strcmp(value, "evenodd") == 0 ? 1 : 0;
    } else if (is("font-size")) {
        a.m_font_size = coordinate(value, 0.0f, diagonal());
    } else if (is("transform")) {
        float matrix[6];
        readTransformList(value, matrix);
        Multiply(matrix, a.m_transform, a.m_transform); // the element's own transform applies first
        for (float& v : a.m_transform) {
            v = Finite(v);
        }
    } else if (is("stop-color")) {
        a.m_stop_color = readColor(value);
    } else if (is("stop-opacity")) {
        a.m_stop_opacity = Clamp01(ReadNumber(value));
    } else if (is("offset")) {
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
        ++m_class_pass;
    }
    ++m_class_depth;
    for (size_t i = m_rules.size(); i-- > 0;) {
        SSvgStyleRule& rule = m_rules[i];
        if (rule.m_applied_pass == m_class_pass || !rule.m_has_declarations ||
            std::strcmp(rule.m_selector.c_str() + 1, value) != 0) {
            continue;
        }
        rule.m_applied_pass = m_class_pass;
        applyDeclarations(rule.m_declarations.c_str());
    }
    --m_class_depth;
}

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
    return Finite(std::sqrt(m_view_width * m_view_width + m_view_height * m_view_height) / 1.4142135f);
}

// ---------------------------------------------------------------------------------------------------------
// Point buffer, sub-paths and shapes

namespace {

void FreeShape(SSvgShape* shape) {
    SSvgPath* path = shape->m_paths;
    while (path != nullptr) {
        SSvgPath* next = path->m_next;
        delete[] path->m_points;
        delete path;
        path = next;
    }
    for (SSvgPaint* paint : {&shape->m_fill, &shape->m_stroke}) {
        if (paint->m_gradient != nullptr) {
            delete[] paint->m_gradient->m_stops;
            delete paint->m_gradient;
        }
    }
    delete shape;
}

struct ShapeDeleter {
    void operator()(SSvgShape* shape) const { FreeShape(shape); }
};

// Bounds of the cubic segments of a point list (1 + 3 × segments points), each point first mapped
// through `matrix` when one is given.
void SegmentBounds(const float* points, int count, const float* matrix, float bounds[4]) {
    bool first = true;
    for (int i = 0; i + 3 < count; i += 3) {
        float segment[8];
        for (int k = 0; k < 4; ++k) {
            const float x = points[(i + k) * 2];
            const float y = points[(i + k) * 2 + 1];
            if (matrix != nullptr) {
                TransformPoint(matrix, x, y, segment[k * 2], segment[k * 2 + 1]);
            } else {
                segment[k * 2] = x;
                segment[k * 2 + 1] = y;
            }
        }
        float b[4];
        SSvgParser::CubicBounds(segment, b);
        if (first) {
            std::copy(b, b + 4, bounds);
            first = false;
        } else {
            ExpandBounds(bounds, b);
        }
    }
    if (first) {
        std::fill(bounds, bounds + 4, 0.0f);
    }
}

} // namespace

void SSvgParser::appendPoint(float x, float y) {
    if (m_points.capacity() == 0) {
        m_points.reserve(16); // 8 points, then doubling
    }
    m_points.push_back(x);
    m_points.push_back(y);
}

void SSvgParser::setStart(float x, float y) {
    if (m_points.empty()) {
        appendPoint(x, y);
        return;
    }
    m_points[m_points.size() - 2] = x;
    m_points[m_points.size() - 1] = y;
}

void SSvgParser::appendLine(float x, float y) {
    if (m_points.empty()) {
        return;
    }
    const float px = m_points[m_points.size() - 2];
    const float py = m_points[m_points.size() - 1];
    const float dx = x - px;
    const float dy = y - py;
    appendPoint(px + dx / 3.0f, py + dy / 3.0f);
    appendPoint(x - dx / 3.0f, y - dy / 3.0f);
    appendPoint(x, y);
}

void SSvgParser::appendCubic(float x1, float y1, float x2, float y2, float x, float y) {
    // Like a line, a curve needs a start point: without one, a path would hold a point count other than
    // 1 + 3 × segments.
    if (m_points.empty()) {
        return;
    }
    appendPoint(x1, y1);
    appendPoint(x2, y2);
    appendPoint(x, y);
}

void SSvgParser::commitSubpath(bool closed) {
    if (m_points.size() / 2 < 4) {
        return;
    }
    if (closed) {
        appendLine(m_points[0], m_points[1]);
    }
    const int count = static_cast<int>(m_points.size() / 2);
    std::unique_ptr<SSvgPath> path(new SSvgPath());
    path->m_points = new float[static_cast<size_t>(count) * 2];
    const float* matrix = current().m_transform;
    for (int i = 0; i < count; ++i) {
        float x;
        float y;
        TransformPoint(matrix, m_points[i * 2], m_points[i * 2 + 1], x, y);
        path->m_points[i * 2] = Finite(x);
        path->m_points[i * 2 + 1] = Finite(y);
    }
    path->m_point_count = count;
    path->m_closed = closed ? 1 : 0;
    SegmentBounds(path->m_points, count, nullptr, path->m_bounds);
    path->m_next = m_pending_paths;
    m_pending_paths = path.release();
}

void SSvgParser::commitShape() {
    if (m_pending_paths == nullptr) {
        return;
    }
    SSvgAttributes& a = current();
    std::unique_ptr<SSvgShape, ShapeDeleter> shape(new SSvgShape());
    CopyBounded(shape->m_id, sizeof shape->m_id, a.m_id);
    const float* t = a.m_transform;
    const float scale = Finite((std::sqrt(t[0] * t[0] + t[2] * t[2]) + std::sqrt(t[1] * t[1] + t[3] * t[3])) / 2.0f);
    shape->m_opacity = a.m_opacity;
    shape->m_line_join = static_cast<ESvgLineJoin>(a.m_line_join);
    shape->m_line_cap = static_cast<ESvgLineCap>(a.m_line_cap);
    shape->m_miter_limit = a.m_miter_limit;
    shape->m_fill_rule = static_cast<ESvgFillRule>(a.m_fill_rule);
    shape->m_dash_count = static_cast<uint8_t>(std::clamp(a.m_dash_count, 0, 8));
    shape->m_stroke_width = Finite(a.m_stroke_width * scale);
    shape->m_dash_offset = Finite(a.m_dash_offset * scale);
    for (int i = 0; i < shape->m_dash_count; ++i) {
        shape->m_dash_array[i] = Finite(a.m_dash_array[i] * scale);
    }
    shape->m_paths = m_pending_paths;
    m_pending_paths = nullptr;
    std::copy(shape->m_paths->m_bounds, shape->m_paths->m_bounds + 4, shape->m_bounds);
    for (const SSvgPath* path = shape->m_paths->m_next; path != nullptr; path = path->m_next) {
        ExpandBounds(shape->m_bounds, path->m_bounds);
    }
    makePaint(shape->m_fill, a.m_fill_kind, a.m_fill_color, a.m_fill_opacity, a.m_fill_gradient, *shape);
    makePaint(shape->m_stroke, a.m_stroke_kind, a.m_stroke_color, a.m_stroke_opacity, a.m_stroke_gradient, *shape);
    shape->m_flags = a.m_visible != 0 ? SSvgShape::VisibleFlag : 0;

    SSvgShape* appended = shape.release();
    if (m_last_shape == nullptr) {
        m_document->m_shapes = appended;
    } else {
        m_last_shape->m_next = appended;
    }
    m_last_shape = appended;
}

void SSvgParser::makePaint(SSvgPaint& paint, uint8_t kind, uint32_t color, float opacity, const char* gradientId,
                           const SSvgShape& shape) {
    paint.m_type = ESvgPaintType::None;
    if (kind == SSvgAttributes::Color) {
        paint.m_type = ESvgPaintType::Color;
        const uint32_t alpha = static_cast<uint32_t>(Clamp01(opacity) * 255.0f);
        paint.m_color = (color & 0x00FFFFFFu) | (alpha << 24);
        return;
    }
    if (kind != SSvgAttributes::Gradient) {
        return;
    }
    // The gradient's box is measured in the element's own coordinates.
    SSvgAttributes& a = current();
    float inverse[6];
    if (!Invert(a.m_transform, inverse)) {
        SetIdentity(a.m_transform);
        SetIdentity(inverse);
    }
    float local[4] = {};
    bool first = true;
    for (const SSvgPath* path = shape.m_paths; path != nullptr; path = path->m_next) {
        float b[4];
        SegmentBounds(path->m_points, path->m_point_count, inverse, b);
        if (first) {
            std::copy(b, b + 4, local);
            first = false;
        } else {
            ExpandBounds(local, b);
        }
    }
    ESvgPaintType type = ESvgPaintType::None;
    paint.m_gradient = resolveGradient(gradientId, local, type);
    paint.m_type = paint.m_gradient != nullptr ? type : ESvgPaintType::None;
}

// ---------------------------------------------------------------------------------------------------------
// Gradients

SSvgGradientData* SSvgParser::findGradient(const char* id) {
    if (id == nullptr || *id == '\0') {
        return nullptr;
    }
    for (size_t i = m_gradients.size(); i-- > 0;) {
        if (std::strcmp(m_gradients[i].m_id, id) == 0) {
            return &m_gradients[i];
        }
    }
    return nullptr;
}

SSvgGradient* SSvgParser::resolveGradient(const char* id, const float local[4], ESvgPaintType& type) {
    const SSvgGradientData* data = findGradient(id);
    if (data == nullptr) {
        return nullptr;
    }
    // The stops come from the first definition that has any along the xlink:href chain. A chain longer
    // than the list of definitions has returned to one already visited: it ends without stops.
    const SSvgGradientData* source = data;
    size_t steps = 0;
    while (source->m_stops.empty()) {
        if (++steps > m_gradients.size()) {
            return nullptr;
        }
        source = findGradient(source->m_ref);
        if (source == nullptr) {
            return nullptr;
        }
    }

    float ox;
    float oy;
    float w;
    float h;
    if (data->m_units == SSvgGradientData::ObjectBoundingBox) {
        ox = local[0];
        oy = local[1];
        w = local[2] - local[0];
        h = local[3] - local[1];
    } else {
        ox = m_view_min_x;
        oy = m_view_min_y;
        w = m_view_width;
        h = m_view_height;
    }
    const float sl = Finite(std::sqrt(w * w + h * h) / 1.4142135f);

    std::unique_ptr<SSvgGradient> gradient(new SSvgGradient());
    float* t = gradient->m_transform;
    if (data->m_type == ESvgPaintType::LinearGradient) {
        const float x1 = toPixels(data->m_slots[0], ox, w);
        const float y1 = toPixels(data->m_slots[1], oy, h);
        const float x2 = toPixels(data->m_slots[2], ox, w);
        const float y2 = toPixels(data->m_slots[3], oy, h);
        const float dx = x2 - x1;
        const float dy = y2 - y1;
        const float m[6] = {dy, -dx, dx, dy, x1, y1};
        std::copy(m, m + 6, t);
    } else {
        const float r = toPixels(data->m_slots[2], 0.0f, sl);
        const float cx = toPixels(data->m_slots[0], ox, w);
        const float cy = toPixels(data->m_slots[1], oy, h);
        const float fx = toPixels(data->m_slots[3], ox, w);
        const float fy = toPixels(data->m_slots[4], oy, h);
        const float m[6] = {r, 0.0f, 0.0f, r, cx, cy};
        std::copy(m, m + 6, t);
        gradient->m_focal_x = r != 0.0f ? Finite(fx / r) : 0.0f;
        gradient->m_focal_y = r != 0.0f ? Finite(fy / r) : 0.0f;
    }
    Multiply(t, data->m_transform, t);
    Multiply(t, current().m_transform, t);
    for (int i = 0; i < 6; ++i) {
        t[i] = Finite(t[i]);
    }
    gradient->m_spread = data->m_spread;
    gradient->m_stop_count = static_cast<int>(source->m_stops.size());
    gradient->m_stops = new SSvgGradientStop[source->m_stops.size()];
    std::copy(source->m_stops.begin(), source->m_stops.end(), gradient->m_stops);
    type = data->m_type;
    return gradient.release();
}

void SSvgParser::readGradientElement(const std::vector<Pair>& attributes, ESvgPaintType type) {
    SSvgGradientData data;
    data.m_type = type;
    data.m_units = SSvgGradientData::ObjectBoundingBox;
    if (type == ESvgPaintType::LinearGradient) {
        data.m_slots[0] = {0.0f, ESvgUnits::Percent};   // x1
        data.m_slots[1] = {0.0f, ESvgUnits::Percent};   // y1
        data.m_slots[2] = {100.0f, ESvgUnits::Percent}; // x2
        data.m_slots[3] = {0.0f, ESvgUnits::Percent};   // y2
    } else {
        data.m_slots[0] = {50.0f, ESvgUnits::Percent}; // cx
        data.m_slots[1] = {50.0f, ESvgUnits::Percent}; // cy
        data.m_slots[2] = {50.0f, ESvgUnits::Percent}; // r
        data.m_slots[3] = {0.0f, ESvgUnits::User};     // fx
        data.m_slots[4] = {0.0f, ESvgUnits::User};     // fy
    }
    struct Slot {
        const char* name;
        int index;
    };
    static constexpr Slot Slots[] = {{"cx", 0}, {"cy", 1}, {"r", 2},  {"fx", 3}, {"fy", 4},
                                     {"x1", 0}, {"y1", 1}, {"x2", 2}, {"y2", 3}};
    for (const auto& [name, value] : attributes) {
        if (std::strcmp(name, "id") == 0) {
            CopyBounded(data.m_id, sizeof data.m_id, value);
            continue;
        }
        // A gradient has no entry of its own: its presentation attributes change its surroundings' entry.
        if (applyProperty(name, value)) {
            continue;
        }
        if (std::strcmp(name, "gradientUnits") == 0) {
            data.m_units = std::strcmp(value, "objectBoundingBox") == 0 ? SSvgGradientData::ObjectBoundingBox
                                                                        : SSvgGradientData::UserSpace;
        } else if (std::strcmp(name, "gradientTransform") == 0) {
            readTransformList(value, data.m_transform);
        } else if (std::strcmp(name, "spreadMethod") == 0) {
            if (std::strcmp(value, "pad") == 0) {
                data.m_spread = ESvgSpread::Pad;
            } else if (std::strcmp(value, "reflect") == 0) {
                data.m_spread = ESvgSpread::Reflect;
            } else if (std::strcmp(value, "repeat") == 0) {
                data.m_spread = ESvgSpread::Repeat;
            }
        } else if (std::strcmp(name, "xlink:href") == 0) {
            CopyBounded(data.m_ref, 63, value[0] != '\0' ? value + 1 : value);
        } else {
            for (const Slot& slot : Slots) {
                if (std::strcmp(name, slot.name) == 0) {
                    readCoordinate(value, data.m_slots[slot.index]);
                    break;
                }
            }
        }
    }
    m_gradients.push_back(std::move(data));
}

void SSvgParser::readStopElement(const std::vector<Pair>& attributes) {
    SSvgAttributes& a = current();
    a.m_stop_offset = 0.0f;
    a.m_stop_color = PackRgb(0, 0, 0);
    a.m_stop_opacity = 1.0f;
    for (const auto& [name, value] : attributes) {
        applyProperty(name, value);
    }
    if (m_gradients.empty()) {
        return;
    }
    SSvgGradientStop stop;
    stop.m_color = (current().m_stop_color & 0x00FFFFFFu) |
                   (static_cast<uint32_t>(Clamp01(current().m_stop_opacity) * 255.0f) << 24);
    stop.m_offset = current().m_stop_offset;
    // Before the first stop with a greater offset: equal offsets keep document order.
    std::vector<SSvgGradientStop>& stops = m_gradients.back().m_stops;
    const auto at = std::upper_bound(stops.begin(), stops.end(), stop.m_offset,
                                     [](float offset, const SSvgGradientStop& s) { return offset < s.m_offset; });
    stops.insert(at, stop);
}

// ---------------------------------------------------------------------------------------------------------
// Path data and basic shapes

namespace {

// Numbers a path command takes; 0 for Z and for letters that are no command.
int ArgumentCount(char command) {
    switch (command) {
    case 'A':
    case 'a':
        return 7;
    case 'C':
    case 'c':
        return 6;
    case 'Q':
    case 'q':
    case 'S':
    case 's':
        return 4;
    case 'L':
    case 'l':
    case 'M':
    case 'm':
    case 'T':
    case 't':
        return 2;
    case 'H':
    case 'h':
    case 'V':
    case 'v':
        return 1;
    default:
        return 0;
    }
}

// The signed angle from vector (ux, uy) to (vx, vy).
float VectorAngle(float ux, float uy, float vx, float vy) {
    const float r = (ux * vx + uy * vy) / (std::sqrt(ux * ux + uy * uy) * std::sqrt(vx * vx + vy * vy));
    const float angle = std::acos(std::clamp(r, -1.0f, 1.0f));
    return ux * vy < uy * vx ? -angle : angle;
}

// Splits the next item off path data or a points list: a number text, or one other character. Returns
// the position after it. Where an arc flag is due, a 0 or 1 is an item of its own: SVG 1.1's path grammar
// lets flags stand without separators ("a7 7 0 100 14" is 7, 7, 0, 1, 0, 0, 14), as minified icons write them.
const char* NextItem(const char* s, std::string_view& item, bool flagDue = false) {
    while (IsSpace(*s) || *s == ',') {
        ++s;
    }
    if (*s == '\0') {
        item = {};
        return s;
    }
    if (flagDue && (*s == '0' || *s == '1')) {
        item = std::string_view(s, 1);
        return s + 1;
    }
    if (IsNumberStart(*s)) {
        return SSvgParser::scanNumber(s, item);
    }
    item = std::string_view(s, 1);
    return s + 1;
}

} // namespace

void SSvgParser::arcToCubics(float& cpx, float& cpy, const float* args, bool relative) {
    // SVG 1.1 implementation notes F.6.5: endpoint to centre parameterisation.
    float rx = std::fabs(args[0]);
    float ry = std::fabs(args[1]);
    const float rotation = args[2] / 180.0f * Pi;
    const bool largeArc = std::fabs(args[3]) > 1e-6f;
    const bool sweep = std::fabs(args[4]) > 1e-6f;
    const float x1 = cpx;
    const float y1 = cpy;
    const float x2 = relative ? cpx + args[5] : args[5];
    const float y2 = relative ? cpy + args[6] : args[6];
    cpx = x2;
    cpy = y2;

    const float dx = x1 - x2;
    const float dy = y1 - y2;
    if (std::sqrt(dx * dx + dy * dy) < 1e-6f || rx < 1e-6f || ry < 1e-6f) {
        appendLine(x2, y2);
        return;
    }
    const float sinR = std::sin(rotation);
    const float cosR = std::cos(rotation);
    const float x1p = cosR * dx / 2.0f + sinR * dy / 2.0f;
    const float y1p = -sinR * dx / 2.0f + cosR * dy / 2.0f;
    const float lambda = x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry);
    if (lambda > 1.0f) {
        const float grow = std::sqrt(lambda);
        rx *= grow;
        ry *= grow;
    }
    float sa = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    if (sa < 0.0f) {
        sa = 0.0f;
    }
    const float sb = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    float s = sb > 0.0f ? std::sqrt(sa / sb) : 0.0f;
    if (largeArc == sweep) {
        s = -s;
    }
    const float cxp = s * rx * y1p / ry;
    const float cyp = -s * ry * x1p / rx;
    const float cx = (x1 + x2) / 2.0f + cosR * cxp - sinR * cyp;
    const float cy = (y1 + y2) / 2.0f + sinR * cxp + cosR * cyp;
    const float ux = (x1p - cxp) / rx;
    const float uy = (y1p - cyp) / ry;
    const float vx = (-x1p - cxp) / rx;
    const float vy = (-y1p - cyp) / ry;
    const float start = VectorAngle(1.0f, 0.0f, ux, uy);
    float delta = VectorAngle(ux, uy, vx, vy);
    if (sweep && delta < 0.0f) {
        delta += 6.2831855f;
    } else if (!sweep && delta > 0.0f) {
        delta -= 6.2831855f;
    }
    // Overflowing radii or degenerate vectors: the arc falls back to its chord.
    if (!std::isfinite(start) || !std::isfinite(delta) || !std::isfinite(cx) || !std::isfinite(cy) ||
        !std::isfinite(rx) || !std::isfinite(ry)) {
        appendLine(x2, y2);
        return;
    }
    const int segments = static_cast<int>(std::fabs(delta) / 1.5707964f + 1.0f);
    const float half = delta / static_cast<float>(segments) / 2.0f;
    float kappa = std::fabs(half) > 1e-7f ? std::fabs(1.3333334f * (1.0f - std::cos(half)) / std::sin(half)) : 0.0f;
    if (delta < 0.0f) {
        kappa = -kappa;
    }
    const float t[6] = {cosR, sinR, -sinR, cosR, cx, cy};
    float previousX = 0.0f;
    float previousY = 0.0f;
    float previousTx = 0.0f;
    float previousTy = 0.0f;
    for (int i = 0; i <= segments; ++i) {
        const float angle = start + delta * static_cast<float>(i) / static_cast<float>(segments);
        const float ca = std::cos(angle);
        const float sa2 = std::sin(angle);
        float x;
        float y;
        TransformPoint(t, rx * ca, ry * sa2, x, y);
        const float lx = -rx * sa2 * kappa;
        const float ly = ry * ca * kappa;
        const float tx = lx * t[0] + ly * t[2];
        const float ty = lx * t[1] + ly * t[3];
        if (i > 0) {
            appendCubic(previousX + previousTx, previousY + previousTy, x - tx, y - ty, x, y);
        }
        previousX = x;
        previousY = y;
        previousTx = tx;
        previousTy = ty;
    }
}

void SSvgParser::readPathElement(const std::vector<Pair>& attributes) {
    // Presentation attributes take effect before the path data is read, whatever their order.
    const char* data = nullptr;
    for (const Pair& pair : attributes) {
        if (std::strcmp(pair.first, "d") == 0) {
            data = pair.second;
        } else {
            applyProperty(pair.first, pair.second); // "style" included
        }
    }
    if (data != nullptr) {
        resetPoints();
        float cx = 0.0f;
        float cy = 0.0f;
        float qx = 0.0f;
        float qy = 0.0f;
        char command = 0;
        float args[10];
        int collected = 0;
        int needed = 0;
        const char* s = data;
        while (true) {
            std::string_view item;
            const bool flagDue = (command == 'A' || command == 'a') && (collected == 3 || collected == 4);
            s = NextItem(s, item, flagDue);
            if (item.empty()) {
                break;
            }
            if (IsNumberItem(item[0])) {
                if (collected < 10) {
                    args[collected++] = readReal(item);
                }
                if (collected >= needed) {
                    const bool relative = command >= 'a' && command <= 'z';
                    const float ox = relative ? cx : 0.0f;
                    const float oy = relative ? cy : 0.0f;
                    switch (command) {
                    case 'M':
                    case 'm':
                        cx = ox + args[0];
                        cy = oy + args[1];
                        setStart(cx, cy);
                        command = relative ? 'l' : 'L'; // further pairs draw lines
                        qx = cx;
                        qy = cy;
                        break;
                    case 'L':
                    case 'l':
                        cx = ox + args[0];
                        cy = oy + args[1];
                        appendLine(cx, cy);
                        qx = cx;
                        qy = cy;
                        break;
                    case 'H':
                    case 'h':
                        cx = ox + args[0];
                        appendLine(cx, cy);
                        qx = cx;
                        qy = cy;
                        break;
                    case 'V':
                    case 'v':
                        cy = oy + args[0];
                        appendLine(cx, cy);
                        qx = cx;
                        qy = cy;
                        break;
                    case 'C':
                    case 'c': {
                        const float x2 = ox + args[2];
                        const float y2 = oy + args[3];
                        const float x = ox + args[4];
                        const float y = oy + args[5];
                        appendCubic(ox + args[0], oy + args[1], x2, y2, x, y);
                        qx = x2;
                        qy = y2;
                        cx = x;
                        cy = y;
                        break;
                    }
                    case 'S':
                    case 's': {
                        const float x2 = ox + args[0];
                        const float y2 = oy + args[1];
                        const float x = ox + args[2];
                        const float y = oy + args[3];
                        appendCubic(2.0f * cx - qx, 2.0f * cy - qy, x2, y2, x, y);
                        qx = x2;
                        qy = y2;
                        cx = x;
                        cy = y;
                        break;
                    }
                    case 'Q':
                    case 'q':
                    case 'T':
                    case 't': {
                        const bool smooth = command == 'T' || command == 't';
                        const float x1 = smooth ? 2.0f * cx - qx : ox + args[0];
                        const float y1 = smooth ? 2.0f * cy - qy : oy + args[1];
                        const float x = ox + args[smooth ? 0 : 2];
                        const float y = oy + args[smooth ? 1 : 3];
                        constexpr float TwoThirds = 0.6666667f;
                        appendCubic(cx + TwoThirds * (x1 - cx), cy + TwoThirds * (y1 - cy), x + TwoThirds * (x1 - x),
                                    y + TwoThirds * (y1 - y), x, y);
                        qx = x1;
                        qy = y1;
                        cx = x;
                        cy = y;
                        break;
                    }
                    case 'A':
                    case 'a':
                        arcToCubics(cx, cy, args, relative);
                        qx = cx;
                        qy = cy;
                        break;
                    default:
                        break; // numbers with no command to take them are dropped
                    }
                    collected = 0;
                }
                continue;
            }
            command = item[0];
            needed = ArgumentCount(command);
            if (command == 'M' || command == 'm') {
                if (!m_points.empty()) {
                    commitSubpath(false);
                }
                resetPoints();
                collected = 0;
            } else if (command == 'Z' || command == 'z') {
                if (!m_points.empty()) {
                    cx = m_points[0];
                    cy = m_points[1];
                    qx = cx;
                    qy = cy;
                    commitSubpath(true);
                }
                resetPoints();
                setStart(cx, cy);
                collected = 0;
            }
        }
        if (!m_points.empty()) {
            commitSubpath(false);
        }
    }
    commitShape();
}

void SSvgParser::readRectElement(const std::vector<Pair>& attributes) {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    float rx = -1.0f; // not given
    float ry = -1.0f;
    for (const auto& [name, value] : attributes) {
        if (applyProperty(name, value)) {
            continue;
        }
        if (std::strcmp(name, "x") == 0) {
            x = coordinate(value, m_view_min_x, m_view_width);
        } else if (std::strcmp(name, "y") == 0) {
            y = coordinate(value, m_view_min_y, m_view_height);
        } else if (std::strcmp(name, "width") == 0) {
            w = coordinate(value, 0.0f, m_view_width);
        } else if (std::strcmp(name, "height") == 0) {
            h = coordinate(value, 0.0f, m_view_height);
        } else if (std::strcmp(name, "rx") == 0) {
            rx = std::fabs(coordinate(value, 0.0f, m_view_width));
        } else if (std::strcmp(name, "ry") == 0) {
            ry = std::fabs(coordinate(value, 0.0f, m_view_height));
        }
    }
    if (rx < 0.0f && ry > 0.0f) {
        rx = ry;
    }
    if (ry < 0.0f && rx > 0.0f) {
        ry = rx;
    }
    rx = std::max(rx, 0.0f);
    ry = std::max(ry, 0.0f);
    rx = std::min(rx, w / 2.0f);
    ry = std::min(ry, h / 2.0f);
    if (w == 0.0f || h == 0.0f) {
        return;
    }
    resetPoints();
    if (rx < 0.00001f || ry < 0.0001f) {
        setStart(x, y);
        appendLine(x + w, y);
        appendLine(x + w, y + h);
        appendLine(x, y + h);
    } else {
        const float g = 1.0f - Kappa;
        setStart(x + rx, y);
        appendLine(x + w - rx, y);
        appendCubic(x + w - rx * g, y, x + w, y + ry * g, x + w, y + ry);
        appendLine(x + w, y + h - ry);
        appendCubic(x + w, y + h - ry * g, x + w - rx * g, y + h, x + w - rx, y + h);
        appendLine(x + rx, y + h);
        appendCubic(x + rx * g, y + h, x, y + h - ry * g, x, y + h - ry);
        appendLine(x, y + ry);
        appendCubic(x, y + ry * g, x + rx * g, y, x + rx, y);
    }
    commitSubpath(true);
    commitShape();
}

namespace {

// The four quarter cubics of an ellipse, starting at its rightmost point towards increasing y.
template <typename Start, typename Cubic>
void EllipseOutline(float cx, float cy, float rx, float ry, Start setStart, Cubic appendCubic) {
    setStart(cx + rx, cy);
    appendCubic(cx + rx, cy + ry * Kappa, cx + rx * Kappa, cy + ry, cx, cy + ry);
    appendCubic(cx - rx * Kappa, cy + ry, cx - rx, cy + ry * Kappa, cx - rx, cy);
    appendCubic(cx - rx, cy - ry * Kappa, cx - rx * Kappa, cy - ry, cx, cy - ry);
    appendCubic(cx + rx * Kappa, cy - ry, cx + rx, cy - ry * Kappa, cx + rx, cy);
}

} // namespace

void SSvgParser::readCircleElement(const std::vector<Pair>& attributes) {
    float cx = 0.0f;
    float cy = 0.0f;
    float r = 0.0f;
    for (const auto& [name, value] : attributes) {
        if (applyProperty(name, value)) {
            continue;
        }
        if (std::strcmp(name, "cx") == 0) {
            cx = coordinate(value, m_view_min_x, m_view_width);
        } else if (std::strcmp(name, "cy") == 0) {
            cy = coordinate(value, m_view_min_y, m_view_height);
        } else if (std::strcmp(name, "r") == 0) {
            r = std::fabs(coordinate(value, 0.0f, diagonal()));
        }
    }
    if (r > 0.0f) {
        commitEllipse(cx, cy, r, r);
    }
}

void SSvgParser::commitEllipse(float cx, float cy, float rx, float ry) {
    resetPoints();
    EllipseOutline(
        cx, cy, rx, ry, [this](float x, float y) { setStart(x, y); },
        [this](float a, float b, float c, float d, float e, float f) { appendCubic(a, b, c, d, e, f); });
    commitSubpath(true);
    commitShape();
}

void SSvgParser::readEllipseElement(const std::vector<Pair>& attributes) {
    float cx = 0.0f;
    float cy = 0.0f;
    float rx = 0.0f;
    float ry = 0.0f;
    for (const auto& [name, value] : attributes) {
        if (applyProperty(name, value)) {
            continue;
        }
        if (std::strcmp(name, "cx") == 0) {
            cx = coordinate(value, m_view_min_x, m_view_width);
        } else if (std::strcmp(name, "cy") == 0) {
            cy = coordinate(value, m_view_min_y, m_view_height);
        } else if (std::strcmp(name, "rx") == 0) {
            rx = std::fabs(coordinate(value, 0.0f, m_view_width));
        } else if (std::strcmp(name, "ry") == 0) {
            ry = std::fabs(coordinate(value, 0.0f, m_view_height));
        }
    }
    if (rx > 0.0f && ry > 0.0f) {
        commitEllipse(cx, cy, rx, ry);
    }
}

void SSvgParser::readLineElement(const std::vector<Pair>& attributes) {
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
    for (const auto& [name, value] : attributes) {
        if (applyProperty(name, value)) {
            continue;
        }
        if (std::strcmp(name, "x1") == 0) {
            x1 = coordinate(value, m_view_min_x, m_view_width);
        } else if (std::strcmp(name, "y1") == 0) {
            y1 = coordinate(value, m_view_min_y, m_view_height);
        } else if (std::strcmp(name, "x2") == 0) {
            x2 = coordinate(value, m_view_min_x, m_view_width);
        } else if (std::strcmp(name, "y2") == 0) {
            y2 = coordinate(value, m_view_min_y, m_view_height);
        }
    }
    resetPoints();
    setStart(x1, y1);
    appendLine(x2, y2);
    commitSubpath(false);
    commitShape();
}

void SSvgParser::readPointsElement(const std::vector<Pair>& attributes, bool closed) {
    resetPoints();
    for (const auto& [name, value] : attributes) {
        if (applyProperty(name, value)) {
            continue;
        }
        if (std::strcmp(name, "points") != 0) {
            continue;
        }
        float pending = 0.0f;
        int numbers = 0;
        const char* s = value;
        while (true) {
            std::string_view item;
            s = NextItem(s, item);
            if (item.empty()) {
                break;
            }
            const float number = readReal(item); // an item that is no number counts as 0
            if (numbers++ % 2 == 0) {
                pending = number;
            } else if (m_points.empty()) {
                setStart(pending, number);
            } else {
                appendLine(pending, number);
            }
        }
    }
    commitSubpath(closed);
    commitShape();
}

int SSvgParser::readDashList(const char* text) {
    if (*text == 'n') {
        return 0; // "none"
    }
    SSvgAttributes& a = current();
    int count = 0;
    float sum = 0.0f;
    const char* s = text;
    while (true) {
        while (IsSpace(*s) || *s == ',') {
            ++s;
        }
        if (*s == '\0') {
            break;
        }
        const char* start = s;
        while (*s != '\0' && !IsSpace(*s) && *s != ',') {
            ++s;
        }
        if (count < 8) {
            char item[64];
            CopyBounded(item, sizeof item, start, static_cast<size_t>(s - start));
            const float length = std::fabs(coordinate(item, 0.0f, diagonal()));
            a.m_dash_array[count++] = length;
            sum = Finite(sum + length);
        }
    }
    return sum > 1e-6f ? count : 0;
}

// ---------------------------------------------------------------------------------------------------------
// Fit to the view box

void SSvgParser::fitToViewBox(const char* units) {
    SSvgDocument& document = *m_document;
    float bounds[4] = {};
    bool first = true;
    for (const SSvgShape* shape = document.m_shapes; shape != nullptr; shape = shape->m_next) {
        if (first) {
            std::copy(shape->m_bounds, shape->m_bounds + 4, bounds);
            first = false;
        } else {
            ExpandBounds(bounds, shape->m_bounds);
        }
    }
    if (m_view_width == 0.0f) {
        if (document.m_width > 0.0f) {
            m_view_width = document.m_width;
        } else {
            m_view_min_x = bounds[0];
            m_view_width = Finite(bounds[2] - bounds[0]);
        }
    }
    if (m_view_height == 0.0f) {
        if (document.m_height > 0.0f) {
            m_view_height = document.m_height;
        } else {
            m_view_min_y = bounds[1];
            m_view_height = Finite(bounds[3] - bounds[1]);
        }
    }
    if (document.m_width == 0.0f) {
        document.m_width = m_view_width;
    }
    if (document.m_height == 0.0f) {
        document.m_height = m_view_height;
    }

    float tx = -m_view_min_x;
    float ty = -m_view_min_y;
    float sx = m_view_width > 0.0f ? Finite(document.m_width / m_view_width) : 0.0f;
    float sy = m_view_height > 0.0f ? Finite(document.m_height / m_view_height) : 0.0f;

    SSvgCoordinate one{1.0f, ReadUnits(units)};
    const float unit = toPixels(one, 0.0f, 1.0f);
    const float unitScale = unit > 0.0f ? Finite(1.0f / unit) : 1.0f;

    if (m_align_type != 0) {
        const float s = m_align_type == 1 ? std::min(sx, sy) : std::max(sx, sy);
        sx = s;
        sy = s;
        auto align = [](float content, float container, uint8_t alignment) {
            return alignment == 0 ? 0.0f : alignment == 2 ? container - content : (container - content) * 0.5f;
        };
        if (sx > 0.0f) {
            tx += align(m_view_width * sx, document.m_width, m_align_x) / sx;
            ty += align(m_view_height * sy, document.m_height, m_align_y) / sy;
        }
    }
    sx = Finite(sx * unitScale);
    sy = Finite(sy * unitScale);
    const float strokeScale = Finite((sx + sy) / 2.0f);

    auto mapX = [&](float x) { return Finite((x + tx) * sx); };
    auto mapY = [&](float y) { return Finite((y + ty) * sy); };
    const float translation[6] = {1.0f, 0.0f, 0.0f, 1.0f, tx, ty};
    const float scaling[6] = {sx, 0.0f, 0.0f, sy, 0.0f, 0.0f};
    for (SSvgShape* shape = document.m_shapes; shape != nullptr; shape = shape->m_next) {
        shape->m_bounds[0] = mapX(shape->m_bounds[0]);
        shape->m_bounds[1] = mapY(shape->m_bounds[1]);
        shape->m_bounds[2] = mapX(shape->m_bounds[2]);
        shape->m_bounds[3] = mapY(shape->m_bounds[3]);
        for (SSvgPath* path = shape->m_paths; path != nullptr; path = path->m_next) {
            path->m_bounds[0] = mapX(path->m_bounds[0]);
            path->m_bounds[1] = mapY(path->m_bounds[1]);
            path->m_bounds[2] = mapX(path->m_bounds[2]);
            path->m_bounds[3] = mapY(path->m_bounds[3]);
            for (int i = 0; i < path->m_point_count; ++i) {
                path->m_points[i * 2] = mapX(path->m_points[i * 2]);
                path->m_points[i * 2 + 1] = mapY(path->m_points[i * 2 + 1]);
            }
        }
        for (SSvgPaint* paint : {&shape->m_fill, &shape->m_stroke}) {
            if (paint->m_gradient == nullptr) {
                continue;
            }
            float* t = paint->m_gradient->m_transform;
            Multiply(t, translation, t);
            Multiply(t, scaling, t);
            Invert(t, t); // a singular transform stays as it is
            for (int i = 0; i < 6; ++i) {
                t[i] = Finite(t[i]);
            }
        }
        shape->m_stroke_width = Finite(shape->m_stroke_width * strokeScale);
        shape->m_dash_offset = Finite(shape->m_dash_offset * strokeScale);
        for (float& dash : shape->m_dash_array) {
            dash = Finite(dash * strokeScale);
        }
    }
    document.m_width = Finite(document.m_width);
    document.m_height = Finite(document.m_height);
}

} // namespace Orv
