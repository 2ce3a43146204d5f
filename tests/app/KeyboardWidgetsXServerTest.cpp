// The MIDI keyboard and the key catcher end to end on a private X server with openbox, driven by xdotool:
// a click past key 127 sounds 127, a click with Left Ctrl held marks a key and sounds nothing; a clicked
// catcher takes the next typed key once, keys typed into another control leave it alone, and its close
// button, shown under the pointer, removes it. A screen shot goes to the test-output folder.

#include "app/widgets/UIKeyCatcher.h"
#include "app/widgets/UIMidiKeyboard.h"
#include "app/widgets/UISoundRangeSelectWindow.h"
#include "orvcore/image/SBitmap.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/STextEdit.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkeditor/instrument/SoundRange.h"
#include "tests/orvgui/GuiXServerFixture.h"
#include "tests/support/TestFiles.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Orv;

namespace {

struct KeyEvent {
    int key;
    bool pressed;
    bool operator==(const KeyEvent&) const = default;
};

class KeyboardWidgetsXServerTest : public GuiXServerFixture {
protected:
    KeyboardWidgetsXServerTest() : GuiXServerFixture(GuiStart::Initialised) {}

    void SetUp() override {
        // The widgets find resources/ beside the test program, as beside the program.
        std::error_code error;
        m_previous = std::filesystem::current_path(error);
        std::filesystem::current_path(std::filesystem::read_symlink("/proc/self/exe").parent_path(), error);
        SColorChart::SetInUse(nullptr);
        GuiXServerFixture::SetUp();
        if (!started()) {
            return;
        }
        SReflectSystem::Init(false);
        SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
        args.title = U8String("Quavertonwick keyboard widgets");
        args.position = SVec2(20.0f, 100.0f);
        args.size = SVec2(1240.0f, 260.0f);
        m_window = make<SWindow>(args);
    }
    void TearDown() override {
        GuiXServerFixture::TearDown();
        std::error_code error;
        std::filesystem::current_path(m_previous, error);
    }

    // Puts a widget at `rect` (left, top, width, height) of the window's content.
    template <typename W> W* place(typename W::ConstructArgs& args, const SRectF& rect) {
        auto* style = static_cast<SWidget_Style*>(args.style.get());
        style->HAlign(EHAlign::Left, true).VAlign(EVAlign::Top, true);
        style->Margin(SRectF(rect.left, rect.top, 0.0f, 0.0f), true).Width(rect.right, true).Height(rect.bottom, true);
        auto* made = new W();
        made->construct(&args);
        m_window->getContent()->addWidget(made);
        return made;
    }
    void show() {
        m_window->show();
        m_xid = xidOf(m_window->getAppWindow());
        ASSERT_TRUE(pumpUntil([&] { return mapped(m_xid); }));
        s_server->xdotool({"windowactivate", "--sync", m_xid});
        ASSERT_TRUE(pumpUntil([&] { return m_window->getAppWindow()->isActive(); })) << "never active";
        // SDL sends keys to the window it has seen take the focus.
        ASSERT_TRUE(pumpUntil([&] { return TestSupport::HasKeyboardFocus(m_xid); }));
        pumpFrames(2);
    }
    // Waits until no part of the window is in a transition, then lets it draw; whether it got there.
    bool atRest(SAbstractWindow* window) {
        // A transition starts at the tick after its state changed.
        pumpFrames(4);
        const bool done = pumpUntil([&] {
            for (const SGuiContext::WindgetInfo& part : window->getContext()->getWidgets()) {
                if (part.widget->isTransitioning()) {
                    return false;
                }
            }
            return true;
        });
        pumpFrames(2);
        return done;
    }
    // Window coordinates (the plain Xvfb's scale is 1) of a point of the widget.
    void clickIn(SWidget* widget, SVec2 at) {
        const SVec2 origin = widget->getGeometry().getAbsolutePosition();
        clickAt(m_xid, static_cast<int>(origin.x + at.x), static_cast<int>(origin.y + at.y));
    }
    void pointIn(SWidget* widget, SVec2 at) {
        const SVec2 origin = widget->getGeometry().getAbsolutePosition();
        pointAt(m_xid, static_cast<int>(origin.x + at.x), static_cast<int>(origin.y + at.y));
    }

    SWindow* m_window = nullptr;
    std::string m_xid;

private:
    std::filesystem::path m_previous;
};

TEST_F(KeyboardWidgetsXServerTest, KeyboardSoundsAndMarksUnderRealInput) {
    std::vector<KeyEvent> keys;
    std::vector<std::pair<int, int>> marks;
    Qvk::UIMidiKeyboard::ConstructArgs args = Qvk::UIMidiKeyboard::MakeConstructArgs();
    args.keyDelegate = Qvk::UIMidiKeyboard::KeyDelegate([&](int key, float, bool pressed) {
        keys.push_back({key, pressed});
    });
    args.markDelegate = Qvk::UIMidiKeyboard::MarkDelegate([&](int key, int8_t mark) { marks.push_back({key, mark}); });
    Qvk::UIMidiKeyboard* keyboard = place<Qvk::UIMidiKeyboard>(args, SRectF(10.0f, 10.0f, 1200.0f, 100.0f));
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_EQ(keyboard->getGeometry().getSize(), SVec2(1200.0f, 100.0f));

    clickIn(keyboard, SVec2(1176.0f, 80.0f)); // A9, past the last MIDI key
    ASSERT_TRUE(pumpUntil([&] { return keys.size() >= 2; }));
    EXPECT_THAT(keys, testing::ElementsAre(KeyEvent{127, true}, KeyEvent{127, false}));

    keys.clear();
    s_server->xdotool({"keydown", "Control_L"});
    clickIn(keyboard, SVec2(562.0f, 90.0f)); // D4
    const bool marked = pumpUntil([&] { return !marks.empty(); });
    s_server->xdotool({"keyup", "Control_L"});
    EXPECT_TRUE(pumpUntil([&] { return !m_app->isKeydown(SKey::LeftControl); }));
    ASSERT_TRUE(marked) << "Ctrl + click marked nothing";
    EXPECT_THAT(marks, testing::ElementsAre(std::pair<int, int>(62, 1)));
    EXPECT_EQ(keyboard->marks[62], 1);
    EXPECT_THAT(keys, testing::ElementsAre(KeyEvent{62, false})) << "nothing sounds while Ctrl is held";
}

TEST_F(KeyboardWidgetsXServerTest, CatcherTakesTheNextTypedKeyOnce) {
    std::vector<int> reported;
    Qvk::UIKeyCatcher::ConstructArgs args = Qvk::UIKeyCatcher::MakeConstructArgs();
    args.keyCaptured = Qvk::UIKeyCatcher::KeyCapturedDelegate([&](uint8_t code) { reported.push_back(code); });
    Qvk::UIKeyCatcher* catcher = place<Qvk::UIKeyCatcher>(args, SRectF(10.0f, 10.0f, 40.0f, 40.0f));
    STextEdit::ConstructArgs editArgs = STextEdit::MakeConstructArgs();
    STextEdit* edit = place<STextEdit>(editArgs, SRectF(100.0f, 10.0f, 160.0f, 24.0f));
    ASSERT_NO_FATAL_FAILURE(show());
    EXPECT_EQ(catcher->getKeyLabel()->getText(), U8String("[-]"));

    clickIn(catcher, SVec2(20.0f, 20.0f));
    ASSERT_TRUE(pumpUntil([&] { return catcher->isCapturing(); })) << "the click gave no focus";
    const std::string log = TestSupport::CapturedLog([&] {
        s_server->pressKeys({"a"});
        pumpUntil([&] { return !reported.empty() && !catcher->isCapturing(); });
    });
    EXPECT_THAT(log, testing::HasSubstr(": 65\n"));
    EXPECT_THAT(reported, testing::ElementsAre(65));
    EXPECT_EQ(catcher->getKeyLabel()->getText(), U8String("A"));
    EXPECT_FALSE(catcher->hasFocused());

    // A second key, then a key typed into the edit: once the edit shows it, both keys have been handled.
    s_server->pressKeys({"b"});
    clickIn(edit, SVec2(20.0f, 12.0f));
    ASSERT_TRUE(pumpUntil([&] { return edit->hasFocused(); }));
    s_server->pressKeys({"c"});
    ASSERT_TRUE(pumpUntil([&] { return edit->getText() == U8String("c"); })) << "the edit took the key";
    EXPECT_THAT(reported, testing::ElementsAre(65)) << "neither key reached the catcher";
    EXPECT_EQ(catcher->getKey(), 65);
    EXPECT_EQ(catcher->getKeyLabel()->getText(), U8String("A"));

    // Under the pointer the close button shows in the top-right corner.
    pointIn(catcher, SVec2(20.0f, 25.0f));
    SButtonBox* close = catcher->getCloseButton();
    ASSERT_TRUE(pumpUntil([&] { return close->getStyle()->getVisibility() == EVisibility::Visible; }));
    EXPECT_TRUE(atRest(m_window));
    const SVec2 corner = catcher->getGeometry().getAbsolutePosition();
    EXPECT_EQ(close->getGeometry().getAbsolutePosition(), corner + SVec2(28.0f, 0.0f));
    const TestSupport::XWindowRect window = geometry(m_xid);
    const std::string shot = (TestSupport::TestOutputDir() / "KeyCatcherXServer_Hover.png").string();
    if (!TestSupport::FindTool("import").empty()) {
        s_server->run({"import", "-window", "root", "-crop",
                       "300x70+" + std::to_string(window.x) + "+" + std::to_string(window.y + int(corner.y) - 10),
                       "+repage", "png24:" + shot});
        SBitmap picture{U8String(shot.c_str())};
        EXPECT_EQ(picture.getWidth(), 300u) << "no screen shot at " << shot;
    }

    SWidgetRef<Qvk::UIKeyCatcher> kept(catcher);
    clickIn(close, SVec2(6.0f, 6.0f));
    ASSERT_TRUE(pumpUntil([&] { return kept.get() == nullptr; })) << "the close button left the catcher";
    ASSERT_EQ(m_window->getContent()->getChildren().size(), 1u);
    EXPECT_EQ(m_window->getContent()->getChild(0), edit);
}

// The sound range pop-up under a row's text edit, as the screen shows it: the keyboard scrolled to C3, the
// marked keys, the badge with the total and the hint.
TEST_F(KeyboardWidgetsXServerTest, SoundRangePopupOnScreen) {
    STextEdit::ConstructArgs editArgs = STextEdit::MakeConstructArgs();
    STextEdit* edit = place<STextEdit>(editArgs, SRectF(10.0f, 10.0f, 200.0f, 24.0f));
    ASSERT_NO_FATAL_FAILURE(show());
    int8_t counts[128] = {};
    counts[60] = 2;
    counts[62] = 1;
    counts[64] = 1;
    counts[67] = 1;
    Qvk::SoundRange range(counts);
    Qvk::UISoundRangeSelectWindow::ConstructArgs args = Qvk::UISoundRangeSelectWindow::MakeConstructArgs();
    args.range = &range;
    args.item = edit;
    auto* popup = new Qvk::UISoundRangeSelectWindow();
    popup->construct(&args);
    SWidgetRef<Qvk::UISoundRangeSelectWindow> kept(popup);
    const TestSupport::XWindowRect window = geometry(m_xid);
    m_app->popupWindow(popup, SVec2(float(window.x) + 10.0f, float(window.y) + 10.0f), SVec2(200.0f, 24.0f),
                       EWindowPopupDirection::BelowLeft);
    const std::string popupXid = xidOf(popup->getAppWindow());
    ASSERT_TRUE(pumpUntil([&] {
        const TestSupport::XWindowRect rect = geometry(popupXid);
        return mapped(popupXid) && rect.width == static_cast<int>(popup->getGeometry().getSize().x) &&
               rect.height == static_cast<int>(popup->getGeometry().getSize().y);
    })) << "the pop-up never showed";
    // Its first frame scrolls the keyboard to its start.
    EXPECT_TRUE(atRest(popup));
    EXPECT_EQ(popup->getCountLabel()->getText(), U8String("5"));
    EXPECT_EQ(popup->getScrollBox()->getScrollPosition(), SVec2(400.0f, 0.0f));
    const TestSupport::XWindowRect shown = geometry(popupXid);
    const std::string shot = (TestSupport::TestOutputDir() / "SoundRangePopupXServer.png").string();
    if (!TestSupport::FindTool("import").empty()) {
        s_server->run({"import", "-window", "root", "-crop",
                       std::to_string(shown.width) + "x" + std::to_string(shown.height) + "+" +
                           std::to_string(shown.x) + "+" + std::to_string(shown.y),
                       "+repage", "png24:" + shot});
        SBitmap picture{U8String(shot.c_str())};
        ASSERT_GT(picture.getWidth(), 800u) << "no screen shot at " << shot;
        // Window points of the keyboard: the lower half of C4 (marked, blue over white) and of F4 (white).
        const SVec2 keyboard = popup->getKeyboard()->getGeometry().getAbsolutePosition();
        const auto rgb = [&](float x, float y) {
            const unsigned char* pixel =
                picture.getPixelPtr(static_cast<int>(keyboard.x + x), static_cast<int>(keyboard.y + y));
            return (int(pixel[0]) << 16) | (int(pixel[1]) << 8) | int(pixel[2]);
        };
        const float white = 1200.0f / 77.0f;
        const float below = popup->getKeyboard()->getGeometry().getSize().y * 0.6f + 4.0f; // under the black keys
        EXPECT_EQ(rgb(35 * white + white / 2, below) & 0xF0F0F0, 0x70B0F0) << "C4, marked";
        EXPECT_EQ(rgb(38 * white + white / 2, below), 0xFFFFFF) << "F4";
    }
    m_app->closePopupWindow();
    // Deleted once its native window has gone.
    EXPECT_TRUE(pumpUntil([&] { return kept.get() == nullptr; }));
    EXPECT_EQ(kept.get(), nullptr);
}

} // namespace
