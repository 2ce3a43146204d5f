#pragma once

#include "orvgui/widget/SControlWidget.h"

namespace Qvk {

class UIProjectEditor;

// The track panel: the project's tracks as a column of rows. For now a framed placeholder that shows its class name at
// its place in the editor. GUI thread only.
class UITrackPanel : public Orv::SControlWidget {
    ORV_REFLECT_BODY(UITrackPanel);

public:
    class ConstructArgs;

    UITrackPanel();
    ~UITrackPanel() override;
    static ConstructArgs MakeConstructArgs();

    UIProjectEditor* getEditor() const { return m_editor; }
    // Rebuilds the track rows from the project's tracks; counts the calls.
    void rebuildTracks();
    int getRebuildCount() const { return m_rebuild_count; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;

private:
    UIProjectEditor* m_editor = nullptr; // the editor that owns this panel's tree
    int m_rebuild_count = 0;
};

class UITrackPanel::ConstructArgs : public Orv::SControlWidget::ConstructArgs {
public:
    ConstructArgs();

    UIProjectEditor* editor = nullptr;
};

} // namespace Qvk
