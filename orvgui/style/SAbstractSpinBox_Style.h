#pragma once

#include "orvgui/style/SBorder_Style.h"

#include <cstdint>

namespace Orv {

// Style base of the spin boxes: the chart's spin-box colours, a thin border and padding.
class SAbstractSpinBox_Style : public SBorder_Style {
    ORV_REFLECT_BODY(SAbstractSpinBox_Style);

public:
    SAbstractSpinBox_Style();
    // Copies every member, the owner widget and the property marks included.
    SAbstractSpinBox_Style(const SAbstractSpinBox_Style& other);
    SAbstractSpinBox_Style& operator=(const SAbstractSpinBox_Style& other);
    ~SAbstractSpinBox_Style() override;

    // Per property: the fluent setter (marks the property with `modified`, stores, returns the style),
    // the plain setter (pins the property, ends its transition, stores, invalidates the owner) and the getter.

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;
};

} // namespace Orv
