/*
 * Runs the installer's window from start to finish. The constructor picks the mode and checks the
 * archive before any widget exists; OnCreateUI builds the first page along with the progress and
 * finish panels, which stay detached until they are needed. Install checks the target and calls
 * PrepareUnpack, which starts UnpackWorker on its own thread. OnTick, on the UI thread, polls the
 * folder picker and follows the worker only through the atomic counters. Once the bar has been
 * full long enough it calls FinishInstall, or FailInstall if an entry could not be written. Both
 * end in a message, and most of their paths quit.
 */
#include "setup/installer/CMainWindow.h"

#include "setup/framework/CApplication.h"
#include "setup/framework/CBorder.h"
#include "setup/framework/CButton.h"
#include "setup/framework/CCheckBox.h"
#include "setup/framework/CImage.h"
#include "setup/framework/CLabel.h"
#include "setup/framework/CMessageBox.h"
#include "setup/framework/CPanel.h"
#include "setup/framework/CProgress.h"
#include "setup/framework/CTextEdit.h"
#include "setup/installer/CEULAWindow.h"
#include "setup/installer/FilesInUse.h"
#include "setup/installer/InstallFiles.h"
#include "setup/installer/InstallPaths.h"
#include "setup/installer/Registration.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace Setup::Installer {

namespace {

constexpr CColor kLightText = 0xFFDCDCDC;
constexpr CColor kDimText = 0xFFBEBEBE;
constexpr CColor kBottomColor = 0xFF171920;

// An entry name for a message: control bytes as \xNN.
std::string Printable(std::string_view name) {
    // Bytes from 0x80 up pass through unchanged, so UTF-8 names stay readable; only C0 controls
    // and DEL are escaped, e.g. a newline becomes the four characters \x0A.
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
}

SDL_Rect ScreenBounds() {
    // These are the starting contents of the rectangle for display 0. The call's result is not
    // checked, so they remain only where the call leaves the rectangle untouched.
    SDL_Rect bounds{0, 0, 1024, 768};
    SDL_GetDisplayBounds(0, &bounds);
    return bounds;
}

} // namespace

CMainWindow::CMainWindow(const CSetupResources& resources) : freeSpaceProbe(FreeSpaceAt), m_resources(resources) {
    // Every later branch reads m_installed and m_mode: the page layout, the button words, the
    // completion text and what FailInstall tells the user.
    m_installed = DetectInstalledVersion();
    m_mode =
        ChooseInstallMode(m_installed.has_value(), m_installed ? m_installed->version : std::nullopt, m_ownVersion);
    if (m_mode == CInstallMode::Refuse) {
        // This message reads the installed record's version. On return, Quit is requested and
        // m_canRun cleared, so InstallerMain never creates the window.
        ShowMessageBox(nullptr,
                       "检测到您的计算机中已经安装了更新的版本（" + VersionText(*m_installed->version) +
                           ")\n如要安装当前旧版本，请先拆卸已安装的新版本！",
                       "提示", CMessageIcon::Warning);
        CApplication::Instance().Quit();
        m_canRun = false;
        return;
    }
    // The archive is opened once from the embedded bytes. The worker and the clean-up later index
    // Entries() by the same positions.
    if (!m_archive.Open(resources.appZip.data, resources.appZip.size)) {
        ShowMessageBox(nullptr, "安装包已损坏，无法读取。请重新下载安装程序。", "安装程序错误", CMessageIcon::Error);
        CApplication::Instance().Quit();
        m_canRun = false;
        return;
    }
    // Names are joined to the install folder: one that could lead out of it refuses the whole install.
    for (const CArchive::Entry& entry : m_archive.Entries()) {
        if (!IsSafeEntryName(entry.name)) {
            ShowMessageBox(nullptr, "安装包中的文件名无效，无法安装：" + Printable(entry.name), "安装程序错误",
                           CMessageIcon::Error);
            CApplication::Instance().Quit();
            m_canRun = false;
            return;
        }
    }
}

CMainWindow::~CMainWindow() {
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

CButton* CMainWindow::MakeButton(CPanel* panel, const std::string& text, int x, int y, int width, int height) {
    auto* button = New<CButton>();
    button->text = text;
    button->x = x;
    button->y = y;
    button->width = width;
    button->height = height;
    button->textColor = kLightText;
    button->normalBackground = 0xFF2B2E3B;
    button->hoverBackground = 0xFF383C4D;
    button->pressedBackground = 0xFF2F3240;
    panel->AddWidget(button);
    return button;
}

// The client height less 80 is the logo area; the bottom 80 pixels hold whichever panel the run is
// at.
void CMainWindow::OnCreateUI() {
    const int width = ClientWidth();
    const int height = ClientHeight();
    // The logo area drags the window, except the 40×28 top-right rectangle, which matches the
    // close button placed below.
    SetDragRegion({{0, 0, width, height - 80, true}, {width - 40, 0, 40, 28, false}});

    CPanel* top = New<CPanel>(0, 0, width, height - 80, 0xFF1C1E26);
    AddPanel(top);
    auto* logo = New<CImage>();
    logo->width = top->width;
    logo->height = top->height + 10;
    logo->LoadPng(m_resources.logo.data, m_resources.logo.size);
    top->AddWidget(logo);

    m_closeButton = New<CButton>();
    m_closeButton->x = width - 40;
    m_closeButton->width = 40;
    m_closeButton->height = 28;
    m_closeButton->text.clear();
    m_closeButton->normalBackground = 0x00FFFFFF;
    m_closeButton->hoverBackground = 0x64FF0000;
    m_closeButton->pressedBackground = 0x50FF0000;
    m_closeButton->onClick = [] { CApplication::Instance().Quit(); };
    top->AddWidget(m_closeButton);

    m_closeIcon = New<CImage>();
    m_closeIcon->x = width - 40;
    m_closeIcon->width = 40;
    m_closeIcon->height = 28;
    m_closeIcon->LoadPng(m_resources.closeIcon.data, m_resources.closeIcon.size);
    top->AddWidget(m_closeIcon);

    auto* credit = New<CLabel>();
    credit->x = 190;
    credit->y = 148;
    credit->textColor = kLightText;
    credit->text = "Quavertonwick project · quavertonwick@example.org\nhttps://quavertonwick.example.org";
    top->AddWidget(credit);

    m_pageTitle = New<CLabel>();
    m_pageTitle->x = 12;
    m_pageTitle->y = 10;
    m_pageTitle->textColor = kLightText;
    const char* modeWord = m_mode == CInstallMode::Repair   ? " 修复"
                           : m_mode == CInstallMode::Update ? " 更新"
                                                            : " 安装";
    m_pageTitle->text = "Quavertonwick " + VersionText(m_ownVersion) + modeWord;
    top->AddWidget(m_pageTitle);

    m_mainBottomPanel = New<CPanel>(0, height - 80, width, 80, kBottomColor);
    AddPanel(m_mainBottomPanel);
    auto* where = New<CLabel>();
    where->x = 20;
    where->y = 30;
    where->textColor = kLightText;
    where->text = "安装位置：";
    m_mainBottomPanel->AddWidget(where);

    auto* pathBox = New<CBorder>();
    pathBox->x = 87;
    pathBox->y = 28;
    pathBox->width = 320;
    pathBox->height = 23;
    pathBox->color = 0xFF2B2E3B;
    m_mainBottomPanel->AddWidget(pathBox);

    // For a repair or update the location is fixed: it is shown as a label, with no edit field,
    // and the browse button is disabled below.
    if (m_installed) {
        m_locationLabel = New<CLabel>();
        m_locationLabel->x = 90;
        m_locationLabel->y = 29;
        m_locationLabel->textColor = kDimText;
        m_locationLabel->text = m_installed->location;
        m_mainBottomPanel->AddWidget(m_locationLabel);
        m_noticeLabel = New<CLabel>();
        // The two notices have different lengths, so each gets its own left offset.
        m_noticeLabel->x = m_mode == CInstallMode::Repair ? 35 : 85;
        m_noticeLabel->y = 6;
        m_noticeLabel->textColor = kDimText;
        m_noticeLabel->text = m_mode == CInstallMode::Repair
                                  ? "*检测到您的计算机中已经安装了当前版本的Quavertonwick，本次安装为修复模式"
                                  : "*检测到您的计算机中已经安装了Quavertonwick，本次安装为更新";
        m_mainBottomPanel->AddWidget(m_noticeLabel);
    } else {
        m_pathEdit = New<CTextEdit>();
        m_pathEdit->x = 90;
        m_pathEdit->y = 29;
        m_pathEdit->width = 315;
        m_pathEdit->height = 22;
        m_pathEdit->textColor = kLightText;
        m_pathEdit->background = 0xFF2B2E3B;
        m_pathEdit->SetText(DefaultInstallPath());
        m_mainBottomPanel->AddWidget(m_pathEdit);
    }

    // The button is square, with side equal to the box height. It sits one pixel right of the box:
    // x = 87 + 320 + 1 = 408, width 23.
    m_browseButton = MakeButton(m_mainBottomPanel, "...", pathBox->x + pathBox->width + 1, pathBox->y, pathBox->height,
                                pathBox->height);
    m_browseButton->enabled = !m_installed.has_value();
    m_browseButton->onClick = [this] { Browse(); };

    const char* action = m_mode == CInstallMode::Repair ? "修复" : m_mode == CInstallMode::Update ? "更新" : "安装";
    // This button starts 10 pixels after the browse button: 87 + 320 + 23 + 10 = 440.
    m_actionButton =
        MakeButton(m_mainBottomPanel, action, pathBox->x + pathBox->width + pathBox->height + 10, pathBox->y, 80, 23);
    m_actionButton->onClick = [this] { Install(); };

    m_licenceBox = New<CCheckBox>();
    m_licenceBox->x = 150;
    m_licenceBox->y = 55;
    m_licenceBox->width = 220;
    m_licenceBox->height = 20;
    m_licenceBox->text = "我已阅读并同意";
    m_licenceBox->linkText = "《用户许可协议》";
    m_licenceBox->textColor = kLightText;
    m_licenceBox->onLinkClick = [this] { OpenLicence(); };
    m_mainBottomPanel->AddWidget(m_licenceBox);

    // The progress and finish panels are built here but not added. Install and FinishInstall swap
    // them in with Detach and AddPanel.
    m_progressPanel = New<CPanel>(0, height - 80, width, 80, kBottomColor);
    m_progress = New<CProgress>();
    m_progress->x = 50;
    m_progress->y = 34;
    m_progress->width = 445;
    m_progress->height = 12;
    m_progress->trackColor = 0xFF2B2E3B;
    m_progress->barColor = 0xFF77BEFF;
    m_progressPanel->AddWidget(m_progress);

    m_finishPanel = New<CPanel>(0, height - 80, width, 80, kBottomColor);
    CButton* launch = MakeButton(m_finishPanel, "立刻体验", 221, 23, 100, 33);
    launch->onClick = [this] { Launch(); };
}

std::string CMainWindow::GetInstallPath() const {
    if (m_installed) {
        return m_installed->location;
    }
    // The result is empty before OnCreateUI has made the edit, and Install rejects an empty path.
    return m_pathEdit != nullptr ? NormalizeTypedPath(m_pathEdit->GetText()) : std::string();
}

void CMainWindow::Browse() {
    if (m_installed || m_pathEdit == nullptr) {
        return;
    }
    // Begin only starts the tool and does not wait. OnTick polls for the answer, so the window
    // keeps drawing while the chooser is open.
    switch (m_folderPicker.Begin("请选择文件夹")) {
    case CFolderPicker::CStart::Started:
        break;
    case CFolderPicker::CStart::NoTool:
        ShowMessageBox(this, "未找到文件夹选择工具（zenity 或 kdialog），请直接输入安装位置。", "提示",
                       CMessageIcon::Warning);
        break;
    case CFolderPicker::CStart::Failed:
        ShowMessageBox(this, "无法打开文件夹选择窗口，请直接输入安装位置。", "提示", CMessageIcon::Warning);
        break;
    }
}

void CMainWindow::OnTick() {
    std::string chosen;
    // A cancelled chooser yields an empty string, which leaves the typed path as it was.
    if (m_folderPicker.Running() && m_folderPicker.Poll(chosen) && !chosen.empty() && m_pathEdit != nullptr) {
        m_pathEdit->SetText(TargetForChosenFolder(chosen));
    }
    if (m_unpackState != CUnpackState::Unpacking) {
        return;
    }
    // The failure check comes before the progress update. A failed run stops adding to
    // m_extractedEntries, so done would never reach total and the completion branch could not end
    // it. The worker stores m_failedEntry before m_workerDone, so seeing done also means the index
    // is visible.
    if (m_workerDone.load() && m_failedEntry.load() >= 0) {
        m_unpackState = CUnpackState::Finished;
        if (m_worker.joinable()) {
            m_worker.join();
        }
        FailInstall("无法写入文件：" + Printable(m_archive.Entries()[static_cast<size_t>(m_failedEntry.load())].name) +
                    "（磁盘空间不足或没有写入权限）");
        return;
    }
    // The bar eases toward the real fraction by 5 % of the gap a frame.
    const int total = m_entryTotal.load();
    const int done = m_extractedEntries.load();
    // An empty archive gives target 1 and done == total at once, so it goes straight to the
    // completion frames.
    const float target = total == 0 ? 1.0f : static_cast<float>(done) / static_cast<float>(total);
    const float current = m_progress->value;
    const float gap = target - current;
    // Once the gap is under 1e-4 (its square under 1e-8) the bar snaps to the target. Otherwise,
    // e.g. current 0.5 and target 1, it moves to 0.5 + 0.5 × 0.05 = 0.525.
    m_progress->value = gap * gap < 1e-8f ? target : current + gap * 0.049999997f;
    m_progress->Invalidate();
    if (done == total) {
        m_progress->value = 1.0f;
        m_progress->Invalidate();
        // The full bar stays shown for 100 frames; FinishInstall runs on the 101st.
        if (++m_framesAtComplete > 100) {
            m_unpackState = CUnpackState::Finished;
            FinishInstall();
        }
    }
}

void CMainWindow::Install() {
    // This guard makes a second click during or after a run do nothing.
    if (m_unpackState != CUnpackState::Idle) {
        return;
    }
    if (!m_licenceBox->checked) {
        ShowMessageBox(this, "请阅读并同意用户许可协议", "提示", CMessageIcon::Warning);
        return;
    }
    const std::string target = GetInstallPath();
    // Only absolute paths pass; a relative one would depend on the installer's working folder.
    if (target.empty() || target.front() != '/') {
        ShowMessageBox(this, "路径无效", "Error", CMessageIcon::Error);
        return;
    }
    // Desktops find a menu entry's program by its Exec path before they expand "%%" in it, so a program
    // below a folder whose name holds "%" could be installed but never started from the menu.
    if (target.find('%') != std::string::npos) {
        ShowMessageBox(this, "安装位置的路径中不能含有“%”，请选择其他位置", "Error", CMessageIcon::Error);
        return;
    }
    // If the probe is unset, or it cannot read the target's file system, the install stops here,
    // before any folder is made.
    const std::optional<CFreeSpace> space = freeSpaceProbe ? freeSpaceProbe(target) : std::nullopt;
    if (!space) {
        ShowMessageBox(this, "路径无效，或检查磁盘剩余空间失败", "Error", CMessageIcon::Error);
        return;
    }
    // Files take whole blocks of the target's file system: the archive's byte count alone passed a disk
    // that then filled part way.
    const std::uint64_t neededBytes = BytesNeededOnDisk(m_archive, space->blockSize);
    // Dividing by 1048576 gives mebibytes for the message, e.g. 524288000 free bytes shows as
    // 500.000000. The comparison below uses the exact byte counts.
    const float freeMegabytes = static_cast<float>(space->freeBytes) * (1.0f / 1048576.0f);
    const float neededMegabytes = static_cast<float>(neededBytes) * (1.0f / 1048576.0f);
    std::printf("free space: %f mb, needed: %f mb\n", freeMegabytes, neededMegabytes);
    // Equal counts also refuse, so at least one spare byte must remain.
    if (space->freeBytes <= neededBytes) {
        char numbers[160];
        std::snprintf(numbers, sizeof numbers, "\n可用空间：%f mb\n需要空间：%f mb", freeMegabytes, neededMegabytes);
        ShowMessageBox(this, std::string("目标位置剩余空间不足") + numbers, "Error", CMessageIcon::Error);
        return;
    }
    std::vector<std::string> created;
    // The chain is recorded so that every later refusal can remove exactly the folders this click
    // made.
    CreateDirectoryChain(target, &created);
    // A probe of its own name: a file the user keeps there under a fixed name would be truncated.
    std::string probe = target + "/.vcheck.XXXXXX";
    // mkostemp replaces the six X characters and creates the file exclusively. O_CLOEXEC keeps the
    // descriptor out of any program started later, such as the folder picker.
    const int probeFile = mkostemp(probe.data(), O_CLOEXEC);
    if (probeFile < 0) {
        RemoveCreatedFolders(created);
        ShowMessageBox(this, "目标位置无效！请尝试其他位置", "Error", CMessageIcon::Error);
        return;
    }
    close(probeFile);
    unlink(probe.c_str());
    // A path made only of slashes, e.g. "/", is refused after the probe. The folders are then
    // removed, as in the other refusals.
    if (target.find_first_not_of('/') == std::string::npos) {
        RemoveCreatedFolders(created);
        ShowMessageBox(this, "目标位置无效，至少需要一层目录！", "提示", CMessageIcon::Warning);
        return;
    }
    m_installDirectory = target;
    m_createdFolders = std::move(created);
    // On failure PrepareUnpack has already shown its message. The folders it added to
    // m_createdFolders are removed together with the install folder's chain.
    if (!PrepareUnpack()) {
        RemoveCreatedFolders(m_createdFolders);
        m_createdFolders.clear();
        return;
    }
    m_closeIcon->SetVisible(false);
    // The state changes only after the worker has started. From here CanClose refuses, and the
    // close controls are hidden to match.
    m_unpackState = CUnpackState::Unpacking;
    m_closeButton->SetVisible(false);
    m_mainBottomPanel->Detach();
    AddPanel(m_progressPanel);
}

bool CMainWindow::PrepareUnpack() {
    // All per-run state is reset before the thread starts, because the worker and OnTick read it
    // without a lock.
    const std::vector<CArchive::Entry>& entries = m_archive.Entries();
    m_entryTotal.store(static_cast<int>(entries.size()));
    m_extractedEntries.store(0);
    m_workerDone.store(false);
    m_failedEntry.store(-1);
    std::vector<std::string> targets;
    m_existedBefore.assign(entries.size(), 0);
    m_written.assign(entries.size(), 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        targets.push_back(m_installDirectory + "/" + entries[i].name);
        struct stat info {};
        // lstat counts a symbolic link at the target as existing even when its destination is
        // missing, so FailInstall will not unlink it.
        m_existedBefore[i] = lstat(targets.back().c_str(), &info) == 0 ? 1 : 0;
    }
    // Every file to be replaced is checked before the first byte is written.
    if (const std::optional<std::size_t> busy = FirstFileInUse(targets)) {
        ShowMessageBox(this,
                       "检查到文件: " + entries[*busy].name +
                           " 被占用，无法安装，请检查软件是否已关闭，或任何软件的程序文件被占用！\n\n"
                           "特别注意：请确认Quavertonwick已完全退出，必要时结束其进程或重启计算机！",
                       "提示", CMessageIcon::Warning);
        return false;
    }
    // Entry folders are made here, on the UI thread, so the worker only writes files. Names
    // without a slash go directly into the install folder.
    for (const CArchive::Entry& entry : entries) {
        const size_t slash = entry.name.rfind('/');
        if (slash == std::string::npos) {
            continue;
        }
        const std::string folder = m_installDirectory + "/" + entry.name.substr(0, slash);
        if (access(folder.c_str(), F_OK) != 0) {
            CreateDirectoryChain(folder, &m_createdFolders);
            std::printf("Create Directory: %s\n", folder.c_str());
        }
    }
    try {
        // std::thread throws std::system_error when no thread can be started. Catching it turns
        // that case into an ordinary refusal.
        m_worker = std::thread([this] { UnpackWorker(); });
    } catch (const std::system_error&) {
        ShowMessageBox(this, "无法启动安装线程，请关闭其他程序后重试。", "提示", CMessageIcon::Warning);
        return false;
    }
    return true;
}

void CMainWindow::UnpackWorker() {
    // This runs on its own thread and reads m_archive and m_installDirectory, which the UI thread
    // leaves unchanged until the join.
    const std::vector<CArchive::Entry>& entries = m_archive.Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // A file that cannot be written (a full disk, a folder in the way) ends the run: the rest would
        // only fill the disk further before the clean-up.
        if (!InstallEntry(m_archive, i, m_installDirectory + "/" + entries[i].name)) {
            std::fprintf(stderr, "cannot write %s: %s\n", entries[i].name.c_str(), std::strerror(errno));
            m_failedEntry.store(static_cast<int>(i));
            break;
        }
        // m_written is set before the counter rises, so every entry counted as done is also marked
        // for clean-up.
        m_written[i] = 1;
        m_extractedEntries.fetch_add(1);
    }
    m_workerDone.store(true);
}

void CMainWindow::FinishInstall() {
    // The worker has already passed its last entry, since done == total, so the join returns
    // almost at once. After it, m_written can be read.
    if (m_worker.joinable()) {
        m_worker.join();
    }
    CApplication& application = CApplication::Instance();
    if (!VerifyInstalledFiles(m_archive, m_installDirectory)) {
        FailInstall("程序完整性校验失败");
        return;
    }
    bool recordWritten = false;
    // recordWritten tells apart the two failures. If no record was written, this run's files are
    // removed. If a record exists, the files stay for the uninstaller and the installer just
    // quits.
    if (!WriteRegistryAndShortcuts(m_installDirectory, m_ownVersion, DesktopPathsFromEnvironment(), m_createdFolders,
                                   &recordWritten)) {
        // Without a record the uninstaller could not find the files: the run takes them back itself.
        if (!recordWritten) {
            FailInstall("注册表或lnk写入失败或不完整");
            return;
        }
        ShowMessageBox(this,
                       "注册表或lnk写入失败或不完整，请尝试重新安装！\n"
                       "安装记录已写入，也可用“Quavertonwick-拆卸”删除已安装的程序。",
                       "安装失败", CMessageIcon::Error);
        application.Quit();
        return;
    }
    m_closeIcon->SetVisible(true);
    m_closeButton->SetVisible(true);
    m_progressPanel->Detach();
    AddPanel(m_finishPanel);
    // The finish panel is drawn before the modal message appears, so it is visible behind it.
    Present();
    const char* done = m_mode == CInstallMode::Repair   ? "修复完成！"
                       : m_mode == CInstallMode::Update ? "更新完成！"
                                                        : "安装完成!";
    ShowMessageBox(this, done, "提示", CMessageIcon::Information);
    // The files are checked a second time after the completion message is dismissed. A failure now
    // quits and removes nothing.
    if (!VerifyInstalledFiles(m_archive, m_installDirectory)) {
        ShowMessageBox(this, "启动失败，程序完整性被破坏！关键文件丢失，可能是被杀毒软件拦截，请尝试重新安装！",
                       "启动失败", CMessageIcon::Error);
        application.Quit();
        return;
    }
    // A repair leaves out the readme; install and update open it without waiting.
    if (m_mode != CInstallMode::Repair) {
        OpenWithDesktop(m_installDirectory + "/readme.txt");
    }
}

void CMainWindow::FailInstall(const std::string& cause) {
    // Only what this run made goes: a file that was there before (an earlier install's, the user's) keeps
    // its place, and folders go only when empty.
    const std::vector<CArchive::Entry>& entries = m_archive.Entries();
    // The size bound keeps the loop inside m_written even if it is shorter than the entry list.
    for (size_t i = 0; i < entries.size() && i < m_written.size(); ++i) {
        // A file this run overwrote is left in place, because it existed before the run.
        if (m_written[i] != 0 && m_existedBefore[i] == 0) {
            const std::string path = m_installDirectory + "/" + entries[i].name;
            if (unlink(path.c_str()) != 0 && errno != ENOENT) {
                std::fprintf(stderr, "cannot delete %s: %s\n", path.c_str(), std::strerror(errno));
            }
        }
    }
    RemoveCreatedFolders(m_createdFolders);
    m_createdFolders.clear();
    const std::string whatIsLeft =
        m_installed ? "本次新建的文件已删除；原有的安装记录仍在，可再次修复，或用“Quavertonwick-拆卸”删除已安装的程序。"
                    : "本次安装新建的文件和文件夹已删除，请检查磁盘空间后重新安装。";
    ShowMessageBox(this, cause + "\n" + whatIsLeft, "安装失败", CMessageIcon::Error);
    CApplication::Instance().Quit();
}

void CMainWindow::OpenLicence() {
    // The previous licence window is destroyed before the pointer is replaced, and replacing it
    // frees the old object.
    if (m_licenceWindow != nullptr) {
        m_licenceWindow->Destroy();
    }
    m_licenceWindow = std::make_unique<CEULAWindow>(
        std::string(reinterpret_cast<const char*>(m_resources.eula.data), m_resources.eula.size),
        m_resources.closeIcon.data, m_resources.closeIcon.size);
    m_licenceWindow->systemFrame = false;
    m_licenceWindow->fixedSize = false;
    m_licenceWindow->maximizable = false;
    const SDL_Rect screen = ScreenBounds();
    // The window is capped at 500 pixels high and keeps 100 pixels of margin, e.g. a 768-high
    // screen gives 500 and a 550-high one gives 450. It is 800 wide and centred.
    const int height = std::min(screen.h - 100, 500);
    if (m_licenceWindow->Create(this, "EULA", screen.x + screen.w / 2 - 400, screen.y + screen.h / 2 - height / 2, 800,
                                height)) {
        m_licenceWindow->Show();
        m_licenceWindow->OnShown();
    }
}

void CMainWindow::Launch() {
    // Quit follows whether or not the program started, because LaunchProgram's result is ignored.
    LaunchProgram(m_installDirectory + "/Quavertonwick", m_installDirectory);
    CApplication::Instance().Quit();
}

int InstallerMain(const CSetupResources& resources) {
    // This adopts the environment's locale instead of the default "C" locale.
    std::setlocale(LC_ALL, "");
    CApplication& application = CApplication::Instance();
    if (!application.EnsureVideo()) {
        std::fprintf(stderr, "installer: no display (%s)\n", SDL_GetError());
        return 1;
    }
    CMainWindow window(resources);
    if (!window.CanRun()) {
        // A refusal has already told the user, so it exits 0; a damaged archive or bad entry name
        // exits 1.
        return window.Mode() == CInstallMode::Refuse ? 0 : 1;
    }
    window.systemFrame = false;
    window.fixedSize = true;
    window.maximizable = false;
    const SDL_Rect screen = ScreenBounds();
    const std::string title = "Quavertonwick " + VersionText(OwnVersion()) + " Installer";
    // The 550×300 window is centred on display 0, e.g. on a 1024×768 screen at the origin it is
    // placed at 237, 234.
    if (!window.Create(nullptr, title, screen.x + screen.w / 2 - 275, screen.y + screen.h / 2 - 150, 550, 300)) {
        return 1;
    }
    window.Show();
    window.OnShown();
    application.Run();
    return 0;
}

} // namespace Setup::Installer
