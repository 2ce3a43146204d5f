#pragma once

// Enumerations of the widget framework. Each is a reflected enumeration whose items are found by item
// name or by style name (the word style sheets use); SStyleEnum reads and prints them. Reflected
// enumerations store one signed byte.

#include <cstdint>

namespace Orv {

// The native window's frame.
enum class EWindowFrameType : int8_t { NoFrame = 0, Classic = 1, ToolWindow = 2 };
// The native window's shadow.
enum class EWindowShadowType : int8_t { NoShadow = 0, Classic = 1, Drop = 2 };
// How a border's background image is tiled.
enum class EBackgroundRepeat : int8_t {
    NoRepeat = 0,
    Repeat = 1,
    RepeatX = 2,
    RepeatY = 3,
    Mirror = 4,
    MirrorX = 5,
    MirrorY = 6,
    Box = 7,
};
// Whether a border's padding is measured from its outer edge or from inside the border.
enum class EPaddingSize : int8_t { BorderBox = 0, NoBorder = 1 };
// Pointer shape over a control.
enum class EWidgetCursor : int8_t {
    Default = 0,
    TextEdit = 1,
    SizeTopBottom = 2,
    SizeLeftRight = 3,
    SizeSouthEast = 4,
    SizeSouthWest = 5,
    SizeAll = 6,
    Hand = 7,
    Cross = 8,
};
enum class ETextHAlign : int8_t { Left = 0, Center = 1, Right = 2 };
enum class ETextOverflow : int8_t { Clip = 0, Ellipsis = 1, CenterEllipsis = 2 };
enum class ETextVAlign : int8_t { Top = 0, Center = 1, Bottom = 2 };
// How far layout may move and resize a widget to keep it inside its slot.
enum class EClamp : int8_t { NoClamp = 0, Position = 1, PositionAndSize = 2 };
enum class EClipType : int8_t { NoClip = 0, ClipToBounds = 1, Mask = 2 };
enum class EHAlign : int8_t { Fill = 0, Left = 1, Center = 2, Right = 3 };
enum class ELayoutDir : int8_t { Horizontal = 0, Vertical = 1 };
enum class EVAlign : int8_t { Fill = 0, Top = 1, Center = 2, Bottom = 3 };
// Visible, Hidden and Collapsed have items (and style words); the other three are set from code only.
enum class EVisibility : int8_t {
    Visible = 0,              // painted, a pointer target
    Hidden = 1,               // neither the widget nor its children are painted
    ChildrenOnly = 2,         // the children are painted, the widget is not
    Collapsed = 3,            // left out of the widget list, of layout and of painting
    HitTestInvisible = 4,     // painted; neither the widget nor its descendants are pointer targets
    HitTestInvisibleSelf = 5, // painted; never the front widget itself, its descendants may be
};

// Kind of a menu element: a clickable row or a separator.
enum class EMenuElementType : int8_t { Button = 0, DividingLine = 1 };
enum class EMenuType : int8_t { Menu = 0 };
// Kind of a combo box option.
enum class SComboBoxOptionType : int8_t { Option = 0 };

} // namespace Orv
