// The main window's rules on plain values: the help service's reply, the help address it may open, the
// failure text, and the volume icon's layers.

#include "app/mainwindow/HelpRequest.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/services/WebService.h"
#include "qvkver/Version.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Qvk::HelpAddressReply;

// Every case checks two things: the address that ParseHelpReply takes from the body, and the error
// text it gives back.
TEST(MainWindowRulesTest, HelpReplyGivesAnAddressOrAReason) {
    struct Case {
        const char* name;
        std::string body;
        // An empty string means no address may come back.
        const char* address;
        // An empty string means the error must be empty too, as in the "no data" case, where both
        // fields come back empty.
        const char* error; // null: any non-empty text
    };
    // The only cases that yield an address are http and https URLs with something after the
    // scheme. The "a line break" body holds the JSON escape \n rather than a raw newline, so the
    // parsed URL carries the newline. The "too large" body has a valid help_url, but its padding
    // of MaxHelpReplyBytes characters alone pushes it past the limit.
    const Case cases[] = {
        {"an address", R"({"code":0,"data":{"help_url":"https://help.example.org/doc"}})",
         "https://help.example.org/doc", ""},
        {"plain http", R"({"code":0,"data":{"help_url":"http://127.0.0.1:8/h"}})", "http://127.0.0.1:8/h", ""},
        {"no help_url", R"({"code":0,"data":{}})", "", "help_url filed not found"},
        {"no data", R"({"code":0})", "", ""},
        {"a refusal with a message", R"({"code":3,"msg":"维护中"})", "", "维护中"},
        {"a refusal without one", R"({"code":3})", "", nullptr},
        {"no code", R"({"data":{"help_url":"https://a.example/"}})", "", nullptr},
        {"not JSON", "<html>busy</html>", "", nullptr},
        {"an empty body", "", "", nullptr},
        {"a script link", R"json({"code":0,"data":{"help_url":"javascript:alert(1)"}})json", "", nullptr},
        {"a file link", R"({"code":0,"data":{"help_url":"file:///etc/passwd"}})", "", nullptr},
        {"a relative path", R"({"code":0,"data":{"help_url":"help/index.html"}})", "", nullptr},
        {"a control character", "{\"code\":0,\"data\":{\"help_url\":\"https://a.example/\x07x\"}}", "", nullptr},
        {"a tab", "{\"code\":0,\"data\":{\"help_url\":\"https://a.example/\tx\"}}", "", nullptr},
        {"a line break", "{\"code\":0,\"data\":{\"help_url\":\"https://a.example/\\nx\"}}", "", nullptr},
        {"a scheme and nothing else", R"({"code":0,"data":{"help_url":"https://"}})", "", nullptr},
        {"too large",
         R"({"code":0,"data":{"help_url":"https://a.example/"},"pad":")" + std::string(Qvk::MaxHelpReplyBytes, 'x') +
             "\"}",
         "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HelpAddressReply reply = Qvk::ParseHelpReply(c.body);
        // STREQ compares contents, so a "" expectation needs an empty address, not just a missing
        // one.
        EXPECT_STREQ(reply.address.data(), c.address);
        if (c.error != nullptr) {
            EXPECT_STREQ(reply.error.data(), c.error);
        } else {
            // For rejected input the exact wording is not fixed; only some reason must be given.
            EXPECT_FALSE(reply.error.empty());
        }
    }
}

// Default settings carry no service address, so the reply has no address and gives this fixed
// reason.
TEST(MainWindowRulesTest, OfflineHelpRequestSendsNothingAndSaysWhy) {
    const Qvk::WebService offline{Qvk::WebServiceSettings()};
    const HelpAddressReply reply = Qvk::RequestHelpAddress(offline, Qvk::Version());
    EXPECT_TRUE(reply.address.empty());
    EXPECT_STREQ(reply.error.data(), "No web service address is set");
}

// With no contacts set, the text is the base sentence, a newline and the error. When both are set,
// the mail clause joins the first sentence after a comma, the website gets its own line, and the
// error still comes last.
TEST(MainWindowRulesTest, HelpFailureTextNamesOnlyTheContactsThatAreSet) {
    Qvk::WebServiceSettings settings;
    EXPECT_STREQ(Qvk::HelpFailureText(settings, Orv::U8String("timed out")).data(),
                 "请求帮助信息失败！请检查网络状态，也可能是服务器已停机或网络延迟等情况\n错误信息：timed out");
    settings.contactAddress = Orv::U8String("team@example.org");
    settings.webSite = Orv::U8String("https://www.example.org/");
    EXPECT_STREQ(Qvk::HelpFailureText(settings, Orv::U8String("x")).data(),
                 "请求帮助信息失败！请检查网络状态，也可能是服务器已停机或网络延迟等情况，可向开发者发送邮件(team@"
                 "example.org)寻求帮助\n官网：https://www.example.org/\n错误信息：x");
}

TEST(MainWindowRulesTest, VolumeLayersFollowTheVolume) {
    struct Case {
        float volume;
        float mute;
        float low;
        float high;
    };
    // Mute is 1 up to and including 0.01 and 0 from 0.011 on. Low holds 0.5 up to 0.3, is about
    // 0.66 at 0.5 and is 1 at 0.75. High stays 0 through 0.5, is about 0.66 at 0.75 and is 1 at
    // 1.0.
    const Case cases[] = {
        {0.0f, 1.0f, 0.5f, 0.0f}, {0.005f, 1.0f, 0.5f, 0.0f},  {0.01f, 1.0f, 0.5f, 0.0f},    {0.011f, 0.0f, 0.5f, 0.0f},
        {0.3f, 0.0f, 0.5f, 0.0f}, {0.5f, 0.0f, 0.6598f, 0.0f}, {0.75f, 0.0f, 1.0f, 0.6598f}, {1.0f, 0.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        const Qvk::UIMainWindow::VolumeLayers layers = Qvk::UIMainWindow::VolumeLayersFor(c.volume);
        EXPECT_FLOAT_EQ(layers.mute, c.mute);
        // The 1e-3 tolerance lets a rounded expectation such as 0.6598 match the computed value.
        EXPECT_NEAR(layers.low, c.low, 1e-3);
        EXPECT_NEAR(layers.high, c.high, 1e-3);
    }
}

} // namespace
