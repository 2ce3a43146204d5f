// The check box: its style class and defaults, the tree it builds (button box, row, the three stacked icons
// and the label), clicks through a shown window's GUI context (the mark and the text toggle it and call the
// delegate once; the empty rest, other buttons and releases outside do not), the silent setChecked, the
// icons' pinned states, images set on the style reaching the icons, and a painted picture of the marks.

#include "tests/orvgui/CheckBoxTestSupport.h"
#include "tests/orvgui/RecordingGraphics.h"

#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SField.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SCheckBox_Style.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SLabel.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace Orv;
using CheckBoxTest::Calls;
using CheckBoxTest::FixedArgs;
using GuiTest::Chart;

namespace {

class CheckBox : public CheckBoxTest::Fixture {
protected:
    SCheckBox* box(SCheckBox::ConstructArgs args = SCheckBox::MakeConstructArgs(),
                   SRectF rect = SRectF(10, 10, 150, 40)) {
        return add<SCheckBox>(window, FixedArgs(args), rect);
    }
};

// Runs a widget's own paint hook (not its children's) into `graphics`.
struct OwnPaint : SWidget {
    static void Run(SWidget* widget, SGraphics* graphics) { (widget->*(&OwnPaint::onPaint))(graphics); }
};

// Records the SVG icons drawn, with their images.
class IconRecorder : public ControlsTest::RecordingGraphics {
public:
    std::vector<SSvgImage*> images;
    std::vector<SRectF> rects;
    std::vector<SColorF> colors;
    void drawSvgIcon(SSvgImage* image, const SRectF& rect, const SColorF& tint) override {
        images.push_back(image);
        rects.push_back(rect);
        colors.push_back(tint);
    }
};

SColorF IconColor(const SSvgIcon* icon) {
    return icon->getStyle()->getColor();
}

} // namespace

class CheckBoxStyle : public GuiTest::GuiEnvironment {};

TEST_F(CheckBoxStyle, ClassFieldsAndDefaults) {
    SClass* record = SClassFactory::GetClass("SCheckBox_Style");
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->getParent()->getName(), "SBorder_Style");
    const char* names[][2] = {
        {"m_BackgroundIcon", "background-icon"}, {"m_BorderIcon", "border-icon"}, {"m_CheckedIcon", "checked-icon"}};
    const SArray<SField*>& fields = record->getDeclaredFields();
    ASSERT_EQ(fields.size(), 3);
    for (unsigned i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i][0]);
        EXPECT_STREQ(fields[i]->getName(), names[i][0]);
        EXPECT_EQ(fields[i]->getFlags(), 4u);
        EXPECT_EQ(record->getField(names[i][1]), fields[i]);
    }
    SClass* widget = SClassFactory::GetClass("SCheckBox");
    ASSERT_NE(widget, nullptr);
    EXPECT_STREQ(widget->getParent()->getName(), "SBox");

    // Without the library's icons the images are empty; with them, the check box icons, not marked.
    EXPECT_EQ(SCheckBox_Style().getCheckedIcon(), nullptr);
    SEmbeddedResources resources;
    SCheckBox_Style style;
    EXPECT_EQ(style.getBackgroundIcon(), resources.m_CheckBoxBackgroundIcon);
    EXPECT_EQ(style.getBorderIcon(), resources.m_CheckBoxBorderIcon);
    EXPECT_EQ(style.getCheckedIcon(), resources.m_CheckBoxForegroundIcon);
    EXPECT_FALSE(style.isPropertyModified("m_CheckedIcon", false).modified);
    EXPECT_FALSE(style.hasPinnedProperty());
    // The copy and clone carry the images.
    style.CheckedIcon(resources.m_RadioBoxCheckedIcon, true);
    SCheckBox_Style copy(style);
    EXPECT_EQ(copy.getCheckedIcon(), resources.m_RadioBoxCheckedIcon);
    EXPECT_TRUE(copy.isPropertyModified("m_CheckedIcon", false).modified);
}

TEST_F(CheckBox, DefaultArgumentsBuildTheTree) {
    SCheckBox* made = box();
    EXPECT_FALSE(made->isChecked());
    ASSERT_EQ(made->getChildren().size(), 1);
    auto* button = dynamic_cast<SButtonBox*>(made->getChild(0));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button, made->getButton());
    EXPECT_EQ(button->getStyle()->getHAlign(), EHAlign::Left);
    EXPECT_EQ(button->getStyle()->getVAlign(), EVAlign::Top);
    ASSERT_EQ(button->getChildren().size(), 1);
    auto* row = dynamic_cast<SHorizontalBox*>(button->getChild(0));
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->getChildren().size(), 2);
    EXPECT_EQ(row->getChild(0), made->getBackgroundIcon());
    EXPECT_EQ(row->getChild(1), made->getLabel());
    ASSERT_EQ(made->getBackgroundIcon()->getChildren().size(), 1);
    EXPECT_EQ(made->getBackgroundIcon()->getChild(0), made->getBorderIcon());
    ASSERT_EQ(made->getBorderIcon()->getChildren().size(), 1);
    EXPECT_EQ(made->getBorderIcon()->getChild(0), made->getCheckedIcon());

    EXPECT_EQ(made->getLabel()->getText(), U8String("CheckBox"));
    EXPECT_EQ(made->getLabel()->getStyle()->getVAlign(), EVAlign::Center);
    EXPECT_EQ(made->getLabel()->getStyle()->getMargin(), SRectF(4.0f, 0.0f, 0.0f, 0.0f));

    // The three images of the style, stacked; the mark hidden (keeping its room) while unchecked.
    EXPECT_EQ(made->getBackgroundIcon()->getStyle()->getSvg(), resources->m_CheckBoxBackgroundIcon);
    EXPECT_EQ(made->getBorderIcon()->getStyle()->getSvg(), resources->m_CheckBoxBorderIcon);
    EXPECT_EQ(made->getCheckedIcon()->getStyle()->getSvg(), resources->m_CheckBoxForegroundIcon);
    EXPECT_EQ(made->getCheckedIcon()->getStyle()->getVisibility(), EVisibility::Hidden);
    EXPECT_EQ(made->getBorderIcon()->getStyle()->getHClamp(), EClamp::NoClamp);

    // Chart colours and state colours of the icons.
    EXPECT_EQ(IconColor(made->getBackgroundIcon()), Chart().m_CheckBoxBackgroundIcon);
    EXPECT_EQ(IconColor(made->getBorderIcon()), Chart().m_CheckBoxBorderIcon);
    EXPECT_EQ(IconColor(made->getCheckedIcon()), Chart().m_CheckBoxCheckedIcon);
    EXPECT_TRUE(made->getBackgroundIcon()->isStateExist(U8String("hover")));
    EXPECT_TRUE(made->getBackgroundIcon()->isStateExist(U8String("press")));
    EXPECT_TRUE(made->getBorderIcon()->isStateExist(U8String("hover")));
    EXPECT_FALSE(made->getBorderIcon()->isStateExist(U8String("press")));
    EXPECT_FALSE(made->getCheckedIcon()->isStateExist(U8String("hover")));

    // The sub-controls are reached by their field-path names.
    SClass* record = made->getClass();
    const struct {
        const char* name;
        SWidget* widget;
    } paths[] = {{"w-text", made->getLabel()},
                 {"w-icon-background", made->getBackgroundIcon()},
                 {"w-icon-border", made->getBorderIcon()},
                 {"w-icon-checked", made->getCheckedIcon()}};
    for (const auto& path : paths) {
        SCOPED_TRACE(path.name);
        SField* field = record->getField(path.name);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(*static_cast<SWidget**>(field->getAddr(made)), path.widget);
    }
}

TEST_F(CheckBox, LeftClicksOnTheMarkOrTheTextToggle) {
    struct Case {
        const char* what;
        const char* where; // "mark", "text", "rest"
        EMouseButton button;
        std::vector<bool> calls;
    } cases[] = {
        {"left on the mark", "mark", EMouseButton::Left, {true}},
        {"left on the text", "text", EMouseButton::Left, {true}},
        {"left on the empty rest", "rest", EMouseButton::Left, {}},
        {"right on the mark", "mark", EMouseButton::Right, {}},
        {"middle on the text", "text", EMouseButton::Middle, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Calls calls;
        SCheckBox* made = box(SCheckBox::MakeConstructArgs().CheckedEvent(calls.delegate()));
        frame();
        SRectF r = made->getCheckedIcon()->getGeometry().getRect();
        if (std::string(c.where) == "text") {
            r = made->getLabel()->getGeometry().getRect();
        } else if (std::string(c.where) == "rest") {
            r = SRectF(120, 35, 122, 37); // inside the check box, right of and below its button box
        }
        click((r.left + r.right) * 0.5f, (r.top + r.bottom) * 0.5f, c.button);
        EXPECT_EQ(calls.values, c.calls);
        EXPECT_EQ(made->isChecked(), !c.calls.empty());
        EXPECT_EQ(made->getCheckedIcon()->getStyle()->getVisibility(),
                  c.calls.empty() ? EVisibility::Hidden : EVisibility::Visible);
        // A second left click on the text unchecks it again.
        if (!c.calls.empty()) {
            click(made->getLabel());
            EXPECT_EQ(calls.values, (std::vector<bool>{true, false}));
            EXPECT_FALSE(made->isChecked());
        }
        made->destroyAll(false); // leaves the window's records while it is still in the tree
        application().cleanDeprecatedWidgets();
    }
}

TEST_F(CheckBox, SetCheckedIsSilentAndTheDelegateCanBeReplaced) {
    Calls fromArgs;
    Calls later;
    SCheckBox* made = box(SCheckBox::MakeConstructArgs().Checked(true).CheckedEvent(fromArgs.delegate()));
    EXPECT_TRUE(made->isChecked());
    EXPECT_EQ(made->getCheckedIcon()->getStyle()->getVisibility(), EVisibility::Visible);
    made->setChecked(false);
    made->setChecked(true);
    EXPECT_TRUE(fromArgs.values.empty());
    frame();
    click(made->getCheckedIcon());
    EXPECT_FALSE(made->isChecked());
    EXPECT_EQ(fromArgs.values, (std::vector<bool>{false}));

    made->setCheckedEvent(later.delegate());
    click(made->getCheckedIcon());
    EXPECT_EQ(fromArgs.values, (std::vector<bool>{false}));
    EXPECT_EQ(later.values, (std::vector<bool>{true}));
    // An empty delegate is not called.
    made->setCheckedEvent(SCheckBox::CheckedDelegate());
    click(made->getCheckedIcon());
    EXPECT_FALSE(made->isChecked());
}

TEST_F(CheckBox, IconsFollowThePointerWithPinnedStates) {
    SCheckBox* made = box();
    frame();
    const SRectF r = made->getCheckedIcon()->getGeometry().getRect();
    const float x = (r.left + r.right) * 0.5f;
    const float y = (r.top + r.bottom) * 0.5f;
    const U8String markState = made->getCheckedIcon()->getCurrentState();

    moveTo(x, y);
    EXPECT_EQ(made->getBackgroundIcon()->getCurrentState(), U8String("hover"));
    EXPECT_EQ(made->getBorderIcon()->getCurrentState(), U8String("hover"));
    EXPECT_EQ(IconColor(made->getBackgroundIcon()), Chart().m_CheckBoxHoverBackgroundIcon);
    EXPECT_EQ(IconColor(made->getBorderIcon()), Chart().m_CheckBoxHoverBorderIcon);
    // A press shows "press" where the icon has it; the border keeps "hover", the mark never changes.
    press(x, y, EMouseButton::Right);
    EXPECT_EQ(made->getBackgroundIcon()->getCurrentState(), U8String("press"));
    EXPECT_EQ(made->getBorderIcon()->getCurrentState(), U8String("hover"));
    EXPECT_EQ(IconColor(made->getBackgroundIcon()), Chart().m_CheckBoxPressBackgroundIcon);
    EXPECT_EQ(made->getCheckedIcon()->getCurrentState(), markState);
    EXPECT_EQ(IconColor(made->getCheckedIcon()), Chart().m_CheckBoxCheckedIcon);
    release(x, y, EMouseButton::Right);
    EXPECT_EQ(made->getBackgroundIcon()->getCurrentState(), U8String("hover"));
    EXPECT_FALSE(made->isChecked()); // only the left button clicks

    // Press, move out, release outside: no toggle, and the icons are back to normal.
    press(x, y);
    moveTo(180, 100);
    release(180, 100);
    moveTo(180, 100); // the pass after the capture ends sends the leave
    EXPECT_FALSE(made->isChecked());
    EXPECT_EQ(made->getBackgroundIcon()->getCurrentState(), U8String("normal"));
    EXPECT_EQ(IconColor(made->getBackgroundIcon()), Chart().m_CheckBoxBackgroundIcon);
    EXPECT_EQ(IconColor(made->getBorderIcon()), Chart().m_CheckBoxBorderIcon);
}

TEST_F(CheckBox, ImagesSetOnTheStyleReachTheIconsAtTheNextStyleUpdate) {
    SCheckBox* made = box();
    made->getStyle()->setCheckedIcon(resources->m_RadioBoxCheckedIcon);
    made->getStyle()->setBorderIcon(resources->m_RadioBoxBorderIcon);
    // Any sheet reaching the box runs its style update; the sub-controls are reached by their names.
    made->setStyleSheet(U8String("SCheckBox { opacity: 1; } SCheckBox::w-text { opacity: 0.5; }"));
    EXPECT_FLOAT_EQ(made->getLabel()->getStyle()->getOpacity(), 0.5f);
    EXPECT_EQ(made->getCheckedIcon()->getStyle()->getSvg(), resources->m_RadioBoxCheckedIcon);
    EXPECT_EQ(made->getBorderIcon()->getStyle()->getSvg(), resources->m_RadioBoxBorderIcon);
    EXPECT_EQ(made->getBackgroundIcon()->getStyle()->getSvg(), resources->m_CheckBoxBackgroundIcon);
}

// The three pieces draw the mark: what a frame paints of a checked and an unchecked box, replayed call by
// call into a recording interface: background, border and (only when checked) the check mark, each with its
// image at the icon's size in its chart colour, under the label. The frame's picture is written for the eye.
TEST_F(CheckBox, TheThreePiecesDrawTheMark) {
    SCheckBox* on = box(SCheckBox::MakeConstructArgs().Checked(true), SRectF(10, 10, 80, 30));
    SCheckBox* off = box(SCheckBox::MakeConstructArgs(), SRectF(110, 10, 80, 30));
    frame();
    const TestSupport::Picture picture = readBack("CheckBoxTest_Marks");
    // Inside the border ring: the dark check on the light background when checked, only the light background
    // when not.
    const auto darkestInside = [&picture](const SCheckBox* which) {
        const SRectF r = which->getCheckedIcon()->getGeometry().getRect();
        int darkest = 255;
        for (int y = int(r.top) + 3; y < int(r.bottom) - 3; ++y) {
            for (int x = int(r.left) + 3; x < int(r.right) - 3; ++x) {
                darkest = std::min<int>(darkest, picture.at(unsigned(x), unsigned(y)).r);
            }
        }
        return darkest;
    };
    EXPECT_LT(darkestInside(on), 120);
    EXPECT_GT(darkestInside(off), 200);
    const SRectF ring = off->getBorderIcon()->getGeometry().getRect();
    int ringDarkest = 255;
    for (int x = int(ring.left); x < int(ring.left) + 3; ++x) {
        ringDarkest = std::min<int>(ringDarkest, picture.at(unsigned(x), unsigned((ring.top + ring.bottom) * 0.5f)).r);
    }
    EXPECT_LT(ringDarkest, 200); // the border ring at the mark's left edge

    struct Icon {
        SSvgImage* image;
        SRectF rect;
        SColorF color;
        bool operator==(const Icon&) const = default;
    };
    const auto painted = [this](SCheckBox* which) {
        IconRecorder graphics;
        for (SWidget* widget : context().getPaintList()) {
            for (SWidget* up = widget; up != nullptr; up = up->getParent()) {
                if (up == which) {
                    OwnPaint::Run(widget, &graphics);
                    break;
                }
            }
        }
        std::vector<Icon> icons;
        for (size_t i = 0; i < graphics.images.size(); ++i) {
            icons.push_back({graphics.images[i], graphics.rects[i], graphics.colors[i]});
        }
        return icons;
    };
    const SRectF square(0, 0, 13, 13);
    const Icon background{resources->m_CheckBoxBackgroundIcon, square,
                          SColorChart::DeRef(Chart().m_CheckBoxBackgroundIcon)};
    const Icon border{resources->m_CheckBoxBorderIcon, square, SColorChart::DeRef(Chart().m_CheckBoxBorderIcon)};
    const Icon mark{resources->m_CheckBoxForegroundIcon, square, SColorChart::DeRef(Chart().m_CheckBoxCheckedIcon)};
    EXPECT_EQ(painted(on), (std::vector<Icon>{background, border, mark}));
    EXPECT_EQ(painted(off), (std::vector<Icon>{background, border}));
    // The mark sits on the left, centred on the label's height, the label right of it.
    const SRectF markRect = on->getCheckedIcon()->getGeometry().getRect();
    const SRectF labelRect = on->getLabel()->getGeometry().getRect();
    EXPECT_EQ(markRect.left, 10.0f);
    EXPECT_FLOAT_EQ((markRect.top + markRect.bottom) * 0.5f, (labelRect.top + labelRect.bottom) * 0.5f);
    EXPECT_EQ(labelRect.left, markRect.right + 4.0f);
}
