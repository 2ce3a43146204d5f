// The real program ended by SIGTERM, as a desktop that logs out ends it: it goes through its normal
// shut-down, so the modified project is copied to the auto-save folder and the close report reaches the
// service. On the private X server, with HOME and the XDG folders in a temporary folder, no sound device,
// and the web service a local mock (the program runs from a folder of its own whose config.ini names it).

#include "tests/app/HttpMockServer.h"
#include "tests/app/ProgramXServerFixture.h"
#include "tests/support/SmfBytes.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ServiceReply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class ProgramSignalXServerTest : public AppTest::ProgramXServerFixture {
protected:
    // A program folder beside the built one: a copy of the executable (the program finds its folder through
    // /proc/self/exe, which names a link's target), links to everything else, and a config.ini whose web
    // service is `base`.
    std::string programServedBy(const std::string& base) {
        namespace fs = std::filesystem;
        const fs::path built = fs::path(m_program).parent_path();
        const fs::path folder = m_home.path() / "program";
        fs::create_directories(folder);
        for (const fs::directory_entry& entry : fs::directory_iterator(built)) {
            const std::string name = entry.path().filename().string();
            if (name != "Quavertonwick" && name != "config.ini") {
                fs::create_symlink(entry.path(), folder / name);
            }
        }
        fs::copy_file(built / "Quavertonwick", folder / "Quavertonwick");
        std::string ini = TestSupport::ReadWholeFile((built / "config.ini").string());
        const std::string empty = "base_url =";
        const size_t at = ini.find(empty);
        EXPECT_NE(at, std::string::npos) << ini;
        if (at != std::string::npos) {
            ini.replace(at, empty.size(), "base_url = " + base);
        }
        std::ofstream(folder / "config.ini", std::ios::trunc) << ini;
        return (folder / "Quavertonwick").string();
    }

    void setPreference(const std::string& from, const std::string& to) {
        const std::string config = dataFile("Config.json");
        std::string json = TestSupport::ReadWholeFile(config);
        const size_t at = json.find(from);
        ASSERT_NE(at, std::string::npos) << json;
        json.replace(at, from.size(), to);
        std::ofstream(config, std::ios::trunc) << json;
    }
};

TEST_F(ProgramSignalXServerTest, SigtermAutoSavesTheModifiedProjectAndSendsTheCloseReport) {
    HttpTest::MockServer server;
    // A first start lays down the usage record and the preferences, so that the next one opens files.
    ASSERT_NO_FATAL_FAILURE(startOnceAndStop());
    ASSERT_NO_FATAL_FAILURE(setPreference("\"default_init_project\": \"\"",
                                          "\"default_init_project\": \"Instrument_Preset_PaperStripMusicBox_30Note\""));
    m_program = programServedBy(server.address());

    // A MIDI file imported into a new project: a project never saved, with notes in it.
    TestSupport::WriteSmf(m_home.file("tune.mid"), TestSupport::Smf(96, {TestSupport::QuarterNotes({60, 62, 64})}));
    server.expect({ServiceReply(R"({"code":0,"data":{}})")});
    start({"tune.mid"});
    const std::string window = waitForWindow("Midi导入", 120.0);
    ASSERT_FALSE(window.empty()) << log();
    EXPECT_EQ(server.record().request.rfind("GET /api/app/launch-check HTTP/1.1\r\n", 0), 0u);
    ASSERT_TRUE(TestSupport::WaitUntil(
        [&] {
            s_server->xdotool({"windowactivate", "--sync", window});
            s_server->pressKeys({"--window", window, "Return"});
            return TestSupport::WaitUntil([&] { return findWindow("Midi导入").empty(); }, 2.0);
        },
        60.0))
        << log();
    ASSERT_TRUE(running()) << log();

    server.expect({ServiceReply("")});
    ASSERT_EQ(kill(m_pid, SIGTERM), 0);
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return exited(); }, 120.0)) << "still running\n" << log();
    EXPECT_EQ(m_status, 0) << log();
    EXPECT_NE(log().find("SIGTERM received, closing"), std::string::npos) << log();

    const std::string request = server.record().request;
    EXPECT_EQ(request.rfind("POST /api/app/close-report HTTP/1.1\r\n", 0), 0u) << request;

    std::vector<std::string> copies;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dataFile("AutoSaved"), error)) {
        copies.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(copies.size(), 1u) << log();
    EXPECT_EQ(copies[0].rfind("AutoSaved-", 0), 0u) << copies[0];
    EXPECT_GT(std::filesystem::file_size(dataFile("AutoSaved") + "/" + copies[0]), 0u);
}

} // namespace
