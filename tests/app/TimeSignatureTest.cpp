// The time-signature picker in a shown window without a display (SDL's offscreen driver): the lists show
// the stored values (finer units as "16", beats outside 1..24 as "1") without reporting them, a choice in
// either list reports both values at once, and its look: a rounded box with two frameless number lists.

#include "app/services/ClassRegistration.h"
#include "tests/orvgui/WindowFixture.h"

#include "app/widgets/UITimeSignature.h"
#include "orvapp/text/SFontCollection.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SComboMenuWindow.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SComboBox_Style.h"
#include "orvgui/style/SComboMenuWindow_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SLabel.h"
#include "tests/support/TestFonts.h"
#include "tests/support/TestPng.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace Orv;
using Qvk::ENoteType;

namespace {

class TimeSignature : public GuiTest::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // Without the CJK font the numbers cannot be drawn, so the test is skipped or failed here
        // and the remaining setup never runs.
        if (!TestSupport::AddCjkFont()) {
            TestSupport::SkipOrFail("fonts-wqy-microhei is needed to draw the numbers");
            return;
        }
    }
    void TearDown() override {
        // A skipped test never built a window, so only a run test closes a list that a failed
        // choose() may have left popped up, and it does so before the base fixture tears the
        // window down.
        if (!IsSkipped()) {
            application().closePopupWindow();
        }
        WindowFixture::TearDown();
    }

    // A shown 200 x 120 window holding the picker at (20, 20), as large as it wants to be.
    Qvk::UITimeSignature* host(int16_t beats, ENoteType unit) {
        // The window sits at (100, 100) on the screen, while the picker's (20, 20) and every click
        // below are in window coordinates.
        SAbstractWindow::ConstructArgs windowArgs = SAbstractWindow::MakeConstructArgs();
        windowArgs.position = SVec2(100.0f, 100.0f);
        windowArgs.size = SVec2(200.0f, 120.0f);
        owner = make<SAbstractWindow>(windowArgs);
        Qvk::UITimeSignature::ConstructArgs args = Qvk::UITimeSignature::MakeConstructArgs();
        args.beatsPerBar = beats;
        args.beatUnit = unit;
        // Every report is appended in order, so tests can check both how many reports there were
        // and the beats and unit of each.
        args.changed = Qvk::UITimeSignature::ChangedDelegate([this](int16_t reportedBeats, ENoteType reportedUnit) {
            reports.emplace_back(reportedBeats, reportedUnit);
        });
        // Left and top alignment with a 20-unit top-left margin keeps the picker at its desired
        // size at (20, 20) instead of stretched across the window; a style of another type keeps
        // its defaults.
        if (auto* style = dynamic_cast<SBorder_Style*>(args.style.get())) {
            style->HAlign(EHAlign::Left, true)
                .VAlign(EVAlign::Top, true)
                .Margin(SRectF(20.0f, 20.0f, 0.0f, 0.0f), true);
        }
        auto* picker = new Qvk::UITimeSignature();
        picker->construct(&args);
        owner->addWidget(picker);
        // Pumping events and then ticking three frames lets the window lay out, so the geometry
        // read afterwards is final.
        owner->show(EWindowShowMode::NoActivate);
        pump();
        frames(owner);
        return picker;
    }
    static void frames(SAbstractWindow* window, int count = 3) {
        // Each tick advances 16 ms; the loop stops early once the window has no context.
        for (int i = 0; i < count && window->getContext() != nullptr; ++i) {
            window->getContext()->onTick(0.016f);
        }
    }
    static std::string Shown(const SComboBox* list) { return list->getText()->getText().data(); }

    // Opens `list` with a press on it and chooses its row `index` (clicked near the row's top, so rows of
    // a height-limited list are reached while they show).
    void choose(SComboBox* list, unsigned index) {
        const SRectF box = list->getGeometry().getRect();
        // The press lands in the centre of the list's own rectangle, which opens its menu as the
        // application's popup window.
        click(owner, SVec2((box.left + box.right) / 2.0f, (box.top + box.bottom) / 2.0f));
        frames(owner, 1);
        auto* menu = dynamic_cast<SComboMenuWindow*>(application().getPopupedWindow());
        // A failed ASSERT only returns from choose(), so the caller then fails on its report
        // count.
        ASSERT_NE(menu, nullptr) << "the press opened no list";
        pump();
        frames(menu);
        // The size is kept for the caller, which checks the open menu's width and height.
        lastMenuSize = menu->getAppWindow()->getSize(true);
        // Rows follow the options' order, so row 5 of the beats list (1 to 24) is "6" and row 0 of
        // the unit list is the whole note.
        SWidget* row = menu->getRows()->getChild(index);
        ASSERT_NE(row, nullptr);
        const SRectF rect = row->getGeometry().getRect();
        click(menu, SVec2((rect.left + rect.right) / 2.0f, rect.top + 3.0f));
        frames(menu, 1);
        // Events are pumped so the choice reaches the picker, then the owner gets frames so the
        // lists show their new text.
        pump();
        frames(owner);
    }

    SAbstractWindow* owner = nullptr;
    // Filled only by the changed delegate installed in host().
    std::vector<std::pair<int16_t, ENoteType>> reports;
    // Set by every choose() call; it holds the menu opened most recently.
    SSizeF lastMenuSize;
};

TEST_F(TimeSignature, ShowsItsArgumentsAndReportsEachChoiceWithBothValues) {
    Qvk::UITimeSignature* picker = host(3, ENoteType::Eighth);
    EXPECT_EQ(Shown(picker->getBeatsList()), "3");
    EXPECT_EQ(Shown(picker->getUnitList()), "8");
    EXPECT_STREQ(picker->getBeatsList()->getToolTip().data(), "每小节拍数");
    EXPECT_STREQ(picker->getUnitList()->getToolTip().data(), "以几分音符为一拍");
    ASSERT_EQ(picker->getBeatsList()->getOptions().size(), 24);
    ASSERT_EQ(picker->getUnitList()->getOptions().size(), 5);
    EXPECT_TRUE(reports.empty()) << "construction reports nothing";

    // Choosing 6 beats reports the unit stored at construction (Eighth) together with the new
    // count.
    choose(picker->getBeatsList(), 5);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::make_pair(int16_t{6}, ENoteType::Eighth));
    EXPECT_EQ(Shown(picker->getBeatsList()), "6");
    EXPECT_NEAR(lastMenuSize.width, 30.0f, 0.5f) << "the lists open 30 units wide";
    EXPECT_LE(lastMenuSize.height, 100.5f) << "the beats list opens at most 100 high";

    // The unit list reports the beats count chosen before (6) together with the whole note from
    // row 0.
    choose(picker->getUnitList(), 0);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], std::make_pair(int16_t{6}, ENoteType::Whole));
    EXPECT_EQ(picker->getBeatUnit(), ENoteType::Whole);
    EXPECT_GT(lastMenuSize.height, 5 * 18.0f - 0.5f) << "the unit list keeps the default height";

    choose(picker->getUnitList(), 0); // the same item again still reports
    EXPECT_EQ(reports.size(), 3u);
}

TEST_F(TimeSignature, AFinerUnitShowsAsSixteenAndIsKeptUntilAUnitIsChosen) {
    // A thirty-second note has no row among the five units and is shown as "16".
    Qvk::UITimeSignature* picker = host(4, ENoteType::ThirtySecond);
    EXPECT_EQ(Shown(picker->getUnitList()), "16");
    EXPECT_EQ(picker->getBeatUnit(), ENoteType::ThirtySecond);
    // Row 1 is 2 beats.
    choose(picker->getBeatsList(), 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::make_pair(int16_t{2}, ENoteType::ThirtySecond)) << "the stored unit, not the shown one";
    // Row 4, the last of the five units, is "16" and replaces the stored ThirtySecond with
    // Sixteenth.
    choose(picker->getUnitList(), 4);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], std::make_pair(int16_t{2}, ENoteType::Sixteenth));
}

TEST_F(TimeSignature, UpdateSelectionShowsStoredValuesAndNeverReports) {
    Qvk::UITimeSignature* picker = host(4, ENoteType::Quarter);
    struct Case {
        int16_t beats;
        int unit;
        const char* beatsShown;
        const char* unitShown;
    };
    // Beats of 0, 30 and -3 show "1", units of 64 and 128 show "16", and units 5 and 0 match no
    // row, so the unit list keeps the "4" shown by the case before them.
    const Case cases[] = {
        {12, 2, "12", "2"},  {0, 1, "1", "1"},  {30, 8, "1", "8"}, {24, 64, "24", "16"},
        {1, 128, "1", "16"}, {-3, 4, "1", "4"}, {7, 5, "7", "4"}, // an unknown unit leaves the list as it was
        {7, 0, "7", "4"},
    };
    for (const Case& c : cases) {
        picker->setBeatsPerBar(c.beats);
        picker->setBeatUnit(static_cast<ENoteType>(c.unit));
        picker->updateSelection();
        EXPECT_EQ(Shown(picker->getBeatsList()), c.beatsShown) << c.beats << " / " << c.unit;
        EXPECT_EQ(Shown(picker->getUnitList()), c.unitShown) << c.beats << " / " << c.unit;
        // The getters return the raw stored values even where the lists show something else.
        EXPECT_EQ(picker->getBeatsPerBar(), c.beats) << "the member keeps what was stored";
        EXPECT_EQ(static_cast<int>(picker->getBeatUnit()), c.unit);
    }
    EXPECT_TRUE(reports.empty()) << "showing stored values never reports them";
}

TEST_F(TimeSignature, IsARoundedBoxOfTwoFramelessNumberLists) {
    Qvk::UITimeSignature* picker = host(3, ENoteType::Quarter);
    const SBorder_Style* style = picker->getStyle();
    // No border width and a 2-unit corner radius give the rounded box.
    EXPECT_EQ(style->getBorder(), SRectF(0.0f));
    EXPECT_EQ(style->getBorderRadius(), SRectCornerF(2.0f));
    EXPECT_TRUE(SColorChart::IsReference(style->getBackgroundColor())) << "a chart entry, looked up when painted";
    EXPECT_EQ(style->getBackgroundColor(), SColorChart::GetInUse()->getColorRefFromName("Button.Background"));
    // Both lists lose their frame and their drop-down arrow.
    for (SComboBox* list : {picker->getBeatsList(), picker->getUnitList()}) {
        EXPECT_EQ(list->getStyle()->getBorder(), SRectF(0.0f));
        EXPECT_EQ(list->getSvgIcon()->getStyle()->getVisibility(), EVisibility::Collapsed) << "no arrow";
    }
    // Beats list, slash, unit list, left to right in one row; the slash's negative margins pull the lists
    // over each other's 4-unit text margins, never further.
    const SRectF beats = picker->getBeatsList()->getGeometry().getRect();
    const SRectF unit = picker->getUnitList()->getGeometry().getRect();
    EXPECT_LT(beats.left, unit.left);
    // Each list has a 4-unit text margin, so the overlap may reach 8 units and no more.
    EXPECT_LE(beats.right, unit.left + 8.0f);
    EXPECT_EQ(beats.top, unit.top);
    const SVec2 size = picker->getGeometry().getSize();
    EXPECT_GT(size.x, 10.0f);
    EXPECT_LT(size.x, 80.0f) << "compact";

    frames(owner);
    // The main target is read back after three more frames and also written to a PNG; an empty
    // path means the write failed.
    TestSupport::Picture picture = TestSupport::ReadBack(owner->getContext()->getMainTarget());
    EXPECT_FALSE(picture.writePng("time_signature").empty());
    const SColorF button = SColorChart::DeRef(style->getBackgroundColor());
    // x = 21 is one pixel inside the picker's left edge at 20, taken halfway down, where the
    // 2-unit corners do not cut in; red and green must match the button background colour within 3
    // of its 0..255 value.
    const TestSupport::Rgba inside = picture.at(21, 20 + static_cast<unsigned>(size.y / 2.0f));
    EXPECT_NEAR(inside.r, static_cast<int>(button.r * 255.0f + 0.5f), 3) << "the box's background at its left edge";
    EXPECT_NEAR(inside.g, static_cast<int>(button.g * 255.0f + 0.5f), 3);
}

TEST_F(TimeSignature, IsMadeByName) {
    // Registration must come first, or the factory finds no class named "UITimeSignature".
    Qvk::RegisterProgramClasses();
    SClass* widgetClass = SClassFactory::GetClass("UITimeSignature");
    ASSERT_NE(widgetClass, nullptr);
    auto* widget = dynamic_cast<Qvk::UITimeSignature*>(widgetClass->newInstance());
    ASSERT_NE(widget, nullptr);
    // Default construct arguments give 4 beats per quarter note, shown as "4" and "4".
    SAbstractConstructArgs* args = widget->newConstructArgs();
    widget->construct(args);
    delete args;
    EXPECT_EQ(Shown(widget->getBeatsList()), "4");
    EXPECT_EQ(Shown(widget->getUnitList()), "4");
    // The widget never joined a window; it is released through the application's deferred widget
    // cleanup.
    widget->destroyAll(false);
    application().cleanDeprecatedWidgets();
}

} // namespace
