/*
 * Pure calculations behind a native window: which resize edge or corner a point hits on a
 * frameless resizable window, track and clamped sizes scaled from units to pixels, the outer pixel
 * rectangle, the maximize and minimize notifications that a size event produces, and the per-row
 * shapes of rounded windows and opaque areas. Nothing here touches a window or holds state between
 * calls except the SizeState the caller passes in.
 */
#include "orvapp/window/WindowProcRules.h"

#include <algorithm>
#include <cmath>

namespace Orv {

// Hit areas numbered 0 through 9 are returned as marked; Auto is worked out from the border only
// for a resizable window without a full native frame; every other case gives no answer.
std::optional<SAppWindow::HitArea> WindowProcRules::HitTest(SAppWindow::HitArea marked, const SWindowStyle& style,
                                                            float x, float y, const SRectF& client) {
    const int32_t value = static_cast<int32_t>(marked);
    if (value >= 0 && value <= 9) {
        return marked;
    }
    if (value != static_cast<int32_t>(SAppWindow::HitArea::Auto) || style.has_frame() || !style.resizable) {
        return std::nullopt;
    }
    return BorderHitTest(x, y, client);
}

// The inclusive edges catch what the strict corner tests let through: at x equal to client.left +
// b and y one unit below the top, the TopLeft test fails and Left matches.
SAppWindow::HitArea WindowProcRules::BorderHitTest(float x, float y, const SRectF& client) {
    using H = SAppWindow::HitArea;
    const float b = ResizeBorder;
    // Corners compare strictly, edges inclusively.
    if (x < client.left + b && y < client.top + b) {
        return H::TopLeft;
    }
    if (x > client.right - b && y < client.top + b) {
        return H::TopRight;
    }
    if (x < client.left + b && y > client.bottom - b) {
        return H::BottomLeft;
    }
    if (x > client.right - b && y > client.bottom - b) {
        return H::BottomRight;
    }
    if (x <= client.left + b) {
        return H::Left;
    }
    if (x >= client.right - b) {
        return H::Right;
    }
    if (y <= client.top + b) {
        return H::Top;
    }
    if (y >= client.bottom - b) {
        return H::Bottom;
    }
    return H::Client;
}

// Truncates toward zero, so 100 units at d = 1.5 give 150 pixels and 101 give 151.
SSize WindowProcRules::MinTrackSize(const SSizeF& minSize, float d) {
    return SSize(static_cast<int32_t>(minSize.width * d), static_cast<int32_t>(minSize.height * d));
}

// A zero maximum means none and stays 0; a set one is never below the minimum, so a maximum of 80
// units against a minimum of 100 at d = 1.5 gives 150, not 120.
SSize WindowProcRules::MaxTrackSize(const SSizeF& minSize, const SSizeF& maxSize, float d) {
    const SSize minimum = MinTrackSize(minSize, d);
    SSize maximum(0, 0);
    if (maxSize.width != 0.0f) {
        maximum.width = std::max(static_cast<int32_t>(maxSize.width * d), minimum.width);
    }
    if (maxSize.height != 0.0f) {
        maximum.height = std::max(static_cast<int32_t>(maxSize.height * d), minimum.height);
    }
    return maximum;
}

// The minimum is applied first and the maximum last, so the maximum wins a conflict: proposed 50,
// minimum 100, maximum 80 at d = 1 gives 80.
SSize WindowProcRules::ClampSize(const SSize& proposed, const SSizeF& minSize, const SSizeF& maxSize, float d) {
    float width = std::max(minSize.width * d, static_cast<float>(proposed.width));
    float height = std::max(minSize.height * d, static_cast<float>(proposed.height));
    int32_t w = static_cast<int32_t>(width);
    int32_t h = static_cast<int32_t>(height);
    if (maxSize.width != 0.0f) {
        w = static_cast<int32_t>(std::min(maxSize.width * d, static_cast<float>(w)));
    }
    if (maxSize.height != 0.0f) {
        h = static_cast<int32_t>(std::min(maxSize.height * d, static_cast<float>(h)));
    }
    return SSize(w, h);
}

// Rounds to nearest with halves away from zero: 10.5 gives 11, -10.5 gives -11.
int32_t WindowProcRules::ToPixels(float units, float d) {
    return static_cast<int32_t>(std::lround(units * d));
}

// Each of the four values is rounded on its own, so the outer width is not always the sum of
// separately rounded parts.
SRect WindowProcRules::OuterPixelRect(const SVec2& position, const SSizeF& size, const SRectF& border, float d) {
    return SRect(ToPixels(position.x - border.left, d), ToPixels(position.y - border.top, d),
                 ToPixels(border.left + border.right + size.width, d),
                 ToPixels(border.top + border.bottom + size.height, d));
}

// Calls left unset keep SizeCalls' defaults. Minimize from maximized leaves maximized set; the
// next Maximized then reports only leaving the minimized state, and a Restored after that reports
// leaving maximized and clears both flags.
WindowProcRules::SizeCalls WindowProcRules::ApplySizeEvent(SizeState& state, SizeEvent event) {
    SizeCalls calls;
    switch (event) {
    case SizeEvent::Maximized:
        state.maximized = true;
        // Back from the taskbar into the maximized state: the minimized flag stays set.
        if (state.minimized) {
            calls.minimize = false;
        } else {
            calls.maximize = true;
        }
        break;
    case SizeEvent::Minimized:
        state.minimized = true;
        calls.minimize = true;
        break;
    case SizeEvent::Restored:
        if (state.maximized) {
            calls.maximize = false;
        } else if (state.minimized) {
            calls.minimize = false;
        }
        state.maximized = false;
        state.minimized = false;
        break;
    }
    return calls;
}

// One inset per row from each side, 0 for rows between the rounded ends; empty for a zero corner
// or size. The ellipse spans a region one pixel larger than the window, so top and bottom differ:
// with corner 4 and height 10, row 0 gets 1 and row 9 gets 0.
std::vector<int32_t> WindowProcRules::RoundedRegionInsets(int32_t width, int32_t height, int32_t corner) {
    if (corner <= 0 || width <= 0 || height <= 0) {
        return {};
    }
    const int32_t regionHeight = height + 1;
    const int32_t regionWidth = width + 1;
    // An ellipse larger than the rectangle is as large as the rectangle, as with GDI's round rectangles.
    const double rx = std::min(corner, regionWidth) / 2.0;
    const double ry = std::min(corner, regionHeight) / 2.0;
    std::vector<int32_t> insets(static_cast<size_t>(height), 0);
    for (int32_t y = 0; y < height; ++y) {
        const double centre = y + 0.5;
        double dy = 0.0;
        if (centre < ry) {
            dy = ry - centre;
        } else if (regionHeight - centre < ry) {
            dy = ry - (regionHeight - centre);
        } else {
            continue;
        }
        const double dx = rx - rx * std::sqrt(std::max(0.0, 1.0 - (dy * dy) / (ry * ry)));
        insets[static_cast<size_t>(y)] = static_cast<int32_t>(std::lround(dx));
    }
    return insets;
}

// Radii are held between 0 and half the shorter side; each row's span ends one past its last
// pixel, and rows the corners close entirely are left out. With radius 4, row 0 reaches in about
// 2.06, so its span starts two pixels in.
std::vector<WindowProcRules::ShapeSpan> WindowProcRules::OpaqueAreaSpans(const SOpaqueArea& area) {
    const SRect& r = area.rect;
    const int32_t width = r.right - r.left;
    const int32_t height = r.bottom - r.top;
    if (width <= 0 || height <= 0) {
        return {};
    }
    const double most = std::min(width, height) / 2.0;
    const auto held = [most](float radius) { return std::clamp(static_cast<double>(radius), 0.0, most); };
    const double topLeft = held(area.top_left);
    const double topRight = held(area.top_right);
    const double bottomLeft = held(area.bottom_left);
    const double bottomRight = held(area.bottom_right);
    // How far the round of a corner of radius `radius` reaches in at a row whose centre lies `dy` pixels
    // inside the corner's horizontal edge.
    const auto reach = [](double radius, double dy) {
        if (dy >= radius) {
            return 0.0;
        }
        const double off = radius - dy;
        return radius - std::sqrt(std::max(0.0, radius * radius - off * off));
    };
    std::vector<ShapeSpan> spans;
    spans.reserve(static_cast<size_t>(height));
    for (int32_t row = 0; row < height; ++row) {
        const double fromTop = row + 0.5;
        const double fromBottom = height - fromTop;
        const double leftIn = std::max(reach(topLeft, fromTop), reach(bottomLeft, fromBottom));
        const double rightIn = std::max(reach(topRight, fromTop), reach(bottomRight, fromBottom));
        // A pixel is in when its centre x + 0.5 lies at or past the curve.
        const int32_t left = r.left + static_cast<int32_t>(std::ceil(leftIn - 0.5));
        const int32_t right = r.right - static_cast<int32_t>(std::ceil(rightIn - 0.5));
        if (right > left) {
            spans.push_back(ShapeSpan{r.top + row, left, right});
        }
    }
    return spans;
}

} // namespace Orv
