#pragma once

namespace Orv {

class SAbstractConstructArgs;

// The default styles that the construct hooks of the button, menu-row, pop-up and menu-window arguments
// give: per-state style entries and main-style values, each marked modified, colours as references to
// the colour chart in use (so they follow later changes of the chart). Each step expects arguments whose
// main style is of the named style class; the argument classes call them from their hooks, base class
// step first. GUI thread; a colour chart must be in use.
class SConstructArgsDefaults {
public:
    // SButton_Style: "hover" (border 1, hover background and border, background-color eased over 0.2 s)
    // and "press" (border 1, press background and border); the main style stays as it is.
    static void SetupButton(SAbstractConstructArgs& args);
    // SMenuButton_Style: menu-row background and padding (10, 1, 5, 1) on the main style; "hover" and
    // "press" with their backgrounds and no border.
    static void SetupMenuButton(SAbstractConstructArgs& args);
    // SPopupWindow_Style and below: not resizable.
    static void SetupPopupWindow(SAbstractConstructArgs& args);
    // SMenuWindow_Style: no frame; a "non-init" state, transparent and 5 units higher, from which the
    // window eases opacity and transform into its normal look over 0.25 s.
    static void SetupMenuWindow(SAbstractConstructArgs& args);
};

} // namespace Orv
