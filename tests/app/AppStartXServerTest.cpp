// The start-up work moved off the GUI thread: the sound fonts load while the launch window shows, yet a note
// played the moment the main window is up still sounds; and a launch check that waits for its answer leaves
// the windows drawing, the answer taking effect when it comes.

#include "app/services/UsageInfo.h"
#include "app/services/UserDataFolder.h"
#include "orvcore/string/U8String.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/FreeInstrument.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Track.h"
#include "qvkeditor/synth/SoundFontManager.h"
#include "qvkeditor/synth/Synthesizer.h"
#include "tests/app/ApplicationXServerFixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class AppStartXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    // The usage record of an earlier start, written without an application (which would load the sound
    // fonts): the next application is a second start, with no first-use notice before the main window.
    void recordAnEarlierStart() {
        Qvk::UsageInfo earlier;
        earlier.setDataFolder(Qvk::UserDataFolder::Locate());
        earlier.load();
        ASSERT_TRUE(earlier.isFirstLaunch());
    }
};

// The loudest sample of interleaved stereo floats.
float Peak(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (const float sample : samples) {
        peak = std::max(peak, std::fabs(sample));
    }
    return peak;
}

TEST_F(AppStartXServerTest, AKeyPlayedAsTheMainWindowOpensSounds) {
    recordAnEarlierStart();
    start();
    ASSERT_FALSE(m_app->getUsageInfo().isFirstLaunch());
    ASSERT_TRUE(pumpUntil([&] { return m_app->getMainWindow() != nullptr; }));

    // At once, while the sound fonts may still be loading: the new project's channel takes its sound font
    // from the manager, which waits for them.
    Qvk::Editor* editor = m_app->getEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->newProjectFromInstrumnetClass(Qvk::FreeInstrument::StaticClass()), nullptr);
    Qvk::Track* track = editor->getEditTrack();
    ASSERT_NE(track, nullptr);
    // No sound device here, so the player's keys would sound nothing: the note goes to the channel's
    // synthesizer, and the test pulls the blocks a device would until it is heard (or two seconds of audio
    // have passed without it).
    Qvk::Synthesizer& synthesizer = track->getChannel()->getSynthesizer();
    synthesizer.noteOn(Qvk::MidiKey(60), 0, 1.0f);
    Qvk::Player* player = editor->getPlayer();
    std::vector<float> block(2 * 512);
    float peak = 0.0f;
    for (int i = 0; i < 2 * 44100 / 512 && peak < 1e-3f; ++i) {
        player->audioTick(reinterpret_cast<uint8_t*>(block.data()), static_cast<unsigned>(block.size() * 4));
        peak = Peak(block);
    }
    EXPECT_GE(peak, 1e-3f) << "the key played silence";
    EXPECT_TRUE(Qvk::SoundFontManager::Get()->getSoundFont("DefaultPiano"));
}

// A listening socket on 127.0.0.1 that the test answers by hand.
class HandServer {
public:
    HandServer() : m_socket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_socket, 4) != 0 || getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "cannot listen on 127.0.0.1";
            return;
        }
        m_port = ntohs(address.sin_port);
    }
    ~HandServer() {
        if (m_peer >= 0) {
            close(m_peer);
        }
        if (m_socket >= 0) {
            close(m_socket);
        }
    }
    HandServer(const HandServer&) = delete;
    HandServer& operator=(const HandServer&) = delete;

    std::string address() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }
    // Takes a connection when one is waiting; whether there is one.
    bool accepted() {
        if (m_peer < 0) {
            m_peer = accept4(m_socket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        }
        return m_peer >= 0;
    }
    // Reads what has come of the request without waiting.
    std::string request() {
        char bytes[4096];
        for (ssize_t count = 0; (count = read(m_peer, bytes, sizeof bytes)) > 0;) {
            m_request.append(bytes, static_cast<size_t>(count));
        }
        return m_request;
    }
    void reply(const std::string& bytes) {
        ASSERT_EQ(write(m_peer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        shutdown(m_peer, SHUT_WR);
    }

private:
    int m_socket;
    int m_peer = -1;
    int m_port = 0;
    std::string m_request;
};

TEST_F(AppStartXServerTest, TheLaunchCheckWaitsWhileTheWindowsDrawAndItsAnswerOpensTheMainWindow) {
    HandServer server;
    recordAnEarlierStart();
    start();
    Qvk::WebServiceSettings settings;
    settings.baseUrl = Orv::U8String(server.address().c_str());
    m_app->setWebService(settings);

    // The check is asked once the launch window is done (at the first frame here).
    ASSERT_TRUE(pumpUntil([&] { return server.accepted(); })) << "no launch check came";
    ASSERT_TRUE(pumpUntil([&] { return server.request().find("\r\n\r\n") != std::string::npos; }));
    EXPECT_EQ(server.request().rfind("GET /api/app/launch-check HTTP/1.1\r\n", 0), 0u) << server.request();

    // Unanswered, the check holds nothing up: frames go on, and nothing of its outcome shows yet. (The
    // check itself gives up after six seconds; three frames come long before that.)
    TestSupport::FrameCounter frames;
    ASSERT_TRUE(pumpUntil([&] { return frames.frames() >= 3; })) << "the frames stopped while the check waited";
    EXPECT_EQ(m_app->getMainWindow(), nullptr);
    EXPECT_EQ(message(), nullptr);

    const std::string body = R"({"code":0,"data":{"latest_version":"0.0.1","update_log_url":"log/all"}})";
    server.reply("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    ASSERT_TRUE(pumpUntil([&] { return m_app->getMainWindow() != nullptr; })) << "the answer opened no window";
    EXPECT_EQ(message(), nullptr);
    EXPECT_EQ(m_app->getLatestVersion(), Qvk::Version(0, 0, 1));
}

} // namespace
