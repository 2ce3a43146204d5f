/*
 * Registers every enumeration declared in StyleEnums.h with reflection by listing its items. Each
 * entry pairs a value with its item name and, for most enumerations, a style word: the item name
 * in lower case with words joined by hyphens. Values left out of a list have no name to be found
 * by.
 */
#include "orvgui/style/StyleEnums.h"

#include "orvcore/reflect/SReflect.h"

namespace Orv {

ORV_REFLECT_ENUM(EWindowFrameType, {EWindowFrameType::NoFrame, "NoFrame", "no-frame"},
                 {EWindowFrameType::Classic, "Classic", "classic"},
                 {EWindowFrameType::ToolWindow, "ToolWindow", "tool-window"});

ORV_REFLECT_ENUM(EWindowShadowType, {EWindowShadowType::NoShadow, "NoShadow", "no-shadow"},
                 {EWindowShadowType::Classic, "Classic", "classic"}, {EWindowShadowType::Drop, "Drop", "drop"});

// All eight tiling modes are listed; for example, RepeatX and MirrorY become repeat-x and
// mirror-y.
ORV_REFLECT_ENUM(EBackgroundRepeat, {EBackgroundRepeat::NoRepeat, "NoRepeat", "no-repeat"},
                 {EBackgroundRepeat::Repeat, "Repeat", "repeat"}, {EBackgroundRepeat::RepeatX, "RepeatX", "repeat-x"},
                 {EBackgroundRepeat::RepeatY, "RepeatY", "repeat-y"}, {EBackgroundRepeat::Mirror, "Mirror", "mirror"},
                 {EBackgroundRepeat::MirrorX, "MirrorX", "mirror-x"},
                 {EBackgroundRepeat::MirrorY, "MirrorY", "mirror-y"}, {EBackgroundRepeat::Box, "Box", "box"});

ORV_REFLECT_ENUM(EPaddingSize, {EPaddingSize::BorderBox, "BorderBox", "border-box"},
                 {EPaddingSize::NoBorder, "NoBorder", "no-border"});

// All nine cursors, values 0 to 8, are listed, so every value has both names.
ORV_REFLECT_ENUM(EWidgetCursor, {EWidgetCursor::Default, "Default", "default"},
                 {EWidgetCursor::TextEdit, "TextEdit", "text-edit"},
                 {EWidgetCursor::SizeTopBottom, "SizeTopBottom", "size-top-bottom"},
                 {EWidgetCursor::SizeLeftRight, "SizeLeftRight", "size-left-right"},
                 {EWidgetCursor::SizeSouthEast, "SizeSouthEast", "size-south-east"},
                 {EWidgetCursor::SizeSouthWest, "SizeSouthWest", "size-south-west"},
                 {EWidgetCursor::SizeAll, "SizeAll", "size-all"}, {EWidgetCursor::Hand, "Hand", "hand"},
                 {EWidgetCursor::Cross, "Cross", "cross"});

// The text alignments list only an item name, with no style word, as do ETextVAlign and the three
// menu and combo-box enumerations below.
ORV_REFLECT_ENUM(ETextHAlign, {ETextHAlign::Left, "Left"}, {ETextHAlign::Center, "Center"},
                 {ETextHAlign::Right, "Right"});

ORV_REFLECT_ENUM(ETextOverflow, {ETextOverflow::Clip, "Clip", "clip"},
                 {ETextOverflow::Ellipsis, "Ellipsis", "ellipsis"},
                 {ETextOverflow::CenterEllipsis, "CenterEllipsis", "center-ellipsis"});

ORV_REFLECT_ENUM(ETextVAlign, {ETextVAlign::Top, "Top"}, {ETextVAlign::Center, "Center"},
                 {ETextVAlign::Bottom, "Bottom"});

// An example of the naming rule: PositionAndSize, value 2, has the style word position-and-size.
ORV_REFLECT_ENUM(EClamp, {EClamp::NoClamp, "NoClamp", "no-clamp"}, {EClamp::Position, "Position", "position"},
                 {EClamp::PositionAndSize, "PositionAndSize", "position-and-size"});

ORV_REFLECT_ENUM(EClipType, {EClipType::NoClip, "NoClip", "no-clip"},
                 {EClipType::ClipToBounds, "ClipToBounds", "clip-to-bounds"}, {EClipType::Mask, "Mask", "mask"});

// Fill comes first, with value 0, in both alignment enumerations.
ORV_REFLECT_ENUM(EHAlign, {EHAlign::Fill, "Fill", "fill"}, {EHAlign::Left, "Left", "left"},
                 {EHAlign::Center, "Center", "center"}, {EHAlign::Right, "Right", "right"});

ORV_REFLECT_ENUM(ELayoutDir, {ELayoutDir::Horizontal, "Horizontal", "horizontal"},
                 {ELayoutDir::Vertical, "Vertical", "vertical"});

ORV_REFLECT_ENUM(EVAlign, {EVAlign::Fill, "Fill", "fill"}, {EVAlign::Top, "Top", "top"},
                 {EVAlign::Center, "Center", "center"}, {EVAlign::Bottom, "Bottom", "bottom"});

// 2, 4 and 5 are set from code and have no item.
ORV_REFLECT_ENUM(EVisibility, {EVisibility::Visible, "Visible", "visible"}, {EVisibility::Hidden, "Hidden", "hidden"},
                 {EVisibility::Collapsed, "Collapsed", "collapsed"});

ORV_REFLECT_ENUM(EMenuElementType, {EMenuElementType::Button, "Button"},
                 {EMenuElementType::DividingLine, "DividingLine"});

// A single item, Menu, so no other value has a name.
ORV_REFLECT_ENUM(EMenuType, {EMenuType::Menu, "Menu"});

ORV_REFLECT_ENUM(SComboBoxOptionType, {SComboBoxOptionType::Option, "Option"});

} // namespace Orv
