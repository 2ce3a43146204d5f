#pragma once

#include "setup/framework/CWindow.h"
#include "setup/uninstaller/Removal.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace Setup {
class CPanel;
class CProgress;
class CButton;
} // namespace Setup

namespace Setup::Uninstaller {

// The uninstaller's window: the confirmation page, then the progress page while the files go.
// Construction finds the installation, reads files.list and checks that none of the files is in use.
class CMainWindow : public CWindow {
public:
    enum class CDeleteState { Idle, Deleting, Finished };

    CMainWindow();
    ~CMainWindow() override;

    void OnCreateUI() override;
    void OnTick() override;
    // Refused while deleting: a half-removed installation would be left without its record or Uninstall.
    bool CanClose() override { return m_deleteState != CDeleteState::Deleting; }

    // False when the uninstaller cannot go on (no installation, no files.list, a file in use): the message
    // was shown and the application asked to quit.
    bool CanRun() const { return m_canRun; }

    // Button handlers.
    void Confirm();
    void Cancel();

    CDeleteState DeleteState() const { return m_deleteState; }
    const std::vector<std::string>& FileList() const { return m_fileList; }
    CPanel* ConfirmPanel() const { return m_confirmPanel; }
    CPanel* ProgressPanel() const { return m_progressPanel; }
    CProgress* ProgressBar() const { return m_progress; }
    CButton* ConfirmButton() const { return m_confirmButton; }
    CButton* CancelButton() const { return m_cancelButton; }

private:
    bool ReadFileList();
    void RemoveInstallation();
    void DeleteWorker();

    std::string m_recordPath;
    CInstallRecordLists m_record;
    std::vector<std::string> m_fileList;
    bool m_canRun = true;
    CPanel* m_confirmPanel = nullptr;
    CPanel* m_progressPanel = nullptr;
    CProgress* m_progress = nullptr;
    CButton* m_confirmButton = nullptr;
    CButton* m_cancelButton = nullptr;
    int m_framesAtComplete = 0;
    CDeleteState m_deleteState = CDeleteState::Idle;
    std::atomic<int> m_deletedFiles{0};
    std::atomic<int> m_fileTotal{0};
    // Set once the files, the record and the empty folders are gone.
    std::atomic<bool> m_workerDone{false};
    std::thread m_worker;
};

// The uninstaller program: checks, the window, the loop. Returns the process's exit status.
int UninstallerMain();

} // namespace Setup::Uninstaller
