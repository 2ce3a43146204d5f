// The radio box: its style's circular icons, the click rule (checks the clicked box and silently unchecks
// its radio siblings; a click on the checked box does nothing), groups by parent, check boxes among them
// left alone, setChecked from code touching one box, random click sequences that always leave exactly one
// box of each clicked group checked, and clicks through a shown window.

#include "tests/orvgui/CheckBoxTestSupport.h"

#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvgui/controls/SRadioBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/style/SRadioBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"

#include <random>
#include <string>
#include <vector>

using namespace Orv;
using CheckBoxTest::Calls;
using CheckBoxTest::FixedArgs;

namespace {

// A radio box whose click the test can send without a pointer.
class TestRadio : public SRadioBox {
public:
    void click() { onClick(); }
    int checkedHooks = 0;

protected:
    void onChecked(bool checked) override {
        EXPECT_TRUE(checked);
        ++checkedHooks;
    }
};

class TestCheck : public SCheckBox {
public:
    void click() { onClick(); }
};

class RadioGroups : public GuiTest::GuiEnvironment {
protected:
    void SetUp() override {
        GuiEnvironment::SetUp();
        resources = std::make_unique<SEmbeddedResources>();
    }
    void TearDown() override {
        for (SWidget* parent : parents) {
            parent->destroyAll(true);
        }
        application().cleanDeprecatedWidgets();
        resources.reset();
        GuiEnvironment::TearDown();
    }

    SWidget* parent() {
        auto* made = new SWidget();
        GuiTest::Construct(made);
        parents.push_back(made);
        return made;
    }
    TestRadio* radio(SWidget* under, Calls* calls, bool checked = false) {
        SRadioBox::ConstructArgs args = SRadioBox::MakeConstructArgs();
        args.Checked(checked);
        if (calls != nullptr) {
            args.CheckedEvent(calls->delegate());
        }
        auto* made = new TestRadio();
        made->construct(&args);
        if (under != nullptr) {
            under->addWidget(made);
        }
        return made;
    }

    std::unique_ptr<SEmbeddedResources> resources;
    std::vector<SWidget*> parents;
};

} // namespace

TEST_F(RadioGroups, StyleAndDefaults) {
    SClass* record = SClassFactory::GetClass("SRadioBox");
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->getParent()->getName(), "SCheckBox");
    SClass* styleRecord = SClassFactory::GetClass("SRadioBox_Style");
    ASSERT_NE(styleRecord, nullptr);
    EXPECT_STREQ(styleRecord->getParent()->getName(), "SCheckBox_Style");
    EXPECT_EQ(styleRecord->getDeclaredFields().size(), 0);

    SRadioBox_Style style;
    EXPECT_EQ(style.getBackgroundIcon(), resources->m_RadioBoxIcon);
    EXPECT_EQ(style.getBorderIcon(), resources->m_RadioBoxBorderIcon);
    EXPECT_EQ(style.getCheckedIcon(), resources->m_RadioBoxCheckedIcon);
    for (const char* field : {"m_BackgroundIcon", "m_BorderIcon", "m_CheckedIcon"}) {
        const SStyle::ModifiedInfoReply mark = style.isPropertyModified(field, false);
        EXPECT_TRUE(mark.found) << field;
        EXPECT_FALSE(mark.modified) << field;
    }

    TestRadio* made = radio(nullptr, nullptr);
    EXPECT_FALSE(made->isChecked());
    EXPECT_EQ(made->getLabel()->getText(), U8String("CheckBox"));
    EXPECT_EQ(made->getBackgroundIcon()->getStyle()->getSvg(), resources->m_RadioBoxIcon);
    EXPECT_EQ(made->getBorderIcon()->getStyle()->getSvg(), resources->m_RadioBoxBorderIcon);
    EXPECT_EQ(made->getCheckedIcon()->getStyle()->getSvg(), resources->m_RadioBoxCheckedIcon);
    EXPECT_EQ(made->getCheckedIcon()->getStyle()->getVisibility(), EVisibility::Hidden);
    // Created by name, a radio box carries its own style class.
    auto* byName = dynamic_cast<SRadioBox*>(record->newInstance());
    ASSERT_NE(byName, nullptr);
    SAbstractConstructArgs* args = byName->newConstructArgs();
    byName->construct(args);
    delete args;
    EXPECT_STREQ(byName->getStyleRaw()->getClass()->getName(), "SRadioBox_Style");
    byName->destroyAll(true);

    // A radio box without a parent is checked by a click and nothing else happens.
    made->click();
    EXPECT_TRUE(made->isChecked());
    EXPECT_EQ(made->checkedHooks, 1);
    made->destroyAll(true);
}

TEST_F(RadioGroups, AClickChecksOneAndSilentlyUnchecksItsSiblings) {
    SWidget* group = parent();
    Calls first, second, third, plain;
    TestRadio* a = radio(group, &first, true);
    TestRadio* b = radio(group, &second);
    // A check box among the radio boxes is not part of the group.
    SCheckBox::ConstructArgs checkArgs = SCheckBox::MakeConstructArgs();
    checkArgs.Checked(true).CheckedEvent(plain.delegate());
    auto* check = new TestCheck();
    check->construct(&checkArgs);
    group->addWidget(check);
    TestRadio* c = radio(group, &third);

    c->click();
    EXPECT_FALSE(a->isChecked());
    EXPECT_FALSE(b->isChecked());
    EXPECT_TRUE(c->isChecked());
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(a->getCheckedIcon()->getStyle()->getVisibility(), EVisibility::Hidden);
    EXPECT_EQ(c->getCheckedIcon()->getStyle()->getVisibility(), EVisibility::Visible);
    EXPECT_TRUE(first.values.empty()); // unchecked silently
    EXPECT_TRUE(second.values.empty());
    EXPECT_EQ(third.values, (std::vector<bool>{true}));
    EXPECT_EQ(a->checkedHooks, 0);
    EXPECT_EQ(c->checkedHooks, 1);

    // The checked box again: nothing at all.
    c->click();
    EXPECT_TRUE(c->isChecked());
    EXPECT_EQ(third.values, (std::vector<bool>{true}));
    EXPECT_EQ(c->checkedHooks, 1);

    // The check box toggles on its own and leaves the radios alone.
    check->click();
    EXPECT_FALSE(check->isChecked());
    EXPECT_TRUE(c->isChecked());
    EXPECT_EQ(plain.values, (std::vector<bool>{false}));

    // Code may check several boxes or none; only that box changes, and silently.
    a->setChecked(true);
    EXPECT_TRUE(a->isChecked());
    EXPECT_TRUE(c->isChecked());
    a->setChecked(false);
    c->setChecked(false);
    EXPECT_TRUE(first.values.empty());
    EXPECT_EQ(third.values, (std::vector<bool>{true}));
}

TEST_F(RadioGroups, GroupsUnderDifferentParentsDoNotMeet) {
    SWidget* left = parent();
    SWidget* right = parent();
    TestRadio* l1 = radio(left, nullptr, true);
    TestRadio* l2 = radio(left, nullptr);
    TestRadio* r1 = radio(right, nullptr, true);
    TestRadio* r2 = radio(right, nullptr);
    l2->click();
    EXPECT_FALSE(l1->isChecked());
    EXPECT_TRUE(l2->isChecked());
    EXPECT_TRUE(r1->isChecked());
    EXPECT_FALSE(r2->isChecked());
    r2->click();
    EXPECT_TRUE(l2->isChecked());
    EXPECT_FALSE(r1->isChecked());
}

// Random click sequences over two groups: after every click exactly one box of each group that was
// clicked at least once is checked (the last clicked one), and the delegates ran once per click on an
// unchecked box, always with true.
TEST_F(RadioGroups, RandomClickSequencesKeepExactlyOneChecked) {
    constexpr int kGroupSizes[] = {5, 3};
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        std::vector<std::vector<TestRadio*>> groups;
        std::vector<std::vector<Calls>> calls;
        calls.resize(2);
        for (int g = 0; g < 2; ++g) {
            calls[unsigned(g)].resize(unsigned(kGroupSizes[g]));
        }
        for (int g = 0; g < 2; ++g) {
            SWidget* under = parent();
            groups.emplace_back();
            for (int i = 0; i < kGroupSizes[g]; ++i) {
                groups.back().push_back(radio(under, &calls[unsigned(g)][unsigned(i)]));
            }
        }
        std::vector<int> lastClicked = {-1, -1};
        std::vector<std::vector<int>> expectedCalls = {std::vector<int>(5, 0), std::vector<int>(3, 0)};
        for (int step = 0; step < 60; ++step) {
            const unsigned g = random() % 2;
            const unsigned i = random() % unsigned(kGroupSizes[g]);
            if (lastClicked[g] != int(i)) {
                ++expectedCalls[g][i];
            }
            groups[g][i]->click();
            lastClicked[g] = int(i);
            for (unsigned k = 0; k < 2; ++k) {
                int checked = 0;
                for (unsigned j = 0; j < groups[k].size(); ++j) {
                    checked += groups[k][j]->isChecked() ? 1 : 0;
                    EXPECT_EQ(groups[k][j]->isChecked(), int(j) == lastClicked[k]);
                    EXPECT_EQ(groups[k][j]->getCheckedIcon()->getStyle()->getVisibility(),
                              int(j) == lastClicked[k] ? EVisibility::Visible : EVisibility::Hidden);
                }
                ASSERT_EQ(checked, lastClicked[k] >= 0 ? 1 : 0) << "group " << k << " after step " << step;
            }
        }
        for (unsigned k = 0; k < 2; ++k) {
            for (unsigned j = 0; j < groups[k].size(); ++j) {
                EXPECT_EQ(calls[k][j].values, std::vector<bool>(unsigned(expectedCalls[k][j]), true));
            }
        }
    }
}

class RadioBox : public CheckBoxTest::Fixture {};

// Clicks through the window: the text of one radio box, then the mark of another; a right click changes
// nothing. The picture shows the circular marks.
TEST_F(RadioBox, ClicksThroughTheWindow) {
    Calls first, second;
    auto* a = add<SRadioBox>(window, FixedArgs(SRadioBox::MakeConstructArgs().CheckedEvent(first.delegate())),
                             SRectF(10, 10, 100, 20));
    auto* b = add<SRadioBox>(window, FixedArgs(SRadioBox::MakeConstructArgs().CheckedEvent(second.delegate())),
                             SRectF(10, 40, 100, 20));
    frame();
    click(a->getLabel());
    EXPECT_TRUE(a->isChecked());
    EXPECT_EQ(first.values, (std::vector<bool>{true}));
    click(b->getCheckedIcon());
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(b->isChecked());
    EXPECT_EQ(first.values, (std::vector<bool>{true}));
    EXPECT_EQ(second.values, (std::vector<bool>{true}));
    const SRectF r = a->getCheckedIcon()->getGeometry().getRect();
    click((r.left + r.right) * 0.5f, (r.top + r.bottom) * 0.5f, EMouseButton::Right);
    EXPECT_FALSE(a->isChecked());
    moveTo(180, 110);
    frame();
    const TestSupport::Picture picture = readBack("RadioBoxTest_Group");
    // The dot in the middle of the checked circle only.
    const auto middle = [&picture](const SRadioBox* which) {
        const SRectF r = which->getCheckedIcon()->getGeometry().getRect();
        return picture.at(unsigned((r.left + r.right) * 0.5f), unsigned((r.top + r.bottom) * 0.5f));
    };
    EXPECT_LT(middle(b).r, 120) << middle(b);
    EXPECT_GT(middle(a).r, 200) << middle(a);
}
