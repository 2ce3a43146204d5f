#pragma once

#include "setup/framework/CWindow.h"
#include "setup/installer/CArchive.h"
#include "setup/installer/CFolderPicker.h"
#include "setup/installer/InstalledRecord.h"
#include "setup/installer/SetupResources.h"
#include "setup/installer/Version.h"

#include <memory>
#include <optional>
#include <string>

namespace Setup {
class CBorder;
class CButton;
class CCheckBox;
class CImage;
class CLabel;
class CPanel;
class CProgress;
class CTextEdit;
} // namespace Setup

namespace Setup::Installer {

class CEULAWindow;

// The installer's window: the logo page with the target folder, the licence box and the action button.
// The mode (install, repair, update, or refusal of a newer installation) is chosen once, at construction.
class CMainWindow : public CWindow {
public:
    explicit CMainWindow(const CSetupResources& resources);
    ~CMainWindow() override;

    void OnCreateUI() override;
    void OnTick() override;

    // False when the installer cannot go on (a newer installation, a damaged archive): the message was shown
    // and the application asked to quit.
    bool CanRun() const { return m_canRun; }
    CInstallMode Mode() const { return m_mode; }
    const std::optional<CInstalledRecord>& Installed() const { return m_installed; }
    const CArchive& Archive() const { return m_archive; }
    // The target folder: the installed location when there is one, else the typed path.
    std::string GetInstallPath() const;

    // Button handlers.
    void Browse();
    void Install();
    void OpenLicence();
    void Launch();

    // The page's pieces, for the install run and the tests.
    CLabel* PageTitle() const { return m_pageTitle; }
    CLabel* LocationLabel() const { return m_locationLabel; }
    CLabel* NoticeLabel() const { return m_noticeLabel; }
    CTextEdit* PathEdit() const { return m_pathEdit; }
    CButton* ActionButton() const { return m_actionButton; }
    CButton* BrowseButton() const { return m_browseButton; }
    CButton* CloseButton() const { return m_closeButton; }
    CCheckBox* LicenceBox() const { return m_licenceBox; }
    CEULAWindow* LicenceWindow() const { return m_licenceWindow.get(); }
    bool FolderPickerOpen() const { return m_folderPicker.Running(); }

private:
    CButton* MakeButton(CPanel* panel, const std::string& text, int x, int y, int width, int height);

    const CSetupResources m_resources;
    std::string m_installDirectory;
    std::optional<CInstalledRecord> m_installed;
    CInstallMode m_mode = CInstallMode::Install;
    CVersion m_ownVersion = OwnVersion();
    CArchive m_archive;
    bool m_canRun = true;
    CFolderPicker m_folderPicker;

    CButton* m_closeButton = nullptr;
    CImage* m_closeIcon = nullptr;
    CPanel* m_mainBottomPanel = nullptr;
    CPanel* m_progressPanel = nullptr;
    CPanel* m_finishPanel = nullptr;
    CTextEdit* m_pathEdit = nullptr;
    CProgress* m_progress = nullptr;
    CCheckBox* m_licenceBox = nullptr;
    CLabel* m_pageTitle = nullptr;
    CLabel* m_locationLabel = nullptr;
    CLabel* m_noticeLabel = nullptr;
    CButton* m_actionButton = nullptr;
    CButton* m_browseButton = nullptr;
    std::unique_ptr<CEULAWindow> m_licenceWindow;
};

// The installer program: checks, the window, the loop. Returns the process's exit status.
int InstallerMain(const CSetupResources& resources);

} // namespace Setup::Installer
