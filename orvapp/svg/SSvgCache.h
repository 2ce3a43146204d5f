#pragma once

#include "orvapp/svg/SMappedSvgData.h"
#include "orvapp/text/SPageCache.h"
#include "orvcore/container/SArray.h"

#include <cstdint>
#include <list>
#include <memory>

namespace Orv {

class SBitmap;
class SSvgAtlas;
class SSvgImage;

// Rasterised SVG icons at the pixel sizes they are drawn at, cropped to their visible pixels and packed
// into shared 1024 x 1024 RGBA pages. An icon is rasterised once per (image, width, height). Entries are
// never freed one by one: when a frame needs a page beyond the limit, the next frame starts from nothing
// and rebuilds what it draws; the page count of that rebuilt frame becomes the limit.
// One cache per process (Init/Get/Close); user-interface thread only.
class SSvgCache : public SPageCache<SSvgCache, SSvgAtlas> {
public:
    static constexpr uint16_t PageSize = 1024;
    // Largest side an icon is rasterised at; drawn larger, its raster is stretched.
    static constexpr int16_t MaxIconSize = 328;
    // Page indices are 8 bits and 255 means "no page".
    static constexpr uint16_t MaxPageCount = 255;

    enum RebuildState : uint8_t {
        Idle = 0,
        RebuildRequested = 1, // the next frame starts from nothing
        Rebuilt = 2,          // this frame started from nothing
    };

    // One entry waiting for a page, with its cropped pixels once rasterised (null when it covers no pixel).
    struct PendingIcon {
        std::shared_ptr<SMappedSvgData> entry;
        std::unique_ptr<uint8_t[]> pixels;
    };
    using PendingList = std::list<std::unique_ptr<PendingIcon>>;

    // Init/Get/Close (SPageCache): the renderer makes the cache before the glyph cache and closes it after.

    SSvgCache();
    ~SSvgCache() override;

    // The entry of an image at a pixel size, made and queued on first request. Each side is read as a
    // signed 16-bit number, taken as its absolute value and limited to MaxIconSize. Null for a null image or
    // a zero side.
    std::shared_ptr<SMappedSvgData> getMappedSvgData(SSvgImage* image, uint16_t width, uint16_t height);
    // Queues an entry for rasterising and packing unless it is queued or packed already.
    void queueIcon(const std::shared_ptr<SMappedSvgData>& entry);
    // Rasterises every pending icon and places it in a page: every pass offers the rest to all pages in
    // order, then a new page is added. A page beyond the limit requests a rebuild.
    void packPendingIcons();
    // Rasterises and crops every pending icon that has no pixels yet.
    void rasterizePendingIcons();
    // Renders the image stretched to width x height into the bitmap (RGBA, straight alpha, cleared first).
    // An image without a document, or whose document has no positive finite size, stays transparent.
    static void rasterizeIcon(SBitmap& bitmap, SSvgImage* image, int width, int height);

    // Start of every frame: carries out a requested rebuild.
    void onTickBegin() override;
    // End of every frame: after a rebuilt frame, records its page count as the limit.
    void onTickEnd() override;

    size_t getEntryCount() const { return static_cast<size_t>(m_entries.size()); }
    size_t getPendingCount() const { return m_pending.size(); }
    uint8_t getRebuildState() const { return m_rebuild_state; }
    uint16_t getPageLimit() const { return m_page_limit; }
    // How many times everything was dropped.
    uint32_t getRebuildCount() const { return m_rebuild_count; }

private:
    void addPage();
    void dropAll();

    SArray<std::shared_ptr<SMappedSvgData>> m_entries; // in creation order
    PendingList m_pending;                             // oldest first
    uint8_t m_rebuild_state = Idle;
    uint16_t m_page_limit = 0;
    uint32_t m_rebuild_count = 0;
};

} // namespace Orv
