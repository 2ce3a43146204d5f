#pragma once

#include <string>
#include <vector>

namespace Orv {

// The comma-separated list texts of reflection (metadata and aliases). Space, tab and line feed are
// dropped wherever they stand; a comma ends a piece. Empty text yields one empty piece, a trailing comma an
// empty last piece, null text no piece.
std::vector<std::string> RtSplitListText(const char* text);

// Copy of `text` on the shared heap (SMemory), or null for null; free with SMemory::Free.
char* RtCopyText(const char* text);
char* RtCopyText(const char* text, size_t length);

} // namespace Orv
