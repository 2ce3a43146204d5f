// A text edit that scrolls an associated scroll box instead of its own content, in a shown window without a
// display driven through its GUI context: the box follows the caret as text is typed, a wheel step moves it
// once whether or not a press on the edit holds the pointer, resetScroll brings both back, and the box's focus
// counts as the edit's. Glyph measures are fixed (Latin 6 pixels wide, lines 11 high).

#include "tests/orvgui/HeadlessWindowTest.h"
#include "tests/support/FixedGlyphSource.h"

#include "orvapp/richtext/STextEditBlock.h"
#include "orvapp/richtext/STextLayouter.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/STextEditBox.h"
#include "orvgui/style/SScrollBox_Style.h"
#include "orvgui/style/STextEditBox_Style.h"

#include <string>

using namespace Orv;

namespace {

class TextEditScroll : public GuiTest::HeadlessWindowTest {
protected:
    // A scroll box at (10, 10), 120 x 44, holding a wrapping multi-line edit that scrolls it.
    void build(const char* text) {
        SScrollBox::ConstructArgs boxArgs = SScrollBox::MakeConstructArgs();
        box = new SScrollBox();
        box->construct(&boxArgs);
        place(window, box, SRectF(10.0f, 10.0f, 120.0f, 44.0f));

        STextEditBox::ConstructArgs args = STextEditBox::MakeConstructArgs();
        args.m_text = U8String(text);
        static_cast<STextEditBox_Style*>(args.style.get())->MultiLine(true, true).AutoWarp(true, true);
        edit = new STextEditBox();
        edit->construct(&args);
        edit->getEditBlock()->getLayouter()->setGlyphSource(&glyphs);
        box->addWidget(edit);
        edit->setRelevancyScrollBox(box);
        frames(3);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            context().onTick(1.0f / 60.0f);
        }
    }
    void type(const std::u16string& text) {
        for (const char16_t unit : text) {
            context().onKeyChar(unit, false);
            frames(1);
        }
    }
    void moveTo(SVec2 at) {
        context().onMouseMove(at);
        frames(2);
    }

    TestSupport::FixedGlyphSource glyphs;
    SScrollBox* box = nullptr;
    STextEditBox* edit = nullptr;
};

TEST_F(TextEditScroll, TheScrollBoxFollowsTheCaretAsLinesAreTyped) {
    build("");
    edit->focus(true);
    ASSERT_TRUE(edit->hasFocused());
    type(u"1\r2\r3\r4\r5\r6\r7");
    frames(30); // the glide of the scroll box is not involved: the edit moves it at once
    EXPECT_EQ(edit->getText(), U8String("1\n2\n3\n4\n5\n6\n7"));
    const SVec2 overflow = box->getOverflowSize();
    ASSERT_GT(overflow.y, 20.0f) << "seven lines of 11 in 44";
    EXPECT_FLOAT_EQ(box->getScrollPosition().y, overflow.y) << "the caret on the last line is in view";

    edit->resetScroll();
    frames(2);
    EXPECT_EQ(box->getScrollPosition(), SVec2(0.0f, 0.0f));
}

TEST_F(TextEditScroll, AWheelStepMovesTheBoxOnceWithOrWithoutAPressOnTheEdit) {
    build("1\n2\n3\n4\n5\n6\n7\n8\n9");
    const SVec2 over(40.0f, 20.0f);
    context().onMouseEnter(over);
    moveTo(over);
    context().onMouseWheel(-1.0f, over);
    frames(120);
    const float one = box->getScrollPosition().y;
    EXPECT_FLOAT_EQ(one, 50.0f) << "the wheel reaches the box as the edit's ancestor";

    // A press held on the edit captures the pointer: the edit hands the wheel on, once.
    context().onMouseDown(EMouseButton::Left, over);
    frames(2);
    context().onMouseWheel(1.0f, over);
    frames(120);
    EXPECT_FLOAT_EQ(box->getScrollPosition().y, 0.0f);
    context().onMouseUp(EMouseButton::Left, over);
    frames(2);
}

TEST_F(TextEditScroll, TheBoxsFocusCountsAsTheEdits) {
    build("text");
    EXPECT_FALSE(edit->isEditFocused());
    box->focus(true);
    EXPECT_TRUE(edit->isEditFocused()) << "the scroll box holds the focus";
    application().setFocus(nullptr, false);
    EXPECT_FALSE(edit->isEditFocused());

    // A widget attached for focus counts as well.
    SArray<SControlWidget*> attached;
    attached.append(box);
    edit->setRelevancyScrollBox(nullptr);
    edit->setAttachFocusWidgets(attached);
    box->focus(true);
    EXPECT_TRUE(edit->isEditFocused());
    edit->setAttachFocusWidgets(SArray<SControlWidget*>());
    EXPECT_FALSE(edit->isEditFocused());
}

} // namespace
