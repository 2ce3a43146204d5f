#pragma once

#include "orvgui/controls/SWindow.h"
#include "orvgui/xml/SWidgetRef.h"

#include <cstdint>

namespace Qvk {

class Channel;
class UIChannel;

// The settings window of one channel, opened from its strip's settings button. It keeps the strip weakly
// and the channel by id, so a strip rebuilt or a channel deleted meanwhile is never reached: its timbre
// button then does nothing. Closing it destroys it. GUI thread only.
class UIChannelSettingWindow : public Orv::SWindow {
    ORV_REFLECT_BODY(UIChannelSettingWindow);

public:
    class ConstructArgs;

    UIChannelSettingWindow();
    ~UIChannelSettingWindow() override;
    // Default arguments: focusable, the chart's window background, no maximise or minimise box, the icon.
    static ConstructArgs MakeConstructArgs();

    // The strip that opened the window while it lives, else null.
    UIChannel* getChannelUI() const;
    // The channel while it is in the open project, else null.
    Channel* getChannel() const;
    uint32_t getChannelId() const { return m_channel_id; }
    // What the timbre button does: opens the timbre chooser through the strip, while both live.
    void openTimbreChooser();

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onCloseButtonClick() override;

private:
    Orv::SWidgetRef<UIChannel> m_channel_ui;
    uint32_t m_channel_id = 0xFFFFFFFFu; // none
};

class UIChannelSettingWindow::ConstructArgs : public Orv::SWindow::ConstructArgs {
public:
    void construct() override;

    UIChannel* channelUI = nullptr; // the strip that opens the window
    Channel* channel = nullptr;     // its channel
};

} // namespace Qvk
