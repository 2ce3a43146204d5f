// Image decoding from untrusted bytes: every input either decodes to a consistent RGBA block or fails
// cleanly; a decoded bitmap survives a PNG round trip unchanged.
#include "orvcore/image/SBitmap.h"
#include "orvcore/memory/SMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 20)
        return 0;
    Orv::SBitmap bitmap;
    if (!bitmap.loadFromMemory(data, static_cast<unsigned>(size)))
        return 0;
    if (bitmap.size() != bitmap.getWidth() * bitmap.getHeight() * 4 || bitmap.data() == nullptr)
        std::abort();
    if (bitmap.size() > (1u << 20))
        return 0; // encoding big images only slows the search down
    unsigned char* png = nullptr;
    unsigned length = 0;
    if (!bitmap.writeToMemory(&png, length))
        std::abort();
    Orv::SBitmap back;
    const bool ok = back.loadFromMemory(png, length);
    Orv::SMemory::Free(png);
    if (!ok || back.size() != bitmap.size() || std::memcmp(back.data(), bitmap.data(), bitmap.size()) != 0)
        std::abort();
    return 0;
}
