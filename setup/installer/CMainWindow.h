#pragma once

#include "setup/framework/CWindow.h"
#include "setup/installer/CArchive.h"
#include "setup/installer/CFolderPicker.h"
#include "setup/installer/InstallFiles.h"
#include "setup/installer/InstalledRecord.h"
#include "setup/installer/SetupResources.h"
#include "setup/installer/Version.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
    // Refused while the files are being unpacked: a half-written installation would be left behind.
    bool CanClose() override { return m_unpackState != CUnpackState::Unpacking; }

    enum class CUnpackState { Idle, Unpacking, Finished };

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

    CUnpackState UnpackState() const { return m_unpackState; }
    const std::string& InstallDirectory() const { return m_installDirectory; }

    // The room on a target folder's file system (statvfs of it or its nearest existing parent); tests
    // replace it.
    std::function<std::optional<CFreeSpace>(const std::string&)> freeSpaceProbe;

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
    CProgress* ProgressBar() const { return m_progress; }
    CPanel* ProgressPanel() const { return m_progressPanel; }
    CPanel* FinishPanel() const { return m_finishPanel; }
    bool FolderPickerOpen() const { return m_folderPicker.Running(); }

private:
    // In-use check, the entries' folders, the worker's start. False after a message.
    bool PrepareUnpack();
    void UnpackWorker();
    void FinishInstall();
    // A run that failed part way: removes the files it made where none was before and the folders it made,
    // then says so (for a repair or update, also that the earlier record still serves the uninstaller).
    void FailInstall(const std::string& cause);
    CButton* MakeButton(CPanel* panel, const std::string& text, int x, int y, int width, int height);

    const CSetupResources m_resources;
    std::string m_installDirectory;
    std::optional<CInstalledRecord> m_installed;
    CInstallMode m_mode = CInstallMode::Install;
    CVersion m_ownVersion = OwnVersion();
    CArchive m_archive;
    bool m_canRun = true;
    CFolderPicker m_folderPicker;
    CUnpackState m_unpackState = CUnpackState::Idle;
    std::atomic<int> m_extractedEntries{0};
    std::atomic<int> m_entryTotal{0};
    // Set by the worker once it has stopped; m_failedEntry is the entry it could not write (-1: none).
    std::atomic<bool> m_workerDone{false};
    std::atomic<int> m_failedEntry{-1};
    // Per entry: whether its target existed before this run, and whether this run put its file in place
    // (written by the worker, read after it was joined).
    std::vector<char> m_existedBefore;
    std::vector<char> m_written;
    int m_framesAtComplete = 0;
    // Folders this run made (the install folder's chain, the entries' folders): the install record lists
    // them, so that the uninstaller removes them and only them.
    std::vector<std::string> m_createdFolders;
    // Joined once the bar is full (and on destruction): it ends by itself after the last entry.
    std::thread m_worker;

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
