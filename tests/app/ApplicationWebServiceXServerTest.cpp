// The application's web service in-process against a scripted peer: the launch check's failures and its
// update prompt, the update log, the exit report, and a run with no address that never goes on the network.

#include "app/dialogs/UINetworkInfo.h"
#include "orvapp/window/SAppWindow.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/xml/SWidgetRef.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/app/HttpMockServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using HttpTest::MockServer;
using Qvk::UINetworkInfo;

std::string Reply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class ApplicationWebServiceXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    void serveAt(const std::string& base) {
        Qvk::WebServiceSettings settings;
        settings.baseUrl = Orv::U8String(base.c_str());
        settings.reportKey = Orv::U8String("key");
        settings.contactAddress = Orv::U8String("team@example.org");
        settings.webSite = Orv::U8String("https://www.example.org/");
        m_app->setWebService(settings);
    }
    std::string messageText() const { return message() != nullptr ? message()->getText().data() : ""; }
};

TEST_F(ApplicationWebServiceXServerTest, WithoutAnAddressTheMainWindowOpensAtOnce) {
    start();
    EXPECT_FALSE(m_app->getWebService().getSettings().isOnline()) << "the shipped config.ini has no address";
    ASSERT_TRUE(acknowledgeFirstUse());
    ASSERT_TRUE(pumpUntil([&] { return m_app->getMainWindow() != nullptr; }));
    // On screen, and a few frames on: no message came with it.
    ASSERT_TRUE(pumpUntil([&] {
        Orv::SAppWindow* native = m_app->getMainWindow()->getAppWindow();
        return native != nullptr && mapped(xidOf(native));
    }));
    tickFrames(3);
    EXPECT_EQ(message(), nullptr);
}

TEST_F(ApplicationWebServiceXServerTest, FailuresAreShownAndTheirButtonOpensTheMainWindow) {
    MockServer server;
    start();
    serveAt(server.address());
    server.expect({Reply(R"({"code":3,"msg":"维护中"})")});
    ASSERT_TRUE(acknowledgeFirstUse());
    const std::string id = waitForMessage("提示");
    ASSERT_FALSE(id.empty());
    const std::string text = messageText();
    EXPECT_EQ(text.rfind("解析版本信息失败", 0), 0u) << text;
    EXPECT_NE(text.find("错误信息：维护中"), std::string::npos) << text;
    EXPECT_EQ(message()->getIconKind(), 1);
    EXPECT_EQ(m_app->getMainWindow(), nullptr);
    const std::string request = server.record().request;
    EXPECT_EQ(request.rfind("GET /api/app/launch-check HTTP/1.1\r\nv: ", 0), 0u) << request;
    key(id, "Return");
    EXPECT_TRUE(pumpUntil([&] { return m_app->getMainWindow() != nullptr; }));
}

TEST_F(ApplicationWebServiceXServerTest, AnUnreachableServiceIsAnErrorMessage) {
    const HttpTest::ClosedPort closed;
    start();
    serveAt(closed.address());
    ASSERT_TRUE(acknowledgeFirstUse());
    const std::string id = waitForMessage("提示");
    ASSERT_FALSE(id.empty());
    const std::string text = messageText();
    EXPECT_EQ(text.rfind("请求版本信息失败", 0), 0u) << text;
    EXPECT_NE(text.find("错误信息：Failed to connect: Connection refused"), std::string::npos) << text;
    EXPECT_EQ(message()->getIconKind(), 2);
    key(id, "Return");
    EXPECT_TRUE(pumpUntil([&] { return m_app->getMainWindow() != nullptr; }));
}

TEST_F(ApplicationWebServiceXServerTest, ANewerVersionOpensTheUpdatePromptFirst) {
    MockServer server;
    start();
    serveAt(server.address());
    // The reply comes over plain http: its "obsoleted" is ignored.
    server.expect({Reply(R"({"code":0,"data":{"latest_version":"99.0.0","obsoleted":true,)"
                         R"("latest_update_log_url":"log/latest","update_log_url":"log/all"}})")});
    server.expect({Reply("<document><p><span>news</span></p></document>")});
    ASSERT_TRUE(acknowledgeFirstUse());
    UINetworkInfo* prompt = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        const std::vector<UINetworkInfo*> pages = openWindows<UINetworkInfo>();
        prompt = pages.empty() ? nullptr : pages.front();
        return prompt != nullptr;
    }));
    server.record();
    const std::string pageRequest = server.record().request;
    EXPECT_EQ(pageRequest.rfind("GET /log/latest HTTP/1.1\r\n", 0), 0u) << pageRequest;
    EXPECT_EQ(prompt->getMode(), UINetworkInfo::UpdatePrompt);
    const std::string title = prompt->getTitle().data();
    EXPECT_EQ(title.rfind("版本更新提示！当前版本：", 0), 0u) << title;
    EXPECT_NE(title.find("  最新版本：99.0.0"), std::string::npos) << title;
    EXPECT_FALSE(m_app->isObsoleted());
    EXPECT_EQ(m_app->getMainWindow(), nullptr);
    EXPECT_EQ(m_app->getLatestVersion(), Qvk::Version(99, 0, 0));
}

TEST_F(ApplicationWebServiceXServerTest, TheUpdateLogNeedsAnAddressAndOpensOnce) {
    start();
    ASSERT_TRUE(acknowledgeFirstUse());
    ASSERT_TRUE(pumpUntil([&] { return m_app->getMainWindow() != nullptr; }));
    m_app->showUpdateLogWindow();
    const std::string id = waitForMessage("提示");
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(messageText().rfind("日志加载失败，请尝试重启\n可向开发者发送邮件(", 0), 0u) << messageText();
    EXPECT_EQ(m_app->getUpdateLogWindow(), nullptr);
}

TEST_F(ApplicationWebServiceXServerTest, TheExitReportGoesOutWhenTheApplicationEnds) {
    MockServer server;
    start();
    serveAt(server.address());
    server.expect({Reply(R"({"code":0,"data":{}})")});
    ASSERT_TRUE(acknowledgeFirstUse());
    ASSERT_TRUE(pumpUntil([&] { return m_app->getMainWindow() != nullptr; }));
    server.record();
    server.expect({Reply("")});
    m_app.reset();
    const std::string request = server.record().request;
    EXPECT_EQ(request.rfind("POST /api/app/close-report HTTP/1.1\r\nContent-Type: application/json\r\nv: ", 0), 0u)
        << request;
    EXPECT_NE(request.find("\r\ncid: "), std::string::npos);
}

TEST_F(ApplicationWebServiceXServerTest, NoticesShowInOrderAndACheckedOneIsNeverShownAgain) {
    MockServer server;
    start();
    serveAt(server.address());
    server.expect({Reply(R"({"code":0,"data":{"notices":[)"
                         R"({"title":"N1","hash":"h1","content_url":"n/1","allow_disable":true,"show_count":1},)"
                         R"({"title":"N2","hash":"h2","content_url":"n/2","width":5,"height":100000}]}})")});
    server.expect({Reply("<document><p><span>one</span></p></document>")});
    server.expect({Reply("<document><p><span>two</span></p></document>")});
    ASSERT_TRUE(acknowledgeFirstUse());
    ASSERT_TRUE(pumpUntil([&] { return openWindows<UINetworkInfo>().size() == 2; }));
    server.record();
    EXPECT_EQ(server.record().request.rfind("GET /n/1 ", 0), 0u);
    EXPECT_EQ(server.record().request.rfind("GET /n/2 ", 0), 0u);
    std::vector<UINetworkInfo*> pages = openWindows<UINetworkInfo>();
    EXPECT_STREQ(pages[0]->getTitle().data(), "N1");
    EXPECT_STREQ(pages[1]->getTitle().data(), "N2");
    // The service's sizes are kept between 100 and the monitor's.
    ASSERT_NE(pages[1]->getAppWindow(), nullptr);
    EXPECT_GE(pages[1]->getAppWindow()->getSize(true).width, 100.0f);
    EXPECT_LE(pages[1]->getAppWindow()->getSize(true).height, 800.0f);
    EXPECT_EQ(pages[0]->getCheckBox()->getParent()->getStyle()->getVisibility(), Orv::EVisibility::Visible);
    EXPECT_EQ(pages[1]->getCheckBox()->getParent()->getStyle()->getVisibility(), Orv::EVisibility::Collapsed);
    pages[0]->getCheckBox()->setChecked(true);
    const Orv::SWidgetRef<UINetworkInfo> first(pages[0]);
    pages[0]->onContinueButtonClick();
    // The notice is disabled as its window is deleted, at the end of a frame.
    ASSERT_TRUE(pumpUntil([&] { return first.get() == nullptr; }));
    const Qvk::UsageInfo::TipInfo* tip = m_app->getUsageInfo().findTip(Orv::U8String("h1"));
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->disabled);
    EXPECT_EQ(tip->showCount, 1u);
    // Saved: a new run reads it back.
    Qvk::UsageInfo reread;
    reread.setDataFolder(Orv::U8String(dataFolder().c_str()));
    reread.load();
    ASSERT_NE(reread.findTip(Orv::U8String("h1")), nullptr);
    EXPECT_TRUE(reread.findTip(Orv::U8String("h1"))->disabled);
}

} // namespace
