#pragma once

// The CJK face the tests draw text with (fonts-wqy-microhei, from scripts/install-deps).

#include "orvapp/text/SFontCollection.h"

#include <filesystem>

namespace TestSupport {

inline const char* const CjkFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Adds the CJK face to the process's font collection, once per process; false where it is not installed.
// Call it before the first text is laid out: a span takes the collection's default face when it is made.
inline bool AddCjkFont() {
    if (!std::filesystem::exists(CjkFontFile)) {
        return false;
    }
    static const bool added = [] {
        Orv::SFontCollection::AddFontFile(Orv::U8String(CjkFontFile));
        return true;
    }();
    return added;
}

} // namespace TestSupport
