#pragma once

#include "orvcore/reflect/SDynamicValueObject.h"
#include "orvcore/reflect/SReflectBody.h"

#include <cstdint>

namespace Orv {

// Size of a border's background image: per axis a size in pixels (0 or more) or one of the codes of Size.
// Text form: "Contain", "Cover", or the width and height joined by "," (codes by name).
class SBackgroundSize : public SDynamicValueObject {
    ORV_REFLECT_BODY(SBackgroundSize);

public:
    enum Size : int32_t { Auto = -1, Fill = -2, Contain = -3, Cover = -4 };

    SBackgroundSize() = default;
    SBackgroundSize(int32_t both) : width(both), height(both) {}
    SBackgroundSize(int32_t width_, int32_t height_) : width(width_), height(height_) {}
    SBackgroundSize(const SBackgroundSize&) = default;
    SBackgroundSize& operator=(const SBackgroundSize&) = default;
    ~SBackgroundSize() override = default;

    bool operator==(const SBackgroundSize& o) const { return width == o.width && height == o.height; }
    bool operator!=(const SBackgroundSize& o) const { return !(*this == o); }

    U8String toString() const override;
    // One value sets both members, two or more set width and height; no value or a syntax error gives
    // false and keeps the value.
    bool fromString(const U8String& text) override;

    int32_t width = Auto;
    int32_t height = Auto;
};

} // namespace Orv
