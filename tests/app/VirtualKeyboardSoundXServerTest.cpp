// The computer keyboard as a MIDI keyboard heard through a real sound device: the running application on the
// private X server plays on a JACK server with its dummy driver, keys come from xdotool, and what the program
// sends out is recorded by jack_rec and measured by sox, in bands around each note's pitch. The virtual
// keyboard's key lights with the level of its sounding note, checked on screenshots.

#include "app/editor/UIProjectEditor.h"
#include "app/editor/UIVirtualKeyboard.h"
#include "app/editor/UIVirtualKeyboardPanel.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/services/UserConfig.h"
#include "app/shell/Application.h"
#include "orvcore/input/SKey.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SGuiContext.h"
#include "qvkeditor/audio/Audio.h"
#include "qvkeditor/commands/CMD_NewChannel.h"
#include "qvkeditor/commands/CMD_NewTrack.h"
#include "qvkeditor/commands/CMD_TrackSelectOperation.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/FreeInstrument.h"
#include "qvkeditor/instrument/Timbre.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/app/VirtualKeyPoint.h"
#include "tests/qvkeditor/JackTestServer.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Orv::SKey;
using Orv::SVec2;

// Bands around the fundamentals of C4 (261.6 Hz) and F sharp 4 (370.0 Hz); neither holds a harmonic of the
// other note.
const char* const BandC4 = "240-285";
const char* const BandFSharp4 = "345-395";
// "Organ 1" of the general MIDI sound font: a held note keeps its level.
constexpr int OrganPreset = 16;

class VirtualKeyboardSoundXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    VirtualKeyboardSoundXServerTest()
        : ApplicationXServerFixture({"xset", "jack_rec", "jack_lsp", "sox", "import", "convert"}) {}

    void SetUp() override {
        ApplicationXServerFixture::SetUp();
        if (!started()) {
            return;
        }
        m_jack =
            std::make_unique<QvkTesting::JackTestServer>("qvk-vkeys-" + std::to_string(getpid()), 44100, 256, false);
        if (!m_jack->problem().empty()) {
            QVK_SKIP_OR_FAIL(m_jack->problem());
        }
        m_environment.set("JACK_DEFAULT_SERVER", m_jack->name());
        m_environment.set("JACK_NO_START_SERVER", "1");
    }
    void TearDown() override {
        if (started()) {
            s_server->run({"xset", "r", "on"});
        }
        if (m_app != nullptr && m_app->getEditor() != nullptr) {
            // The sound client goes while its server still runs.
            player()->getAudio()->close();
        }
        ApplicationXServerFixture::TearDown();
    }

    // The application playing on the JACK server with the virtual keyboard shown and keyboard playing on,
    // a free project open; Z bound to C4 alone, X to C4 and F sharp 4.
    void open() {
        start();
        ASSERT_TRUE(acknowledgeFirstUse()) << "no first-use notice";
        ASSERT_TRUE(pumpUntil([&] {
            Qvk::UIMainWindow* main = window();
            return main != nullptr && main->getAppWindow() != nullptr && mapped(xidOf(main->getAppWindow()));
        }));
        Qvk::UserConfig& preferences = m_app->getUserConfig();
        preferences.virtualKeyboardEnabled = true;
        preferences.virtualKeyboardOverlay = true;
        preferences.virtualMidiKeys.clear();
        for (const auto& [code, note] : {std::pair<uint8_t, uint8_t>{90, 60}, {88, 60}, {88, 66}}) {
            preferences.virtualMidiKeys.append(Qvk::UserConfig::VirtualMidiKey{code, Qvk::MidiKey(note)});
        }
        ASSERT_NE(m_app->getEditor()->newProjectFromInstrumnetClass(Qvk::FreeInstrument::StaticClass()), nullptr);
        Qvk::Track* track = m_app->getEditor()->getEditTrack();
        ASSERT_NE(track, nullptr);
        track->getChannel()->setTimbre(Qvk::Timbre("GMBank", OrganPreset));
        const Orv::SArray<AudioDeviceInfo> devices = Qvk::Audio::GetAudioDevices(EAudioSystem_JACK);
        ASSERT_FALSE(devices.empty()) << "PortAudio lists no JACK output";
        preferences.audioDeviceId = devices[0].index;
        m_app->restartAudioDevice();
        ASSERT_TRUE(player()->getAudio()->isOpened());
        ASSERT_TRUE(pumpUntil([&] {
            return panel() != nullptr && keyboard()->getGeometry().getSize().x > 0.0f &&
                   panel()->getKeyboardScroll()->getView()->getGeometry().getSize().x > 0.0f;
        }));
        m_xid = xidOf(window()->getAppWindow());
        // A key held while the test waits must not repeat: the tests send repeats themselves.
        s_server->run({"xset", "r", "off"});
        window()->focus(false);
        s_server->xdotool({"windowactivate", "--sync", m_xid});
        // SDL sends keys to the window it has seen take the focus.
        ASSERT_TRUE(pumpUntil([&] { return TestSupport::HasKeyboardFocus(m_xid); }));
        tickFrames(2);
        m_ports = outputPorts();
        ASSERT_FALSE(m_ports.empty()) << "the program has no JACK output port";
    }

    Qvk::UIMainWindow* window() const { return m_app->getMainWindow(); }
    Qvk::Player* player() const { return m_app->getEditor()->getPlayer(); }
    Qvk::UIVirtualKeyboardPanel* panel() const {
        Qvk::UIProjectEditor* editor = window() != nullptr ? window()->getProjectEditor() : nullptr;
        return editor != nullptr ? editor->getVirtualKeyboardPanel() : nullptr;
    }
    Qvk::UIVirtualKeyboard* keyboard() const { return panel()->getKeyboard(); }
    std::vector<int> pressedNotes() const {
        std::vector<int> notes;
        for (const Qvk::MidiKey key : player()->getPressedNotes()) {
            notes.push_back(key.number());
        }
        std::sort(notes.begin(), notes.end());
        return notes;
    }

    // Key presses by xdotool, each waited for until the program has seen it.
    void down(const std::string& keys, SKey key) {
        ASSERT_TRUE(s_server->xdotool({"keydown", keys}));
        ASSERT_TRUE(pumpUntil([&] { return m_app->isKeydown(key); }, 10.0)) << keys;
        m_app->pump();
    }
    void up(const std::string& keys, SKey key) {
        ASSERT_TRUE(s_server->xdotool({"keyup", keys}));
        ASSERT_TRUE(pumpUntil([&] { return !m_app->isKeydown(key); }, 10.0)) << keys;
        m_app->pump();
    }
    // A second press of a key still held, as auto-repeat sends it; the tap of a harmless key after it shows
    // it was handled.
    void repeat(const std::string& keys) {
        ASSERT_TRUE(s_server->xdotool({"keydown", keys}));
        down("Shift_R", SKey::RightShift);
        up("Shift_R", SKey::RightShift);
    }

    // The output ports of the program's JACK client.
    std::vector<std::string> outputPorts() const {
        std::vector<std::string> ports;
        std::istringstream lines(s_server->run({"jack_lsp", "-p"}));
        std::string port;
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line[0] != '\t') {
                port = line;
            } else if (line.find("output") != std::string::npos && port.rfind("system:", 0) != 0) {
                ports.push_back(port);
            }
        }
        return ports;
    }
    // One second of the program's first output port, recorded while the application runs its frames, as
    // <test-output>/<name>.wav.
    std::string record(const std::string& name) {
        const std::string path = (TestSupport::TestOutputDir() / (name + ".wav")).string();
        const pid_t recorder = TestSupport::Spawn({"jack_rec", "-f", path, "-d", "1", m_ports[0]}, {});
        EXPECT_GT(recorder, 0);
        int status = -1;
        const bool ended = pumpUntil([&] { return waitpid(recorder, &status, WNOHANG) == recorder; }, 30.0);
        if (!ended) {
            kill(recorder, SIGTERM);
            waitpid(recorder, &status, 0);
        }
        EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "jack_rec " << path;
        return path;
    }
    // The RMS amplitude (full scale 1) of a recording, through a band pass of `band` Hz ("low-high") when
    // given; -1 when sox could not read it.
    double rms(const std::string& wav, const char* band = nullptr) const {
        std::string command = "sox '" + wav + "' -n";
        if (band != nullptr) {
            // A steep filter: the default transition band is wider than the band itself.
            command += std::string(" sinc -t 15 ") + band;
        }
        const std::string report = s_server->run({"sh", "-c", command + " stat 2>&1"});
        const size_t at = report.find("RMS     amplitude:");
        return at == std::string::npos ? -1.0 : std::atof(report.c_str() + at + 18);
    }
    double peak(const std::string& wav) const {
        const std::string report = s_server->run({"sh", "-c", "sox '" + wav + "' -n stat 2>&1"});
        const size_t at = report.find("Maximum amplitude:");
        return at == std::string::npos ? -1.0 : std::atof(report.c_str() + at + 18);
    }

    // Whether the output falls silent within ten recordings.
    bool fallsSilent(const std::string& name) {
        for (int take = 0; take < 10; ++take) {
            if (peak(record(name)) < 0.001) {
                return true;
            }
        }
        return false;
    }
    // A mouse button going down or up at `point` through the keyboard window's GUI context.
    void mouse(SVec2 point, bool down) {
        Orv::SGuiContext* context = Orv::SGuiApplication::ContextOf(keyboard());
        ASSERT_NE(context, nullptr);
        if (down) {
            context->onMouseEnter(point - SVec2(0.0f, 1.0f));
            context->onMouseMove(point - SVec2(0.0f, 1.0f));
            m_app->pump();
            context->onMouseMove(point);
            m_app->pump();
            context->onMouseDown(Orv::EMouseButton::Left, point);
        } else {
            context->onMouseUp(Orv::EMouseButton::Left, point);
        }
        m_app->pump();
        m_app->pump();
    }

    // The point at `across` of key `key`'s width and `depth` of the keyboard's height, in window units;
    // `scroll` first scrolls the keyboard so that the key shows in the middle.
    SVec2 keyPoint(int key, float across, float depth, bool scroll) {
        return AppTest::VirtualKeyPoint(panel(), key, across, depth, scroll, [this] { pumpFrames(3); });
    }
    std::string screenshot(const std::string& name) {
        for (int i = 0; i < 3; ++i) {
            m_app->pump();
        }
        const std::string path = (TestSupport::TestOutputDir() / (name + ".png")).string();
        s_server->run({"import", "-window", m_xid, "png32:" + path});
        return path;
    }
    // The colour at a point in window units as "r,g,b" (0..255).
    std::string colourAt(const std::string& png, SVec2 point) const {
        const std::string at =
            "p{" + std::to_string(static_cast<int>(point.x)) + "," + std::to_string(static_cast<int>(point.y)) + "}";
        std::string text = s_server->run(
            {"convert", png, "-format",
             "%[fx:round(255*" + at + ".r)],%[fx:round(255*" + at + ".g)],%[fx:round(255*" + at + ".b)]", "info:-"});
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
            text.pop_back();
        }
        return text;
    }

    std::unique_ptr<QvkTesting::JackTestServer> m_jack; // goes after the application
    std::vector<std::string> m_ports;
    std::string m_xid;
};

TEST_F(VirtualKeyboardSoundXServerTest, ABoundKeySoundsEachOfItsNotesOncePerPress) {
    ASSERT_NO_FATAL_FAILURE(open());
    const std::string before = record("VirtualKeyboardSound_Before");
    EXPECT_EQ(peak(before), 0.0) << "silent before any key: " << before;
    // Nothing sounds: the stream has paused, and the first key must start it again.
    ASSERT_TRUE(pumpUntil([this] { return !player()->getAudio()->isRunning(); })) << "the stream did not pause";

    // Z, bound to C4 alone: C4's band sounds, F sharp 4's holds only the organ's noise.
    ASSERT_NO_FATAL_FAILURE(down("z", SKey::Z));
    EXPECT_EQ(pressedNotes(), std::vector<int>{60});
    const std::string single = record("VirtualKeyboardSound_Z");
    ASSERT_NO_FATAL_FAILURE(up("z", SKey::Z));
    const double singleC4 = rms(single, BandC4);
    const double singleFSharp4 = rms(single, BandFSharp4);
    EXPECT_GT(rms(single), 0.01) << single;
    EXPECT_GT(singleC4, 0.005) << single;
    EXPECT_LT(singleFSharp4, singleC4 / 5.0) << single;

    // X, bound to both notes: both bands sound, alike.
    ASSERT_NO_FATAL_FAILURE(down("x", SKey::X));
    EXPECT_EQ(pressedNotes(), (std::vector<int>{60, 66}));
    const std::string both = record("VirtualKeyboardSound_X");
    const double bothC4 = rms(both, BandC4);
    const double bothFSharp4 = rms(both, BandFSharp4);
    EXPECT_GT(bothC4, 0.005) << both;
    EXPECT_GT(bothFSharp4, singleFSharp4 * 5.0) << both << " against " << single;
    EXPECT_GT(bothFSharp4, bothC4 / 3.0) << both;
    EXPECT_LT(bothFSharp4, bothC4 * 3.0) << both;
    // An auto-repeat of X starts nothing more; the notes sound on while the key is held.
    ASSERT_NO_FATAL_FAILURE(repeat("x"));
    EXPECT_EQ(pressedNotes(), (std::vector<int>{60, 66}));
    EXPECT_EQ(window()->getHeldVirtualKeys().size(), 2u);
    const std::string held = record("VirtualKeyboardSound_XRepeated");
    EXPECT_GT(rms(held), rms(both) * 0.5) << held << " against " << both;

    // One release stops everything the key started: the sound dies away, no note is left hanging.
    ASSERT_NO_FATAL_FAILURE(up("x", SKey::X));
    EXPECT_TRUE(player()->getPressedNotes().empty());
    EXPECT_TRUE(fallsSilent("VirtualKeyboardSound_After")) << "the released notes still sound after 10 s";
}

// A note started on one track's channel stops there, though another track became the edit track meanwhile.
TEST_F(VirtualKeyboardSoundXServerTest, ANoteHeldWhileTheEditTrackChangesStopsOnItsOwnChannel) {
    ASSERT_NO_FATAL_FAILURE(open());
    Qvk::Editor* editor = m_app->getEditor();
    Qvk::Track* first = editor->getEditTrack();
    editor->executeCommand(Qvk::CMD_NewChannel(), false);
    editor->executeCommand(Qvk::CMD_NewTrack(), false);
    Qvk::Project* project = editor->getProject();
    ASSERT_EQ(project->getArrangedTracks().size(), 2u);
    Qvk::Track* second = project->getArrangedTracks()[1];
    const uint32_t channel = project->getMaxChannelID();
    ASSERT_NE(channel, first->getChannelID());
    player()->lock();
    second->setChannelID(channel);
    player()->unlock();
    ASSERT_NE(second->getChannel(), first->getChannel());
    const auto editTrack = [&](Qvk::Track* track) {
        editor->executeCommand(Qvk::CMD_TrackSelectOperation(track, Qvk::CMD_TrackSelectOperation::Select), false);
        editor->executeCommand(
            Qvk::CMD_TrackSelectOperation(track == first ? second : first, Qvk::CMD_TrackSelectOperation::Unselect),
            false);
        ASSERT_EQ(editor->getEditTrack(), track);
    };
    const SVec2 c4 = keyPoint(60, 0.3f, 0.8f, true);

    struct Case {
        const char* name;
        bool mouse; // else the computer key Z
    };
    for (const Case& c : {Case{"computer key", false}, Case{"mouse", true}}) {
        SCOPED_TRACE(c.name);
        // Each case begins in silence, whatever the one before left sounding.
        player()->releaseAllKey(nullptr);
        ASSERT_NO_FATAL_FAILURE(editTrack(first));
        if (c.mouse) {
            ASSERT_NO_FATAL_FAILURE(mouse(c4, true));
        } else {
            ASSERT_NO_FATAL_FAILURE(down("z", SKey::Z));
        }
        EXPECT_EQ(pressedNotes(), std::vector<int>{60});
        EXPECT_GT(rms(record(std::string("VirtualKeyboardSound_Held_") + (c.mouse ? "Mouse" : "Key")), BandC4), 0.005);
        ASSERT_NO_FATAL_FAILURE(editTrack(second));
        if (c.mouse) {
            ASSERT_NO_FATAL_FAILURE(mouse(c4, false));
        } else {
            ASSERT_NO_FATAL_FAILURE(up("z", SKey::Z));
        }
        EXPECT_TRUE(player()->getPressedNotes().empty());
        EXPECT_TRUE(fallsSilent(std::string("VirtualKeyboardSound_Released_") + (c.mouse ? "Mouse" : "Key")))
            << "the note still sounds on the first track's channel";
    }
}

TEST_F(VirtualKeyboardSoundXServerTest, TheLevelOfASoundingNoteLightsItsKey) {
    ASSERT_NO_FATAL_FAILURE(open());
    // Halfway down, left of the black key beside: the bound keys' names stand at the keys' lower ends.
    const SVec2 c4 = keyPoint(60, 0.3f, 0.5f, true);
    const SVec2 f4 = keyPoint(65, 0.3f, 0.5f, false);
    const std::string quiet = screenshot("VirtualKeyboardSound_KeysQuiet");
    ASSERT_EQ(colourAt(quiet, c4), "255,255,255") << quiet;

    ASSERT_NO_FATAL_FAILURE(down("z", SKey::Z));
    // The device copies the key states in; the player's animation turns them into the level.
    ASSERT_TRUE(pumpUntil([&] { return player()->getKeyboardAnimtionTime(60) >= 1.0f; }, 10.0));
    const std::string lit = screenshot("VirtualKeyboardSound_KeyLit");
    int r = -1, g = -1, b = -1;
    const std::string colour = colourAt(lit, c4);
    std::sscanf(colour.c_str(), "%d,%d,%d", &r, &g, &b);
    // Sky blue over white: the red falls most.
    EXPECT_LT(r, 200) << lit << " " << colour;
    EXPECT_GT(b, 230) << lit << " " << colour;
    EXPECT_GT(b - r, 60) << lit << " " << colour;
    EXPECT_EQ(colourAt(lit, f4), "255,255,255") << "a key that does not sound stays white: " << lit;

    ASSERT_NO_FATAL_FAILURE(up("z", SKey::Z));
    ASSERT_TRUE(pumpUntil([&] { return player()->getKeyboardAnimtionTime(60) <= 0.0f; }, 10.0));
    const std::string after = screenshot("VirtualKeyboardSound_KeyDark");
    EXPECT_EQ(colourAt(after, c4), "255,255,255") << after;
}

} // namespace
