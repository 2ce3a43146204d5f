// The SVG image resource: loading from files, streams and texts, reflection, the fixtures of malformed
// documents, and the real icons of the system's icon themes.
#include "orvapp/svg/SSvgImage.h"

#include "orvapp/image/SResourceObject.h"
#include "orvcore/io/SFileReadStream.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/string/U8String.h"
#include "tests/orvapp/SvgTestSupport.h"
#include "tests/support/TestData.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace SvgTest;

// The fixture directory comes from the QVK_TEST_DATA_DIR macro, and its trailing slash lets each
// test append a bare file name such as "window_close.svg".
const std::string DataDir = std::string(QVK_TEST_DATA_DIR) + "/svg/";

// getData hands back an untyped pointer, which these tests read as the parsed SSvgDocument; it is
// null when the image holds no document at all.
const Orv::SSvgDocument* DocumentOf(const Orv::SSvgImage& image) {
    return static_cast<const Orv::SSvgDocument*>(image.getData());
}

// A default-constructed image has no document behind it, so it reports a size of 0 × 0 and is not
// marked as coming from the resource manager.
TEST(SvgImage, StartsEmpty) {
    const Orv::SSvgImage image;
    EXPECT_EQ(image.getWidth(), 0.0f);
    EXPECT_EQ(image.getHeight(), 0.0f);
    EXPECT_EQ(image.getData(), nullptr);
    EXPECT_FALSE(image.isLoadedFormResourceManager());
}

TEST(SvgImage, LoadsTheBuiltInIconForm) {
    // Styling through class rules in defs, a title, and nested groups with ids and data names.
    const Orv::SSvgImage image(Orv::U8String((DataDir + "window_close.svg").c_str()));
    // The size here is the icon's own declared size, since both sides read 8.71.
    EXPECT_FLOAT_EQ(image.getWidth(), 8.71f);
    EXPECT_FLOAT_EQ(image.getHeight(), 8.71f);
    const Orv::SSvgDocument* document = DocumentOf(image);
    ASSERT_NE(document, nullptr);
    // IsWellFormed walks the whole shape and path structure, so this single call covers every link
    // the parser built.
    EXPECT_TRUE(IsWellFormed(*document));
    const auto shapes = Shapes(*document);
    ASSERT_EQ(shapes.size(), 2u);
    // Both lines of the close icon must get the same stroke from the class rule in defs. The miter
    // limit of 10 shows the rule applied, because a bare rect gets the parser default of 4.
    for (const Orv::SSvgShape* shape : shapes) {
        EXPECT_EQ(shape->m_fill.m_type, Orv::ESvgPaintType::None);
        EXPECT_EQ(shape->m_stroke.m_type, Orv::ESvgPaintType::Color);
        EXPECT_EQ(shape->m_stroke.m_color, Rgba(0xf7, 0xf8, 0xf8));
        EXPECT_FLOAT_EQ(shape->m_stroke_width, 1.0f);
        EXPECT_FLOAT_EQ(shape->m_miter_limit, 10.0f);
    }
    // Points are stored as interleaved x, y floats. Index 0 is the first point's x, and index 1 is
    // its y.
    EXPECT_FLOAT_EQ(shapes[0]->m_paths->m_points[0], 0.35f);
    EXPECT_FLOAT_EQ(shapes[1]->m_paths->m_points[1], 8.35f);

    const Orv::SSvgImage checkbox(Orv::U8String((DataDir + "checkbox_background.svg").c_str()));
    ASSERT_NE(DocumentOf(checkbox), nullptr);
    const auto boxShapes = Shapes(*DocumentOf(checkbox));
    ASSERT_EQ(boxShapes.size(), 2u);
    // The fourth Rgba argument is left out here, unlike the readColor cases, which pass 0
    // explicitly.
    EXPECT_EQ(boxShapes[0]->m_fill.m_color, Rgba(255, 255, 255));
    EXPECT_EQ(Paths(*boxShapes[1]).size(), 2u); // the ring: outer and inner outline
    // m_bounds holds min x, min y, max x, max y, so index 2 is the right edge of the ring.
    EXPECT_FLOAT_EQ(boxShapes[1]->m_bounds[2], 13.0f);
}

TEST(SvgImage, LoadsGradientIconsScaledToTheirSize) {
    const Orv::SSvgImage image(Orv::U8String((DataDir + "gradients.svg").c_str()));
    EXPECT_FLOAT_EQ(image.getWidth(), 32.0f);
    const Orv::SSvgDocument* document = DocumentOf(image);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(IsWellFormed(*document));
    const auto shapes = Shapes(*document);
    ASSERT_EQ(shapes.size(), 2u);
    const Orv::SSvgGradient* vertical = shapes[0]->m_fill.m_gradient;
    ASSERT_NE(vertical, nullptr);
    ASSERT_EQ(vertical->m_stop_count, 2);
    // The alpha byte of 127 shows that the stop's opacity is folded into its stored colour.
    EXPECT_EQ(vertical->m_stops[1].m_color, Rgba(0x1a, 0x5f, 0xb4, 127));
    // Apply runs (3, 16) through the six-float affine matrix. Expecting 0.5 in pixel space means
    // the gradient transform must already include the document's scale of 2.
    EXPECT_NEAR(Apply(vertical->m_transform, 3, 16).y, 0.5f, 1e-5f); // pixels: the document is scaled by 2
    const Orv::SSvgShape& circle = *shapes[1];
    EXPECT_EQ(circle.m_fill.m_type, Orv::ESvgPaintType::RadialGradient);
    // A radial fill keeps its spread mode, and the circle still carries its own stroke width and
    // two-entry dash array.
    EXPECT_EQ(circle.m_fill.m_gradient->m_spread, Orv::ESvgSpread::Repeat);
    EXPECT_FLOAT_EQ(circle.m_stroke_width, 1.0f);
    ASSERT_EQ(circle.m_dash_count, 2);
    EXPECT_FLOAT_EQ(circle.m_dash_array[0], 2.0f);
}

// The text constructor used to ignore its length and read up to a NUL.
TEST(SvgImage, TheTextConstructorHonoursItsLength) {
    // The text holds one complete svg element followed by a stray rect, so the length passed in
    // decides how much of it is parsed.
    const std::string text = "<svg viewBox=\"0 0 4 4\"><rect width=\"4\" height=\"4\"/></svg>"
                             "<rect width=\"9\" height=\"9\" fill=\"red\"/>";
    // 6 is the length of "</svg>", so firstDocument is the byte count up to and including the
    // first closing tag.
    const size_t firstDocument = text.find("</svg>") + 6;
    // A buffer of exactly that many bytes, with no NUL after it: reading past it is an error ASan reports.
    const std::unique_ptr<char[]> bytes(new char[firstDocument]);
    std::memcpy(bytes.get(), text.data(), firstDocument);
    // Only the 4 × 4 document is inside the buffer, so exactly one shape and a width of 4 come
    // out.
    const Orv::SSvgImage image(bytes.get(), static_cast<unsigned>(firstDocument));
    ASSERT_NE(DocumentOf(image), nullptr);
    EXPECT_EQ(Shapes(*DocumentOf(image)).size(), 1u);
    EXPECT_FLOAT_EQ(image.getWidth(), 4.0f);

    // With the full length, the rect after the root's closing tag is still collected as a second
    // shape.
    const Orv::SSvgImage whole(text.data(), static_cast<unsigned>(text.size()));
    ASSERT_NE(DocumentOf(whole), nullptr);
    EXPECT_EQ(Shapes(*DocumentOf(whole)).size(), 2u);

    // A null text with a nonzero length still produces a document: an empty one, not a null
    // pointer.
    const Orv::SSvgImage none(nullptr, 100);
    ASSERT_NE(DocumentOf(none), nullptr); // an empty text is an empty document
    EXPECT_EQ(DocumentOf(none)->m_shapes, nullptr);
}

TEST(SvgImage, EveryLoadReplacesTheDocument) {
    Orv::SSvgImage image;
    // The width attribute alone sets the reported width of 7.
    image.loadFromMemory("<svg width=\"7\" height=\"5\"><rect width=\"1\" height=\"1\"/></svg>");
    EXPECT_FLOAT_EQ(image.getWidth(), 7.0f);
    // Loading a file over the earlier text swaps in the file's size and shapes, with nothing kept
    // from the previous load.
    image.loadFromFile(Orv::U8String((DataDir + "window_close.svg").c_str()));
    EXPECT_FLOAT_EQ(image.getWidth(), 8.71f);
    ASSERT_NE(DocumentOf(image), nullptr);
    EXPECT_EQ(Shapes(*DocumentOf(image)).size(), 2u);
    // A null text resets the image to an empty document of width 0. It does not clear the data
    // pointer.
    image.loadFromMemory(nullptr);
    ASSERT_NE(DocumentOf(image), nullptr);
    EXPECT_EQ(DocumentOf(image)->m_shapes, nullptr);
    EXPECT_EQ(image.getWidth(), 0.0f);

    // A file that cannot be opened leaves the image empty.
    image.loadFromMemory("<svg width=\"7\" height=\"5\"/>");
    image.loadFromFile(Orv::U8String((DataDir + "no_such_icon.svg").c_str()));
    // A failed open differs from a null text: the data pointer becomes null rather than pointing
    // at an empty document.
    EXPECT_EQ(image.getData(), nullptr);
    EXPECT_EQ(image.getWidth(), 0.0f);
    // The constructor behaves the same way as loadFromFile for a missing file.
    const Orv::SSvgImage missing(Orv::U8String((DataDir + "no_such_icon.svg").c_str()));
    EXPECT_EQ(missing.getData(), nullptr);
}

TEST(SvgImage, LoadsTheRestOfAStream) {
    Orv::SFileReadStream stream;
    ASSERT_TRUE(stream.open(Orv::U8String((DataDir + "gradients.svg").c_str())));
    // The constructor reads from the stream's current position to its end.
    const Orv::SSvgImage image(&stream);
    ASSERT_NE(DocumentOf(image), nullptr);
    EXPECT_EQ(Shapes(*DocumentOf(image)).size(), 2u);

    // From the middle: the second shape only.
    ASSERT_TRUE(stream.seek(0, false) == 0);
    std::string text(stream.size(), '\0');
    ASSERT_EQ(stream.read(text.data(), static_cast<unsigned>(text.size())), text.size());
    // Positioning the stream at "<circle" means the load sees the circle element with no root svg
    // before it, yet it still yields one shape.
    ASSERT_EQ(stream.seek(static_cast<int64_t>(text.find("<circle")), false), text.find("<circle"));
    Orv::SSvgImage tail;
    tail.loadFromStream(&stream);
    ASSERT_NE(DocumentOf(tail), nullptr);
    EXPECT_EQ(Shapes(*DocumentOf(tail)).size(), 1u);

    Orv::SSvgImage fromNothing;
    // A null stream gives an empty document, just as a null text does.
    fromNothing.loadFromStream(nullptr);
    ASSERT_NE(DocumentOf(fromNothing), nullptr);
    EXPECT_EQ(DocumentOf(fromNothing)->m_shapes, nullptr);
}

TEST(SvgImage, ReflectionRecordIsRegistered) {
    Orv::SClass* record = nullptr;
    // IsClassExist reports the class record through its out pointer. That record must be the same
    // object StaticClass returns.
    ASSERT_TRUE(Orv::SClassFactory::IsClassExist("SSvgImage", &record));
    EXPECT_EQ(record, Orv::SSvgImage::StaticClass());
    // The parent link ties SSvgImage into the reflection tree under SResourceObject.
    EXPECT_EQ(record->getParent(), Orv::SResourceObject::StaticClass());
    // newInstance builds the object through the factory, so it is released with destroy rather
    // than delete.
    Orv::SDynamicObject* made = record->newInstance();
    ASSERT_NE(made, nullptr);
    auto* image = dynamic_cast<Orv::SSvgImage*>(made);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(made->getClass(), record);
    image->loadFromMemory("<svg><rect width=\"1\" height=\"1\"/></svg>"); // freed with the object
    made->destroy();
}

TEST(SvgImage, MalformedFixturesLoadSafely) {
    struct Case {
        const char* file;
        size_t shapes;
        // check is optional. When it is null, only well-formedness and the shape count are tested
        // for that fixture.
        std::function<void(const std::vector<const Orv::SSvgShape*>&)> check;
    };
    const Case cases[] = {
        {"deep_nesting.svg", 2,
         [](const auto& shapes) {
             EXPECT_EQ(shapes[0]->m_fill.m_color, Rgba(0, 0, 255));
             // The shape that comes after the deeply nested part must still see its outer group's
             // fill, so overflowing the group stack does not corrupt the outer entries.
             EXPECT_EQ(shapes[1]->m_fill.m_color, Rgba(255, 0, 0)); // the outer group kept its fill
         }},
        {"self_class.svg", 2,
         [](const auto& shapes) {
             EXPECT_EQ(shapes[0]->m_fill.m_color, Rgba(255, 0, 0));
             EXPECT_EQ(shapes[1]->m_fill.m_color, Rgba(0, 0, 255));
         }},
        {"href_cycle.svg", 2,
         [](const auto& shapes) {
             // A gradient reference that loops back on itself resolves to no paint instead of
             // recursing.
             EXPECT_EQ(shapes[0]->m_fill.m_type, Orv::ESvgPaintType::None);
             EXPECT_EQ(shapes[1]->m_stroke.m_type, Orv::ESvgPaintType::None);
         }},
        {"huge_numbers.svg", 2, nullptr},
        {"rgb_overflow.svg", 2,
         [](const auto& shapes) {
             EXPECT_EQ(shapes[0]->m_fill.m_color, Rgba(255, 0, 255));
             EXPECT_EQ(shapes[1]->m_fill.m_color, Rgba(255, 127, 0));
         }},
        {"unterminated.svg", 0, nullptr},
        {"no_start_point.svg", 1, // only the curve after Z, which starts a sub-path at the current point
         [](const auto& shapes) { EXPECT_EQ(shapes[0]->m_paths->m_point_count, 4); }},
        {"many_attributes.svg", 1,
         [](const auto& shapes) { EXPECT_EQ(shapes[0]->m_fill.m_color, Rgba(255, 255, 255)); }},
        {"long_values.svg", 1,
         [](const auto& shapes) {
             // The over-long id is cut to 63 characters, the same limit the parser tests check.
             EXPECT_EQ(std::strlen(shapes[0]->m_id), 63u);
             EXPECT_EQ(shapes[0]->m_fill.m_type, Orv::ESvgPaintType::None); // the gradient has no stops
         }},
        {"empty.svg", 0, nullptr},
        {"markup_only.svg", 0, nullptr},
    };
    for (const Case& c : cases) {
        const Orv::SSvgImage image(Orv::U8String((DataDir + "malformed/" + c.file).c_str()));
        const Orv::SSvgDocument* document = DocumentOf(image);
        // Streaming c.file names the failing fixture, because all fixtures share one loop.
        ASSERT_NE(document, nullptr) << c.file;
        EXPECT_TRUE(IsWellFormed(*document)) << c.file;
        const auto shapes = Shapes(*document);
        ASSERT_EQ(shapes.size(), c.shapes) << c.file;
        if (c.check) {
            // SCOPED_TRACE attaches the fixture name to failures inside the lambda, whose own
            // EXPECTs cannot stream it.
            SCOPED_TRACE(c.file);
            c.check(shapes);
        }
    }
}

// The SVG files of the installed icon themes (adwaita-icon-theme) parse into well-formed documents.
TEST(SvgImage, RealIconsParse) {
    // The directory is fixed at /usr/share/icons, so the result depends on which themes the
    // machine has installed.
    const std::filesystem::path root = "/usr/share/icons";
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // The error_code overloads make a permission or I/O error end the walk instead of throwing.
    // The loop stops at the first error it meets.
    for (auto it = std::filesystem::recursive_directory_iterator(
             root, std::filesystem::directory_options::skip_permission_denied, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // Only regular files with a .svg extension are collected, so directories whose names end
        // in .svg are skipped.
        if (it->path().extension() == ".svg" && it->is_regular_file(error)) {
            files.push_back(it->path());
        }
    }
    if (files.empty()) {
        QVK_SKIP_OR_FAIL("no SVG icons under " + root.string() + " (scripts/install-deps installs adwaita-icon-theme)");
    }
    // Sorting makes the cut to MaxFiles pick the same files on every run, whatever order the
    // directory listing comes in.
    std::sort(files.begin(), files.end());
    constexpr size_t MaxFiles = 3000; // keeps the test short under the sanitizers
    if (files.size() > MaxFiles) {
        files.resize(MaxFiles);
    }
    size_t withShapes = 0;
    for (const std::filesystem::path& file : files) {
        const Orv::SSvgImage image(Orv::U8String(file.string().c_str()));
        const Orv::SSvgDocument* document = DocumentOf(image);
        ASSERT_NE(document, nullptr) << file;
        EXPECT_TRUE(IsWellFormed(*document)) << file;
        // Every icon must end with a positive size, whether that size comes from its attributes,
        // its view box or the bounds of its shapes.
        EXPECT_GT(image.getWidth(), 0.0f) << file;
        EXPECT_GT(image.getHeight(), 0.0f) << file;
        if (document->m_shapes != nullptr) {
            ++withShapes;
        }
    }
    // Icons are drawings: nearly all of them give shapes.
    EXPECT_GE(withShapes * 100, files.size() * 95) << withShapes << " of " << files.size();
    // RecordProperty writes the number of icons into the test report.
    RecordProperty("icons", static_cast<int>(files.size()));
}

} // namespace
