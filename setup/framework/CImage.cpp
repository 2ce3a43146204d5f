/*
 * Shows an optional decoded PNG centred in the widget and reports whether decoding succeeded.
 */
#include "setup/framework/CImage.h"

namespace Setup {

void CImage::Paint(CCanvas& canvas) {
    if (image != nullptr) {
        // A 32-pixel image in a 100-wide widget at x = 10 is drawn at 10 + 50 - 16 = 44.
        canvas.DrawImage(*image, x + width / 2 - image->width / 2, y + height / 2 - image->height / 2);
    }
}

bool CImage::LoadPng(const unsigned char* data, std::size_t size) {
    image = CImageData::FromPng(data, size);
    Invalidate();
    return image != nullptr;
}

} // namespace Setup
