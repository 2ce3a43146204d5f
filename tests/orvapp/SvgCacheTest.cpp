// The SVG icon cache on its own: entries per (image, size), cropping, packing into pages and the rebuild
// rules. Runs without a renderer (pages then have no textures); the rasteriser is the real one.
#include "orvapp/svg/SSvgCache.h"
#include "orvapp/svg/SSvgDocument.h"
#include "orvapp/svg/SSvgImage.h"
#include "orvapp/text/SSvgAtlas.h"
#include "tests/support/HeadlessGL.h"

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

// Icons that each take a page cell of 330 x 330: nine fit a page.
std::vector<std::shared_ptr<SMappedSvgData>> RequestLargeIcons(SSvgCache& cache, SSvgImage* image, int count) {
    std::vector<std::shared_ptr<SMappedSvgData>> entries;
    for (int i = 0; i < count; ++i) {
        entries.push_back(cache.getMappedSvgData(image, 328, static_cast<uint16_t>(328 - i)));
    }
    return entries;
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

TEST(SvgCacheTest, TwoSizesOfOneImageAreRasterisedApart) {
    SSvgCache cache;
    auto image = FullSquare();
    const auto small = cache.getMappedSvgData(image.get(), 16, 16);
    const auto large = cache.getMappedSvgData(image.get(), 48, 24);
    ASSERT_NE(small, large);
    cache.packPendingIcons();
    EXPECT_EQ(cache.getPendingCount(), 0u);
    for (const auto& [entry, width, height] : {std::tuple{small, 16, 16}, std::tuple{large, 48, 24}}) {
        EXPECT_EQ(entry->state, SMappedSvgData::Packed);
        EXPECT_EQ(entry->pageIndex, 0);
        EXPECT_EQ(entry->rasterWidth, width);
        EXPECT_EQ(entry->rasterHeight, height);
        EXPECT_EQ(entry->cropX, 0);
        EXPECT_EQ(entry->cropY, 0);
        // The page holds the straight red pixels at the entry's place.
        const Orv::SSvgAtlas* page = cache.getPage(0);
        const uint8_t* pixel =
            page->getPixels() + (static_cast<size_t>(entry->pageY + 3) * page->getSize() + entry->pageX + 3) * 4;
        EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    }
    // A packed entry is handed out again without being queued.
    EXPECT_EQ(cache.getMappedSvgData(image.get(), 16, 16), small);
    EXPECT_EQ(cache.getPendingCount(), 0u);
    EXPECT_EQ(cache.getPage(0)->getUploadCount(), 1u);
}

TEST(SvgCacheTest, RasterIsCroppedToTheVisiblePixels) {
    SSvgCache cache;
    auto image = Svg(R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32">)"
                     R"(<rect x="8" y="10" width="16" height="12" fill="#0000ff"/></svg>)");
    const auto entry = cache.getMappedSvgData(image.get(), 32, 32);
    cache.packPendingIcons();
    ASSERT_EQ(entry->state, SMappedSvgData::Packed);
    // The painted box (8..23, 10..21), plus at most the one-pixel ring that the rasteriser colours for
    // bilinear sampling.
    EXPECT_GE(entry->cropX, 7);
    EXPECT_LE(entry->cropX, 8);
    EXPECT_GE(entry->cropY, 9);
    EXPECT_LE(entry->cropY, 10);
    EXPECT_GE(entry->cropX + entry->rasterWidth, 24);
    EXPECT_LE(entry->cropX + entry->rasterWidth, 25);
    EXPECT_GE(entry->cropY + entry->rasterHeight, 22);
    EXPECT_LE(entry->cropY + entry->rasterHeight, 23);
    // The painted pixel (8, 10) of the icon lies in the page at the crop's offset from the entry's place.
    const Orv::SSvgAtlas* page = cache.getPage(0);
    const size_t x = entry->pageX + (8 - entry->cropX), y = entry->pageY + (10 - entry->cropY);
    const uint8_t* pixel = page->getPixels() + (y * page->getSize() + x) * 4;
    EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 4), (std::vector<uint8_t>{0, 0, 255, 255}));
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

TEST(SvgCacheTest, PagesFillInOrderAndGapsOfOldPagesAreUsed) {
    SSvgCache cache;
    auto image = FullSquare();
    const auto large = RequestLargeIcons(cache, image.get(), 10);
    cache.packPendingIcons();
    ASSERT_EQ(cache.getPageCount(), 2u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(large[i]->pageIndex, 0) << i;
    }
    EXPECT_EQ(large[9]->pageIndex, 1);
    // A small icon drawn later still finds room on page 0.
    const auto small = cache.getMappedSvgData(image.get(), 20, 20);
    cache.packPendingIcons();
    EXPECT_EQ(small->pageIndex, 0);
    EXPECT_EQ(cache.getPageCount(), 2u);
}

TEST(SvgCacheTest, OutgrownPagesRebuildAndTheRebuiltFrameSetsTheLimit) {
    SSvgCache cache;
    auto image = FullSquare();
    EXPECT_EQ(cache.getPageLimit(), 0);

    // Frame 1 needs two pages, beyond the limit 0: the next frame starts from nothing.
    cache.onTickBegin();
    auto held = RequestLargeIcons(cache, image.get(), 10);
    cache.packPendingIcons();
    EXPECT_EQ(cache.getRebuildState(), SSvgCache::RebuildRequested);
    cache.onTickEnd();
    EXPECT_EQ(cache.getPageLimit(), 0);

    cache.onTickBegin();
    EXPECT_EQ(cache.getRebuildState(), SSvgCache::Rebuilt);
    EXPECT_EQ(cache.getPageCount(), 0u);
    EXPECT_EQ(cache.getEntryCount(), 0u);
    EXPECT_EQ(cache.getPendingCount(), 0u);
    EXPECT_EQ(cache.getRebuildCount(), 1u);
    // Entries held elsewhere keep their values; the cache makes new ones.
    EXPECT_EQ(held[0]->state, SMappedSvgData::Packed);
    held.clear();

    // The rebuilt frame draws the same icons: its two pages become the limit instead of starting over
    // again every frame.
    auto again = RequestLargeIcons(cache, image.get(), 10);
    cache.packPendingIcons();
    EXPECT_EQ(cache.getPageCount(), 2u);
    EXPECT_EQ(cache.getRebuildState(), SSvgCache::Rebuilt);
    cache.onTickEnd();
    EXPECT_EQ(cache.getRebuildState(), SSvgCache::Idle);
    EXPECT_EQ(cache.getPageLimit(), 2);

    // Steady frames keep their pages.
    cache.onTickBegin();
    RequestLargeIcons(cache, image.get(), 10);
    cache.packPendingIcons();
    cache.onTickEnd();
    EXPECT_EQ(cache.getRebuildCount(), 1u);
    EXPECT_EQ(cache.getPageCount(), 2u);

    // More pages (index 2 is beyond the limit 2) request the next rebuild.
    cache.onTickBegin();
    for (int i = 0; i < 20; ++i) {
        cache.getMappedSvgData(image.get(), 327, static_cast<uint16_t>(320 - i));
    }
    cache.packPendingIcons();
    EXPECT_GT(cache.getPageCount(), 2u);
    EXPECT_EQ(cache.getPendingCount(), 0u);
    EXPECT_EQ(cache.getRebuildState(), SSvgCache::RebuildRequested);
}

// The renderer's cache runs in the application's frames: a requested rebuild happens at the next frame's
// start, and that frame's end records its page count (here none) as the limit.
TEST(SvgCacheTest, TheRenderersCacheFollowsTheApplicationsFrames) {
    TestSupport::HeadlessGL gl;
    ASSERT_TRUE(gl.ok()) << gl.log();
    SSvgCache* cache = SSvgCache::Get();
    ASSERT_NE(cache, nullptr);
    auto image = FullSquare();
    RequestLargeIcons(*cache, image.get(), 10);
    cache->packPendingIcons();
    ASSERT_EQ(cache->getRebuildState(), SSvgCache::RebuildRequested);
    ASSERT_NE(cache->getPage(1)->getTexture(), nullptr);
    Orv::SApplication_Impl::s_instance->tick(0.0f);
    EXPECT_EQ(cache->getRebuildCount(), 1u);
    EXPECT_EQ(cache->getEntryCount(), 0u);
    EXPECT_EQ(cache->getPageCount(), 0u);
    EXPECT_EQ(cache->getRebuildState(), SSvgCache::Idle);
    EXPECT_EQ(cache->getPageLimit(), 0);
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
