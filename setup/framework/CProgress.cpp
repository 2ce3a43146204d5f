/*
 * Paints the track, then the bar at value times the width: 200 × 0.25 = 50 pixels.
 */
#include "setup/framework/CProgress.h"

#include "setup/framework/CCanvas.h"

namespace Setup {

void CProgress::Paint(CCanvas& canvas) {
    canvas.FillRect(x, y, width, height, trackColor);
    canvas.FillRect(x, y, static_cast<int>(static_cast<float>(width) * value), height, barColor);
}

} // namespace Setup
