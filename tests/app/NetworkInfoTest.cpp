// The web service's page window against a scripted peer: pages as they arrive, the error page for a
// service error or an unreachable service, usage parameters only for the service's own links, the
// "不再提示" box, and the update prompt's buttons.
#include "app/dialogs/UINetworkInfo.h"

#include "app/services/WebService.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/controls/SRichTextEditBox.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/xml/SWidgetRef.h"
#include "tests/app/HttpMockServer.h"
#include "tests/orvgui/GuiXServerFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using HttpTest::MockServer;
using Qvk::UINetworkInfo;

std::string Reply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The window with its title bar's close button reachable.
class NetworkInfo : public UINetworkInfo {
public:
    using UINetworkInfo::onCloseButtonClick;
};

// The page box's document with its spaces as they are shown (the markup writes them as "\\s").
std::string Shown(const NetworkInfo* window) {
    std::string text = window->getPageBox()->getDocument().data();
    for (size_t at = text.find("\\s"); at != std::string::npos; at = text.find("\\s", at)) {
        text.replace(at, 2, " ");
    }
    return text;
}

class NetworkInfoTest : public GuiXServerFixture {
protected:
    NetworkInfoTest() : GuiXServerFixture(GuiStart::Initialised) {}

    void SetUp() override {
        GuiXServerFixture::SetUp();
        if (!started()) {
            return;
        }
        m_server = std::make_unique<MockServer>();
        serveAt(m_server->address());
    }

    void TearDown() override {
        for (const Orv::SWidgetRef<UINetworkInfo>& window : m_opened) {
            if (window.get() != nullptr) {
                window->destroyAll(true);
            }
        }
        UINetworkInfo::SetServiceContext({});
        m_service.reset();
        m_server.reset();
        GuiXServerFixture::TearDown();
    }

    void serveAt(const std::string& base) {
        Qvk::WebServiceSettings settings;
        settings.baseUrl = Orv::U8String(base.c_str());
        settings.contactAddress = Orv::U8String("team@example.org");
        settings.webSite = Orv::U8String("https://www.example.org/");
        m_service = std::make_unique<Qvk::WebService>(settings);
        UINetworkInfo::ServiceContext context;
        context.service = m_service.get();
        context.clientId = Orv::U8String("abc");
        context.launchCount = 3;
        context.daysSinceFirstLaunch = 9;
        context.disableNotice = [this](const Orv::U8String& hash) { m_disabled.emplace_back(hash.data()); };
        context.showMessage = [this](const Orv::U8String&, const Orv::U8String& text, int32_t icon, int32_t buttons,
                                     int32_t highlighted, std::function<void(int)> result, Orv::SAbstractWindow*) {
            m_questions.push_back(std::string(text.data()) + " " + std::to_string(icon) + std::to_string(buttons) +
                                  std::to_string(highlighted));
            m_answer = std::move(result);
        };
        UINetworkInfo::SetServiceContext(context);
    }

    // A window for `page` (served with `reply` when not empty).
    NetworkInfo* open(const std::string& reply, int32_t mode = UINetworkInfo::PlainPage, bool disableOption = false,
                      const char* page = "pages/one") {
        if (!reply.empty()) {
            m_server->expect({reply});
        }
        UINetworkInfo::ConstructArgs args = UINetworkInfo::MakeConstructArgs();
        args.mode = mode;
        args.disableOption = disableOption;
        args.noticeHash = Orv::U8String("notice-1");
        args.pageUrl = Orv::U8String(page);
        args.continueDelegate = UINetworkInfo::ContinueDelegate([this] { ++m_continued; });
        auto* window = new NetworkInfo();
        window->construct(&args);
        m_opened.emplace_back(window);
        if (!reply.empty()) {
            m_requests.push_back(m_server->record().request);
        }
        return window;
    }

    // Runs the frame that deletes destroyed widgets.
    void settle() {
        pumpFrames(2);
        m_app->cleanDeprecatedWidgets();
    }

    std::unique_ptr<MockServer> m_server;
    std::unique_ptr<Qvk::WebService> m_service;
    std::vector<Orv::SWidgetRef<UINetworkInfo>> m_opened;
    std::vector<std::string> m_requests;
    std::vector<std::string> m_disabled;
    std::vector<std::string> m_questions;
    std::function<void(int)> m_answer;
    int m_continued = 0;
};

TEST_F(NetworkInfoTest, PagesShowAsTheyArriveAndFailuresShowTheErrorPage) {
    NetworkInfo* page = open(Reply("<document><p><span>Hello notice</span></p></document>"));
    EXPECT_EQ(m_requests.back().rfind("GET /pages/one HTTP/1.1\r\n", 0), 0u) << m_requests.back();
    const std::string shown = Shown(page);
    EXPECT_NE(shown.find("Hello notice"), std::string::npos) << shown;
    EXPECT_EQ(std::string(page->getTitle().data()), "提示");

    NetworkInfo* failed = open(Reply(R"({"code":5,"msg":"<gone>"})"));
    const std::string error = Shown(failed);
    EXPECT_NE(error.find("Error 页面加载失败!"), std::string::npos) << error;
    EXPECT_NE(error.find("&lt;gone&gt;"), std::string::npos) << error; // outside text never becomes markup
    EXPECT_NE(error.find("team@example.org"), std::string::npos);

    const HttpTest::ClosedPort closed;
    serveAt(closed.address());
    NetworkInfo* unreachable = open("");
    const std::string text = Shown(unreachable);
    EXPECT_NE(text.find("Error 页面加载失败!"), std::string::npos) << text;
    EXPECT_NE(text.find("Failed to connect: Connection refused"), std::string::npos) << text;
}

TEST_F(NetworkInfoTest, UsageParametersGoOnlyToTheServicesOwnSite) {
    NetworkInfo* page = open(Reply("<document><p><span>x</span></p></document>"));
    const auto& params = page->getPageBox()->getHyperlinkGlobalParams();
    ASSERT_EQ(params.size(), 3u);
    EXPECT_STREQ(params[0].m_name.data(), "cid");
    EXPECT_STREQ(params[0].m_value.data(), "abc");
    EXPECT_STREQ(params[1].m_value.data(), "3");
    EXPECT_STREQ(params[2].m_name.data(), "ld");
    EXPECT_STREQ(params[2].m_value.data(), "9");
    const std::string origin = page->getPageBox()->getHyperlinkParamsOrigin().data();
    EXPECT_EQ(origin, m_server->address("http", ""));
}

TEST_F(NetworkInfoTest, ACheckedNoticeIsDisabledByEitherButton) {
    struct Case {
        bool shown;
        bool checked;
        bool byCloseButton;
        bool disabled;
    };
    const Case cases[] = {
        {true, true, false, true},
        {true, true, true, true},
        {true, false, false, false},
        {false, true, false, false}, // a hidden box never disables
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shown) + std::to_string(c.checked) + std::to_string(c.byCloseButton));
        m_disabled.clear();
        NetworkInfo* notice =
            open(Reply("<document><p><span>n</span></p></document>"), UINetworkInfo::ServerNotice, c.shown);
        EXPECT_EQ(notice->getCheckBox()->getParent()->getStyle()->getVisibility(),
                  c.shown ? Orv::EVisibility::Visible : Orv::EVisibility::Collapsed);
        notice->getCheckBox()->setChecked(c.checked);
        const int continued = m_continued;
        if (c.byCloseButton) {
            notice->onCloseButtonClick();
        } else {
            notice->onContinueButtonClick();
        }
        settle();
        EXPECT_EQ(m_opened.back().get(), nullptr);
        EXPECT_EQ(m_disabled, c.disabled ? std::vector<std::string>{"notice-1"} : std::vector<std::string>{});
        EXPECT_EQ(m_continued, continued + (c.byCloseButton ? 0 : 1));
    }
}

TEST_F(NetworkInfoTest, TheUpdatePromptAsksBeforeGoingOnAndItsCloseButtonEndsTheProgram) {
    NetworkInfo* prompt = open(Reply("<document><p><span>1.1.0</span></p></document>"), UINetworkInfo::UpdatePrompt);
    prompt->onContinueButtonClick();
    ASSERT_EQ(m_questions, std::vector<std::string>{"不推荐继续使用旧版本！确定继续使用？ 111"});
    m_answer(1); // 取消
    settle();
    EXPECT_NE(m_opened.back().get(), nullptr);
    EXPECT_EQ(m_continued, 0);
    prompt->onContinueButtonClick();
    m_answer(0); // 确定
    settle();
    EXPECT_EQ(m_opened.back().get(), nullptr);
    EXPECT_EQ(m_continued, 1);
    EXPECT_FALSE(m_app->shouldQuit());

    NetworkInfo* again = open(Reply("<document><p><span>1.1.0</span></p></document>"), UINetworkInfo::UpdatePrompt);
    again->onContinueButtonClick();
    again->onCloseButtonClick(); // the answer comes after the window is gone: dropped
    settle();
    m_answer(0);
    EXPECT_EQ(m_continued, 1);
    EXPECT_TRUE(m_app->shouldQuit());
}

} // namespace
