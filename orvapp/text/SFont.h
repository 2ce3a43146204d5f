#pragma once

#include "orvcore/string/U8String.h"

typedef struct FT_FaceRec_* FT_Face;

namespace Orv {

// One registered font file: its FreeType face (face index 0), owned by the font manager.
struct SFont {
    FT_Face face = nullptr;
    U8String familyName; // as FreeType reports it; empty when the face has none
    U8String fileName;   // the path given to SFontCollection::AddFontFile
};

} // namespace Orv
