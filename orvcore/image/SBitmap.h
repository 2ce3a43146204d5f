#pragma once

#include <cstdint>
#include <memory>

namespace Orv {

class SColor;
class SReadStream;
class SWriteStream;
class U8String;

// In-memory image: width x height pixels of 8-bit RGBA, rows top to bottom, tightly packed, in one block
// that a texture upload can take as it is. Image files are decoded with stb_image; PNG is written with
// stb_image_write. One thread at a time.
class SBitmap {
public:
    enum class SaveFormat : uint8_t {
        PNG = 0, // the only encoder: every writer produces PNG
    };

    // Largest decoded or allocated pixel block (256 MiB, e.g. 8192 x 8192). Bigger images are refused
    // rather than allocated on the word of a file header.
    static constexpr uint32_t MaxByteSize = 256u * 1024u * 1024u;

    SBitmap() = default;
    // Allocates width x height x 4 bytes, copied from `pixels` when it is not null, else left uncleared.
    // A size beyond MaxByteSize leaves the bitmap empty.
    SBitmap(const unsigned char* pixels, unsigned width, unsigned height);
    explicit SBitmap(const U8String& path);                  // loadFromFile
    SBitmap(const unsigned char* data, unsigned int length); // loadFromMemory
    explicit SBitmap(SReadStream* stream);                   // loadFromStream when not null
    SBitmap(const SBitmap& other);
    SBitmap(SBitmap&& other) noexcept;
    SBitmap& operator=(const SBitmap& other);
    SBitmap& operator=(SBitmap&& other) noexcept;
    virtual ~SBitmap();

    unsigned char* data() { return m_pixels.get(); }
    const unsigned char* data() const { return m_pixels.get(); }
    unsigned size() const { return m_size; } // bytes: width x height x 4
    unsigned getWidth() const { return m_width; }
    unsigned getHeight() const { return m_height; }
    // Byte offset (y x width + x) x 4 of a pixel; the coordinates are not checked.
    unsigned getPixelID(int x, int y) const;
    unsigned char* getPixelPtr(int x, int y) { return m_pixels.get() + getPixelID(x, y); }

    // New, uncleared pixels; the old content is not kept. A size beyond MaxByteSize leaves it empty.
    void resize(unsigned width, unsigned height);
    // Copies size() bytes from `source`; nothing happens for null.
    void setData(const unsigned char* source);
    // Ignored outside the bitmap.
    void setPixel(unsigned x, unsigned y, const SColor& color);
    void fillColor(const SColor& color);

    // Decodes a PNG file held in memory into RGBA; other formats are refused.
    // On failure logs "bitmap load failed!", keeps the previous pixels and returns false.
    bool loadFromMemory(const unsigned char* data, unsigned int length);
    // False without a message when the file cannot be opened; otherwise as loadFromMemory.
    bool loadFromFile(const U8String& path);
    // Reads size() bytes from the stream's current position (expected at its start) and decodes them.
    bool loadFromStream(SReadStream* stream);

    // Writes the pixels as a PNG file (8-bit RGBA). False for an empty bitmap or when the file cannot be
    // written completely; a partly written file is removed.
    bool writeToFile(const U8String& path, SaveFormat format = SaveFormat::PNG) const;
    // Encodes the PNG into a new block of the shared heap (release with SMemory::Free); `length` receives
    // its size. False (and *out null) for an empty bitmap or when encoding fails.
    bool writeToMemory(unsigned char** out, unsigned& length, SaveFormat format = SaveFormat::PNG) const;
    // Writes the encoded PNG to the stream; `length` receives the number of bytes written.
    bool writeToStream(SWriteStream* stream, unsigned& length, SaveFormat format = SaveFormat::PNG) const;

private:
    void reset();

    uint32_t m_size = 0; // width x height x 4
    std::unique_ptr<unsigned char[]> m_pixels;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
};

} // namespace Orv
