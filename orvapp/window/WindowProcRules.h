#pragma once

#include "orvapp/window/SAppWindow.h"
#include "orvapp/window/SWindowStyle.h"
#include "orvcore/geometry/SRect.h"
#include "orvcore/geometry/SRectF.h"
#include "orvcore/geometry/SSize.h"
#include "orvcore/geometry/SSizeF.h"
#include "orvcore/math/SVec2.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Orv {

// The rules by which a native window answers the window manager and turns its events into handler
// calls, as pure functions (no display needed to test them). d is SApplication::getDpi.
class WindowProcRules {
public:
    WindowProcRules() = delete;

    // Width of the resize border of a frameless resizable window, in pixels (not scaled).
    static constexpr float ResizeBorder = 8.0f;

    // The hit area under client pixel (x, y) of a window whose client rectangle is `client` (pixels):
    // a marked hit area wins; Auto on a window with a system frame or one that is not resizable is left
    // to the window manager (no value); otherwise the 8-pixel border rule, corners first.
    static std::optional<SAppWindow::HitArea> HitTest(SAppWindow::HitArea marked, const SWindowStyle& style, float x,
                                                      float y, const SRectF& client);
    // The border rule alone.
    static SAppWindow::HitArea BorderHitTest(float x, float y, const SRectF& client);

    // Smallest and largest client size in pixels for limits in units (a 0 side of the maximum: no limit,
    // given back as 0); a maximum below the minimum is raised to it.
    static SSize MinTrackSize(const SSizeF& minSize, float d);
    static SSize MaxTrackSize(const SSizeF& minSize, const SSizeF& maxSize, float d);
    // A proposed size in pixels clamped to the limits.
    static SSize ClampSize(const SSize& proposed, const SSizeF& minSize, const SSizeF& maxSize, float d);

    // Pixels to units and back. Outer window rectangles round halves away from zero.
    static SVec2 ToUnits(float xPixels, float yPixels, float d) { return SVec2(xPixels / d, yPixels / d); }
    static int32_t ToPixels(float units, float d);
    // The outer rectangle in pixels (x, y, width, height as left, top, right, bottom fields) of a window
    // whose client corner is `position` and client size `size` (units), with frame `border` (units).
    static SRect OuterPixelRect(const SVec2& position, const SSizeF& size, const SRectF& border, float d);

    // The rounded window region of a window `width` x `height` pixels with corner ellipses of `corner` x
    // `corner` pixels: a rounded rectangle from (0, 0) to (width + 1, height + 1), one span per pixel row,
    // row y covering x in [insets[y], width + 1 - insets[y]). Empty when corner is 0 (no region).
    static std::vector<int32_t> RoundedRegionInsets(int32_t width, int32_t height, int32_t corner);

    // One pixel row of a window shape: x in [left, right) of row y.
    struct ShapeSpan {
        int32_t y = 0;
        int32_t left = 0;
        int32_t right = 0;
        bool operator==(const ShapeSpan& o) const { return y == o.y && left == o.left && right == o.right; }
    };
    // The pixels of `area` whose centres lie inside its rounded rectangle, one span per row from top to
    // bottom (rows with nothing left out). Each radius is held to half the shorter side; a negative one is 0.
    static std::vector<ShapeSpan> OpaqueAreaSpans(const SOpaqueArea& area);

    // Size-state changes of the window, as the handler hears them.
    enum class SizeEvent { Maximized, Minimized, Restored };
    struct SizeState {
        bool maximized = false;
        bool minimized = false;
    };
    struct SizeCalls {
        std::optional<bool> maximize; // onMaximize(value)
        std::optional<bool> minimize; // onMinimize(value)
    };
    static SizeCalls ApplySizeEvent(SizeState& state, SizeEvent event);
};

} // namespace Orv
