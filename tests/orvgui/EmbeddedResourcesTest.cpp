// The embedded images' data and the two tools for making embedded data.

#include "orvapp/renderer/STexture.h"
#include "orvapp/renderer/opengl/SGLTexture.h"
#include "orvapp/svg/SSvgDocument.h"
#include "orvapp/svg/SSvgImage.h"
#include "orvcore/image/SBitmap.h"
#include "orvcore/io/SReadStream.h"
#include "orvgui/resource/EmbeddedResourceData.h"
#include "orvgui/resource/SEmbeddedResources.h"

#include "tests/support/HeadlessGL.h"
#include "tests/support/TestData.h"
#include "tests/support/TestFiles.h"

#include <glad/gl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

using Orv::SEmbeddedResources;
namespace Data = Orv::EmbeddedResourceData;

namespace {

// A read stream over bytes held by the test; `shortBy` makes reads deliver fewer bytes than size() says.
class BytesStream : public Orv::SReadStream {
public:
    // Wraps a copy of the given bytes. With `shortBy` above zero, size() still reports every byte
    // while read() delivers fewer, so callers that trust size() can be told apart from those that
    // count what was read.
    explicit BytesStream(std::vector<unsigned char> bytes, unsigned shortBy = 0)
        : m_bytes(std::move(bytes)), m_shortBy(shortBy) {}
    unsigned read(void* buffer, unsigned int count) override {
        // Bytes left from the current position to the end of the vector.
        const unsigned available = static_cast<unsigned>(m_bytes.size()) - m_position;
        unsigned n = std::min(count, available);
        // Holds back `shortBy` bytes from every read, but never goes below zero. With 4 bytes,
        // shortBy 1 and a request for 4, this returns 3.
        n = n > m_shortBy ? n - m_shortBy : 0;
        std::memcpy(buffer, m_bytes.data() + m_position, n);
        m_position += n;
        return n;
    }
    unsigned seek(int64_t offset, bool relative) override {
        // A relative seek adds the offset to the current position; otherwise the offset is the new
        // position. The result is the position after the move.
        m_position = static_cast<unsigned>(relative ? m_position + offset : offset);
        return m_position;
    }
    unsigned tell() override { return m_position; }
    unsigned size() override { return static_cast<unsigned>(m_bytes.size()); }

private:
    std::vector<unsigned char> m_bytes;
    unsigned m_shortBy = 0;
    unsigned m_position = 0;
};

std::vector<unsigned char> Sequence(unsigned count) {
    std::vector<unsigned char> bytes(count);
    for (unsigned i = 0; i < count; ++i) {
        // The low byte of i * 17 + 1, so the values run 0x01, 0x12, … 0xEF, then wrap to 0x00 at i
        // = 15 and 0x11 at i = 16. This lets the line-break cases tell the 16th byte from the
        // 17th.
        bytes[i] = static_cast<unsigned char>(i * 17 + 1);
    }
    return bytes;
}

// Returns the generated C array text for `bytes`, read through an unshortened stream. It is copied
// into a std::string so EXPECT_EQ compares the text itself.
std::string Bin(std::vector<unsigned char> bytes, bool mask = false, const char* key = nullptr) {
    BytesStream stream(std::move(bytes));
    return SEmbeddedResources::MakeEmbeddedResourceBin(&stream, mask, key).data();
}

std::string SourceFile(const std::string& name) {
    // The gui sources are found relative to the test data folder. If the file cannot be opened,
    // the expectation fails and the result is empty, so the size check that follows fails too.
    std::ifstream file(std::string(QVK_TEST_DATA_DIR) + "/../../resources/embedded/gui/" + name, std::ios::binary);
    EXPECT_TRUE(file.is_open()) << name;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// File name and title of every icon, in member order after the shadow.
const char* const IconNames[] = {
    "window_default_icon", "window_minimize",     "window_maximize", "window_restore",      "window_close",
    "down_arrow",          "checkbox_background", "checkbox_border", "checkbox_foreground", "radiobox_icon",
    "radiobox_border",     "radiobox_checked",    "submenu",         "up-button",           "down-button",
    "icon_badge",
};

} // namespace

// Each byte is written as 0x with two upper-case hex digits, joined by commas, sixteen to a line.
// A 17th byte starts a new line after a trailing comma. An empty input still gives an indented
// empty line.
TEST(EmbeddedResourcesTest, ByteArrayTextHasSixteenBytesALine) {
    struct Case {
        std::vector<unsigned char> bytes;
        const char* text;
    } const cases[] = {
        {{1, 2, 255}, "static const unsigned char buffer[3] = {\n    0x01,0x02,0xFF\n};"},
        {{}, "static const unsigned char buffer[0] = {\n    \n};"},
        {{0xAB}, "static const unsigned char buffer[1] = {\n    0xAB\n};"},
        {Sequence(16), "static const unsigned char buffer[16] = {\n"
                       "    0x01,0x12,0x23,0x34,0x45,0x56,0x67,0x78,0x89,0x9A,0xAB,0xBC,0xCD,0xDE,0xEF,0x00\n};"},
        {Sequence(17), "static const unsigned char buffer[17] = {\n"
                       "    0x01,0x12,0x23,0x34,0x45,0x56,0x67,0x78,0x89,0x9A,0xAB,0xBC,0xCD,0xDE,0xEF,0x00,\n"
                       "    0x11\n};"},
    };
    // Every case runs even after one fails, so each mismatched text is reported.
    for (const Case& c : cases) {
        EXPECT_EQ(Bin(c.bytes), c.text);
    }
}

TEST(EmbeddedResourcesTest, ByteArrayTextHoldsOnlyTheBytesRead) {
    // Four bytes in the stream with one held back by every read. The array then holds three bytes,
    // so its length comes from what read() delivered, not from size().
    BytesStream shortStream({1, 2, 3, 4}, 1);
    EXPECT_STREQ(SEmbeddedResources::MakeEmbeddedResourceBin(&shortStream, false, nullptr).data(),
                 "static const unsigned char buffer[3] = {\n    0x01,0x02,0x03\n};");
    // A null stream gives the same text as an empty one.
    EXPECT_STREQ(SEmbeddedResources::MakeEmbeddedResourceBin(nullptr, false, nullptr).data(),
                 "static const unsigned char buffer[0] = {\n    \n};");
}

TEST(EmbeddedResourcesTest, MaskedByteArrayIsCombinedWithTheKey) {
    // With masking, each byte is XORed with the key's characters in turn, cycling: 0x00 ^ 'A' =
    // 0x41, 0x01 ^ 'B' = 0x43, 0xFF ^ 'A' = 0xBE. Without masking, the key is ignored.
    EXPECT_EQ(Bin({0x00, 0x01, 0xFF}, true, "AB"), "static const unsigned char buffer[3] = {\n    0x41,0x43,0xBE\n};");
    EXPECT_EQ(Bin({0x00, 0x01}, false, "AB"), "static const unsigned char buffer[2] = {\n    0x00,0x01\n};");
}

// The instance owns its images: a copy would free them twice, so there is none.
static_assert(!std::is_copy_constructible_v<SEmbeddedResources> && !std::is_copy_assignable_v<SEmbeddedResources>);

TEST(EmbeddedResourcesTest, XorEncryptTwiceRestoresTheData) {
    // 300 bytes, so the nine-character key repeats many times and its wrap-around is exercised.
    const std::vector<unsigned char> original = Sequence(300);
    std::vector<unsigned char> data = original;
    SEmbeddedResources::XorEncrypt(data.data(), static_cast<unsigned>(data.size()), "music box");
    EXPECT_NE(data, original);
    // Index 9 is one past the key's nine characters, so it is combined with the key's first
    // character again.
    EXPECT_EQ(data[9], original[9] ^ 'm'); // the key repeats every nine bytes
    SEmbeddedResources::XorEncrypt(data.data(), static_cast<unsigned>(data.size()), "music box");
    EXPECT_EQ(data, original);

    std::vector<unsigned char> one = original;
    // With a one-character key, every byte is XORed with that same character.
    SEmbeddedResources::XorEncrypt(one.data(), static_cast<unsigned>(one.size()), "Z");
    for (size_t i = 0; i < one.size(); ++i) {
        ASSERT_EQ(one[i], original[i] ^ 'Z') << i;
    }

    std::vector<unsigned char> unchanged = original;
    // Neither an empty key nor a null key changes any byte.
    SEmbeddedResources::XorEncrypt(unchanged.data(), static_cast<unsigned>(unchanged.size()), "");
    SEmbeddedResources::XorEncrypt(unchanged.data(), static_cast<unsigned>(unchanged.size()), nullptr);
    EXPECT_EQ(unchanged, original);
}

// The build's generator writes the same text that MakeEmbeddedResourceBin writes, and the library holds
// the source files byte for byte.
TEST(EmbeddedResourcesTest, LibraryHoldsTheSourceFiles) {
    // The library holds one file per icon plus the shadow PNG.
    ASSERT_EQ(std::size(IconNames) + 1, size_t(Data::FileCount));
    for (unsigned i = 0; i < Data::FileCount; ++i) {
        // The icons follow the shadow in the table, so every other index i names IconNames[i - 1].
        const std::string name = i == Data::WindowShadow ? "window_shadow.png" : std::string(IconNames[i - 1]) + ".svg";
        const std::string source = SourceFile(name);
        const Data::File& file = Data::Files[i];
        // The size is checked first so that the memcmp below never reads past either buffer.
        ASSERT_EQ(file.size, source.size()) << name;
        EXPECT_EQ(0, std::memcmp(file.data, source.data(), source.size())) << name;
    }
}

TEST(EmbeddedResourcesTest, IconsCarryTheirTitleAndViewBox) {
    const char* const viewBoxes[] = {
        "0 0 15 13", "0 0 9 1",   "0 0 9 9",   "0 0 10 10", "0 0 8.71 8.71", "0 0 7 4", "0 0 13 13", "0 0 13 13",
        "0 0 13 13", "0 0 13 13", "0 0 13 13", "0 0 13 13", "0 0 4.04 7.65", "0 0 5 4", "0 0 5 4",   "0 0 4.07 4.07"};
    // File i + 1 is IconNames[i], and viewBoxes follows the same order.
    for (unsigned i = 0; i < std::size(IconNames); ++i) {
        const Data::File& file = Data::Files[i + 1];
        const std::string text(reinterpret_cast<const char*>(file.data), file.size);
        EXPECT_NE(text.find(std::string("<title>") + IconNames[i] + "</title>"), std::string::npos) << IconNames[i];
        // The root tag must open the file exactly, with only the namespace and the view box in it.
        EXPECT_EQ(text.find("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + std::string(viewBoxes[i]) + "\">"),
                  0u)
            << IconNames[i];
        // The root tag runs up to its first '>'. With no width or height there, the icon's size
        // can only come from its view box.
        const std::string root = text.substr(0, text.find('>'));
        EXPECT_EQ(root.find("width"), std::string::npos) << IconNames[i];
        EXPECT_EQ(root.find("height"), std::string::npos) << IconNames[i];
    }
}

// White everywhere; alpha 251 in the four centre pixels, the profile along the middle rows and columns,
// 0 in the corners, symmetric.
TEST(EmbeddedResourcesTest, ShadowPngHasTheAlphaProfile) {
    // The byte size is pinned, so any change to the stored PNG shows up here before the pixel
    // checks.
    const Data::File& file = Data::Files[Data::WindowShadow];
    EXPECT_EQ(file.size, 15303u);
    Orv::SBitmap bitmap(file.data, file.size);
    ASSERT_EQ(bitmap.getWidth(), 36u);
    ASSERT_EQ(bitmap.getHeight(), 36u);
    const int profile[] = {251, 249, 245, 237, 226, 209, 188, 162, 133, 103, 75, 50, 32, 18, 9, 5, 2, 1};
    // Byte 3 of each RGBA pixel is its alpha.
    auto alpha = [&](int x, int y) { return int(bitmap.getPixelPtr(x, y)[3]); };
    // A 36-pixel side has its centre between pixels 17 and 18. Step i moves outward in all four
    // directions, along both middle rows and both middle columns, and each must read profile[i].
    for (int i = 0; i < 18; ++i) {
        for (int middle : {17, 18}) {
            EXPECT_EQ(alpha(18 + i, middle), profile[i]) << i;
            EXPECT_EQ(alpha(17 - i, middle), profile[i]) << i;
            EXPECT_EQ(alpha(middle, 18 + i), profile[i]) << i;
            EXPECT_EQ(alpha(middle, 17 - i), profile[i]) << i;
        }
    }
    // Every pixel is white, equal to its left-right mirror, and equal to its transpose. Together
    // these also make it symmetric top to bottom.
    for (int y = 0; y < 36; ++y) {
        for (int x = 0; x < 36; ++x) {
            const unsigned char* pixel = bitmap.getPixelPtr(x, y);
            ASSERT_TRUE(pixel[0] == 255 && pixel[1] == 255 && pixel[2] == 255) << x << "," << y;
            ASSERT_EQ(alpha(x, y), alpha(35 - x, y));
            ASSERT_EQ(alpha(x, y), alpha(y, x));
        }
    }
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(35, 35), 0);
}

namespace {

// Gives null for a null image, so a missing icon fails the ASSERT below instead of crashing here.
const Orv::SSvgDocument* Document(const Orv::SSvgImage* image) {
    return image != nullptr ? static_cast<const Orv::SSvgDocument*>(image->getData()) : nullptr;
}

// Counts the nodes in the shape list by following m_next. The document must not be null.
int ShapeCount(const Orv::SSvgDocument* document) {
    int count = 0;
    for (const Orv::SSvgShape* shape = document->m_shapes; shape != nullptr; shape = shape->m_next) {
        ++count;
    }
    return count;
}

} // namespace

// Without a render device the texture stays null; the icons are built regardless. Every icon parses into
// shapes in a document of its view box's size.
TEST(EmbeddedResourcesTest, IconsParseIntoDocumentsOfTheirViewBox) {
    // The log is captured only while this first instance exists. With no GL context, texture
    // creation fails and is logged, and the texture pointer stays null.
    const std::string log = TestSupport::CapturedLog([] {
        SEmbeddedResources resources;
        EXPECT_EQ(resources.m_WindowShadowTexture, nullptr);
    });
    EXPECT_THAT(log, testing::HasSubstr("CreateTexture"));

    // A second instance, built outside the capture, supplies the icons checked below.
    SEmbeddedResources resources;
    const struct {
        Orv::SSvgImage* icon;
        float width, height;
        int shapes;
    } icons[] = {
        {resources.m_WindowDefaultIcon, 15, 13, 2},      {resources.m_WindowMinimizeIcon, 9, 1, 1},
        {resources.m_WindowMaximizeIcon, 9, 9, 1},       {resources.m_WindowRestoreIcon, 10, 10, 5},
        {resources.m_WindowCloseIcon, 8.71f, 8.71f, 2},  {resources.m_DownArrowIcon, 7, 4, 1},
        {resources.m_CheckBoxBackgroundIcon, 13, 13, 2}, {resources.m_CheckBoxBorderIcon, 13, 13, 1},
        {resources.m_CheckBoxForegroundIcon, 13, 13, 2}, {resources.m_RadioBoxIcon, 13, 13, 2},
        {resources.m_RadioBoxBorderIcon, 13, 13, 1},     {resources.m_RadioBoxCheckedIcon, 13, 13, 2},
        {resources.m_SubmenuIcon, 4.04f, 7.65f, 1},      {resources.m_UpButtonIcon, 5, 4, 2},
        {resources.m_DownButtonIcon, 5, 4, 2},           {resources.m_BadgeIcon, 4.07f, 4.07f, 1},
    };
    // The table follows IconNames' order, so each failure message names its icon.
    for (unsigned i = 0; i < std::size(icons); ++i) {
        const Orv::SSvgDocument* document = Document(icons[i].icon);
        ASSERT_NE(document, nullptr) << IconNames[i];
        EXPECT_FLOAT_EQ(icons[i].icon->getWidth(), icons[i].width) << IconNames[i];
        EXPECT_FLOAT_EQ(icons[i].icon->getHeight(), icons[i].height) << IconNames[i];
        EXPECT_EQ(ShapeCount(document), icons[i].shapes) << IconNames[i];
        // Every shape, not just the first, must carry at least one path.
        for (const Orv::SSvgShape* shape = document->m_shapes; shape != nullptr; shape = shape->m_next) {
            EXPECT_NE(shape->m_paths, nullptr) << IconNames[i];
        }
    }

    // The check mark takes both of its class rules (".cls-1,.cls-3{fill:none;}" and ".cls-1{stroke...}"):
    // stroked 1.5 wide, not filled; the 13 x 13 frame in its 0.6 group paints nothing.
    const Orv::SSvgShape* mark = Document(resources.m_CheckBoxForegroundIcon)->m_shapes;
    // The check mark is the icon's first shape.
    EXPECT_EQ(mark->m_fill.m_type, Orv::ESvgPaintType::None);
    EXPECT_EQ(mark->m_stroke.m_type, Orv::ESvgPaintType::Color);
    EXPECT_EQ(mark->m_stroke.m_color, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(mark->m_stroke_width, 1.5f);
    for (Orv::SSvgImage* icon : {resources.m_CheckBoxForegroundIcon, resources.m_RadioBoxCheckedIcon}) {
        // In both icons, the frame is the second shape.
        const Orv::SSvgShape* frame = Document(icon)->m_shapes->m_next;
        EXPECT_EQ(frame->m_fill.m_type, Orv::ESvgPaintType::None);
        EXPECT_EQ(frame->m_stroke.m_type, Orv::ESvgPaintType::None);
    }
    // Outlines in #f7f8f8 and fills in white, for tinting; the badge keeps its red (red in the low byte).
    EXPECT_EQ(Document(resources.m_WindowCloseIcon)->m_shapes->m_stroke.m_color, 0xFFF8F8F7u);
    // 0xFFFFFFFF is opaque white, whichever way the channels are ordered.
    EXPECT_EQ(Document(resources.m_DownArrowIcon)->m_shapes->m_fill.m_color, 0xFFFFFFFFu);
    EXPECT_EQ(Document(resources.m_BadgeIcon)->m_shapes->m_fill.m_color, 0xFF5252FFu);
    // That every icon rasterises to a non-empty picture is checked in EmbeddedIconRasterTest.cpp.
}

// With a render device the shadow becomes a 36 x 36 texture whose alpha reads back as the PNG's.
TEST(EmbeddedResourcesTest, ShadowTextureHoldsTheAlphaProfile) {
    // Provides the render device that the default constructor lacks, so this time the shadow
    // texture is created. If setup fails, its log is printed.
    TestSupport::HeadlessGL gl;
    ASSERT_TRUE(gl.ok()) << gl.log();
    {
        SEmbeddedResources resources;
        Orv::STexture* texture = resources.m_WindowShadowTexture;
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getWidth(), 36u);
        EXPECT_EQ(texture->getHeight(), 36u);
        // Reading the pixels back needs the GL texture handle, so the texture must be the OpenGL
        // kind.
        auto* gpu = dynamic_cast<Orv::SGLTexture*>(texture);
        ASSERT_NE(gpu, nullptr);
        std::vector<unsigned char> pixels(36 * 36 * 4);
        glBindTexture(GL_TEXTURE_2D, gpu->getHandle());
        // Packing alignment 1 keeps the read-back rows free of padding, so pixel (x, y) starts at
        // byte (y * 36 + x) * 4.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        const int profile[] = {251, 249, 245, 237, 226, 209, 188, 162, 133, 103, 75, 50, 32, 18, 9, 5, 2, 1};
        auto alpha = [&](int x, int y) { return int(pixels[(y * 36 + x) * 4 + 3]); };
        // Only one row and one column are checked here, rightward and upward from the centre. The
        // full symmetry is already covered by the PNG test.
        for (int i = 0; i < 18; ++i) {
            EXPECT_EQ(alpha(18 + i, 17), profile[i]) << i;
            EXPECT_EQ(alpha(17, 17 - i), profile[i]) << i;
        }
        EXPECT_EQ(alpha(0, 0), 0);
        // The read-back is also written as a PNG, so the texture can be inspected by eye.
        TestSupport::Picture picture;
        picture.width = 36;
        picture.height = 36;
        picture.rgba = pixels;
        EXPECT_FALSE(picture.writePng("EmbeddedResourcesTest_ShadowTexture").empty());
    }
}
