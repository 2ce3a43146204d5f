#include "qvkeditor/generator/Generator_PDFProgram.h"

#include "orvapp/image/SImage.h"
#include "orvcore/io/SFileReadStream.h"
#include "orvcore/io/SFileWriteStream.h"
#include "orvcore/log/SConsole.h"
#include "qvkeditor/config/Config.h"
#include "qvkeditor/generator/DrawingGenerator.h"

#include <hpdf.h>
#include <hpdf_conf.h>
#include <hpdf_doc.h>
#include <hpdf_error.h>
#include <hpdf_font.h>
#include <hpdf_fontdef.h>
#include <hpdf_mmgr.h>
#include <hpdf_objects.h>
#include <hpdf_pages.h>
#include <hpdf_streams.h>
#include <hpdf_version.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace Qvk {

ORV_REFLECT_CLASS(Generator_PDFProgram, GeneratorProgram)
ORV_REFLECT_FIELDS(Generator_PDFProgram) {}

namespace {

constexpr float PointsPerMm = 2.8346457f; // 72 / 25.4
constexpr float MaxPageSide = 14400.0f;   // points; libharu refuses larger pages (200 inches)
constexpr float MinPageSide = 3.0f;       // points; and smaller ones
constexpr const char* BundledFont = "/resources/NotoSansSC-Regular.ttf";
constexpr const char* SystemFont = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
// Latin letters and digits for a main font that has none (Droid Sans Fallback holds CJK only).
constexpr const char* CompanionFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

using Shape = GeneratorGraph::Shape;

using Orv::LogError;

bool Finite(const Orv::SVec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// A libharu stream's bytes; false when they cannot be read.
bool ReadStream(HPDF_Stream stream, std::vector<unsigned char>& bytes) {
    const HPDF_UINT32 size = HPDF_Stream_Size(stream);
    bytes.resize(size);
    if (size == 0) {
        return true;
    }
    if (HPDF_Stream_Seek(stream, 0, HPDF_SEEK_SET) != HPDF_OK) {
        return false;
    }
    HPDF_UINT read = size;
    HPDF_Stream_Read(stream, bytes.data(), &read);
    return read == size;
}

// `bytes` deflated by libharu's own code for writing a stream, so that they are the bytes its writing would give
// (with a memory manager of its own: no document is needed). Empty when it failed.
std::vector<unsigned char> Deflated(const std::vector<unsigned char>& bytes) {
    std::vector<unsigned char> deflated;
    HPDF_Error_Rec error;
    HPDF_Error_Init(&error, nullptr);
    HPDF_MMgr const mmgr = HPDF_MMgr_New(&error, 0, nullptr, nullptr);
    if (mmgr == nullptr) {
        return deflated;
    }
    HPDF_Stream const source = HPDF_MemStream_New(mmgr, HPDF_STREAM_BUF_SIZ);
    HPDF_Stream const target = HPDF_MemStream_New(mmgr, HPDF_STREAM_BUF_SIZ);
    const bool made = source != nullptr && target != nullptr &&
                      HPDF_Stream_Write(source, bytes.data(), static_cast<HPDF_UINT>(bytes.size())) == HPDF_OK &&
                      HPDF_Stream_WriteToStream(source, target, HPDF_STREAM_FILTER_FLATE_DECODE, nullptr) == HPDF_OK &&
                      ReadStream(target, deflated);
    if (!made) {
        deflated.clear();
    }
    if (source != nullptr) {
        HPDF_Stream_Free(source);
    }
    if (target != nullptr) {
        HPDF_Stream_Free(target);
    }
    HPDF_MMgr_Free(mmgr);
    return deflated;
}

// Whether libharu would deflate the stream of `dict` as it writes the document, and nothing else would change it
// then: such a stream may be deflated beforehand (see UseDeflated).
bool DeflatedOnWrite(HPDF_Dict dict) {
    return dict != nullptr && dict->stream != nullptr && dict->filter == HPDF_STREAM_FILTER_FLATE_DECODE &&
           dict->write_fn == nullptr && HPDF_Dict_GetItem(dict, "Filter", HPDF_OCLASS_ARRAY) == nullptr &&
           HPDF_Stream_Size(dict->stream) > 0;
}

// libharu calls this as it writes a stream dictionary, after it has named the filter and written the entries and
// before it writes the stream: the stream already holds its deflated bytes and is copied as it is.
HPDF_STATUS CopyDeflated(HPDF_Dict dict, HPDF_Stream /*stream*/) {
    dict->filter = HPDF_STREAM_FILTER_NONE;
    return HPDF_OK;
}

// Puts `deflated` (Deflated of the stream's bytes) in place of the stream of `dict`: the document comes out byte
// for byte the same, without the deflating in the write.
void UseDeflated(HPDF_Dict dict, const std::vector<unsigned char>& deflated) {
    if (deflated.empty() || !DeflatedOnWrite(dict)) {
        return;
    }
    HPDF_MemStream_FreeData(dict->stream);
    HPDF_Stream_Write(dict->stream, deflated.data(), static_cast<HPDF_UINT>(deflated.size()));
    dict->write_fn = CopyDeflated;
}

// The libharu document object kept between saves. Parsing the TrueType fonts (megabytes) is most of the work of
// loading them, and libharu keeps the parsed fonts when a document is freed (clearing their used-glyph marks), so
// every save after the first starts a new document in this object and reuses them. Both fonts are loaded when the
// object is made, in the order a fresh document loads them, so that their subset tags are the same.
struct KeptDocument {
    // A font's character map as libharu reads it, replaced by one segment over every 16-bit code that looks
    // each glyph up directly. libharu searches the segments one by one (Droid Sans Fallback has thousands) for
    // every character measured or shown and for every code of the font's glyph map on each save.
    struct FlatCmap {
        HPDF_TTFontDefAttr attr = nullptr;
        HPDF_TTF_CmapRange original{}; // put back before libharu frees the font
        HPDF_UINT16 end = 0xFFFF;
        HPDF_UINT16 start = 0;
        HPDF_INT16 delta = 0;
        HPDF_UINT16 rangeOffset = 2; // the glyph array starts right after the one segment's offset
        std::vector<HPDF_UINT16> glyphs;
    };

    // An image as the documents take it: colour and opacity planes, and both deflated. The strip's logo and arrow
    // are the same in every document.
    struct ConvertedImage {
        unsigned width = 0;
        unsigned height = 0;
        std::vector<unsigned char> rgba; // the source's pixels, to know it again
        std::vector<HPDF_BYTE> rgb;
        std::vector<HPDF_BYTE> alpha;
        std::vector<unsigned char> rgbDeflated;
        std::vector<unsigned char> alphaDeflated;
    };
    static constexpr size_t MaxConvertedImages = 8;

    std::mutex mutex; // one save at a time
    HPDF_Doc doc = nullptr;
    std::string fontPath;      // of the main font
    std::string fontName;      // empty: the main font did not load
    std::string companionName; // empty: there is no companion font
    std::vector<std::unique_ptr<FlatCmap>> flatCmaps;
    std::vector<std::unique_ptr<ConvertedImage>> images; // the most recently used last
    // Streams of the fonts (glyph maps, embedded subsets) as written and deflated: the same in every document that
    // uses the same glyphs. The most recently used last; at most MaxDeflatedBytes of written bytes.
    struct DeflatedStream {
        std::vector<unsigned char> bytes;
        std::vector<unsigned char> deflated;
    };
    static constexpr size_t MaxDeflatedBytes = size_t{16} << 20;
    std::vector<DeflatedStream> deflatedStreams;

    KeptDocument() = default;
    KeptDocument(const KeptDocument&) = delete;
    KeptDocument& operator=(const KeptDocument&) = delete;
    ~KeptDocument() { release(); }

    void release() {
        for (const std::unique_ptr<FlatCmap>& flat : flatCmaps) {
            flat->attr->cmap = flat->original;
        }
        flatCmaps.clear();
        if (doc != nullptr) {
            HPDF_Free(doc);
            doc = nullptr;
        }
    }

    // Flattens the character map of the loaded font `name`, unless the lookups would then differ for any code.
    void flattenCmap(const char* name) {
        const HPDF_FontDef definition = HPDF_GetFontDef(doc, name);
        if (definition == nullptr || definition->type != HPDF_FONTDEF_TYPE_TRUETYPE || definition->attr == nullptr) {
            return;
        }
        const auto attr = static_cast<HPDF_TTFontDefAttr>(definition->attr);
        if (attr->cmap.format != 4 || attr->cmap.seg_count_x2 == 0) {
            return;
        }
        auto flat = std::make_unique<FlatCmap>();
        flat->attr = attr;
        flat->original = attr->cmap;
        flat->glyphs.resize(0x10000);
        for (unsigned code = 0; code <= 0xFFFF; ++code) {
            flat->glyphs[code] = HPDF_TTFontDef_GetGlyphid(definition, static_cast<HPDF_UINT16>(code));
        }
        attr->cmap.seg_count_x2 = 2;
        attr->cmap.end_count = &flat->end;
        attr->cmap.start_count = &flat->start;
        attr->cmap.id_delta = &flat->delta;
        attr->cmap.id_range_offset = &flat->rangeOffset;
        attr->cmap.glyph_id_array = flat->glyphs.data();
        attr->cmap.glyph_id_array_count = static_cast<HPDF_UINT>(flat->glyphs.size());
        for (unsigned code = 0; code <= 0xFFFF; ++code) {
            if (HPDF_TTFontDef_GetGlyphid(definition, static_cast<HPDF_UINT16>(code)) != flat->glyphs[code]) {
                attr->cmap = flat->original; // this libharu looks glyphs up another way
                return;
            }
        }
        flatCmaps.push_back(std::move(flat));
    }
};

// One document being written: the libharu handles and the conversions made so far.
struct PdfDocument {
    HPDF_Doc doc = nullptr; // the kept object's: its document is freed with this, the object kept
    HPDF_Font font = nullptr;
    std::string fontPath;
    HPDF_Font companion = nullptr; // made on the first character that `font` lacks
    std::string companionName;     // the kept object's companion font, empty without one
    std::string companionPath;
    bool companionTried = false;
    std::vector<std::pair<const Orv::SImage*, HPDF_Image>> images; // null handle: conversion failed
    KeptDocument* kept = nullptr;
    // Streams whose deflated bytes are known before the document is written.
    std::vector<std::pair<HPDF_Dict, const std::vector<unsigned char>*>> deflated;
    std::map<std::pair<bool, float>, HPDF_ExtGState> alphaStates; // (stroke, alpha)

    PdfDocument() = default;
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;
    ~PdfDocument() {
        if (doc != nullptr) {
            HPDF_FreeDoc(doc);
        }
    }
};

// libharu reports every error here (`userData` is the HPDF_Doc handle's address). The document's error state is
// cleared again so that the rest of the document is still built: the failed operation simply has no effect in the
// output.
void OnHpdfError(HPDF_STATUS error, HPDF_STATUS detail, void* userData) {
    LogError(Orv::U8String::Format("HPDF ERROR: error_no=%04X, detail_no=%u", static_cast<unsigned>(error),
                                   static_cast<unsigned>(detail)));
    auto* const doc = static_cast<HPDF_Doc*>(userData);
    if (doc != nullptr && *doc != nullptr) {
        HPDF_ResetError(*doc);
    }
}

KeptDocument& Kept() {
    static KeptDocument kept;
    return kept;
}

// libharu calls this as it writes a font stream (see CacheFontStreams), after naming the filter and before the
// stream: the bytes are deflated from the kept object's streams when it has them, else deflated and kept.
HPDF_STATUS DeflateThroughCache(HPDF_Dict dict, HPDF_Stream /*stream*/) {
    std::vector<unsigned char> bytes;
    if (dict->filter != HPDF_STREAM_FILTER_FLATE_DECODE || !ReadStream(dict->stream, bytes) || bytes.empty()) {
        return HPDF_OK; // libharu deflates it itself
    }
    auto& streams = Kept().deflatedStreams;
    auto found = std::find_if(streams.begin(), streams.end(),
                              [&](const KeptDocument::DeflatedStream& kept) { return kept.bytes == bytes; });
    if (found == streams.end()) {
        KeptDocument::DeflatedStream made{std::move(bytes), {}};
        made.deflated = Deflated(made.bytes);
        if (made.deflated.empty()) {
            return HPDF_OK;
        }
        size_t total = made.bytes.size();
        for (const KeptDocument::DeflatedStream& kept : streams) {
            total += kept.bytes.size();
        }
        while (!streams.empty() && total > KeptDocument::MaxDeflatedBytes) {
            total -= streams.front().bytes.size();
            streams.erase(streams.begin());
        }
        streams.push_back(std::move(made));
    } else {
        std::rotate(found, found + 1, streams.end());
    }
    const std::vector<unsigned char>& deflated = streams.back().deflated;
    HPDF_MemStream_FreeData(dict->stream);
    HPDF_Stream_Write(dict->stream, deflated.data(), static_cast<HPDF_UINT>(deflated.size()));
    dict->filter = HPDF_STREAM_FILTER_NONE;
    return HPDF_OK;
}

// libharu makes a CID font's glyph map and its descriptor with the embedded subset as it writes the font (they are
// written after it): once it is written, they are deflated through the kept object's streams as they are written.
HPDF_STATUS CacheFontStreams(HPDF_Dict cid) {
    const auto descriptor = static_cast<HPDF_Dict>(HPDF_Dict_GetItem(cid, "FontDescriptor", HPDF_OCLASS_DICT));
    for (const auto stream :
         {static_cast<HPDF_Dict>(HPDF_Dict_GetItem(cid, "CIDToGIDMap", HPDF_OCLASS_DICT)),
          descriptor != nullptr ? static_cast<HPDF_Dict>(HPDF_Dict_GetItem(descriptor, "FontFile2", HPDF_OCLASS_DICT))
                                : nullptr}) {
        if (stream != nullptr && stream->stream != nullptr && stream->filter == HPDF_STREAM_FILTER_FLATE_DECODE &&
            stream->write_fn == nullptr) {
            stream->write_fn = DeflateThroughCache;
        }
    }
    return HPDF_OK;
}

// Has the glyph map and the embedded subset of `font` (a UTF-8 Type 0 font) deflated through the kept object's
// streams.
void CacheFontStreamsOf(HPDF_Font font) {
    if (font == nullptr) {
        return;
    }
    const auto descendants = static_cast<HPDF_Array>(HPDF_Dict_GetItem(font, "DescendantFonts", HPDF_OCLASS_ARRAY));
    const auto cid =
        descendants != nullptr ? static_cast<HPDF_Dict>(HPDF_Array_GetItem(descendants, 0, HPDF_OCLASS_DICT)) : nullptr;
    if (cid != nullptr && cid->after_write_fn == nullptr) {
        cid->after_write_fn = CacheFontStreams;
    }
}

// The kept object, made anew when the main font file changed; false when libharu cannot make one.
bool PrepareKept(KeptDocument& kept, const std::string& fontPath) {
    if (kept.doc != nullptr && kept.fontPath == fontPath && !kept.fontName.empty()) {
        return true;
    }
    kept.release();
    kept.doc = HPDF_New(OnHpdfError, &kept.doc);
    kept.fontPath = fontPath;
    kept.fontName.clear();
    kept.companionName.clear();
    if (kept.doc == nullptr) {
        return false;
    }
    HPDF_UseUTFEncodings(kept.doc);
    if (const char* const name = HPDF_LoadTTFontFromFile(kept.doc, fontPath.c_str(), HPDF_TRUE)) {
        kept.fontName = name;
        kept.flattenCmap(name);
    }
    Orv::SFileReadStream probe;
    if (probe.open(Orv::U8String(CompanionFont))) {
        if (const char* const name = HPDF_LoadTTFontFromFile(kept.doc, CompanionFont, HPDF_TRUE)) {
            kept.companionName = name;
            kept.flattenCmap(name);
        }
    }
    return true;
}

// Shapes with the same opacity share one graphics state; the drawing is the same as with one per shape.
void SetAlpha(PdfDocument& document, HPDF_Page page, bool stroke, float alpha) {
    HPDF_ExtGState& state = document.alphaStates[{stroke, alpha}];
    if (state == nullptr) {
        state = HPDF_CreateExtGState(document.doc);
        if (state == nullptr) {
            return;
        }
        if (stroke) {
            HPDF_ExtGState_SetAlphaStroke(state, alpha);
        } else {
            HPDF_ExtGState_SetAlphaFill(state, alpha);
        }
    }
    HPDF_Page_SetExtGState(page, state);
}

void SetSolid(HPDF_Page page) {
    HPDF_Page_SetDash(page, nullptr, 0, 0);
}

// Dash and gap in points. libharu before 2.4 takes whole points only, which would put cut lines off by up
// to a third of a millimetre, so the operator is written directly there.
void SetDash(HPDF_Page page, float dash, float gap) {
#if HPDF_MAJOR_VERSION > 2 || (HPDF_MAJOR_VERSION == 2 && HPDF_MINOR_VERSION >= 4)
    const HPDF_REAL pattern[2] = {dash, gap};
    HPDF_Page_SetDash(page, pattern, 2, 0);
#else
    const auto attr = static_cast<HPDF_PageAttr>(page->attr);
    if (attr == nullptr || attr->gmode != HPDF_GMODE_PAGE_DESCRIPTION) {
        const HPDF_UINT16 pattern[2] = {static_cast<HPDF_UINT16>(std::lround(dash)),
                                        static_cast<HPDF_UINT16>(std::lround(gap))};
        HPDF_Page_SetDash(page, pattern, 2, 0);
        return;
    }
    HPDF_Stream_WriteChar(attr->stream, '[');
    HPDF_Stream_WriteReal(attr->stream, dash);
    HPDF_Stream_WriteChar(attr->stream, ' ');
    HPDF_Stream_WriteReal(attr->stream, gap);
    HPDF_Stream_WriteStr(attr->stream, "] 0 d\012");
#endif
}

// The colour and opacity planes of `source` (RGBA, `width` x `height`), deflated as well; from the kept object's
// images when it has them.
const KeptDocument::ConvertedImage* ConvertPixels(KeptDocument& kept, const unsigned char* pixels, unsigned width,
                                                  unsigned height) {
    const size_t count = static_cast<size_t>(width) * height;
    auto& images = kept.images;
    for (auto it = images.begin(); it != images.end(); ++it) {
        const KeptDocument::ConvertedImage& image = **it;
        if (image.width == width && image.height == height &&
            std::equal(image.rgba.begin(), image.rgba.end(), pixels)) {
            std::rotate(it, it + 1, images.end());
            return images.back().get();
        }
    }
    auto image = std::make_unique<KeptDocument::ConvertedImage>();
    try {
        image->rgba.assign(pixels, pixels + count * 4);
        image->rgb.resize(count * 3);
        image->alpha.resize(count);
    } catch (const std::bad_alloc&) {
        LogError(Orv::U8String("Not enough memory to create RGB buffer"));
        return nullptr;
    }
    image->width = width;
    image->height = height;
    const unsigned char* in = pixels;
    for (size_t i = 0; i < count; ++i, in += 4) {
        image->rgb[i * 3] = in[0];
        image->rgb[i * 3 + 1] = in[1];
        image->rgb[i * 3 + 2] = in[2];
        image->alpha[i] = in[3];
    }
    image->rgbDeflated = Deflated(image->rgb);
    image->alphaDeflated = Deflated(image->alpha);
    if (images.size() >= KeptDocument::MaxConvertedImages) {
        images.erase(images.begin());
    }
    images.push_back(std::move(image));
    return images.back().get();
}

HPDF_Image ConvertImage(PdfDocument& document, const Orv::SImage* source) {
    for (const auto& [image, handle] : document.images) {
        if (image == source) {
            return handle;
        }
    }
    HPDF_Image handle = nullptr;
    const unsigned width = source != nullptr ? source->getWidth() : 0;
    const unsigned height = source != nullptr ? source->getHeight() : 0;
    if (width > 0 && height > 0 && source->data() != nullptr && document.kept != nullptr) {
        if (const KeptDocument::ConvertedImage* const planes =
                ConvertPixels(*document.kept, source->data(), width, height)) {
            HPDF_Image mask =
                HPDF_LoadRawImageFromMem(document.doc, planes->alpha.data(), width, height, HPDF_CS_DEVICE_GRAY, 8);
            HPDF_Image colour =
                HPDF_LoadRawImageFromMem(document.doc, planes->rgb.data(), width, height, HPDF_CS_DEVICE_RGB, 8);
            if (mask != nullptr && colour != nullptr && HPDF_Image_AddSMask(colour, mask) == HPDF_OK) {
                handle = colour;
                document.deflated.emplace_back(mask, &planes->alphaDeflated);
                document.deflated.emplace_back(colour, &planes->rgbDeflated);
            }
        }
    }
    document.images.emplace_back(source, handle);
    return handle;
}

// libharu gives a UTF-8 font a ToUnicode map written as a CID map (begincidrange), which a ToUnicode map
// may not use: PDF readers warn and guess. The font's 2-byte codes are the characters' own UTF-16 units, so
// the map is the identity; it is written with bfrange entries (each within one high byte, at most 100 to a
// block), skipping the surrogate units.
std::string IdentityToUnicodeMap() {
    std::vector<int> highBytes;
    for (int high = 0; high <= 0xFF; ++high) {
        if (high < 0xD8 || high > 0xDF) {
            highBytes.push_back(high);
        }
    }
    std::string map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    char line[64];
    for (size_t first = 0; first < highBytes.size(); first += 100) {
        const size_t count = std::min<size_t>(100, highBytes.size() - first);
        std::snprintf(line, sizeof line, "%zu beginbfrange\n", count);
        map += line;
        for (size_t i = first; i < first + count; ++i) {
            std::snprintf(line, sizeof line, "<%02X00> <%02XFF> <%02X00>\n", highBytes[i], highBytes[i], highBytes[i]);
            map += line;
        }
        map += "endbfrange\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return map;
}

// Rewrites the font's ToUnicode stream in place (see IdentityToUnicodeMap).
void WriteToUnicodeMap(HPDF_Font font) {
    if (font == nullptr) {
        return;
    }
    const auto toUnicode = static_cast<HPDF_Dict>(HPDF_Dict_GetItem(font, "ToUnicode", HPDF_OCLASS_DICT));
    if (toUnicode == nullptr || toUnicode->stream == nullptr) {
        return;
    }
    static const std::string map = IdentityToUnicodeMap();
    static const std::vector<unsigned char> deflated = Deflated(std::vector<unsigned char>(map.begin(), map.end()));
    HPDF_MemStream_FreeData(toUnicode->stream);
    HPDF_Stream_WriteStr(toUnicode->stream, map.c_str());
    UseDeflated(toUnicode, deflated);
}

// libharu embeds only the glyphs a text used, but misses parts of composite glyphs (it loses component ids past
// 32767): most CJK glyphs of Droid Sans Fallback are built of such parts, and would print with strokes missing.
// Before the document is written, every component of a used glyph is marked used as well, read from the font
// file itself.
void MarkCompositeParts(HPDF_Font font, const std::string& path) {
    const auto attr = font != nullptr ? static_cast<HPDF_FontAttr>(font->attr) : nullptr;
    const HPDF_FontDef definition = attr != nullptr ? attr->fontdef : nullptr;
    if (definition == nullptr || definition->type != HPDF_FONTDEF_TYPE_TRUETYPE || definition->attr == nullptr) {
        return;
    }
    const auto tt = static_cast<HPDF_TTFontDefAttr>(definition->attr);
    if (!tt->embedding || tt->glyph_tbl.flgs == nullptr || tt->glyph_tbl.offsets == nullptr) {
        return;
    }
    // Only the used glyphs' records are read: the font file may be megabytes, a record tens of bytes.
    std::ifstream in(path, std::ios::binary);
    in.seekg(0, std::ios::end);
    const std::streamoff fileSize = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    const size_t fileBytes = fileSize > 0 ? static_cast<size_t>(fileSize) : 0;
    std::vector<unsigned char> bytes;
    size_t first = 0; // file offset of bytes[0]
    const auto u16 = [&](size_t at) -> unsigned {
        const size_t i = at - first;
        return at >= first && i + 1 < bytes.size() ? (static_cast<unsigned>(bytes[i]) << 8) | bytes[i + 1] : 0u;
    };
    // Short loca offsets are kept halved.
    const size_t unit = tt->header.index_to_loc_format == 0 ? 2 : 1;
    std::vector<unsigned> pending;
    for (unsigned glyph = 0; glyph < tt->num_glyphs; ++glyph) {
        if (tt->glyph_tbl.flgs[glyph] == 1) {
            pending.push_back(glyph);
        }
    }
    while (!pending.empty()) {
        const unsigned glyph = pending.back();
        pending.pop_back();
        const size_t start = tt->glyph_tbl.base_offset + unit * tt->glyph_tbl.offsets[glyph];
        const size_t end = tt->glyph_tbl.base_offset + unit * tt->glyph_tbl.offsets[glyph + 1];
        if (end > fileBytes || end < start + 10) {
            continue; // empty or outside the file
        }
        first = start;
        bytes.resize(end - start);
        in.clear();
        in.seekg(static_cast<std::streamoff>(start));
        if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
            continue;
        }
        if ((u16(start) & 0x8000u) == 0) {
            continue; // a simple glyph
        }
        // The components: flags, glyph index, arguments (words or bytes), then the optional transform.
        size_t at = start + 10;
        unsigned flags = 0;
        do {
            if (at + 4 > end) {
                break;
            }
            flags = u16(at);
            const unsigned part = u16(at + 2);
            at += 4 + ((flags & 0x0001u) != 0 ? 4 : 2);
            if ((flags & 0x0008u) != 0) {
                at += 2;
            } else if ((flags & 0x0040u) != 0) {
                at += 4;
            } else if ((flags & 0x0080u) != 0) {
                at += 8;
            }
            if (part < tt->num_glyphs && tt->glyph_tbl.flgs[part] != 1) {
                tt->glyph_tbl.flgs[part] = 1;
                pending.push_back(part);
            }
        } while ((flags & 0x0020u) != 0);
    }
}

HPDF_FontDef FontDefinition(HPDF_Font font) {
    const auto attr = font != nullptr ? static_cast<HPDF_FontAttr>(font->attr) : nullptr;
    return attr != nullptr ? attr->fontdef : nullptr;
}

bool HasGlyph(HPDF_Font font, char16_t character) {
    const HPDF_FontDef definition = FontDefinition(font);
    return definition != nullptr && definition->type == HPDF_FONTDEF_TYPE_TRUETYPE &&
           HPDF_TTFontDef_GetGlyphid(definition, character) != 0;
}

HPDF_Font Companion(PdfDocument& document) {
    if (!document.companionTried) {
        document.companionTried = true;
        if (!document.companionName.empty()) {
            document.companion = HPDF_GetFont(document.doc, document.companionName.c_str(), "UTF-8");
            document.companionPath = CompanionFont;
            WriteToUnicodeMap(document.companion);
        }
    }
    return document.companion;
}

// A piece of a line set in one font.
struct TextRun {
    HPDF_Font font;
    std::string text;
};

// Splits a line into runs: the main font wherever it has the glyph, the companion font where only that has it.
std::vector<TextRun> SplitRuns(PdfDocument& document, const Orv::U8String& line) {
    std::vector<TextRun> runs;
    for (const auto character : line) {
        const char16_t code = character.to_char16();
        HPDF_Font font = document.font;
        if (code > 0x20 && !HasGlyph(document.font, code)) {
            HPDF_Font const companion = Companion(document);
            if (HasGlyph(companion, code)) {
                font = companion;
            }
        }
        if (runs.empty() || runs.back().font != font) {
            runs.push_back({font, std::string()});
        }
        runs.back().text.append(character.ptr, character.size);
    }
    return runs;
}

// One text shape: lines of `size` points placed by `anchor` around `position` (points, y downward from the
// page's top), rotated clockwise by `degrees`, each line on an optional background band.
void DrawText(PdfDocument& document, HPDF_Page page, float pageHeight, const GeneratorGraph::Shape_Text& text,
              float size, const Orv::SVec2& position) {
    HPDF_Page_SetFontAndSize(page, document.font, size);
    Orv::SArray<Orv::U8String> lines;
    text.text.split(lines, Orv::U8String("\n"));
    const int count = lines.size();
    if (count == 0) {
        return;
    }
    std::vector<std::vector<TextRun>> runs;
    std::vector<float> widths;
    for (const Orv::U8String& line : lines) {
        runs.push_back(SplitRuns(document, line));
        float width = 0.0f;
        for (const TextRun& run : runs.back()) {
            HPDF_Page_SetFontAndSize(page, run.font, size);
            HPDF_REAL runWidth = 0.0f;
            HPDF_Page_MeasureText(page, run.text.c_str(), FLT_MAX, HPDF_FALSE, &runWidth);
            width += runWidth;
        }
        widths.push_back(width);
    }
    const int ascent = HPDF_Font_GetAscent(document.font);
    const int descent = HPDF_Font_GetDescent(document.font);
    const float lineHeight = size * static_cast<float>((ascent - descent) / 1000);
    const float blockHeight = static_cast<float>(count) * lineHeight * 1.5f;
    const float radians = text.rotation * 3.14159265f / 180.0f;
    const float cosine = std::cos(radians), sine = std::sin(radians);
    // A point of the text's own frame (x right, y down from the position, turned with the text) in PDF space.
    const auto toPdf = [&](float u, float v) {
        return Orv::SVec2(position.x + u * cosine - v * sine, pageHeight - position.y - u * sine - v * cosine);
    };
    const Orv::SColorF& background = text.background;
    if (background.a > 0.0f) {
        SetAlpha(document, page, false, background.a);
        HPDF_Page_SetRGBFill(page, background.r, background.g, background.b);
        for (int i = 0; i < count; ++i) {
            const float width = widths[static_cast<size_t>(i)];
            const float left = -width * text.anchor.x;
            const float top = static_cast<float>(i) * lineHeight - blockHeight * text.anchor.y;
            const Orv::SVec2 corners[4] = {toPdf(left, top + 1.2f * lineHeight),
                                           toPdf(left + width, top + 1.2f * lineHeight), toPdf(left + width, top),
                                           toPdf(left, top)};
            HPDF_Page_MoveTo(page, corners[0].x, corners[0].y);
            for (int c = 1; c < 4; ++c) {
                HPDF_Page_LineTo(page, corners[c].x, corners[c].y);
            }
            HPDF_Page_Fill(page);
        }
    }
    for (int i = 0; i < count; ++i) {
        const float width = widths[static_cast<size_t>(i)];
        const Orv::SVec2 baseline = toPdf(-width * text.anchor.x, static_cast<float>(i) * lineHeight -
                                                                      blockHeight * text.anchor.y + 1.2f * lineHeight);
        SetAlpha(document, page, false, text.color.a);
        HPDF_Page_BeginText(page);
        HPDF_Page_SetRGBFill(page, text.color.r, text.color.g, text.color.b);
        HPDF_Page_SetTextMatrix(page, cosine, -sine, sine, cosine, baseline.x, baseline.y);
        for (const TextRun& run : runs[static_cast<size_t>(i)]) {
            // Each run continues where the previous one ended.
            HPDF_Page_SetFontAndSize(page, run.font, size);
            HPDF_Page_ShowText(page, run.text.c_str());
        }
        HPDF_Page_EndText(page);
    }
}

void DrawShape(PdfDocument& document, HPDF_Page page, float pageHeight, const Shape* shape) {
    const float k = PointsPerMm;
    const auto toPdf = [&](const Orv::SVec2& v) { return Orv::SVec2(v.x * k, pageHeight - v.y * k); };
    const Orv::SColorF& color = shape->color;
    if (const auto* line = dynamic_cast<const GeneratorGraph::Shape_Line*>(shape)) {
        if (!Finite(line->from) || !Finite(line->to) || !std::isfinite(line->width)) {
            return;
        }
        if (line->dashLength > 0.0f && line->gapLength > 0.0f) {
            SetDash(page, line->dashLength * k, line->gapLength * k);
        } else {
            SetSolid(page);
        }
        SetAlpha(document, page, true, color.a);
        HPDF_Page_SetRGBStroke(page, color.r, color.g, color.b);
        HPDF_Page_SetLineWidth(page, line->width * k);
        const Orv::SVec2 from = toPdf(line->from), to = toPdf(line->to);
        HPDF_Page_MoveTo(page, from.x, from.y);
        HPDF_Page_LineTo(page, to.x, to.y);
        HPDF_Page_Stroke(page);
    } else if (const auto* rect = dynamic_cast<const GeneratorGraph::Shape_Rect*>(shape)) {
        if (!Finite(rect->position) || !Finite(rect->size) || !std::isfinite(rect->width)) {
            return;
        }
        SetSolid(page);
        SetAlpha(document, page, false, color.a);
        HPDF_Page_SetRGBFill(page, color.r, color.g, color.b);
        HPDF_Page_SetRGBStroke(page, color.r, color.g, color.b);
        HPDF_Page_SetLineWidth(page, rect->width * k);
        HPDF_Page_Rectangle(page, rect->position.x * k, pageHeight - rect->size.y * k - rect->position.y * k,
                            rect->size.x * k, rect->size.y * k);
        if (rect->filled) {
            HPDF_Page_Fill(page);
        } else {
            HPDF_Page_Stroke(page);
        }
    } else if (const auto* ellipse = dynamic_cast<const GeneratorGraph::Shape_Ellipse*>(shape)) {
        if (!Finite(ellipse->position) || !Finite(ellipse->size)) {
            return;
        }
        SetSolid(page);
        const Orv::SVec2 radius = ellipse->size * Orv::SVec2(0.5f);
        const Orv::SVec2 centre = toPdf(ellipse->position + radius);
        SetAlpha(document, page, false, color.a);
        HPDF_Page_SetRGBFill(page, color.r, color.g, color.b);
        HPDF_Page_Ellipse(page, centre.x, centre.y, radius.x * k, radius.y * k);
        HPDF_Page_Fill(page);
    } else if (dynamic_cast<const GeneratorGraph::Shape_Svg*>(shape) != nullptr) {
        // No program puts SVG images on PDF pages; the preview alone draws them.
    } else if (const auto* text = dynamic_cast<const GeneratorGraph::Shape_Text*>(shape)) {
        if (!Finite(text->position) || !std::isfinite(text->fontSize) || !std::isfinite(text->rotation) ||
            !Finite(text->anchor)) {
            return;
        }
        SetSolid(page);
        if (document.font != nullptr) {
            DrawText(document, page, pageHeight, *text, text->fontSize * k, text->position * Orv::SVec2(k));
        }
    } else if (const auto* image = dynamic_cast<const GeneratorGraph::Shape_Image*>(shape)) {
        if (!Finite(image->position) || !Finite(image->size)) {
            return;
        }
        SetAlpha(document, page, false, color.a);
        if (HPDF_Image handle = ConvertImage(document, image->image)) {
            HPDF_Page_DrawImage(page, handle, image->position.x * k,
                                pageHeight - (image->position.y + image->size.y) * k, image->size.x * k,
                                image->size.y * k);
        }
    }
}

// Puts in the images' deflated bytes, known before the document is written.
void UseKnownDeflated(PdfDocument& document) {
    for (const auto& [dict, deflated] : document.deflated) {
        UseDeflated(dict, *deflated);
    }
}

} // namespace

Generator_PDFProgram::Generator_PDFProgram(DrawingGenerator* drawingGenerator) : GeneratorProgram(drawingGenerator) {}

Generator_PDFProgram::~Generator_PDFProgram() {
    destroyPages();
}

void Generator_PDFProgram::destroyPages() {
    for (Page* page : m_pages) {
        delete page;
    }
    m_pages.clear();
}

void Generator_PDFProgram::generator() {
    destroyPages();
    m_refusal = Orv::U8String();
    m_notice = Orv::U8String();
    onGenerator();
    if (m_pages.empty() && m_notice.empty()) {
        drawNothing(Orv::U8String("PDF: the program drew no page"), Orv::U8String("没有可绘制的内容"));
    }
}

void Generator_PDFProgram::refuse(const Orv::U8String& detail, const Orv::U8String& notice) {
    destroyPages();
    m_refusal = detail;
    m_notice = notice;
    LogError(detail);
}

void Generator_PDFProgram::drawNothing(const Orv::U8String& detail, const Orv::U8String& notice) {
    destroyPages();
    m_notice = notice;
    Orv::SConsole::Get()->log(detail, Orv::ELogType::Warning);
}

Orv::U8String Generator_PDFProgram::getDisplayName() {
    return Orv::U8String("PDF");
}

Orv::U8String Generator_PDFProgram::getSuffix() {
    return Orv::U8String("pdf");
}

void Generator_PDFProgram::onGenerator() {}

Generator_PDFProgram::Page* Generator_PDFProgram::newPage(const Orv::SVec2& size) {
    auto* page = new Page(size);
    m_pages.append(page);
    return page;
}

Orv::U8String Generator_PDFProgram::FontFile() {
    const Orv::U8String bundled = Config::ProgramFolder() + Orv::U8String(BundledFont);
    Orv::SFileReadStream probe;
    if (probe.open(bundled)) {
        return bundled;
    }
    return Orv::U8String(SystemFont);
}

bool Generator_PDFProgram::save(const Orv::U8String& path) {
    generator();
    if (!m_refusal.empty()) {
        LogError(Orv::U8String("PDF: the drawing was refused; nothing was saved to ") + path);
        return false;
    }
    // A PDF without a page is no document a reader or printer takes.
    if (m_pages.empty()) {
        LogError(Orv::U8String("PDF: there is no page to save; nothing was saved to ") + path);
        return false;
    }

    // libharu would leave a page it cannot size at A4 and cut the drawing off: refuse the document instead.
    for (const Page* const source : m_pages) {
        const float width = source->size.x * PointsPerMm;
        const float height = source->size.y * PointsPerMm;
        if (!(width >= MinPageSide && width <= MaxPageSide && height >= MinPageSide && height <= MaxPageSide)) {
            LogError(Orv::U8String::Format("PDF: a page of %.0f x %.0f mm does not fit a PDF page (%.1f to %.0f mm a "
                                           "side); nothing was saved to ",
                                           static_cast<double>(source->size.x), static_cast<double>(source->size.y),
                                           static_cast<double>(MinPageSide / PointsPerMm),
                                           static_cast<double>(MaxPageSide / PointsPerMm)) +
                     path);
            return false;
        }
    }

    const Orv::U8String fontFile = FontFile();
    KeptDocument& kept = Kept();
    const std::lock_guard<std::mutex> lock(kept.mutex);
    if (!PrepareKept(kept, fontFile.data()) || HPDF_NewDoc(kept.doc) != HPDF_OK) {
        LogError(Orv::U8String("HPDF ERROR: cannot create PdfDoc object"));
        return false;
    }
    PdfDocument document;
    document.doc = kept.doc;
    document.kept = &kept;
    document.companionName = kept.companionName;
    HPDF_SetInfoAttr(document.doc, HPDF_INFO_PRODUCER, "Quavertonwick");
    if (DrawingGenerator::GGuidCallback != nullptr) {
        const Orv::U8String author = DrawingGenerator::GGuidCallback();
        HPDF_SetInfoAttr(document.doc, HPDF_INFO_AUTHOR, author.data());
    }
    HPDF_SetCompressionMode(document.doc, HPDF_COMP_ALL);
    HPDF_SetCurrentEncoder(document.doc, "UTF-8");
    if (!kept.fontName.empty()) {
        document.font = HPDF_GetFont(document.doc, kept.fontName.c_str(), "UTF-8");
        document.fontPath = fontFile.data();
        WriteToUnicodeMap(document.font);
    }

    const float k = PointsPerMm;
    for (const Page* const source : m_pages) {
        HPDF_Page page = HPDF_AddPage(document.doc);
        if (page == nullptr) {
            continue;
        }
        HPDF_Page_SetWidth(page, source->size.x * k);
        HPDF_Page_SetHeight(page, source->size.y * k);
        const float height = HPDF_Page_GetHeight(page);
        for (const Shape* const shape : source->getShapes()) {
            if (shape != nullptr) {
                DrawShape(document, page, height, shape);
            }
        }
    }

    UseKnownDeflated(document);

    MarkCompositeParts(document.font, document.fontPath);
    MarkCompositeParts(document.companion, document.companionPath);
    CacheFontStreamsOf(document.font);
    CacheFontStreamsOf(document.companion);

    Orv::SFileWriteStream file;
    if (!file.open(path)) {
        return false;
    }
    if (HPDF_SaveToStream(document.doc) != HPDF_OK) {
        LogError(Orv::U8String("PDF: the document could not be assembled for ") + path);
        file.close();
        return false;
    }
    HPDF_ResetStream(document.doc);
    bool written = true;
    HPDF_BYTE buffer[4096];
    for (;;) {
        HPDF_UINT32 size = sizeof(buffer);
        const HPDF_STATUS status = HPDF_ReadFromStream(document.doc, buffer, &size);
        if (size == 0) {
            break;
        }
        if (file.write(buffer, size) != size) {
            written = false;
            break;
        }
        if (status != HPDF_OK) {
            break; // the end of the stream
        }
    }
    if (!file.close()) {
        written = false;
    }
    if (!written) {
        LogError(Orv::U8String("PDF: writing ") + path + Orv::U8String(" failed (disk full or not writable)"));
    }
    return written;
}

} // namespace Qvk
