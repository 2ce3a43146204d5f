// The embedded images' data and the two tools for making embedded data.

#include "orvcore/image/SBitmap.h"
#include "orvcore/io/SReadStream.h"
#include "orvgui/resource/EmbeddedResourceData.h"
#include "orvgui/resource/SEmbeddedResources.h"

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
    explicit BytesStream(std::vector<unsigned char> bytes, unsigned shortBy = 0)
        : m_bytes(std::move(bytes)), m_shortBy(shortBy) {}
    unsigned read(void* buffer, unsigned int count) override {
        const unsigned available = static_cast<unsigned>(m_bytes.size()) - m_position;
        unsigned n = std::min(count, available);
        n = n > m_shortBy ? n - m_shortBy : 0;
        std::memcpy(buffer, m_bytes.data() + m_position, n);
        m_position += n;
        return n;
    }
    unsigned seek(int64_t offset, bool relative) override {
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
        bytes[i] = static_cast<unsigned char>(i * 17 + 1);
    }
    return bytes;
}

std::string Bin(std::vector<unsigned char> bytes, bool mask = false, const char* key = nullptr) {
    BytesStream stream(std::move(bytes));
    return SEmbeddedResources::MakeEmbeddedResourceBin(&stream, mask, key).data();
}

std::string SourceFile(const std::string& name) {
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
    for (const Case& c : cases) {
        EXPECT_EQ(Bin(c.bytes), c.text);
    }
}

TEST(EmbeddedResourcesTest, ByteArrayTextHoldsOnlyTheBytesRead) {
    BytesStream shortStream({1, 2, 3, 4}, 1);
    EXPECT_STREQ(SEmbeddedResources::MakeEmbeddedResourceBin(&shortStream, false, nullptr).data(),
                 "static const unsigned char buffer[3] = {\n    0x01,0x02,0x03\n};");
    EXPECT_STREQ(SEmbeddedResources::MakeEmbeddedResourceBin(nullptr, false, nullptr).data(),
                 "static const unsigned char buffer[0] = {\n    \n};");
}

TEST(EmbeddedResourcesTest, MaskedByteArrayIsCombinedWithTheKey) {
    EXPECT_EQ(Bin({0x00, 0x01, 0xFF}, true, "AB"), "static const unsigned char buffer[3] = {\n    0x41,0x43,0xBE\n};");
    EXPECT_EQ(Bin({0x00, 0x01}, false, "AB"), "static const unsigned char buffer[2] = {\n    0x00,0x01\n};");
}

// The instance owns its images: a copy would free them twice, so there is none.
static_assert(!std::is_copy_constructible_v<SEmbeddedResources> && !std::is_copy_assignable_v<SEmbeddedResources>);

TEST(EmbeddedResourcesTest, XorEncryptTwiceRestoresTheData) {
    const std::vector<unsigned char> original = Sequence(300);
    std::vector<unsigned char> data = original;
    SEmbeddedResources::XorEncrypt(data.data(), static_cast<unsigned>(data.size()), "music box");
    EXPECT_NE(data, original);
    EXPECT_EQ(data[9], original[9] ^ 'm'); // the key repeats every nine bytes
    SEmbeddedResources::XorEncrypt(data.data(), static_cast<unsigned>(data.size()), "music box");
    EXPECT_EQ(data, original);

    std::vector<unsigned char> one = original;
    SEmbeddedResources::XorEncrypt(one.data(), static_cast<unsigned>(one.size()), "Z");
    for (size_t i = 0; i < one.size(); ++i) {
        ASSERT_EQ(one[i], original[i] ^ 'Z') << i;
    }

    std::vector<unsigned char> unchanged = original;
    SEmbeddedResources::XorEncrypt(unchanged.data(), static_cast<unsigned>(unchanged.size()), "");
    SEmbeddedResources::XorEncrypt(unchanged.data(), static_cast<unsigned>(unchanged.size()), nullptr);
    EXPECT_EQ(unchanged, original);
}

// The build's generator writes the same text that MakeEmbeddedResourceBin writes, and the library holds
// the source files byte for byte.
TEST(EmbeddedResourcesTest, LibraryHoldsTheSourceFiles) {
    ASSERT_EQ(std::size(IconNames) + 1, size_t(Data::FileCount));
    for (unsigned i = 0; i < Data::FileCount; ++i) {
        const std::string name = i == Data::WindowShadow ? "window_shadow.png" : std::string(IconNames[i - 1]) + ".svg";
        const std::string source = SourceFile(name);
        const Data::File& file = Data::Files[i];
        ASSERT_EQ(file.size, source.size()) << name;
        EXPECT_EQ(0, std::memcmp(file.data, source.data(), source.size())) << name;
    }
}

TEST(EmbeddedResourcesTest, IconsCarryTheirTitleAndViewBox) {
    const char* const viewBoxes[] = {
        "0 0 15 13", "0 0 9 1",   "0 0 9 9",   "0 0 10 10", "0 0 8.71 8.71", "0 0 7 4", "0 0 13 13", "0 0 13 13",
        "0 0 13 13", "0 0 13 13", "0 0 13 13", "0 0 13 13", "0 0 4.04 7.65", "0 0 5 4", "0 0 5 4",   "0 0 4.07 4.07"};
    for (unsigned i = 0; i < std::size(IconNames); ++i) {
        const Data::File& file = Data::Files[i + 1];
        const std::string text(reinterpret_cast<const char*>(file.data), file.size);
        EXPECT_NE(text.find(std::string("<title>") + IconNames[i] + "</title>"), std::string::npos) << IconNames[i];
        EXPECT_EQ(text.find("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + std::string(viewBoxes[i]) + "\">"),
                  0u)
            << IconNames[i];
        const std::string root = text.substr(0, text.find('>'));
        EXPECT_EQ(root.find("width"), std::string::npos) << IconNames[i];
        EXPECT_EQ(root.find("height"), std::string::npos) << IconNames[i];
    }
}

// White everywhere; alpha 251 in the four centre pixels, the profile along the middle rows and columns,
// 0 in the corners, symmetric.
TEST(EmbeddedResourcesTest, ShadowPngHasTheAlphaProfile) {
    const Data::File& file = Data::Files[Data::WindowShadow];
    EXPECT_EQ(file.size, 15303u);
    Orv::SBitmap bitmap(file.data, file.size);
    ASSERT_EQ(bitmap.getWidth(), 36u);
    ASSERT_EQ(bitmap.getHeight(), 36u);
    const int profile[] = {251, 249, 245, 237, 226, 209, 188, 162, 133, 103, 75, 50, 32, 18, 9, 5, 2, 1};
    auto alpha = [&](int x, int y) { return int(bitmap.getPixelPtr(x, y)[3]); };
    for (int i = 0; i < 18; ++i) {
        for (int middle : {17, 18}) {
            EXPECT_EQ(alpha(18 + i, middle), profile[i]) << i;
            EXPECT_EQ(alpha(17 - i, middle), profile[i]) << i;
            EXPECT_EQ(alpha(middle, 18 + i), profile[i]) << i;
            EXPECT_EQ(alpha(middle, 17 - i), profile[i]) << i;
        }
    }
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
