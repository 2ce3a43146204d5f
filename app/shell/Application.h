#pragma once

#include "app/platform/FileDialog.h"
#include "app/services/AutoSaver.h"
#include "app/services/ExampleProjectsPkgReader.h"
#include "app/services/FrameRateSampler.h"
#include "app/services/MessageQueue.h"
#include "app/services/ProgramHost.h"
#include "app/services/UsageInfo.h"
#include "app/services/UserConfig.h"
#include "app/services/WebService.h"
#include "app/shell/StartupLoads.h"
#include "orvcore/container/SArray.h"
#include "orvcore/string/U8String.h"
#include "orvgui/widget/SDelegate.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkver/Version.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace Orv {
class SAbstractWindow;
class SReadStream;
} // namespace Orv

namespace Qvk {

class Config;
class ProjectFileActions;
class QvkColorChart;
class Tutorial;
class UIMainWindow;
class UINetworkInfo;
class Editor;

// The program's application object: loads the preferences and the usage record, sets up the theme, the
// renderer and the frame pacing, opens the launch window and, when that is done, runs the launch sequence
// (first-use notice, engine and devices, launch check, main window). Each frame it samples the frame rate
// while a project plays and reports the player's volume protection. One instance, owned by the main
// function; GUI thread only.
class Application : public ProgramHost {
public:
    // One notice of the launch check.
    using NoticeInfo = Qvk::NoticeInfo;
    // Called with the index of the message button the user pressed.
    using MessageDelegate = Qvk::MessageDelegate;
    using MessageInfo = Qvk::MessageInfo;

    Application();
    // Runs finish() when the program has not, then lets go of the engine, the resources and the window system.
    ~Application() override;
    // The shut-down of what the user keeps: every window closes (what they store on closing is written) and
    // the close report goes out. Once; the program calls it after its loop and ends the process right after.
    void finish();

    // The running application, or null.
    static Application* Get();

    // The launch sequence, each step starting the next: the first-use notice (first launch only), the
    // launch check with the engine's set-up, the main window.
    void showFirstUseNotice();
    void requestLaunchCheck();
    void setupEditor();
    void openMainWindow();

    // Queues a message for the user; it shows once every message before it has been answered. icon: 0
    // information, 1 warning, 2 error, 3 volume warning; buttons: the message window's button set 0 to 7;
    // option: the default button (Enter, Space); result: hears the pressed button's index, not a close
    // unless `close` makes a close count as the first button; parent: the window the message is about
    // (may be null). Returns 1 when the message was shown at once, else 0.
    int showMessage(const Orv::U8String& title, const Orv::U8String& text, int32_t icon, int32_t buttons,
                    int32_t option = 0, const MessageDelegate& result = MessageDelegate(),
                    Orv::SAbstractWindow* parent = nullptr, MessageClose close = MessageClose::NoAnswer) override;
    MessageQueue& getMessageQueue() { return m_messages; }

    // The dialogs the application opens, centred over the main window (which owns them). The preferences,
    // new-project and project settings windows replace an open instance of their kind.
    void showAppSettingWindow() override;
    // The new-project window opens behind the save prompt of the main window (when there is one); the
    // project settings window only while a project is open.
    void showNewProjectWindow() override;
    // Opens the new-project window without asking.
    void openNewProjectWindow();
    void showProjectSettingWindow() override;
    void showAutoSavedProjectsWindow() override;
    void showExampleProjectsWindow() override;
    // Clears the player's device failure and opens the sound device again with the preferred device,
    // sample rate and buffer size (whether that works shows in the player's device state).
    void restartAudioDevice() override;
    // Closes the MIDI input when it is open, then opens the preferred device unless that is -1 (none);
    // whether that works shows in the input's state.
    void reopenMidiInput() override;
    // Destroys the open project settings window, if any.
    void closeProjectSettingWindow() override;
    // The open instances, or null.
    Orv::SAbstractWindow* getAppSettingWindow() const;
    Orv::SAbstractWindow* getNewProjectWindow() const;
    Orv::SAbstractWindow* getProjectSettingWindow() const;

    // The web service (defined in ApplicationWebService.cpp). Its base address comes from config.ini's
    // "WebService" section; empty, the program never goes on the network.
    Orv::U8String getServerBaseUrl() const;
    const WebService& getWebService() const override { return *m_web_service; }
    // Replaces the service (tests point it at a local peer).
    void setWebService(const WebServiceSettings& settings);
    // Sends the exit report; never throws. Part of the shut-down.
    void sendCloseReport();
    // Opens the update log (one window at a time), or says that it cannot be had.
    void showUpdateLogWindow() override;
    const Version& getLatestVersion() const override { return m_latest_version; }
    const Orv::U8String& getHelpUrl() const override { return m_help_url; }
    void setHelpUrl(const Orv::U8String& url) override { m_help_url = url; }
    UINetworkInfo* getUpdateLogWindow() const;

    // Set by the launch check when this version has been withdrawn: the main window then never opens and
    // the message with `text` ends the program.
    void setObsoleted(const Orv::U8String& text);
    bool isObsoleted() const { return m_obsoleted; }

    // Passes a user action ("sequencer-play", ...) to the running tutorial; nothing while none runs.
    void notifyTutorialAction(const Orv::U8String& action) override;
    // The running tutorial (also published as GTutorial), or null; the program starts none itself. Its
    // current step's time advances every frame.
    void setTutorial(std::unique_ptr<Tutorial> tutorial);
    bool onWidgetHitFilter(Orv::SWidget* control) override;

    // The file named on the command line (absolute), or "".
    void setStartupFile(const Orv::U8String& file) { m_startup_file = file; }

    UIMainWindow* getMainWindow() const;
    // The main window's requests of the windows below the top (defined in ApplicationHost.cpp).
    Orv::SAbstractWindow* getMainFrame() const override;
    UIProjectEditor* getProjectEditor() const override;
    void showMainWindowTip(const Orv::U8String& text, int32_t kind, float seconds) override;
    bool promptToSaveThen(std::function<void()> action) override;
    Orv::SAbstractWindow* getLaunchWindow() const;
    UserConfig& getUserConfig() override { return m_user_config; }
    UsageInfo& getUsageInfo() override { return m_usage_info; }
    // The per-user data folder, found once at start-up; "" when there is none (nothing is then written).
    const Orv::U8String& getAppDataPath() const override { return m_user_data_folder; }
    // Its folder of auto-save copies; "" without a data folder.
    Orv::U8String getAutoSavedPath() const override;
    // The recent projects, newest first.
    Orv::SArray<Orv::U8String> getRecentProjects() const override;
    void addRecentProject(const Orv::U8String& path);
    void clearRecentProjects() override;
    // Saves a copy of the open project when it has changes: at once when `force` is Yes, else at most every
    // five minutes. The project itself, its path and the recent list stay as they are.
    void autoSave(AutoSaver::Force force) override;
    // The open project's file; "" for a project never saved.
    const Orv::U8String& getCurrentProjectPath() const override { return m_current_project_path; }
    void setCurrentProjectPath(const Orv::U8String& path) { m_current_project_path = path; }

    // Project file actions (defined in ApplicationFileActions.cpp). Failures are shown as messages and change
    // neither the open project, nor its path, nor the recent list.
    // Opens a "qvp" or old "viza" project; one from the auto-save folder stays out of the recent list.
    // Whether it was opened.
    bool openProject(const Orv::U8String& path, bool fromAutoSave) override;
    // Opens an example of the examples package as "examples:/<name>.qvp", marked as an example and a copy.
    void openExampleProject(const ExampleProjectsPkgReader::File& entry) override;
    // Saves the open project; whether the file was written. An auto-save copy leaves path and list alone.
    bool saveProject(const Orv::U8String& path, bool autoSave) override;
    void closeProject() override;
    // The chosen path, or "" (cancelled, or no dialog program: then shown). `filter`: "desc|pattern|" pairs.
    Orv::U8String openFileDialog(const Orv::U8String& title, const Orv::U8String& filter) override;
    Orv::U8String saveFileDialog(const Orv::U8String& title, const Orv::U8String& filter,
                                 const Orv::U8String& defaultExtension, const Orv::U8String& defaultName) override;
    // The open project's file name without extension (and without an auto-save prefix), else its title.
    Orv::U8String getProjectDisplayName() const override;
    bool loadProjectFromStream(Orv::SReadStream* stream);
    // Answers the file dialogs in place of zenity (tests); empty: the real dialogs.
    using FileDialogRunner = std::function<FileDialog::Result(const FileDialog::Request&)>;
    void setFileDialogRunner(FileDialogRunner runner) { m_file_dialog_runner = std::move(runner); }

    // The frame pacing of config.ini's "Render" section: "max_fps" (0 or missing: no pacing) and whether
    // "sync_interval" asks for synchronised presentation (a value above 0).
    struct RenderSettings {
        int16_t maxFps = 0;
        bool syncInterval = false;
    };
    static RenderSettings ReadRenderSettings(const Config& config);

protected:
    void onTick(float delta) override;
    // A change of the project's data since the last frame repaints every window whole: views that show the
    // data without asking for a paint of their own are drawn again too.
    void onBeginTick(float delta) override;

private:
    // What the launch check's outcome leads to: stored values, the update prompt, a failure message or the
    // main window.
    void applyLaunchCheck(const LaunchCheckOutcome& outcome);
    // Opens the notices of the launch check over the main window, in order.
    void showNotices();
    // Hands the notice and page windows what they need of this application.
    void updateServiceContext();

    // The file actions working on this application's editor, path, recent list, messages and dialogs.
    ProjectFileActions fileActions();

    AutoSaver m_auto_saver; // holds the time of the last auto-save
    Orv::U8String m_startup_file;
    bool m_obsoleted = false;
    Orv::U8String m_obsoleted_text;
    Orv::U8String m_current_project_path;
    Version m_latest_version;
    Orv::SArray<NoticeInfo> m_notices;
    Orv::U8String m_help_url;
    Orv::U8String m_update_log_url;
    std::unique_ptr<WebService> m_web_service;
    Orv::SWidgetRef<UINetworkInfo> m_update_log_window;
    FrameRateSampler m_frame_rate;
    uint64_t m_painted_edit_serial = 0;
    MessageQueue m_messages;
    UsageInfo m_usage_info;
    Orv::SWidgetRef<Orv::SAbstractWindow> m_launch_window;
    Orv::SWidgetRef<UIMainWindow> m_main_window;
    std::unique_ptr<QvkColorChart> m_color_chart;
    std::unique_ptr<Editor> m_editor;
    std::unique_ptr<Tutorial> m_tutorial;
    Orv::U8String m_user_data_folder;
    UserConfig m_user_config;
    bool m_config_save_failure_shown = false; // a failed preference write is shown once per run
    FileDialogRunner m_file_dialog_runner;
    StartupLoads m_startup_loads; // sound fonts, device scan and launch check off the GUI thread
    bool m_finished = false;      // finish() ran
};

} // namespace Qvk
