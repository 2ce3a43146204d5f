#pragma once

#include "orvgui/style/SButtonBox_Style.h"

#include <cstdint>

namespace Orv {

// Style of menu rows; the button box's defaults.
class SMenuButton_Style : public SButtonBox_Style {
    ORV_REFLECT_BODY(SMenuButton_Style);

public:
    SMenuButton_Style();
    // Copies every member, the owner widget and the property marks included.
    SMenuButton_Style(const SMenuButton_Style& other);
    SMenuButton_Style& operator=(const SMenuButton_Style& other);
    ~SMenuButton_Style() override;

    // Per property: the fluent setter (marks the property with `modified`, stores, returns the style),
    // the plain setter (pins the property, ends its transition, stores, invalidates the owner) and the getter.

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;
};

} // namespace Orv
