#pragma once

#include "orvgui/style/SAbstractSpinBox_Style.h"

#include <cstdint>

namespace Orv {

// Style of double spin boxes; the spin-box base's defaults.
class SDoubleSpinBox_Style : public SAbstractSpinBox_Style {
    ORV_REFLECT_BODY(SDoubleSpinBox_Style);

public:
    SDoubleSpinBox_Style();
    // Copies every member, the owner widget and the property marks included.
    SDoubleSpinBox_Style(const SDoubleSpinBox_Style& other);
    SDoubleSpinBox_Style& operator=(const SDoubleSpinBox_Style& other);
    ~SDoubleSpinBox_Style() override;

    // Per property: the fluent setter (marks the property with `modified`, stores, returns the style),
    // the plain setter (pins the property, ends its transition, stores, invalidates the owner) and the getter.

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;
};

} // namespace Orv
