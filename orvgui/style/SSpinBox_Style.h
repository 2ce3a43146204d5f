#pragma once

#include "orvgui/style/SAbstractSpinBox_Style.h"

#include <cstdint>

namespace Orv {

// Style of integer spin boxes; the spin-box base's defaults.
class SSpinBox_Style : public SAbstractSpinBox_Style {
    ORV_REFLECT_BODY(SSpinBox_Style);

public:
    SSpinBox_Style();
    // Copies every member, the owner widget and the property marks included.
    SSpinBox_Style(const SSpinBox_Style& other);
    SSpinBox_Style& operator=(const SSpinBox_Style& other);
    ~SSpinBox_Style() override;

    // Per property: the fluent setter (marks the property with `modified`, stores, returns the style),
    // the plain setter (pins the property, ends its transition, stores, invalidates the owner) and the getter.

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;
};

} // namespace Orv
