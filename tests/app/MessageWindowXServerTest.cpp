// The message queue and its message window on a private X server with openbox: one window at a time, in
// queue order, answered by xdotool keys and clicks; the close button; placement over the main window or on
// the screen; input held to the message; and the window's rows and default frame. Pictures of a shown
// message go to the test-output folder.

#include "app/dialogs/UIMessageWindow.h"
#include "app/services/MessageQueue.h"
#include "app/services/QvkColorChart.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/image/SBitmap.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/STextEditBox.h"
#include "orvgui/style/SButton_Style.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/style/STextEditBox_Style.h"
#include "orvgui/style/SWindow_Style.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SGuiContext.h"
#include "tests/orvgui/GuiXServerFixture.h"
#include "tests/support/TestPng.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

using Qvk::MessageClose;
using Qvk::MessageInfo;
using Qvk::UIMessageWindow;

MessageInfo Message(const char* title, int32_t buttons = 0, Qvk::MessageDelegate result = {}, int32_t icon = 0) {
    MessageInfo message;
    message.title = Orv::U8String(title);
    message.text = Orv::U8String("正文");
    message.icon = icon;
    message.buttons = buttons;
    message.result = std::move(result);
    return message;
}

class MessageWindowXServerTest : public GuiXServerFixture {
protected:
    // The extra tool list names import, which ASaveQuestionAsShown runs to grab the screen; the
    // fixture starts in its initialised mode, so each test begins with a running application.
    MessageWindowXServerTest() : GuiXServerFixture(GuiStart::Initialised, {"import"}) {}

    // Order matters here: the working folder changes before the fixture starts, so the application
    // can find resources from its first frame. The queue and chart are made only once the server
    // and application are up.
    void SetUp() override {
        std::error_code error;
        // Both path calls take an error_code, so a failing current_path reports through it instead
        // of throwing and SetUp carries on.
        m_previous_directory = std::filesystem::current_path(error);
        // The windows load their icons by resource name from the folder the build lays resources/ out in.
        std::filesystem::current_path(std::filesystem::read_symlink("/proc/self/exe").parent_path(), error);
        GuiXServerFixture::SetUp();
        if (!started()) {
            return;
        }
        m_queue = std::make_unique<Qvk::MessageQueue>();
        // The program's own colours, as the message windows show in it.
        m_chart = std::make_unique<Qvk::QvkColorChart>();
        // Installs the program's chart for every style lookup that follows. TearDown puts the
        // application's own chart back before this object is freed, so no lookup is left holding a
        // freed chart.
        Orv::SColorChart::SetInUse(m_chart.get());
    }
    // Clearing the monopoly window before closing stops the loop test from finding the same window
    // again. If closing one message brings up the next queued one as the new input holder, the
    // next pass takes that one down too, so the loop ends only when nothing holds input.
    void TearDown() override {
        // The message windows are the queue's: take down the one on screen, then any left by the test.
        while (auto* window =
                   dynamic_cast<Orv::SAbstractWindow*>(m_app != nullptr ? m_app->getMonopolyWindow() : nullptr)) {
            m_app->setMonopolyWindow(nullptr);
            window->close();
            window->destroyAll(false);
        }
        closeWindows();
        // The queue goes only after its windows are gone, so nothing it made is still on screen
        // when it is freed.
        m_queue.reset();
        if (m_chart != nullptr) {
            // m_chart is set only when SetUp got past started(), so m_app is live whenever this
            // line runs.
            Orv::SColorChart::SetInUse(m_app->getColorChart());
            m_chart.reset();
        }
        stopApplication();
        std::error_code error;
        std::filesystem::current_path(m_previous_directory, error);
    }

    // The message window on screen (the one window that takes input), or null.
    UIMessageWindow* shown() const { return dynamic_cast<UIMessageWindow*>(m_app->getMonopolyWindow()); }
    // Waits until the message titled `title` is mapped; its X id, or "".
    std::string waitFor(const char* title) {
        // The predicate stores the id before checking the map state. It then requires the X size
        // to match the widget's own size, so the window manager has applied the layout's size
        // before the test reads positions. The two frames after that let the window draw once at
        // that size.
        std::string id;
        pumpUntil([&] {
            UIMessageWindow* window = shown();
            if (window == nullptr || window->getTitle() != Orv::U8String(title) || window->getAppWindow() == nullptr) {
                return false;
            }
            id = xidOf(window->getAppWindow());
            const TestSupport::XWindowRect rect = geometry(id);
            return mapped(id) && rect.width == static_cast<int>(window->getGeometry().getSize().x) &&
                   rect.height == static_cast<int>(window->getGeometry().getSize().y);
        });
        pumpFrames(2);
        return id;
    }
    // Returns once the input the X tools have sent so far is handled: a round trip on the application's
    // connection brings it into the queue, which is then pumped empty, and a frame or two run.
    void settleInput() {
        // The loop stops once pump reports nothing more, or after 100 passes, so a steady stream
        // of events cannot hold the test here.
        TestSupport::SyncApplicationConnection();
        for (int i = 0; i < 100 && m_app->pump(); ++i) {
        }
        pumpFrames(2);
    }
    // Waits until no part of the window is in a transition; whether it got there.
    bool atRest(Orv::SAbstractWindow* window) {
        // A transition starts at the tick after its state changed.
        pumpFrames(4);
        // Every widget registered in the window's context is checked on each pass, and one still
        // moving makes the whole pass false.
        return pumpUntil([&] {
            for (const Orv::SGuiContext::WindgetInfo& part : window->getContext()->getWidgets()) {
                if (part.widget->isTransitioning()) {
                    return false;
                }
            }
            return true;
        });
    }
    // The mapped top-level windows whose titles are among `titles`.
    int mappedCount(const std::vector<std::string>& titles) const {
        // Each title is counted separately, so two mapped windows with the same title add two; an
        // exact count of 1 therefore also catches duplicates.
        int count = 0;
        for (const std::string& title : titles) {
            count += static_cast<int>(TestSupport::MappedWindows(*s_server, title).size());
        }
        return count;
    }
    void key(const std::string& xid, const char* name) {
        // windowactivate --sync returns once the window manager has activated the window. The
        // focus wait that follows is capped at 10 seconds and its result is not checked, so a late
        // focus shows up as a failed expectation later.
        s_server->xdotool({"windowactivate", "--sync", xid});
        // SDL sends keys to the window it has seen take the focus.
        pumpUntil([&] { return TestSupport::HasKeyboardFocus(xid); }, 10.0);
        s_server->pressKeys({"--window", xid, name});
        settleInput();
    }
    // A click on the middle of a widget of the message window `xid`.
    void clickOn(const std::string& xid, Orv::SWidget* widget) {
        // The absolute position is in window coordinates, which clickAt takes relative to `xid`.
        // For example, a widget at (100, 50) with size (60, 24) is clicked at (130, 62), truncated
        // toward zero.
        const Orv::SGeometry& g = widget->getGeometry();
        const Orv::SVec2 middle = g.getAbsolutePosition() + g.getSize() * 0.5f;
        clickAt(xid, static_cast<int>(middle.x), static_cast<int>(middle.y));
    }
    // A main window for the messages, at `position`.
    Orv::SWindow* openMainWindow(const Orv::SVec2& position, const Orv::SVec2& size) {
        Orv::SWindow::ConstructArgs args = Orv::SWindow::MakeConstructArgs();
        args.title = Orv::U8String("Main window of the messages");
        args.position = position;
        args.size = size;
        Orv::SWindow* window = make<Orv::SWindow>(args);
        showMapped(window);
        // The queue learns of the main window only after it is mapped, so messages pushed later
        // can be placed over it.
        m_queue->setMainWindow(window);
        return window;
    }

    std::unique_ptr<Qvk::MessageQueue> m_queue;
    std::unique_ptr<Qvk::QvkColorChart> m_chart;
    // Answers each delegate got, in the order they came, for the tests that collect them.
    std::vector<int> m_answers;

private:
    // The working folder before SetUp, put back at the end of TearDown.
    std::filesystem::path m_previous_directory;
};

TEST_F(MessageWindowXServerTest, QueuedMessagesShowOneAtATimeInOrderAndTheNextComesBeforeTheAnswer) {
    std::vector<std::string> seenAtAnswer;
    // Records the button, then the title that is at the queue's front and on screen at the same
    // moment, or "" when either is missing or they differ.
    const auto answer = [&](int button) {
        m_answers.push_back(button);
        const MessageInfo* front = m_queue->front();
        UIMessageWindow* window = shown();
        seenAtAnswer.push_back(front != nullptr && window != nullptr && window->getTitle() == front->title
                                   ? std::string(front->title.data())
                                   : "");
    };
    // The expectations here require push to give 1 for the message that goes on screen at once and
    // 0 for each one that waits behind it.
    EXPECT_EQ(m_queue->push(Message("M1", 0, answer)), 1);
    EXPECT_EQ(m_queue->push(Message("M2", 0, answer)), 0);
    EXPECT_EQ(m_queue->push(Message("M3", 0, answer)), 0);
    const std::vector<std::string> titles = {"M1", "M2", "M3"};

    std::string id = waitFor("M1");
    ASSERT_FALSE(id.empty());
    // The tree dump is printed only if the count is wrong, to show which windows were mapped.
    EXPECT_EQ(mappedCount(titles), 1) << s_server->run({"xwininfo", "-root", "-tree"});
    key(id, "Return");
    id = waitFor("M2");
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(mappedCount(titles), 1);
    // With set 0, space answers the same way as Return; both give button 0.
    key(id, "space");
    id = waitFor("M3");
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(mappedCount(titles), 1);
    key(id, "Return");
    ASSERT_TRUE(pumpUntil([&] { return mappedCount(titles) == 0; }));

    EXPECT_EQ(m_answers, (std::vector<int>{0, 0, 0}));
    // The next message was on screen before the answer of the one before reached its delegate.
    EXPECT_EQ(seenAtAnswer, (std::vector<std::string>{"M2", "M3", ""}));
    EXPECT_TRUE(m_queue->empty());
    EXPECT_EQ(m_app->getMonopolyWindow(), nullptr);
}

TEST_F(MessageWindowXServerTest, AMessageQueuedByAnAnswerComesAfterThoseWaiting) {
    std::vector<std::string> order;
    // The delegate of First pushes Late while Second is already waiting, so Late must come after
    // Second and not jump ahead of it.
    m_queue->push(Message("First", 0, [&](int) {
        order.push_back("First");
        m_queue->push(Message("Late", 0, [&](int) { order.push_back("Late"); }));
    }));
    m_queue->push(Message("Second", 0, [&](int) { order.push_back("Second"); }));
    for (const char* title : {"First", "Second", "Late"}) {
        const std::string id = waitFor(title);
        ASSERT_FALSE(id.empty()) << title;
        key(id, "Return");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"First", "Second", "Late"}));
    EXPECT_TRUE(m_queue->empty());
}

TEST_F(MessageWindowXServerTest, TheCloseButtonAnswersNothingAndStillShowsTheNext) {
    // Set 1 has a close button. The offsets 10 and 20 on the later delegates show which message
    // each answer came from.
    m_queue->push(Message("Closed", 1, [&](int button) { m_answers.push_back(button); }));
    m_queue->push(Message("After", 0, [&](int button) { m_answers.push_back(10 + button); }));
    std::string id = waitFor("Closed");
    ASSERT_FALSE(id.empty());
    UIMessageWindow* window = shown();
    ASSERT_NE(window->getCloseButton(), nullptr);
    clickOn(id, window->getCloseButton());
    id = waitFor("After");
    ASSERT_FALSE(id.empty()) << "the next message did not show";
    // The message is streamed only when the expectation fails, so front() is read only when
    // m_answers is not empty.
    EXPECT_TRUE(m_answers.empty()) << "a close reported " << m_answers.front();

    // A message whose close counts as its first button.
    MessageInfo counted = Message("Counted", 0, [&](int button) { m_answers.push_back(20 + button); });
    counted.close = MessageClose::FirstButton;
    m_queue->push(std::move(counted));
    // Counted is queued behind After; the Return answers After with button 0, which records 10.
    key(id, "Return");
    id = waitFor("Counted");
    ASSERT_FALSE(id.empty());
    // With MessageClose::FirstButton, a close request is reported as button 0, which records 20.
    shown()->requestClose();
    ASSERT_TRUE(pumpUntil([&] { return m_queue->empty(); }));
    EXPECT_EQ(m_answers, (std::vector<int>{10, 20}));
}

TEST_F(MessageWindowXServerTest, SetSevenHasNoCloseButtonAndAltF4LeavesItOpen) {
    m_queue->push(Message("Acknowledge", 7, [&](int button) { m_answers.push_back(button); }));
    const std::string id = waitFor("Acknowledge");
    ASSERT_FALSE(id.empty());
    UIMessageWindow* window = shown();
    EXPECT_FALSE(window->getStyle()->getAllowClose());
    EXPECT_EQ(window->getCloseButton()->getStyle()->getVisibility(), Orv::EVisibility::Collapsed);
    ASSERT_EQ(window->getButtons().size(), 1);
    EXPECT_STREQ(window->getButtons()[0]->getLabel()->getText().data(), "我知道了");
    // Both the system keys and a direct close request must leave a set 7 message mapped and still
    // queued. Only its one button answers it.
    key(id, "alt+F4");
    window->requestClose();
    pumpFrames(3);
    EXPECT_TRUE(mapped(id)) << "closed by the system keys";
    EXPECT_EQ(m_queue->size(), 1);
    clickOn(id, window->getButtons()[0]);
    ASSERT_TRUE(pumpUntil([&] { return m_queue->empty(); }));
    EXPECT_EQ(m_answers, (std::vector<int>{0}));
}

TEST_F(MessageWindowXServerTest, EnterReportsTheDefaultButtonAndAClickItsOwnPlace) {
    // Set 5 with icon 1 gives three buttons. Return answers the default, 0, and a click answers
    // the index of the clicked button, 2.
    MessageInfo save = Message(
        "Save?", 5, [&](int button) { m_answers.push_back(button); }, 1);
    m_queue->push(save);
    m_queue->push(Message(
        "Save again?", 5, [&](int button) { m_answers.push_back(button); }, 1));
    std::string id = waitFor("Save?");
    ASSERT_FALSE(id.empty());
    key(id, "Return");
    id = waitFor("Save again?");
    ASSERT_FALSE(id.empty());
    UIMessageWindow* window = shown();
    ASSERT_EQ(window->getButtons().size(), 3);
    clickOn(id, window->getButtons()[2]);
    ASSERT_TRUE(pumpUntil([&] { return m_queue->empty(); }));
    EXPECT_EQ(m_answers, (std::vector<int>{0, 2}));
}

TEST_F(MessageWindowXServerTest, WithoutAMainWindowTheMessageIsCentredOnTheScreen) {
    // No main window is set and no parent is given. The test takes the screen as 1280 by 800.
    m_queue->push(Message("Centred", 7));
    const std::string id = waitFor("Centred");
    ASSERT_FALSE(id.empty());
    const TestSupport::XWindowRect rect = geometry(id);
    // The width check keeps a zero-sized window from passing the centring checks by chance.
    EXPECT_GT(rect.width, 100);
    EXPECT_NEAR(rect.x + rect.width / 2.0, 1280 / 2.0, 2.0);
    EXPECT_NEAR(rect.y + rect.height / 2.0, 800 / 2.0, 2.0);
}

TEST_F(MessageWindowXServerTest, OverTheMainWindowAMinimisedParentIsRestoredAndTheMainWindowTakesNoClicks) {
    // The main window spans 40 to 640 across and 60 to 460 down.
    Orv::SWindow* mainWindow = openMainWindow(Orv::SVec2(40.0f, 60.0f), Orv::SVec2(600.0f, 400.0f));
    const std::string mainId = xidOf(mainWindow->getAppWindow());
    int clicks = 0;
    Orv::SButton::ConstructArgs buttonArgs = Orv::SButton::MakeConstructArgs();
    buttonArgs.Text(Orv::U8String("Behind"));
    buttonArgs.MouseClick([&](const Orv::SPointerEvent&) { ++clicks; });
    static_cast<Orv::SWidget_Style*>(buttonArgs.style.get())->Width(120.0f, false).Height(40.0f, false);
    auto* behind = new Orv::SButton();
    behind->construct(&buttonArgs);
    mainWindow->addWidget(behind);
    // Clicks are sent only once layout has given the button a size; before that its middle would
    // be its top-left corner.
    ASSERT_TRUE(pumpUntil([&] { return behind->getGeometry().getSize().x > 0.0f; }));
    pumpFrames(2);
    clickOn(mainId, behind);
    // This first click proves the button takes clicks, so the unchanged count later can only come
    // from input being held to the message.
    ASSERT_EQ(clicks, 1) << "the main window's button does not take clicks at all";

    mainWindow->getAppWindow()->minimize();
    ASSERT_TRUE(pumpUntil([&] { return mainWindow->getAppWindow()->isMinimized(); }));
    m_queue->push(Message("Over the main window", 1));
    const std::string id = waitFor("Over the main window");
    ASSERT_FALSE(id.empty());
    // Pushing a message over the minimised main window is expected to restore it. The centres are
    // then compared once it is mapped again.
    EXPECT_TRUE(pumpUntil([&] { return !mainWindow->getAppWindow()->isMinimized(); })) << "not restored";
    EXPECT_TRUE(pumpUntil([&] { return mapped(mainId); }));
    const TestSupport::XWindowRect over = geometry(id);
    const TestSupport::XWindowRect under = geometry(mainId);
    EXPECT_NEAR(over.x + over.width / 2.0, under.x + under.width / 2.0, 2.0);
    EXPECT_NEAR(over.y + over.height / 2.0, under.y + under.height / 2.0, 2.0);

    // The message covers the middle: click the button's far corner, which stays uncovered.
    const Orv::SGeometry& g = behind->getGeometry();
    // The offset of 4 pixels from the button's top-left corner lands inside its 120 by 40 box.
    clickAt(mainId, static_cast<int>(g.getAbsolutePosition().x + 4.0f),
            static_cast<int>(g.getAbsolutePosition().y + 4.0f));
    settleInput();
    EXPECT_EQ(clicks, 1) << "the main window took a click while the message showed";
    EXPECT_TRUE(mapped(id));
}

TEST_F(MessageWindowXServerTest, AMinimisedParentIsRestoredAndTheMessageCentredOverIt) {
    Orv::SWindow::ConstructArgs args = Orv::SWindow::MakeConstructArgs();
    args.title = Orv::U8String("Parent of the message");
    // The parent spans 600 to 1100 across and 300 to 700 down, off the screen's centre, so
    // centring on the parent cannot pass as centring on the screen.
    args.position = Orv::SVec2(600.0f, 300.0f);
    args.size = Orv::SVec2(500.0f, 400.0f);
    Orv::SWindow* parent = make<Orv::SWindow>(args);
    const std::string parentId = showMapped(parent);
    parent->getAppWindow()->minimize();
    ASSERT_TRUE(pumpUntil([&] { return parent->getAppWindow()->isMinimized(); }));

    MessageInfo message = Message("About the parent", 2);
    // The parent is set on the message itself; no main window is set in this test.
    message.parent = parent;
    m_queue->push(message);
    const std::string id = waitFor("About the parent");
    ASSERT_FALSE(id.empty());
    EXPECT_TRUE(pumpUntil([&] { return !parent->getAppWindow()->isMinimized(); })) << "not restored";
    EXPECT_TRUE(pumpUntil([&] { return mapped(parentId); }));
    const TestSupport::XWindowRect over = geometry(id);
    const TestSupport::XWindowRect under = geometry(parentId);
    EXPECT_NEAR(over.x + over.width / 2.0, under.x + under.width / 2.0, 2.0);
    EXPECT_NEAR(over.y + over.height / 2.0, under.y + under.height / 2.0, 2.0);
}

TEST_F(MessageWindowXServerTest, AnAnswerToAWindowThatHasGoneIsDropped) {
    Orv::SWindow::ConstructArgs args = Orv::SWindow::MakeConstructArgs();
    args.title = Orv::U8String("Asking window");
    args.position = Orv::SVec2(700.0f, 100.0f);
    args.size = Orv::SVec2(300.0f, 200.0f);
    auto* asking = new Orv::SWindow();
    asking->construct(&args);
    showMapped(asking);

    // Blocking goes on screen first, so the second message is still waiting in the queue when its
    // window is destroyed.
    m_queue->push(Message("Blocking", 0));
    MessageInfo later = Message("About the asking window", 1,
                                Qvk::AnswerTo(asking, [&](Orv::SWindow*, int button) { m_answers.push_back(button); }));
    // The same window is also the message's parent, so its going must leave the message without a
    // placement target; the message then falls back to the screen centre.
    later.parent = asking;
    m_queue->push(later);

    // The asking window goes while its message waits.
    asking->close();
    asking->destroyAll(false);
    // Deleted at the end of a frame.
    pumpFrames(3);
    std::string id = waitFor("Blocking");
    ASSERT_FALSE(id.empty());
    key(id, "Return");
    id = waitFor("About the asking window");
    ASSERT_FALSE(id.empty()) << "the message of a window that has gone still shows";
    // Without its parent it is centred on the screen.
    const TestSupport::XWindowRect rect = geometry(id);
    EXPECT_NEAR(rect.x + rect.width / 2.0, 1280 / 2.0, 2.0);
    key(id, "Return");
    ASSERT_TRUE(pumpUntil([&] { return m_queue->empty(); }));
    EXPECT_TRUE(m_answers.empty()) << "the answer reached a destroyed window";
}

// The rows of the eight sets, the framed default and the icon kinds' colours, on windows built directly.
TEST_F(MessageWindowXServerTest, RowsFramesAndIconKinds) {
    // `framed` is the index of the button expected to carry the 1-unit frame, and -1 means none.
    // `width` is the expected width of every button in the set.
    struct Case {
        int32_t set;
        int32_t icon;
        int32_t defaultButton;
        std::vector<std::string> texts;
        float width;
        int framed;
    };
    // Out-of-range defaults are expected to frame the nearest end: -4 frames the first of two, and
    // 9 frames the third of three. Icon kind 3 changes the single label of set 0, and set 8 is
    // expected to have no buttons.
    const Case cases[] = {
        {0, 0, 0, {"确定"}, 60.0f, 0},
        {0, 1, 0, {"确定"}, 60.0f, 0},
        {0, 2, 0, {"确定"}, 60.0f, 0},
        {0, 3, 0, {"我知道了"}, 60.0f, 0},
        {1, 0, 1, {"确定", "取消"}, 60.0f, 1},
        {2, 0, 0, {"是", "否"}, 60.0f, 0},
        {3, 1, -4, {"解锁", "取消"}, 60.0f, 0},
        {4, 1, 9, {"是", "否", "取消"}, 60.0f, 2},
        {5, 1, 0, {"保存", "不保存", "取消"}, 60.0f, 0},
        {6, 1, 1, {"忽略该问题", "我知道了"}, 80.0f, 1},
        {7, 0, 0, {"我知道了"}, 80.0f, 0},
        {8, 0, 0, {}, 60.0f, -1},
    };
    // Rounded to 8-bit channels this is (89, 138, 186), the colour ASaveQuestionAsShown looks for
    // on screen.
    const Orv::SColorF frame(0.35f, 0.54f, 0.73f, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE("set " + std::to_string(c.set) + ", icon " + std::to_string(c.icon));
        UIMessageWindow::ConstructArgs args = UIMessageWindow::MakeConstructArgs();
        args.m_button_set = c.set;
        args.m_icon_kind = c.icon;
        args.m_default_button = c.defaultButton;
        // Each window is built directly, without the queue, so none of them is shown or answered.
        auto* window = make<UIMessageWindow>(args);
        ASSERT_EQ(window->getButtons().size(), static_cast<int>(c.texts.size()));
        for (int i = 0; i < window->getButtons().size(); ++i) {
            Orv::SButton* button = window->getButtons()[static_cast<unsigned>(i)];
            EXPECT_EQ(std::string(button->getLabel()->getText().data()), c.texts[static_cast<size_t>(i)]);
            EXPECT_EQ(button->getStyle()->getWidth(), c.width);
            EXPECT_EQ(button->getStyle()->getHeight(), 24.0f);
            // With framed at -1 no index matches, so every button of such a set must have a border
            // of 0.
            const bool framed = i == c.framed;
            EXPECT_EQ(button->getStyle()->getBorder(), framed ? Orv::SRectF(1.0f) : Orv::SRectF(0.0f)) << i;
            if (framed) {
                EXPECT_EQ(button->getStyle()->getBorderColor(), frame);
            }
        }
        EXPECT_TRUE(window->getStyle()->getAutoSize());
        EXPECT_FALSE(window->getStyle()->getAllowMaximize());
        EXPECT_FALSE(window->getStyle()->getAllowMinimize());
        EXPECT_NE(window->getStyle()->getSvgIcon(), nullptr) << "no window icon";
    }

    for (int32_t icon : {0, 1, 2, 3, 4, -1}) {
        SCOPED_TRACE("icon " + std::to_string(icon));
        UIMessageWindow::ConstructArgs args = UIMessageWindow::MakeConstructArgs();
        args.m_icon_kind = icon;
        auto* window = make<UIMessageWindow>(args);
        // Kinds outside 0 to 3, here 4 and -1, are expected to get no picture, a white icon colour
        // and white text. Only kind 3 turns the text red.
        const bool known = icon >= 0 && icon <= 3;
        EXPECT_EQ(window->getIcon()->getStyle()->getSvg() != nullptr, known);
        const Orv::SColorF text = window->getTextBox()->getStyle()->getColor();
        EXPECT_EQ(text, icon == 3 ? Orv::SColorF(1.0f, 0.4f, 0.4f, 1.0f) : Orv::SColorF::White);
        if (!known) {
            EXPECT_EQ(window->getIcon()->getStyle()->getColor(), Orv::SColorF::White);
        }
    }
}

TEST_F(MessageWindowXServerTest, ASaveQuestionAsShown) {
    // Set 5 frames its first button, the one whose left edge is sampled below.
    MessageInfo message = Message("保存", 5, {}, 1);
    message.text = Orv::U8String("工程已修改，是否保存？");
    m_queue->push(message);
    const std::string id = waitFor("保存");
    ASSERT_FALSE(id.empty());
    // Pixels are read only once no widget is in a transition, so the frame colour is final rather
    // than mid-fade.
    EXPECT_TRUE(atRest(shown()));
    pumpFrames(2);
    const TestSupport::XWindowRect rect = geometry(id);
    const std::string path = (TestSupport::TestOutputDir() / "MessageWindowXServerTest_Save.png").string();
    // The crop is WxH+X+Y in screen pixels, taken from the window's X geometry. The png32 prefix
    // makes import write four channels.
    s_server->run({"import", "-window", "root", "-crop",
                   std::to_string(rect.width) + "x" + std::to_string(rect.height) + "+" + std::to_string(rect.x) + "+" +
                       std::to_string(rect.y),
                   "png32:" + path});
    Orv::SBitmap picture;
    ASSERT_TRUE(picture.loadFromFile(Orv::U8String(path.c_str()))) << path;
    // The framed "保存": its left edge, half way down, in (0.35, 0.54, 0.73) (within a pixel of where the
    // layout puts it).
    const Orv::SGeometry& g = shown()->getButtons()[0]->getGeometry();
    // The button's window position is used directly as a pixel position in the crop, because the
    // crop starts at the window's own origin.
    const int left = static_cast<int>(g.getAbsolutePosition().x);
    const unsigned y = static_cast<unsigned>(g.getAbsolutePosition().y + g.getSize().y / 2.0f);
    bool framed = false;
    std::string seen;
    // Columns left-1 to left+2 are tried, four in all, stopping at the first match. `seen` keeps
    // each sample for the failure message.
    for (int x = left - 1; x <= left + 2 && !framed; ++x) {
        const unsigned char* pixel = picture.data() + picture.getPixelID(static_cast<unsigned>(x), y);
        // Each channel may be off by up to 16. For example, a pixel of (95, 130, 180) matches,
        // since it is 6, 8 and 6 away.
        framed = std::abs(pixel[0] - 89) <= 16 && std::abs(pixel[1] - 138) <= 16 && std::abs(pixel[2] - 186) <= 16;
        seen += " (" + std::to_string(pixel[0]) + "," + std::to_string(pixel[1]) + "," + std::to_string(pixel[2]) + ")";
    }
    EXPECT_TRUE(framed) << seen << " in " << path;
}

} // namespace
