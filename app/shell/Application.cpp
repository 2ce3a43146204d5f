#include "app/shell/Application.h"

#include "app/dialogs/UIAppSettingWindow.h"
#include "app/dialogs/UINewProjectWindow.h"
#include "app/dialogs/UIProjectSettingWindow.h"
#include "app/dialogs/UIProjectsWindow.h"
#include "app/launch/UILaunchWindow.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/pianoroll/UIMidiView.h"
#include "app/services/AppResourceManager.h"
#include "app/services/ClassRegistration.h"
#include "app/services/OpenWindows.h"
#include "app/services/QvkColorChart.h"
#include "app/services/RecentProjects.h"
#include "app/services/Tutorial.h"
#include "app/services/UserDataFolder.h"
#include "app/services/WindowPlacement.h"
#include "app/shell/ProjectFileActions.h"
#include "orvapp/text/SFontCollection.h"
#include "orvapp/window/SAppWindow.h"
#include "orvapp/window/SApplication_Impl.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/string/U16String.h"
#include "qvkeditor/audio/Audio.h"
#include "qvkeditor/config/Config.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/generator/DrawingGenerator.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/player/MidiInput.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/player/TimerClock.h"
#include "qvkeditor/resource/EmbedRes.h"
#include "qvkeditor/synth/SoundFontManager.h"
#include "qvkver/ApplicationVersion.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace Qvk {

namespace {

const char* const FirstUseTitle = "警告：初次使用-开启前详阅";
const char* const FirstUseText =
    "1. 在确认软件音频系统工作正常之前请确保已降低系统音量（不是静音），并且不要佩戴耳机！以免由于音频系统工作异常造成"
    "听力损伤！\n2. 有极小部分人暴漏在特定光影图案或闪光光亮下时可能会引发癫痫，这种情况可能是未查出的癫痫症状引起，即"
    "使没有癫痫病史也有可能出现这种病症，\n如果您在使用软件过程中出现任何不适，如：头晕目眩、偏头痛、失去方向感、抽搐.."
    ". "
    "请立刻停止使用软件，并寻求医生的诊疗！";

// Frames a second while only the views following playback move: the play cursor glides at it (a film's rate), and
// a software renderer draws them on a fraction of a core. A hand on the mouse gets the configured rate back.
constexpr int16_t PlaybackFrameRate = 25;

void Log(const Orv::U8String& line, Orv::ELogType type = Orv::ELogType::Log) {
    Orv::SConsole::Get()->log(line, type);
}

int ConfigInt(const Config& config, const char* section, const char* key) {
    const char* value = config.getConfig(section, key);
    return value != nullptr ? std::atoi(value) : 0;
}

// Makes a window of the class `name` from the class factory and gives it `args` (filled by `fill`, which
// starts from the class's default arguments). Null when the class is missing.
template <typename Args, typename Fill> Orv::SAbstractWindow* MakeWindowByName(const char* name, Fill&& fill) {
    Orv::SClass* windowClass = Orv::SClassFactory::GetClass(name);
    auto* window = windowClass != nullptr ? dynamic_cast<Orv::SAbstractWindow*>(windowClass->newInstance()) : nullptr;
    if (window == nullptr) {
        return nullptr;
    }
    std::unique_ptr<Orv::SAbstractConstructArgs> made(window->newConstructArgs());
    auto* args = dynamic_cast<Args*>(made.get());
    if (args == nullptr) {
        delete window;
        return nullptr;
    }
    fill(*args);
    window->construct(args);
    return window;
}

// The instrument class named by the preference, or null when there is none of that name.
Orv::SClass* DefaultProjectClass(const Orv::U8String& name) {
    if (name.size() <= 1) {
        return nullptr;
    }
    Orv::SClass* cls = Orv::SClassFactory::GetClass(name.data());
    return cls != nullptr && cls->isDescendantOf(Instrument::StaticClass()) ? cls : nullptr;
}

} // namespace

Application::Application() : ProgramHost() {
    RegisterProgramClasses();
    Orv::SApplication::LastInstanceRef = this;
    DrawingGenerator::GGuidCallback = []() -> Orv::U8String {
        Application* application = Get();
        return application != nullptr ? application->m_usage_info.getClientId() : Orv::U8String();
    };
    // Run-time data comes from the program's folder, whatever the working directory.
    setResourceManager(new AppResourceManager(Config::ProgramFolder()));

    m_user_data_folder = UserDataFolder::Locate();
    m_user_config.setDataFolder(m_user_data_folder);
    m_user_config.load();
    m_usage_info.setDataFolder(m_user_data_folder);
    m_usage_info.load();

    m_color_chart = std::make_unique<QvkColorChart>();

    // Without a data folder there is nowhere to put the log file (never the file system's root).
    if (!m_user_config.logFile.empty() && !m_user_data_folder.empty()) {
        Orv::U16String path;
        path.fromString(m_user_data_folder + Orv::U8String("/") + m_user_config.logFile);
        Orv::SConsole::Get()->setLogFileName(path);
    }

    init(Orv::SRenderer::Auto, m_color_chart.get());
    // From here on a failed preference write can be shown.
    m_user_config.setSaveFailedHandler([this](const Orv::U8String& fault) {
        if (m_config_save_failure_shown) {
            return;
        }
        m_config_save_failure_shown = true;
        showMessage(Orv::U8String("警告"), Orv::U8String("设置保存失败，本次修改将不会被保留！\n") + fault, 2, 0);
    });
    setDpiMultiplier(m_user_config.dpiScale);

    const RenderSettings render = ReadRenderSettings(*Config::Get());
    setMaximumFrameRate(render.maxFps);
    getImpl()->setFollowFrameRate(PlaybackFrameRate);
    setSyncIntervalEnabled(render.syncInterval);
    setWebService(WebServiceSettings::Read(*Config::Get()));

    if (m_usage_info.isFirstLaunch()) {
        m_user_config.midiDeviceId = -1;
        m_user_config.audioDeviceId = Audio::GetDefaultDevice();
        // A failed save has logged its own line.
        Log(Orv::U8String(m_user_config.save() ? "First use detected, default configuration saved"
                                               : "First use detected"));
    }

    // The program's own font file where it ships one; the fonts the GUI application found stand in.
    const Orv::U8String font("resources/NotoSansSC-Regular.ttf");
    const Orv::U8String fontPath = static_cast<AppResourceManager*>(getResourceManager())->resolve(font);
    std::error_code error;
    if (std::filesystem::exists(fontPath.data(), error)) {
        Orv::SFontCollection::AddFontFile(fontPath);
    }

    // What the main window does not need loads while the launch window shows (after the first launch's
    // device choice above, which asks the audio system itself).
    m_startup_loads.start();

    UILaunchWindow::ConstructArgs launchArgs = UILaunchWindow::MakeConstructArgs();
    launchArgs.size = Orv::SVec2(565.0f, 240.0f);
    launchArgs.position = GetCenteredWindowPosition(launchArgs.size);
    launchArgs.doneDelegate = [this]() { showFirstUseNotice(); };
    auto* launch = new UILaunchWindow();
    launch->construct(&launchArgs);
    m_launch_window = launch;
    launch->show(Orv::EWindowShowMode::Normal);
}

Application::~Application() {
    finish();
    EmbedRes::Get()->preFree();
    setEditor(nullptr);
    m_editor.reset();

    // Images and icons hold textures: released while the renderer still runs (the base closes it).
    Orv::SResourceManager* resources = getResourceManager();
    setResourceManager(nullptr);
    delete resources;
    if (Orv::SColorChart::GetInUse() == m_color_chart.get()) {
        Orv::SColorChart::SetInUse(nullptr);
    }
    m_color_chart.reset();
}

void Application::finish() {
    if (m_finished) {
        return;
    }
    m_finished = true;
    m_user_config.setSaveFailedHandler(nullptr);
    if (GTutorial == m_tutorial.get()) {
        GTutorial = nullptr;
    }
    for (Orv::SAbstractWindow* window :
         {static_cast<Orv::SAbstractWindow*>(m_main_window.get()), m_launch_window.get()}) {
        if (window != nullptr && !window->isDestroyed()) {
            window->destroyAll(false);
        }
    }
    // Dialogs and messages still open go too, while the GUI application that deletes widgets still exists.
    std::vector<Orv::SWidgetRef<Orv::SAbstractWindow>> open;
    Orv::SList<Orv::SAppWindow*>& windows = getWindows();
    for (auto* node = windows.begin().node(); node != windows.tail(); node = node->next) {
        if (node->value != nullptr && node->value->getUserData() != nullptr) {
            open.emplace_back(static_cast<Orv::SAbstractWindow*>(node->value->getUserData()));
        }
    }
    for (const Orv::SWidgetRef<Orv::SAbstractWindow>& window : open) {
        if (window.get() != nullptr && !window->isDestroyed()) {
            window->destroyAll(false);
        }
    }
    cleanDeprecatedWidgets();

    sendCloseReport();
}

Application* Application::Get() {
    return dynamic_cast<Application*>(Orv::SApplication::LastInstanceRef);
}

Orv::U8String Application::getAutoSavedPath() const {
    return UserDataFolder::Join(m_user_data_folder, "AutoSaved");
}

Orv::SArray<Orv::U8String> Application::getRecentProjects() const {
    return RecentProjects::Read(m_user_data_folder);
}

void Application::addRecentProject(const Orv::U8String& path) {
    RecentProjects::Add(m_user_data_folder, path);
}

void Application::clearRecentProjects() {
    RecentProjects::Clear(m_user_data_folder);
}

void Application::autoSave(AutoSaver::Force force) {
    m_auto_saver.autoSave(m_editor != nullptr ? m_editor->getProject() : nullptr, m_current_project_path,
                          getAutoSavedPath(), force);
}

UIMainWindow* Application::getMainWindow() const {
    return m_main_window.get();
}

Orv::SAbstractWindow* Application::getLaunchWindow() const {
    return m_launch_window.get();
}

Application::RenderSettings Application::ReadRenderSettings(const Config& config) {
    RenderSettings settings;
    settings.maxFps = static_cast<int16_t>(ConfigInt(config, "Render", "max_fps"));
    settings.syncInterval = ConfigInt(config, "Render", "sync_interval") > 0;
    return settings;
}

void Application::showFirstUseNotice() {
    if (!m_usage_info.isFirstLaunch()) {
        requestLaunchCheck();
        return;
    }
    showMessage(Orv::U8String(FirstUseTitle), Orv::U8String(FirstUseText), 0, 7, 0,
                [this](int) { requestLaunchCheck(); });
}

void Application::requestLaunchCheck() {
    setupEditor();
    // The sound fonts have been loading since the launch window opened; whatever needs one waits for them
    // where it asks the sound-font manager, not the main window here.
    LaunchCheckQuery query;
    query.version = ApplicationVersion::GetVersion();
    query.launchCount = m_usage_info.getLaunchCount();
    query.daysSinceFirstLaunch = m_usage_info.getDaysSinceFirstLaunch();
    query.clientId = m_usage_info.getClientId();
    if (!m_web_service->getSettings().isOnline()) {
        applyLaunchCheck(m_web_service->requestLaunchCheck(query));
        return;
    }
    // The service can take seconds to answer: the windows keep drawing meanwhile, and the frame after the
    // answer takes it up (onTick).
    m_startup_loads.startLaunchCheck(*m_web_service, query);
}

void Application::setupEditor() {
    const UserConfig& preferences = m_user_config;
    if (!preferences.asioEnabled) {
        Audio::Init_DisableAsio();
    }
    // The audio system's device scan ran while the launch window showed; the engine's device takes it over.
    m_startup_loads.waitForAudioSystem();
    m_editor = std::make_unique<Editor>();
    m_startup_loads.releaseAudioSystem();
    setEditor(m_editor.get());
    Player* player = m_editor->getPlayer();

    restartAudioDevice();
    // Without an open device playback still runs, silently, on the system's clock (the notice says why).
    player->getTimerClock().setEnabled(true);

    // The callback is set while the input is still closed: the MIDI thread reads it without a lock.
    if (MidiInput* midi = m_editor->getMidiInput()) {
        midi->setInputTranspose(preferences.transpose);
        // The keys sound as the piano roll names them: its display transpose, taken back.
        midi->setGetTransposeCallback([]() { return UIMidiView::LiveInputTranspose(); });
    }
    reopenMidiInput();

    m_editor->setMaxUndoLevels(static_cast<uint32_t>(preferences.maxUndoLevels));
    player->setVolume(preferences.mainVolume);
    player->setMetronomeEnabled(preferences.metronomeEnabled);
    player->setLoopEnabled(preferences.loopEnabled);
    player->setNonVocalizableCheck(preferences.nonVocalizableCheck);
}

void Application::restartAudioDevice() {
    Player* player = m_editor != nullptr ? m_editor->getPlayer() : nullptr;
    if (player == nullptr) {
        return;
    }
    player->resetAudioExceptionState();
    Audio* audio = player->getAudio();
    if (audio->isOpened()) {
        player->reset();
        audio->close();
    }
    audio->open(m_user_config.audioDeviceId, m_user_config.sampleRate, m_user_config.bufferSize);
}

void Application::reopenMidiInput() {
    MidiInput* midi = m_editor != nullptr ? m_editor->getMidiInput() : nullptr;
    if (midi == nullptr) {
        return;
    }
    if (midi->isOpened()) {
        midi->close();
    }
    if (m_user_config.midiDeviceId != -1) {
        midi->open(m_user_config.midiDeviceId);
    }
}

void Application::openMainWindow() {
    if (m_obsoleted) {
        // Closing the message ends the program as its button does: nothing would be left to run.
        showMessage(
            Orv::U8String("提示"), m_obsoleted_text, 2, 0, 0, [this](int) { exit(); }, nullptr,
            MessageClose::FirstButton);
        return;
    }
    UIMainWindow::ConstructArgs args = UIMainWindow::MakeConstructArgs();
    args.size = Orv::SVec2(1280.0f, 720.0f);
    args.position = GetCenteredWindowPosition(args.size);
    auto* window = new UIMainWindow();
    window->construct(&args);
    m_main_window = window;
    m_messages.setMainWindow(window);
    window->show(Orv::EWindowShowMode::Maximized);
    // Over the main window: the preferences or usage file that could not be read (or written) and is left alone.
    for (const Orv::U8String* problem : {&m_user_config.getLoadProblem(), &m_usage_info.getLoadProblem()}) {
        if (!problem->empty()) {
            showMessage(Orv::U8String("警告"), *problem, 1, 0);
        }
    }

    if (m_usage_info.isFirstWelcome()) {
        return; // the main window shows the first start's welcome panel, which opens its own song
    }
    Orv::SClass* projectClass = DefaultProjectClass(m_user_config.defaultInitProject);
    if (m_startup_file.size() > 1) {
        fileActions().openStartupFile(m_startup_file, m_user_config.defaultInitProject);
    } else if (projectClass != nullptr && m_editor != nullptr) {
        m_editor->newProjectFromInstrumnetClass(projectClass);
    }
    showNotices();
}

int Application::showMessage(const Orv::U8String& title, const Orv::U8String& text, int32_t icon, int32_t buttons,
                             int32_t option, const MessageDelegate& result, Orv::SAbstractWindow* parent,
                             MessageClose close) {
    Log(title + Orv::U8String(": ") + text, icon >= 1 && icon <= 3 ? Orv::ELogType::Warning : Orv::ELogType::Log);
    MessageInfo message;
    message.title = title;
    message.text = text;
    message.icon = icon;
    message.buttons = buttons;
    message.defaultButton = option;
    message.result = result;
    message.parent = parent;
    message.close = close;
    return m_messages.push(std::move(message));
}

void Application::setObsoleted(const Orv::U8String& text) {
    m_obsoleted = true;
    m_obsoleted_text = text;
}

void Application::showAppSettingWindow() {
    OpenWindows::Close("UIAppSettingWindow");
    Orv::SAbstractWindow* window = MakeWindowByName<UIAppSettingWindow::ConstructArgs>(
        "UIAppSettingWindow", [&](UIAppSettingWindow::ConstructArgs& args) {
            PlaceDialog(args, getMainWindow(), Orv::SVec2(550.0f, 500.0f));
        });
    if (window == nullptr) {
        return;
    }
    OpenWindows::Set("UIAppSettingWindow", window);
    setMonopolyWindow(window);
    window->show(Orv::EWindowShowMode::Normal);
}

void Application::showNewProjectWindow() {
    // Every way in asks first when the open project has unsaved changes.
    if (UIMainWindow* mainWindow = getMainWindow()) {
        mainWindow->getSaveNotice().show([](UIMainWindow::SaveNotice::ExecType) {
            if (Application* application = Application::Get()) {
                application->openNewProjectWindow();
            }
        });
        return;
    }
    openNewProjectWindow();
}

void Application::openNewProjectWindow() {
    OpenWindows::Close("UINewProjectWindow");
    Orv::SAbstractWindow* window = MakeWindowByName<UINewProjectWindow::ConstructArgs>(
        "UINewProjectWindow", [&](UINewProjectWindow::ConstructArgs& args) {
            PlaceDialog(args, getMainWindow(), Orv::SVec2(600.0f, 400.0f));
        });
    if (window == nullptr) {
        return;
    }
    OpenWindows::Set("UINewProjectWindow", window);
    setMonopolyWindow(window);
    window->show(Orv::EWindowShowMode::Normal);
}

void Application::showProjectSettingWindow() {
    OpenWindows::Close("UIProjectSettingWindow");
    // The window edits the open project: without one there is nothing to show.
    if (m_editor == nullptr || m_editor->getProject() == nullptr) {
        return;
    }
    Orv::SAbstractWindow* window = MakeWindowByName<UIProjectSettingWindow::ConstructArgs>(
        "UIProjectSettingWindow", [&](UIProjectSettingWindow::ConstructArgs& args) {
            PlaceDialog(args, getMainWindow(), Orv::SVec2(450.0f, 300.0f));
        });
    if (window == nullptr) {
        return;
    }
    OpenWindows::Set("UIProjectSettingWindow", window);
    window->show(Orv::EWindowShowMode::Normal);
}

Orv::SAbstractWindow* Application::getAppSettingWindow() const {
    return OpenWindows::Get("UIAppSettingWindow");
}

Orv::SAbstractWindow* Application::getNewProjectWindow() const {
    return OpenWindows::Get("UINewProjectWindow");
}

Orv::SAbstractWindow* Application::getProjectSettingWindow() const {
    return OpenWindows::Get("UIProjectSettingWindow");
}

void Application::closeProjectSettingWindow() {
    OpenWindows::Close("UIProjectSettingWindow");
}

namespace {

void ShowProjectsWindow(Orv::SGuiApplication& application, Orv::SAbstractWindow* mainWindow, int32_t mode,
                        const char* title, const Orv::SVec2& size) {
    Orv::SAbstractWindow* window = MakeWindowByName<UIProjectsWindow::ConstructArgs>(
        "UIProjectsWindow", [&](UIProjectsWindow::ConstructArgs& args) {
            PlaceDialog(args, mainWindow, size);
            args.title = Orv::U8String(title);
            args.m_mode = mode;
        });
    if (window == nullptr) {
        return;
    }
    application.setMonopolyWindow(window);
    window->show(Orv::EWindowShowMode::Normal);
}

} // namespace

void Application::showAutoSavedProjectsWindow() {
    ShowProjectsWindow(*this, getMainWindow(), 0, "自动备份", Orv::SVec2(350.0f, 500.0f));
}

void Application::showExampleProjectsWindow() {
    ShowProjectsWindow(*this, getMainWindow(), 1, "示例工程", Orv::SVec2(500.0f, 600.0f));
}

void Application::notifyTutorialAction(const Orv::U8String& action) {
    if (m_tutorial != nullptr) {
        m_tutorial->notifyAction(action);
    }
}

void Application::setTutorial(std::unique_ptr<Tutorial> tutorial) {
    m_tutorial = std::move(tutorial);
    GTutorial = m_tutorial.get();
}

bool Application::onWidgetHitFilter(Orv::SWidget* control) {
    (void)control;
    return true;
}

void Application::onBeginTick(float delta) {
    Orv::SGuiApplication::onBeginTick(delta);
    if (m_editor != nullptr) {
        const uint64_t serial = m_editor->getEditSerial();
        if (serial != m_painted_edit_serial) {
            m_painted_edit_serial = serial;
            repaintAllWindows();
        }
    }
}

void Application::onTick(float delta) {
    Orv::SGuiApplication::onTick(delta);
    if (LaunchCheckOutcome outcome; m_startup_loads.takeLaunchCheck(outcome)) {
        applyLaunchCheck(outcome);
    }
    if (m_tutorial != nullptr) {
        m_tutorial->tick(delta);
    }
    Player* player = m_editor != nullptr ? m_editor->getPlayer() : nullptr;
    // Frame rates count as "while playing" only with a project editor in the main window.
    const bool playing = m_main_window.get() != nullptr && m_main_window->getProjectEditor() != nullptr &&
                         player != nullptr && m_editor->getProject() != nullptr && player->isPlaying();
    m_frame_rate.addFrame(delta, playing);
    if (player != nullptr && player->isAnimating()) {
        getImpl()->requestFollowFrame(); // the views follow the player's thread
    }

    if (player != nullptr && player->isVolumeProtectionTriggered()) {
        showMessage(Orv::U8String("音量警告!"), Orv::U8String("音量异常！已触发音量保护自动静音！"), 3, 0);
        player->clearVolumeProtectionTriggered();
    }
}

} // namespace Qvk
