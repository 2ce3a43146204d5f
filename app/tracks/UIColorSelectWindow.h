#pragma once

#include "orvgui/controls/SPopupWindow.h"
#include "orvgui/xml/SWidgetRef.h"

#include <cstdint>

namespace Orv {
class SButtonBox;
}

namespace Qvk {

class UITrack;

// The track colour pop-up of a track row: sixteen swatches of the chart's "TrackColors.Color_1" to
// "TrackColors.Color_16". A click on swatch k sets the row's track to colour k as one undoable command and
// closes the pop-up. It reaches its row only while the row is alive (a rebuilt track list destroys rows);
// closing tells the row, which shows its colour button only while the pointer is over it. GUI thread only.
class UIColorSelectWindow : public Orv::SPopupWindow {
    ORV_REFLECT_BODY(UIColorSelectWindow);

public:
    class ConstructArgs;
    static constexpr int SwatchCount = 16;

    UIColorSelectWindow();
    ~UIColorSelectWindow() override;
    static ConstructArgs MakeConstructArgs();

    // The row that opened the window, or null when it has gone.
    UITrack* getOwnerRow() const;
    Orv::SButtonBox* getSwatch(int index) const { return m_swatches[index]; }
    // The row goes: the window reaches it no more.
    void forgetOwnerRow() { m_owner_row = nullptr; }
    // What a click on swatch `index` does.
    void pick(int index);

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onDestruct() override;

private:
    Orv::SWidgetRef<UITrack> m_owner_row;
    Orv::SButtonBox* m_swatches[SwatchCount] = {}; // owned by the tree
};

class UIColorSelectWindow::ConstructArgs : public Orv::SPopupWindow::ConstructArgs {
public:
    // Not resizable, frame 0, background margin (4, 0, 4, 4).
    void construct() override;

    UITrack* ownerRow = nullptr;
};

} // namespace Qvk
