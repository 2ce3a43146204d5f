#pragma once

#include "orvgui/controls/SStackBox.h"

namespace Orv {

// A stack box laid out top to bottom.
class SVerticalBox : public SStackBox {
    ORV_REFLECT_BODY(SVerticalBox);

public:
    SVerticalBox();
    // Default stack-box arguments, vertical.
    static ConstructArgs MakeConstructArgs();
    ~SVerticalBox() override;

    SAbstractConstructArgs* newConstructArgs() override;
};

} // namespace Orv
