/*
 * Splits reflection list text into pieces and copies text onto the SMemory heap. The length-taking
 * copy does the work; the one-argument copy measures the text with strlen first.
 */
#include "orvcore/reflect/RtListText.h"

#include "orvcore/memory/SMemory.h"

#include <cstring>

namespace Orv {

std::vector<std::string> RtSplitListText(const char* text) {
    std::vector<std::string> pieces;
    if (text == nullptr) {
        return pieces;
    }
    // Starting with one open piece means "a,b" gives two pieces and "" gives one; each comma opens
    // the next piece.
    pieces.emplace_back();
    for (const char* c = text; *c != '\0'; ++c) {
        switch (*c) {
        case ' ':
        case '\t':
        case '\n':
            break;
        case ',':
            pieces.emplace_back();
            break;
        default:
            pieces.back().push_back(*c);
            break;
        }
    }
    return pieces;
}

char* RtCopyText(const char* text, size_t length) {
    if (text == nullptr) {
        return nullptr;
    }
    // The extra byte holds the terminator, so a length of 0 still yields a one-byte empty text.
    auto* copy = static_cast<char*>(SMemory::Malloc(length + 1));
    if (copy == nullptr) {
        return nullptr;
    }
    if (length != 0) {
        SMemory::Memcpy(copy, text, length);
    }
    copy[length] = '\0';
    return copy;
}

char* RtCopyText(const char* text) {
    return text == nullptr ? nullptr : RtCopyText(text, std::strlen(text));
}

} // namespace Orv
