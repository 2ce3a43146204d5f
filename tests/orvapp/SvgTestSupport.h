#pragma once

// Helpers shared by the SVG parser tests.
#include "orvapp/svg/SSvgDocument.h"
#include "orvapp/svg/SSvgParser.h"

#include <memory>
#include <string>
#include <vector>

namespace SvgTest {

struct DocumentDeleter {
    void operator()(Orv::SSvgDocument* document) const { Orv::SSvgParser::FreeDocument(document); }
};
using Document = std::unique_ptr<Orv::SSvgDocument, DocumentDeleter>;

// Parses a copy of the text in pixels at 96 dpi.
inline Document Parse(std::string text) {
    return Document(Orv::SSvgParser::ReadDocument(text.data(), "px", 96.0f));
}

inline std::vector<const Orv::SSvgShape*> Shapes(const Orv::SSvgDocument& document) {
    std::vector<const Orv::SSvgShape*> shapes;
    for (const Orv::SSvgShape* shape = document.m_shapes; shape != nullptr; shape = shape->m_next) {
        shapes.push_back(shape);
    }
    return shapes;
}

// The sub-paths of a shape as stored: the last one read first.
inline std::vector<const Orv::SSvgPath*> Paths(const Orv::SSvgShape& shape) {
    std::vector<const Orv::SSvgPath*> paths;
    for (const Orv::SSvgPath* path = shape.m_paths; path != nullptr; path = path->m_next) {
        paths.push_back(path);
    }
    return paths;
}

struct Point {
    float x;
    float y;
};

inline Point PointAt(const Orv::SSvgPath& path, int index) {
    return {path.m_points[index * 2], path.m_points[index * 2 + 1]};
}

inline Point LastPoint(const Orv::SSvgPath& path) {
    return PointAt(path, path.m_point_count - 1);
}

inline uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

// The fill colour of the only shape of a document with one rect styled by `attributes`.
inline uint32_t RectFill(const std::string& attributes, const std::string& before = "") {
    const Document document =
        Parse("<svg viewBox=\"0 0 10 10\">" + before + "<rect width=\"10\" height=\"10\" " + attributes + "/></svg>");
    if (document == nullptr || document->m_shapes == nullptr) {
        return 0xDEADBEEF;
    }
    return document->m_shapes->m_fill.m_type == Orv::ESvgPaintType::Color ? document->m_shapes->m_fill.m_color
                                                                          : 0xFFFFFFFF;
}

// Applies the matrix [a, b, c, d, e, f] to a point.
inline Point Apply(const float m[6], float x, float y) {
    return {m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
}

} // namespace SvgTest
