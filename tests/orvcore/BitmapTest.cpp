/*
 * Tests SBitmap, an RGBA image of width × height × 4 bytes that loads from a file, memory or
 * stream and decodes only PNG. The tests expect each failed load to return false and leave an
 * existing bitmap's size, width and bytes as they were. They cover every PNG colour type,
 * malformed and truncated input, pixel addressing and bounds, resizing that would overflow, deep
 * copies, and writing PNG to a file, a memory block or a stream. Written files go to a per-test
 * temporary folder.
 */
#include "orvcore/image/SBitmap.h"
#include "orvcore/io/SFileReadStream.h"
#include "orvcore/io/SFileWriteStream.h"
#include "orvcore/math/SColor.h"
#include "orvcore/memory/SMemory.h"
#include "orvcore/string/U8String.h"
#include "tests/support/TestData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using Orv::SBitmap;
using Orv::SColor;
using Orv::U8String;
using testing::HasSubstr;

namespace {

// Built from the QVK_TEST_DATA_DIR macro; the trailing slash lets a file name be appended
// directly.
const std::string ImageDir = std::string(QVK_TEST_DATA_DIR) + "/images/";

std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

SColor PixelAt(SBitmap& bitmap, int x, int y) {
    const unsigned char* p = bitmap.getPixelPtr(x, y);
    // Reads the four bytes at (x, y) as red, green, blue, alpha, the order every expected colour
    // uses.
    return SColor(p[0], p[1], p[2], p[3]);
}

class BitmapFiles : public testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep folders of parallel runs and different tests apart;
        // TearDown removes the whole folder.
        m_dir =
            std::filesystem::temp_directory_path() / ("orv_bitmap_" + std::to_string(getpid()) + "_" +
                                                      testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string path(const char* name) const { return (m_dir / name).string(); }

    std::filesystem::path m_dir;
};

// A 3x2 bitmap with a distinct colour in every pixel.
SBitmap Sample() {
    SBitmap bitmap(nullptr, 3, 2);
    // Red is 0, 80, 160 by column, green 0 or 200 by row, blue 7 and alpha 255 − x − y, so pixel
    // (0, 0) is (0, 0, 7, 255).
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 3; ++x)
            bitmap.setPixel(x, y,
                            SColor(static_cast<uint8_t>(x * 80), static_cast<uint8_t>(y * 200), 7,
                                   static_cast<uint8_t>(255 - x - y)));
    return bitmap;
}

} // namespace

TEST(BitmapTest, DecodesEveryPngColourTypeToRgba) {
    struct Case {
        const char* file;
        unsigned width;
        unsigned height;
        std::vector<SColor> pixels; // row by row
    };
    // Grey is spread to equal red, green and blue with alpha 255 when the file has no alpha, one
    // palette entry carries alpha 128, and the 16-bit image comes back in 8-bit channels.
    const Case cases[] = {
        {"grey_1x1.png", 1, 1, {SColor(128, 128, 128, 255)}},
        {"grey_alpha_2x1.png", 2, 1, {SColor(16, 16, 16, 32), SColor(48, 48, 48, 64)}},
        {"rgb_2x2.png",
         2,
         2,
         {SColor(255, 0, 0, 255), SColor(0, 255, 0, 255), SColor(0, 0, 255, 255), SColor(255, 255, 255, 255)}},
        {"palette_3x1.png", 3, 1, {SColor(255, 0, 0, 255), SColor(0, 255, 0, 128), SColor(0, 0, 255, 255)}},
        {"rgba16_1x1.png", 1, 1, {SColor(255, 128, 0, 64)}},
    };
    for (const Case& c : cases) {
        SBitmap bitmap{U8String((ImageDir + c.file).c_str())};
        ASSERT_EQ(bitmap.getWidth(), c.width) << c.file;
        ASSERT_EQ(bitmap.getHeight(), c.height) << c.file;
        EXPECT_EQ(bitmap.size(), c.width * c.height * 4) << c.file;
        for (unsigned i = 0; i < c.pixels.size(); ++i)
            EXPECT_EQ(PixelAt(bitmap, static_cast<int>(i % c.width), static_cast<int>(i / c.width)), c.pixels[i])
                << c.file << " pixel " << i;
    }
}

TEST(BitmapTest, MalformedFilesFailAndKeepThePixels) {
    const char* const files[] = {
        "bad_truncated_header.png",    "bad_truncated_idat.png",      "bad_signature_only.png", "bad_zero_width.png",
        "bad_huge_dimensions.png",     "bad_color_type.png",          "bad_bit_depth.png",      "bad_zlib.png",
        "bad_short_idat.png",          "bad_palette_missing.png",     "bad_chunk_length.png",   "bad_text.png",
        "bad_jpeg_header_only.jpg",    "bad_gif_header_only.gif",     "bad_bmp_header.bmp",     "bad_pnm_overflow.pgm",
        "bad_tga_claims_too_much.tga", "bad_jpeg_huffman_counts.jpg",
    };
    for (const char* file : files) {
        // Each file starts from the known sample, so a failed load that touched size or pixels
        // shows in the memcmp.
        SBitmap bitmap = Sample();
        const SBitmap before = bitmap;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(bitmap.loadFromFile(U8String((ImageDir + file).c_str()))) << file;
        // A malformed file prints the failure message to standard output, unlike a missing one.
        EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("bitmap load failed!")) << file;
        ASSERT_EQ(bitmap.size(), before.size()) << file;
        EXPECT_EQ(bitmap.getWidth(), 3u);
        EXPECT_EQ(std::memcmp(bitmap.data(), before.data(), before.size()), 0) << file;
    }
}

// Two inputs that broke the decoder: a JPEG whose Huffman counts overrun its tables (only PNG is decoded,
// so it never reaches a JPEG reader) and a PNG with an empty first IDAT chunk (a null buffer handed to
// memcpy). Both must run clean under ASan and UBSan; the PNG decodes as the same image without the chunk.
TEST(BitmapTest, DecoderReproducersRunClean) {
    SBitmap refused = Sample();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(refused.loadFromFile(U8String((ImageDir + "bad_jpeg_huffman_counts.jpg").c_str())));
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("bitmap load failed!"));
    EXPECT_EQ(refused.getWidth(), 3u);

    SBitmap emptyFirst{U8String((ImageDir + "empty_first_idat_2x2.png").c_str())};
    const SBitmap plain{U8String((ImageDir + "rgb_2x2.png").c_str())};
    ASSERT_EQ(emptyFirst.getWidth(), 2u);
    ASSERT_EQ(emptyFirst.size(), plain.size());
    EXPECT_EQ(std::memcmp(emptyFirst.data(), plain.data(), plain.size()), 0);
}

// Formats other than PNG are not decoded, even when whole and valid.
TEST(BitmapTest, OnlyPngIsDecoded) {
    // A whole 1x1 24-bit BMP.
    const unsigned char bmp[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40, 0, 0,   0, 1, 0,
                                 0,   0,   1,  0, 0, 0, 1, 0, 24, 0, 0,  0, 0, 0, 4,  0, 0,   0, 0, 0,
                                 0,   0,   0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 0,  0, 255, 0};
    SBitmap bitmap;
    // Output is captured only to keep the failure message out of the test log.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(bitmap.loadFromMemory(bmp, sizeof(bmp)));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(bitmap.size(), 0u);
}

TEST(BitmapTest, EveryTruncationOfAValidPngFails) {
    const std::vector<unsigned char> png = ReadFile(ImageDir + "rgb_2x2.png");
    ASSERT_FALSE(png.empty());
    testing::internal::CaptureStdout();
    // A PNG ends with the 12-byte IEND chunk (length, type, CRC, no data), so every prefix that
    // lacks at least that chunk is tried, from 0 bytes up.
    for (unsigned length = 0; length + 12 < png.size(); ++length) { // anything short of the IEND chunk
        SBitmap bitmap;
        EXPECT_FALSE(bitmap.loadFromMemory(png.data(), length)) << length;
        // A failed load on a default bitmap leaves no block at all, not an empty allocation.
        EXPECT_EQ(bitmap.size(), 0u);
        EXPECT_EQ(bitmap.data(), nullptr);
    }
    testing::internal::GetCapturedStdout();
    SBitmap bitmap;
    EXPECT_TRUE(bitmap.loadFromMemory(png.data(), static_cast<unsigned>(png.size())));
    testing::internal::CaptureStdout();
    // A null buffer with a non-zero length fails without touching the 2 × 2 image just loaded.
    EXPECT_FALSE(bitmap.loadFromMemory(nullptr, 10));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(bitmap.getWidth(), 2u);
}

TEST(BitmapTest, MissingFileFailsSilently) {
    SBitmap bitmap;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(bitmap.loadFromFile(U8String((ImageDir + "no_such_file.png").c_str())));
    // A file that cannot be opened is reported only by the return value.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(bitmap.loadFromStream(nullptr));
    // The cast picks the stream constructor for the null argument; the result is an empty bitmap.
    const SBitmap fromNull(static_cast<Orv::SReadStream*>(nullptr));
    EXPECT_EQ(fromNull.size(), 0u);
}

TEST(BitmapTest, LoadsFromAStreamAtItsStart) {
    Orv::SFileReadStream stream;
    ASSERT_TRUE(stream.open(U8String((ImageDir + "palette_3x1.png").c_str())));
    const SBitmap bitmap(&stream);
    EXPECT_EQ(bitmap.getWidth(), 3u);
    EXPECT_EQ(bitmap.getHeight(), 1u);
}

TEST(BitmapTest, PixelAccessAndBounds) {
    SBitmap bitmap(nullptr, 4, 3);
    // 4 × 3 pixels × 4 bytes = 48; pixel (1, 2) starts at (2 × 4 + 1) × 4 = 36.
    EXPECT_EQ(bitmap.size(), 48u);
    EXPECT_EQ(bitmap.getPixelID(1, 2), 36u);
    EXPECT_EQ(bitmap.getPixelPtr(1, 2), bitmap.data() + 36);
    bitmap.fillColor(SColor::Blue);
    for (unsigned i = 0; i < bitmap.size(); i += 4)
        ASSERT_EQ(SColor(bitmap.data()[i], bitmap.data()[i + 1], bitmap.data()[i + 2], bitmap.data()[i + 3]),
                  SColor::Blue);
    bitmap.setPixel(3, 2, SColor::Red);
    EXPECT_EQ(PixelAt(bitmap, 3, 2), SColor::Red);
    const SBitmap before = bitmap;
    // Writes at x == width, y == height or the largest unsigned coordinates are ignored, so the
    // bytes stay identical.
    bitmap.setPixel(4, 0, SColor::White); // x == width
    bitmap.setPixel(0, 3, SColor::White); // y == height
    bitmap.setPixel(0xFFFFFFFFu, 0xFFFFFFFFu, SColor::White);
    EXPECT_EQ(std::memcmp(bitmap.data(), before.data(), before.size()), 0);

    const unsigned char raw[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Width, height and a pixel pointer copy 2 × 1 × 4 = 8 bytes from raw.
    SBitmap fromPixels(raw, 2, 1);
    EXPECT_EQ(PixelAt(fromPixels, 1, 0), SColor(5, 6, 7, 8));
    // A null source keeps the current pixels; a non-null one replaces them, as pixel 1 then shows.
    fromPixels.setData(nullptr);
    EXPECT_EQ(PixelAt(fromPixels, 0, 0), SColor(1, 2, 3, 4));
    const unsigned char other[8] = {9, 9, 9, 9, 8, 8, 8, 8};
    fromPixels.setData(other);
    EXPECT_EQ(PixelAt(fromPixels, 1, 0), SColor(8, 8, 8, 8));
}

TEST(BitmapTest, ResizeAndCopies) {
    SBitmap bitmap = Sample();
    // Resizing to 0 × 0 frees the block, leaving fillColor nothing to write.
    bitmap.resize(0, 0);
    EXPECT_EQ(bitmap.size(), 0u);
    EXPECT_EQ(bitmap.data(), nullptr);
    bitmap.fillColor(SColor::Red); // nothing to fill
    bitmap.resize(5, 1);
    EXPECT_EQ(bitmap.size(), 20u);
    EXPECT_EQ(bitmap.getWidth(), 5u);
    // Sizes whose byte count overflows or exceeds the limit leave an empty bitmap, never a short block.
    bitmap.resize(0x40000000u, 4);
    EXPECT_EQ(bitmap.size(), 0u);
    EXPECT_EQ(bitmap.getWidth(), 0u);
    // 65536 × 65536 is 2^32 pixels, beyond a 32-bit count; the bitmap ends empty and setPixel on
    // it is ignored.
    bitmap.resize(65536, 65536);
    EXPECT_EQ(bitmap.size(), 0u);
    bitmap.setPixel(0, 0, SColor::Red);

    const SBitmap source = Sample();
    // The copy owns its pixels: painting it leaves the source's first pixel at (0, 0, 7, 255).
    SBitmap copy = source;
    copy.setPixel(0, 0, SColor::Purple);
    EXPECT_EQ(PixelAt(copy, 0, 0), SColor::Purple);
    EXPECT_EQ(source.data()[0], 0);
    EXPECT_EQ(source.data()[3], 255);
    SBitmap assigned;
    assigned = source;
    EXPECT_NE(assigned.data(), source.data());
    EXPECT_EQ(std::memcmp(assigned.data(), source.data(), source.size()), 0);
    SBitmap& self = assigned;
    assigned = self;
    EXPECT_EQ(std::memcmp(assigned.data(), source.data(), source.size()), 0);
    SBitmap empty;
    assigned = empty;
    EXPECT_EQ(assigned.size(), 0u);
    EXPECT_EQ(assigned.data(), nullptr);
}

TEST_F(BitmapFiles, WrittenPngReadsBackAndPassesPngcheck) {
    const SBitmap source = Sample();
    const std::string file = path("out.png");
    // The PNG must read back byte for byte, alpha included, before the optional outside check.
    ASSERT_TRUE(source.writeToFile(U8String(file.c_str()), SBitmap::SaveFormat::PNG));
    SBitmap back;
    ASSERT_TRUE(back.loadFromFile(U8String(file.c_str())));
    EXPECT_EQ(back.getWidth(), source.getWidth());
    EXPECT_EQ(back.getHeight(), source.getHeight());
    ASSERT_EQ(back.size(), source.size());
    EXPECT_EQ(std::memcmp(back.data(), source.data(), source.size()), 0);

    // pngcheck is an outside tool, so its absence skips the test instead of failing it; the round
    // trip above has already been checked.
    if (std::system("command -v pngcheck >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pngcheck is not installed";
    EXPECT_EQ(std::system(("pngcheck -q '" + file + "' >/dev/null").c_str()), 0);
}

TEST_F(BitmapFiles, WriteFailures) {
    const SBitmap source = Sample();
    // Writing into a folder that does not exist fails; the format argument is left to its default.
    EXPECT_FALSE(source.writeToFile(U8String(path("missing/folder/out.png").c_str())));
    const SBitmap empty;
    EXPECT_FALSE(empty.writeToFile(U8String(path("empty.png").c_str())));
    // An empty bitmap is refused before any file is created.
    EXPECT_FALSE(std::filesystem::exists(path("empty.png")));
}

TEST_F(BitmapFiles, WritesToMemoryAndStreams) {
    const SBitmap source = Sample();
    unsigned char* block = nullptr;
    unsigned length = 0;
    // The encoded PNG is allocated and handed to the caller, who frees it with SMemory::Free.
    ASSERT_TRUE(source.writeToMemory(&block, length));
    ASSERT_NE(block, nullptr);
    ASSERT_GT(length, 8u);
    EXPECT_EQ(std::memcmp(block, "\x89PNG\r\n\x1a\n", 8), 0);
    // The block is freed before back is read, so this constructor must decode into its own
    // storage.
    SBitmap back(block, length);
    Orv::SMemory::Free(block);
    EXPECT_EQ(std::memcmp(back.data(), source.data(), source.size()), 0);

    const std::string file = path("stream.png");
    Orv::SFileWriteStream stream;
    ASSERT_TRUE(stream.open(U8String(file.c_str())));
    unsigned written = 0;
    ASSERT_TRUE(source.writeToStream(&stream, written));
    ASSERT_TRUE(stream.close());
    // The stream reports the same byte count as the memory path, and the file holds exactly that
    // many bytes.
    EXPECT_EQ(written, length);
    EXPECT_EQ(std::filesystem::file_size(file), length);

    const SBitmap empty;
    // A dummy non-null address shows that a failed write resets block to null and length to 0.
    block = reinterpret_cast<unsigned char*>(&written);
    EXPECT_FALSE(empty.writeToMemory(&block, length));
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(source.writeToStream(nullptr, written));
}

TEST(BitmapTest, HighlyCompressedImagesStillLoad) {
    // A flat image compresses far more than a forged header's claim may exceed; it must not be refused.
    SBitmap flat(nullptr, 1024, 1024);
    flat.fillColor(SColor::Gold);
    unsigned char* png = nullptr;
    unsigned length = 0;
    ASSERT_TRUE(flat.writeToMemory(&png, length));
    // 1024 × 1024 = 1048576 pixels, so the file must stay under 104857 bytes.
    EXPECT_LT(length, 1024u * 1024u / 10u);
    SBitmap back;
    EXPECT_TRUE(back.loadFromMemory(png, length));
    Orv::SMemory::Free(png);
    EXPECT_EQ(back.getWidth(), 1024u);
    EXPECT_EQ(PixelAt(back, 1023, 1023), SColor::Gold);
}
