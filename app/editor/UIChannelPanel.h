#pragma once

#include "orvgui/widget/SBox.h"

namespace Qvk {

class UIProjectEditor;

// The channel panel: the mixer's channel strips and effect chains. For now a framed placeholder that shows its class
// name at its place in the editor. GUI thread only.
class UIChannelPanel : public Orv::SBox {
    ORV_REFLECT_BODY(UIChannelPanel);

public:
    class ConstructArgs;

    UIChannelPanel();
    ~UIChannelPanel() override;
    static ConstructArgs MakeConstructArgs();

    UIProjectEditor* getEditor() const { return m_editor; }
    // Rebuilds the channel strips from the project's channels; counts the calls.
    void refresh();
    int getRefreshCount() const { return m_refresh_count; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;

private:
    UIProjectEditor* m_editor = nullptr; // the editor that owns this panel's tree
    int m_refresh_count = 0;
};

class UIChannelPanel::ConstructArgs : public Orv::SBox::ConstructArgs {
public:
    ConstructArgs();

    UIProjectEditor* editor = nullptr;
};

} // namespace Qvk
