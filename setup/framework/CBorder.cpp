/*
 * Paints the border widget as one solid rectangle over its bounds.
 */
#include "setup/framework/CBorder.h"

#include "setup/framework/CCanvas.h"

namespace Setup {

void CBorder::Paint(CCanvas& canvas) {
    canvas.FillRect(x, y, width, height, color);
}

} // namespace Setup
