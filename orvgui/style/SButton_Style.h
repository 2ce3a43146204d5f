#pragma once

#include "orvgui/style/SButtonBox_Style.h"

#include <cstdint>

namespace Orv {

// Style of buttons: the chart's button colours, rounded corners and padding.
class SButton_Style : public SButtonBox_Style {
    ORV_REFLECT_BODY(SButton_Style);

public:
    SButton_Style();
    // Copies every member, the owner widget and the property marks included.
    SButton_Style(const SButton_Style& other);
    SButton_Style& operator=(const SButton_Style& other);
    ~SButton_Style() override;

    // Per property: the fluent setter (marks the property with `modified`, stores, returns the style),
    // the plain setter (pins the property, ends its transition, stores, invalidates the owner) and the getter.

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;
};

} // namespace Orv
