#pragma once

#include "orvgui/style/SBorder_Style.h"

#include <cstdint>

namespace Orv {

// Style of button boxes: a transparent background and border, no border width.
class SButtonBox_Style : public SBorder_Style {
    ORV_REFLECT_BODY(SButtonBox_Style);

public:
    SButtonBox_Style();
    // Copies every member, the owner widget and the property marks included.
    SButtonBox_Style(const SButtonBox_Style& other);
    SButtonBox_Style& operator=(const SButtonBox_Style& other);
    ~SButtonBox_Style() override;

    // Per property: the fluent setter (marks the property with `modified`, stores, returns the style),
    // the plain setter (pins the property, ends its transition, stores, invalidates the owner) and the getter.

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;
};

} // namespace Orv
