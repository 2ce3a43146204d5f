#pragma once

#include "orvgui/controls/SPopupWindow.h"
#include "orvgui/xml/SWidgetRef.h"

namespace Orv {
class SButtonBox;
class SSvgIcon;
} // namespace Orv

namespace Qvk {

class UIInitPanel;

// The start panel's drop-down "open" menu: the file dialog ("我的工程"), the example projects ("示例工程") and
// the auto-saved projects ("自动备份"). The last two carry a badge until the user has used them once, which
// the usage record keeps. Made anew for each pop-up; it closes by the pop-up rules and once an entry has done
// its work. GUI thread only.
class UIOpenMenu : public Orv::SPopupWindow {
    ORV_REFLECT_BODY(UIOpenMenu);

public:
    class ConstructArgs;

    // Usage-record keys: the entry has been used.
    static constexpr const char* AutoSaveKey = "init-panel-open-autosave";
    static constexpr const char* ExamplesKey = "init-panel-open-examples";

    UIOpenMenu();
    ~UIOpenMenu() override;
    // Default arguments: a default SPopupWindow_Style, not resizable.
    static ConstructArgs MakeConstructArgs();

    // The entries' click handlers: open the projects window in its mode, mark the entry's key as read,
    // collapse the entry's badge and let the owner panel refresh its own; then the menu closes.
    void openExamples();
    void openAutoSaved();
    // "我的工程": the open-project dialog for the main window, then the menu closes.
    void openMyProjects();

    Orv::SSvgIcon* getExamplesBadge() const { return m_examples_badge; }
    Orv::SSvgIcon* getAutoSavedBadge() const { return m_auto_saved_badge; }
    Orv::SButtonBox* getMyProjectsButton() const { return m_my_projects_button; }
    Orv::SButtonBox* getExamplesButton() const { return m_examples_button; }
    Orv::SButtonBox* getAutoSavedButton() const { return m_auto_saved_button; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;

private:
    // What both badge entries do after opening their window.
    void markUsed(const char* key, Orv::SSvgIcon* badge);
    // Closes the menu when it is still the open pop-up: the window an entry opened must not lie under it.
    void closeMenu();

    // The panel that popped the menu up; a project opened meanwhile takes it away.
    Orv::SWidgetRef<UIInitPanel> m_owner_panel;
    // Owned by the widget tree.
    Orv::SSvgIcon* m_auto_saved_badge = nullptr;
    Orv::SSvgIcon* m_examples_badge = nullptr;
    Orv::SButtonBox* m_my_projects_button = nullptr;
    Orv::SButtonBox* m_examples_button = nullptr;
    Orv::SButtonBox* m_auto_saved_button = nullptr;
};

class UIOpenMenu::ConstructArgs : public Orv::SPopupWindow::ConstructArgs {
public:
    UIInitPanel* ownerPanel = nullptr;
};

} // namespace Qvk
