// The combo box's list in shown windows without a display (SDL's offscreen driver): a left press opens it
// through the GUI application below the box (above where the monitor has no room), as wide as the box or
// the set width; a click on a row selects it, calls the delegate and closes the list; a second press only
// closes it; other buttons pass through; a press while another pop-up is open swaps it for the list.

#include "tests/orvgui/WindowFixture.h"

#include "orvapp/text/SFontCollection.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SComboMenuWindow.h"
#include "orvgui/controls/SPopupWindow.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/resource/SEmbeddedResources.h"
#include "orvgui/style/SComboBox_Style.h"
#include "orvgui/style/SComboMenuWindow_Style.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SPointerEvent.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestFonts.h"
#include "tests/support/TestPng.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Orv;

namespace {

// The box's place in its window: left, top, width, height.
constexpr float kLeft = 20.0f;
constexpr float kTop = 30.0f;
constexpr float kWidth = 120.0f;
constexpr float kHeight = 24.0f;
class ComboBoxPopup : public GuiTest::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        calls.clear();
    }
    void TearDown() override {
        if (!IsSkipped()) {
            application().closePopupWindow();
        }
        WindowFixture::TearDown();
    }

    // A shown frameless window at `position` holding one combo box at (kLeft, kTop), kWidth x kHeight.
    SComboBox* host(SVec2 position, SComboBox::ConstructArgs args, SVec2 size = SVec2(300.0f, 200.0f)) {
        SAbstractWindow::ConstructArgs windowArgs = SAbstractWindow::MakeConstructArgs();
        windowArgs.position = position;
        windowArgs.size = size;
        owner = make<SAbstractWindow>(windowArgs);
        if (auto* style = dynamic_cast<SComboBox_Style*>(args.style.get())) {
            style->Width(kWidth, true).Height(kHeight, true).HAlign(EHAlign::Left, true).VAlign(EVAlign::Top, true);
            style->Margin(SRectF(kLeft, kTop, 0.0f, 0.0f), true);
        }
        args.m_selected = SComboBox::SelectedDelegate([this](unsigned index) { calls.push_back(index); });
        auto* box = new SComboBox();
        box->construct(&args);
        owner->addWidget(box);
        owner->show(EWindowShowMode::NoActivate);
        pump();
        frames(owner);
        return box;
    }
    static SComboBox::ConstructArgs Options(int count) {
        SComboBox::ConstructArgs args = SComboBox::MakeConstructArgs();
        for (int i = 0; i < count; ++i) {
            args.m_options.append(SComboBoxOption(U8String::Format("Option %d", i), U8String(), false));
        }
        return args;
    }

    // A few frames of one window's context, as the application's loop runs them.
    static void frames(SAbstractWindow* window, int count = 3) {
        for (int i = 0; i < count && window->getContext() != nullptr; ++i) {
            window->getContext()->onTick(0.016f);
        }
    }
    void press(SAbstractWindow* window, SVec2 at, EMouseButton button) {
        SGuiContext* context = window->getContext();
        context->onMouseEnter(at);
        context->onMouseMove(at - SVec2(1.0f, 0.0f));
        context->onTick(0.016f);
        context->onMouseMove(at);
        context->onTick(0.016f);
        context->onMouseDown(button, at);
        context->onTick(0.016f);
        context->onMouseUp(button, at);
        context->onTick(0.016f);
    }
    void pressBox(EMouseButton button = EMouseButton::Left) {
        press(owner, SVec2(kLeft + kWidth / 2.0f, kTop + kHeight / 2.0f), button);
    }
    // The open list, after the frames that lay it out; null when none is open.
    SComboMenuWindow* openList() {
        auto* list = dynamic_cast<SComboMenuWindow*>(application().getPopupedWindow());
        if (list != nullptr) {
            pump();
            frames(list);
        }
        return list;
    }
    // Clicks the list's row `index` at its middle.
    void clickRow(SComboMenuWindow* list, unsigned index) {
        SWidget* row = list->getRows()->getChild(index);
        const SRectF rect = row->getGeometry().getRect();
        click(list, SVec2((rect.left + rect.right) / 2.0f, (rect.top + rect.bottom) / 2.0f));
        frames(list, 1);
    }
    static SVec2 NativeSize(SAbstractWindow* window) {
        const SSizeF size = window->getAppWindow()->getSize(true);
        return SVec2(size.width, size.height);
    }

    // The font for the texts and the embedded arrow, for tests that look at pictures; false (the test
    // skipped, or failed under CI) without the font.
    bool drawable() {
        // Before any label: a span takes the collection's default face when it is made.
        if (!TestSupport::AddCjkFont()) {
            TestSupport::SkipOrFail("fonts-wqy-microhei is needed to draw text");
            return false;
        }
        resources = std::make_unique<SEmbeddedResources>();
        return true;
    }

    SAbstractWindow* owner = nullptr;
    std::vector<unsigned> calls;
    std::unique_ptr<SEmbeddedResources> resources; // the arrow; outlives the widgets
};

TEST_F(ComboBoxPopup, APressOpensTheListBelowAndARowChoosesItsOption) {
    SComboBox* box = host(SVec2(100.0f, 100.0f), Options(3));
    ASSERT_EQ(application().getPopupedWindow(), nullptr);
    pressBox();
    SComboMenuWindow* list = openList();
    ASSERT_NE(list, nullptr) << "a left press opens the list";
    EXPECT_EQ(list->getComboBox(), box);
    EXPECT_EQ(list->getParentWindow(), owner);
    ASSERT_EQ(list->getRows()->getChildren().size(), 3);
    EXPECT_EQ(std::string(box->getCurrentState().data()), "hover") << "held while the list is open";

    // Below the box, left edges aligned, as wide as the box.
    const SVec2 anchor = owner->getPosition() + SVec2(kLeft, kTop);
    EXPECT_NEAR(list->getPosition().x, anchor.x, 0.5f);
    EXPECT_NEAR(list->getPosition().y, anchor.y + kHeight, 0.5f);
    EXPECT_NEAR(NativeSize(list).x, kWidth, 0.5f);
    EXPECT_GE(NativeSize(list).y, 3 * 18.0f);
    SComboMenuWindow_Style* style = list->getStyle();
    EXPECT_EQ(style->getDPI(), 1.0f) << "the box's layout scale over the application's";
    EXPECT_EQ(style->getBackgroundMargin(), SRectF(0.0f));
    EXPECT_EQ(style->getMaxWindowSize(), SVec2(0.0f, 0.0f)) << "no height limit by default";
    EXPECT_EQ(style->getWidth(), kWidth);
    ASSERT_EQ(list->getIgnoreOutOfFocusWidgets().size(), 1);
    EXPECT_EQ(list->getIgnoreOutOfFocusWidgets()[0], box);

    clickRow(list, 2);
    EXPECT_EQ(calls, (std::vector<unsigned>{2}));
    EXPECT_EQ(box->getSelectedId(), 2u);
    EXPECT_EQ(std::string(box->getText()->getText().data()), "Option 2");
    EXPECT_EQ(application().getPopupedWindow(), nullptr) << "choosing closes the list";
    EXPECT_TRUE(list->isDestroyed());
    pump();

    // The chosen row is pinned "selected" at the next opening; choosing it again still reports it.
    pressBox();
    list = openList();
    ASSERT_NE(list, nullptr);
    auto* row = dynamic_cast<SButtonBox*>(list->getRows()->getChild(2));
    EXPECT_EQ(std::string(row->getCurrentState().data()), "selected");
    clickRow(list, 2);
    EXPECT_EQ(calls, (std::vector<unsigned>{2, 2}));
}

TEST_F(ComboBoxPopup, TheBoxKeepsItsHoverLookWhileTheListIsOpen) {
    SComboBox* box = host(SVec2(100.0f, 100.0f), Options(3));
    const auto state = [&] { return std::string(box->getCurrentState().data()); };
    pressBox();
    SComboMenuWindow* list = openList();
    ASSERT_NE(list, nullptr);
    // The pointer leaves the box for the list: the box stays "hover".
    owner->getContext()->onMouseMove(SVec2(250.0f, 150.0f));
    frames(owner);
    owner->getContext()->onMouseLeave();
    frames(owner);
    EXPECT_FALSE(box->isMouseEnter());
    EXPECT_EQ(state(), "hover");

    // Choosing a row with the pointer away from the box returns it to "normal" and unpins it.
    clickRow(list, 0);
    EXPECT_EQ(calls, (std::vector<unsigned>{0}));
    EXPECT_EQ(state(), "normal");
    pump();

    // After a second press closed the list, the box stays "hover" although the pointer has left it.
    pressBox();
    ASSERT_NE(openList(), nullptr);
    pressBox();
    ASSERT_EQ(application().getPopupedWindow(), nullptr);
    owner->getContext()->onMouseMove(SVec2(250.0f, 150.0f));
    frames(owner);
    EXPECT_FALSE(box->isMouseEnter());
    EXPECT_EQ(state(), "hover") << "the close action pinned it";
}

TEST_F(ComboBoxPopup, ASecondPressOnlyClosesTheList) {
    SComboBox* box = host(SVec2(100.0f, 100.0f), Options(2));
    pressBox();
    SComboMenuWindow* list = openList();
    ASSERT_NE(list, nullptr);
    pressBox();
    EXPECT_EQ(application().getPopupedWindow(), nullptr) << "the second press opened a new list";
    EXPECT_TRUE(list->isDestroyed());
    EXPECT_TRUE(calls.empty());
    // The close action pinned "hover" again, as the pointer is over the box.
    EXPECT_EQ(std::string(box->getCurrentState().data()), "hover");
    pump();

    // A third press opens it again.
    pressBox();
    EXPECT_NE(openList(), nullptr);
}

TEST_F(ComboBoxPopup, OtherButtonsNeitherOpenTheListNorStopAtTheBox) {
    host(SVec2(100.0f, 100.0f), Options(2));
    std::vector<EMouseButton> reached;
    owner->setMouseDown(
        SControlWidget::PointerDelegate([&](const SPointerEvent& event) { reached.push_back(event.m_button); }));
    for (EMouseButton button : {EMouseButton::Right, EMouseButton::Middle, EMouseButton::Left}) {
        pressBox(button);
    }
    EXPECT_EQ(reached, (std::vector<EMouseButton>{EMouseButton::Right, EMouseButton::Middle}))
        << "the left press stops at the box, the others go on to the window";
    EXPECT_NE(openList(), nullptr) << "only the left press opens the list";
}

TEST_F(ComboBoxPopup, APressWhileAnotherPopupIsOpenSwapsItForTheList) {
    host(SVec2(100.0f, 100.0f), Options(2));
    int closed = 0;
    SPopupWindow::ConstructArgs otherArgs = SPopupWindow::MakeConstructArgs();
    otherArgs.size = SVec2(80.0f, 40.0f);
    otherArgs.closeDelegate = SPopupWindow::CloseDelegate([&] { ++closed; });
    auto* other = new SPopupWindow();
    other->construct(&otherArgs);
    application().popupWindow(other, SVec2(500.0f, 500.0f), EWindowPopupOrigin::TopLeft);
    ASSERT_EQ(application().getPopupedWindow(), other);

    pressBox();
    EXPECT_EQ(closed, 1);
    EXPECT_NE(openList(), nullptr);
}

TEST_F(ComboBoxPopup, TheListWidthFollowsTheSetWidth) {
    SComboBox::ConstructArgs args = Options(2);
    args.m_popup_width = 240.0f;
    host(SVec2(100.0f, 100.0f), args);
    pressBox();
    SComboMenuWindow* list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_NEAR(NativeSize(list).x, 240.0f, 0.5f);
}

TEST_F(ComboBoxPopup, WithoutRoomBelowTheListOpensAbove) {
    const SRectF monitor = application().getMonitorRectFromPosition(SVec2(0.0f, 0.0f));
    ASSERT_GT(monitor.bottom - monitor.top, 200.0f);
    // The box ends 20 units above the monitor's bottom: five rows do not fit below it.
    const SVec2 position(monitor.left + 50.0f, monitor.bottom - (kTop + kHeight + 20.0f));
    host(position, Options(5), SVec2(300.0f, kTop + kHeight + 20.0f));
    pressBox();
    SComboMenuWindow* list = openList();
    ASSERT_NE(list, nullptr);
    const SVec2 anchor = owner->getPosition() + SVec2(kLeft, kTop);
    EXPECT_NEAR(list->getPosition().x, anchor.x, 0.5f);
    EXPECT_NEAR(list->getPosition().y + NativeSize(list).y, anchor.y, 0.5f) << "its bottom meets the box's top";
}

TEST_F(ComboBoxPopup, OptionsAddedWhileOpenShowAtTheNextOpening) {
    SComboBox* box = host(SVec2(100.0f, 100.0f), Options(2));
    pressBox();
    SComboMenuWindow* list = openList();
    ASSERT_NE(list, nullptr);
    box->addOption(SComboBoxOption(U8String("Late"), U8String(), false));
    EXPECT_EQ(list->getRows()->getChildren().size(), 2);
    pressBox(); // closes
    ASSERT_EQ(application().getPopupedWindow(), nullptr);
    pressBox();
    list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getRows()->getChildren().size(), 3);
}

TEST_F(ComboBoxPopup, DestroyingTheBoxClosesItsList) {
    SComboBox* box = host(SVec2(100.0f, 100.0f), Options(2));
    pressBox();
    SComboMenuWindow* list = openList();
    ASSERT_NE(list, nullptr);
    box->destroyAll(false);
    EXPECT_EQ(application().getPopupedWindow(), nullptr);
    EXPECT_TRUE(list->isDestroyed());
    EXPECT_EQ(list->getComboBox(), nullptr);
    pump();
}

TEST_F(ComboBoxPopup, TheSlideFollowsTheConfiguredDirection) {
    const struct {
        EWindowPopupDirection direction;
        float slide;
    } cases[] = {
        {EWindowPopupDirection::BelowLeft, -5.0f},  {EWindowPopupDirection::BelowRight, -5.0f},
        {EWindowPopupDirection::LeftCenter, -5.0f}, {EWindowPopupDirection::AboveLeft, 5.0f},
        {EWindowPopupDirection::AboveCenter, 5.0f}, {EWindowPopupDirection::RightBottom, 5.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        SComboBox::ConstructArgs args = Options(2);
        args.m_popup_direction = c.direction;
        host(SVec2(300.0f, 300.0f), args);
        pressBox();
        SComboMenuWindow* list = openList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->getState(U8String("non-init"))->getRenderTransform().m_translation, SVec3(0.0f, c.slide, 0.0f));
        application().closePopupWindow();
        owner->close();
        pump();
    }
}

TEST_F(ComboBoxPopup, AListTallerThanTheLimitScrolls) {
    if (!drawable()) {
        return;
    }
    SComboBox::ConstructArgs args = Options(8);
    args.m_popup_max_height = 60.0f;
    host(SVec2(100.0f, 100.0f), args);
    pressBox();
    SComboMenuWindow* list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getStyle()->getMaxWindowSize(), SVec2(0.0f, 60.0f));
    EXPECT_LE(NativeSize(list).y, 60.5f) << "eight rows of 18 are held to the limit";
    SScrollBox* scroll = nullptr;
    for (SWidget* up = list->getRows(); up != nullptr && scroll == nullptr; up = up->getParent()) {
        scroll = dynamic_cast<SScrollBox*>(up);
    }
    ASSERT_NE(scroll, nullptr) << "the rows scroll in a scroll box";
    EXPECT_GT(scroll->getOverflowSize().y, 0.0f);

    // Scrolled to the end, the last row is under the pointer and chooses option 7.
    scroll->setScrollPosition(SVec2(0.0f, scroll->getOverflowSize().y), false);
    frames(list);
    SWidget* last = list->getRows()->getChild(7);
    const SRectF rect = last->getGeometry().getRect();
    ASSERT_LT(rect.bottom, NativeSize(list).y + 0.5f) << "the last row is in view";
    for (int i = 0; i < 6; ++i) {
        list->getContext()->onTick(0.1f); // past the opening fade
    }
    TestSupport::ReadBack(list->getContext()->getMainTarget()).writePng("ComboBoxPopupTest_ScrolledList");
    click(list, SVec2((rect.left + rect.right) / 2.0f, (rect.top + rect.bottom) / 2.0f));
    EXPECT_EQ(calls, (std::vector<unsigned>{7}));
}

TEST_F(ComboBoxPopup, PictureOfAnOpenList) {
    SComboBox::ConstructArgs args = SComboBox::MakeConstructArgs();
    for (const char* name : {"Music box", "Celesta", "Glockenspiel", "Harp"}) {
        args.m_options.append(SComboBoxOption(U8String(name), U8String(), false));
    }
    args.m_options[1].selected = true;
    if (!drawable()) {
        return;
    }
    SComboBox* box = host(SVec2(100.0f, 100.0f), args);
    ASSERT_EQ(std::string(box->getText()->getText().data()), "Celesta");
    pressBox();
    SComboMenuWindow* list = openList();
    ASSERT_NE(list, nullptr);
    // Past the quarter second of the opening fade and slide.
    for (int i = 0; i < 6; ++i) {
        list->getContext()->onTick(0.1f);
    }
    EXPECT_EQ(list->getStyle()->getOpacity(), 1.0f);
    frames(owner);

    // The host window's picture with the list's laid over it where the list sits on the screen.
    TestSupport::Picture picture = TestSupport::ReadBack(owner->getContext()->getMainTarget());
    const TestSupport::Picture rows = TestSupport::ReadBack(list->getContext()->getMainTarget());
    ASSERT_GT(picture.width, 0u);
    ASSERT_GT(rows.width, 0u);
    const SVec2 offset = list->getPosition() - owner->getPosition();
    const unsigned left = static_cast<unsigned>(offset.x + 0.5f);
    const unsigned top = static_cast<unsigned>(offset.y + 0.5f);
    for (unsigned y = 0; y < rows.height && top + y < picture.height; ++y) {
        for (unsigned x = 0; x < rows.width && left + x < picture.width; ++x) {
            const size_t from = (static_cast<size_t>(y) * rows.width + x) * 4;
            const size_t to = (static_cast<size_t>(top + y) * picture.width + left + x) * 4;
            for (int c = 0; c < 4; ++c) {
                picture.rgba[to + static_cast<size_t>(c)] = rows.rgba[from + static_cast<size_t>(c)];
            }
        }
    }
    EXPECT_FALSE(picture.writePng("ComboBoxPopupTest_OpenList").empty());

    // The list's white background under the first row's text margin, the selected row darker.
    const TestSupport::Rgba white{255, 255, 255, 255};
    EXPECT_TRUE(TestSupport::Near(rows.at(3, 9), white, 2));
    const TestSupport::Rgba selected = rows.at(3, 18 + 9);
    EXPECT_LT(selected.r, 230);
    EXPECT_GT(selected.r, 200);
}

} // namespace
