// The player on a real sound device: a JACK server with its dummy driver (a sound card without hardware,
// driven by a timer), reached through PortAudio's JACK host API. A second JACK client, loaded at run time
// from libjack, records what the player's stream delivers, frame by frame, so positions are measured in
// delivered frames rather than wall time.
#include "qvkeditor/audio/Audio.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/FreeInstrument.h"
#include "qvkeditor/player/MidiInput.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "tests/qvkeditor/JackTestServer.h"
#include "tests/qvkeditor/MidiIoTestSupport.h"
#include "tests/qvkeditor/PlayerTestAccess.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Qvk;

constexpr int Rate = 44100;
constexpr int Period = 64; // frames per JACK cycle and per device buffer

using TestSupport::WaitUntil;

#if defined(__SANITIZE_THREAD__)
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
#endif

// Copies samples out of a JACK port buffer. JACK runs the clients of one cycle in graph order and starts the
// next cycle when all are done, handing over through futexes in memory shared with the server, which
// ThreadSanitizer cannot see: without this, the player's client writing the next cycle into the buffer
// reads as a race with this copy.
void CopyFromPort(float* to, const float* from, size_t count) {
#if defined(__SANITIZE_THREAD__)
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
#endif
    std::memcpy(to, from, count * sizeof(float));
#if defined(__SANITIZE_THREAD__)
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
#endif
}

// A JACK client that records the left input, fed from every output port of other clients.
class JackCapture {
public:
    static constexpr size_t Capacity = static_cast<size_t>(Rate) * 20;

    ~JackCapture() {
        if (m_client != nullptr) {
            m_deactivate(m_client);
            m_close(m_client);
        }
        if (m_library != nullptr) {
            dlclose(m_library);
        }
    }

    // Empty on success, else the reason.
    std::string open(const std::string& server) {
        m_library = dlopen("libjack.so.0", RTLD_NOW | RTLD_LOCAL);
        if (m_library == nullptr) {
            return "libjack.so.0 cannot be loaded";
        }
        if (!load(m_open, "jack_client_open") || !load(m_close, "jack_client_close") ||
            !load(m_register, "jack_port_register") || !load(m_setProcess, "jack_set_process_callback") ||
            !load(m_activate, "jack_activate") || !load(m_deactivate, "jack_deactivate") ||
            !load(m_buffer, "jack_port_get_buffer") || !load(m_ports, "jack_get_ports") ||
            !load(m_connect, "jack_connect") || !load(m_free, "jack_free") || !load(m_portName, "jack_port_name")) {
            return "libjack lacks a function";
        }
        jack_status_t status{};
        m_client = m_open("qvk-capture", static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
                          server.c_str());
        if (m_client == nullptr) {
            return "the capture client cannot join the server";
        }
        m_input = m_register(m_client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        if (m_input == nullptr || m_setProcess(m_client, &JackCapture::Process, this) != 0 ||
            m_activate(m_client) != 0) {
            return "the capture client cannot start";
        }
        return "";
    }

    // Connects the first output port of every client but the server's own and this one; how many.
    int connectOutputs() {
        const char** const ports = m_ports(m_client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        int connected = 0;
        std::string lastClient;
        for (const char** port = ports; port != nullptr && *port != nullptr; ++port) {
            const std::string name(*port);
            const std::string client = name.substr(0, name.find(':'));
            if (client == "system" || client == "qvk-capture" || client == lastClient) {
                continue; // the left output comes first
            }
            lastClient = client;
            if (m_connect(m_client, *port, m_portName(m_input)) == 0) {
                ++connected;
            }
        }
        if (ports != nullptr) {
            m_free(static_cast<void*>(ports));
        }
        return connected;
    }

    size_t frames() const { return m_frames.load(std::memory_order_acquire); }
    float sample(size_t frame) const { return m_samples[frame]; }

private:
    template <typename Function> bool load(Function& function, const char* name) {
        function = reinterpret_cast<Function>(dlsym(m_library, name));
        return function != nullptr;
    }

    static int Process(jack_nframes_t count, void* self) {
        auto* const capture = static_cast<JackCapture*>(self);
        const auto* const in = static_cast<const float*>(capture->m_buffer(capture->m_input, count));
        const size_t at = capture->m_frames.load(std::memory_order_relaxed);
        const size_t n = std::min<size_t>(count, Capacity - at);
        CopyFromPort(capture->m_samples.data() + at, in, n);
        capture->m_frames.store(at + n, std::memory_order_release);
        return 0;
    }

    void* m_library = nullptr;
    decltype(&jack_client_open) m_open = nullptr;
    decltype(&jack_client_close) m_close = nullptr;
    decltype(&jack_port_register) m_register = nullptr;
    decltype(&jack_set_process_callback) m_setProcess = nullptr;
    decltype(&jack_activate) m_activate = nullptr;
    decltype(&jack_deactivate) m_deactivate = nullptr;
    decltype(&jack_port_get_buffer) m_buffer = nullptr;
    decltype(&jack_get_ports) m_ports = nullptr;
    decltype(&jack_connect) m_connect = nullptr;
    decltype(&jack_free) m_free = nullptr;
    decltype(&jack_port_name) m_portName = nullptr;
    jack_client_t* m_client = nullptr;
    jack_port_t* m_input = nullptr;
    std::vector<float> m_samples = std::vector<float>(Capacity, 0.0f);
    std::atomic<size_t> m_frames{0};
};

// A dummy-driver JACK server of its own, the editor's player on its JACK device, and the capture client.
class JackPlayerTest : public testing::Test {
protected:
    void SetUp() override {
        m_server =
            std::make_unique<QvkTesting::JackTestServer>("qvk-player-" + std::to_string(getpid()), Rate, Period, true);
        if (!m_server->problem().empty()) {
            GTEST_SKIP() << m_server->problem();
        }
        // PortAudio looks for JACK servers when it initialises, which the player's device does.
        m_environment.set("JACK_DEFAULT_SERVER", m_server->name());
        m_environment.set("JACK_NO_START_SERVER", "1");
        m_editor = std::make_unique<Editor>();
        project = m_editor->newProject(new FreeInstrument());
        ASSERT_NE(project, nullptr);
        player = m_editor->getPlayer();
        const Orv::SArray<AudioDeviceInfo> devices = Audio::GetAudioDevices(EAudioSystem_JACK);
        ASSERT_FALSE(devices.empty()) << "PortAudio lists no JACK output device";
        ASSERT_TRUE(player->getAudio()->open(devices[0].index, Rate, Period));
        const std::string problem = m_capture.open(m_server->name());
        ASSERT_TRUE(problem.empty()) << problem;
        ASSERT_EQ(m_capture.connectOutputs(), 1);
        ASSERT_TRUE(WaitUntil([this] { return m_capture.frames() > 4 * Period; }, 10)) << "the capture gets nothing";
    }

    void TearDown() override {
        if (m_editor != nullptr) {
            player->reset();
            player->getAudio()->close();
            m_editor.reset();
        }
        m_server.reset();
    }

    // Changes the project as commands do, under the player's lock: the device thread reads it in every tick.
    template <typename Change> void edit(Change change) {
        player->lock();
        change();
        player->unlock();
    }

    // Tick and captured frames taken together: while the player's lock is held the device cannot call
    // back, so the two differ by at most one cycle.
    std::pair<double, size_t> snapshot() {
        player->lock();
        const double tick = player->getTick();
        const size_t frames = m_capture.frames();
        player->unlock();
        return {tick, frames};
    }

    // The first captured frame at or after `from` louder than `level`; waits for it (bounded). 0 when none came.
    size_t waitForSound(size_t from, float level = 0.01f) {
        size_t found = 0;
        WaitUntil(
            [&] {
                const size_t to = m_capture.frames();
                for (size_t f = from; f < to; ++f) {
                    if (std::fabs(m_capture.sample(f)) > level) {
                        found = f;
                        return true;
                    }
                }
                from = std::max(from, to);
                return false;
            },
            10);
        return found;
    }

    // The stream paused on purpose: the player let it finish, PortAudio stopped calling back and the
    // animation thread no longer watches the device.
    bool waitForPause() {
        return WaitUntil(
            [this] {
                return PlayerTestAccess::StreamPaused(*player) && !player->getAudio()->isRunning() &&
                       PlayerTestAccess::AnimationBlocked(*player);
            },
            15);
    }

    // Frames at which a sound starts after at least `gap` silent frames, in [from, to).
    std::vector<size_t> onsets(size_t from, size_t to, size_t gap) const {
        std::vector<size_t> found;
        size_t silent = gap;
        for (size_t f = from; f < to; ++f) {
            if (std::fabs(m_capture.sample(f)) > 0.01f) {
                if (silent >= gap) {
                    found.push_back(f);
                }
                silent = 0;
            } else {
                ++silent;
            }
        }
        return found;
    }

    std::unique_ptr<QvkTesting::JackTestServer> m_server;
    TestSupport::ScopedEnvironment m_environment;
    std::unique_ptr<Editor> m_editor;
    JackCapture m_capture;
    Project* project = nullptr;
    Player* player = nullptr;
};

TEST_F(JackPlayerTest, TickAdvancesAtTheTempoRateOfDeliveredFrames) {
    // A loop area with the loop off: neither the loop nor the end of the project stops playback.
    player->setLoopArea(0, 1000000);
    for (const float bpm : {90.0f, 240.0f}) {
        SCOPED_TRACE(bpm);
        edit([&] { project->setBpm(bpm); });
        player->setTick(0);
        player->play();
        const std::pair<double, size_t> start = snapshot();
        const double startTick = start.first;
        const size_t startFrames = start.second;
        const size_t measured = Rate / 4;
        ASSERT_TRUE(WaitUntil([&] { return m_capture.frames() >= startFrames + measured; }, 10));
        const auto [endTick, endFrames] = snapshot();
        player->stop();
        const double ticksPerFrame = project->getPPQ() * (bpm / 60.0) / Rate;
        const double expected = static_cast<double>(endFrames - startFrames) * ticksPerFrame;
        // Whole ticks at both ends, and one cycle each way between the device and the capture.
        EXPECT_NEAR(endTick - startTick, expected, 2.0 + 2 * Period * ticksPerFrame);
        EXPECT_GT(endTick - startTick, 0.0);
    }
}

// An empty 4/4 project plays to the first bar line and stops there, back at its start, with a metronome
// click on every beat on the way: 480 BPM and PPQ 96 make a beat 5512.5 frames.
TEST_F(JackPlayerTest, MetronomeClicksOnTheBeatsAndPlaybackStopsAtTheBarLine) {
    edit([this] {
        project->setBpm(480.0f);
        project->setBeatsPerBar(4);
    });
    player->setMetronomeEnabled(true);
    const double beatFrames = Rate * 60.0 / 480.0;
    struct Case {
        uint32_t start;
        size_t clicks; // beats from the start to the bar line at tick 384
    };
    for (const Case c : {Case{0, 4}, Case{96, 3}}) {
        SCOPED_TRACE(c.start);
        player->setTick(c.start);
        const size_t from = m_capture.frames();
        player->play();
        ASSERT_TRUE(WaitUntil([this] { return !player->isPlaying(); }, 10)) << "playback did not stop";
        const size_t stopped = m_capture.frames();
        EXPECT_EQ(player->getTick(), c.start);
        // Let the last click ring out, plus a stretch of silence.
        ASSERT_TRUE(WaitUntil([&] { return m_capture.frames() > stopped + Rate / 10; }, 10));
        const size_t to = m_capture.frames();
        const std::vector<size_t> clicks = onsets(from, to, 2000);
        ASSERT_EQ(clicks.size(), c.clicks);
        for (size_t i = 1; i < clicks.size(); ++i) {
            // Clicks start with the 64-frame block their beat falls in; the first (a bar's, played faster)
            // reaches the threshold at another point of its sound.
            EXPECT_NEAR(static_cast<double>(clicks[i] - clicks[0]), i * beatFrames, Period + 8.0) << "click " << i;
        }
        // Nothing after the bar line: the stop came one beat after the last click.
        EXPECT_NEAR(static_cast<double>(stopped - clicks.back()), beatFrames, 4 * Period + 3000.0);
    }
}

} // namespace

namespace {

// The Debian General MIDI piano on the edit track's channel; null (and the test skipped) without the bank.
Channel* VoicePiano(Editor& editor) {
    SoundFont* const font = MidiIoTesting::GmBank("JackPlayerBank");
    Track* const track = editor.getEditTrack();
    if (font == nullptr || track == nullptr || track->getChannel() == nullptr) {
        return nullptr;
    }
    Channel* const channel = track->getChannel();
    channel->setTimbre(Timbre("JackPlayerBank", MidiIoTesting::PresetIndex(*font, 0, 0)));
    return channel;
}

// Microseconds from now until the device's callback count passes `count`; -1 when it does not within the
// bound. Spins, so the figure is not rounded to a polling step: only for the printed measurement.
int64_t MicrosecondsUntilCallback(const Audio& audio, uint64_t count) {
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = TestSupport::DeadlineIn(10);
    while (audio.getCallbackCount() <= count) {
        if (std::chrono::steady_clock::now() > deadline) {
            return -1;
        }
        std::this_thread::yield();
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
}

// An idle player lets the device's stream pause (the device stays open and is not reported stalled), and
// each way sound starts runs it again without losing the first note: a key from the user interface, a key
// from the MIDI input's thread, and playback; a released note's tail plays out before the next pause.
TEST_F(JackPlayerTest, StreamPausesWhileNothingSoundsAndEachSoundRunsItAgain) {
    Channel* const channel = VoicePiano(*m_editor);
    if (channel == nullptr) {
        GTEST_SKIP() << MidiIoTesting::DebianGmBank << " (Debian package timgm6mb-soundfont) is not installed";
    }
    Audio* const audio = player->getAudio();
    const auto expectPausedAndHealthy = [&] {
        ASSERT_TRUE(waitForPause()) << "the stream did not pause";
        EXPECT_TRUE(audio->isOpened());
        EXPECT_TRUE(player->isAudioDeviceWorkNoraml());
        // However long the pause, the watch counts no stall.
        PlayerTestAccess::AnimationStep(*player, 5.0f);
        EXPECT_FALSE(PlayerTestAccess::AudioException(*player));
    };
    expectPausedAndHealthy();

    // A key from the user interface.
    {
        SCOPED_TRACE("key");
        const uint64_t callbacks = audio->getCallbackCount();
        const size_t from = m_capture.frames();
        player->pressKey(channel, MidiKey(60), 0.8f, false);
        const int64_t delay = MicrosecondsUntilCallback(*audio, callbacks);
        ASSERT_GE(delay, 0) << "no callback after the key";
        const size_t onset = waitForSound(from);
        ASSERT_GT(onset, 0u) << "the key was not heard";
        std::printf("first note after a pause: first callback %.2f ms after the key; heard %.2f ms of frames later\n",
                    static_cast<double>(delay) / 1000.0, static_cast<double>(onset - from) * 1000.0 / Rate);
        // Held: the stream keeps running however long the key is down.
        const size_t held = m_capture.frames();
        ASSERT_TRUE(WaitUntil([&] { return m_capture.frames() > held + 2 * Rate; }, 20));
        EXPECT_TRUE(audio->isRunning());
        EXPECT_FALSE(PlayerTestAccess::StreamPaused(*player));
        player->releaseKey(channel, MidiKey(60), false, true);
        const size_t released = m_capture.frames();
        expectPausedAndHealthy();
        // The tail rang on after the release, and the pause came only after it had fallen silent.
        const size_t paused = m_capture.frames();
        size_t lastSound = 0;
        for (size_t f = released; f < paused; ++f) {
            if (std::fabs(m_capture.sample(f)) > Player::SilenceLevel) {
                lastSound = f;
            }
        }
        EXPECT_GT(lastSound, released + Period * 4) << "no release tail";
        EXPECT_GE(paused - lastSound, static_cast<size_t>(Player::IdleSeconds * Rate) - 2 * Period);
    }

    // A key from the MIDI input's thread.
    {
        SCOPED_TRACE("MIDI");
        auto input = std::make_unique<MidiInput>(m_editor.get());
        const size_t from = m_capture.frames();
        std::thread([&] { input->receiveShortMessage(0x90, 64, 100); }).join();
        EXPECT_GT(waitForSound(from), 0u) << "the MIDI key was not heard";
        std::thread([&] { input->receiveShortMessage(0x80, 64, 0); }).join();
        expectPausedAndHealthy();
    }

    // Playback, with the metronome: the first click is heard; after stop the stream pauses again.
    {
        SCOPED_TRACE("play");
        player->setLoopArea(0, 1000000);
        player->setMetronomeEnabled(true);
        const size_t from = m_capture.frames();
        player->setTick(0);
        player->play();
        EXPECT_GT(waitForSound(from), 0u) << "the first click was not heard";
        ASSERT_TRUE(WaitUntil([this] { return player->getTick() > 0; }, 10));
        // Playing through silence between the clicks: the stream keeps running.
        const size_t playing = m_capture.frames();
        ASSERT_TRUE(WaitUntil([&] { return m_capture.frames() > playing + 2 * Rate; }, 20));
        EXPECT_TRUE(audio->isRunning());
        player->stop();
        player->setMetronomeEnabled(false);
        expectPausedAndHealthy();
    }
}

} // namespace
