// Feeds arbitrary bytes to the JSON reader. Whatever it reads (all of it, or the part before a fault) must
// be written back as text that reads again without fault into a tree that writes the same text.
#include "orvcore/error/SException.h"
#include "orvcore/json/SJson.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // U8String holds zero-terminated text: the reader sees the bytes up to the first zero.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Orv::SException error;
    Orv::SJson* tree = Orv::SJson::CreateFromString(Orv::U8String(bytes.c_str()), &error);

    for (const bool pretty : {false, true}) {
        const Orv::U8String written = tree->stringify(pretty, false, 0);
        Orv::SException again;
        Orv::SJson* back = Orv::SJson::CreateFromString(written, &again);
        if (!again.success() || std::strcmp(back->stringify(pretty, false, 0).data(), written.data()) != 0) {
            std::abort();
        }
        back->destroyTree();
    }
    tree->destroyTree();
    return 0;
}
