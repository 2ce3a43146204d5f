// Draws what the parser read and the original document with the reference rasteriser (rsvg-convert) and
// compares the pictures: the parsed shapes, written back as SVG in pixel space, must look like the source.
// The pictures are written side by side (reference left) into the build's test-output folder.
#include "orvapp/svg/SSvgImage.h"

#include "orvcore/image/SBitmap.h"
#include "orvcore/string/U8String.h"
#include "tests/orvapp/SvgTestSupport.h"
#include "tests/support/TestData.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace SvgTest;

// Fixture names in the tests below are relative paths appended directly to this folder, so it
// keeps its trailing slash.
const std::string kReferenceDataDir = std::string(QVK_TEST_DATA_DIR) + "/svg/";

// The colour is packed with red in the low byte, then green, then blue in bits 16 to 23;
// 0x80FF0000 gives "#0000ff". The buffer holds '#', six hex digits and the terminator.
std::string Hex(uint32_t color) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    return text;
}

// Alpha sits in the top byte: 0x80 gives 128 / 255, about 0.502.
double Alpha(uint32_t color) {
    return ((color >> 24) & 0xFF) / 255.0;
}

// The document as SVG: one path per visible shape, in pixels, with its paints. A gradient is written in
// user space with the inverse of its pixel-to-gradient transform, so the reference draws exactly what the
// parser computed.
std::string WriteBack(const Orv::SSvgDocument& document) {
    std::ostringstream defs;
    std::ostringstream body;
    int gradients = 0;
    // Writes the fill or stroke attributes into body and any gradient definition into defs; the
    // shared counter gives each definition its own id g0, g1, and so on.
    auto paint = [&](const char* what, const Orv::SSvgPaint& p) {
        if (p.m_type == Orv::ESvgPaintType::Color) {
            body << ' ' << what << "=\"" << Hex(p.m_color) << "\" " << what << "-opacity=\"" << Alpha(p.m_color) << '"';
            return;
        }
        float inverse[6];
        // A gradient paint without a gradient, or whose transform cannot be inverted, is written
        // as no paint at all.
        if (p.m_gradient == nullptr || !Orv::SSvgParser::Invert(p.m_gradient->m_transform, inverse)) {
            body << ' ' << what << "=\"none\"";
            return;
        }
        const bool linear = p.m_type == Orv::ESvgPaintType::LinearGradient;
        // The unit gradient is set in gradient space: the linear one runs from y 0 to y 1, and the
        // radial one has radius 1 around the origin. The inverted matrix then maps it back into
        // pixels.
        defs << (linear ? "<linearGradient x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\""
                        : "<radialGradient cx=\"0\" cy=\"0\" r=\"1\"")
             << " id=\"g" << gradients << "\" gradientUnits=\"userSpaceOnUse\" gradientTransform=\"matrix(";
        // matrix() takes six numbers; the last one is followed by the closing bracket and the end
        // of the tag.
        for (int i = 0; i < 6; ++i) {
            defs << inverse[i] << (i < 5 ? " " : ")\">");
        }
        for (int i = 0; i < p.m_gradient->m_stop_count; ++i) {
            const Orv::SSvgGradientStop& stop = p.m_gradient->m_stops[i];
            defs << "<stop offset=\"" << stop.m_offset << "\" stop-color=\"" << Hex(stop.m_color)
                 << "\" stop-opacity=\"" << Alpha(stop.m_color) << "\"/>";
        }
        defs << (linear ? "</linearGradient>\n" : "</radialGradient>\n");
        // The post-increment comes after the id is written, so this url matches the definition
        // just added to defs.
        body << ' ' << what << "=\"url(#g" << gradients++ << ")\"";
    };
    // Both tables are indexed by the enum value, so they rely on the enum order being 0, 1, 2 as
    // listed.
    static const char* const Joins[] = {"miter", "round", "bevel"};
    static const char* const Caps[] = {"butt", "round", "square"};
    for (const Orv::SSvgShape* shape : Shapes(document)) {
        if ((shape->m_flags & Orv::SSvgShape::VisibleFlag) == 0) {
            continue;
        }
        body << "<path d=\"";
        for (const Orv::SSvgPath* path : Paths(*shape)) {
            // Points are flat x, y pairs. The parser stores every segment as a cubic (1 + 3 ×
            // segments points), so one C followed by all the remaining pairs repeats implicitly.
            // For example, 4 points give M x0 y0 C followed by six numbers.
            body << 'M' << path->m_points[0] << ' ' << path->m_points[1] << 'C';
            for (int i = 2; i < path->m_point_count * 2; ++i) {
                body << path->m_points[i] << ' ';
            }
            body << (path->m_closed != 0 ? "Z" : "");
        }
        body << "\" opacity=\"" << shape->m_opacity << "\" fill-rule=\""
             << (shape->m_fill_rule == Orv::ESvgFillRule::EvenOdd ? "evenodd" : "nonzero") << '"';
        paint("fill", shape->m_fill);
        paint("stroke", shape->m_stroke);
        body << " stroke-width=\"" << shape->m_stroke_width << "\" stroke-linejoin=\""
             << Joins[static_cast<int>(shape->m_line_join)] << "\" stroke-linecap=\""
             << Caps[static_cast<int>(shape->m_line_cap)] << "\" stroke-miterlimit=\"" << shape->m_miter_limit << '"';
        if (shape->m_dash_count > 0) {
            body << " stroke-dashoffset=\"" << shape->m_dash_offset << "\" stroke-dasharray=\"";
            for (int i = 0; i < shape->m_dash_count; ++i) {
                body << shape->m_dash_array[i] << ' ';
            }
            body << '"';
        }
        body << "/>\n";
    }
    // The root has no viewBox, so the path coordinates, already in pixels, are drawn one to one.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(document.m_width) + "\" height=\"" +
           std::to_string(document.m_height) + "\"><defs>" + defs.str() + "</defs>\n" + body.str() + "</svg>\n";
}

// test-output beside the build's bin folder (created when missing).
std::filesystem::path OutputFolder() {
    std::error_code error;
    // Both calls use error codes and never throw. If reading the link fails, the path is empty and
    // the folder becomes "test-output" relative to the working directory.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder = program.parent_path().parent_path() / "test-output";
    std::filesystem::create_directories(folder, error);
    return folder;
}

// Reference left, parsed right.
void WriteSideBySide(const Orv::SBitmap& reference, const Orv::SBitmap& parsed, const std::string& name) {
    const unsigned width = reference.getWidth();
    const unsigned height = reference.getHeight();
    Orv::SBitmap picture;
    // Four bytes per pixel with a 4-pixel gap between the halves, filled with 0xFF bytes. For a
    // width of 64 the picture is 132 wide, and the parsed row starts at byte (y × 132 + 68) × 4.
    picture.resize(width * 2 + 4, height);
    std::fill(picture.data(), picture.data() + picture.size(), 0xFF);
    for (unsigned y = 0; y < height; ++y) {
        std::copy_n(reference.data() + y * width * 4, width * 4, picture.data() + y * picture.getWidth() * 4);
        std::copy_n(parsed.data() + y * width * 4, width * 4,
                    picture.data() + (y * picture.getWidth() + width + 4) * 4);
    }
    const std::string path = (OutputFolder() / ("SvgReference_" + name + ".png")).string();
    EXPECT_TRUE(picture.writeToFile(Orv::U8String(path.c_str()))) << path;
}

class SvgReference : public ::testing::Test {
protected:
    void SetUp() override {
        m_rsvg = TestSupport::FindTool("rsvg-convert");
        if (m_rsvg.empty()) {
            QVK_SKIP_OR_FAIL("rsvg-convert is missing (scripts/install-deps installs librsvg2-bin)");
        }
    }

    // The share of pixels whose colour differs by more than a quarter of the range in some channel.
    double compare(const std::string& source, const std::string& name, double zoom) {
        // getData returns null when parsing failed. Every failure path returns 1.0, so the
        // caller's limit check also fails.
        const Orv::SSvgImage image(Orv::U8String(source.c_str()));
        const auto* document = static_cast<const Orv::SSvgDocument*>(image.getData());
        if (document == nullptr) {
            ADD_FAILURE() << source;
            return 1.0;
        }
        const std::string written = m_dir.file(name + ".svg");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before rsvg-convert reads it.
        std::ofstream(written) << WriteBack(*document);
        const std::string zoomText = std::to_string(zoom);
        const std::string referencePng = m_dir.file(name + ".reference.png");
        const std::string parsedPng = m_dir.file(name + ".parsed.png");
        // Both documents are drawn with the same zoom and grey background, so only the SVG source
        // differs between the two pictures.
        for (const auto& [svg, png] : {std::pair{source, referencePng}, std::pair{written, parsedPng}}) {
            if (TestSupport::RunTool({m_rsvg, "-z", zoomText, "-b", "#808080", "-o", png, svg}) != 0) {
                ADD_FAILURE() << "rsvg-convert failed on " << svg;
                return 1.0;
            }
        }
        const Orv::SBitmap reference{Orv::U8String(referencePng.c_str())};
        const Orv::SBitmap parsed{Orv::U8String(parsedPng.c_str())};
        // Matching sizes are also a precondition of WriteSideBySide. The empty check keeps the
        // ratio below from dividing by zero.
        if (reference.getWidth() != parsed.getWidth() || reference.getHeight() != parsed.getHeight() ||
            reference.size() == 0) {
            ADD_FAILURE() << name << ": sizes " << reference.getWidth() << "x" << reference.getHeight() << " and "
                          << parsed.getWidth() << "x" << parsed.getHeight();
            return 1.0;
        }
        WriteSideBySide(reference, parsed, name);
        size_t different = 0;
        for (size_t i = 0; i < reference.size(); i += 4) {
            for (size_t c = 0; c < 4; ++c) {
                // A pixel counts once even if several channels differ. For example, 200 against
                // 130 differs by 70, which is over 64.
                if (std::abs(int(reference.data()[i + c]) - int(parsed.data()[i + c])) > 64) {
                    ++different;
                    break;
                }
            }
        }
        // For example, 1000 differing pixels out of 160000 gives 0.00625, which is over the 0.005
        // limit the tests use.
        return double(different) / double(reference.size() / 4);
    }

    std::string m_rsvg;
    // Holds the written SVG and both renders. The side-by-side picture goes to OutputFolder
    // instead.
    TestSupport::TempDir m_dir;
};

TEST_F(SvgReference, FixturesLookLikeTheirSource) {
    const char* fixtures[] = {"reference/shapes.svg", "reference/fit.svg", "reference/units.svg",
                              "gradients.svg",        "window_close.svg",  "checkbox_background.svg"};
    for (const char* fixture : fixtures) {
        // "reference/shapes.svg" becomes "shapes". Its files in the temporary folder and
        // SvgReference_shapes.png in the output folder are named after this stem, so two fixtures
        // with the same stem would overwrite each other.
        std::string name = std::filesystem::path(fixture).stem().string();
        EXPECT_LT(compare(kReferenceDataDir + fixture, name, 4.0), 0.005) << fixture;
    }
}

TEST_F(SvgReference, InstalledIconsLookLikeTheirSource) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // A missing theme folder sets the error, so the loop never runs and the test skips below.
    for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/icons/Adwaita", error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().extension() == ".svg") {
            files.push_back(it->path());
        }
    }
    if (files.empty()) {
        GTEST_SKIP() << "no Adwaita SVG icons (adwaita-icon-theme)";
    }
    // Sorting makes the every-40th choice pick the same icons whatever order the directory lists
    // them in.
    std::sort(files.begin(), files.end());
    // Every 40th icon keeps the test short; Adwaita's icons state their fills, so the white default of
    // this parser does not show.
    for (size_t i = 0; i < files.size(); i += 40) {
        // The prefix keeps icon outputs apart from fixture outputs of the same stem.
        const std::string name = "adwaita_" + files[i].stem().string();
        EXPECT_LT(compare(files[i].string(), name, 4.0), 0.005) << files[i];
    }
}

} // namespace
