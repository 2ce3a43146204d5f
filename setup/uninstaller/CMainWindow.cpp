/*
 * Runs the uninstaller's window. Construction reads the install record and files.list, and refuses
 * to go on when a listed file is in use. Confirm swaps the confirmation page for the progress
 * page, then removes the registration and the settings file on the UI thread. After that, a worker
 * thread deletes the listed files, the record and the empty created folders. OnTick eases the bar
 * toward the worker's count, which both sides share through atomics, and quits after the closing
 * message. The destructor joins a worker that is still joinable.
 */
#include "setup/uninstaller/CMainWindow.h"

#include "setup/framework/CApplication.h"
#include "setup/framework/CButton.h"
#include "setup/framework/CLabel.h"
#include "setup/framework/CMessageBox.h"
#include "setup/framework/CPanel.h"
#include "setup/framework/CProgress.h"
#include "setup/installer/FilesInUse.h"
#include "setup/installer/InstalledRecord.h"
#include "setup/installer/Registration.h"

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

namespace Setup::Uninstaller {

namespace {

constexpr CColor kBackground = 0xFF1C1E26;
constexpr const char* kUninstallName = "Uninstall";
constexpr const char* kFileListName = "files.list";

} // namespace

CMainWindow::CMainWindow() {
    m_recordPath = InstallRecordPath();
    std::optional<CInstallRecordLists> record = ReadInstallRecordLists(m_recordPath);
    // The install folder is where the listed names are joined: it must be an absolute path.
    if (!record || record->location.front() != '/') {
        ShowMessageBox(nullptr, "启动失败，未找到已安装的Quavertonwick", "错误", CMessageIcon::Warning);
        CApplication::Instance().Quit();
        m_canRun = false;
        return;
    }
    m_record = std::move(*record);
    // Trailing slashes are stripped so that joining gives single slashes; "/opt/q//" becomes
    // "/opt/q". The size test keeps a location of "/" intact.
    while (m_record.location.size() > 1 && m_record.location.back() == '/') {
        m_record.location.pop_back();
    }
    // ReadFileList has already shown its message and asked to quit when it returns false.
    m_canRun = ReadFileList();
}

CMainWindow::~CMainWindow() {
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

bool CMainWindow::ReadFileList() {
    std::ifstream in(m_record.location + "/" + kFileListName, std::ios::binary);
    if (!in) {
        ShowMessageBox(nullptr, "卸载程序启动失败，files.list文件丢失...", "错误", CMessageIcon::Error);
        CApplication::Instance().Quit();
        return false;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    // A missing or unreadable file was caught above, so an empty list here means files.list itself
    // held no lines.
    m_fileList = ParseFileList(bytes.str());

    // Opening for appending, the other platform's test, succeeds on Linux even while a program runs from the
    // file: the processes of the user are asked instead. This process itself is not counted.
    std::vector<std::string> checked;
    for (const std::string& name : m_fileList) {
        struct stat info {};
        const std::string path = m_record.location + "/" + name;
        // lstat does not follow links, so only regular files with safe names are checked. Missing
        // files, folders and links are left out.
        if (IsSafeListName(name) && lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            std::printf("check... [%s] \n", name.c_str());
            checked.push_back(path);
        }
    }
    if (FirstFileInUse(checked)) {
        ShowMessageBox(nullptr, "卸载程序启动失败，请确认已关闭Quavertonwick进程、没有任何程序文件被占用", "错误",
                       CMessageIcon::Warning);
        CApplication::Instance().Quit();
        return false;
    }
    return true;
}

void CMainWindow::OnCreateUI() {
    // Every button sits on the same row at 80 by 25; only x differs, and the two callers use 90
    // and 200.
    auto makeButton = [this](CPanel* panel, const char* text, int x) {
        auto* button = New<CButton>();
        button->text = text;
        button->x = x;
        button->y = 65;
        button->width = 80;
        button->height = 25;
        button->textColor = 0xFFDCDCDC;
        button->normalBackground = 0xFF2B2E3B;
        button->hoverBackground = 0xFF383C4D;
        button->pressedBackground = 0xFF2F3240;
        panel->AddWidget(button);
        return button;
    };
    const int width = ClientWidth();
    const int height = ClientHeight();

    m_confirmPanel = New<CPanel>(0, 0, width, height, kBackground);
    AddPanel(m_confirmPanel);
    auto* question = New<CLabel>();
    question->x = 50;
    question->y = 25;
    question->textColor = 0xFFFFFFFF;
    question->text = "确定要从您的计算机中移除Quavertonwick吗？";
    m_confirmPanel->AddWidget(question);
    m_confirmButton = makeButton(m_confirmPanel, "确定", 90);
    m_confirmButton->onClick = [this] { Confirm(); };
    m_cancelButton = makeButton(m_confirmPanel, "取消", 200);
    m_cancelButton->onClick = [this] { Cancel(); };

    // Built now but not added: Confirm attaches it once the confirmation panel has been detached.
    m_progressPanel = New<CPanel>(0, 0, width, height, kBackground);
    auto* working = New<CLabel>();
    working->x = 42;
    working->y = 25;
    working->textColor = 0xFFFFFFFF;
    working->text = "正在拆卸...";
    m_progressPanel->AddWidget(working);
    m_progress = New<CProgress>();
    m_progress->x = 42;
    m_progress->y = 50;
    m_progress->width = 300;
    m_progress->height = 12;
    m_progress->trackColor = 0xFF2B2E3B;
    m_progress->barColor = 0xFF77BEFF;
    m_progress->value = 0.0f;
    m_progressPanel->AddWidget(m_progress);
}

void CMainWindow::Confirm() {
    // Ignores a second click once deletion has begun, and any click after construction failed.
    if (m_deleteState != CDeleteState::Idle || !m_canRun) {
        return;
    }
    m_confirmPanel->Detach();
    AddPanel(m_progressPanel);
    RemoveInstallation();
}

void CMainWindow::Cancel() {
    // Ignored once deletion has started, matching CanClose, so a half-removed installation is not
    // abandoned from this button.
    if (m_deleteState == CDeleteState::Idle) {
        CApplication::Instance().Quit();
    }
}

void CMainWindow::RemoveInstallation() {
    // Set before the worker starts so that OnTick divides by a fixed total. The total counts every
    // name, Uninstall, files.list and unsafe names included.
    m_fileTotal.store(static_cast<int>(m_fileList.size()));
    std::printf("progress_count: %d \n", m_fileTotal.load());
    // Menu entries, MIME data, icons and the default-application line go synchronously here,
    // before any listed file is touched.
    RemoveRegistration(m_record);
    // The main program's settings file; its other files in the data folder are the user's and stay.
    const CDesktopPaths paths = DesktopPathsFromEnvironment();
    if (paths.dataHome.empty()) {
        ShowMessageBox(this, "SHGetSpecialFolderPath failed!", "Error", CMessageIcon::Error);
    } else {
        const std::string settings = paths.dataHome + "/Quavertonwick/Config.json";
        if (unlink(settings.c_str()) != 0 && errno != ENOENT) {
            std::fprintf(stderr, "cannot delete %s\n", settings.c_str());
        }
    }
    // Set before the thread starts, so that OnTick begins animating and CanClose refuses closing
    // from this point on.
    m_deleteState = CDeleteState::Deleting;
    try {
        m_worker = std::thread([this] { DeleteWorker(); });
    } catch (const std::system_error&) {
        // Without a thread the files go here; the page simply shows the end.
        DeleteWorker();
    }
}

void CMainWindow::DeleteWorker() {
    std::printf("begin uninstalling...\n");
    const int total = m_fileTotal.load();
    // Uninstall and files.list go last: until then an interrupted removal can be run again.
    std::vector<std::string> last;
    // Every name adds one to the count whether or not its removal succeeded, so the count always
    // reaches the total. With 10 names, 2 of them the last pair, 8 are counted here and 2 below.
    for (const std::string& name : m_fileList) {
        if (name == kUninstallName || name == kFileListName) {
            last.push_back(name);
            continue;
        }
        std::printf("delete... %d/%d - %s\n", m_deletedFiles.load() + 1, total, name.c_str());
        RemoveListedFile(m_record.location, name);
        m_deletedFiles.fetch_add(1);
    }
    for (const std::string& name : last) {
        std::printf("delete... %d/%d - %s\n", m_deletedFiles.load() + 1, total, name.c_str());
        RemoveListedFile(m_record.location, name);
        m_deletedFiles.fetch_add(1);
    }
    // The record goes after the files it describes, then every folder the installs made that is now empty.
    if (unlink(m_recordPath.c_str()) != 0 && errno != ENOENT) {
        std::fprintf(stderr, "cannot delete the install record %s\n", m_recordPath.c_str());
    }
    // Uses the in-memory copy of the record, since the file is already gone.
    RemoveEmptyCreatedFolders(m_record.createdFolders);
    std::fflush(stdout);
    // Stored last, after everything else, so that OnTick's completion test only passes once all
    // the work is finished.
    m_workerDone.store(true);
}

void CMainWindow::OnTick() {
    if (m_deleteState != CDeleteState::Deleting) {
        return;
    }
    const int total = m_fileTotal.load();
    const int done = m_deletedFiles.load();
    // An empty list would divide by zero, so it goes straight to a full bar.
    const float target = total == 0 ? 1.0f : static_cast<float>(done) / static_cast<float>(total);
    const float current = m_progress->value;
    const float gap = target - current;
    // Each tick covers about one twentieth of the remaining gap, and the bar snaps to the target
    // once the gap is under 1e-4. For example, from 0.5 toward 1.0 the next value is 0.525.
    m_progress->value = gap * gap < 1e-8f ? target : current + gap * 0.049999997f;
    m_progress->Invalidate();
    // Both tests are needed: the count can reach the total before the worker has removed the
    // record and the folders.
    if (done == total && m_workerDone.load()) {
        m_progress->value = 1.0f;
        m_progress->Invalidate();
        // The full bar stays on screen for 11 ticks before the end. The worker has already
        // finished, so the join only reclaims the thread, and Finished lets CanClose allow
        // closing.
        if (++m_framesAtComplete >= 11) {
            if (m_worker.joinable()) {
                m_worker.join();
            }
            m_deleteState = CDeleteState::Finished;
            ShowMessageBox(this, "Quavertonwick已经从您的计算机中移除。", "拆卸完成", CMessageIcon::Information);
            CApplication::Instance().Quit();
        }
    }
}

// Exits with 1 without a display, and with 0 when the window refused to run, because its message
// was already shown. The window is 400 by 150, centred on display 0; a 1920 by 1080 screen at the
// origin places it at 760, 465.
int UninstallerMain() {
    std::setlocale(LC_ALL, "");
    CApplication& application = CApplication::Instance();
    if (!application.EnsureVideo()) {
        std::fprintf(stderr, "Uninstall: no display (%s)\n", SDL_GetError());
        return 1;
    }
    CMainWindow window;
    if (!window.CanRun()) {
        return 0;
    }
    window.toolWindow = true;
    window.fixedSize = true;
    window.maximizable = false;
    SDL_Rect screen{0, 0, 1024, 768};
    SDL_GetDisplayBounds(0, &screen);
    if (!window.Create(nullptr, "Quavertonwick 拆卸", screen.x + screen.w / 2 - 200, screen.y + screen.h / 2 - 75, 400,
                       150)) {
        return 1;
    }
    window.Show();
    window.OnShown();
    application.Run();
    return 0;
}

} // namespace Setup::Uninstaller
