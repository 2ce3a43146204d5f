/*
 * Parses SVG text into the image's owned SSvgDocument. Every load goes through loadFromBytes,
 * which frees the current document, parses a NUL-terminated copy in pixels at 96 dpi and takes the
 * document's width and height. Files and streams are first read whole into a buffer, and a null
 * stream or unknown size parses the empty text.
 */
#include "orvapp/svg/SSvgImage.h"

#include "orvapp/svg/SSvgParser.h"
#include "orvcore/io/SFileReadStream.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/string/U8String.h"

#include <cstring>
#include <memory>
#include <new>

namespace Orv {

ORV_REFLECT_CLASS(SSvgImage, SResourceObject)
ORV_REFLECT_FIELDS(SSvgImage) {}

namespace {

constexpr float Dpi = 96.0f;

} // namespace

SSvgImage::SSvgImage(const U8String& path) {
    loadFromFile(path);
}

SSvgImage::SSvgImage(SReadStream* stream) {
    loadFromStream(stream);
}

SSvgImage::SSvgImage(const char* text, unsigned int length) {
    // A null text is read with length 0, whatever length was given.
    loadFromBytes(text, text != nullptr ? length : 0);
}

SSvgImage::~SSvgImage() {
    freeDocument();
}

void SSvgImage::freeDocument() {
    SSvgParser::FreeDocument(m_document);
    m_document = nullptr;
}

void SSvgImage::loadFromFile(const U8String& path) {
    SFileReadStream stream;
    if (!stream.open(path)) {
        freeDocument();
        m_width = 0.0f;
        m_height = 0.0f;
        SConsole::Get()->log(U8String::Format("SSvgImage::loadFromFile() cannot open \"%s\"!", path.data()),
                             ELogType::Error);
        return;
    }
    loadFromStream(&stream);
}

void SSvgImage::loadFromStream(SReadStream* stream) {
    if (stream == nullptr) {
        loadFromBytes("", 0);
        return;
    }
    const unsigned size = stream->size();
    if (size == SReadStream::InvalidValue) {
        loadFromBytes("", 0);
        return;
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(size) + 1]());
    if (buffer == nullptr) {
        SConsole::Get()->log(U8String("SSvgImage::loadFromMemory() load failed!"), ELogType::Error);
        return;
    }
    const unsigned read = stream->read(buffer.get(), size);
    // A failed read parses the empty text instead of the buffer.
    loadFromBytes(buffer.get(), read == SReadStream::InvalidValue ? 0 : read);
}

void SSvgImage::loadFromMemory(const char* text) {
    // Null reads as the empty text; otherwise the length runs to the first NUL.
    loadFromBytes(text != nullptr ? text : "", text != nullptr ? std::strlen(text) : 0);
}

void SSvgImage::loadFromBytes(const char* bytes, size_t length) {
    // The old document goes first, even when the new text then fails to parse.
    freeDocument();
    // The parser works in place, so it gets its own terminated copy.
    std::unique_ptr<char[]> copy(new (std::nothrow) char[length + 1]);
    SSvgDocument* document = nullptr;
    if (copy != nullptr) {
        if (length > 0) {
            std::memcpy(copy.get(), bytes, length);
        }
        // The terminator lets text without a trailing NUL, as the (text, length) constructor takes
        // it, be parsed.
        copy[length] = '\0';
        document = SSvgParser::ReadDocument(copy.get(), "px", Dpi);
    }
    if (document == nullptr) {
        SConsole::Get()->log(U8String("SSvgImage::loadFromMemory() load failed!"), ELogType::Error);
        return;
    }
    m_document = document;
    m_width = document->m_width;
    m_height = document->m_height;
}

} // namespace Orv
