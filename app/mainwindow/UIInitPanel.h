#pragma once

#include "orvcore/string/U8String.h"
#include "orvgui/widget/SBox.h"

#include <cstdint>

namespace Orv {
class SButtonBox;
class SControlWidget;
class SSvgIcon;
class STextEditBox;
class SVerticalBox;
struct SPointerEvent;
} // namespace Orv

namespace Qvk {

class Version;

// The start panel: what the main window's work area shows while no project is open. Two tiles (new
// project; open, with the drop-down open menu), the recent projects (a double click opens one), the
// versions, the web-site and update-log links and the notice line. Built anew, with the recent list read
// afresh, each time no project is open. GUI thread only.
class UIInitPanel : public Orv::SBox {
    ORV_REFLECT_BODY(UIInitPanel);

public:
    class ConstructArgs;

    // Two clicks on the same recent entry less than this apart are a double click.
    static constexpr int64_t DoubleClickMicroseconds = 200000;

    UIInitPanel();
    ~UIInitPanel() override;
    static ConstructArgs MakeConstructArgs();

    // The drop-down button's click: pops the open menu up flush under the button, as wide as it.
    void popupOpenMenu(const Orv::SPointerEvent& event);
    // Collapses the open tile's badge once both open-menu entries have been used.
    void refreshOpenBadge();
    // A click on a recent entry (its widget id is the path).
    void onRecentEntryClick(const Orv::SPointerEvent& event);
    // The double-click rule at time `now` (microseconds): a second click on the same path less than
    // DoubleClickMicroseconds after the first makes it the path to open on the next tick, and the pair is
    // used up (a third quick click starts a new pair).
    void recentEntryClicked(const Orv::U8String& path, int64_t now);
    // Empties the stored recent list and the panel's entries.
    void clearHistory();

    // "Quavertonwick  |  当前版本：<own>  |  最新版本：<latest>  |", where a latest version of 0.0.0 reads
    // "Error". `asked`: whether the launch check went to a service at all; without one there is no latest
    // version to show, and its field is left out.
    static Orv::U8String VersionLine(const Version& own, const Version& latest, bool asked);

    // The path a double click chose, opened on the next tick; "" when none.
    const Orv::U8String& getPendingOpenPath() const { return m_pending_open_path; }
    Orv::SControlWidget* getOwnerWindow() const { return m_owner_window; }
    // Parts of the panel (owned by its tree).
    Orv::SVerticalBox* getRecentList() const { return m_recent_list; }
    Orv::SSvgIcon* getOpenBadge() const { return m_open_badge; }
    Orv::STextEditBox* getVersionLine() const { return m_version_line; }
    Orv::SButtonBox* getNewTile() const { return m_new_tile; }
    Orv::SButtonBox* getOpenTileButton() const { return m_open_tile_button; }
    Orv::SButtonBox* getDropDownButton() const { return m_drop_down_button; }
    Orv::SButtonBox* getClearHistoryButton() const { return m_clear_history_button; }
    Orv::SButtonBox* getWebSiteLink() const { return m_web_site_link; }
    Orv::SButtonBox* getUpdateLogLink() const { return m_update_log_link; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    // Opens the project a double click chose; never from inside the click handler.
    void onTick(float seconds) override;

private:
    Orv::SWidget* buildTiles();
    Orv::SWidget* buildRecentSection();
    Orv::SWidget* buildFooter();
    void fillRecentList();

    Orv::SControlWidget* m_owner_window = nullptr; // the main window holding the panel
    Orv::U8String m_pending_open_path;
    int64_t m_last_click_time = 0;   // microseconds of the last single click on a recent entry
    Orv::U8String m_last_click_path; // and the entry it was on
    // Owned by the widget tree.
    Orv::SVerticalBox* m_recent_list = nullptr;
    Orv::SSvgIcon* m_open_badge = nullptr;
    Orv::STextEditBox* m_version_line = nullptr;
    Orv::SButtonBox* m_new_tile = nullptr;
    Orv::SButtonBox* m_open_tile_button = nullptr;
    Orv::SButtonBox* m_drop_down_button = nullptr;
    Orv::SButtonBox* m_clear_history_button = nullptr;
    Orv::SButtonBox* m_web_site_link = nullptr;
    Orv::SButtonBox* m_update_log_link = nullptr;
};

class UIInitPanel::ConstructArgs : public Orv::SBox::ConstructArgs {
public:
    // Fills the area it is put in.
    ConstructArgs();

    Orv::SControlWidget* ownerWindow = nullptr;
};

} // namespace Qvk
