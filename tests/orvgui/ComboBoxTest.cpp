// The combo box without a display: its classes and style defaults, the selection rules (flags in the
// arguments, setSelectedId, clearOptions and addOption, never a delegate call from code), the options of
// widget XML, and the pop-up list built from the options with the selected row pinned.

#include "tests/orvgui/ControlsTestSupport.h"

#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SComboMenuWindow.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SComboBox_Style.h"
#include "orvgui/style/SComboMenuWindow_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SWidgetStyleHolder.h"
#include "orvgui/xml/SWidgetBuilder.h"
#include "tests/support/TestFiles.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace Orv;
using testing::HasSubstr;
using testing::Not;

namespace {

// Converts to std::string so EXPECT_EQ compares text contents against literals and prints both
// sides readably on failure.
std::string Text(const U8String& text) {
    return text.data();
}

// Options keep the order given here, and the selected index counts positions in that order, so the
// cases below depend on it.
SComboBox::ConstructArgs ArgsWith(std::initializer_list<SComboBoxOption> options) {
    SComboBox::ConstructArgs args = SComboBox::MakeConstructArgs();
    for (const SComboBoxOption& option : options) {
        args.m_options.append(option);
    }
    return args;
}

// Each widget made through make, or pushed after a widget XML parse, is recorded in m_widgets so
// TearDown can destroy it before the GUI environment goes away.
class ComboBox : public GuiTest::GuiEnvironment {
protected:
    // Widgets are destroyed before GuiEnvironment::TearDown runs, while the environment they were
    // built in still exists.
    void TearDown() override {
        for (SWidget* widget : m_widgets) {
            widget->destroyAll(true);
        }
        m_widgets.clear();
        GuiEnvironment::TearDown();
    }

    // Takes the arguments by reference because construct wants their address; the widget is
    // recorded for TearDown before it is returned.
    template <typename W, typename A> W* make(A& args) {
        auto* widget = new W();
        widget->construct(&args);
        m_widgets.push_back(widget);
        return widget;
    }
    SComboBox* combo(std::initializer_list<SComboBoxOption> options) {
        SComboBox::ConstructArgs args = ArgsWith(options);
        return make<SComboBox>(args);
    }
    // Which options carry the selected flag.
    static std::vector<bool> Flags(const SComboBox& box) {
        std::vector<bool> flags;
        for (const SComboBoxOption& option : box.getOptions()) {
            flags.push_back(option.selected);
        }
        return flags;
    }

    // Widgets to destroy in TearDown, in creation order.
    std::vector<SWidget*> m_widgets;
};

TEST_F(ComboBox, ClassesAreRegisteredUnderTheirParents) {
    // The helper is wrapped so that a fatal failure inside it also stops this test.
    ASSERT_NO_FATAL_FAILURE(ControlsTest::ExpectRegisteredUnderParents({
        {"SComboBox", "SBorder"},
        {"SComboBox_Style", "SBorder_Style"},
        {"SComboBoxOption", "SDynamicObject"},
        {"SComboMenuWindow", "SAbstractWindow"},
        {"SComboMenuWindow_Style", "SAbstractWindow_Style"},
    }));
    // The option's fields in their order; the combo box reflects only its option list.
    SClass* option = SComboBoxOption::StaticClass();
    // Each name must resolve to a reflected field of the option class; the loop bound of 4 matches
    // the array.
    const char* const names[] = {"type", "value", "name", "selected"};
    for (unsigned i = 0; i < 4; ++i) {
        ASSERT_NE(option->getField(names[i]), nullptr) << names[i];
    }
    // The option list is the combo box field the XML options in OptionsComeFromWidgetXml are read
    // into.
    EXPECT_NE(SComboBox::StaticClass()->getField("m_options"), nullptr);
}

TEST_F(ComboBox, StyleAndArgumentDefaults) {
    SComboBox_Style style;
    const SColorChart& chart = GuiTest::Chart();
    // Colours come from the shared chart rather than literals, so the test follows the chart.
    EXPECT_EQ(style.getBackgroundColor(), chart.m_ComboBoxBackground);
    EXPECT_EQ(style.getBorderColor(), chart.m_ComboBoxBorder);
    EXPECT_EQ(style.getBorder(), SRectF(0.0f));
    EXPECT_EQ(style.getBorderRadius(), SRectCornerF(2.0f));
    EXPECT_EQ(style.getPaddingSize(), EPaddingSize::NoBorder);
    EXPECT_EQ(style.getPadding(), SRectF(8.0f, 2.0f, 2.0f, 2.0f));
    // Defaults are recorded unmarked, so style sheets may still set them.
    EXPECT_TRUE(style.isPropertyModified("m_Padding", false).found);
    EXPECT_FALSE(style.isPropertyModified("m_Padding", false).modified);

    SComboMenuWindow_Style list;
    EXPECT_EQ(list.getBackgroundColor(), chart.m_ComboBoxMenuBackground);
    EXPECT_EQ(list.getBorderColor(), chart.m_ComboBoxMenuBorder);
    EXPECT_EQ(list.getBorderRadius(), SRectCornerF(2.0f));
    EXPECT_EQ(list.getClipRadius(), SRectCornerF(1.0f));
    // The list window sizes itself to its rows, which the popup tests check as three rows of 18
    // giving at least 54 units.
    EXPECT_TRUE(list.getAutoSize()) << "a pop-up sizes itself to its rows";

    SComboBox::ConstructArgs args = SComboBox::MakeConstructArgs();
    EXPECT_TRUE(args.focusable);
    // Zero width and zero maximum height mean the list is as wide as the box and has no height
    // limit, as ComboBoxPopupTest checks.
    EXPECT_EQ(args.m_popup_direction, EWindowPopupDirection::BelowLeft);
    EXPECT_EQ(args.m_popup_width, 0.0f);
    EXPECT_EQ(args.m_popup_max_height, 0.0f);
    EXPECT_TRUE(args.m_selected.isEmpty());
    EXPECT_EQ(dynamic_cast<SLabel_Style*>(args.m_text_args.style.get())->getMargin(), SRectF(0.0f, 0.0f, 4.0f, 0.0f));
    EXPECT_EQ(dynamic_cast<SSvgIcon_Style*>(args.m_svg_icon_args.style.get())->getMargin(), SRectF(4.0f));
    // The only extra state is hover; its border of 1 replaces the base border of 0.
    ASSERT_EQ(args.states.size(), 1);
    auto* hover = dynamic_cast<SComboBox_Style*>(args.states[0].style);
    ASSERT_NE(hover, nullptr);
    EXPECT_STREQ(args.states[0].name.data(), "hover");
    EXPECT_EQ(hover->getBorder(), SRectF(1.0f));
    EXPECT_EQ(hover->getBackgroundColor(), chart.m_ComboBoxHoverBackground);
    EXPECT_EQ(hover->getBorderColor(), chart.m_ComboBoxHoverBorder);
    // Only background-color is in the hover transition list, running 0.2 seconds with cubic
    // ease-out.
    ASSERT_EQ(hover->getTransitionList().size(), 1);
    EXPECT_STREQ(hover->getTransitionList().m_propertys[0].m_property.data(), "background-color");
    EXPECT_EQ(hover->getTransitionList().m_propertys[0].m_duration, 0.2f);
    EXPECT_EQ(hover->getTransitionList().m_propertys[0].m_timing_function, EEasingFunction::EaseOutCubic);

    SComboMenuWindow::ConstructArgs listArgs = SComboMenuWindow::MakeConstructArgs();
    // The list itself does not take focus, and without a combo box it builds no rows, as the last
    // test shows.
    EXPECT_FALSE(listArgs.focusable);
    EXPECT_EQ(listArgs.m_combo_box, nullptr);
    // non-init is the look the list starts from when it opens: invisible and shifted 5 units up,
    // then opacity and transform move to the normal state.
    auto* appearing = dynamic_cast<SComboMenuWindow_Style*>(listArgs.getState(U8String("non-init")));
    ASSERT_NE(appearing, nullptr);
    EXPECT_EQ(appearing->getOpacity(), 0.0f);
    EXPECT_EQ(appearing->getRenderTransform().m_translation, SVec3(0.0f, -5.0f, 0.0f));
    ASSERT_EQ(appearing->getTransitionList().size(), 2);
    EXPECT_STREQ(appearing->getTransitionList().m_propertys[0].m_property.data(), "opacity");
    EXPECT_STREQ(appearing->getTransitionList().m_propertys[1].m_property.data(), "transform");
    // Only the transform duration is pinned here, 0.25 seconds; the popup picture test ticks past
    // it before reading pixels.
    EXPECT_EQ(appearing->getTransitionList().m_propertys[1].m_duration, 0.25f);
    EXPECT_FALSE(dynamic_cast<SComboMenuWindow_Style*>(listArgs.style.get())->getResizable());
}

TEST_F(ComboBox, BuildsALabelAndAnArrowInARow) {
    SComboBox* box = combo({SComboBoxOption(U8String("One"), U8String("1"), false)});
    // The box holds a single horizontal row whose first child is the label and second the arrow
    // icon.
    ASSERT_EQ(box->getChildren().size(), 1);
    auto* row = dynamic_cast<SHorizontalBox*>(box->getChild(0));
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->getChildren().size(), 2);
    EXPECT_EQ(row->getChild(0), box->getText());
    EXPECT_EQ(row->getChild(1), box->getSvgIcon());
    // With fill set, the label takes the width the arrow leaves.
    EXPECT_TRUE(box->getText()->getStyle()->getFill()) << "the text takes the room left of the arrow";
    EXPECT_EQ(box->getText()->getStyle()->getMargin(), SRectF(0.0f, 0.0f, 4.0f, 0.0f));
    EXPECT_EQ(box->getSvgIcon()->getStyle()->getMargin(), SRectF(4.0f));
    EXPECT_TRUE(box->isFocusable());
    EXPECT_TRUE(box->isStateExist(U8String("hover")));
    EXPECT_EQ(Text(box->getText()->getText()), "One");
}

// Cases run through a table; for flags {true, false, true} the last flag wins, giving index 2 and
// leaving flags {false, false, true}.
TEST_F(ComboBox, TheLastFlaggedOptionIsSelected) {
    const struct Case {
        const char* what;
        std::vector<bool> flags;
        unsigned expected;
    } cases[] = {
        {"none flagged keeps 0", {false, false, false}, 0},
        {"one flagged", {false, true, false}, 1},
        {"several flagged: the last wins", {true, false, true}, 2},
        {"no options", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SComboBox::ConstructArgs args = SComboBox::MakeConstructArgs();
        for (size_t i = 0; i < c.flags.size(); ++i) {
            // Options are named o0, o1 and so on, so the expected label text is "o" followed by
            // the expected index.
            args.m_options.append(SComboBoxOption(U8String::Format("o%zu", i), U8String(), c.flags[i]));
        }
        SComboBox* box = make<SComboBox>(args);
        EXPECT_EQ(box->getSelectedId(), c.expected);
        // With no options the index still reads 0, yet there is no selected option and the label
        // is empty, so the index alone does not prove an option exists.
        if (c.flags.empty()) {
            EXPECT_EQ(box->getSelectedOption(), nullptr);
            EXPECT_EQ(Text(box->getText()->getText()), "");
            continue;
        }
        // Exactly one flag is expected, at the selected index; every other flag is cleared.
        std::vector<bool> want(c.flags.size(), false);
        want[c.expected] = true;
        EXPECT_EQ(Flags(*box), want) << "only the selected option keeps its flag";
        ASSERT_NE(box->getSelectedOption(), nullptr);
        EXPECT_EQ(Text(box->getText()->getText()), "o" + std::to_string(c.expected));
    }
}

TEST_F(ComboBox, SelectionFromCodeNeverCallsTheDelegate) {
    int calls = 0;
    SComboBox::ConstructArgs args = ArgsWith(
        {SComboBoxOption(U8String("A"), U8String("a"), false), SComboBoxOption(U8String("B"), U8String("b"), false)});
    args.m_selected = SComboBox::SelectedDelegate([&](unsigned) { ++calls; });
    SComboBox* box = make<SComboBox>(args);

    // Selection from code updates the label and moves the flag, without calling the delegate.
    box->setSelectedId(1);
    EXPECT_EQ(box->getSelectedId(), 1u);
    EXPECT_EQ(Text(box->getText()->getText()), "B");
    EXPECT_EQ(Flags(*box), (std::vector<bool>{false, true}));

    // An index past the end is kept, but nothing is flagged or shown.
    box->setSelectedId(7);
    // Index 7 with two options: the value is stored, but getSelectedOption is null, the label
    // empty and no flag set.
    EXPECT_EQ(box->getSelectedId(), 7u);
    EXPECT_EQ(box->getSelectedOption(), nullptr);
    EXPECT_EQ(Text(box->getText()->getText()), "");
    EXPECT_EQ(Flags(*box), (std::vector<bool>{false, false}));

    // Clearing keeps the index: with index 0 the first option added is selected again.
    box->setSelectedId(0);
    // Index 0 survives clearing, so the first option added afterwards becomes the selection and is
    // shown.
    box->clearOptions();
    EXPECT_TRUE(box->getOptions().empty());
    EXPECT_EQ(box->getSelectedId(), 0u);
    EXPECT_EQ(Text(box->getText()->getText()), "");
    box->addOption(SComboBoxOption(U8String("C"), U8String("c"), false));
    EXPECT_EQ(Text(box->getText()->getText()), "C");
    ASSERT_NE(box->getSelectedOption(), nullptr);
    EXPECT_TRUE(box->getSelectedOption()->selected);
    // A flag on an added option does not move the selection.
    box->addOption(SComboBoxOption(U8String("D"), U8String("d"), true));
    // The new option D arrives flagged, yet the selection stays 0 and D's flag is cleared, leaving
    // {true, false}.
    EXPECT_EQ(box->getSelectedId(), 0u);
    EXPECT_EQ(Flags(*box), (std::vector<bool>{true, false}));
    // None of the selections above, nor the adds, reached the delegate.
    EXPECT_EQ(calls, 0);

    // The delegate can be replaced after construction.
    box->setSelected(SComboBox::SelectedDelegate([&](unsigned) { calls += 10; }));
    EXPECT_EQ(calls, 0);
}

TEST_F(ComboBox, OptionsComeFromWidgetXml) {
    SWidget* root = nullptr;
    // The log is captured so the test can tell whether parsing warned about unknown element types.
    const std::string log = TestSupport::CapturedLog([&] {
        root = SWidgetBuilder::Parse(U8String("<SComboBox id=\"pick\">"
                                              "<Option name=\"Piano\" value=\"0\"/>"
                                              "<Option name=\"Harp\" value=\"46\" selected=\"true\"/>"
                                              "<Option name=\"Bell\" value=\"14\" selected=\"true\"/>"
                                              "<Option name=\"Celesta\" value=\"8\"/>"
                                              "</SComboBox>"),
                                     nullptr);
    });
    ASSERT_NE(root, nullptr);
    // Recorded so TearDown destroys the parsed tree.
    m_widgets.push_back(root);
    auto* box = dynamic_cast<SComboBox*>(root);
    ASSERT_NE(box, nullptr);
    EXPECT_THAT(log, Not(HasSubstr("VirtualElement")));
    ASSERT_EQ(box->getOptions().size(), 4);
    EXPECT_EQ(Text(box->getOptions()[1].name), "Harp");
    EXPECT_EQ(Text(box->getOptions()[1].value), "46");
    EXPECT_EQ(box->getOptions()[3].type, SComboBoxOptionType::Option);
    // Harp at 1 and Bell at 2 are both flagged; the later one wins, and Harp loses its flag.
    EXPECT_EQ(box->getSelectedId(), 2u) << "the last flagged option";
    EXPECT_EQ(Flags(*box), (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(Text(box->getText()->getText()), "Bell");
    // The child elements are options, not widgets.
    ASSERT_EQ(box->getChildren().size(), 1);
    EXPECT_NE(dynamic_cast<SHorizontalBox*>(box->getChild(0)), nullptr);

    // Another tag still makes an option, with a warning; none flagged keeps index 0.
    SWidget* other = nullptr;
    // Item is not a known option type, so the parser warns, yet still makes an option from it,
    // which becomes index 0 and is shown.
    const std::string warned = TestSupport::CapturedLog([&] {
        other = SWidgetBuilder::Parse(U8String("<SComboBox><Item name=\"Odd\"/><Option name=\"Even\"/></SComboBox>"),
                                      nullptr);
    });
    ASSERT_NE(other, nullptr);
    m_widgets.push_back(other);
    auto* second = dynamic_cast<SComboBox*>(other);
    ASSERT_NE(second, nullptr);
    EXPECT_THAT(warned, HasSubstr("VirtualElement type field does not exist!"));
    ASSERT_EQ(second->getOptions().size(), 2);
    EXPECT_EQ(Text(second->getOptions()[0].name), "Odd");
    EXPECT_EQ(second->getSelectedId(), 0u);
    EXPECT_EQ(Text(second->getText()->getText()), "Odd");

    // Without options the label stays empty.
    SWidget* empty = SWidgetBuilder::Parse(U8String("<SComboBox/>"), nullptr);
    ASSERT_NE(empty, nullptr);
    m_widgets.push_back(empty);
    EXPECT_EQ(dynamic_cast<SComboBox*>(empty)->getSelectedOption(), nullptr);
}

TEST_F(ComboBox, TheListHasOneRowPerOptionWithTheSelectedRowPinned) {
    SComboBox* box = combo({SComboBoxOption(U8String("Slow"), U8String(), false),
                            SComboBoxOption(U8String("Medium"), U8String(), true),
                            SComboBoxOption(U8String("Fast"), U8String(), false)});
    SComboMenuWindow::ConstructArgs args = SComboMenuWindow::MakeConstructArgs();
    // The list builds its rows from this box's options at construction; ComboBoxPopupTest shows
    // that options added later appear only at the next opening.
    args.m_combo_box = box;
    SComboMenuWindow* list = make<SComboMenuWindow>(args);
    EXPECT_EQ(list->getComboBox(), box);
    SVerticalBox* rows = list->getRows();
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->getChildren().size(), 3);
    const char* const names[] = {"Slow", "Medium", "Fast"};
    const SColorChart& chart = GuiTest::Chart();
    for (unsigned i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        auto* row = dynamic_cast<SButtonBox*>(rows->getChild(i));
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->isFocusable());
        // Each row's position in the column equals its option index, the index reported when that
        // row is clicked.
        EXPECT_EQ(row->getIndexFromParent(), static_cast<int>(i));
        ASSERT_EQ(row->getChildren().size(), 1);
        auto* label = dynamic_cast<SLabel*>(row->getChild(0));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(Text(label->getText()), names[i]);
        EXPECT_EQ(label->getStyle()->getHAlign(), EHAlign::Center);
        // Rows are 18 units high with no padding, the height the popup tests use to size and probe
        // the list.
        EXPECT_EQ(row->getStyle()->getHeight(), 18.0f);
        EXPECT_EQ(row->getStyle()->getPadding(), SRectF(0.0f));
        EXPECT_EQ(row->getState(U8String("hover"))->getBackgroundColor(), chart.m_ComboBoxHoverOption);
        EXPECT_EQ(row->getState(U8String("press"))->getBackgroundColor(), chart.m_ComboBoxPressOption);
        EXPECT_EQ(row->getState(U8String("selected"))->getBorder(), SRectF(0.0f));
        // Only the row of the selected option starts in the selected state; the others start
        // normal.
        EXPECT_EQ(Text(row->getCurrentState()), i == 1 ? "selected" : "normal");
    }
    // The selected row keeps its look under the pointer: the state is pinned.
    auto* selected = dynamic_cast<SButtonBox*>(rows->getChild(1));
    EXPECT_EQ(selected->getStyle()->getBackgroundColor(), chart.m_ComboBoxSelectedOption);
    // A hover switch on the pinned row leaves it in selected, so the selected row keeps its look
    // under the pointer.
    selected->getStyleHolder()->switchState(U8String("hover"), true);
    EXPECT_EQ(Text(selected->getCurrentState()), "selected");

    // A list without a combo box is empty.
    SComboMenuWindow::ConstructArgs bare = SComboMenuWindow::MakeConstructArgs();
    // Without a combo box the list builds no rows and reports a null box.
    SComboMenuWindow* orphan = make<SComboMenuWindow>(bare);
    EXPECT_TRUE(orphan->getRows()->getChildren().empty());
    EXPECT_EQ(orphan->getComboBox(), nullptr);
}

} // namespace
