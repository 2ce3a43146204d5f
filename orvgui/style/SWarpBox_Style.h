#pragma once

#include "orvgui/style/SWidget_Style.h"

#include <cstdint>

namespace Orv {

// Style of wrapping boxes; no properties of its own.
class SWarpBox_Style : public SWidget_Style {
    ORV_REFLECT_BODY(SWarpBox_Style);

public:
    SWarpBox_Style();
    // Copies every member, the owner widget and the property marks included.
    SWarpBox_Style(const SWarpBox_Style& other);
    SWarpBox_Style& operator=(const SWarpBox_Style& other);
    ~SWarpBox_Style() override;

    // Per property: the fluent setter (marks the property with `modified`, stores, returns the style),
    // the plain setter (pins the property, ends its transition, stores, invalidates the owner) and the getter.

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;
};

} // namespace Orv
