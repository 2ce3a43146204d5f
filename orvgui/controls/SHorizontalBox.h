#pragma once

#include "orvgui/controls/SStackBox.h"

namespace Orv {

// A stack box laid out left to right.
class SHorizontalBox : public SStackBox {
    ORV_REFLECT_BODY(SHorizontalBox);

public:
    SHorizontalBox();
    // Default stack-box arguments, horizontal.
    static ConstructArgs MakeConstructArgs();
    ~SHorizontalBox() override;

    SAbstractConstructArgs* newConstructArgs() override;
};

} // namespace Orv
