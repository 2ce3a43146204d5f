// The context menus of the knob and the faders in a shown window: a right press on the control opens the
// one-entry menu "Menu", 60 wide, and its "重置" row resets the control.

#include "tests/orvgui/WindowFixture.h"

#include "app/widgets/UIDBSilder.h"
#include "app/widgets/UIKnob.h"
#include "app/widgets/UIVolumeSilder.h"
#include "orvgui/controls/SMenuButton.h"
#include "orvgui/controls/SMenuWindow.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/style/SMenuWindow_Style.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Orv;

namespace {

class KnobContextMenu : public GuiTest::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // When the base fixture has skipped or fatally failed, the window is never made and
        // `owner` stays null, so the test bodies must not run in that state.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
        args.position = SVec2(40.0f, 40.0f);
        args.size = SVec2(300.0f, 200.0f);
        // One 300 x 200 window at (40, 40) is shared by both helpers: `rightClick` puts each
        // control into it, and the menu opens from it.
        owner = make<SWindow>(args);
        owner->show();
    }
    // Puts `control` in the window, lays it out and right-clicks its middle; the menu window that opens.
    SMenuWindow* rightClick(SControlWidget* control, SVec2 size) {
        owner->addWidget(control);
        control->setSize(size);
        SGuiContext* context = owner->getContext();
        // These frames run the window's layout, so the control has a laid-out geometry before its
        // middle is read below.
        for (int i = 0; i < 3; ++i) {
            context->onTick(0.016f);
        }
        // The window's layout may size the control otherwise: its middle as laid out.
        const SVec2 at = control->getGeometry().getAbsolutePosition() + control->getGeometry().getSize() * 0.5f;
        // The pointer enters one unit above the middle and then moves onto it over separate
        // frames, so the control sees the hover before the right press arrives.
        context->onMouseEnter(at - SVec2(0.0f, 1.0f));
        context->onMouseMove(at - SVec2(0.0f, 1.0f));
        context->onTick(0.016f);
        context->onMouseMove(at);
        context->onTick(0.016f);
        context->onTick(0.016f);
        context->onMouseDown(EMouseButton::Right, at);
        context->onTick(0.016f);
        context->onMouseUp(EMouseButton::Right, at);
        context->onTick(0.016f);
        // Yields null when nothing popped up or the popup is not an `SMenuWindow`; `chooseReset`
        // asserts on that.
        return dynamic_cast<SMenuWindow*>(application().getPopupedWindow());
    }
    // Checks the menu window and clicks its only row.
    void chooseReset(SMenuWindow* menu) {
        // A failed ASSERT here returns only from this helper, which is why the tests wrap the call
        // in ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(menu, nullptr) << "no menu opened";
        EXPECT_EQ(menu->getStyle()->getWidth(), 60.0f);
        // A tick on the menu's own context lays out its rows, so the row geometry read below is
        // current.
        menu->getContext()->onTick(0.016f);
        ASSERT_EQ(menu->getRowList()->getChildren().size(), 1u);
        auto* row = dynamic_cast<SMenuButton*>(menu->getRowList()->getChild(0));
        ASSERT_NE(row, nullptr);
        const SGeometry& geometry = row->getGeometry();
        const SVec2 at = geometry.getAbsolutePosition() + geometry.getSize() * 0.5f;
        SGuiContext* context = menu->getContext();
        // Same sequence as the right click, with the left button: enter and move onto the row's
        // middle, two frames of hover, then press and release.
        context->onMouseEnter(at);
        context->onMouseMove(at);
        context->onTick(0.016f);
        context->onTick(0.016f);
        context->onMouseDown(EMouseButton::Left, at);
        context->onTick(0.016f);
        context->onMouseUp(EMouseButton::Left, at);
    }

    SWindow* owner = nullptr;
    // Filled by each control's `valueChanged` delegate in call order; its size counts the reports
    // across every control a test makes.
    std::vector<float> reported;
};

TEST_F(KnobContextMenu, KnobResets) {
    Qvk::UIKnob::ConstructArgs args = Qvk::UIKnob::MakeConstructArgs();
    args.value = 0.9f;
    args.defaultValue = 0.5f;
    args.valueChanged = Qvk::UIKnob::ValueChangedDelegate([this](float value) { reported.push_back(value); });
    auto* knob = new Qvk::UIKnob();
    knob->construct(&args);
    // The menu comes straight from `rightClick`, so a click that opens nothing fails inside
    // `chooseReset` and stops the test.
    ASSERT_NO_FATAL_FAILURE(chooseReset(rightClick(knob, SVec2(40.0f, 40.0f))));
    EXPECT_FLOAT_EQ(knob->getValue(), 0.5f);
    // Exactly one report: the right click reports nothing, and the reset reports its new value 0.5
    // once.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_FLOAT_EQ(reported[0], 0.5f);
}

TEST_F(KnobContextMenu, FadersReset) {
    Qvk::UIVolumeSilder::ConstructArgs volumeArgs = Qvk::UIVolumeSilder::MakeConstructArgs();
    volumeArgs.value = 0.5f; // the handle in the middle, where the click lands
    volumeArgs.defaultValue = 0.25f;
    volumeArgs.valueChanged =
        Qvk::UIVolumeSilder::ValueChangedDelegate([this](float value) { reported.push_back(value); });
    auto* volume = new Qvk::UIVolumeSilder();
    volume->construct(&volumeArgs);
    // A 20 x 100 fader, clicked at the middle of its laid-out geometry.
    ASSERT_NO_FATAL_FAILURE(chooseReset(rightClick(volume, SVec2(20.0f, 100.0f))));
    EXPECT_FLOAT_EQ(volume->getValue(), 0.25f);

    Qvk::UIDBSilder::ConstructArgs decibelArgs = Qvk::UIDBSilder::MakeConstructArgs();
    // No start value is set here, so the check after the reset is only that the value lands on the
    // default of -6, compared within 1e-4.
    decibelArgs.linear = false;
    decibelArgs.defaultValue = -6.0f;
    decibelArgs.valueChanged =
        Qvk::UIDBSilder::ValueChangedDelegate([this](float value) { reported.push_back(value); });
    auto* decibel = new Qvk::UIDBSilder();
    decibel->construct(&decibelArgs);
    // The volume fader is destroyed before the decibel fader is clicked, so the two never share
    // the window during the second click; its entry stays in `reported`.
    volume->destroyAll(false);
    ASSERT_NO_FATAL_FAILURE(chooseReset(rightClick(decibel, SVec2(20.0f, 100.0f))));
    EXPECT_NEAR(decibel->getValue(), -6.0f, 1e-4f);
    // Two reports in all: one for each fader's reset, in the order they were reset.
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_FLOAT_EQ(reported[0], 0.25f);
    EXPECT_NEAR(reported[1], -6.0f, 1e-4f);
}

} // namespace
