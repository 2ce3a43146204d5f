#pragma once

#include "orvgui/widget/SControlWidget.h"

namespace Qvk {

class UIProjectEditor;

// The MIDI panel: the piano roll with its tools, grid and status controls. For now a framed placeholder that shows its
// class name at its place in the editor. GUI thread only.
class UIMidiPanel : public Orv::SControlWidget {
    ORV_REFLECT_BODY(UIMidiPanel);

public:
    class ConstructArgs;

    UIMidiPanel();
    ~UIMidiPanel() override;
    static ConstructArgs MakeConstructArgs();

    UIProjectEditor* getEditor() const { return m_editor; }
    // Refreshes the auto-follow button after `autoFollow` was set from outside.
    void updateAutoFollowButton();

    // The view keeps the play line in sight while playing.
    bool autoFollow = false;

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;

private:
    UIProjectEditor* m_editor = nullptr; // the editor that owns this panel's tree
};

class UIMidiPanel::ConstructArgs : public Orv::SControlWidget::ConstructArgs {
public:
    ConstructArgs();

    UIProjectEditor* editor = nullptr;
};

} // namespace Qvk
