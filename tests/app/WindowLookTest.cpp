// The dialog window look: every window class's row (title, the chart's translucent background, the
// program icon, no maximise or minimise box, the opening animation) as it reaches a built window, the
// opening states, and a chart background that follows the chart at the next repaint.

#include "app/ui/WindowLook.h"
#include "app/services/QvkColorChart.h"
#include "app/ui/UIWindow.h"

#include "orvapp/svg/SSvgImage.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/style/SWindow_Style.h"
#include "orvgui/widget/SGuiContext.h"
#include "tests/app/ProgramFolder.h"
#include "tests/orvgui/WindowFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace Orv;
using Qvk::WindowLook::Background;
using Qvk::WindowLook::Opening;

namespace {

// Shown windows with the program's chart in use and the run-time data folder as the working directory, so
// that "resources/icon_window_logo_1.svg" is found as the program finds it.
class WindowLookTest : public GuiTest::WindowFixture {
protected:
    // The base fixture is set up first. Then the fixture's own chart is made the one in use, so
    // chart references in styles (resolved through SColorChart::DeRef) resolve against m_chart,
    // which the repaint test edits.
    void SetUp() override {
        WindowFixture::SetUp();
        SColorChart::SetInUse(&m_chart);
    }

    // Framed window arguments with a class's row applied, as that class's hook applies it.
    static SWindow::ConstructArgs LookedArgs(const char* className) {
        // The arguments are constructed before a row is applied, as a class's hook would receive
        // them. EXPECT_TRUE is used instead of ASSERT because gtest's ASSERT needs a void
        // function; a missing row still reports its class name.
        SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
        args.construct();
        EXPECT_TRUE(Qvk::WindowLook::Apply(className, args)) << className;
        return args;
    }

    // The program's own chart, in use for the whole test; a background colour set through it shows
    // at the next paint.
    Qvk::QvkColorChart m_chart;

private:
    // Keeps the run-time data folder as working directory while the fixture lives, so relative
    // resource paths resolve.
    AppTest::ScopedProgramFolder m_folder;
};

// Exact comparison of all four channels: a chart background is stored as the chart's reference
// value, so only an exact match proves the same reference.
bool SameColor(const SColorF& one, const SColorF& other) {
    return one.r == other.r && one.g == other.g && one.b == other.b && one.a == other.a;
}

// Each row of the table is checked against a window built from that row's arguments. The count
// check against Rows() fails whenever a class gains a row here that is not in Rows(), or the
// reverse.
TEST_F(WindowLookTest, EveryDialogClassTakesItsOwnRow) {
    // Yes and No keep the table's five flag columns readable.
    constexpr bool Yes = true;
    constexpr bool No = false;
    struct Expected {
        const char* className;
        const char* title; // "Window": the toolkit's default stays
        Background background;
        // Same order as the table's flag columns: allowMaximize, allowMinimize, icon, resizable,
        // autoSize.
        bool allowMaximize, allowMinimize, icon, resizable, autoSize;
        Opening opening;
    };
    // Reading a row, for example: UIVirtualCrankWindow has a transparent background, no maximise
    // box, a minimise box, no icon, and no opening.
    const Expected table[] = {
        {"UIWindow", "Window", Background::Default, No, No, No, Yes, No, Opening::WindowSwing},
        {"UIMessageWindow", "Window", Background::Default, No, No, Yes, No, Yes, Opening::None},
        {"UIAppSettingWindow", "首选项", Background::Default, Yes, Yes, Yes, No, No, Opening::None},
        {"UINewProjectWindow", "新建工程", Background::Default, Yes, Yes, Yes, No, No, Opening::None},
        {"UIProjectSettingWindow", "工程设置", Background::Default, Yes, Yes, Yes, No, No, Opening::None},
        {"UIAudioExportWindow", "音频导出", Background::Chart, No, No, Yes, No, No, Opening::None},
        {"UIMidiExportWindow", "Midi导出", Background::Chart, No, No, Yes, No, No, Opening::None},
        {"UIMidiImportWindow", "Midi导入", Background::Chart, No, No, Yes, No, No, Opening::None},
        {"UIScaleWindow", "缩放", Background::Chart, No, No, Yes, No, No, Opening::None},
        {"UIVelocityWindow", "力度设置", Background::Chart, No, No, Yes, No, No, Opening::None},
        {"UIChannelSettingWindow", "Window", Background::Chart, No, No, Yes, No, No, Opening::None},
        {"UITimeMarkerSettingWindow", "Window", Background::Chart, No, No, Yes, No, No, Opening::None},
        {"UIBPMAndTimeSignatureSettingWindow", "BPM/节拍标记设置", Background::Chart, No, No, Yes, No, No,
         Opening::None},
        {"UICommentMarkerSettingWindow", "注释设置", Background::Chart, No, No, Yes, No, No, Opening::None},
        {"UITimbreChooseWindow", "音色选择", Background::Chart, Yes, Yes, Yes, Yes, No, Opening::WindowSwing},
        {"UIDrawingGeneratorWindow", "生成", Background::Default, Yes, Yes, Yes, No, No, Opening::GeneratorSwing},
        {"UIAboutWindow", "Window", Background::Transparent, Yes, Yes, No, No, No, Opening::CardSwing},
        {"UIVirtualCrankWindow", "VirtualCrank", Background::Transparent, No, Yes, No, No, No, Opening::None},
    };
    EXPECT_EQ(Qvk::WindowLook::Rows().size(), std::size(table)) << "one row per window class";
    // A default style stands in for the toolkit's defaults, which rows that leave a setting alone
    // must keep.
    const SWindow_Style plain;
    std::set<std::string> seen;
    for (const Expected& row : table) {
        SCOPED_TRACE(row.className);
        // No class name may appear twice in the table. With the size check, this makes the table
        // and Rows() cover the same number of distinct classes.
        EXPECT_TRUE(seen.insert(row.className).second);
        SWindow::ConstructArgs args = LookedArgs(row.className);
        SWindow* window = make<SWindow>(args);
        const SWindow_Style* style = window->getStyle();
        EXPECT_TRUE(window->isFocusable());
        EXPECT_EQ(window->getTitle(), U8String(row.title));
        switch (row.background) {
        case Background::Chart:
            // Before painting, the style holds the chart's reference; DeRef turns it into the
            // colour, here "#373a41e8".
            EXPECT_TRUE(SameColor(style->getBackgroundColor(), m_chart.m_TransparentWindowBkWindowBk))
                << "the chart's reference, looked up when painted";
            EXPECT_TRUE(SameColor(SColorChart::DeRef(style->getBackgroundColor()), SColorF("#373a41e8")));
            break;
        case Background::Transparent:
            EXPECT_TRUE(SameColor(style->getBackgroundColor(), SColorF::Transparent));
            break;
        case Background::Default:
            EXPECT_TRUE(SameColor(style->getBackgroundColor(), plain.getBackgroundColor()));
            break;
        }
        EXPECT_EQ(style->getAllowMaximize(), row.allowMaximize);
        EXPECT_EQ(style->getAllowMinimize(), row.allowMinimize);
        // An icon row loads the SVG from the program folder; a width above zero shows the file was
        // found and parsed.
        if (row.icon) {
            ASSERT_NE(style->getSvgIcon(), nullptr) << "resources/icon_window_logo_1.svg";
            EXPECT_GT(style->getSvgIcon()->getWidth(), 0.0f);
        } else {
            EXPECT_EQ(style->getSvgIcon(), plain.getSvgIcon());
        }
        // A row can only turn resizing on. For a row marked No, the window keeps whatever the
        // default style allows.
        EXPECT_EQ(style->getResizable(), row.resizable || plain.getResizable());
        // Resizable rows also clip to their bounds; other rows keep the default clip.
        EXPECT_EQ(style->getClip(), row.resizable ? EClipType::ClipToBounds : plain.getClip());
        EXPECT_EQ(style->getAutoSize(), row.autoSize);
        // Any opening adds a "non-init" state; only the card swing also adds "hidden"
        // (UIAboutWindow).
        EXPECT_EQ(window->isStateExist(U8String("non-init")), row.opening != Opening::None);
        EXPECT_EQ(window->isStateExist(U8String("hidden")), row.opening == Opening::CardSwing);
        // A row with no opening adds no state at all.
        if (row.opening == Opening::None) {
            EXPECT_EQ(args.states.size(), 0u);
        }
    }
    SWindow::ConstructArgs crank = LookedArgs("UIVirtualCrankWindow");
    // The crank row sets its own size; the scale row leaves the toolkit's 512 by 512 unchanged.
    EXPECT_EQ(crank.size, SVec2(150.0f, 150.0f));
    SWindow::ConstructArgs scale = LookedArgs("UIScaleWindow");
    EXPECT_EQ(scale.size, SVec2(512.0f, 512.0f)) << "the toolkit's size stays";

    SWindow::ConstructArgs unknown = SWindow::MakeConstructArgs();
    // An unknown class returns false and leaves the arguments as they were, with the default title
    // still in place.
    EXPECT_FALSE(Qvk::WindowLook::Apply("UINoSuchWindow", unknown));
    EXPECT_EQ(unknown.title, U8String("Window"));
    // A null class name finds no row.
    EXPECT_EQ(Qvk::WindowLook::Find(nullptr), nullptr);
}

// Covers the four rows with an opening. The base style gets perspective and pivot. The "non-init"
// state starts as a copy of the whole base style, then adds zero opacity, a rotation, a scale and
// two transitions. Looking a state up by name never adds one.
TEST_F(WindowLookTest, OpeningStatesStartFromTheWholeBaseStyle) {
    struct Expected {
        const char* className;
        float perspective, opacityDuration, transformDuration;
        SRotator rotation;
        float scale;
        SVec3 pivot;
    };
    const Expected table[] = {
        {"UIWindow", 1000.0f, 0.35f, 0.5f, SRotator(-20.0f, 10.0f, 0.0f), 0.7f, SVec3(0.5f, 0.5f, 0.5f)},
        {"UITimbreChooseWindow", 1000.0f, 0.35f, 0.5f, SRotator(-20.0f, 10.0f, 0.0f), 0.7f, SVec3(0.5f, 0.5f, 0.5f)},
        {"UIDrawingGeneratorWindow", 1000.0f, 0.35f, 0.5f, SRotator(-40.0f, 0.0f, 0.0f), 0.7f, SVec3(0.5f, 0.5f, 0.5f)},
        {"UIAboutWindow", 1200.0f, 0.4f, 0.8f, SRotator(-40.0f, 0.0f, 0.0f), 1.0f, SVec3(0.5f, 1.0f, 0.0f)},
    };
    for (const Expected& row : table) {
        SCOPED_TRACE(row.className);
        SWindow::ConstructArgs args = LookedArgs(row.className);
        // LookedArgs constructed the arguments, so a style exists here; the cast checks that it is
        // a window style.
        auto* base = dynamic_cast<SWindow_Style*>(args.style.get());
        ASSERT_NE(base, nullptr);
        EXPECT_FLOAT_EQ(base->getPerspective(), row.perspective);
        EXPECT_EQ(base->getRenderTransform_Pivot(), row.pivot);

        const size_t states = args.states.size();
        // The state already exists because the row added it, so this call returns that state
        // instead of creating one.
        SStyle* first = args.getState(U8String("non-init"));
        EXPECT_EQ(args.getState(U8String("non-init")), first) << "asked twice, the same entry";
        // "normal" is not a separate entry; it names the base style itself.
        EXPECT_EQ(args.getState(U8String("normal")), base) << "normal is the base style";
        EXPECT_EQ(args.states.size(), states) << "asking adds nothing";

        auto* appearing = dynamic_cast<SWindow_Style*>(first);
        ASSERT_NE(appearing, nullptr);
        EXPECT_FLOAT_EQ(appearing->getOpacity(), 0.0f);
        // Compared one field at a time, so a mismatch names the angle that differs.
        EXPECT_EQ(appearing->getRenderTransform_Rotation().roll, row.rotation.roll);
        EXPECT_EQ(appearing->getRenderTransform_Rotation().pitch, row.rotation.pitch);
        EXPECT_EQ(appearing->getRenderTransform_Rotation().yaw, row.rotation.yaw);
        // The scale is the same on all three axes, for example 0.7 for UIWindow and 1.0 for
        // UIAboutWindow.
        EXPECT_EQ(appearing->getRenderTransform_Scale(), SVec3(row.scale, row.scale, row.scale));
        // Base-style settings made before the state was named travel with it.
        EXPECT_FLOAT_EQ(appearing->getPerspective(), row.perspective);
        EXPECT_EQ(appearing->getRenderTransform_Pivot(), row.pivot);
        // Settings that only the row's other columns make (maximise box, icon, background) are
        // copied into the state as well.
        EXPECT_EQ(appearing->getAllowMaximize(), base->getAllowMaximize());
        EXPECT_EQ(appearing->getSvgIcon(), base->getSvgIcon());
        EXPECT_TRUE(SameColor(appearing->getBackgroundColor(), base->getBackgroundColor()));

        const SArray<STransitionProperty>& transitions = appearing->getTransitionList().m_propertys;
        // Exactly two transitions, in a fixed order: opacity first, then transform. For example,
        // UIAboutWindow runs 0.4 s on opacity and 0.8 s on transform, both with no delay and
        // EaseOutCubic.
        ASSERT_EQ(transitions.size(), 2);
        EXPECT_EQ(transitions[0], STransitionProperty(U8String("opacity"), row.opacityDuration, 0.0f,
                                                      EEasingFunction::EaseOutCubic, 1.0f));
        EXPECT_EQ(transitions[1], STransitionProperty(U8String("transform"), row.transformDuration, 0.0f,
                                                      EEasingFunction::EaseOutCubic, 1.0f));
    }
    SWindow::ConstructArgs about = LookedArgs("UIAboutWindow");
    // A widget style is enough for the check; "hidden" fades out over 0.5 s with a single opacity
    // transition.
    auto* hidden = dynamic_cast<SWidget_Style*>(about.getState(U8String("hidden")));
    ASSERT_NE(hidden, nullptr);
    EXPECT_FLOAT_EQ(hidden->getOpacity(), 0.0f);
    ASSERT_EQ(hidden->getTransitionList().size(), 1);
    EXPECT_EQ(hidden->getTransitionList().m_propertys[0],
              STransitionProperty(U8String("opacity"), 0.5f, 0.0f, EEasingFunction::EaseOutCubic, 1.0f));
}

// The arguments UIWindow creates for itself already carry the declared defaults plus its own row:
// resizable, no maximise or minimise box, and one "non-init" state for its opening swing.
TEST_F(WindowLookTest, UIWindowArgumentsCarryTheirDefaultsAndTheLook) {
    Qvk::UIWindow window;
    SAbstractConstructArgs* made = window.newConstructArgs();
    auto* args = dynamic_cast<Qvk::UIWindow::ConstructArgs*>(made);
    ASSERT_NE(args, nullptr);
    // The declarations' defaults, not zeros.
    EXPECT_EQ(args->title, U8String("Window"));
    EXPECT_EQ(args->size, SVec2(512.0f, 512.0f));
    EXPECT_EQ(args->parentWindow, nullptr);
    EXPECT_TRUE(args->focusable);
    auto* style = dynamic_cast<SWindow_Style*>(args->style.get());
    ASSERT_NE(style, nullptr);
    EXPECT_TRUE(style->getResizable());
    EXPECT_FALSE(style->getAllowMaximize());
    EXPECT_FALSE(style->getAllowMinimize());
    ASSERT_EQ(args->states.size(), 1u);
    EXPECT_EQ(args->states[0].name, U8String("non-init"));
    // newConstructArgs hands the object to the caller, and the test deletes it.
    delete made;
}

TEST_F(WindowLookTest, AChartBackgroundFollowsTheChartAtTheNextRepaint) {
    SWindow::ConstructArgs args = LookedArgs("UIScaleWindow");
    // 200 by 120 leaves the point (100, 80) inside the body, below the title bar.
    args.size = SVec2(200.0f, 120.0f);
    SWindow* window = make<SWindow>(args);
    window->show(EWindowShowMode::Normal);
    ASSERT_NE(window->getContext(), nullptr);
    // Pumping first lets the window open; the tick then paints one frame into the main target.
    pump();
    window->getContext()->onTick(0.016f);
    const TestSupport::Picture before = TestSupport::ReadBack(window->getContext()->getMainTarget());
    // The picture is also saved as a PNG, so a failure can be looked at.
    EXPECT_FALSE(before.writePng("WindowLook_ChartBackground").empty());
    ASSERT_EQ(before.width, 200u);
    // Inside the body, below the title bar: "#373a41" at alpha 232 over the transparent clear colour.
    const TestSupport::Rgba body = before.at(100, 80);
    EXPECT_NEAR(body.a, 232, 2);
    // The read-back is premultiplied, so each channel is scaled back by 255 / alpha. For example,
    // 0x37 (55) at alpha 232 is stored as about 50, and 50 * 255 / 232 gives 54 in integer
    // division, within 3 of 55. The max with 1 avoids dividing by zero if alpha is 0.
    EXPECT_NEAR(body.r * 255 / std::max<int>(body.a, 1), 0x37, 3) << int(body.r) << "," << int(body.a);
    EXPECT_NEAR(body.g * 255 / std::max<int>(body.a, 1), 0x3a, 3);
    EXPECT_NEAR(body.b * 255 / std::max<int>(body.a, 1), 0x41, 3);

    // Only the chart changes here; the style still holds the same reference. After a paint
    // invalidation and one tick, the body shows the new opaque colour directly, because at alpha
    // 255 premultiplying changes nothing.
    m_chart.setColor("TransparentWindowBkWindowBk", SColorF("#c03020ff"));
    window->invalidate(EInvalidFlag::Paint);
    window->getContext()->onTick(0.016f);
    const TestSupport::Picture after = TestSupport::ReadBack(window->getContext()->getMainTarget());
    EXPECT_FALSE(after.writePng("WindowLook_ChartBackgroundChanged").empty());
    EXPECT_TRUE(TestSupport::Near(after.at(100, 80), TestSupport::Rgba{0xc0, 0x30, 0x20, 255}, 3))
        << int(after.at(100, 80).r) << "," << int(after.at(100, 80).g) << "," << int(after.at(100, 80).b) << ","
        << int(after.at(100, 80).a);
}

} // namespace
