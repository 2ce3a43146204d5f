#include "qvkeditor/audio/Audio.h"
#include "qvkeditor/player/Player.h"
#include "tests/qvkeditor/JackTestServer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include "PlayerTestAccess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <signal.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Qvk::Audio;

using TestSupport::Spawn;
using TestSupport::WaitExit;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs this test program again as a child in `mode` (QVK_AUDIO_TEST_CHILD), with no JACK server to reach and
// the extra environment entries: its exit status (-1 when it did not start) and what it printed.
std::pair<int, std::string> RunChild(const std::string& mode, const std::vector<std::string>& environment = {}) {
    const TestSupport::TempDir directory;
    const std::string output = directory.file("child.log");
    std::vector<std::string> entries = {"QVK_AUDIO_TEST_CHILD=" + mode,
                                        "JACK_DEFAULT_SERVER=qvk-absent-" + std::to_string(getpid()),
                                        "JACK_NO_START_SERVER=1"};
    entries.insert(entries.end(), environment.begin(), environment.end());
    const pid_t child = Spawn({"/proc/self/exe"}, entries, output.c_str());
    if (child <= 0) {
        return {-1, "the test program did not start again"};
    }
    const int result = WaitExit(child);
    return {result, ReadFile(output)};
}

// Points PortAudio's JACK client at one server and keeps it from starting servers of its own.
class JackEnvironment : public TestSupport::ScopedEnvironment {
public:
    explicit JackEnvironment(const std::string& server) {
        set("JACK_DEFAULT_SERVER", server);
        set("JACK_NO_START_SERVER", "1");
    }
};

TEST(AudioDeviceTest, JackDeviceIsListedAndItsCallbackReachesThePlayer) {
    const QvkTesting::JackTestServer server("qvk-test-" + std::to_string(getpid()), 44100, 256, false);
    if (!server.problem().empty()) {
        GTEST_SKIP() << server.problem();
    }
    const JackEnvironment environment(server.name());

    Qvk::Player player(nullptr);
    Audio* const audio = player.getAudio();
    const Orv::SArray<AudioDeviceInfo> devices = Audio::GetAudioDevices(EAudioSystem_JACK);
    ASSERT_FALSE(devices.empty()) << "PortAudio lists no JACK output device";
    for (const AudioDeviceInfo& device : devices) {
        EXPECT_EQ(device.system, EAudioSystem_JACK);
        EXPECT_FALSE(device.name.empty());
    }

    ASSERT_TRUE(audio->open(devices[0].index, 44100, 256));
    EXPECT_TRUE(audio->isOpened());
    const AudioDeviceInfo opened = audio->getDeviceInfo();
    EXPECT_EQ(opened.system, EAudioSystem_JACK);
    EXPECT_EQ(opened.index, devices[0].index);
    EXPECT_EQ(opened.name, devices[0].name);

    // A second open while the stream runs changes nothing.
    EXPECT_FALSE(audio->open(devices[0].index, 48000, 512));
    EXPECT_EQ(audio->getFreq(), 44100);
    EXPECT_EQ(audio->getBufferSize(), 256);

    EXPECT_TRUE(TestSupport::WaitUntil([&] { return Qvk::PlayerTestAccess::AudioTickRan(player); }, 10))
        << "the stream callback never reached the player";
    EXPECT_TRUE(player.isAudioDeviceWorkNoraml());

    audio->close();
    EXPECT_FALSE(audio->isOpened());
    audio->close(); // nothing open: nothing happens
}

// The child half of the no-device test runs in a fresh process (ALSA reads its configuration once per
// process), before the test framework starts. Exit code 0 means every check held.
int RunNoDeviceChild() {
    Audio audio(nullptr);
    for (int system = 0; system <= 13; ++system) {
        if (!Audio::GetAudioDevices(static_cast<EAudioSystem>(system)).empty()) {
            std::printf("devices listed for system %d\n", system);
            return 2;
        }
    }
    if (Audio::GetDefaultDevice() != -1) {
        return 3;
    }
    if (audio.open(-1, 44100, 256) || audio.isOpened()) {
        return 4;
    }
    if (audio.open(7, 44100, 256) || audio.isOpened()) {
        return 5;
    }
    const AudioDeviceInfo info = audio.getDeviceInfo();
    if (!info.name.empty() || info.system != EAudioSystem_Other) {
        return 6;
    }
    audio.close();
    return 0;
}

// The child half of the pause test on ALSA: the stream of an ALSA device that discards the sound (defined in
// a configuration file added to the child's) finishes when the player has nothing to sound and starts again for a key.
// That device takes every buffer at once, so the callback runs as fast as it can while the stream runs.
int RunAlsaPauseChild() {
    using Qvk::PlayerTestAccess;
    Qvk::Player player(nullptr);
    Audio* const audio = player.getAudio();
    int device = -1;
    for (const AudioDeviceInfo& info : Audio::GetAudioDevices(EAudioSystem_ALSA)) {
        if (info.name == Orv::U8String("qvknull")) {
            device = info.index;
        }
    }
    if (device < 0) {
        std::printf("PortAudio lists no qvknull ALSA device\n");
        return 2;
    }
    if (!audio->open(device, 44100, 512)) {
        return 3;
    }
    const auto paused = [&] {
        return TestSupport::WaitUntil([&] { return PlayerTestAccess::StreamPaused(player) && !audio->isRunning(); },
                                      10);
    };
    for (int round = 0; round < 3; ++round) {
        if (!paused()) {
            std::printf("round %d: the stream did not pause\n", round);
            return 4;
        }
        if (!audio->isOpened() || !player.isAudioDeviceWorkNoraml()) {
            return 5;
        }
        PlayerTestAccess::AnimationStep(player, 5.0f);
        if (PlayerTestAccess::AudioException(player)) {
            return 6;
        }
        const uint64_t callbacks = audio->getCallbackCount();
        const auto pressed = std::chrono::steady_clock::now();
        player.pressKey(nullptr, Qvk::MidiKey(60), 0.8f, false);
        // Spins for the measurement printed (the figure is not rounded to a polling step).
        const auto deadline = TestSupport::DeadlineIn(10);
        while (audio->getCallbackCount() == callbacks && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        std::printf("first note after a pause on ALSA: first callback %.2f ms after the key\n",
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pressed).count());
        if (!TestSupport::WaitUntil([&] { return audio->getCallbackCount() > callbacks + 10; }, 10) ||
            !audio->isRunning()) {
            std::printf("round %d: the key did not run the stream again\n", round);
            return 7;
        }
        player.releaseKey(nullptr, Qvk::MidiKey(60), false, true);
    }
    player.reset();
    audio->close();
    return audio->isOpened() || audio->isRunning() ? 8 : 0;
}

// The child half of the reopen test: a stream closed while paused (as the audio export and the preferences
// close the device) and opened again runs unpaused, watched for a stall, and still pauses and resumes.
int RunAlsaReopenChild() {
    using Qvk::PlayerTestAccess;
    Qvk::Player player(nullptr);
    Audio* const audio = player.getAudio();
    // Whatever check fails, the stream ends before the player.
    struct StreamCloser {
        Audio* audio;
        ~StreamCloser() { audio->close(); }
    } closer{audio};
    int device = -1;
    for (const AudioDeviceInfo& info : Audio::GetAudioDevices(EAudioSystem_ALSA)) {
        if (info.name == Orv::U8String("qvknull")) {
            device = info.index;
        }
    }
    if (device < 0) {
        std::printf("PortAudio lists no qvknull ALSA device\n");
        return 2;
    }
    const auto paused = [&] {
        return TestSupport::WaitUntil([&] { return PlayerTestAccess::StreamPaused(player) && !audio->isRunning(); },
                                      10);
    };
    if (!audio->open(device, 44100, 512)) {
        return 3;
    }
    for (int round = 0; round < 2; ++round) {
        if (!paused()) {
            std::printf("round %d: the stream did not pause\n", round);
            return 4;
        }
        // A lit key keeps the next stream running (this device would let it pause within milliseconds).
        PlayerTestAccess::SetKeySounding(player, 64, true);
        audio->close();
        const uint64_t callbacks = audio->getCallbackCount();
        if (!audio->open(device, 44100, 512)) {
            return 5;
        }
        if (!TestSupport::WaitUntil([&] { return audio->getCallbackCount() > callbacks + 10; }, 10) ||
            !audio->isRunning()) {
            std::printf("round %d: the new stream does not run\n", round);
            return 6;
        }
        if (PlayerTestAccess::StreamPaused(player)) {
            std::printf("round %d: the running stream is taken for paused\n", round);
            return 7;
        }
        // The key sounds on the running stream; the stall watch stays on it.
        player.pressKey(nullptr, Qvk::MidiKey(60), 0.8f, false);
        if (!audio->isRunning() || !PlayerTestAccess::AudioTickRan(player) || !player.isAudioDeviceWorkNoraml()) {
            std::printf("round %d: after a key the stream is not running and watched\n", round);
            return 8;
        }
        player.releaseKey(nullptr, Qvk::MidiKey(60), false, true);
        PlayerTestAccess::SetKeySounding(player, 64, false);
        if (!paused()) {
            std::printf("round %d: the new stream did not pause\n", round);
            return 9;
        }
        const uint64_t beforeKey = audio->getCallbackCount();
        player.pressKey(nullptr, Qvk::MidiKey(60), 0.8f, false);
        player.releaseKey(nullptr, Qvk::MidiKey(60), false, true);
        if (!TestSupport::WaitUntil([&] { return audio->getCallbackCount() > beforeKey + 10; }, 10)) {
            std::printf("round %d: a key did not run the paused stream again\n", round);
            return 10;
        }
    }
    player.reset();
    audio->close();
    return 0;
}

const bool GNoDeviceChild = [] {
    const char* const mode = std::getenv("QVK_AUDIO_TEST_CHILD");
    if (mode != nullptr && std::strcmp(mode, "alsa-reopen") == 0) {
        std::fflush(stdout);
        const int result = RunAlsaReopenChild();
        std::fflush(stdout);
        std::_Exit(result);
    }
    if (mode != nullptr && std::strcmp(mode, "alsa-pause") == 0) {
        std::fflush(stdout);
        const int result = RunAlsaPauseChild();
        std::fflush(stdout);
        std::_Exit(result);
    }
    if (mode != nullptr && std::strcmp(mode, "no-device") == 0) {
        std::fflush(stdout);
        const int result = RunNoDeviceChild();
        std::fflush(stdout);
        std::_Exit(result);
    }
    return false;
}();

TEST(AudioDeviceTest, WithoutAnyDeviceListingIsEmptyAndOpenFailsWithALogLine) {
    // No sound card here and a JACK server name that nobody serves. (An emptied ALSA configuration would
    // be the surer way to hide cards, but Debian's PortAudio asserts on it.)
    const auto [result, log] = RunChild("no-device");
    if (result == 2) {
        GTEST_SKIP() << "this machine has a sound device: " << log;
    }
    EXPECT_EQ(result, 0) << log;
    EXPECT_NE(log.find("Error: Audio Stream Open Failed!"), std::string::npos) << log;
}

TEST(AudioDeviceTest, AnAlsaStreamFinishesWhileNothingSoundsAndAKeyStartsItAgain) {
    const TestSupport::TempDir directory;
    {
        std::ofstream config(directory.file("qvknull.conf"));
        config << "pcm.qvknull {\n    type null\n    hint { description \"Discards the sound\" }\n}\n";
    }
    const auto [result, log] =
        RunChild("alsa-pause", {"ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:" + directory.file("qvknull.conf")});
    if (result == 2) {
        GTEST_SKIP() << "ALSA does not offer the added device here: " << log;
    }
    EXPECT_EQ(result, 0) << log;
    for (size_t at = log.find("first note"); at != std::string::npos; at = log.find("first note", at + 1)) {
        std::printf("%s\n", log.substr(at, log.find('\n', at) - at).c_str());
    }
}

TEST(AudioDeviceTest, AStreamClosedWhilePausedOpensAgainRunningAndWatched) {
    const TestSupport::TempDir directory;
    {
        std::ofstream config(directory.file("qvknull.conf"));
        config << "pcm.qvknull {\n    type null\n    hint { description \"Discards the sound\" }\n}\n";
    }
    const auto [result, log] =
        RunChild("alsa-reopen", {"ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:" + directory.file("qvknull.conf")});
    if (result == 2) {
        GTEST_SKIP() << "ALSA does not offer the added device here: " << log;
    }
    EXPECT_EQ(result, 0) << log;
}

TEST(AudioDeviceTest, SystemsMapToPortAudioHostApisAndBack) {
    struct Case {
        EAudioSystem system;
        int hostApi;
    };
    const Case cases[] = {
        {EAudioSystem_MME, 2},         {EAudioSystem_ASIO, 3}, {EAudioSystem_WASAPI, 13},
        {EAudioSystem_DirectSound, 1}, {EAudioSystem_ALSA, 8}, {EAudioSystem_JACK, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Audio::ToHostApiType(c.system), c.hostApi) << c.system;
        EXPECT_EQ(Audio::FromHostApiType(c.hostApi), c.system) << c.system;
    }
    // Other numbers pass through as host API ids; OSS (7) maps back to its id, other host APIs to "other".
    EXPECT_EQ(Audio::ToHostApiType(static_cast<EAudioSystem>(7)), 7);
    EXPECT_EQ(Audio::FromHostApiType(7), static_cast<EAudioSystem>(7));
    EXPECT_EQ(Audio::FromHostApiType(5), EAudioSystem_Other);
    EXPECT_EQ(Audio::FromHostApiType(0), EAudioSystem_Other);
}

TEST(AudioDeviceTest, WindowsSystemsListNothingHere) {
    const Audio audio(nullptr);
    for (const EAudioSystem system :
         {EAudioSystem_MME, EAudioSystem_ASIO, EAudioSystem_WASAPI, EAudioSystem_DirectSound}) {
        EXPECT_TRUE(Audio::GetAudioDevices(system).empty()) << system;
    }
}

// Kept last in this file: disabling ASIO is process-wide and cannot be undone.
TEST(AudioDeviceTest, AsioDriverFilterSkipsTheTranscoderAndEverythingOnceDisabled) {
    EXPECT_EQ(Audio::AsioDeviceFilter("DSDTranscoder"), 1);
    EXPECT_EQ(Audio::AsioDeviceFilter("DSDTranscoder2"), 0);
    EXPECT_EQ(Audio::AsioDeviceFilter("dSDTranscoder"), 0);
    EXPECT_EQ(Audio::AsioDeviceFilter("Focusrite USB ASIO"), 0);
    Audio::ShowASIOControlPanel(0, nullptr); // logs that there is none

    Audio::Init_DisableAsio();
    EXPECT_TRUE(Audio::IsAsioDisabled());
    EXPECT_EQ(Audio::AsioDeviceFilter("Focusrite USB ASIO"), 1);
    const Audio audio(nullptr);
    EXPECT_TRUE(Audio::GetAudioDevices(EAudioSystem_ASIO).empty());
}

// A JACK server runs at one rate: a stream asked for another is refused, and the device's own rate is
// taken instead of leaving the program without sound.
TEST(AudioDeviceTest, ARateTheDeviceRefusesFallsBackToTheDevicesOwn) {
    const QvkTesting::JackTestServer server("qvk-rate-" + std::to_string(getpid()), 48000, 256, false);
    if (!server.problem().empty()) {
        GTEST_SKIP() << server.problem();
    }
    const JackEnvironment environment(server.name());

    Qvk::Player player(nullptr);
    Audio* const audio = player.getAudio();
    const Orv::SArray<AudioDeviceInfo> devices = Audio::GetAudioDevices(EAudioSystem_JACK);
    ASSERT_FALSE(devices.empty()) << "PortAudio lists no JACK output device";

    ASSERT_TRUE(audio->open(devices[0].index, 44100, 256));
    EXPECT_TRUE(audio->isOpened());
    EXPECT_EQ(audio->getFreq(), 48000);
    EXPECT_EQ(audio->getBufferSize(), 256);
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return Qvk::PlayerTestAccess::AudioTickRan(player); }, 10))
        << "the stream callback never reached the player";
    audio->close();

    // The rate the device runs at opens as asked.
    ASSERT_TRUE(audio->open(devices[0].index, 48000, 256));
    EXPECT_EQ(audio->getFreq(), 48000);
    audio->close();
}

} // namespace
