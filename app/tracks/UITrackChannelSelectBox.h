#pragma once

#include "orvgui/controls/SComboBox.h"

namespace Qvk {

// The channel tab's drop-down of a track row: "None" (value "-1") and one "通道 n" per channel of the open
// project (value: the channel's id in decimal). The options are made again on every press, so the list
// always shows the project's channels of that moment. GUI thread only.
class UITrackChannelSelectBox : public Orv::SComboBox {
    ORV_REFLECT_BODY(UITrackChannelSelectBox);

public:
    UITrackChannelSelectBox();
    ~UITrackChannelSelectBox() override;

    // Rebuilds the options from the open project's channels (only "None" without a project); none is
    // selected afterwards until setSelectedId.
    void refillOptions();
    // Selects the option of channel id `channelId`; none (an empty label) when no option has it.
    void selectChannel(int32_t channelId);

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    Orv::SEventReply onMouseDown(const Orv::SPointerEvent& event) override;
};

} // namespace Qvk
