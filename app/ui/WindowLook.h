#pragma once

#include "orvcore/math/SVec2.h"
#include "orvgui/style/STransitionProperty.h"

#include <span>

namespace Orv {
class SAbstractConstructArgs;
class SSvgImage;
} // namespace Orv

namespace Qvk {

// The program's window look: the pieces its dialogs share (focusable, title, the chart's translucent
// window background, no maximise or minimise box, the small program icon, an opening animation) and one
// row per window class telling which pieces that class takes. Each dialog's construct hook applies its row
// by class name, so a dialog built later only looks its row up. GUI thread only.
namespace WindowLook {

// Where the window background comes from.
enum class Background {
    Default,     // the toolkit's own window background stays
    Chart,       // the colour chart's "TransparentWindowBkWindowBk", resolved when painted
    Transparent, // no background at all
};

// The opening animations: the window fades in while it swings from a tilted, shrunken pose into place.
enum class Opening {
    None,
    WindowSwing,    // perspective 1000; opacity 0.35 s, transform 0.5 s; from (-20, 10, 0) degrees at 0.7
    GeneratorSwing, // perspective 1000; opacity 0.35 s, transform 0.5 s; from (-40, 0, 0) degrees at 0.7
    CardSwing,      // perspective 1200; opacity 0.4 s, transform 0.8 s; from (-40, 0, 0) degrees at 1.0 about
                    // the bottom centre, plus a "hidden" state that fades out in 0.5 s
};

// The perspective distance, durations (seconds) and starting pose of one opening animation.
struct OpeningPose {
    float perspective = 0.0f;
    float opacityDuration = 0.0f;
    float transformDuration = 0.0f;
    float rotationX = 0.0f, rotationY = 0.0f, rotationZ = 0.0f; // degrees
    float scale = 1.0f;
    float pivotX = 0.5f, pivotY = 0.5f, pivotZ = 0.5f; // fractions of the window's size
};

// One window class's look.
struct Row {
    const char* className = nullptr; // the class factory's name, "UIScaleWindow"
    const char* title = nullptr;     // null: the title stays as it is
    Background background = Background::Default;
    bool noMaximize = false;
    bool noMinimize = false;
    bool icon = false;              // the title bar shows "resources/icon_window_logo_1.svg"
    bool resizableClipped = false;  // resizable, and the content clipped to the window's bounds
    bool autoSize = false;          // the window takes its content's size
    Orv::SVec2 size = Orv::SVec2(); // (0, 0): the size stays as it is
    Opening opening = Opening::None;
};

// The window icon's resource name.
inline constexpr const char* IconPath = "resources/icon_window_logo_1.svg";
// The chart entry of the translucent window background and its default colour.
inline constexpr const char* BackgroundEntry = "TransparentWindowBkWindowBk";
inline constexpr const char* BackgroundDefault = "#373a41e8";

// The transition of the program's animations: `property` eases out (cubic) over `duration` seconds, after
// `delay` seconds.
Orv::STransitionProperty Eased(const char* property, float duration, float delay = 0.0f);

// The program's window icon (IconPath) through the running application's resource manager; null
// without an application or when it cannot be read.
Orv::SSvgImage* LoadIcon();

// Every row of the table, in the table's order.
std::span<const Row> Rows();
// The row of a window class, or null when the class has none.
const Row* Find(const char* className);
const OpeningPose& PoseOf(Opening opening);

// Applies a class's row to window arguments (those of Orv::SAbstractWindow or a class derived from it):
// focusable first, then the row's base-style pieces, then its opening animation, so the animation's
// "non-init" state starts from a base style that carries them all. False, and the arguments unchanged,
// when the class has no row or the arguments are not a window's.
bool Apply(const char* className, Orv::SAbstractConstructArgs& args);
// The pieces one by one, for hooks that take a row's pieces in their own order.
void ApplyRow(const Row& row, Orv::SAbstractConstructArgs& args);
void ApplyOpening(Opening opening, Orv::SAbstractConstructArgs& args);

} // namespace WindowLook
} // namespace Qvk
