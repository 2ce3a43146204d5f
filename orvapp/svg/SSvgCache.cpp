/*
 * Keeps one shared SMappedSvgData per image and clamped size, moving entries from Created to
 * Queued. packPendingIcons rasterises and crops the pending icons, then hands the pending list to
 * the pages in turn, adding pages as needed. Pages and entries are never freed one by one. Passing
 * the page limit or the page ceiling requests a rebuild, onTickBegin then drops pages, entries and
 * pending icons, and onTickEnd records the rebuilt frame's page count as the new limit.
 */
#include "orvapp/svg/SSvgCache.h"

#include "orvapp/svg/SSvgDocument.h"
#include "orvapp/svg/SSvgImage.h"
#include "orvapp/svg/SSvgRasterizer.h"
#include "orvapp/text/SSvgAtlas.h"
#include "orvcore/image/SBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Orv {

namespace {

constexpr float TessellationTolerance = 0.25f;
constexpr float DistanceTolerance = 0.01f;

// A requested side as the cache keeps it: the 16 bits read as signed, absolute value, at most MaxIconSize.
int16_t ClampSide(uint16_t request) {
    // Widening to int before std::abs keeps -32768 from overflowing. Example: 400 becomes 328,
    // 65516 reads as -20 and becomes 20, 40000 reads as -25536 and becomes 328.
    const int side = std::abs(static_cast<int>(static_cast<int16_t>(request)));
    return static_cast<int16_t>(std::min<int>(side, SSvgCache::MaxIconSize));
}

// The smallest box holding every pixel with any non-zero byte; false when there is none.
bool VisibleBox(const uint8_t* pixels, int width, int height, int& left, int& top, int& right, int& bottom) {
    // Starts inverted so the first visible pixel sets all four sides; right stays -1 when none is
    // found.
    left = width;
    top = height;
    right = -1;
    bottom = -1;
    for (int y = 0; y < height; ++y) {
        // Each pixel is read as one 32-bit word, so a non-zero byte in any of its four channels
        // makes it visible.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * width * 4);
        for (int x = 0; x < width; ++x) {
            if (row[x] != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right >= 0;
}

} // namespace

SSvgCache::SSvgCache() {
    m_entries.setGrowth(150);
}

SSvgCache::~SSvgCache() {
    dropAll();
}

void SSvgCache::dropAll() {
    deletePages();
    m_entries.clear();
    m_pending.clear();
}

std::shared_ptr<SMappedSvgData> SSvgCache::getMappedSvgData(SSvgImage* image, uint16_t width, uint16_t height) {
    if (image == nullptr || width == 0 || height == 0) {
        return nullptr;
    }
    const int16_t w = ClampSide(width);
    const int16_t h = ClampSide(height);
    // Linear search in creation order, keyed by image pointer and clamped sides, so requests of 20
    // x 20 and 65516 x 20 share one entry.
    for (const std::shared_ptr<SMappedSvgData>& entry : m_entries) {
        if (entry->image == image && entry->width == w && entry->height == h) {
            // Only a Created entry is queued again; Queued and Packed ones are returned as they
            // stand.
            if (entry->state < SMappedSvgData::Queued) {
                queueIcon(entry);
            }
            return entry;
        }
    }
    auto entry = std::make_shared<SMappedSvgData>();
    entry->width = w;
    entry->height = h;
    entry->image = image;
    m_entries.append(entry);
    queueIcon(entry);
    return entry;
}

void SSvgCache::queueIcon(const std::shared_ptr<SMappedSvgData>& entry) {
    if (entry == nullptr || entry->state > SMappedSvgData::Created) {
        return;
    }
    entry->state = SMappedSvgData::Queued;
    auto pending = std::make_unique<PendingIcon>();
    pending->entry = entry;
    m_pending.push_back(std::move(pending));
}

void SSvgCache::rasterizeIcon(SBitmap& bitmap, SSvgImage* image, int width, int height) {
    if (bitmap.data() == nullptr) {
        return;
    }
    std::memset(bitmap.data(), 0, bitmap.size());
    const auto* document = image != nullptr ? static_cast<const SSvgDocument*>(image->getData()) : nullptr;
    // Sizes come from outside files: a document without a positive, finite size draws nothing rather than
    // scaling by infinity or mirroring.
    if (document == nullptr || !(document->m_width > 0.0f) || !(document->m_height > 0.0f) ||
        !std::isfinite(document->m_width) || !std::isfinite(document->m_height)) {
        return;
    }
    const float sx = static_cast<float>(width) / document->m_width;
    const float sy = static_cast<float>(height) / document->m_height;
    SSvgRasterizer rasterizer(TessellationTolerance, DistanceTolerance);
    rasterizer.render(*document, 0.0f, 0.0f, sx, sy, bitmap.data(), width, height, width * 4);
}

void SSvgCache::rasterizePendingIcons() {
    for (const std::unique_ptr<PendingIcon>& pending : m_pending) {
        SMappedSvgData& entry = *pending->entry;
        if (pending->pixels != nullptr || entry.state >= SMappedSvgData::Packed) {
            continue;
        }
        const int width = entry.width;
        const int height = entry.height;
        // Reset first, so an icon that turns out empty reads as 0 x 0 at offset 0.
        entry.rasterWidth = 0;
        entry.rasterHeight = 0;
        entry.cropX = 0;
        entry.cropY = 0;
        if (width <= 0 || height <= 0) {
            continue;
        }
        SBitmap bitmap(nullptr, static_cast<unsigned>(width), static_cast<unsigned>(height));
        rasterizeIcon(bitmap, entry.image, width, height);
        int left, top, right, bottom;
        // An icon with no visible pixel keeps a null buffer and stays pending.
        if (bitmap.data() == nullptr || !VisibleBox(bitmap.data(), width, height, left, top, right, bottom)) {
            continue;
        }
        // Example: visible pixels from x 3 to 12 on row 5 only give a 10 x 1 raster with cropX 3
        // and cropY 5.
        const int rasterWidth = right + 1 - left;
        const int rasterHeight = bottom + 1 - top;
        const size_t rowBytes = static_cast<size_t>(rasterWidth) * 4;
        pending->pixels = std::make_unique<uint8_t[]>(rowBytes * rasterHeight);
        for (int row = 0; row < rasterHeight; ++row) {
            std::memcpy(pending->pixels.get() + rowBytes * row,
                        bitmap.data() + (static_cast<size_t>(top + row) * width + left) * 4, rowBytes);
        }
        entry.cropX = static_cast<int16_t>(left);
        entry.cropY = static_cast<int16_t>(top);
        entry.rasterWidth = static_cast<int16_t>(rasterWidth);
        entry.rasterHeight = static_cast<int16_t>(rasterHeight);
    }
}

void SSvgCache::addPage() {
    // The new page's index is the current count, so page i sits at m_pages[i]; under MaxPageCount
    // every index stays below NoPage.
    m_pages.append(new SSvgAtlas(static_cast<uint16_t>(m_pages.size()), PageSize));
}

void SSvgCache::packPendingIcons() {
    if (m_pending.empty()) {
        return;
    }
    rasterizePendingIcons();
    if (m_pages.empty()) {
        addPage();
    }
    // Page i is offered what pages 0 to i - 1 left over, and a page is added when i reaches the
    // count; the loop ends when nothing is pending or at the ceiling.
    for (size_t i = 0; !m_pending.empty(); ++i) {
        if (i == getPageCount()) {
            if (getPageCount() >= MaxPageCount) {
                // What is left waits (and draws nothing) until the rebuild at the start of the next frame.
                m_rebuild_state = RebuildRequested;
                break;
            }
            // Example: with a limit of 2, the page added at i = 2 is kept quietly and the one at i
            // = 3 requests a rebuild.
            addPage();
            // The frame right after a rebuild sets the limit: requesting another rebuild there would start
            // over every frame whenever one frame needs more pages than the old limit.
            if (i > m_page_limit && m_rebuild_state != Rebuilt) {
                m_rebuild_state = RebuildRequested;
            }
        }
        m_pages[static_cast<unsigned>(i)]->packIcons(m_pending);
    }
}

void SSvgCache::onTickBegin() {
    if (m_rebuild_state == Idle) {
        return;
    }
    // Set before dropping, so this frame's packing requests no rebuild for passing the old limit;
    // only the MaxPageCount ceiling still can.
    m_rebuild_state = Rebuilt;
    dropAll();
    ++m_rebuild_count;
}

void SSvgCache::onTickEnd() {
    // A request made during a rebuilt frame, possible only at the ceiling, leaves the state and
    // the limit unchanged here.
    if (m_rebuild_state != Rebuilt) {
        return;
    }
    m_rebuild_state = Idle;
    m_page_limit = static_cast<uint16_t>(getPageCount());
}

} // namespace Orv
