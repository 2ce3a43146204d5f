// Control widgets and the GUI application end to end on a private X server: a tool tip comes up below the
// resting pointer, fades in and goes when the pointer leaves; a pop-up survives the press that opened it and
// a press inside it, and closes on the next press outside.

#include "orvapp/platform/PlatformWindow.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/window/SAppWindow.h"
#include "orvapp/window/SWindowStyle.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/widget/SAbstractPopup.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SControlWidget.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SGuiContext.h"
#include "tests/orvgui/GuiXServerFixture.h"
#include "tests/support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace Orv;

namespace {

// A window as the window classes will be: a control at the root of its tree with its own GUI context and
// native window, and a pop-up layer over its area.
class Window : public SControlWidget {
public:
    Window() : m_context(std::make_unique<SGuiContext>(this)) {
        SControlWidget::ConstructArgs args;
        args.focusable = true;
        construct(&args);
        m_layer = static_cast<SBox*>(SBox::StaticClass()->newInstance());
        SBox::ConstructArgs layerArgs;
        m_layer->construct(&layerArgs);
    }
    SGuiContext& context() { return *m_context; }
    SAppWindow* native = nullptr; // deletes itself when destroyed

    void open(const char* title, const SPoint2F& position, const SSizeF& size, SWindowStyle* style) {
        addWidget(m_layer); // last: drawn over the content
        native = SAppWindow::Create(title, position, size, nullptr, style, m_context.get());
        native->show(style != nullptr && style->type == 1 ? SAppWindow::NoActivate : SAppWindow::Normal);
        m_context->initGraphics();
    }
    SWidget* getPopupLayer() override { return m_layer; }

protected:
    SGuiContext* getOwnContext() const override { return m_context.get(); }
    SColorF getClearColor() override { return SColorF(0.9f, 0.9f, 1.0f, 1.0f); }
    // The native window's end destroys the tree, which deletes the context with this widget.
    void onNativeWindowDestroyed() override { native = nullptr; }

private:
    std::unique_ptr<SGuiContext> m_context;
    SBox* m_layer = nullptr;
};

class Popup : public Window, public SAbstractPopup {
public:
    explicit Popup(int* closed) : m_closed(closed) {}

    SControlWidget* getPopupWidget() override { return this; }
    void showPopup() override {
        SWindowStyle style;
        style.frame = false;
        style.native_frame = false;
        style.type = 1;
        style.taskbar = false;
        style.resizable = false;
        style.topmost = true;
        style.activatable = false;
        open("Quavertonwick pop-up", SPoint2F(0.0f, 0.0f), SSizeF(120.0f, 80.0f), &style);
    }
    SVec2 getPopupNativeSize() override {
        const SSizeF size = native->getSize(true);
        return SVec2(size.width, size.height);
    }
    void setPopupPosition(const SVec2& position) override {
        native->setPosition(SPoint2F(position.x, position.y), true);
    }
    void close() override {
        ++*m_closed;
        if (native != nullptr) {
            native->destroy(); // the tree goes with it, deleted at the end of the frame
        }
    }
    bool isAutoClose() const override { return true; }
    SAbstractPopup* getSubwindow() const override { return nullptr; }
    const SArray<SControlWidget*>& getIgnoreOutOfFocusWidgets() const override { return m_ignored; }

private:
    int* m_closed;
    SArray<SControlWidget*> m_ignored;
};

class GuiXServerTest : public GuiXServerFixture {
protected:
    GuiXServerTest() : GuiXServerFixture(GuiStart::Initialised) {}

    void SetUp() override {
        GuiXServerFixture::SetUp();
        if (!started()) {
            return;
        }
        m_window = new Window();
        m_window->open("Quavertonwick widgets", SPoint2F(100.0f, 100.0f), SSizeF(300.0f, 200.0f), nullptr);
        m_xid = xidOf(m_window->native);
        ASSERT_TRUE(pumpUntil([&] { return mapped(m_xid); })) << "the window was never mapped";
        settleInput(); // placed, focused and drawn
    }
    void TearDown() override {
        closeWindows();
        if (m_window != nullptr && m_window->native != nullptr) {
            m_window->native->destroy();
        }
        stopApplication();
    }

    // A constructed border control at `rect` (left, top, width, height) under the window.
    SBorder* border(const SRectF& rect, const SColorF& color, const char* toolTip) {
        SBorder::ConstructArgs args;
        args.toolTip = U8String(toolTip);
        auto* style = static_cast<SBorder_Style*>(args.style.get());
        style->BackgroundColor(color, true);
        style->HAlign(EHAlign::Left, true);
        style->VAlign(EVAlign::Top, true);
        style->Margin(SRectF(rect.left, rect.top, 0.0f, 0.0f), true);
        style->Width(rect.right, true);
        style->Height(rect.bottom, true);
        auto* made = static_cast<SBorder*>(SBorder::StaticClass()->newInstance());
        made->construct(&args);
        m_window->addWidget(made, 0);
        return made;
    }

    Window* m_window = nullptr; // deleted by the application after its native window's end
    std::string m_xid;
    int m_closed = 0; // pop-up closes; a member, as the fixture may close a pop-up still open after the test
};

TEST_F(GuiXServerTest, AToolTipComesUpBelowTheRestingPointerFadesInAndGoesWithThePointer) {
    SBorder* button = border(SRectF(20.0f, 20.0f, 120.0f, 40.0f), SColorF(0.3f, 0.5f, 0.9f, 1.0f), "Tool tip text");
    button->getStyle()->Cursor(EWidgetCursor::Hand, true);
    auto* native = static_cast<PlatformWindow*>(m_window->native);
    // The pointer finds its control among those the last frame drew.
    const SArray<SWidget*>& drawn = m_window->context().getPaintList();
    ASSERT_TRUE(pumpUntil([&] { return std::find(drawn.begin(), drawn.end(), button) != drawn.end(); }))
        << "the control was never drawn";
    ASSERT_TRUE(s_server->xdotool({"mousemove", "--window", m_xid, "40", "40"}));
    ASSERT_TRUE(pumpUntil([&] { return button->isMouseEnter(); })) << "the pointer never reached the control";
    EXPECT_TRUE(m_window->isMouseEnter());
    EXPECT_EQ(native->getCursorKind(), 7) << "the front-most control entered sets the cursor, not the window under it";
    button->getStyle()->setCursor(EWidgetCursor::TextEdit);
    EXPECT_EQ(native->getCursorKind(), 1) << "a cursor set at run time shows at once";
    ASSERT_TRUE(pumpUntil([&] { return button->getToolTipWidget() != nullptr; })) << "no tool tip came up";
    SWidget* tip = button->getToolTipWidget();
    const float firstOpacity = tip->getStyle()->getOpacity();
    EXPECT_LT(firstOpacity, 0.5f) << "it starts transparent";
    EXPECT_EQ(tip->getParent(), m_window->getPopupLayer());
    EXPECT_FLOAT_EQ(tip->getStyle()->getMargin().left, 40.0f);
    EXPECT_FLOAT_EQ(tip->getStyle()->getMargin().top, 53.0f) << "13 units below the pointer";
    EXPECT_TRUE(pumpUntil([&] { return tip->getStyle()->getOpacity() >= 1.0f; }, 3.0)) << "it never faded in";
    settleInput(); // the last step of the fade drawn

    TestSupport::Picture picture = TestSupport::ReadBack(m_window->context().getMainTarget());
    EXPECT_FALSE(picture.writePng("GuiXServer_ToolTip").empty());
    // Inside the tool tip, right of the text: its background, not the window's or the control's.
    const SVec2 size = tip->getGeometry().getSize();
    EXPECT_GT(size.x, 30.0f);
    const TestSupport::Rgba inside = picture.at(42, static_cast<unsigned>(53.0f + size.y / 2.0f));
    EXPECT_NEAR(inside.r, 247, 6);
    EXPECT_NEAR(inside.b, 247, 6);

    ASSERT_TRUE(s_server->xdotool({"mousemove", "--window", m_xid, "250", "170"}));
    EXPECT_TRUE(pumpUntil([&] { return button->getToolTipWidget() == nullptr; })) << "the tool tip stayed";
}

TEST_F(GuiXServerTest, APopupClosesOnTheNextPressOutsideButNotOnThePressThatOpenedItOrOneInside) {
    ASSERT_TRUE(s_server->xdotool({"mousemove", "--window", m_xid, "150", "60"}));
    ASSERT_TRUE(s_server->xdotool({"mousedown", "1"}));
    ASSERT_TRUE(pumpUntil([&] { return m_app->isKeydown(SKey::MouseLeft); }));

    auto* popup = new Popup(&m_closed);
    const SPoint2F origin = m_window->native->getPosition(true);
    m_app->popupWindow(popup, SVec2(origin.x + 150.0f, origin.y + 60.0f), SVec2(0.0f, 20.0f),
                       EWindowPopupDirection::BelowLeft);
    ASSERT_EQ(m_app->getPopupedWindow(), popup);
    const std::string popupXid = xidOf(popup->native);
    ASSERT_TRUE(pumpUntil([&] { return mapped(popupXid); }));
    const std::string info = s_server->run({"xwininfo", "-id", popupXid});
    const TestSupport::XWindowRect rect = TestSupport::ParseXwininfo(info);
    EXPECT_EQ(rect.x, static_cast<int>(origin.x) + 150) << info;
    EXPECT_EQ(rect.y, static_cast<int>(origin.y) + 80) << "below the anchor box: " << info;
    // Frames with the opening press held, after the pop-up's own events (its mapping, the pointer's place).
    settleInput(3);
    EXPECT_EQ(m_closed, 0) << "the press that opened it is still held";
    ASSERT_TRUE(s_server->xdotool({"mouseup", "1"}));
    // The pointer's arrival in the pop-up comes after the release: once it is in, so is the release.
    ASSERT_TRUE(s_server->xdotool({"mousemove", "--window", popupXid, "30", "30"}));
    ASSERT_TRUE(pumpUntil([&] { return popup->isMouseEnter(); })) << "the pointer never reached the pop-up";
    EXPECT_EQ(m_closed, 0) << "releasing the opening press does not close it";
    press();
    EXPECT_EQ(m_closed, 0) << "a press inside keeps it open";
    EXPECT_EQ(m_app->getPopupedWindow(), popup);

    ASSERT_TRUE(s_server->xdotool({"mousemove", "--window", m_xid, "20", "180"}));
    ASSERT_TRUE(pumpUntil([&] { return !popup->isMouseEnter(); })) << "the pointer never left the pop-up";
    press();
    EXPECT_TRUE(pumpUntil([&] { return m_app->getPopupedWindow() == nullptr; })) << "the outside press left it open";
    EXPECT_EQ(m_closed, 1);
    EXPECT_TRUE(pumpUntil([&] { return !mapped(popupXid); })) << "its window is still on screen";
}

} // namespace
