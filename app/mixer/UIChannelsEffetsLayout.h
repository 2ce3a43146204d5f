#pragma once

#include "orvgui/widget/SWidget.h"

namespace Qvk {

// Lays out the mixer's two areas side by side: the channel area from the left and the effect area against
// the right edge when both fit; when they do not, the narrower area keeps its width and the other takes
// the rest, but never less than half. Its first child is the channel area, its second the effect area.
// GUI thread only.
class UIChannelsEffetsLayout : public Orv::SWidget {
    ORV_REFLECT_BODY(UIChannelsEffetsLayout);

public:
    UIChannelsEffetsLayout();
    ~UIChannelsEffetsLayout() override;
    static ConstructArgs MakeConstructArgs();

    // The places of the two areas in a layout of width `w` for their desired widths `a` (channel area)
    // and `b` (effect area): x and width of each.
    struct Placement {
        float channelX = 0.0f, channelWidth = 0.0f;
        float effectX = 0.0f, effectWidth = 0.0f;
    };
    static Placement Place(float w, float a, float b);

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onArrange(Orv::SArray<Orv::SWidget*>& children) override;
};

} // namespace Qvk
