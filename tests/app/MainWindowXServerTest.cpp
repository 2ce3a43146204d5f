// The main window and the project editor in-process on the private X server, with the application object,
// a fresh data folder, no sound device and no network: the window's own title bar and buttons, closing,
// dropped files, the file name and title, tips, the editor's panels and overlays.

#include "app/dialogs/UIMessageWindow.h"
#include "app/editor/UIAudioExceptionPanel.h"
#include "app/editor/UIInfoPanel.h"
#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIProjectEditor.h"
#include "app/editor/UIVirtualKeyboardPanel.h"
#include "app/mainwindow/UIInitPanel.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/mainwindow/UIMainWindow_Style.h"
#include "app/mainwindow/UITipBox.h"
#include "app/mixer/UIChannelPanel.h"
#include "app/shell/Application.h"
#include "app/tracks/UITrackPanel.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/error/SException.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SEffectView.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/STextEditBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SComboBox_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/STextEditBox_Style.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/audio/Audio.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/files/ProjectFileSaver.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/qvkeditor/JackTestServer.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPng.h"
#include "tests/support/XServerTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Qvk::UIMainWindow;
using Qvk::UIMessageWindow;
using DropList = Orv::SArray<Orv::SWindowMessageHandler::DrapFile>;

// The text without its trailing line break.
std::string Trim(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

const char* const OpenFailedText = "打开工程文件失败！请检查文件是否被其他程序占用，或位置已被移动。";

class MainWindowXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    MainWindowXServerTest() : ApplicationXServerFixture({"import", "jq"}) {}

    // Starts the application and waits until the main window is mapped (the first-use notice answered).
    void start() {
        m_app = std::make_unique<Qvk::Application>();
        // As a start after the first one: no welcome over the window under test.
        m_app->getUsageInfo().setFirstWelcome(false);
        const std::string notice = waitForMessage("警告：初次使用-开启前详阅");
        ASSERT_FALSE(notice.empty()) << "no first-use notice";
        key(notice, "Return");
        ASSERT_TRUE(pumpUntil([&] {
            UIMainWindow* window = m_app->getMainWindow();
            return window != nullptr && window->getAppWindow() != nullptr && mapped(xidOf(window->getAppWindow()));
        }));
        m_xid = xidOf(window()->getAppWindow());
        // Shown maximised: the manager's size reaches the window after the map.
        ASSERT_TRUE(pumpUntil([&] { return window()->getAppWindow()->isMaximized(); }));
        ASSERT_TRUE(caughtUp());
        // The splash fades out over the window once it has handed on.
        ASSERT_TRUE(pumpUntil([&] { return m_app->getLaunchWindow() == nullptr; }));
    }
    // Waits until the window has taken the size the server holds for it, then lets it draw; whether it did.
    bool caughtUp() {
        const bool done = pumpUntil([&] {
            const TestSupport::XWindowRect rect = geometry(m_xid);
            const Orv::SVec2 size = window()->getGeometry().getSize();
            return rect.width == static_cast<int>(size.x) && rect.height == static_cast<int>(size.y);
        });
        tickFrames(2);
        return done;
    }

    UIMainWindow* window() const { return m_app->getMainWindow(); }
    Qvk::Project* project() const { return m_app->getEditor()->getProject(); }
    Qvk::UIProjectEditor* editor() const { return window()->getProjectEditor(); }
    std::string home() const { return m_home->path().string(); }

    // Answers the message on screen with its default button and waits until no message is queued.
    void answerMessage() {
        ASSERT_TRUE(pumpUntil([&] {
            return message() != nullptr && message()->getAppWindow() != nullptr &&
                   mapped(xidOf(message()->getAppWindow()));
        }));
        key(xidOf(message()->getAppWindow()), "Return");
        ASSERT_TRUE(pumpUntil([&] { return m_app->getMessageQueue().empty(); }));
    }
    // A left click at the middle of `widget` of a window shown on the server.
    void click(Orv::SWidget* widget, const std::string& xid) {
        const Orv::SVec2 at = widget->getGeometry().getAbsolutePosition() + widget->getGeometry().getSize() * 0.5f;
        const std::string x = std::to_string(static_cast<int>(at.x));
        const std::string y = std::to_string(static_cast<int>(at.y));
        s_server->xdotool({"windowactivate", "--sync", xid});
        pumpUntil([&] { return TestSupport::HasKeyboardFocus(xid); }, 10.0);
        s_server->xdotool({"mousemove", "--window", xid, x, std::to_string(static_cast<int>(at.y) + 1)});
        settleInput();
        s_server->xdotool({"mousemove", "--window", xid, x, y});
        Orv::SGuiContext* context = Orv::SGuiApplication::ContextOf(widget);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return AppTest::FrontIsIn(context, widget); }));
        s_server->xdotool({"click", "1"});
        settleInput();
    }
    std::string property(const std::string& name) const { return s_server->run({"xprop", "-id", m_xid, name}); }
    std::string screenshot(const std::string& name) const {
        const std::string path = (TestSupport::TestOutputDir() / (name + ".png")).string();
        s_server->run({"import", "-window", "root", "png32:" + path});
        return path;
    }

    // Writes a project of the 30-note box with one note; `change` may adjust it first.
    static void WriteProject(const std::string& path, const std::function<void(Qvk::Project&)>& change = {}) {
        Qvk::Editor editor;
        Qvk::Project* project =
            editor.newProjectFromInstrumnetClass(Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass());
        ASSERT_NE(project, nullptr);
        project->getArrangedTracks()[0]->addEvent(new Qvk::Track::NoteEvent(72, 0, 48));
        if (change) {
            change(*project);
        }
        Orv::SException error;
        ASSERT_TRUE(Qvk::ProjectFileSaver::SaveProject(*project, Orv::U8String(path.c_str()),
                                                       Qvk::ProjectFileSaver::SaveKind::Normal, &error))
            << error.message();
    }
    // Drops `paths` on the main window (a trailing "/" marks a folder), as the native window reports them.
    void drop(const std::vector<std::string>& paths) {
        DropList files;
        for (const std::string& path : paths) {
            Orv::SWindowMessageHandler::DrapFile file;
            const bool folder = !path.empty() && path.back() == '/';
            file.path = Orv::U8String((folder ? path.substr(0, path.size() - 1) : path).c_str());
            file.is_directory = folder ? 1 : 0;
            files.append(file);
        }
        // Taken at once; the frames let a message or an editor come up.
        window()->onNativeWindowDropFiles(files);
        tickFrames(2);
    }
    // Opens `path` as a dropped project and waits for its editor.
    void openByDrop(const std::string& path) {
        drop({path});
        ASSERT_TRUE(pumpUntil([&] { return editor() != nullptr && m_app->getCurrentProjectPath() == path.c_str(); }))
            << path;
        pumpFrames(2);
    }
    std::string fileNameShown() const { return window()->getFileNameBox()->getText().data(); }
    std::string configValue(const char* key) const {
        return Trim(s_server->run({"jq", std::string(".editor.") + key, home() + "/data/Quavertonwick/Config.json"}));
    }

    std::unique_ptr<QvkTesting::JackTestServer> m_jack; // goes after the application
    std::string m_xid;
};

TEST_F(MainWindowXServerTest, OwnTitleBarButtonsMoveAndCloseQuestion) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(Trim(s_server->run({"xdotool", "getwindowname", m_xid})), "Quavertonwick");
    EXPECT_NE(property("WM_NORMAL_HINTS").find("minimum size: 1000 by 500"), std::string::npos);
    // No frame from the window manager: the window draws its own title bar of 38 units.
    EXPECT_NE(property("_NET_FRAME_EXTENTS").find("= 0, 0, 0, 0"), std::string::npos) << property("_NET_FRAME_EXTENTS");
    EXPECT_EQ(window()->getStyle()->getTitleHeight(), 0.0f);
    EXPECT_EQ(window()->getContentHost()->getGeometry().getAbsolutePosition().y, 38.0f);

    // No project: the start panel fills the content area; the transport and generate controls are off.
    ASSERT_EQ(window()->getContentHost()->getChildren().size(), 1);
    Orv::SWidget* start = window()->getContentHost()->getChild(0);
    EXPECT_NE(dynamic_cast<Qvk::UIInitPanel*>(start), nullptr);
    EXPECT_EQ(start->getGeometry().getSize(), window()->getContentHost()->getGeometry().getSize());
    EXPECT_FALSE(window()->getTransportBar()->getStyle()->getEnabled());
    EXPECT_FALSE(window()->getGenerateButton()->getStyle()->getEnabled());
    screenshot("MainWindowXServerTest_NoProject");

    // Shown maximised; the maximise button restores the 1280 x 720 window.
    ASSERT_TRUE(window()->getAppWindow()->isMaximized());
    click(window()->getMaximizeWindowButton(), m_xid);
    ASSERT_TRUE(pumpUntil([&] {
        const TestSupport::XWindowRect rect = geometry(m_xid);
        return rect.width == 1280 && rect.height == 720;
    })) << geometry(m_xid).width
        << " x " << geometry(m_xid).height;
    EXPECT_FALSE(window()->getAppWindow()->isMaximized());
    EXPECT_TRUE(caughtUp());
    screenshot("MainWindowXServerTest_Restored");

    // Dragging an empty stretch of the title bar moves the window.
    const TestSupport::XWindowRect before = geometry(m_xid);
    s_server->xdotool({"mousemove", "--window", m_xid, "300", "12"});
    // The press must come after the window has taken the pointer's place as its caption.
    ASSERT_TRUE(
        pumpUntil([&] { return window()->getAppWindow()->getHitArea() == Orv::SAppWindow::HitArea::Caption; }, 10.0));
    settleInput();
    s_server->xdotool({"mousedown", "1"});
    // The manager takes the drag over once the program has handed it the press: a move before that is lost,
    // so the first step is made again until the window follows.
    const auto stepTo = [&](int step, int nudge) {
        s_server->xdotool({"mousemove", std::to_string(before.x + 300 + 10 * step + nudge),
                           std::to_string(before.y + 12 + 8 * step)});
    };
    int nudge = 0;
    ASSERT_TRUE(pumpUntil([&] {
        stepTo(1, nudge);
        nudge = 1 - nudge;
        return geometry(m_xid).y != before.y;
    })) << "the manager never took the drag";
    for (int step = 2; step <= 5; ++step) {
        stepTo(step, 0);
        EXPECT_TRUE(pumpUntil([&] { return std::abs(geometry(m_xid).y - (before.y + 8 * step)) <= 2; })) << step;
    }
    s_server->xdotool({"mouseup", "1"});
    EXPECT_TRUE(pumpUntil(
        [&] {
            const TestSupport::XWindowRect after = geometry(m_xid);
            return std::abs(after.x - (before.x + 50)) <= 2 && std::abs(after.y - (before.y + 40)) <= 2;
        },
        10.0))
        << "from " << before.x << "," << before.y << " to " << geometry(m_xid).x << "," << geometry(m_xid).y;

    // Maximise again, then minimise.
    click(window()->getMaximizeWindowButton(), m_xid);
    EXPECT_TRUE(pumpUntil([&] { return window()->getAppWindow()->isMaximized(); }, 10.0));
    click(window()->getMinimizeWindowButton(), m_xid);
    EXPECT_TRUE(pumpUntil([&] { return property("WM_STATE").find("Iconic") != std::string::npos; }, 10.0))
        << property("WM_STATE");
    s_server->xdotool({"windowactivate", "--sync", m_xid});
    ASSERT_TRUE(pumpUntil([&] {
        return mapped(m_xid) && TestSupport::HasKeyboardFocus(m_xid) && !window()->getAppWindow()->isMinimized();
    }));
    EXPECT_TRUE(caughtUp());

    // Closing with no project asks first, Cancel highlighted; Cancel keeps the program.
    click(window()->getCloseWindowButton(), m_xid);
    const std::string question = waitForMessage("提示");
    ASSERT_FALSE(question.empty());
    EXPECT_STREQ(message()->getText().data(), "确定退出？");
    EXPECT_EQ(message()->getIconKind(), 1);
    EXPECT_EQ(message()->getButtonSet(), 1);
    EXPECT_EQ(message()->getFramedButton(), message()->getButtons()[1]) << "Cancel is not the highlighted button";
    key(question, "Return");
    ASSERT_TRUE(pumpUntil([&] { return message() == nullptr; }));
    EXPECT_FALSE(m_app->shouldQuit());
    EXPECT_NE(window(), nullptr);

    // OK ends it.
    click(window()->getCloseWindowButton(), m_xid);
    const std::string again = waitForMessage("提示");
    ASSERT_FALSE(again.empty());
    ASSERT_TRUE(pressMessageButton(0));
    EXPECT_TRUE(pumpUntil([&] { return m_app->shouldQuit(); }, 10.0));
}

TEST_F(MainWindowXServerTest, DroppedFiles) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string work = home() + "/work";
    std::filesystem::create_directories(work + "/folder");
    ASSERT_NO_FATAL_FAILURE(WriteProject(work + "/Song.qvp"));
    ASSERT_NO_FATAL_FAILURE(WriteProject(work + "/Other.qvp"));
    ASSERT_NO_FATAL_FAILURE(WriteProject(work + "/Capital.QVP"));
    {
        // A project file cut short: its chunks run past the end.
        std::ifstream whole(work + "/Song.qvp", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
        std::ofstream broken(work + "/broken.qvp", std::ios::binary);
        broken << bytes.substr(0, bytes.size() / 2);
    }
    {
        std::ofstream midi(work + "/tune.mid", std::ios::binary);
        midi << "MThd";
    }

    // A project file that cannot be opened (it was moved away: the link points nowhere).
    std::filesystem::create_symlink(work + "/moved-away.qvp", work + "/gone.qvp");

    struct Case {
        const char* name;
        std::vector<std::string> files;
        const char* title; // the message shown, or null for none
        const char* text;  // its text; null: the reader's own words
        int32_t icon;
    };
    const Case cases[] = {
        {"empty list", {}, nullptr, nullptr, 0},
        {"a folder first", {work + "/folder/", work + "/Song.qvp"}, nullptr, nullptr, 0},
        {"QVP in capitals", {work + "/Capital.QVP"}, nullptr, nullptr, 0},
        {"another extension", {work + "/notes.txt"}, nullptr, nullptr, 0},
        {"a MIDI file without a project",
         {work + "/tune.mid", work + "/Song.qvp"},
         "提示",
         "需要新建工程后才能导入MID",
         1},
        {"a damaged project", {work + "/broken.qvp"}, "错误", nullptr, 2},
        {"a project that cannot be opened", {work + "/gone.qvp"}, "错误", OpenFailedText, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drop(c.files);
        if (c.title != nullptr) {
            ASSERT_FALSE(m_app->getMessageQueue().empty());
            const Qvk::MessageInfo& shown = *m_app->getMessageQueue().front();
            EXPECT_STREQ(shown.title.data(), c.title);
            if (c.text != nullptr) {
                EXPECT_STREQ(shown.text.data(), c.text);
            } else {
                EXPECT_FALSE(shown.text.empty());
            }
            EXPECT_EQ(shown.icon, c.icon);
            EXPECT_EQ(shown.buttons, 0);
            ASSERT_NO_FATAL_FAILURE(answerMessage());
        } else {
            EXPECT_TRUE(m_app->getMessageQueue().empty());
        }
        EXPECT_EQ(project(), nullptr) << "a project was opened";
        EXPECT_EQ(editor(), nullptr);
        EXPECT_STREQ(window()->getTitle().data(), "Quavertonwick");
    }

    // Only the first of several project files opens.
    ASSERT_NO_FATAL_FAILURE(openByDrop(work + "/Song.qvp"));
    EXPECT_STREQ(window()->getTitle().data(), "Song.qvp - Quavertonwick");
    EXPECT_EQ(Trim(s_server->run({"xdotool", "getwindowname", m_xid})), "Song.qvp - Quavertonwick");
    EXPECT_EQ(fileNameShown(), "Song.qvp");
    EXPECT_STREQ(window()->getFileNameBox()->getToolTip().data(), (work + "/Song.qvp").c_str());
    EXPECT_TRUE(window()->getTransportBar()->getStyle()->getEnabled());
    EXPECT_TRUE(window()->getGenerateButton()->getStyle()->getEnabled());
    project()->markModified();
    pumpFrames(2);
    EXPECT_EQ(fileNameShown(), "Song.qvp*");

    // A damaged project while one is open: the message, and the open project stays as it was.
    Qvk::Project* open = project();
    drop({work + "/broken.qvp", work + "/Other.qvp"});
    // The modified project is asked about first: don't save.
    ASSERT_FALSE(m_app->getMessageQueue().empty());
    EXPECT_STREQ(m_app->getMessageQueue().front()->text.data(), "是否保存更改到 Song.qvp?");
    ASSERT_NE(waitForMessage("提示"), "");
    ASSERT_TRUE(pressMessageButton(1));
    ASSERT_TRUE(pumpUntil([&] {
        return !m_app->getMessageQueue().empty() && m_app->getMessageQueue().front()->title == "错误";
    })) << (m_app->getMessageQueue().empty() ? std::string("no message")
                                             : std::string(m_app->getMessageQueue().front()->text.data()));
    ASSERT_NO_FATAL_FAILURE(answerMessage());
    EXPECT_EQ(project(), open) << "a half-loaded project replaced the open one";
    EXPECT_STREQ(m_app->getCurrentProjectPath().data(), (work + "/Song.qvp").c_str());
    EXPECT_STREQ(window()->getTitle().data(), "Song.qvp - Quavertonwick");

    // A new, never-saved project: an empty file name box and the plain title, modified or not.
    m_app->closeProject();
    ASSERT_NE(m_app->getEditor()->newProjectFromInstrumnetClass(
                  Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass()),
              nullptr);
    m_app->setCurrentProjectPath(Orv::U8String());
    window()->updateWindowTitle();
    pumpFrames(2);
    EXPECT_EQ(fileNameShown(), "");
    EXPECT_STREQ(window()->getTitle().data(), "Quavertonwick");
    project()->markModified();
    pumpFrames(2);
    EXPECT_EQ(fileNameShown(), "");
}

TEST_F(MainWindowXServerTest, EditorPanelsInfoPanelAndPreferences) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string work = home() + "/work";
    std::filesystem::create_directories(work);
    ASSERT_NO_FATAL_FAILURE(WriteProject(work + "/Card.qvp", [](Qvk::Project& project) {
        project.setComments(Orv::U8String("三段"));
        project.setShowInfoOnOpening(true);
    }));
    ASSERT_NO_FATAL_FAILURE(WriteProject(work + "/Plain.qvp", [](Qvk::Project& project) {
        project.setTitle(Orv::U8String("小星星"));
        project.setSubtitle(Orv::U8String("练习"));
    }));

    // Show-info-on-opening: the card is up at once, with "未命名标题" for the empty title.
    ASSERT_NO_FATAL_FAILURE(openByDrop(work + "/Card.qvp"));
    Qvk::UIInfoPanel* info = editor()->getInfoPanel();
    EXPECT_STREQ(info->getCurrentState().data(), "normal");
    EXPECT_STREQ(info->getTitleBox()->getText().data(), "未命名标题");
    EXPECT_EQ(info->getSubtitleBox()->getStyle()->getVisibility(), Orv::EVisibility::Collapsed);
    EXPECT_STREQ(info->getCommentsBox()->getText().data(), "三段");
    EXPECT_EQ(info->getInstrumentInfoBox()->getStyle()->getVisibility(), Orv::EVisibility::Visible);
    EXPECT_FALSE(info->getInstrumentInfoBox()->getText().empty()) << "the paper strip's summary line";
    ASSERT_TRUE(pumpUntil([&] { return !info->isTransitioning(); }));
    tickFrames(2);
    screenshot("MainWindowXServerTest_InfoPanel");

    // Panels: MIDI panel on the left, the 180-unit track column on the right; the two optional panels
    // follow the preferences (off by default).
    const Orv::SGeometry& midi = editor()->getMidiPanel()->getGeometry();
    const Orv::SGeometry& tracks = editor()->getTrackPanel()->getGeometry();
    const Orv::SVec2 host = window()->getContentHost()->getGeometry().getSize();
    EXPECT_EQ(midi.getAbsolutePosition().x, 0.0f);
    EXPECT_EQ(tracks.getSize().x, 180.0f);
    EXPECT_EQ(tracks.getAbsolutePosition().x + 180.0f, host.x);
    EXPECT_EQ(midi.getSize().x, host.x - 180.0f);
    EXPECT_EQ(editor()->getChannelPanel()->getStyle()->getVisibility(), Orv::EVisibility::Collapsed);
    EXPECT_EQ(editor()->getVirtualKeyboardPanel()->getStyle()->getVisibility(), Orv::EVisibility::Collapsed);

    // A press on the editor outside the card hides it.
    const std::string x = std::to_string(static_cast<int>(midi.getAbsolutePosition().x + 30.0f));
    const std::string y = std::to_string(static_cast<int>(midi.getAbsolutePosition().y + 30.0f));
    s_server->xdotool({"mousemove", "--window", m_xid, x, y});
    settleInput();
    s_server->xdotool({"click", "1"});
    EXPECT_TRUE(pumpUntil([&] { return info->getCurrentState() == "hidden"; }, 5.0));
    // Toggling shows it again, and a press while the pointer is on it keeps it.
    editor()->toggleInfoPanel();
    EXPECT_STREQ(info->getCurrentState().data(), "normal");
    ASSERT_TRUE(pumpUntil([&] { return !info->isTransitioning(); }, 10.0));
    pumpFrames(2);
    click(info->getTitleBox(), m_xid);
    EXPECT_STREQ(info->getCurrentState().data(), "normal");
    editor()->hideInfoPanel();
    EXPECT_STREQ(info->getCurrentState().data(), "normal") << "hidden while the pointer is over it";

    editor()->setChannelPanelVisible(true);
    editor()->setVirtualKeyboardPanelVisible(true);
    pumpFrames(2);
    EXPECT_EQ(editor()->getChannelPanel()->getStyle()->getVisibility(), Orv::EVisibility::Visible);
    EXPECT_EQ(editor()->getChannelPanel()->getGeometry().getSize().y, 200.0f);
    EXPECT_EQ(editor()->getVirtualKeyboardPanel()->getGeometry().getSize().y, 55.0f);
    EXPECT_EQ(configValue("channel_panel_enabled"), "true");
    EXPECT_EQ(configValue("virtual_keyboard_enabled"), "true");
    screenshot("MainWindowXServerTest_AllPanels");

    // Without the flag the card stays hidden; a later editor takes the preferences along.
    ASSERT_NO_FATAL_FAILURE(openByDrop(work + "/Plain.qvp"));
    info = editor()->getInfoPanel();
    EXPECT_STREQ(info->getCurrentState().data(), "hidden");
    EXPECT_STREQ(info->getTitleBox()->getText().data(), "小星星");
    EXPECT_EQ(info->getSubtitleBox()->getStyle()->getVisibility(), Orv::EVisibility::Visible);
    EXPECT_EQ(editor()->getChannelPanel()->getStyle()->getVisibility(), Orv::EVisibility::Visible);
    editor()->setChannelPanelVisible(false);
    editor()->setVirtualKeyboardPanelVisible(false);
    EXPECT_EQ(configValue("channel_panel_enabled"), "false");
    EXPECT_EQ(configValue("virtual_keyboard_enabled"), "false");
    pumpFrames(2);
    screenshot("MainWindowXServerTest_OpenedProject");
}

TEST_F(MainWindowXServerTest, ProjectCallbacksNeverReachADestroyedEditor) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string work = home() + "/work";
    std::filesystem::create_directories(work);
    ASSERT_NO_FATAL_FAILURE(WriteProject(work + "/Song.qvp"));
    ASSERT_NO_FATAL_FAILURE(openByDrop(work + "/Song.qvp"));

    const Orv::SWidgetRef<Qvk::UITrackPanel> firstTracks(editor()->getTrackPanel());
    const Orv::SWidgetRef<Qvk::UIChannelPanel> firstChannels(editor()->getChannelPanel());
    // The same project gets a new editor: only the new one hears the project.
    window()->onProjectChanged();
    Qvk::UITrackPanel* tracks = editor()->getTrackPanel();
    Qvk::UIChannelPanel* channels = editor()->getChannelPanel();
    ASSERT_NE(tracks, firstTracks.get());
    const int rebuilds = tracks->getRebuildCount();
    const int refreshes = channels->getRefreshCount();
    project()->notifyTracksChanged();
    EXPECT_EQ(tracks->getRebuildCount(), rebuilds + 1);
    ASSERT_NE(project()->addChannel(new Qvk::Channel()), 0u);
    EXPECT_EQ(channels->getRefreshCount(), refreshes + 1);
    EXPECT_EQ(tracks->getRebuildCount(), rebuilds + 2);
    pumpFrames(2);
    EXPECT_EQ(firstTracks.get(), nullptr) << "the first editor's panels were not deleted";
    EXPECT_EQ(firstChannels.get(), nullptr);

    // The editor goes while the project stays: nothing reaches the deleted panels (the sanitizer watches).
    window()->getContentHost()->getChild(0)->destroyAll(false);
    pumpFrames(2);
    project()->notifyTracksChanged();
    ASSERT_NE(project()->addChannel(new Qvk::Channel()), 0u);
}

TEST_F(MainWindowXServerTest, TipsStackAndLeaveOneSecondAfterTheirDuration) {
    ASSERT_NO_FATAL_FAILURE(start());
    window()->showTip(Orv::U8String("已保存"));
    window()->showTip(Orv::U8String("注意：音符超出范围"), 1, 0.6f);
    ASSERT_EQ(window()->getTipArea()->getChildren().size(), 2);
    auto* first = dynamic_cast<Qvk::UITipBox*>(window()->getTipArea()->getChild(0));
    auto* second = dynamic_cast<Qvk::UITipBox*>(window()->getTipArea()->getChild(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(first->getText().data(), "已保存");
    EXPECT_FLOAT_EQ(first->getDuration(), 2.0f);
    EXPECT_EQ(second->getKind(), 1);
    const auto labelColour = [](Qvk::UITipBox* tip) {
        Orv::SArray<Orv::SWidget*> found;
        std::function<void(Orv::SWidget*)> walk = [&](Orv::SWidget* widget) {
            if (dynamic_cast<Orv::SLabel*>(widget) != nullptr) {
                found.append(widget);
            }
            for (Orv::SWidget* child : widget->getChildren()) {
                walk(child);
            }
        };
        walk(tip);
        return found.empty() ? Orv::SColorF::Transparent : static_cast<Orv::SLabel*>(found[0])->getStyle()->getColor();
    };
    EXPECT_EQ(labelColour(first), Orv::SColorF("#ffffff"));
    EXPECT_EQ(labelColour(second), Orv::SColorF("#ff7e00"));
    // Both rise into place over half a second of their own frame time, which a frame steps by at most 0.5 s:
    // the frame that ends the rise has drawn both, and the second, gone after 1.6 s, is still there.
    ASSERT_TRUE(pumpUntil([&] { return first->getElapsed() >= 0.5f; }));
    // The newest at the bottom.
    EXPECT_LT(first->getGeometry().getAbsolutePosition().y, second->getGeometry().getAbsolutePosition().y);
    screenshot("MainWindowXServerTest_Tips");

    // Each goes on its own schedule: kept up to duration + 1 s of its own frame time, gone after.
    struct Watch {
        Orv::SWidgetRef<Qvk::UITipBox> tip;
        float lastElapsed = 0.0f;
        float duration = 0.0f;
        bool leaving = false;
    };
    Watch watches[] = {{first, 0.0f, 2.0f}, {second, 0.0f, 0.6f}};
    ASSERT_TRUE(pumpUntil(
        [&] {
            bool all = true;
            for (Watch& watch : watches) {
                Qvk::UITipBox* tip = watch.tip.get();
                if (tip == nullptr || tip->isDestroyed()) {
                    continue;
                }
                all = false;
                watch.lastElapsed = tip->getElapsed();
                watch.leaving = watch.leaving || tip->getCurrentState() == "remove";
                EXPECT_FALSE(tip->getElapsed() <= tip->getDuration() && tip->getCurrentState() == "remove")
                    << "left before its duration";
            }
            return all;
        },
        60.0));
    for (const Watch& watch : watches) {
        EXPECT_TRUE(watch.leaving);
        EXPECT_LE(watch.lastElapsed, watch.duration + 1.0f);
        // The last look came at most one frame before the tip went, and the frame clock steps at most 0.5 s.
        EXPECT_GT(watch.lastElapsed, watch.duration + 1.0f - 0.5f) << "went too early";
    }
    EXPECT_TRUE(window()->getTipArea()->getChildren().empty());
}

TEST_F(MainWindowXServerTest, ScaleComboReadsTheProjectsScale) {
    EXPECT_STREQ(UIMainWindow::ScaleLabel(125000).data(), "1.25x");
    EXPECT_STREQ(UIMainWindow::ScaleLabel(120000).data(), "1.20x");
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string work = home() + "/work";
    std::filesystem::create_directories(work);
    ASSERT_NO_FATAL_FAILURE(WriteProject(work + "/Song.qvp"));
    ASSERT_NO_FATAL_FAILURE(openByDrop(work + "/Song.qvp"));
    Orv::SComboBox* combo = window()->getScaleComboBox();
    EXPECT_EQ(combo->getStyle()->getVisibility(), Orv::EVisibility::Visible) << "a paper-strip project";
    struct Case {
        int scale;
        const char* label;
    };
    for (const Case& c :
         {Case{125000, "1.25x"}, Case{100000, "1x"}, Case{120000, "1.20x"}, Case{50000, "0.5x"}, Case{200000, "2x"}}) {
        SCOPED_TRACE(c.scale);
        project()->setScale(c.scale);
        pumpFrames(2);
        EXPECT_STREQ(combo->getText()->getText().data(), c.label);
    }
}

TEST_F(MainWindowXServerTest, AudioDeviceNoticeWithoutADeviceFromTheFirstFrame) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_FALSE(m_app->getEditor()->getPlayer()->isAudioDeviceWorkNoraml()) << "the fixture has a sound device";
    const std::string work = home() + "/work";
    std::filesystem::create_directories(work);
    ASSERT_NO_FATAL_FAILURE(WriteProject(work + "/Song.qvp"));
    drop({work + "/Song.qvp"});
    ASSERT_TRUE(pumpUntil([&] { return editor() != nullptr; }));
    Qvk::UIProjectEditor* first = editor();
    // The editor is built inside the frame that opened the project; its first own frame shows the notice.
    m_app->pump();
    if (editor() == first) {
        EXPECT_EQ(editor()->getAudioExceptionPanel()->getStyle()->getVisibility(), Orv::EVisibility::Visible);
    }
    tickFrames(3);
    EXPECT_EQ(editor()->getAudioExceptionPanel()->getStyle()->getVisibility(), Orv::EVisibility::Visible);
    screenshot("MainWindowXServerTest_NoAudioDevice");
}

TEST_F(MainWindowXServerTest, AudioDeviceNoticeStaysAwayWithAWorkingDevice) {
    m_jack =
        std::make_unique<QvkTesting::JackTestServer>("qvk-mainwindow-" + std::to_string(getpid()), 44100, 256, false);
    const QvkTesting::JackTestServer& server = *m_jack;
    if (!server.problem().empty()) {
        QVK_SKIP_OR_FAIL(server.problem());
    }
    m_environment.set("JACK_DEFAULT_SERVER", server.name());
    m_environment.set("JACK_NO_START_SERVER", "1");
    ASSERT_NO_FATAL_FAILURE(start());
    const Orv::SArray<AudioDeviceInfo> devices = Qvk::Audio::GetAudioDevices(EAudioSystem_JACK);
    ASSERT_FALSE(devices.empty()) << "PortAudio lists no JACK output";
    m_app->getUserConfig().audioDeviceId = devices[0].index;
    m_app->restartAudioDevice();
    Qvk::Player* player = m_app->getEditor()->getPlayer();
    ASSERT_TRUE(player->getAudio()->isOpened());

    const std::string work = home() + "/work";
    std::filesystem::create_directories(work);
    ASSERT_NO_FATAL_FAILURE(WriteProject(work + "/Song.qvp"));
    ASSERT_NO_FATAL_FAILURE(openByDrop(work + "/Song.qvp"));
    for (int frame = 0; frame < 30; ++frame) {
        m_app->pump();
        ASSERT_EQ(editor()->getAudioExceptionPanel()->getStyle()->getVisibility(), Orv::EVisibility::Collapsed)
            << "frame " << frame;
    }
    m_app->getEditor()->getPlayer()->getAudio()->close();
}

} // namespace
