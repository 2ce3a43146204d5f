#pragma once

#include "orvgui/style/SWidget_Style.h"

#include <cstdint>

namespace Orv {

// Style of boxes; no properties of its own.
class SBox_Style : public SWidget_Style {
    ORV_REFLECT_BODY(SBox_Style);

public:
    SBox_Style();
    // Copies every member, the owner widget and the property marks included.
    SBox_Style(const SBox_Style& other);
    SBox_Style& operator=(const SBox_Style& other);
    ~SBox_Style() override;

    // Per property: the fluent setter (marks the property with `modified`, stores, returns the style),
    // the plain setter (pins the property, ends its transition, stores, invalidates the owner) and the getter.

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;
};

} // namespace Orv
