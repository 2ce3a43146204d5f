#include "setup/framework/CButton.h"
#include "setup/framework/CCanvas.h"
#include "setup/framework/CCheckBox.h"
#include "setup/framework/CImage.h"
#include "setup/framework/CPanel.h"
#include "setup/framework/CWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Setup::CHitArea;

// A button that records what reaches it.
class CRecordingButton : public Setup::CButton {
public:
    void OnMouseUp(int button) override {
        events.push_back("up" + std::to_string(button));
        CButton::OnMouseUp(button);
    }
    void OnMouseLeave() override {
        events.push_back("leave");
        CButton::OnMouseLeave();
    }
    std::vector<std::string> events;
};

// A window without a native window, driven by synthetic pointer events: a panel at the bottom with a button
// and a check box, a picture over the top drag region.
class SetupWidgetRules : public testing::Test {
protected:
    SetupWidgetRules() {
        window.systemFrame = false;
        window.SetClientSize(300, 200);
        window.SetDragRegion({{0, 0, 300, 100, true}, {260, 0, 40, 28, false}});
        Setup::CPanel* top = window.New<Setup::CPanel>(0, 0, 300, 100, 0xFF1C1E26);
        window.AddPanel(top);
        image = window.New<Setup::CImage>();
        image->x = 10;
        image->y = 10;
        top->AddWidget(image);
        Setup::CPanel* bottom = window.New<Setup::CPanel>(0, 100, 300, 100, 0xFF171920);
        window.AddPanel(bottom);
        button = window.New<CRecordingButton>();
        button->x = 10;
        button->y = 10;
        button->width = 80;
        button->height = 20;
        button->onPress = [this] { ++presses; };
        button->onClick = [this] { ++clicks; };
        bottom->AddWidget(button);
        box = window.New<Setup::CCheckBox>();
        box->x = 100;
        box->y = 50;
        box->width = 200;
        box->height = 20;
        box->text = "我已阅读并同意";
        box->linkText = "《用户许可协议》";
        box->onToggle = [this](bool) { ++toggles; };
        box->onLinkClick = [this] { ++links; };
        bottom->AddWidget(box);
        // Painting measures the check box's toggle area.
        Setup::CCanvas canvas(300, 200);
        window.PaintAll(canvas);
    }

    void Click(int x, int y, int button = 0) {
        window.DispatchMouseMove(x, y);
        window.DispatchMouseDown(button);
        window.DispatchMouseUp(button);
    }

    Setup::CWindow window;
    Setup::CImage* image = nullptr;
    CRecordingButton* button = nullptr;
    Setup::CCheckBox* box = nullptr;
    int presses = 0;
    int clicks = 0;
    int toggles = 0;
    int links = 0;
};

TEST_F(SetupWidgetRules, ReleaseOutsideAButtonPressesButDoesNotClick) {
    window.DispatchMouseMove(50, 120);
    window.DispatchMouseDown(0);
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(button->pressed);
    window.DispatchMouseMove(200, 180);
    window.DispatchMouseUp(0);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->pressed);
    EXPECT_EQ(button->events, (std::vector<std::string>{"leave", "up0"})); // the release still reached it
    Click(50, 120);
    EXPECT_EQ(clicks, 1);
    Click(50, 120, 2); // a right click clicks too
    EXPECT_EQ(clicks, 2);
}

TEST_F(SetupWidgetRules, EdgesOfAWidgetAreOutsideIt) {
    window.DispatchMouseMove(10, 120); // on the left edge: strict comparison
    EXPECT_EQ(window.hoverWidget, nullptr);
    window.DispatchMouseMove(11, 111);
    EXPECT_EQ(window.hoverWidget, button);
}

TEST_F(SetupWidgetRules, CheckBoxLinkDoesNotToggle) {
    ASSERT_GT(box->toggleAreaWidth, 20.0f) << "no font: the toggle area was not measured";
    const int linkX = box->x + static_cast<int>(box->toggleAreaWidth) + 10;
    Click(linkX, 160);
    EXPECT_EQ(links, 1);
    EXPECT_FALSE(box->checked);
    EXPECT_EQ(toggles, 0);
    Click(box->x + 5, 160); // the box
    EXPECT_TRUE(box->checked);
    Click(box->x + 30, 160); // its text
    EXPECT_FALSE(box->checked);
    EXPECT_EQ(toggles, 2);
    EXPECT_EQ(links, 1);
}

TEST_F(SetupWidgetRules, HiddenWhilePressedGetsEveryReleaseAndALeave) {
    window.DispatchMouseMove(50, 120);
    window.DispatchMouseDown(0);
    button->SetVisible(false);
    EXPECT_EQ(button->events, (std::vector<std::string>{"up0", "up2", "up1", "leave"}));
    EXPECT_FALSE(button->pressed);
    EXPECT_FALSE(button->hovered);
    // Releases of a hidden button are not clicks.
    EXPECT_EQ(clicks, 0);
    window.DispatchMouseUp(0);
    EXPECT_EQ(clicks, 0);
}

TEST_F(SetupWidgetRules, ImagesNeverTakeTheHoverSoTheyDrag) {
    window.DispatchMouseMove(20, 20); // over the picture
    EXPECT_EQ(window.hoverWidget, nullptr);
    EXPECT_FALSE(image->hovered);
    EXPECT_EQ(window.HitTest(20, 20), CHitArea::Caption);
    EXPECT_EQ(window.HitTest(280, 10), CHitArea::Client); // cut out of the region
    EXPECT_EQ(window.HitTest(20, 150), CHitArea::Client);
    window.DispatchMouseMove(50, 120);
    window.DispatchMouseDown(0);
    EXPECT_EQ(window.pressedWidget, button);
}

TEST_F(SetupWidgetRules, BordersOnlyWhenResizable) {
    // Not fixed size: 8-pixel borders and corners, before the drag region.
    EXPECT_EQ(window.HitTest(2, 2), CHitArea::TopLeft);
    EXPECT_EQ(window.HitTest(297, 2), CHitArea::TopRight);
    EXPECT_EQ(window.HitTest(2, 197), CHitArea::BottomLeft);
    EXPECT_EQ(window.HitTest(297, 197), CHitArea::BottomRight);
    EXPECT_EQ(window.HitTest(8, 50), CHitArea::Left);
    EXPECT_EQ(window.HitTest(292, 150), CHitArea::Right);
    EXPECT_EQ(window.HitTest(150, 8), CHitArea::Top);
    EXPECT_EQ(window.HitTest(150, 192), CHitArea::Bottom);
    EXPECT_EQ(window.HitTest(150, 50), CHitArea::Caption);
    window.fixedSize = true;
    EXPECT_EQ(window.HitTest(2, 2), CHitArea::Caption);
    EXPECT_EQ(window.HitTest(150, 197), CHitArea::Client);
}

TEST_F(SetupWidgetRules, JumpFromALaterWidgetToAnEarlierOneHoversAndClicksIt) {
    // The check box comes after the button: its leave, handled after the button took the hover, must not
    // take the hover away from the button.
    window.DispatchMouseMove(box->x + 5, 160);
    ASSERT_TRUE(box->hovered);
    window.DispatchMouseMove(50, 120);
    EXPECT_FALSE(box->hovered);
    EXPECT_TRUE(button->hovered);
    EXPECT_EQ(window.hoverWidget, button);
    window.DispatchMouseDown(0);
    window.DispatchMouseUp(0);
    EXPECT_EQ(clicks, 1);
    // And back: the button's leave does not clear the check box's hover either.
    window.DispatchMouseMove(box->x + 5, 160);
    EXPECT_EQ(window.hoverWidget, box);
    window.DispatchMouseMove(200, 20);
    EXPECT_EQ(window.hoverWidget, nullptr);
}

TEST_F(SetupWidgetRules, PointerLeavingTheWindowClearsEveryHover) {
    window.DispatchMouseMove(50, 120);
    ASSERT_TRUE(button->hovered);
    window.DispatchMouseLeave();
    EXPECT_FALSE(button->hovered);
    EXPECT_EQ(window.hoverWidget, nullptr);
    EXPECT_EQ(button->events.back(), "leave");
}

} // namespace
