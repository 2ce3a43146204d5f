#pragma once

#include "orvcore/geometry/SSize.h"

namespace Qvk {

// A page size in whole millimetres (width, height); text form as Orv::SSize, e.g. "210,297".
class PaperSize : public Orv::SSize {
    ORV_REFLECT_BODY(PaperSize);

public:
    PaperSize() = default;
    PaperSize(int width_, int height_) : Orv::SSize(width_, height_) {}
    PaperSize(const PaperSize&) = default;
    PaperSize& operator=(const PaperSize&) = default;
    ~PaperSize() override = default;
};

} // namespace Qvk
