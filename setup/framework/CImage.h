#pragma once

#include "setup/framework/CCanvas.h"
#include "setup/framework/CWidget.h"

#include <memory>

namespace Setup {

// A picture drawn at its natural size, centred in the widget. Images never take the hover, so clicks on
// them reach the drag region.
class CImage : public CWidget {
public:
    CImage() { acceptsMouse = false; }
    void Paint(CCanvas& canvas) override;
    // Decodes embedded PNG bytes; whether they were a picture.
    bool LoadPng(const unsigned char* data, std::size_t size);

    std::unique_ptr<CImageData> image;
};

} // namespace Setup
