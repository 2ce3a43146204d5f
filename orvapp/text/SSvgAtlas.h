#pragma once

#include "orvapp/text/SAtlas.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Orv {

class STexture;

// One SVG icon page: an atlas of size x size RGBA pixels with the GPU texture they are uploaded to. Icons are
// kept one free pixel apart. User-interface thread only.
class SSvgAtlas : public SAtlas {
public:
    SSvgAtlas(uint16_t index, uint16_t size);
    ~SSvgAtlas() override;

    // Places waiting icons of the SVG cache's pending list into this page's free space (see
    // SAtlas::packPass) and uploads the page once when any was placed. An item is a pointer-like handle to a
    // pending icon with `entry` (a pointer-like handle to the mapped icon: state, rasterWidth, rasterHeight,
    // pageIndex, pageX, pageY) and `pixels` (the cropped RGBA rows, or null); an entry waits while its state
    // is below 2 and is set to 2 when placed. Placed items are erased from the list, which owns them.
    // Returns the number placed.
    template <typename PendingList> int packIcons(PendingList& pending) {
        struct Adapter {
            SSvgAtlas* page;
            bool waiting(const typename PendingList::value_type& icon) const { return icon->entry->state < 2; }
            int32_t width(const typename PendingList::value_type& icon) const { return icon->entry->rasterWidth; }
            int32_t height(const typename PendingList::value_type& icon) const { return icon->entry->rasterHeight; }
            void place(typename PendingList::value_type& icon, int32_t x, int32_t y) const {
                auto& entry = *icon->entry;
                entry.pageIndex = static_cast<uint8_t>(page->m_index);
                entry.pageX = static_cast<uint16_t>(x);
                entry.pageY = static_cast<uint16_t>(y);
                page->copyIcon(PixelsOf(icon->pixels), entry.rasterWidth, entry.rasterHeight, x, y);
                entry.state = 2;
            }
        } adapter{this};
        const int placed = packPass(pending, SRect(1, 1, 1, 1), adapter);
        if (placed > 0) {
            uploadPixels();
        }
        return placed;
    }

    uint16_t getIndex() const { return m_index; }
    uint16_t getSize() const { return m_size; }
    const uint8_t* getPixels() const { return m_pixels.data(); }
    STexture* getTexture() const { return m_texture; }
    // How many times the page was uploaded (once per packing pass that placed an icon).
    uint32_t getUploadCount() const { return m_uploads; }

private:
    static const uint8_t* PixelsOf(const uint8_t* pixels) { return pixels; }
    static const uint8_t* PixelsOf(const std::unique_ptr<uint8_t[]>& pixels) { return pixels.get(); }
    static const uint8_t* PixelsOf(const std::vector<uint8_t>& pixels) { return pixels.data(); }

    // Copies width x height RGBA pixels (rows one after another) to (x, y); nothing for null pixels.
    void copyIcon(const uint8_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y);
    void uploadPixels();

    uint16_t m_index = 0;
    uint16_t m_size = 0;
    std::vector<uint8_t> m_pixels; // size x size x 4, zero at creation
    STexture* m_texture = nullptr; // owned
    uint32_t m_uploads = 0;
};

} // namespace Orv
