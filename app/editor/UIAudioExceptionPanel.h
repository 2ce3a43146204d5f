#pragma once

#include "orvgui/widget/SBox.h"

namespace Qvk {

// The notice over the editor while the sound device does not work: "音频设备异常！" with a button that opens
// the device again and one that opens the preferences. The editor shows and collapses it. GUI thread only.
class UIAudioExceptionPanel : public Orv::SBox {
    ORV_REFLECT_BODY(UIAudioExceptionPanel);

public:
    class ConstructArgs;

    UIAudioExceptionPanel();
    ~UIAudioExceptionPanel() override;
    static ConstructArgs MakeConstructArgs();

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
};

class UIAudioExceptionPanel::ConstructArgs : public Orv::SBox::ConstructArgs {
public:
    ConstructArgs();
};

} // namespace Qvk
