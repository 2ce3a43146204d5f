#pragma once

#include "orvgui/style/SBorder_Style.h"

namespace Orv {

// Style of scroll bars: a thin, fully rounded, translucent track, 6 units thick, without padding or border.
class SScrollBar_Style : public SBorder_Style {
    ORV_REFLECT_BODY(SScrollBar_Style);

public:
    SScrollBar_Style();
    // Copies every member, the owner widget and the property marks included.
    SScrollBar_Style(const SScrollBar_Style& other);
    SScrollBar_Style& operator=(const SScrollBar_Style& other);
    ~SScrollBar_Style() override;

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;
};

} // namespace Orv
