#include "orvgui/resource/SEmbeddedResources.h"

#include "orvcore/io/SReadStream.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace Orv {

U8String SEmbeddedResources::MakeEmbeddedResourceBin(SReadStream* stream, bool mask, const char* key) {
    unsigned size = stream != nullptr ? stream->size() : SReadStream::InvalidValue;
    if (size == SReadStream::InvalidValue) {
        size = 0;
    }
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[size + 1u]);
    unsigned count = 0;
    if (buffer != nullptr && size > 0) {
        count = stream->read(buffer.get(), size);
        // The declaration holds what was read: a short read must not leave garbage in the array.
        if (count == SReadStream::InvalidValue) {
            count = 0;
        }
    }
    if (mask) {
        XorEncrypt(buffer.get(), count, key);
    }

    std::string text = "static const unsigned char buffer[" + std::to_string(count) + "] = {\n    ";
    text.reserve(text.size() + count * 5 + count / 16 * 5 + 4);
    char hex[8];
    for (unsigned i = 0; i < count; ++i) {
        std::snprintf(hex, sizeof(hex), "0x%02X", buffer[i]);
        text += hex;
        if (i + 1 < count) {
            text += ',';
            if ((i + 1) % 16 == 0) {
                text += "\n    ";
            }
        }
    }
    text += "\n};";
    return U8String(text.c_str());
}

void SEmbeddedResources::XorEncrypt(unsigned char* data, unsigned int length, const char* key) {
    const size_t keyLength = key != nullptr ? std::strlen(key) : 0;
    if (data == nullptr || keyLength == 0) {
        return;
    }
    for (unsigned int i = 0; i < length; ++i) {
        data[i] ^= static_cast<unsigned char>(key[i % keyLength]);
    }
}

} // namespace Orv
