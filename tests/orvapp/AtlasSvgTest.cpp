#include "orvapp/text/SSvgAtlas.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <vector>

namespace {

// The shapes the SVG icon cache hands to its pages: a pending icon with its mapped entry and cropped pixels.
struct Entry {
    int16_t rasterWidth = 0;
    int16_t rasterHeight = 0;
    uint8_t pageIndex = 255;
    uint16_t pageX = 0;
    uint16_t pageY = 0;
    int32_t state = 1;
};
struct PendingIcon {
    std::shared_ptr<Entry> entry;
    std::unique_ptr<uint8_t[]> pixels;
};

std::unique_ptr<PendingIcon> Icon(int16_t width, int16_t height, uint8_t value) {
    auto icon = std::make_unique<PendingIcon>();
    icon->entry = std::make_shared<Entry>();
    icon->entry->rasterWidth = width;
    icon->entry->rasterHeight = height;
    if (width > 0 && height > 0) {
        icon->pixels = std::make_unique<uint8_t[]>(size_t(width) * height * 4);
        std::fill_n(icon->pixels.get(), size_t(width) * height * 4, value);
    }
    return icon;
}

TEST(AtlasSvg, IconsArePackedWithPaddingCopiedRowByRowAndUploadedOncePerPass) {
    Orv::SSvgAtlas page(3, 64);
    std::list<std::unique_ptr<PendingIcon>> pending;
    pending.push_back(Icon(10, 4, 0x11));
    pending.push_back(Icon(0, 0, 0));     // an icon that draws nothing still takes a 2 x 2 cell
    pending.push_back(Icon(70, 2, 0x22)); // larger than the page: stays pending
    pending.push_back(Icon(5, 5, 0x33));
    std::vector<std::shared_ptr<Entry>> entries;
    for (const auto& icon : pending) {
        entries.push_back(icon->entry);
    }
    EXPECT_EQ(page.packIcons(pending), 3);
    EXPECT_EQ(page.getUploadCount(), 1u);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending.front()->entry, entries[2]);
    EXPECT_EQ(entries[2]->state, 1);

    const Entry& first = *entries[0];
    EXPECT_EQ(first.state, 2);
    EXPECT_EQ(first.pageIndex, 3);
    EXPECT_EQ(first.pageX, 1);
    EXPECT_EQ(first.pageY, 1);
    EXPECT_EQ(entries[1]->state, 2);
    EXPECT_EQ(entries[3]->state, 2);
    const uint8_t* pixels = page.getPixels();
    const auto at = [&](int x, int y) { return pixels[(size_t(y) * 64 + x) * 4]; };
    EXPECT_EQ(at(1, 1), 0x11);
    EXPECT_EQ(at(10, 4), 0x11);
    EXPECT_EQ(at(11, 4), 0); // padding
    EXPECT_EQ(at(1, 5), 0);
    EXPECT_EQ(at(entries[3]->pageX, entries[3]->pageY), 0x33);

    // A pass that places nothing does not upload.
    EXPECT_EQ(page.packIcons(pending), 0);
    EXPECT_EQ(page.getUploadCount(), 1u);
}

} // namespace
