#pragma once

#include "orvgui/style/SWindow_Style.h"

#include <cstdint>

namespace Orv {

// Style of pop-up windows: auto-sized, no title bar, smaller corner radii, no minimum size.
class SPopupWindow_Style : public SWindow_Style {
    ORV_REFLECT_BODY(SPopupWindow_Style);

public:
    SPopupWindow_Style();
    // Copies every member, the owner widget and the property marks included.
    SPopupWindow_Style(const SPopupWindow_Style& other);
    SPopupWindow_Style& operator=(const SPopupWindow_Style& other);
    ~SPopupWindow_Style() override;

    // Per property: the fluent setter (marks the property with `modified`, stores, returns the style),
    // the plain setter (pins the property, ends its transition, stores, invalidates the owner) and the getter.

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;
};

} // namespace Orv
