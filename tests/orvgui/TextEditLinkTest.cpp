// Links in text edits: the link parameters are appended as a query, and a click on a link hands it to the
// application's shell; only http, https and mailto links are handed on, anything else is refused and
// logged. The application records what reaches its shell instead of starting xdg-open.

#include "tests/orvgui/GuiTestEnvironment.h"
#include "tests/support/FixedGlyphSource.h"
#include "tests/support/TestFiles.h"

#include "orvapp/richtext/STextEditBlock.h"
#include "orvapp/richtext/STextLayouter.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "orvgui/controls/SRichTextEditBox.h"
#include "orvgui/style/SRichTextEditBox_Style.h"
#include "orvgui/widget/SPointerEvent.h"

#include <memory>
#include <string>
#include <vector>

using namespace Orv;

namespace {

class ShellRecorder : public SGuiApplication {
public:
    void shellExecute(const U8String& path) override { opened.push_back(path.data()); }
    std::vector<std::string> opened;
};

class LinkRichBox : public SRichTextEditBox {
public:
    using SRichTextEditBox::onMouseDown;
    using SRichTextEditBox::onMouseMove;
    using SRichTextEditBox::onMouseUp;
};

class TextEditLink : public testing::Test {
protected:
    void SetUp() override {
        SColorChart::SetInUse(&GuiTest::Chart());
        SReflectSystem::Init(false);
        m_app = std::make_unique<ShellRecorder>();
        m_window = std::make_unique<GuiTest::TestWindow>();
        GuiTest::Construct(m_window.get());
    }
    void TearDown() override {
        m_window.reset();
        m_boxes.clear();
        m_app.reset();
        SColorChart::SetInUse(nullptr);
    }

    // A read-only rich box showing one link span at its top-left corner, laid out at 200 x 40.
    LinkRichBox* linkBox(const char* href) {
        SRichTextEditBox::ConstructArgs args = SRichTextEditBox::MakeConstructArgs();
        static_cast<SRichTextEditBox_Style*>(args.style.get())->ReadOnly(true, true);
        m_boxes.push_back(std::make_unique<LinkRichBox>());
        LinkRichBox* box = m_boxes.back().get();
        box->construct(&args);
        box->getEditBlock()->getLayouter()->setGlyphSource(&m_glyphs);
        // The link text goes in through a span, not the XML, so any text at all can be tried.
        box->setDocument(U8String("<document><p><span>link text</span></p></document>"));
        auto* span = static_cast<STextBlock::Span*>(box->getEditBlock()->getParagraph(0)->getNode(0));
        span->setHRef(U8String(href));
        m_window->addWidget(box);
        box->setPosition(SVec2(0.0f, 0.0f));
        box->setSize(SVec2(200.0f, 40.0f));
        m_window->context().clearDirty();
        SGuiContextProbe::layout(m_window->context());
        return box;
    }
    // A left click at a point of the box, with the move that comes before it.
    void click(LinkRichBox* box, SVec2 at) {
        SPointerEvent event;
        event.m_widget = box;
        event.m_position = at;
        event.m_client_position = at;
        box->onMouseMove(event);
        box->onMouseDown(event);
        box->onMouseUp(event);
    }

    std::unique_ptr<ShellRecorder> m_app;
    std::unique_ptr<GuiTest::TestWindow> m_window;
    std::vector<std::unique_ptr<LinkRichBox>> m_boxes;
    TestSupport::FixedGlyphSource m_glyphs;
};

TEST(TextEditLinkRules, ParametersAreAppendedAsAQuery) {
    const SArray<SAbstractTextEdit::LinkParam> two = [] {
        SArray<SAbstractTextEdit::LinkParam> params;
        params.append({U8String("cid"), U8String("7f")});
        params.append({U8String("lc"), U8String("12")});
        return params;
    }();
    const struct {
        const char* href;
        bool withParams;
        const char* link;
    } cases[] = {
        {"https://example.org/notice", true, "https://example.org/notice?cid=7f&lc=12"},
        {"https://example.org/notice?page=2", true, "https://example.org/notice?page=2&cid=7f&lc=12"},
        {"https://example.org/notice", false, "https://example.org/notice"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SAbstractTextEdit::BuildHyperlink(U8String(c.href),
                                                    c.withParams ? two : SArray<SAbstractTextEdit::LinkParam>()),
                  U8String(c.link));
    }
}

TEST(TextEditLinkRules, ParametersStayOnTheirOrigin) {
    const struct {
        const char* link;
        const char* origin;
        bool on;
    } cases[] = {
        {"https://service.example/page", "https://service.example", true},
        {"HTTPS://Service.Example?x=1", "https://service.example", true},
        {"https://service.example#top", "https://service.example", true},
        {"https://service.example", "https://service.example", true},
        {"https://service.example:8443/a", "https://service.example:8443", true},
        {"https://service.example.evil/page", "https://service.example", false},
        {"https://service.example@evil.example/", "https://service.example", false},
        {"https://service.example:8443/a", "https://service.example", false},
        {"http://service.example/page", "https://service.example", false},
        {"https://other.example/page", "https://service.example", false},
        {"mailto:team@service.example", "https://service.example", false},
        {"https://anything.example/", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SAbstractTextEdit::IsLinkOnOrigin(U8String(c.link), U8String(c.origin)), c.on)
            << c.link << " on " << c.origin;
    }
}

TEST(TextEditLinkRules, OnlyWebAndMailLinksAreOpenable) {
    const struct {
        const char* link;
        bool openable;
    } cases[] = {
        {"http://example.org", true},
        {"https://example.org/a?b=c", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"mailto:someone@example.org", true},
        {"", false},
        {"https://", false},
        {"mailto:", false},
        {"/bin/sh", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org", false},
        {"--help", false},
        {"https://example.org/\nrm -rf", false},
        {" https://example.org", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SAbstractTextEdit::IsOpenableHyperlink(U8String(c.link)), c.openable) << c.link;
    }
}

TEST_F(TextEditLink, AClickOnALinkOpensItWithTheParametersThroughTheShell) {
    LinkRichBox* box = linkBox("https://example.org/notice");
    SArray<SAbstractTextEdit::LinkParam> params;
    params.append({U8String("cid"), U8String("abc")});
    params.append({U8String("lc"), U8String("3")});
    box->setHyperlinkGlobalParams(params);
    click(box, SVec2(3.0f, 3.0f));
    EXPECT_EQ(m_app->opened, std::vector<std::string>{"https://example.org/notice?cid=abc&lc=3"});
    EXPECT_EQ(box->getStyle()->getCursor(), EWidgetCursor::Hand) << "the hand over a link";

    // Beside the link nothing opens, and the cursor is the I-beam again.
    click(box, SVec2(150.0f, 30.0f));
    EXPECT_EQ(m_app->opened.size(), 1u);
    EXPECT_EQ(box->getStyle()->getCursor(), EWidgetCursor::TextEdit);
}

TEST_F(TextEditLink, LinksThatAreNotWebOrMailLinksAreRefusedAndLogged) {
    for (const char* href : {"/bin/sh", "file:///etc/passwd", "javascript:alert(1)", "--version"}) {
        SCOPED_TRACE(href);
        LinkRichBox* box = linkBox(href);
        const std::string log = TestSupport::CapturedLog([&] { click(box, SVec2(3.0f, 3.0f)); });
        EXPECT_TRUE(m_app->opened.empty());
        EXPECT_NE(log.find("refused to open"), std::string::npos) << log;
        EXPECT_NE(log.find(href), std::string::npos) << log;
    }
}

} // namespace
