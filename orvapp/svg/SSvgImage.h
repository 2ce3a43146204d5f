#pragma once

#include "orvapp/image/SResourceObject.h"

#include <cstddef>

namespace Orv {

class U8String;
class SReadStream;
struct SSvgDocument;

// A vector icon: a resource object holding one parsed SVG document and its pixel size. Empty (size 0, no
// document) until a load runs; every load replaces the previous document. Loads measure in pixels at
// 96 dpi. User-interface thread only.
class SSvgImage : public SResourceObject {
    ORV_REFLECT_BODY(SSvgImage);

public:
    SSvgImage() = default;
    // Loads the file at `path` (UTF-8). The resource manager creates images this way.
    explicit SSvgImage(const U8String& path);
    // Loads the rest of the stream from its current position.
    explicit SSvgImage(SReadStream* stream);
    // Loads `length` bytes of SVG text; the text needs no terminating NUL (a NUL inside ends it).
    SSvgImage(const char* text, unsigned int length);
    // Nothing copies an image; a copy would have to own a second document.
    SSvgImage(const SSvgImage&) = delete;
    SSvgImage& operator=(const SSvgImage&) = delete;
    ~SSvgImage() override;

    // A file that cannot be opened leaves the image empty and logs an error.
    void loadFromFile(const U8String& path);
    void loadFromStream(SReadStream* stream);
    // Parses a NUL-terminated SVG text (null reads as the empty text).
    void loadFromMemory(const char* text);

    // The document's size in pixels; 0 until a document is loaded.
    float getWidth() const { return m_width; }
    float getHeight() const { return m_height; }
    // The parsed document (an SSvgDocument, see orvapp/svg/SSvgDocument.h), or null.
    void* getData() const { return m_document; }

private:
    void loadFromBytes(const char* bytes, size_t length);
    void freeDocument();

    float m_width = 0.0f;
    float m_height = 0.0f;
    SSvgDocument* m_document = nullptr; // owned
};

} // namespace Orv
