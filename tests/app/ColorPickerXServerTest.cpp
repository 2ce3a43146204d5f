// The colour picker on a private X server with openbox, driven by xdotool: a click on the swatch opens the
// 240 x 175 pop-up with its panel under the swatch, and a real drag down the hue strip and past its end
// turns the colour to red through every hue while its alpha stays; each step reaches the owner and the
// swatch at once. A screen shot of the pop-up goes to the test-output folder.

#include "app/services/ClassRegistration.h"
#include "app/widgets/UIColorPicker.h"
#include "app/widgets/UIColorPickerHue.h"
#include "app/widgets/UIColorPickerWindow.h"
#include "orvcore/image/SBitmap.h"
#include "orvcore/math/HSV.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/style/SPopupWindow_Style.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SGuiContext.h"
#include "tests/orvgui/GuiXServerFixture.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Orv;

namespace {

class ColorPickerXServerTest : public GuiXServerFixture {
protected:
    ColorPickerXServerTest() : GuiXServerFixture(GuiStart::Initialised) {}

    void SetUp() override {
        GuiXServerFixture::SetUp();
        if (!started()) {
            return;
        }
        Qvk::RegisterProgramClasses();
        SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
        args.title = U8String("Quavertonwick colour picker");
        args.position = SVec2(60.0f, 80.0f);
        args.size = SVec2(400.0f, 360.0f);
        m_window = make<SWindow>(args);

        Qvk::UIColorPicker::ConstructArgs swatchArgs = Qvk::UIColorPicker::MakeConstructArgs();
        swatchArgs.color = SColorF(0.0f, 0.0f, 1.0f, 0.6f);
        swatchArgs.colorChanged = [this](const SColorF& color) { m_reports.push_back(color); };
        auto* style = static_cast<SWidget_Style*>(swatchArgs.style.get());
        style->HAlign(EHAlign::Left, true).VAlign(EVAlign::Top, true);
        style->Margin(SRectF(40.0f, 40.0f, 0.0f, 0.0f), true).Width(60.0f, true).Height(24.0f, true);
        m_swatch = new Qvk::UIColorPicker();
        m_swatch->construct(&swatchArgs);
        m_window->getContent()->addWidget(m_swatch);
        m_xid = showMapped(m_window);
        s_server->xdotool({"windowactivate", "--sync", m_xid});
        ASSERT_TRUE(pumpUntil([&] { return TestSupport::HasKeyboardFocus(m_xid); }));
    }
    // Waits until the window's context has the pointer at (x, y) of the window, then runs the frames that
    // hand the move on to the controls; whether it got there.
    bool pointerSeen(SAbstractWindow* window, int x, int y) {
        SGuiContext* context = window->getContext();
        const bool seen = pumpUntil([&] {
            const SVec2 at = context->getPointer();
            return std::abs(at.x - static_cast<float>(x)) < 0.5f && std::abs(at.y - static_cast<float>(y)) < 0.5f;
        });
        pumpFrames(2);
        return seen;
    }

    SWindow* m_window = nullptr;
    Qvk::UIColorPicker* m_swatch = nullptr;
    std::string m_xid;
    std::vector<SColorF> m_reports;
};

TEST_F(ColorPickerXServerTest, TheSwatchOpensThePopupAndTheStripIsDraggedForReal) {
    const SRectF swatch = m_swatch->getGeometry().getPixelRect();
    clickAt(m_xid, static_cast<int>((swatch.left + swatch.right) / 2.0f),
            static_cast<int>((swatch.top + swatch.bottom) / 2.0f));
    Qvk::UIColorPickerWindow* popup = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        popup = dynamic_cast<Qvk::UIColorPickerWindow*>(m_app->getPopupedWindow());
        return popup != nullptr && popup->getAppWindow() != nullptr && mapped(xidOf(popup->getAppWindow()));
    })) << "no pop-up";
    const std::string popupXid = xidOf(popup->getAppWindow());
    ASSERT_TRUE(pumpUntil([&] {
        const TestSupport::XWindowRect rect = geometry(popupXid);
        return rect.width == static_cast<int>(popup->getGeometry().getSize().x) &&
               rect.height == static_cast<int>(popup->getGeometry().getSize().y);
    }));
    pumpFrames(2);
    const TestSupport::XWindowRect shown = geometry(popupXid);
    const TestSupport::XWindowRect owner = geometry(m_xid);
    EXPECT_EQ(shown.width, 240);
    EXPECT_EQ(shown.height, 175);
    const SRectF margin = popup->getStyle()->getBackgroundMargin();
    EXPECT_NEAR(shown.x + margin.left, owner.x + swatch.left, 1.0);
    EXPECT_NEAR(shown.y + margin.top, owner.y + swatch.bottom, 1.0);

    // Down the strip from its top and on past its end.
    Qvk::UIColorPickerHue* strip = popup->getHueStrip();
    const SRectF rect = strip->getGeometry().getPixelRect();
    const int x = static_cast<int>((rect.left + rect.right) / 2.0f);
    const int top = static_cast<int>(rect.top) + 2;
    TestSupport::MoveInTwoSteps(*s_server, popupXid, x, top, [&] { pointerSeen(popup, x - 2, top); });
    ASSERT_TRUE(pointerSeen(popup, x, top));
    s_server->xdotool({"mousedown", "1"});
    ASSERT_TRUE(pumpUntil([&] { return strip->isDragging(); }));
    const int height = static_cast<int>(popup->getGeometry().getSize().y);
    for (int y = top; y < static_cast<int>(rect.bottom) + 40; y += 20) {
        s_server->xdotool({"mousemove_relative", "--", "0", "20"});
        if (y + 20 < height) {
            EXPECT_TRUE(pointerSeen(popup, x, y + 20)) << y + 20;
        } else {
            // Below the window the context keeps its last point: a round trip on the application's
            // connection shows the move handled.
            TestSupport::SyncApplicationConnection();
            for (int i = 0; i < 100 && m_app->pump(); ++i) {
            }
            pumpFrames(2);
        }
    }
    s_server->xdotool({"mouseup", "1"});
    ASSERT_TRUE(pumpUntil([&] { return !m_app->isKeydown(SKey::MouseLeft); }));
    pumpFrames(2);
    EXPECT_FALSE(strip->isDragging());
    EXPECT_EQ(strip->getHue(), 360.0f) << "past the end is the end";
    ASSERT_GE(m_reports.size(), 5u) << "each step of the drag is reported";
    float lastHue = -1.0f;
    for (const SColorF& color : m_reports) {
        EXPECT_EQ(Qvk::UIColorPickerWindow::ChannelNumber(color.a), 153) << "the alpha stays";
        const float hue = color.toHSV().h;
        if (color.r < 0.99f || color.g > 0.01f) { // red again at the end
            EXPECT_GE(hue, lastHue) << "the hue only grows down the strip";
            lastHue = hue;
        }
    }
    EXPECT_EQ(Qvk::UIColorPickerWindow::ChannelNumber(m_reports.back().r), 255);
    EXPECT_EQ(Qvk::UIColorPickerWindow::ChannelNumber(m_reports.back().b), 0);
    EXPECT_EQ(m_swatch->getColor(), m_reports.back());

    if (!TestSupport::FindTool("import").empty()) {
        const std::string shot = (TestSupport::TestOutputDir() / "ColorPickerXServer.png").string();
        s_server->run({"import", "-window", "root", "-crop",
                       std::to_string(shown.width) + "x" + std::to_string(shown.height) + "+" +
                           std::to_string(shown.x) + "+" + std::to_string(shown.y),
                       "+repage", "png24:" + shot});
        SBitmap picture{U8String(shot.c_str())};
        EXPECT_EQ(picture.getWidth(), 240u) << "no screen shot at " << shot;
    }
    m_app->closePopupWindow();
    EXPECT_TRUE(pumpUntil([&] { return !mapped(popupXid); }));
}

} // namespace
