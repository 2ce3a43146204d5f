#pragma once

#include <memory>

namespace Orv {
class STextBlock;
class U8String;
class SColor;
} // namespace Orv

namespace Qvk {

// A key name or mark of the on-screen keyboards, laid out once at size 8 in a box wide enough for any
// label at any display scale; callers place it by its measured bound.
std::unique_ptr<Orv::STextBlock> MakeKeyLabel(const Orv::U8String& text, const Orv::SColor& color);

} // namespace Qvk
