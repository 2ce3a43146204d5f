// The SVG icon cache on its own: entries per (image, size), cropping, packing into pages and the rebuild
// rules. Runs without a renderer (pages then have no textures); the rasteriser is the real one.
#include "orvapp/svg/SSvgCache.h"
#include "orvapp/svg/SSvgDocument.h"
#include "orvapp/svg/SSvgImage.h"
#include "orvapp/text/SSvgAtlas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Orv::SMappedSvgData;
using Orv::SSvgCache;
using Orv::SSvgImage;

std::unique_ptr<SSvgImage> Svg(const std::string& text) {
    return std::make_unique<SSvgImage>(text.data(), static_cast<unsigned>(text.size()));
}

// A red square over the whole box.
std::unique_ptr<SSvgImage> FullSquare() {
    return Svg(R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32">)"
               R"(<rect x="0" y="0" width="32" height="32" fill="#ff0000"/></svg>)");
}

TEST(SvgCacheTest, RequestsAreClampedAndShareEntries) {
    SSvgCache cache;
    auto image = FullSquare();
    const auto a = cache.getMappedSvgData(image.get(), 40, 40);
    const auto b = cache.getMappedSvgData(image.get(), static_cast<uint16_t>(-40), 40);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->state, SMappedSvgData::Queued);
    EXPECT_EQ(a->pageIndex, SMappedSvgData::NoPage);

    struct Case {
        uint16_t width, height;
        int16_t expectedWidth, expectedHeight;
    };
    for (const Case& c :
         {Case{500, 20, 328, 20}, Case{65535, 7, 1, 7}, Case{32768, 329, 328, 328}, Case{328, 1, 328, 1}}) {
        const auto entry = cache.getMappedSvgData(image.get(), c.width, c.height);
        ASSERT_NE(entry, nullptr) << c.width << " x " << c.height;
        EXPECT_EQ(entry->width, c.expectedWidth) << c.width << " x " << c.height;
        EXPECT_EQ(entry->height, c.expectedHeight) << c.width << " x " << c.height;
    }
    EXPECT_EQ(cache.getEntryCount(), 5u);
    EXPECT_EQ(cache.getPendingCount(), 5u);

    // Nothing is made for a null image or a zero side.
    EXPECT_EQ(cache.getMappedSvgData(nullptr, 16, 16), nullptr);
    EXPECT_EQ(cache.getMappedSvgData(image.get(), 0, 16), nullptr);
    EXPECT_EQ(cache.getMappedSvgData(image.get(), 16, 0), nullptr);
    EXPECT_EQ(cache.getEntryCount(), 5u);
}

TEST(SvgCacheTest, IconsWithoutPixelsTakeAnEmptyCell) {
    SSvgCache cache;
    const std::unique_ptr<SSvgImage> empty = Svg(R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"/>)");
    SSvgImage noDocument;
    auto hidden = Svg(R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">)"
                      R"(<rect width="16" height="16" fill="#000" display="none"/></svg>)");
    const auto a = cache.getMappedSvgData(empty.get(), 16, 16);
    const auto b = cache.getMappedSvgData(&noDocument, 16, 16);
    const auto c = cache.getMappedSvgData(hidden.get(), 16, 16);
    cache.packPendingIcons();
    for (const auto& entry : {a, b, c}) {
        EXPECT_EQ(entry->state, SMappedSvgData::Packed);
        EXPECT_EQ(entry->pageIndex, 0);
        EXPECT_EQ(entry->rasterWidth, 0);
        EXPECT_EQ(entry->rasterHeight, 0);
        EXPECT_EQ(entry->cropX, 0);
        EXPECT_EQ(entry->cropY, 0);
    }
    // The first sits inside its padded 2 x 2 cell at the page's corner.
    EXPECT_EQ(a->pageX, 1);
    EXPECT_EQ(a->pageY, 1);
}

// Document sizes come from outside files: none of these may divide by zero, scale by infinity or allocate
// more than the clamped icon.
TEST(SvgCacheTest, DocumentsWithoutAUsableSizeDrawNothing) {
    const float sizes[][2] = {{0.0f, 32.0f},
                              {32.0f, 0.0f},
                              {-32.0f, 32.0f},
                              {32.0f, -1e30f},
                              {std::numeric_limits<float>::quiet_NaN(), 32.0f},
                              {std::numeric_limits<float>::infinity(), 32.0f},
                              {1e-30f, 1e-30f}};
    for (const auto& size : sizes) {
        SSvgCache cache;
        auto image = FullSquare();
        auto* document = static_cast<Orv::SSvgDocument*>(image->getData());
        ASSERT_NE(document, nullptr);
        document->m_width = size[0];
        document->m_height = size[1];
        const auto entry = cache.getMappedSvgData(image.get(), 328, 328);
        cache.packPendingIcons();
        EXPECT_EQ(entry->state, SMappedSvgData::Packed) << size[0] << " x " << size[1];
        if (size[0] > 0.0f && size[1] > 0.0f && std::isfinite(size[0]) && std::isfinite(size[1])) {
            // A tiny but valid document scales up hugely: the icon is still at most 328 x 328.
            EXPECT_LE(entry->rasterWidth, 328);
            EXPECT_LE(entry->rasterHeight, 328);
        } else {
            EXPECT_EQ(entry->rasterWidth, 0) << size[0] << " x " << size[1];
            EXPECT_EQ(entry->rasterHeight, 0) << size[0] << " x " << size[1];
        }
    }
}

TEST(SvgCacheTest, ProcessCacheLivesBetweenInitAndClose) {
    const bool owned = SSvgCache::Get() == nullptr;
    SSvgCache::Init();
    SSvgCache* cache = SSvgCache::Get();
    ASSERT_NE(cache, nullptr);
    SSvgCache::Init(); // a second call keeps the cache
    EXPECT_EQ(SSvgCache::Get(), cache);
    if (owned) {
        SSvgCache::Close();
        EXPECT_EQ(SSvgCache::Get(), nullptr);
    }
}

} // namespace
