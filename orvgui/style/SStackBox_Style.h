#pragma once

#include "orvgui/style/SWidget_Style.h"

#include <cstdint>

namespace Orv {

// Style of stack boxes; no properties of its own.
class SStackBox_Style : public SWidget_Style {
    ORV_REFLECT_BODY(SStackBox_Style);

public:
    SStackBox_Style();
    // Copies every member, the owner widget and the property marks included.
    SStackBox_Style(const SStackBox_Style& other);
    SStackBox_Style& operator=(const SStackBox_Style& other);
    ~SStackBox_Style() override;

    // Per property: the fluent setter (marks the property with `modified`, stores, returns the style),
    // the plain setter (pins the property, ends its transition, stores, invalidates the owner) and the getter.

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;
};

} // namespace Orv
