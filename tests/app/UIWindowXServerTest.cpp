// The program's framed window on a private X server: made by the class factory, it opens resizable without
// maximise and minimise boxes and swings in (its style opaque 0.35 s later, the pose settled after 0.5 s; with no
// compositor on the test server it is drawn at rest from the first frame, read back from the render target
// frame by frame); its close button destroys it, and opening it again builds a new one.

#include "app/services/ClassRegistration.h"
#include "app/ui/UIWindow.h"

#include "orvcore/reflect/SClassFactory.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SWindow_Style.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/xml/SWidgetRef.h"
#include "tests/orvgui/GuiXServerFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace Orv;

namespace {

class UIWindowXServerTest : public GuiXServerFixture {
protected:
    UIWindowXServerTest() : GuiXServerFixture(GuiStart::Initialised) {}

    void TearDown() override {
        for (SWidgetRef<SAbstractWindow>* ref : {&m_first, &m_second}) {
            if (SAbstractWindow* window = ref->get(); window != nullptr && !window->isDestroyed()) {
                window->close();
                window->destroyAll(false);
            }
        }
        GuiXServerFixture::TearDown();
    }

    // A window made by name from its class's own arguments, 400 x 300 at (80, 60).
    Qvk::UIWindow* makeByName() {
        Qvk::RegisterProgramClasses();
        SClass* windowClass = SClassFactory::GetClass("UIWindow");
        EXPECT_NE(windowClass, nullptr);
        if (windowClass == nullptr) {
            return nullptr;
        }
        auto* window = dynamic_cast<Qvk::UIWindow*>(windowClass->newInstance());
        EXPECT_NE(window, nullptr);
        if (window == nullptr) {
            return nullptr;
        }
        SAbstractConstructArgs* args = window->newConstructArgs();
        auto* own = dynamic_cast<Qvk::UIWindow::ConstructArgs*>(args);
        EXPECT_NE(own, nullptr);
        if (own != nullptr) {
            own->position = SVec2(80.0f, 60.0f);
            own->size = SVec2(400.0f, 300.0f);
        }
        window->construct(args);
        delete args;
        return window;
    }

    // One frame of `seconds` and its picture.
    TestSupport::Picture frame(Qvk::UIWindow* window, float seconds, const std::string& name) {
        window->getContext()->onTick(seconds);
        TestSupport::Picture picture = TestSupport::ReadBack(window->getContext()->getMainTarget());
        EXPECT_FALSE(picture.writePng(name).empty());
        return picture;
    }

    SWidgetRef<SAbstractWindow> m_first;
    SWidgetRef<SAbstractWindow> m_second;
};

TEST_F(UIWindowXServerTest, OpensResizableWithoutBoxesAndSwingsIn) {
    Qvk::UIWindow* window = makeByName();
    ASSERT_NE(window, nullptr);
    m_first = window;
    EXPECT_STREQ(window->getClass()->getName(), "UIWindow");
    EXPECT_TRUE(window->isFocusable());
    const SWindowStyle native = window->makeNativeWindowStyle();
    EXPECT_TRUE(native.resizable);
    EXPECT_FALSE(native.allow_maximize);
    EXPECT_FALSE(native.allow_minimize);
    EXPECT_EQ(window->getStyle()->getClip(), EClipType::ClipToBounds);
    EXPECT_FLOAT_EQ(window->getStyle()->getPerspective(), 1000.0f);
    EXPECT_EQ(window->getMinimizeButton()->getStyle()->getVisibility(), EVisibility::Collapsed);
    EXPECT_EQ(window->getMaximizeButton()->getStyle()->getVisibility(), EVisibility::Collapsed);
    EXPECT_EQ(window->getCurrentState(), U8String("non-init"));

    // Frames of known length, before the application's own frames run with the clock.
    window->show(EWindowShowMode::Normal);
    ASSERT_NE(window->getContext(), nullptr);
    const TestSupport::Picture first = frame(window, 0.0f, "UIWindow_Swing_0ms");
    ASSERT_EQ(first.width, 400u);
    // The test's X server has no compositor to blend a fading, turning window with the desktop (it would show
    // black): the window is drawn at rest from its first frame, while its style swings in as below.
    for (const auto& [x, y] : {std::pair{200u, 150u}, std::pair{200u, 17u}, std::pair{60u, 250u}}) {
        EXPECT_EQ(first.at(x, y).a, 255) << "the first frame is not drawn whole at " << x << "," << y;
    }
    EXPECT_EQ(first.at(8, 40).a, 255) << "the first frame is not drawn square";
    EXPECT_EQ(window->getCurrentState(), U8String("normal")) << "the first paint starts the swing";

    // Eased 1 - (1 - t)^3: after 0.1 s of 0.35 the opacity is 0.636, after 0.35 s it is whole.
    frame(window, 0.1f, "UIWindow_Swing_100ms");
    EXPECT_NEAR(window->getStyle()->getOpacity(), 0.636f, 0.02f);
    for (int i = 0; i < 5; ++i) {
        window->getContext()->onTick(0.05f);
    }
    const TestSupport::Picture opaque = frame(window, 0.0f, "UIWindow_Swing_350ms");
    EXPECT_FLOAT_EQ(window->getStyle()->getOpacity(), 1.0f);
    EXPECT_EQ(opaque.at(200, 150).a, 255) << "the body is opaque";
    // The pose is still settling: 0.35 of 0.5 s is 97.3 % of the way.
    EXPECT_NEAR(window->getStyle()->getRenderTransform_Rotation().roll, -20.0f * 0.027f, 0.05f);
    EXPECT_NEAR(window->getStyle()->getRenderTransform_Scale().x, 1.0f - 0.3f * 0.027f, 0.005f);
    for (int i = 0; i < 3; ++i) {
        window->getContext()->onTick(0.05f);
    }
    const TestSupport::Picture settled = frame(window, 0.0f, "UIWindow_Swing_500ms");
    EXPECT_FLOAT_EQ(window->getStyle()->getRenderTransform_Rotation().roll, 0.0f);
    EXPECT_FLOAT_EQ(window->getStyle()->getRenderTransform_Rotation().pitch, 0.0f);
    EXPECT_FLOAT_EQ(window->getStyle()->getRenderTransform_Scale().x, 1.0f);
    EXPECT_FALSE(window->isTransitioning());
    // Settled, the frame sits square: its top left corner inside the 4-unit margin holds the body.
    EXPECT_EQ(settled.at(8, 40).a, 255);
    EXPECT_EQ(settled.at(391, 291).a, 255);
}

TEST_F(UIWindowXServerTest, TheCloseButtonDestroysItAndOpeningAgainBuildsANewOne) {
    Qvk::UIWindow* window = makeByName();
    ASSERT_NE(window, nullptr);
    m_first = window;
    const std::string xid = showMapped(window);
    ASSERT_TRUE(pumpUntil([&] { return !window->isTransitioning(); }));
    // The close button ends the title bar 5 units from the right edge; it is 44 wide.
    clickAt(xid, 400 - 5 - 22, 17);
    ASSERT_TRUE(pumpUntil([&] { return m_first.get() == nullptr || m_first.get()->isDestroyed(); }))
        << "the close button did not destroy the window";
    m_app->cleanDeprecatedWidgets();
    EXPECT_EQ(m_first.get(), nullptr) << "the tree went with it";
    EXPECT_TRUE(pumpUntil([&] { return !mapped(xid); })) << "the native window went with it";

    Qvk::UIWindow* again = makeByName();
    ASSERT_NE(again, nullptr);
    m_second = again;
    const std::string secondXid = showMapped(again);
    EXPECT_NE(secondXid, xid);
    EXPECT_EQ(again->getCurrentState(), U8String("normal"));
    EXPECT_TRUE(pumpUntil([&] { return again->getStyle()->getOpacity() == 1.0f; })) << "it swings in again";
}

} // namespace
