// Text edits end to end on a private X server with openbox: text typed with xdotool reaches the control
// through the X server and SDL's text input (Latin and Chinese), Enter confirms once, focus loss reports the
// text, Ctrl+C and Ctrl+V exchange text with xclip under the filter and the single-line rule, the hint shows
// while empty, a mask hides the text, the caret blinks at its period and stops, the input method's window
// follows the caret, and a link in a rich box goes to the application's shell. Pictures go to the
// test-output folder.

#include "orvapp/platform/PlatformWindow.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/richtext/STextEditBlock.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "orvgui/controls/SMenuButton.h"
#include "orvgui/controls/SMenuWindow.h"
#include "orvgui/controls/SRichTextEditBox.h"
#include "orvgui/controls/STextEdit.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SMenuButton_Style.h"
#include "orvgui/style/SRichTextEditBox_Style.h"
#include "orvgui/style/STextEdit_Style.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SLabel.h"
#include "tests/orvgui/GuiXServerFixture.h"
#include "tests/support/TestFiles.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Orv;

namespace {

// Records what reaches the shell instead of starting xdg-open.
class ShellRecorder : public SGuiApplication {
public:
    void shellExecute(const U8String& path) override { opened.push_back(path.data()); }
    std::vector<std::string> opened;
};

class TextEditXServerTest : public GuiXServerFixture {
protected:
    TextEditXServerTest() : GuiXServerFixture(GuiStart::Initialised, {"xclip"}) {}

    void SetUp() override {
        // SDL opens its X input method in the process's locale: a UTF-8 one, as a desktop session has.
        m_environment.set("LC_ALL", "C.UTF-8");
        SColorChart::SetInUse(nullptr);
        GuiXServerFixture::SetUp(); // the chart and the system's fonts
        if (!started()) {
            return;
        }
        SReflectSystem::Init(false);
    }
    std::unique_ptr<SGuiApplication> makeApplication() override {
        auto app = std::make_unique<ShellRecorder>();
        m_shell = app.get();
        return app;
    }

    // A window of 420 x 320 at (100, 100).
    void openWindow() {
        SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
        args.title = U8String("Quavertonwick text edits");
        args.position = SVec2(100.0f, 100.0f);
        args.size = SVec2(420.0f, 320.0f);
        m_window = make<SWindow>(args);
    }
    // Shows the window, waits until it is mapped and active and laid out.
    void show() {
        m_window->show();
        m_xid = xidOf(m_window->getAppWindow());
        ASSERT_TRUE(pumpUntil([&] { return mapped(m_xid); }));
        s_server->xdotool({"windowactivate", "--sync", m_xid});
        ASSERT_TRUE(pumpUntil([&] { return m_window->getAppWindow()->isActive(); })) << "never active";
        settleInput();
    }
    // A framed text edit placed at `rect` (left, top, width, height) in the window's content.
    template <typename W = STextEdit> W* place(typename W::ConstructArgs& args, const SRectF& rect) {
        auto* style = static_cast<SWidget_Style*>(args.style.get());
        style->HAlign(EHAlign::Left, true).VAlign(EVAlign::Top, true);
        style->Margin(SRectF(rect.left, rect.top, 0.0f, 0.0f), true).Width(rect.right, true).Height(rect.bottom, true);
        auto* made = new W();
        made->construct(&args);
        m_window->getContent()->addWidget(made);
        return made;
    }
    STextEdit* edit(const SRectF& rect, const std::function<void(STextEdit::ConstructArgs&)>& setup = {}) {
        STextEdit::ConstructArgs args = STextEdit::MakeConstructArgs();
        if (setup) {
            setup(args);
        }
        return place<STextEdit>(args, rect);
    }

    // The widget's rectangle in window coordinates (units; the plain Xvfb's scale is 1).
    static SRectF rectOf(SWidget* widget) {
        const SVec2 at = widget->getGeometry().getAbsolutePosition();
        const SVec2 size = widget->getGeometry().getSize();
        return SRectF(at.x, at.y, at.x + size.x, at.y + size.y);
    }
    // Moves the pointer to a point of the widget (with a step before it) and clicks the button there.
    void clickIn(SWidget* widget, SVec2 at, const char* button = "1") {
        const SRectF rect = rectOf(widget);
        const int x = static_cast<int>(rect.left + at.x);
        const int y = static_cast<int>(rect.top + at.y);
        pointAt(m_xid, x, y);
        s_server->xdotool({"click", button});
        settleInput();
    }
    // Types through the X server: xdotool's key events are real key presses that SDL turns into text.
    bool typeUntil(const std::string& text, const std::function<bool()>& done) {
        return s_server->xdotool({"type", "--delay", "40", text}) && pumpUntil(done);
    }
    bool keysUntil(const std::string& keys, const std::function<bool()>& done) {
        return s_server->pressKeys({"--delay", "40", keys}) && pumpUntil(done);
    }
    // Closes the open pop-up and waits until its window has left the screen.
    void closeMenu() {
        SAbstractWindow* open = dynamic_cast<SAbstractWindow*>(m_app->getPopupedWindow());
        const std::string xid = open != nullptr && open->getAppWindow() != nullptr ? xidOf(open->getAppWindow()) : "";
        m_app->closePopupWindow();
        EXPECT_TRUE(xid.empty() || pumpUntil([&] { return !mapped(xid); })) << "the pop-up stayed on screen";
        settleInput(); // what it uncovered drawn again
    }
    static std::string xclipOut() { return s_server->run({"xclip", "-o", "-selection", "clipboard"}); }
    void xclipIn(const std::string& bytes) {
        const std::string file = m_scratch.file("in.txt");
        std::ofstream(file, std::ios::binary) << bytes;
        int status = -1;
        s_server->run({"xclip", "-i", "-selection", "clipboard", file}, &status);
        ASSERT_EQ(status, 0);
        EXPECT_TRUE(TestSupport::WaitUntil([&] { return xclipOut() == bytes; })) << "xclip never served";
    }
    TestSupport::Picture picture(const std::string& name) {
        settleInput(); // what the last input changed, drawn
        TestSupport::Picture shot = TestSupport::ReadBack(m_window->getContext()->getMainTarget());
        EXPECT_FALSE(shot.writePng(name).empty());
        return shot;
    }
    // Pixels of the area that differ from `background` by more than 40 in some channel.
    static int inked(const TestSupport::Picture& shot, const SRectF& area, const TestSupport::Rgba& background) {
        int count = 0;
        for (int y = static_cast<int>(area.top); y < static_cast<int>(area.bottom); ++y) {
            for (int x = static_cast<int>(area.left); x < static_cast<int>(area.right); ++x) {
                count += TestSupport::Near(shot.at(x, y), background, 40) ? 0 : 1;
            }
        }
        return count;
    }

    TestSupport::TempDir m_scratch;
    ShellRecorder* m_shell = nullptr;     // the application, as what it is
    std::vector<std::string> m_confirmed; // outlives the window, whose edits report into it when they go
    SWindow* m_window = nullptr;          // closed by the fixture
    std::string m_xid;
};

// Puts the characters' keysyms on spare keycodes of the server's keymap, so that xdotool presses those keys
// as they are instead of remapping a key for each character and putting it back at once (the program would
// then look the key up after it was put back and find nothing). The key presses still go through the X
// server, and SDL's text input turns them into text. False when the server has no spare keycodes left.
bool MapCharacters(const std::string& display, const std::vector<uint32_t>& characters) {
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) {
        return false;
    }
    int low = 0;
    int high = 0;
    XDisplayKeycodes(connection, &low, &high);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(connection, static_cast<KeyCode>(low), high - low + 1, &perCode);
    size_t next = 0;
    for (int code = high; code >= low && next < characters.size(); --code) {
        const KeySym* syms = map + static_cast<size_t>(code - low) * static_cast<size_t>(perCode);
        bool spare = true;
        for (int i = 0; i < perCode; ++i) {
            spare = spare && syms[i] == NoSymbol;
        }
        if (!spare) {
            continue;
        }
        // Unicode keysyms: 0x01000000 plus the code point.
        KeySym both[2] = {0x01000000u + characters[next], 0x01000000u + characters[next]};
        XChangeKeyboardMapping(connection, code, 2, both, 1);
        ++next;
    }
    XFree(map);
    XSync(connection, False);
    XCloseDisplay(connection);
    return next == characters.size();
}

const TestSupport::Rgba White{255, 255, 255, 255};

// The inside of an edit, less its 1-unit border and a margin for the caret.
SRectF Inside(const SRectF& rect) {
    return SRectF(rect.left + 3.0f, rect.top + 2.0f, rect.right - 3.0f, rect.bottom - 2.0f);
}

TEST_F(TextEditXServerTest, TypedLatinAndChineseTextArrivesEnterConfirmsOnceAndFocusLossReports) {
    openWindow();
    std::vector<std::string>& confirmed = m_confirmed;
    STextEdit* name = edit(SRectF(20, 20, 300, 26), [&](STextEdit::ConstructArgs& args) {
        args.m_hint_text = U8String("输入文字");
        args.m_text_confirmed = [&](const U8String& text) { confirmed.push_back(text.data()); };
    });
    STextEdit* other = edit(SRectF(20, 60, 300, 26));
    STextEdit* lines = edit(SRectF(20, 100, 300, 60), [](STextEdit::ConstructArgs& args) {
        static_cast<STextEdit_Style*>(args.style.get())->MultiLine(true, true);
    });
    show();

    TestSupport::Picture empty = picture("TextEditXServer_Hint");
    EXPECT_GT(inked(empty, Inside(rectOf(name)), White), 20) << "the hint shows while the text is empty";
    EXPECT_EQ(inked(empty, Inside(rectOf(other)), White), 0) << "no hint, no text: nothing drawn";

    clickIn(name, SVec2(150, 13));
    ASSERT_TRUE(pumpUntil([&] { return name->hasFocused(); })) << "the click did not focus the edit";
    EXPECT_EQ(name->getCurrentState(), U8String("active"));
    ASSERT_TRUE(typeUntil("Hello", [&] { return name->getText() == U8String("Hello"); })) << name->getText().data();
    ASSERT_TRUE(MapCharacters(s_server->display(), {0x4E2D, 0x6587}));
    settleInput(); // SDL has read the new key map
    ASSERT_TRUE(typeUntil("中文", [&] { return name->getText() == U8String("Hello中文"); })) << name->getText().data();
    picture("TextEditXServer_Typed");

    ASSERT_TRUE(keysUntil("Return", [&] { return !confirmed.empty(); }));
    // The key state follows the key events: once the release is in, everything the key sent is.
    ASSERT_TRUE(pumpUntil([&] { return !m_app->isKeydown(SKey::Enter); })) << "the Enter key never came up";
    EXPECT_EQ(confirmed, std::vector<std::string>{"Hello中文"}) << "Enter confirms once";
    EXPECT_EQ(name->getText(), U8String("Hello中文")) << "and types no line break into a single-line edit";

    clickIn(other, SVec2(150, 13));
    ASSERT_TRUE(pumpUntil([&] { return other->hasFocused(); }));
    EXPECT_EQ(confirmed, (std::vector<std::string>{"Hello中文", "Hello中文"})) << "losing the focus reports the text";
    EXPECT_EQ(name->getCurrentState(), U8String("normal"));

    // In a multi-line edit the Enter key types a line break.
    clickIn(lines, SVec2(150, 13));
    ASSERT_TRUE(pumpUntil([&] { return lines->hasFocused(); }));
    ASSERT_TRUE(typeUntil("one", [&] { return lines->getText() == U8String("one"); }));
    ASSERT_TRUE(keysUntil("Return", [&] { return lines->getText() == U8String("one\n"); })) << lines->getText().data();
    ASSERT_TRUE(typeUntil("two", [&] { return lines->getText() == U8String("one\ntwo"); }));
    picture("TextEditXServer_Lines");
}

TEST_F(TextEditXServerTest, ControlKeysExchangeTextWithXclipUnderTheFilterAndTheSingleLineRule) {
    openWindow();
    STextEdit* source =
        edit(SRectF(20, 20, 300, 26), [](STextEdit::ConstructArgs& args) { args.m_text = U8String("copy 复制 me"); });
    STextEdit* digits = edit(SRectF(20, 60, 300, 26));
    digits->setFilter([](char16_t unit) { return unit >= u'0' && unit <= u'9'; });
    STextEdit* plain = edit(SRectF(20, 100, 300, 26));
    show();

    clickIn(source, SVec2(150, 13));
    ASSERT_TRUE(pumpUntil([&] { return source->hasFocused(); }));
    ASSERT_TRUE(keysUntil("ctrl+a", [&] { return source->getEditBlock()->getSelectedRange().m_end == 10u; }));
    EXPECT_TRUE(keysUntil("ctrl+c", [&] { return xclipOut() == "copy 复制 me"; })) << xclipOut();

    // Another program's text, with line breaks and letters, into the digits-only single-line edit.
    xclipIn("12\r\n3x4\n");
    clickIn(digits, SVec2(150, 13));
    ASSERT_TRUE(pumpUntil([&] { return digits->hasFocused(); }));
    EXPECT_TRUE(keysUntil("ctrl+v", [&] { return digits->getText() == U8String("1234"); })) << digits->getText().data();
    EXPECT_TRUE(typeUntil("5y6", [&] { return digits->getText() == U8String("123456"); })) << digits->getText().data();

    // Into an edit without a filter: the line breaks go, the letters stay.
    clickIn(plain, SVec2(150, 13));
    ASSERT_TRUE(pumpUntil([&] { return plain->hasFocused(); }));
    EXPECT_TRUE(keysUntil("ctrl+v", [&] { return plain->getText() == U8String("123x4"); })) << plain->getText().data();
    // Cut gives the text to the other program and empties the edit.
    ASSERT_TRUE(keysUntil("ctrl+a", [&] { return plain->getEditBlock()->getSelectedRange().m_end == 5u; }));
    EXPECT_TRUE(keysUntil("ctrl+x", [&] { return xclipOut() == "123x4"; })) << xclipOut();
    EXPECT_EQ(plain->getText(), U8String(""));
    picture("TextEditXServer_Clipboard");
}

TEST_F(TextEditXServerTest, AMaskHidesTheText) {
    openWindow();
    const auto masked = [&](float top, const char* text, char16_t mask) {
        return edit(SRectF(20, top, 300, 26), [&](STextEdit::ConstructArgs& args) {
            args.m_text = U8String(text);
            args.m_mask_char = mask;
        });
    };
    STextEdit* first = masked(20, "secret", u'*');
    STextEdit* second = masked(60, "zqkwvj", u'*');
    STextEdit* shown = masked(100, "secret", 0);
    show();
    const TestSupport::Picture shot = picture("TextEditXServer_Mask");
    const SRectF a = Inside(rectOf(first));
    const SRectF b = Inside(rectOf(second));
    const SRectF c = Inside(rectOf(shown));
    EXPECT_GT(inked(shot, a, White), 10) << "the mask characters show";
    int differences = 0;
    int plainDifferences = 0;
    for (int y = 0; y < static_cast<int>(a.bottom - a.top); ++y) {
        for (int x = 0; x < static_cast<int>(a.right - a.left); ++x) {
            const TestSupport::Rgba pa = shot.at(static_cast<unsigned>(a.left + x), static_cast<unsigned>(a.top + y));
            differences +=
                TestSupport::Near(pa, shot.at(static_cast<unsigned>(b.left + x), static_cast<unsigned>(b.top + y)), 8)
                    ? 0
                    : 1;
            plainDifferences +=
                TestSupport::Near(pa, shot.at(static_cast<unsigned>(c.left + x), static_cast<unsigned>(c.top + y)), 8)
                    ? 0
                    : 1;
        }
    }
    EXPECT_EQ(differences, 0) << "two masked texts look the same";
    EXPECT_GT(plainDifferences, 10) << "the unmasked text looks different";
    EXPECT_EQ(first->getText(), U8String("secret"));
}

TEST_F(TextEditXServerTest, TheCaretBlinksAtItsPeriodThenStaysOnAndTheInputMethodFollowsIt) {
    openWindow();
    STextEdit* field = edit(SRectF(20, 20, 300, 26));
    show();
    clickIn(field, SVec2(150, 13));
    ASSERT_TRUE(pumpUntil([&] { return field->hasFocused(); }));
    auto* native = static_cast<PlatformWindow*>(m_window->getAppWindow());

    // The input method's window sits at the caret's foot, and moves right with it as text is typed.
    ASSERT_TRUE(typeUntil("abc", [&] { return field->getText() == U8String("abc"); }));
    const auto caretFoot = [&]() {
        const STextEditBlock::Caret caret = field->getEditBlock()->getCaretPaintInfo();
        const SRectF rect = rectOf(field);
        return SVec2(rect.left + 4.0f + caret.m_bottom.x, rect.top + 2.0f + caret.m_bottom.y); // padding 4/2
    };
    ASSERT_TRUE(pumpUntil([&] { return field->isCaretShown(); }));
    tickFrames(2); // the caret painted, which places the input method's window
    SPoint2 first = native->getImeCaretPos();
    EXPECT_NEAR(first.x, caretFoot().x, 1.0);
    EXPECT_NEAR(first.y, caretFoot().y, 1.0);
    ASSERT_TRUE(typeUntil("defgh", [&] { return field->getText() == U8String("abcdefgh"); }));
    ASSERT_TRUE(pumpUntil([&] { return field->isCaretShown() && native->getImeCaretPos().x != first.x; }));
    const SPoint2 second = native->getImeCaretPos();
    EXPECT_GT(second.x, first.x + 10);
    EXPECT_EQ(second.y, first.y);
    EXPECT_NEAR(second.x, caretFoot().x, 1.0);

    // Blinking: phases of 0.7 s, then on for good after 8 changes. Watched on the test's clock: the
    // application's frames are run by hand with 0.1 s each, however long the machine takes for them. First
    // by the count alone.
    constexpr float Frame = 0.1f;
    const auto frame = [&](float delta) { m_app->getImpl()->tick(delta); };
    ASSERT_TRUE(typeUntil("i", [&] { return field->getText() == U8String("abcdefghi"); }));
    ASSERT_EQ(field->getCaretBlinkCount(), 0) << "typing restarts the blink";
    double clock = 0.0;
    std::vector<double> changes;
    int last = field->getCaretBlinkCount();
    for (int i = 0; i < 150 && field->getCaretBlinkCount() != SAbstractTextEdit::CaretBlinkCount; ++i) {
        frame(Frame);
        clock += Frame;
        const int count = field->getCaretBlinkCount();
        if (count != last) {
            changes.push_back(clock);
            last = count;
        }
    }
    ASSERT_EQ(field->getCaretBlinkCount(), SAbstractTextEdit::CaretBlinkCount);
    ASSERT_EQ(changes.size(), 8u);
    // A change is seen at the end of the frame it falls in, so each phase is 0.7 s to within a frame.
    for (size_t i = 1; i < changes.size(); ++i) {
        EXPECT_NEAR(changes[i] - changes[i - 1], 0.7, Frame + 0.01) << "change " << i;
    }
    EXPECT_LE(changes.front(), 0.7 + Frame + 0.01) << "the first phase ends after 0.7 s";
    for (int i = 0; i < 10; ++i) {
        frame(Frame);
    }
    EXPECT_EQ(field->getCaretBlinkCount(), SAbstractTextEdit::CaretBlinkCount) << "it stopped";
    EXPECT_TRUE(field->isCaretShown()) << "and stays on";
    picture("TextEditXServer_Caret");

    // Then by the pictures: after a restart the caret's column is empty in an odd phase and inked in an
    // even one.
    ASSERT_TRUE(typeUntil("j", [&] { return field->getText() == U8String("abcdefghij"); }));
    const SRectF inside = Inside(rectOf(field));
    const auto caretInk = [&]() {
        const TestSupport::Picture shot = TestSupport::ReadBack(m_window->getContext()->getMainTarget());
        return inked(shot, SRectF(caretFoot().x - 1, inside.top, caretFoot().x + 2, inside.bottom), White);
    };
    bool sawHidden = false;
    bool sawShown = false;
    for (int i = 0; i < 50 && field->getCaretBlinkCount() <= 2; ++i) {
        frame(Frame);
        frame(0.0f); // paints what the last frame changed, the clock standing still
        const int count = field->getCaretBlinkCount();
        if (count == 1 || count == 2) {
            const int ink = caretInk();
            sawHidden = sawHidden || (count == 1 && ink == 0);
            sawShown = sawShown || (count == 2 && ink > 0);
        }
    }
    EXPECT_TRUE(sawHidden) << "the caret went away in an odd phase";
    EXPECT_TRUE(sawShown) << "and came back in an even one";
}

TEST_F(TextEditXServerTest, AClickOnALinkInARichBoxOpensItThroughTheShell) {
    openWindow();
    SRichTextEditBox::ConstructArgs args = SRichTextEditBox::MakeConstructArgs();
    static_cast<SRichTextEditBox_Style*>(args.style.get())->ReadOnly(true, true);
    args.m_document = U8String("<document><p><span href=\"https://example.org/notes\" underline=\"yes\">打开链接</span>"
                               "<span>\\sand\\s</span><span href=\"file:///etc/passwd\">a file</span></p></document>");
    SRichTextEditBox* box = place<SRichTextEditBox>(args, SRectF(20, 20, 360, 80));
    SArray<SAbstractTextEdit::LinkParam> params;
    params.append({U8String("cid"), U8String("42")});
    box->setHyperlinkGlobalParams(params);
    show();
    picture("TextEditXServer_Link");

    clickIn(box, SVec2(8, 8));
    ASSERT_TRUE(pumpUntil([&] { return !m_shell->opened.empty(); })) << "the link was not opened";
    EXPECT_EQ(m_shell->opened, std::vector<std::string>{"https://example.org/notes?cid=42"});
    auto* native = static_cast<PlatformWindow*>(m_window->getAppWindow());
    EXPECT_EQ(native->getCursorKind(), 7) << "the hand over a link";
    s_server->xdotool({"mousemove", "--window", m_xid, std::to_string(static_cast<int>(rectOf(box).left) + 300),
                       std::to_string(static_cast<int>(rectOf(box).top) + 60)});
    EXPECT_TRUE(pumpUntil([&] { return native->getCursorKind() == 1; })) << "the I-beam elsewhere in the box";

    // The file link is refused: nothing more reaches the shell.
    const float fileX = static_cast<float>(box->getEditBlock()->getBound().width) - 6.0f;
    const std::string log = TestSupport::CapturedLog([&] { clickIn(box, SVec2(fileX, 8)); });
    EXPECT_EQ(m_shell->opened.size(), 1u);
    EXPECT_NE(log.find("refused to open \"file:///etc/passwd?cid=42\""), std::string::npos) << log;
}

// The rows of the open menu window, as "name+" for an enabled entry and "name-" for a disabled one, "|" for a
// dividing line.
std::string Rows(SMenuWindow* menu) {
    std::string rows;
    for (SWidget* row : menu->getRowList()->getChildren()) {
        if (auto* button = dynamic_cast<SMenuButton*>(row)) {
            rows +=
                std::string(button->getNameLabel()->getText().data()) + (button->getStyle()->getEnabled() ? "+" : "-");
        } else {
            rows += "|";
        }
        rows += " ";
    }
    return rows;
}

// The name label of the menu's row called `name`.
SWidget* NameLabelOf(SMenuWindow* menu, const char* name) {
    for (SWidget* row : menu->getRowList()->getChildren()) {
        auto* button = dynamic_cast<SMenuButton*>(row);
        if (button != nullptr && button->getNameLabel()->getText() == U8String(name)) {
            return button->getNameLabel();
        }
    }
    return nullptr;
}

// The lowest channel sum of the picture's pixels under `widget` (the plain Xvfb's scale is 1): where its
// text is darkest.
int DarkestIn(const TestSupport::Picture& picture, SWidget* widget) {
    if (widget == nullptr) {
        ADD_FAILURE() << "no such row";
        return 0;
    }
    const SVec2 at = widget->getGeometry().getAbsolutePosition();
    const SVec2 size = widget->getGeometry().getSize();
    int darkest = 3 * 255;
    for (auto y = static_cast<unsigned>(at.y); y < static_cast<unsigned>(at.y + size.y); ++y) {
        for (auto x = static_cast<unsigned>(at.x); x < static_cast<unsigned>(at.x + size.x); ++x) {
            const TestSupport::Rgba pixel = picture.at(x, y);
            darkest = std::min(darkest, pixel.r + pixel.g + pixel.b);
        }
    }
    return darkest;
}

TEST_F(TextEditXServerTest, ARightClickShowsTheContextMenuWithTheEntriesThatApply) {
    openWindow();
    STextEdit* normal =
        edit(SRectF(20, 20, 300, 26), [](STextEdit::ConstructArgs& args) { args.m_text = U8String("menu text"); });
    STextEdit* readOnly = edit(SRectF(20, 60, 300, 26), [](STextEdit::ConstructArgs& args) {
        args.m_text = U8String("read only");
        static_cast<STextEdit_Style*>(args.style.get())->ReadOnly(true, true);
    });
    STextEdit* masked = edit(SRectF(20, 100, 300, 26), [](STextEdit::ConstructArgs& args) {
        args.m_text = U8String("password");
        args.m_mask_char = u'*';
    });
    STextEdit* noMenu = edit(SRectF(20, 140, 300, 26), [](STextEdit::ConstructArgs& args) {
        static_cast<STextEdit_Style*>(args.style.get())->AllowMenu(false, true);
    });
    show();

    const auto openMenu = [&](STextEdit* target) -> SMenuWindow* {
        closeMenu();
        clickIn(target, SVec2(60, 13), "3");
        if (!pumpUntil([&] { return dynamic_cast<SMenuWindow*>(m_app->getPopupedWindow()) != nullptr; }, 5.0)) {
            return nullptr;
        }
        auto* menu = dynamic_cast<SMenuWindow*>(m_app->getPopupedWindow());
        const std::string xid = xidOf(menu->getAppWindow());
        EXPECT_TRUE(pumpUntil([&] { return mapped(xid); }));
        EXPECT_TRUE(pumpUntil([&] { return !menu->isTransitioning(); })) << "the menu never faded in";
        settleInput();
        return menu;
    };

    SMenuWindow* menu = openMenu(normal);
    ASSERT_NE(menu, nullptr) << "no menu came up";
    EXPECT_EQ(Rows(menu), "复制+ 剪切+ 粘贴+ | 全选+ ");
    // Just below the pointer: the menu's window begins at the click point.
    const SPoint2F origin = m_window->getAppWindow()->getPosition(true);
    const SRectF clicked = rectOf(normal);
    EXPECT_NEAR(menu->getPosition().x, origin.x + clicked.left + 60.0f, 2.0f);
    EXPECT_NEAR(menu->getPosition().y, origin.y + clicked.top + 13.0f, 2.0f);
    const TestSupport::Picture shot = TestSupport::ReadBack(menu->getContext()->getMainTarget());
    EXPECT_FALSE(shot.writePng("TextEditXServer_Menu").empty());

    // Its entries act on the edit: select all, then copy to the clipboard that other programs read.
    const auto clickRow = [&](SMenuWindow* window, const char* name) {
        for (SWidget* row : window->getRowList()->getChildren()) {
            auto* button = dynamic_cast<SMenuButton*>(row);
            if (button != nullptr && button->getNameLabel()->getText() == U8String(name)) {
                const std::string xid = xidOf(window->getAppWindow());
                const SVec2 at =
                    button->getGeometry().getAbsolutePosition() + button->getGeometry().getSize() * SVec2(0.5f);
                pointAt(xid, static_cast<int>(at.x), static_cast<int>(at.y));
                s_server->xdotool({"click", "1"});
                return pumpUntil([&] { return m_app->getPopupedWindow() == nullptr; }, 5.0);
            }
        }
        return false;
    };
    ASSERT_TRUE(clickRow(menu, "全选")) << "the menu did not close after the click";
    EXPECT_EQ(normal->getEditBlock()->getSelectedRange().m_end, 9u);
    menu = openMenu(normal);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(clickRow(menu, "复制"));
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return xclipOut() == "menu text"; })) << xclipOut();

    menu = openMenu(readOnly);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Rows(menu), "复制+ 剪切- 粘贴- | 全选+ ") << "a read-only edit can only be copied from";
    const TestSupport::Picture readOnlyShot = TestSupport::ReadBack(menu->getContext()->getMainTarget());
    EXPECT_FALSE(readOnlyShot.writePng("TextEditXServer_ReadOnlyMenu").empty());
    // A row that does not apply is drawn faded: its text is clearly lighter than an enabled row's.
    const int enabledText = DarkestIn(readOnlyShot, NameLabelOf(menu, "复制"));
    for (const char* disabled : {"剪切", "粘贴"}) {
        EXPECT_GT(DarkestIn(readOnlyShot, NameLabelOf(menu, disabled)), enabledText + 60)
            << disabled << " is drawn like an enabled row";
    }
    menu = openMenu(masked);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Rows(menu), "复制- 剪切- 粘贴+ | 全选+ ") << "a masked text is never copied";
    closeMenu();

    // The edit holds the pointer from the press to the release, and a menu would come up on the release.
    const SRectF noMenuRect = rectOf(noMenu);
    pointAt(m_xid, static_cast<int>(noMenuRect.left) + 60, static_cast<int>(noMenuRect.top) + 13);
    ASSERT_TRUE(s_server->xdotool({"mousedown", "3"}));
    ASSERT_TRUE(pumpUntil([&] { return m_window->getContext()->getCaptured() == noMenu; })) << "the press never came";
    ASSERT_TRUE(s_server->xdotool({"mouseup", "3"}));
    ASSERT_TRUE(pumpUntil([&] { return m_window->getContext()->getCaptured() == nullptr; })) << "no release came";
    EXPECT_EQ(m_app->getPopupedWindow(), nullptr) << "with the menu switched off no menu comes up";
}

} // namespace
