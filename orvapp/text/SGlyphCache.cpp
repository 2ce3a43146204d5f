/*
 * Caches one glyph record per code point and style and feeds the records to atlas pages. getGlyph
 * finds or creates a record through FreeType and queues it, packPendingGlyphs places queued
 * records into pages, and updateAtlasTextures uploads what changed. onTickEnd throws all pages and
 * records away when the page cap was hit or the pages outgrew the largest pass. Lists for code
 * points up to U+FFFF sit in a 65536-slot table made on demand, and higher ones go to
 * m_supplementary.
 */
#include "orvapp/text/SGlyphCache.h"

#include "orvapp/text/SFontManager.h"
#include "orvcore/log/SConsole.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H

#include <algorithm>
#include <limits>

namespace Orv {

namespace {

constexpr uint16_t MinPixelSize = 1;
constexpr uint16_t MaxPixelSize = 1024;
// FreeType's no-autohint flag with bit 8, as the glyphs have always been loaded.
constexpr FT_Int32 LoadFlags = 0x8100;
constexpr char32_t ReplacementCharacter = 0xFFFD;
// Equals the one-pixel padding on each side that SGlyphAtlas keeps, so the size check before
// packing agrees with the pages.
constexpr int32_t PagePadding = 2; // one free pixel on each side

void CheckFreeType(FT_Error error) {
    if (error != 0) {
        LogError(U8String::Format("FreeType Error! %d\n", error));
    }
}

// 26.6 to whole pixels (arithmetic shift), saturated to 16 bits so that a broken font cannot wrap a size.
int16_t Pixels(FT_Pos value) {
    // The shift floors: 832 gives 13 and −1 gives −1.
    const FT_Pos pixels = value >> 6;
    return static_cast<int16_t>(
        std::clamp<FT_Pos>(pixels, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

int16_t Saturate16(FT_Pos value) {
    return static_cast<int16_t>(
        std::clamp<FT_Pos>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

FT_UInt ClampedPixelSize(uint32_t size) {
    return std::clamp<FT_UInt>(size, MinPixelSize, MaxPixelSize);
}

// Code points the table cannot key (surrogates, values beyond Unicode) are drawn as U+FFFD.
char32_t ValidCodePoint(char32_t character) {
    if ((character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF) {
        return ReplacementCharacter;
    }
    return character;
}

} // namespace

// Pages are at least 4 pixels square and at least one page is allowed; the table starts with every
// slot null.
SGlyphCache::SGlyphCache(uint16_t pageSize, uint16_t maxPages)
    : m_table(0x10000), m_page_size(std::max<uint16_t>(pageSize, 4)),
      m_max_pages(std::clamp<uint16_t>(maxPages, 1, MaxPageCount)) {}

SGlyphCache::~SGlyphCache() {
    dropAll();
}

// Decodes one UTF-16 code point at index and moves index past it; returns 0 at the end of input.
char32_t SGlyphCache::NextCodePoint(const char16_t* units, size_t count, size_t& index) {
    if (index >= count) {
        return 0;
    }
    const char16_t unit = units[index++];
    if (unit < 0xD800 || unit > 0xDFFF) {
        return unit;
    }
    // Only a high surrogate followed by a low one forms a pair; a lone or reversed surrogate
    // consumes one unit and yields U+FFFD.
    if (unit <= 0xDBFF && index < count && units[index] >= 0xDC00 && units[index] <= 0xDFFF) {
        const char16_t low = units[index++];
        // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        return 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{low} - 0xDC00);
    }
    return ReplacementCharacter;
}

SGlyphCache::GlyphStyleListCache& SGlyphCache::slotFor(char32_t character) {
    if (character > 0xFFFF) {
        return m_supplementary[character];
    }
    // A slot's list is made the first time its code point is asked for and freed only by dropAll.
    std::unique_ptr<GlyphStyleListCache>& slot = m_table[character];
    if (slot == nullptr) {
        slot = std::make_unique<GlyphStyleListCache>();
    }
    return *slot;
}

std::shared_ptr<SGlyphData> SGlyphCache::getGlyph(char32_t character, const SGlyphStyle& style, bool noQueue) {
    // With no font loaded nothing can be created, so null is returned before any slot is made.
    if (SFontManager::Get()->getFontCount() == 0) {
        return nullptr;
    }
    character = ValidCodePoint(character);
    GlyphStyleListCache& list = slotFor(character);
    for (const std::shared_ptr<SGlyphData>& glyph : list) {
        // A linear search through this code point's records; all four style fields must match.
        if (glyph->pixelSize() == style.pixelSize && glyph->fontId() == style.fontId &&
            glyph->strength() == style.strength && static_cast<uint8_t>(glyph->italic) == style.italic) {
            // With noQueue the record is returned without going on the pending list, so this
            // request gives it no cell.
            if (!noQueue) {
                queueGlyph(glyph);
            }
            return glyph;
        }
    }
    // As createGlyph and MakeGlyph read the key: the font id sits in bits 24–31, the strength in
    // 16–23 and the pixel size in the low 16.
    std::shared_ptr<SGlyphData> glyph = createGlyph(character, style.key(), style.italic);
    if (glyph == nullptr) {
        LogError(U8String("SGlyphCache::getGlyph() cache create failed!"));
        return nullptr;
    }
    list.push_back(glyph);
    if (!noQueue) {
        queueGlyph(glyph);
    }
    return glyph;
}

void SGlyphCache::queueGlyph(const std::shared_ptr<SGlyphData>& glyph) {
    // A record already queued or packed is not added to the list again.
    if (glyph == nullptr || glyph->state >= SGlyphData::Queued) {
        return;
    }
    glyph->state = SGlyphData::Queued;
    m_pending.push_back(glyph);
}

void SGlyphCache::queueGlyph(SGlyphData* glyph) {
    if (glyph == nullptr || glyph->state >= SGlyphData::Queued) {
        return;
    }
    // The pending list shares the record: a layout may let go of it before the pass packs it.
    if (std::shared_ptr<SGlyphData> owner = glyph->weak_from_this().lock()) {
        queueGlyph(owner);
    }
}

std::shared_ptr<SGlyphData> SGlyphCache::createGlyph(char32_t character, uint32_t key, uint8_t italic) {
    const uint8_t fontId = static_cast<uint8_t>(key >> 24);
    SFont* const font = SFontManager::Get()->getFont(fontId);
    if (font == nullptr) {
        LogError(U8String::Format("SFontManager::Get()->getFont() failed. FontID: %d", fontId));
        return nullptr;
    }
    return MakeGlyph(font->face, character, key, italic);
}

std::shared_ptr<SGlyphData> SGlyphCache::MakeGlyph(FT_Face face, char32_t character, uint32_t key, uint8_t italic) {
    auto glyph = std::make_shared<SGlyphData>();

    const FT_UInt pixelSize = ClampedPixelSize(key & 0xFFFF);
    // The face is shared by every style of that font, so the size and transform are set again
    // before each load.
    CheckFreeType(FT_Set_Pixel_Sizes(face, pixelSize, pixelSize));
    FT_Matrix matrix{0x10000, 0, 0, 0x10000};
    if (italic != 0) {
        matrix.xy = 0x47AE; // x += 0.28 y: a slant to the right
    }
    // FreeType keeps the transform on the face, so upright glyphs get the identity to clear an
    // earlier slant.
    FT_Set_Transform(face, &matrix, nullptr);
    // A failed load is only logged; the record is still built from the slot.
    CheckFreeType(FT_Load_Char(face, character, LoadFlags));
    FT_GlyphSlot slot = face->glyph;
    const int8_t strength = static_cast<int8_t>((key >> 16) & 0xFF);
    // Only outline glyphs are emboldened; a slot in any other format ignores the strength.
    if (strength != 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline_Embolden(&slot->outline, strength);
    }
    FT_Glyph outline = nullptr;
    FT_BBox box{0, 0, 0, 0};
    // Without a glyph copy the record has a zero box, so it gets an empty bitmap but keeps its
    // metrics.
    if (FT_Get_Glyph(slot, &outline) == 0) {
        FT_Glyph_Get_CBox(outline, FT_GLYPH_BBOX_PIXELS, &box);
    } else {
        outline = nullptr;
    }

    glyph->character = character;
    glyph->styleKey = key;
    glyph->italic = italic;
    glyph->width = Pixels(slot->metrics.width);
    glyph->height = Pixels(slot->metrics.height);
    glyph->bearingX = Pixels(slot->metrics.horiBearingX);
    glyph->bearingY = Pixels(slot->metrics.horiBearingY);
    glyph->advance = Pixels(slot->metrics.horiAdvance);
    // Example: box.xMin 3 and bearingX 2 put the bitmap one pixel right of the bearing.
    glyph->bitmapOffsetX = Saturate16(box.xMin - glyph->bearingX);
    glyph->bitmapWidth = Saturate16(box.xMax - box.xMin);
    glyph->bitmapHeight = Saturate16(box.yMax - box.yMin);
    glyph->outline = outline;
    return glyph;
}

SGlyphCache::GlobalMetrics SGlyphCache::getGlobalMetrics(uint8_t fontId, uint16_t pixelSize) {
    GlobalMetrics metrics;
    if (SFontManager::Get()->getFontCount() == 0) {
        return metrics;
    }
    SFont* const font = SFontManager::Get()->getFont(fontId);
    if (font == nullptr) {
        LogError(U8String::Format("SGlyphCache::getGlobalMetrics() failed. FontID: %d", fontId));
        return metrics;
    }
    FT_Face face = font->face;
    const FT_UInt size = ClampedPixelSize(pixelSize);
    // This also changes the shared face's pixel size, which MakeGlyph sets again before each load.
    CheckFreeType(FT_Set_Pixel_Sizes(face, size, size));
    metrics.ascender = Pixels(face->size->metrics.ascender);
    metrics.descender = Pixels(face->size->metrics.descender);
    // Font units, shifted as they are.
    metrics.underlinePosition = static_cast<int16_t>(face->underline_position >> 6);
    metrics.underlineThickness = static_cast<int16_t>(face->underline_thickness >> 6);
    return metrics;
}

bool SGlyphCache::addPage() {
    if (static_cast<size_t>(m_pages.size()) >= m_max_pages) {
        return false;
    }
    m_pages.append(new SGlyphAtlas(static_cast<uint16_t>(m_pages.size()), m_page_size));
    return true;
}

void SGlyphCache::packPendingGlyphs() {
    if (m_pending.empty()) {
        return;
    }
    // A glyph whose padded box is larger than a page fits no page, however many are made: it is packed
    // without a bitmap (it keeps its metrics and advances, and draws nothing).
    for (auto item = m_pending.begin(); item != m_pending.end();) {
        SGlyphData& glyph = **item;
        // Example with 256-pixel pages: a 255-wide bitmap needs 257 padded pixels and takes this
        // path.
        if (glyph.bitmapWidth < 0 || glyph.bitmapHeight < 0 || glyph.bitmapWidth + PagePadding > m_page_size ||
            glyph.bitmapHeight + PagePadding > m_page_size) {
            glyph.releaseOutline();
            glyph.bitmapWidth = 0;
            glyph.bitmapHeight = 0;
            glyph.pageIndex = SGlyphData::NoPage;
            glyph.state = SGlyphData::Packed;
            item = m_pending.erase(item);
        } else {
            ++item;
        }
    }
    if (m_pending.empty()) {
        return;
    }
    if (m_pages.empty() && !addPage()) {
        m_cap_reached = true;
        return;
    }
    // Only the last page is offered new glyphs: a pass never walks old full pages.
    lastPage()->packGlyphs(m_pending);
    // used counts the pages this pass offered glyphs to, starting with the existing last page.
    uint16_t used = 1;
    while (!m_pending.empty()) {
        if (!addPage()) {
            // The rest wait (drawn as nothing this frame) and the cache starts over at the frame's end.
            m_cap_reached = true;
            break;
        }
        ++used;
        if (lastPage()->packGlyphs(m_pending) == 0) {
            break; // cannot happen after the size check above; never loop without progress
        }
    }
    // m_peak keeps the largest such count since the last drop; onTickEnd compares the page count
    // against it.
    m_peak = std::max(m_peak, used);
}

void SGlyphCache::updateAtlasTextures() {
    for (SGlyphAtlas* page : m_pages) {
        page->updateTexture();
    }
}

void SGlyphCache::onTickEnd() {
    // Example: a first pass that opens two pages leaves peak 2. A later pass that opens a third
    // counts only 2 (the old last page and the new one), so 3 pages exceed peak 2 and everything
    // is dropped.
    if (static_cast<size_t>(m_pages.size()) <= m_peak && !m_cap_reached) {
        return;
    }
    dropAll();
    ++m_generation;
}

void SGlyphCache::dropAll() {
    m_peak = 0;
    m_cap_reached = false;
    deletePages();
    // Records still held elsewhere keep their values but lose their outlines: only the cache rasterises.
    for (std::unique_ptr<GlyphStyleListCache>& slot : m_table) {
        if (slot == nullptr) {
            continue;
        }
        for (const std::shared_ptr<SGlyphData>& glyph : *slot) {
            glyph->releaseOutline();
        }
        // The slot's list is freed, while the table keeps all 65536 entries.
        slot.reset();
    }
    for (auto& [character, list] : m_supplementary) {
        for (const std::shared_ptr<SGlyphData>& glyph : list) {
            glyph->releaseOutline();
        }
    }
    m_supplementary.clear();
    // Pending records are released too, so none from before the drop reaches the next page.
    m_pending.clear();
}

} // namespace Orv
