#pragma once

#include "orvgui/widget/SBox.h"

namespace Qvk {

// The start panel: what the main window's content area shows while no project is open. GUI thread only.
class UIInitPanel : public Orv::SBox {
    ORV_REFLECT_BODY(UIInitPanel);

public:
    class ConstructArgs;

    UIInitPanel();
    ~UIInitPanel() override;
    static ConstructArgs MakeConstructArgs();

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
};

class UIInitPanel::ConstructArgs : public Orv::SBox::ConstructArgs {
public:
    // Fills the area it is put in.
    ConstructArgs();
};

} // namespace Qvk
