// The running application plays a project on a JACK server (dummy driver): while the user changes what the
// device thread reads (the channel settings that make the project sort its notes again and flag them anew)
// the song plays on and stops cleanly, and under ThreadSanitizer (scripts/tsan) every such change holds the
// player's lock; a server at another rate than the stored preference plays at its own rate.

#include "app/editor/UIAudioExceptionPanel.h"
#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIProjectEditor.h"
#include "app/editor/UIVirtualKeyboard.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/mainwindow/UITimeView.h"
#include "app/mixer/UIChannel.h"
#include "app/mixer/UIChannelPanel.h"
#include "app/mixer/UIChannelSettingWindow.h"
#include "app/pianoroll/UIEditMidiView.h"
#include "app/services/UserConfig.h"
#include "app/shell/Application.h"
#include "app/widgets/UIProgressBar.h"
#include "app/widgets/UIVoltageDisplay.h"
#include "orvcore/error/SException.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/style/SBox_Style.h"
#include "qvkeditor/audio/Audio.h"
#include "qvkeditor/audio/AudioDeviceInfo.h"
#include "qvkeditor/audio/EAudioSystem.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/files/ProjectFileSaver.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_20Note.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/app/QuietContext.h"
#include "tests/qvkeditor/JackTestServer.h"
#include "tests/support/FrameDamage.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class JackPlaybackXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    JackPlaybackXServerTest() : ApplicationXServerFixture({"import", "convert"}) {}

    void TearDown() override {
        if (m_app != nullptr && m_app->getEditor() != nullptr) {
            m_app->getEditor()->getPlayer()->getAudio()->close();
        }
        ApplicationXServerFixture::TearDown();
    }

    // Starts the application on the test's JACK server with its device open; false (and the test skipped or
    // failed) when there is no server.
    bool startPlaying(int rate = 44100) {
        m_jack =
            std::make_unique<QvkTesting::JackTestServer>("qvk-edits-" + std::to_string(getpid()), rate, 256, false);
        if (!m_jack->problem().empty()) {
            TestSupport::SkipOrFail(m_jack->problem());
            return false;
        }
        m_environment.set("JACK_DEFAULT_SERVER", m_jack->name());
        m_environment.set("JACK_NO_START_SERVER", "1");
        EXPECT_TRUE(startToMainWindow());
        const Orv::SArray<AudioDeviceInfo> devices = Qvk::Audio::GetAudioDevices(EAudioSystem_JACK);
        EXPECT_FALSE(devices.empty()) << "PortAudio lists no JACK output";
        if (devices.empty()) {
            return false;
        }
        m_app->getUserConfig().audioDeviceId = devices[0].index;
        m_app->restartAudioDevice();
        EXPECT_TRUE(player()->getAudio()->isOpened());
        return player()->getAudio()->isOpened();
    }

    // A project of the 20-note box with a dense run of notes, some on one key close together (flagged too
    // close) and some overlapping, so that every re-sort rewrites flags and duplicate layers.
    std::string writeSong() {
        const std::string path = m_home->path().string() + "/Song.qvp";
        Qvk::Editor writer;
        Qvk::Project* project =
            writer.newProjectFromInstrumnetClass(Qvk::Instrument_Preset_PaperStripMusicBox_20Note::StaticClass());
        EXPECT_NE(project, nullptr);
        if (project == nullptr) {
            return "";
        }
        Qvk::Track* track = project->getArrangedTracks()[0];
        const uint8_t keys[] = {60, 62, 64, 65, 67, 69, 71, 72};
        for (uint32_t i = 0; i < 400; ++i) {
            track->addEvent(new Qvk::Track::NoteEvent(keys[i % 8], static_cast<int>(i * 6), 24));
            track->addEvent(new Qvk::Track::NoteEvent(keys[(i + 3) % 8], static_cast<int>(i * 6 + 1), 12));
        }
        Orv::SException error;
        EXPECT_TRUE(Qvk::ProjectFileSaver::SaveProject(*project, Orv::U8String(path.c_str()),
                                                       Qvk::ProjectFileSaver::SaveKind::Normal, &error))
            << error.message();
        return path;
    }

    Qvk::Player* player() const { return m_app->getEditor()->getPlayer(); }
    Qvk::UIProjectEditor* editor() const {
        return m_app->getMainWindow() != nullptr ? m_app->getMainWindow()->getProjectEditor() : nullptr;
    }
    std::string mainXid() const { return xidOf(m_app->getMainWindow()->getAppWindow()); }
    bool transitioning(const Orv::SGuiContext& context) const {
        for (const Orv::SGuiContext::WindgetInfo& info : context.getWidgets()) {
            if (info.widget != nullptr && info.widget->isTransitioning()) {
                return true;
            }
        }
        return false;
    }
    // The main window as the X server shows it, as a PNG in the test output folder; its path.
    std::string screenshot(const std::string& name) {
        const std::string path = (TestSupport::TestOutputDir() / (name + ".png")).string();
        s_server->run({"import", "-window", mainXid(), "png32:" + path});
        return path;
    }

    std::unique_ptr<QvkTesting::JackTestServer> m_jack; // goes after the application
};

TEST_F(JackPlaybackXServerTest, ChannelSettingsChangedDuringPlaybackLeaveTheSongPlaying) {
    if (!startPlaying()) {
        return;
    }
    const std::string path = writeSong();
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(m_app->openProject(Orv::U8String(path.c_str()), false));
    ASSERT_TRUE(pumpUntil([&] { return editor() != nullptr && m_app->getEditor()->getProject() != nullptr; }));
    Qvk::Project* project = m_app->getEditor()->getProject();
    player()->setLoopArea(0, 2400);
    player()->setLoopEnabled(true);

    // Space plays; the device thread moves the play position.
    key(mainXid(), "space");
    ASSERT_TRUE(player()->isPlaying());
    ASSERT_TRUE(pumpUntil([&] { return player()->getTick() > 0; })) << "the device never played";

    editor()->setChannelPanelVisible(true);
    Qvk::UIChannelPanel* panel = editor()->getChannelPanel();
    ASSERT_TRUE(pumpUntil([&] { return panel->getStrips().size() >= 2; }));
    panel->getStrips()[1]->openChannelSettings();
    Qvk::UIChannelSettingWindow* window = panel->getChannelSettingsWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return mapped(xidOf(window->getAppWindow())); }));
    ASSERT_TRUE(caughtUp(window));

    // Each click on "参与生成" flips the flag and re-sorts the notes the device thread is playing from.
    Qvk::Channel* channel = project->getChannels()[0];
    const bool generating = channel->isParticipateGenerate();
    for (int click = 0; click < 6; ++click) {
        const uint32_t before = player()->getTick();
        ASSERT_NO_FATAL_FAILURE(this->click(window->getGenerationBox()->getButton()));
        EXPECT_EQ(channel->isParticipateGenerate(), click % 2 == 0 ? !generating : generating) << click;
        // The device thread plays on between the changes.
        ASSERT_TRUE(pumpUntil([&] { return player()->getTick() != before; })) << click;
    }
    EXPECT_TRUE(player()->isPlaying());

    // The transport's stop button stops.
    ASSERT_NO_FATAL_FAILURE(this->click(m_app->getMainWindow()->getStopButton()));
    ASSERT_TRUE(pumpUntil([&] { return !player()->isPlaying(); })) << "the stop button did not stop";
    for (Qvk::Track* track : project->getTracks()) {
        for (Qvk::Track::Event* event = track->getSortedFirstEvent(); event != nullptr; event = event->getNextEvent()) {
            if (auto* note = dynamic_cast<Qvk::Track::NoteEvent*>(event)) {
                EXPECT_FALSE(note->isPlaying()) << "a note still marked sounding after the stop";
            }
        }
    }
}

TEST_F(JackPlaybackXServerTest, AServerAt48kHzIsTakenAtItsOwnRateAndThePreferenceIsKept) {
    ASSERT_EQ(Qvk::UserConfig().sampleRate, 44100) << "the default preference";
    if (!startPlaying(48000)) {
        return;
    }
    EXPECT_EQ(player()->getAudio()->getFreq(), 48000);
    EXPECT_EQ(m_app->getUserConfig().sampleRate, 44100);
    const std::string path = writeSong();
    ASSERT_TRUE(m_app->openProject(Orv::U8String(path.c_str()), false));
    ASSERT_TRUE(pumpUntil([&] { return editor() != nullptr; }));
    // The device calls back: no notice over the editor.
    ASSERT_TRUE(pumpUntil([&] { return player()->isAudioDeviceWorkNoraml(); }));
    for (int frame = 0; frame < 30; ++frame) {
        m_app->pump();
        ASSERT_EQ(editor()->getAudioExceptionPanel()->getStyle()->getVisibility(), Orv::EVisibility::Collapsed)
            << "frame " << frame;
    }
}

// While a song plays, a frame of the main window redraws the piano roll's play cursor column with its lit keys
// and flashing notes, the clock, the level meters, the progress line and the virtual keyboard's lit keys, and
// never the whole window. Once the song is paused and all has faded, the window shows what a full repaint draws.
TEST_F(JackPlaybackXServerTest, APlaybackFrameRedrawsOnlyWhatPlayingMoves) {
    if (!startPlaying()) {
        return;
    }
    const std::string path = writeSong();
    ASSERT_TRUE(m_app->openProject(Orv::U8String(path.c_str()), false));
    ASSERT_TRUE(pumpUntil([&] { return editor() != nullptr && m_app->getEditor()->getProject() != nullptr; }));
    editor()->setVirtualKeyboardPanelVisible(true);
    Qvk::UIMainWindow* main = m_app->getMainWindow();
    Orv::SGuiContext& context = *main->getContext();
    ASSERT_TRUE(pumpUntil([&] { return AppTest::IsQuiet(&context); }));

    key(mainXid(), "space");
    ASSERT_TRUE(player()->isPlaying());
    ASSERT_TRUE(pumpUntil([&] { return player()->getTick() > 0; })) << "the device never played";
    // The play button's new look plays out.
    ASSERT_TRUE(pumpUntil([&] { return !transitioning(context); }));

    // The parts playing moves, and how many frames redrew each.
    struct Part {
        std::string name;
        Orv::SRect box;
        int frames = 0;
    };
    std::vector<Part> parts;
    const auto add = [&](const char* name, const auto& widgets) {
        for (const Orv::SWidget* widget : widgets) {
            parts.push_back(Part{name, TestSupport::WidgetPixels(widget, 5)});
        }
    };
    Qvk::UIEditMidiView* roll = editor()->getMidiPanel()->getEditView();
    add("piano roll", std::vector<const Orv::SWidget*>{roll});
    add("clock", TestSupport::WidgetsOf<Qvk::UITimeView>(main));
    add("meter", TestSupport::WidgetsOf<Qvk::UIVoltageDisplay>(main));
    add("progress line", TestSupport::WidgetsOf<Qvk::UIProgressBar>(main));
    add("virtual keyboard", TestSupport::WidgetsOf<Qvk::UIVirtualKeyboard>(main));
    const auto frames = [&](const std::string& name) {
        int sum = 0;
        for (const Part& part : parts) {
            sum += part.name == name ? part.frames : 0;
        }
        return sum;
    };

    // The window keeps a few rectangles and merges the rest: a rectangle may cover some of the window between
    // parts, but each meets one, and a frame redraws a small share of the window.
    const Orv::SRect windowBox = TestSupport::WidgetPixels(main);
    const int64_t windowArea =
        static_cast<int64_t>(windowBox.right - windowBox.left) * (windowBox.bottom - windowBox.top);
    TestSupport::FrameDamageRecorder recorder(context);
    int painted = 0;
    for (int frame = 0; frame < 120 && player()->isPlaying(); ++frame) {
        tickFrames(1);
        const TestSupport::FrameDamage damage = recorder.take();
        if (damage.nothing()) {
            continue;
        }
        ++painted;
        ASSERT_FALSE(damage.whole) << "frame " << frame << " redrew the whole window";
        std::vector<bool> met(parts.size(), false);
        for (const Orv::SRect& rect : damage.rects) {
            bool known = false;
            for (size_t i = 0; i < parts.size(); ++i) {
                if (TestSupport::Meets(parts[i].box, rect)) {
                    met[i] = true;
                    known = true;
                }
            }
            EXPECT_TRUE(known) << "frame " << frame << " redrew a part playing does not move: " << damage;
        }
        for (size_t i = 0; i < parts.size(); ++i) {
            parts[i].frames += met[i] ? 1 : 0;
        }
        EXPECT_LT(damage.area() * 3, windowArea) << "frame " << frame << " redrew a third of the window: " << damage;
    }
    EXPECT_GT(painted, 20);
    EXPECT_GT(frames("piano roll"), painted / 2) << "the play cursor moves in every frame";
    EXPECT_GT(frames("clock"), 0);
    EXPECT_GT(frames("meter"), 0);
    EXPECT_GT(frames("virtual keyboard"), 0) << "no key lit";

    // Paused, the lights fade and the window comes to rest: what the partial frames left is what a whole repaint
    // draws.
    key(mainXid(), "space");
    ASSERT_TRUE(pumpUntil([&] { return !player()->isPlaying(); }));
    const std::vector<Qvk::UIVoltageDisplay*> meters = TestSupport::WidgetsOf<Qvk::UIVoltageDisplay>(main);
    ASSERT_TRUE(pumpUntil([&] {
        for (const Qvk::UIVoltageDisplay* meter : meters) {
            if (meter->getShownLevel() > 0.0f || meter->getPeak() > 0.0f) {
                return false; // still falling: the next frames change it
            }
        }
        return AppTest::IsQuiet(&context);
    }));
    tickFrames(2);
    // The roll draws straight into the window while it plays and from its own target at rest: the two ways may
    // round an anti-aliased edge one level apart, which is not a pixel left behind.
    const std::string left = screenshot("JackPlayback_AfterPartialFrames");
    context.markDirty(Orv::EInvalidFlag::Paint);
    tickFrames(2);
    const std::string whole = screenshot("JackPlayback_WholeRepaint");
    const std::string differing = s_server->run({"convert", left, whole, "-compose", "difference", "-composite",
                                                 "-separate", "-evaluate-sequence", "max", "-threshold", "0.5%",
                                                 "-format", "%[fx:round(mean*w*h)]", "info:-"});
    EXPECT_EQ(differing, "0") << "pixels the partial frames left behind: compare " << left << " with " << whole;
}

} // namespace
