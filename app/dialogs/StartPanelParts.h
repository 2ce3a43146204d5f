#pragma once

#include "orvcore/geometry/SRectF.h"
#include "orvcore/math/SColorF.h"
#include "orvgui/controls/SButtonBox.h"

#include <cstdint>

namespace Orv {
class SLabel;
class SSvgIcon;
} // namespace Orv

// What the start panel and its open menu are built from. GUI thread only.
namespace Qvk::StartPanelParts {

// A button box with the corner radius and background of its base style, and the background of its "hover"
// state; copied (arguments and click delegate) for every button made from it.
Orv::SButtonBox::ConstructArgs ButtonTemplate(float radius, const Orv::SColorF& background,
                                              const Orv::SColorF& hoverBackground);

// The most characters a list row's label is given: more than the widest screen shows in a row, and few
// enough that shortening the text to the row with an ellipsis stays quick.
inline constexpr uint32_t MaxRowCharacters = 800;

// A label for one row of a list: a text longer than the row ends in an ellipsis; a text beyond
// MaxRowCharacters is cut there first (with the ellipsis) before it is laid out.
Orv::SLabel* MakeRowLabel(const Orv::U8String& text, const Orv::SRectF& margin = Orv::SRectF(0.0f));

// The badge over the right edge of a label: "resources/icon_badge.svg", right and top, overhanging by 6.
// Collapsed once the usage record has `key` (or both keys, when `otherKey` is given) marked as read.
Orv::SSvgIcon* MakeBadge(const char* key, const char* otherKey = nullptr);

// Whether the usage record of the running application marks `key` as read (false without one).
bool IsRead(const char* key);

} // namespace Qvk::StartPanelParts
