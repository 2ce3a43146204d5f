/*
 * Implements SBitmap as one owned RGBA block whose byte size, width and height change together:
 * each path that alters them either sets all three or resets all to empty. Loading runs from file
 * to stream to memory and ends in PngReader::Decode. That decode fills a local picture, so a
 * failed load keeps the current pixels. Saving first encodes into a vector with stb_image_write
 * and only then hands the bytes to a file, a shared-heap block or a stream, so an empty bitmap
 * writes nothing. Sizes are capped by the same RgbaByteSize check the decoder uses.
 */
#include "orvcore/image/SBitmap.h"

#include "orvcore/io/SFileReadStream.h"
#include "orvcore/io/SFileWriteStream.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/math/SColor.h"
#include "orvcore/memory/SMemory.h"
#include "orvcore/string/U8String.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// stb_image_write is compiled here, once, with internal linkage so that no other library's copy can clash
// with its symbols; the PNG reader comes the same way from PngReader.h. Decoding reads from memory only;
// files go through the toolkit's streams.
#include "orvcore/image/PngReader.h"
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace Orv {

namespace {

// width x height x 4 when it fits MaxByteSize, else 0 (a zero-sized request also gives 0).
uint32_t ByteSizeFor(uint64_t width, uint64_t height) {
    // The narrowing cast cannot lose bits because the result never exceeds MaxByteSize. For
    // example, 8192 x 8192 gives 268435456, exactly the cap, and is accepted, while 8193 x 8192
    // gives 0.
    return static_cast<uint32_t>(PngReader::RgbaByteSize(width, height, SBitmap::MaxByteSize));
}

void LogLoadFailure() {
    LogError(U8String("bitmap load failed!"));
}

// The PNG encoding of the pixels; empty when encoding failed.
std::vector<unsigned char> EncodePng(const unsigned char* pixels, uint32_t width, uint32_t height) {
    std::vector<unsigned char> out;
    // stb_image_write takes the size and row stride as int. Keeping width at most INT_MAX / 4 lets
    // width * 4 fit as the stride.
    if (pixels == nullptr || width == 0 || height == 0 || width > INT_MAX / 4 || height > INT_MAX)
        return out;
    // The write callback returns nothing, so the Sink records an allocation failure instead. Once
    // the flag is set, later chunks are dropped and the whole output is discarded.
    struct Sink {
        std::vector<unsigned char>* bytes;
        bool failed = false;
    } sink{&out};
    const auto append = [](void* context, void* data, int count) {
        auto* target = static_cast<Sink*>(context);
        if (target->failed || count <= 0)
            return;
        try {
            const auto* bytes = static_cast<const unsigned char*>(data);
            target->bytes->insert(target->bytes->end(), bytes, bytes + count);
        } catch (const std::bad_alloc&) {
            target->failed = true;
        }
    };
    // Four channels with a stride of width * 4 match the tightly packed rows of m_pixels.
    const int written = stbi_write_png_to_func(append, &sink, static_cast<int>(width), static_cast<int>(height), 4,
                                               pixels, static_cast<int>(width * 4));
    // Clearing the output makes an empty vector the only failure signal that callers need to
    // check.
    if (written == 0 || sink.failed)
        out.clear();
    return out;
}

} // namespace

// resize runs first so that setData copies exactly m_size bytes. If the size is refused, m_pixels
// stays null and setData does nothing.
SBitmap::SBitmap(const unsigned char* pixels, unsigned width, unsigned height) {
    resize(width, height);
    setData(pixels);
}

SBitmap::SBitmap(const U8String& path) {
    loadFromFile(path);
}

SBitmap::SBitmap(const unsigned char* data, unsigned int length) {
    loadFromMemory(data, length);
}

// A null stream leaves the default empty bitmap.
SBitmap::SBitmap(SReadStream* stream) {
    if (stream != nullptr)
        loadFromStream(stream);
}

SBitmap::SBitmap(const SBitmap& other) {
    *this = other;
}

SBitmap::SBitmap(SBitmap&& other) noexcept {
    *this = std::move(other);
}

SBitmap& SBitmap::operator=(const SBitmap& other) {
    if (this == &other)
        return *this;
    std::unique_ptr<unsigned char[]> pixels;
    if (other.m_size != 0) {
        // The new block is built before anything is replaced, so a throwing allocation leaves this
        // bitmap unchanged.
        pixels = std::make_unique_for_overwrite<unsigned char[]>(other.m_size);
        if (other.m_pixels != nullptr)
            std::memcpy(pixels.get(), other.m_pixels.get(), other.m_size);
    }
    m_pixels = std::move(pixels);
    m_size = other.m_size;
    m_width = other.m_width;
    m_height = other.m_height;
    return *this;
}

SBitmap& SBitmap::operator=(SBitmap&& other) noexcept {
    if (this == &other)
        return *this;
    m_pixels = std::move(other.m_pixels);
    m_size = other.m_size;
    m_width = other.m_width;
    m_height = other.m_height;
    // Resetting the source keeps its size fields from describing pixels it no longer owns.
    other.reset();
    return *this;
}

SBitmap::~SBitmap() = default;

void SBitmap::reset() {
    m_pixels.reset();
    m_size = 0;
    m_width = 0;
    m_height = 0;
}

// Example: with width 100, the pixel (3, 2) is at (2 * 100 + 3) * 4 = 812.
unsigned SBitmap::getPixelID(int x, int y) const {
    // Unsigned arithmetic: the caller keeps the coordinates inside; nothing here is undefined either way.
    return (static_cast<unsigned>(y) * m_width + static_cast<unsigned>(x)) * 4u;
}

void SBitmap::resize(unsigned width, unsigned height) {
    // Resetting first means a refused size or a failed allocation leaves the bitmap empty rather
    // than keeping the old pixels under new dimensions.
    reset();
    const uint32_t bytes = ByteSizeFor(width, height);
    if (bytes == 0)
        return; // nothing to hold, or more than a bitmap may hold
    // Using nothrow turns a failed allocation into an empty bitmap instead of an exception.
    m_pixels.reset(new (std::nothrow) unsigned char[bytes]);
    if (m_pixels == nullptr)
        return;
    m_size = bytes;
    m_width = width;
    m_height = height;
}

void SBitmap::setData(const unsigned char* source) {
    if (source == nullptr || m_pixels == nullptr)
        return;
    std::memcpy(m_pixels.get(), source, m_size);
}

void SBitmap::setPixel(unsigned x, unsigned y, const SColor& color) {
    // The y check goes through m_size, which also rejects every pixel of an empty bitmap. Example:
    // at 100 x 50, y = 50 gives at least 20000, which is not below m_size 20000, so the call is
    // ignored. The 64-bit product cannot wrap.
    if (x >= m_width || (static_cast<uint64_t>(y) * m_width + x) * 4 >= m_size)
        return;
    unsigned char* pixel = m_pixels.get() + (static_cast<size_t>(y) * m_width + x) * 4;
    pixel[0] = color.r;
    pixel[1] = color.g;
    pixel[2] = color.b;
    pixel[3] = color.a;
}

void SBitmap::fillColor(const SColor& color) {
    unsigned char* pixel = m_pixels.get();
    // m_size is always a multiple of 4. For an empty bitmap the loop never runs, so the null
    // pointer is never touched.
    for (uint32_t i = 0; i < m_size; i += 4) {
        pixel[i] = color.r;
        pixel[i + 1] = color.g;
        pixel[i + 2] = color.b;
        pixel[i + 3] = color.a;
    }
}

bool SBitmap::loadFromMemory(const unsigned char* data, unsigned int length) {
    // Only PNG is decoded; anything else is refused before the decoder sees it.
    PngReader::Picture picture;
    // Decode fills a local picture, so a failure leaves the current pixels, size and dimensions as
    // they were.
    if (!PngReader::Decode(data, length, MaxByteSize, picture)) {
        LogLoadFailure();
        return false;
    }
    m_pixels = std::move(picture.rgba);
    // This cannot overflow because Decode accepts only pictures whose RGBA size is within
    // MaxByteSize.
    m_size = picture.width * picture.height * 4;
    m_width = picture.width;
    m_height = picture.height;
    return true;
}

bool SBitmap::loadFromFile(const U8String& path) {
    SFileReadStream stream;
    if (!stream.open(path))
        return false;
    return loadFromStream(&stream);
}

bool SBitmap::loadFromStream(SReadStream* stream) {
    if (stream == nullptr)
        return false;
    const unsigned size = stream->size();
    // InvalidValue is the stream's error sentinel and is never treated as a length.
    if (size == SReadStream::InvalidValue) {
        LogLoadFailure();
        return false;
    }
    std::vector<unsigned char> buffer;
    try {
        // A very large stream size can make resize throw bad_alloc, which is caught here and
        // reported as a load failure.
        buffer.resize(size);
    } catch (const std::bad_alloc&) {
        LogLoadFailure();
        return false;
    }
    // An empty stream skips the read, and loadFromMemory then refuses length 0 and logs. On a
    // short read only the bytes received are decoded, so a truncated chunk fails ChunksFit.
    const unsigned got = size == 0 ? 0 : stream->read(buffer.data(), size);
    if (got == SReadStream::InvalidValue) {
        LogLoadFailure();
        return false;
    }
    return loadFromMemory(buffer.data(), got);
}

bool SBitmap::writeToFile(const U8String& path, SaveFormat format) const {
    // Encoding happens before the file is opened, so an empty bitmap neither creates nor truncates
    // a file.
    const std::vector<unsigned char> png = EncodePng(m_pixels.get(), m_width, m_height);
    if (png.empty())
        return false;
    (void)format; // PNG is the only encoding
    SFileWriteStream stream;
    if (!stream.open(path))
        return false;
    // The size is checked before the cast so that the length passed to write cannot be truncated.
    const bool written =
        png.size() <= UINT_MAX && stream.write(png.data(), static_cast<unsigned>(png.size())) == png.size();
    // close runs even after a short write, and both close and write must succeed for the call to
    // return true.
    if (stream.close() && written)
        return true;
    // Do not leave a truncated image behind (the streams take "\\" as a folder separator too).
    std::string native(path.data());
    std::replace(native.begin(), native.end(), '\\', '/');
    // The result of std::remove is not checked; the call returns false whether or not removal
    // succeeded.
    std::remove(native.c_str());
    return false;
}

bool SBitmap::writeToMemory(unsigned char** out, unsigned& length, SaveFormat format) const {
    (void)format;
    length = 0;
    if (out == nullptr)
        return false;
    *out = nullptr;
    const std::vector<unsigned char> png = EncodePng(m_pixels.get(), m_width, m_height);
    // The UINT_MAX check ensures the size fits the unsigned length handed back to the caller.
    if (png.empty() || png.size() > UINT_MAX)
        return false;
    // The block comes from SMemory::Malloc, so the caller must release it with SMemory::Free, not
    // delete.
    auto* block = static_cast<unsigned char*>(SMemory::Malloc(png.size()));
    if (block == nullptr)
        return false;
    SMemory::Memcpy(block, png.data(), png.size());
    *out = block;
    length = static_cast<unsigned>(png.size());
    return true;
}

bool SBitmap::writeToStream(SWriteStream* stream, unsigned& length, SaveFormat format) const {
    (void)format;
    length = 0;
    if (stream == nullptr)
        return false;
    const std::vector<unsigned char> png = EncodePng(m_pixels.get(), m_width, m_height);
    if (png.empty() || png.size() > UINT_MAX)
        return false;
    // InvalidValue means the stream failed. A short write returns false but still reports in
    // length how many bytes went out.
    const unsigned written = stream->write(png.data(), static_cast<unsigned>(png.size()));
    if (written == SWriteStream::InvalidValue)
        return false;
    length = written;
    return written == png.size();
}

} // namespace Orv
