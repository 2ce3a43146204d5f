/*
 * Frees a glyph's outline once; nulling it makes later calls do nothing.
 */
#include "orvapp/text/SGlyphData.h"

#include <ft2build.h>
#include FT_GLYPH_H

namespace Orv {

void SGlyphData::releaseOutline() {
    if (outline != nullptr) {
        FT_Done_Glyph(outline);
        outline = nullptr;
    }
}

} // namespace Orv
