#include "orvapp/application/SApplication.h"
#include "orvapp/platform/PlatformApplication.h"
#include "orvapp/platform/PlatformClipboard.h"
#include "orvapp/platform/PlatformWindow.h"
#include "orvapp/richtext/STextClipboard.h"
#include "orvapp/window/SAppWindow.h"
#include "orvapp/window/SWindowMessageHandler.h"
#include "tests/orvapp/RichTextEditTestSupport.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XServerTest.h"
#include "tests/support/XWindowProbe.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Orv::PlatformClipboard;
using Orv::STextClipboard;
using Orv::U8String;
using RichTextEditTesting::EditBlock;

// Hands the window's keys to an edit block, as a text edit widget does.
class EditHandler : public Orv::SWindowMessageHandler {
public:
    explicit EditHandler(Orv::STextEditBlock& block) : m_block(block) {}
    void onKeyDown(const Orv::SKey& key) override { m_block.keyDown(key); }

private:
    Orv::STextEditBlock& m_block;
};

// Xlib defines names such as None as macros: after everything else.
#include <SDL2/SDL_syswm.h>

namespace {

// The clipboard against other programs on a private X server: xclip reads what this program copied and
// copies what it pastes. The test's own thread never pumps while xclip asks, so every answer comes from
// the clipboard's own thread.
class ClipboardXServerTest : public TestSupport::XServerTest {
protected:
    ClipboardXServerTest() : XServerTest({"xclip"}) {}

    void SetUp() override {
        XServerTest::SetUp();
        if (!started()) {
            return;
        }
        m_app = std::make_unique<Orv::SApplication>();
        ASSERT_TRUE(Orv::PlatformApplication::Get()->hasVideo()) << SDL_GetError();
        ASSERT_TRUE(PlatformClipboard::Get().usesX11());
    }
    void TearDown() override { m_app.reset(); }

    // The block that the window's keys go to; it outlives the application, which closes windows left open.
    EditBlock& edited(const std::string& notation) {
        m_block = std::make_unique<EditBlock>(notation);
        m_handler = std::make_unique<EditHandler>(*m_block);
        return *m_block;
    }
    // A shown, focused window whose keys go to the edited block.
    Orv::SAppWindow* openEditWindow() {
        Orv::SAppWindow* window =
            Orv::SAppWindow::Create("Quavertonwick clipboard", Orv::SPoint2F(100.0f, 100.0f),
                                    Orv::SSizeF(300.0f, 200.0f), nullptr, nullptr, m_handler.get());
        window->show(Orv::SAppWindow::Normal);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        EXPECT_TRUE(SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window->getNativeHandle()), &info));
        m_xid = std::to_string(static_cast<unsigned long>(info.info.x11.window));
        EXPECT_TRUE(pumpUntil([&] {
            return s_server->run({"xwininfo", "-id", m_xid}).find("IsViewable") != std::string::npos;
        }));
        s_server->xdotool({"windowactivate", "--sync", m_xid});
        EXPECT_TRUE(pumpUntil([&] { return window->isActive(); })) << "the window never got the focus";
        return window;
    }
    // Types a key combination into the window and pumps until `done` holds.
    bool keysUntil(const std::string& keys, const std::function<bool()>& done) {
        if (!s_server->pressKeys({"--window", m_xid, keys})) {
            return false;
        }
        return pumpUntil(done);
    }
    bool pumpUntil(const std::function<bool()>& done) { return TestSupport::PumpUntil(*m_app, done); }

    // What xclip reads from the clipboard for the target (its standard output, byte for byte).
    static std::string xclipOut(const std::string& target = "") {
        std::vector<std::string> argv = {"xclip", "-o", "-selection", "clipboard"};
        if (!target.empty()) {
            argv.insert(argv.end(), {"-t", target});
        }
        return s_server->run(argv);
    }
    // Hands the bytes to xclip, which takes the clipboard and serves them (from the background) under the
    // target; returns once xclip answers with them.
    void xclipIn(const std::string& bytes, const std::string& target = "") {
        const std::string file = m_scratch.file("in.txt");
        std::ofstream(file, std::ios::binary) << bytes;
        std::vector<std::string> argv = {"xclip", "-i", "-selection", "clipboard"};
        if (!target.empty()) {
            argv.insert(argv.end(), {"-t", target});
        }
        argv.push_back(file);
        int status = -1;
        s_server->run(argv, &status);
        ASSERT_EQ(status, 0);
        EXPECT_TRUE(TestSupport::WaitUntil([&] { return xclipOut(target) == bytes; })) << "xclip never served";
    }

    std::unique_ptr<EditBlock> m_block;
    std::unique_ptr<EditHandler> m_handler;
    std::string m_xid;
    TestSupport::TempDir m_scratch;
    std::unique_ptr<Orv::SApplication> m_app;
};

const U8String RichXml("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<document>\n    <p>\n"
                       "        <span weight=\"bold\">b&amp;d</span>\n    </p>\n</document>\n");

TEST_F(ClipboardXServerTest, OtherProgramsReadTheTextAndOurBlockUnderItsTarget) {
    ASSERT_TRUE(STextClipboard::WriteClipboard(U8String("copied 中文\nline"), RichXml));

    EXPECT_EQ(xclipOut(), "copied 中文\nline");
    EXPECT_EQ(xclipOut("UTF8_STRING"), "copied 中文\nline");
    EXPECT_EQ(xclipOut("text/plain;charset=utf-8"), "copied 中文\nline");
    EXPECT_EQ(xclipOut("STRING"), "copied ??\nline"); // Latin-1 has no Chinese

    const std::string targets = xclipOut("TARGETS");
    for (const char* target : {"TARGETS", "UTF8_STRING", "STRING", "application/x-quavertonwick-rich-text"}) {
        EXPECT_NE(targets.find(std::string(target) + "\n"), std::string::npos) << target << " in " << targets;
    }

    const std::vector<uint8_t> expected = STextClipboard::EncodeBlock(RichXml);
    const std::string block = xclipOut(STextClipboard::FormatName);
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.end()), expected);

    // Reading our own selection answers from what we hold.
    const STextClipboard::ClipboardContent content = STextClipboard::ReadClipboard(false);
    EXPECT_EQ(content.m_kind, STextClipboard::RichXml);
    EXPECT_EQ(content.m_text, RichXml);
    EXPECT_EQ(STextClipboard::ReadClipboard(true).m_text, U8String("copied 中文\nline"));
}

TEST_F(ClipboardXServerTest, TextFromAnotherProgramIsReadAndItsCarriageReturnsDropWhenPasted) {
    ASSERT_TRUE(STextClipboard::WriteClipboard(U8String("ours"), RichXml));
    xclipIn("first\r\nsecond\r\n");

    // xclip took the clipboard: our block is gone with it, and the text is xclip's.
    const STextClipboard::ClipboardContent content = STextClipboard::ReadClipboard(false);
    ASSERT_EQ(content.m_kind, STextClipboard::PlainText);
    EXPECT_EQ(content.m_text, U8String("first\r\nsecond\r\n"));
    EXPECT_EQ(STextClipboard::FilterText(content.m_text, nullptr, true), U8String("first\nsecond\n"));
    EXPECT_FALSE(PlatformClipboard::Get().readFormat(STextClipboard::FormatName).has_value());
}

// Another program's text that is not well-formed UTF-8 (an encoded surrogate, an overlong form, a stray
// byte) is pasted as U+FFFD and copied back out to other programs as well-formed UTF-8.
TEST_F(ClipboardXServerTest, IllFormedTextFromAnotherProgramGoesBackOutWellFormed) {
    const std::string fffd = "\xEF\xBF\xBD";
    xclipIn("a\xED\xA0\x80"
            "b\xC0\xAF"
            "c\x80");
    EditBlock& block = edited("");
    block.paste();
    block.selectAll();
    block.copy();
    EXPECT_EQ(xclipOut(), "a" + fffd + fffd + fffd + "b" + fffd + fffd + "c" + fffd);
}

TEST_F(ClipboardXServerTest, LargeTextArrivesInIncrementsAndWholly) {
    // xclip sends what is larger than a quarter of the server's request size in INCR chunks.
    std::string large;
    for (int line = 0; large.size() < (3u << 20); ++line) {
        large += "line " + std::to_string(line) + " of a long clipboard text\n";
    }
    xclipIn(large);
    const std::optional<std::string> text = PlatformClipboard::Get().readText();
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->size(), large.size());
    EXPECT_TRUE(*text == large);
}

TEST_F(ClipboardXServerTest, ABlockUnderOurTargetThatIsNotOursIsNotPasted) {
    xclipIn(std::string("ORV_RICH_TEXT\xff\xff\xff\x7f<document/>", 13 + 4 + 11), STextClipboard::FormatName);
    // xclip offers only that target: no rich paste, and no text either.
    EXPECT_EQ(STextClipboard::ReadClipboard(false).m_kind, STextClipboard::Nothing);
}

TEST_F(ClipboardXServerTest, ControlKeysCopyForOtherProgramsAndPasteTheirText) {
    EditBlock& block = edited("hello world");
    Orv::SAppWindow* window = openEditWindow();

    block.place(0, 5);
    EXPECT_TRUE(keysUntil("ctrl+c", [&] { return xclipOut() == "hello"; })) << xclipOut();
    EXPECT_NE(xclipOut("TARGETS").find("application/x-quavertonwick-rich-text\n"), std::string::npos);
    EXPECT_NE(xclipOut(STextClipboard::FormatName).find("<span>hello</span>"), std::string::npos);

    xclipIn("pasted\r\nlines\r\n");
    block.place(6, 6);
    EXPECT_TRUE(keysUntil("ctrl+v", [&] { return block.describe() == "hello pasted\nlines\nworld"; }))
        << block.describe();
    EXPECT_EQ(block.getCaretPosition(), 19u);

    block.place(0, 6);
    EXPECT_TRUE(keysUntil("ctrl+x", [&] { return xclipOut() == "hello "; })) << xclipOut();
    EXPECT_EQ(block.describe(), "pasted\nlines\nworld");
    window->destroy();
}

TEST_F(ClipboardXServerTest, RichTextTravelsBetweenBlocksWithItsStyles) {
    EditBlock& source = edited("plain/bold/big");
    source.span(0, 1)->setWeight(Orv::ETextWeight::Bold);
    source.span(0, 2)->setSize(24);
    source.span(0, 2)->setItalic(true);
    source.relayout();
    Orv::SAppWindow* window = openEditWindow();
    source.place(2, 12); // "plain/bold/big": p0 ... g11 end12
    ASSERT_TRUE(keysUntil("ctrl+c", [&] { return xclipOut() == "ainboldbig"; })) << xclipOut();

    EditBlock target("[]");
    target.place(1, 1);
    target.paste();
    EXPECT_EQ(target.describe(), "[/ain/bold/big/]");
    EXPECT_EQ(target.span(0, 1)->getStyle().m_weight, Orv::ETextWeight::Normal);
    EXPECT_EQ(target.span(0, 2)->getStyle().m_weight, Orv::ETextWeight::Bold);
    EXPECT_EQ(target.span(0, 3)->getStyle().m_size, 24);
    EXPECT_TRUE(target.span(0, 3)->getStyle().m_italic);

    // The same block from another program (xclip serving the bytes xclip read) pastes the same way.
    const std::string bytes = xclipOut(STextClipboard::FormatName);
    xclipIn(bytes, STextClipboard::FormatName);
    EditBlock again("[]");
    again.place(1, 1);
    again.paste();
    EXPECT_EQ(again.describe(), "[/ain/bold/big/]");
    EXPECT_EQ(again.span(0, 3)->getStyle().m_size, 24);
    window->destroy();
}

} // namespace
