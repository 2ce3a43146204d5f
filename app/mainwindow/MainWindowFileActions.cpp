// The main window's actions on the project as a file, and those that leave the main window: the save
// prompt, saving, opening, closing, exports, the generator, the about, crank and help windows, and quitting.

#include "app/dialogs/UIAboutWindow.h"
#include "app/dialogs/UIAudioExportWindow.h"
#include "app/dialogs/UIMidiExportWindow.h"
#include "app/dialogs/UINetworkInfo.h"
#include "app/dialogs/UIVirtualCrankWindow.h"
#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/HelpRequest.h"
#include "app/mainwindow/MainWindowParts.h"
#include "app/mainwindow/OpenProjectByDialog.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/services/AppHost.h"
#include "app/services/ClassRegistration.h"
#include "app/services/ProgramHost.h"
#include "app/services/WindowPlacement.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/error/SException.h"
#include "orvcore/log/SConsole.h"
#include "orvgui/style/SWindow_Style.h"
#include "qvkcore/util/Util.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/files/ProjectFileSaver.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"
#include "qvkver/ApplicationVersion.h"

namespace Qvk {

namespace {

const char* const NoticeTitle = "提示";
const char* const ExampleNotSaved = "抱歉，示例工程仅可参考学习使用，不可修改，无法保存";
const char* const ExampleNotExported = "抱歉，示例工程仅可参考学习使用，不可导出";

// The save target may be written in place: a ".qvp" file (any case) of a project that may overwrite it.
bool SavesInPlace(const Project& project, const Orv::U8String& path) {
    // For example, a project loaded from "song.QVP" with self-save enabled is written in place. A
    // new project (empty path), one opened from a ".viza" path, or one with self-save disabled
    // goes through the save dialog instead.
    return !project.isDisableSelfSave() && !path.empty() &&
           Util::ExtractFileExtensionNameFromPath(path).equals(Orv::U8String("qvp"), true);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The save prompt

void UIMainWindow::SaveNotice::show(const Action& action) {
    // The action is stored before any branch because run() always takes it out of m_action,
    // whether or not a prompt is shown.
    m_action = action;
    const Project* project = AppHost::Get().getProject();
    ProgramHost* application = ProgramHost::Get();
    // When there is nothing to ask, the action runs at once as NoPrompt. This covers example
    // projects, which can never be saved.
    if (project == nullptr || !project->isModified() || project->isExampleProject() || application == nullptr) {
        run(ExecType::NoPrompt);
        return;
    }
    const Orv::U8String& path = application->getCurrentProjectPath();
    const Orv::U8String text = path.empty() ? Orv::U8String("当前工程还未保存，要保存吗？")
                                            : Orv::U8String("是否保存更改到 ") +
                                                  Util::ExtractFileNameFromPath(path, true) + Orv::U8String("?");
    // The answer arrives later through a callback bound to the window. Button 0 saves and button 1
    // discards. Any other answer runs nothing, and the stored action stays until the next show()
    // replaces it.
    application->showMessage(Orv::U8String(NoticeTitle), text, 1, 5, 0,
                             AnswerTo(&m_window, [](UIMainWindow* owner, int button) {
                                 // The lambda captures nothing, so the notice is reached again
                                 // through the owner.
                                 SaveNotice& notice = owner->getSaveNotice();
                                 if (button == 0) {
                                     // A cancelled save dialog or a failed write keeps the project.
                                     if (owner->save(false)) {
                                         // The action runs only after a successful save, and it
                                         // runs as Saved.
                                         notice.run(ExecType::Saved);
                                     }
                                 } else if (button == 1) {
                                     notice.run(ExecType::Discarded);
                                 }
                             }));
}

void UIMainWindow::SaveNotice::run(ExecType type) {
    // The action may replace itself (a new prompt): it runs from a copy.
    const Action action = m_action;
    // Clearing the action before the call means each stored action runs at most once.
    m_action = Action();
    // An empty Action is skipped, for example on a second run() with nothing new stored.
    if (action.isBound()) {
        action(type);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Saving, opening, closing, quitting

bool UIMainWindow::save(bool saveAs) {
    ProgramHost* application = ProgramHost::Get();
    Project* project = AppHost::Get().getProject();
    if (application == nullptr || project == nullptr) {
        return false;
    }
    // Example projects are refused before any dialog. The false result also keeps the save prompt
    // from running its action.
    if (project->isExampleProject()) {
        application->showMessage(Orv::U8String(NoticeTitle), Orv::U8String(ExampleNotSaved), 0, 0);
        return false;
    }
    const Orv::U8String current = application->getCurrentProjectPath();
    bool saved = false;
    // Save As always asks for a path. A plain save also asks when the current path can't be
    // written in place: no path, not ".qvp", or self-save disabled.
    if (!saveAs && SavesInPlace(*project, current)) {
        saved = application->saveProject(current, false);
    } else {
        const Orv::U8String path =
            application->saveFileDialog(Orv::U8String("保存"), Orv::U8String("工程文件(*.qvp)|*.qvp|"),
                                        Orv::U8String("qvp"), application->getProjectDisplayName());
        // A cancelled dialog returns false without showing any tip.
        if (path.empty()) {
            return false;
        }
        saved = application->saveProject(path, false);
        // The project may be written in place from now on; a project that closed meanwhile is not touched.
        if (saved && AppHost::Get().getProject() == project) {
            project->setDisableSelfSave(false);
        }
    }
    // A tip is shown for both outcomes, with 0 for success and 1 for failure as its second
    // argument.
    showTip(Orv::U8String(saved ? "保存成功！" : "保存失败！"), saved ? 0 : 1, 2.0f);
    return saved;
}

void UIMainWindow::newProject() {
    // The application asks to save first, for every way the window is opened.
    if (ProgramHost* application = ProgramHost::Get()) {
        application->showNewProjectWindow();
    }
}

void UIMainWindow::openProjectByDialog() {
    // The dialog runs once the save prompt has settled, whatever the outcome type. The Action is
    // bound to this window so OpenProjectByDialog gets it back as the caller.
    m_save_notice.show(
        SaveNotice::Action(this, [](UIMainWindow* window, SaveNotice::ExecType) { OpenProjectByDialog(window); }));
}

void UIMainWindow::closeProject() {
    // Closing goes through the same prompt. An answer that is neither save nor discard closes
    // nothing.
    m_save_notice.show([](SaveNotice::ExecType) {
        if (ProgramHost* application = ProgramHost::Get()) {
            application->closeProject();
        }
    });
}

void UIMainWindow::exitApplication() {
    m_save_notice.show([](SaveNotice::ExecType type) {
        ProgramHost* application = ProgramHost::Get();
        if (application == nullptr) {
            return;
        }
        // After an answered prompt (Saved or Discarded) the user has already chosen, so the
        // application exits at once. With no prompt, a separate confirmation is asked for.
        if (type != SaveNotice::ExecType::NoPrompt) {
            application->exit();
            return;
        }
        application->showMessage(Orv::U8String(NoticeTitle), Orv::U8String("确定退出？"), 1, 1, 1, [](int button) {
            // ProgramHost is fetched again because the confirmation arrives in a later callback.
            if (button == 0 && ProgramHost::Get() != nullptr) {
                ProgramHost::Get()->exit();
            }
        });
    });
}

void UIMainWindow::onCloseButtonClick() {
    // The window's close button takes the same path as the exit action, prompt and confirmation
    // included.
    exitApplication();
}

// ---------------------------------------------------------------------------------------------------------
// Generator and exports

void UIMainWindow::generate() {
    ProgramHost* application = ProgramHost::Get();
    UIProjectEditor* editor = getProjectEditor();
    if (application == nullptr || editor == nullptr) {
        return;
    }
    // The forced auto-save happens before the generator window is shown.
    application->autoSave(AutoSaver::Force::Yes);
    editor->showDrawingGeneratorWindow();
}

void UIMainWindow::exportMidi() {
    ExportMidiFile(this);
}

void UIMainWindow::exportAudio(int32_t format) {
    ExportAudioFile(this, format);
}

void UIMainWindow::exportViza() {
    ProgramHost* application = ProgramHost::Get();
    Project* project = AppHost::Get().getProject();
    if (application == nullptr || project == nullptr) {
        return;
    }
    // Example projects can't be exported, and the refusal is given as a notice.
    if (project->isExampleProject()) {
        application->showMessage(Orv::U8String(NoticeTitle), Orv::U8String(ExampleNotExported), 0, 0);
        return;
    }
    const Orv::U8String path =
        application->saveFileDialog(Orv::U8String("导出"), Orv::U8String("viza文件(*.viza)|*.viza|"),
                                    Orv::U8String("viza"), application->getProjectDisplayName());
    // The open project is checked again after the dialog. If another project, or none, is open
    // now, nothing is written.
    if (path.empty() || AppHost::Get().getProject() != project) {
        return;
    }
    // Written beside the target and renamed over it only when whole: a failed export keeps an older file.
    Orv::SException error;
    if (!ProjectFileSaver::ExportViza(*project, path, &error)) {
        // The reader's message goes to the console, with a fixed text when there is none. The user
        // sees only a general write-failure message.
        Orv::SConsole::Get()->log(Orv::U8String(error.message() != nullptr ? error.message() : "viza export failed"),
                                  Orv::ELogType::Error);
        application->showMessage(Orv::U8String("错误"), Orv::U8String("写入文件失败！请检查文件是否被占用。"), 2, 0);
    }
}

// ---------------------------------------------------------------------------------------------------------
// About, crank and help

void UIMainWindow::showAboutWindow() {
    RegisterProgramClasses(); // made by name
    UIAboutWindow::Open(getRootWindow());
}

void UIMainWindow::showVirtualCrankWindow() {
    RegisterProgramClasses(); // made by name
    UIVirtualCrankWindow::Open(getRootWindow());
}

UINetworkInfo* UIMainWindow::getHelpWindow() const {
    // A window that is destroyed but still referenced counts as no window.
    UINetworkInfo* window = m_help_window.get();
    return window != nullptr && !window->isDestroyed() ? window : nullptr;
}

void UIMainWindow::showHelp() {
    ProgramHost* application = ProgramHost::Get();
    if (application == nullptr) {
        return;
    }
    const WebServiceSettings& settings = application->getWebService().getSettings();
    Orv::U8String error;
    // An address from the launch check is held to the same rule as one asked for here.
    if (!IsAcceptableHelpAddress(application->getHelpUrl())) {
        application->setHelpUrl(Orv::U8String());
        const HelpAddressReply reply =
            RequestHelpAddress(application->getWebService(), ApplicationVersion::GetVersion());
        application->setHelpUrl(reply.address);
        error = reply.error;
    }
    const Orv::U8String address = application->getHelpUrl();
    // Still empty after the request means there is no usable address. The notice text is built
    // from the web settings and the request's error.
    if (address.empty()) {
        application->showMessage(Orv::U8String(NoticeTitle), HelpFailureText(settings, error), 2, 0);
        return;
    }
    // Only one help window is kept: an open one is destroyed before the new one is made.
    if (UINetworkInfo* open = getHelpWindow()) {
        open->destroyAll(false);
    }
    // The reference is reset whether or not a window was open, so a destroyed window is never
    // returned by getHelpWindow.
    m_help_window = nullptr;
    UINetworkInfo::ConstructArgs args = UINetworkInfo::MakeConstructArgs();
    args.title = Orv::U8String("帮助");
    args.pageUrl = address;
    args.focusable = true;
    args.parentWindow = getRootWindow();
    args.size = Orv::SVec2(1300.0f, 800.0f);
    // The size is set first because the centred position is computed from it.
    args.position = GetCenteredWindowPosition(args.size, getRootWindow());
    // These changes apply only when the style is a window style. They turn off minimising and
    // auto-sizing for the fixed 1300 by 800 window.
    if (auto* style = dynamic_cast<Orv::SWindow_Style*>(args.style.get())) {
        style->AllowMinimize(false, true);
        style->AutoSize(false, true);
    }
    auto* window = new UINetworkInfo();
    window->construct(&args);
    m_help_window = window;
    window->show(Orv::EWindowShowMode::Normal);
    // The address is marked as read once the window is shown, then the help badges are refreshed.
    application->getUsageInfo().markAsRead(address);
    updateHelpBadges();
}

} // namespace Qvk
