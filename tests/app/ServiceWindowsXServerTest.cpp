// The service's windows on the private X server: a notice from the launch check and the update log opened
// from the 帮助 menu belong to the main window (WM_TRANSIENT_FOR), have no minimising (their box disabled,
// and left out of the Motif functions the window manager reads), and a click on the maximised main window
// leaves them above it in the manager's stacking order.

#include "app/dialogs/UINetworkInfo.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/shell/Application.h"
#include "orvapp/window/SAppWindow.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SMenuBar.h"
#include "orvgui/controls/SMenuWindow.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SWidget_Style.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/app/HttpMockServer.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using HttpTest::MockServer;
using Qvk::UINetworkInfo;

std::string ServicePageReply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The window ids after `property` in xprop's output ("... window id # 0x1, 0x2"), as numbers.
std::vector<unsigned long> XpropWindowIds(const std::string& xprop) {
    std::vector<unsigned long> ids;
    size_t at = xprop.find('#');
    std::istringstream in(at == std::string::npos ? "" : xprop.substr(at + 1));
    std::string word;
    while (in >> word) {
        ids.push_back(std::strtoul(word.c_str(), nullptr, 16));
    }
    return ids;
}

unsigned long ServiceWindowIdOf(const std::string& xid) {
    return std::strtoul(xid.c_str(), nullptr, 16);
}

class ServiceWindowsXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    ServiceWindowsXServerTest() : ApplicationXServerFixture({"import"}) {}

    void serveAt(const std::string& base) {
        Qvk::WebServiceSettings settings;
        settings.baseUrl = Orv::U8String(base.c_str());
        settings.reportKey = Orv::U8String("key");
        settings.contactAddress = Orv::U8String("team@example.org");
        settings.webSite = Orv::U8String("https://www.example.org/");
        m_app->setWebService(settings);
    }
    // The open service window titled `title` (its start), or null.
    UINetworkInfo* page(const std::string& title) const {
        for (UINetworkInfo* window : openWindows<UINetworkInfo>()) {
            if (std::string(window->getTitle().data()).rfind(title, 0) == 0) {
                return window;
            }
        }
        return nullptr;
    }
    std::string mappedXid(Orv::SAbstractWindow* window) {
        std::string xid;
        EXPECT_TRUE(pumpUntil([&] {
            if (window->getAppWindow() == nullptr) {
                return false;
            }
            xid = xidOf(window->getAppWindow());
            return mapped(xid);
        }));
        return xid;
    }
    // Where `xid` stands in the manager's stacking order, bottom first; -1 when it is not listed.
    int stackingIndex(const std::string& xid) const {
        const std::vector<unsigned long> order =
            XpropWindowIds(s_server->run({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}));
        for (size_t i = 0; i < order.size(); ++i) {
            if (order[i] == ServiceWindowIdOf(xid)) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    void clickOn(Orv::SWidget* widget, const std::string& xid) {
        pointAt(widget, xid);
        s_server->xdotool({"click", "1"});
        settleInput();
    }
};

TEST_F(ServiceWindowsXServerTest, ANoticeAndTheUpdateLogStayAboveTheMaximisedMainWindowAsItsOwnWindows) {
    MockServer server;
    start();
    serveAt(server.address());
    server.expect({ServicePageReply(R"({"code":0,"data":{"update_log_url":"log/all","notices":[)"
                                    R"({"title":"N1","hash":"h1","content_url":"n/1","width":360,"height":240}]}})")});
    server.expect({ServicePageReply("<document><p><span>notice</span></p></document>")});
    ASSERT_TRUE(acknowledgeFirstUse());
    ASSERT_TRUE(pumpUntil([&] { return m_app->getMainWindow() != nullptr && page("N1") != nullptr; }));
    Qvk::UIMainWindow* main = m_app->getMainWindow();
    const std::string mainId = mappedXid(main);
    ASSERT_TRUE(caughtUp(main));
    ASSERT_TRUE(pumpUntil([&] { return m_app->getLaunchWindow() == nullptr; }));
    ASSERT_TRUE(main->getAppWindow()->isMaximized());
    const std::string noticeId = mappedXid(page("N1"));

    // The update log through the 帮助 menu, as a user opens it.
    server.expect({ServicePageReply("<document><p><span>log</span></p></document>")});
    clickOn(main->getMenuBar()->getCBox()->getChild(2), mainId);
    Orv::SMenuWindow* help = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        help = dynamic_cast<Orv::SMenuWindow*>(m_app->getPopupedWindow());
        return help != nullptr && help->getAppWindow() != nullptr && mapped(xidOf(help->getAppWindow()));
    }));
    settleInput();
    clickOn(help->getRowList()->getChild(6), xidOf(help->getAppWindow()));
    ASSERT_TRUE(pumpUntil([&] { return page("更新日志") != nullptr; })) << "更新日志... opened nothing";
    const std::string logId = mappedXid(page("更新日志"));
    settleInput();

    for (UINetworkInfo* window : {page("N1"), page("更新日志")}) {
        const std::string id = xidOf(window->getAppWindow());
        SCOPED_TRACE(window->getTitle().data());
        const std::string owner = s_server->run({"xprop", "-id", id, "WM_TRANSIENT_FOR"});
        const std::vector<unsigned long> owners = XpropWindowIds(owner);
        ASSERT_EQ(owners.size(), 1u) << owner;
        EXPECT_EQ(owners[0], ServiceWindowIdOf(mainId)) << owner;
        // The title bar's boxes: minimising off (its box shown disabled beside the maximize box), and the
        // window manager is not offered it either (Motif functions: resize 0x2, move 0x4, maximize 0x10 and
        // close 0x20; minimize 0x8 left out; decorations 0).
        EXPECT_FALSE(window->getMinimizeButton()->getStyle()->getEnabled());
        EXPECT_TRUE(window->getMaximizeButton()->getStyle()->getEnabled());
        EXPECT_NE(window->getMaximizeButton()->getStyle()->getVisibility(), Orv::EVisibility::Collapsed);
        const std::string motif = s_server->run({"xprop", "-id", id, "_MOTIF_WM_HINTS"});
        EXPECT_NE(motif.find("= 0x3, 0x36, 0x0"), std::string::npos) << motif;
    }

    // One click on the main window, beside both: they stay above it.
    const TestSupport::XWindowRect screen = geometry(mainId);
    s_server->xdotool({"mousemove", "--window", mainId, "40", std::to_string(screen.height - 40)});
    settleInput();
    s_server->xdotool({"click", "1"});
    settleInput();
    ASSERT_TRUE(pumpUntil([&] { return main->getAppWindow()->isActive(); }))
        << "the click never reached the main window";
    settleInput();
    const int mainAt = stackingIndex(mainId);
    ASSERT_GE(mainAt, 0);
    EXPECT_GT(stackingIndex(noticeId), mainAt) << s_server->run({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"});
    EXPECT_GT(stackingIndex(logId), mainAt) << s_server->run({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"});
    const std::string shot = (TestSupport::TestOutputDir() / "ServiceWindows_AboveMainWindow.png").string();
    s_server->run({"import", "-window", "root", "png32:" + shot});
}

} // namespace
