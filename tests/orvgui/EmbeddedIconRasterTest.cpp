// Every embedded SVG icon rasterises to a non-empty picture, at its own size and magnified, as the icon
// cache draws it (stretched to the requested pixel size). A sheet of all sixteen over a dark background goes
// to the test-output folder.
#include "orvapp/svg/SSvgDocument.h"
#include "orvapp/svg/SSvgImage.h"
#include "orvapp/svg/SSvgRasterizer.h"
#include "orvgui/resource/SEmbeddedResources.h"

#include "tests/support/TestFiles.h"
#include "tests/support/TestPng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Raster {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    int painted() const {
        int count = 0;
        for (size_t i = 3; i < rgba.size(); i += 4) {
            count += rgba[i] != 0 ? 1 : 0;
        }
        return count;
    }
};

// As the icon cache does it: scale x = width ÷ document width, scale y = height ÷ document height.
Raster Rasterize(const Orv::SSvgImage& image, int width, int height) {
    Raster raster;
    raster.width = width;
    raster.height = height;
    raster.rgba.assign(size_t(width) * size_t(height) * 4, 0);
    const auto* document = static_cast<const Orv::SSvgDocument*>(image.getData());
    if (document == nullptr) {
        return raster;
    }
    Orv::SSvgRasterizer rasterizer(Orv::SSvgRasterizer::DefaultTessellationTolerance,
                                   Orv::SSvgRasterizer::DefaultDistanceTolerance);
    EXPECT_TRUE(rasterizer.render(*document, 0.0f, 0.0f, float(width) / image.getWidth(),
                                  float(height) / image.getHeight(), raster.rgba.data(), width, height, width * 4));
    return raster;
}

TEST(EmbeddedIconRasterTest, EveryIconRasterisesToANonEmptyPicture) {
    std::unique_ptr<Orv::SEmbeddedResources> resources;
    // Without a render device the shadow texture cannot be made; that is logged and does not matter here.
    TestSupport::CapturedLog([&] { resources = std::make_unique<Orv::SEmbeddedResources>(); });
    const std::array<std::pair<const char*, Orv::SSvgImage*>, 16> icons = {{
        {"WindowDefault", resources->m_WindowDefaultIcon},
        {"WindowMinimize", resources->m_WindowMinimizeIcon},
        {"WindowMaximize", resources->m_WindowMaximizeIcon},
        {"WindowRestore", resources->m_WindowRestoreIcon},
        {"WindowClose", resources->m_WindowCloseIcon},
        {"DownArrow", resources->m_DownArrowIcon},
        {"CheckBoxBackground", resources->m_CheckBoxBackgroundIcon},
        {"CheckBoxBorder", resources->m_CheckBoxBorderIcon},
        {"CheckBoxForeground", resources->m_CheckBoxForegroundIcon},
        {"RadioBox", resources->m_RadioBoxIcon},
        {"RadioBoxBorder", resources->m_RadioBoxBorderIcon},
        {"RadioBoxChecked", resources->m_RadioBoxCheckedIcon},
        {"Submenu", resources->m_SubmenuIcon},
        {"UpButton", resources->m_UpButtonIcon},
        {"DownButton", resources->m_DownButtonIcon},
        {"Badge", resources->m_BadgeIcon},
    }};

    // Each icon in a 64 × 64 cell of the sheet, drawn 4 times its size (at most 60 pixels a side).
    constexpr int Cell = 64;
    constexpr int Columns = 4;
    const int sheetWidth = Cell * Columns;
    const int sheetHeight = Cell * int(icons.size() / Columns);
    std::vector<uint8_t> sheet(size_t(sheetWidth) * size_t(sheetHeight) * 4);
    for (size_t i = 0; i < sheet.size(); i += 4) {
        sheet[i] = sheet[i + 1] = sheet[i + 2] = 48;
        sheet[i + 3] = 255;
    }

    for (size_t n = 0; n < icons.size(); ++n) {
        const auto& [name, image] = icons[n];
        ASSERT_NE(image, nullptr) << name;
        ASSERT_GT(image->getWidth(), 0.0f) << name;
        ASSERT_GT(image->getHeight(), 0.0f) << name;
        // At its own size (at least a pixel a side) and magnified.
        const int width = std::max(1, int(std::ceil(image->getWidth())));
        const int height = std::max(1, int(std::ceil(image->getHeight())));
        EXPECT_GT(Rasterize(*image, width, height).painted(), 0) << name << " at " << width << "x" << height;
        const float zoom = std::min(4.0f, 60.0f / std::max(image->getWidth(), image->getHeight()));
        const Raster big =
            Rasterize(*image, int(std::lround(image->getWidth() * zoom)), int(std::lround(image->getHeight() * zoom)));
        EXPECT_GT(big.painted(), big.width * big.height / 50) << name << " at " << big.width << "x" << big.height;

        const int left = int(n % Columns) * Cell + (Cell - big.width) / 2;
        const int top = int(n / Columns) * Cell + (Cell - big.height) / 2;
        for (int y = 0; y < big.height; ++y) {
            for (int x = 0; x < big.width; ++x) {
                const uint8_t* p = big.rgba.data() + (size_t(y) * size_t(big.width) + size_t(x)) * 4;
                uint8_t* q = sheet.data() + (size_t(top + y) * size_t(sheetWidth) + size_t(left + x)) * 4;
                for (int c = 0; c < 3; ++c) {
                    q[c] = uint8_t((p[c] * p[3] + q[c] * (255 - p[3])) / 255);
                }
            }
        }
    }
    EXPECT_FALSE(
        TestSupport::WritePng("EmbeddedIconRaster_Sheet", unsigned(sheetWidth), unsigned(sheetHeight), sheet.data())
            .empty());
}

} // namespace
