// Text edits in a shown window without a display, drawn with WenQuanYi Micro Hei by the window's update
// pass: the frame and text of a framed edit, the selection highlight only while the edit has the focus, the
// caret line, the hint in its colour, and text longer than the edit cut at its bounds. Checked by where
// colours land in the picture, since glyph shapes are the font's business.

#include "tests/orvgui/HeadlessWindowTest.h"

#include "orvapp/richtext/STextEditBlock.h"
#include "orvgui/controls/STextEdit.h"
#include "orvgui/style/STextEdit_Style.h"

#include <algorithm>
#include <functional>

using namespace Orv;
using TestSupport::Picture;
using TestSupport::Rgba;

namespace {

// How many pixels of `area` (left, top, right, bottom) match.
int Count(const Picture& picture, SRect area, const std::function<bool(const Rgba&)>& match) {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            count += match(picture.at(static_cast<unsigned>(x), static_cast<unsigned>(y))) ? 1 : 0;
        }
    }
    return count;
}

bool Reddish(const Rgba& p) {
    return p.r > 150 && p.g < 90 && p.b < 90;
}
// The chart's selection colour (0, 0.58, 1) at half alpha over white.
bool SelectionBlue(const Rgba& p) {
    return p.r < 150 && p.r > 100 && p.g > 180 && p.b > 240;
}
bool Dark(const Rgba& p) {
    return p.r < 90 && p.g < 90 && p.b < 90;
}
bool Grey(const Rgba& p) {
    return p.r > 90 && p.r < 200 && std::abs(p.r - p.g) < 8 && std::abs(p.g - p.b) < 8;
}

class TextEditPaint : public GuiTest::HeadlessWindowTest {
protected:
    void SetUp() override {
        HeadlessWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        useTextFont();
    }

    STextEdit* edit(const char* text, SRectF rect, const char* hint = "") {
        STextEdit::ConstructArgs args = STextEdit::MakeConstructArgs();
        args.m_text = U8String(text);
        args.m_hint_text = U8String(hint);
        static_cast<STextEdit_Style*>(args.style.get())->Color(SColorF(1, 0, 0, 1), true).FontSize(14, true);
        auto* made = new STextEdit();
        made->construct(&args);
        return place(window, made, rect);
    }
};

TEST_F(TextEditPaint, TheSelectionShowsOnlyWhileTheEditHasTheFocus) {
    STextEdit* selected = edit("select 选择", SRectF(10, 10, 180, 28));
    STextEdit* caret = edit("", SRectF(10, 50, 180, 28));
    STextEdit* hinted = edit("", SRectF(10, 85, 180, 28), "提示 hint");
    selected->focus(true);
    selected->getEditBlock()->selectAll();
    Picture focused = frame("TextEditPaint_Selection");
    const SRect first(11, 11, 189, 37);
    EXPECT_GT(Count(focused, first, Reddish), 10) << "the text in its colour";
    EXPECT_GT(Count(focused, first, SelectionBlue), 200) << "the selection behind it";
    EXPECT_EQ(Count(focused, SRect(120, 11, 189, 37), SelectionBlue), 0) << "the highlight ends with the text";
    EXPECT_GT(Count(focused, SRect(0, 85, 200, 115), Grey), 10) << "the hint";
    EXPECT_EQ(Count(focused, SRect(0, 85, 200, 115), Reddish), 0) << "in the hint colour, not the text's";

    caret->focus(true);
    Picture other = frame("TextEditPaint_Caret");
    EXPECT_EQ(Count(other, first, SelectionBlue), 0) << "no highlight without the focus";
    EXPECT_GT(Count(other, first, Reddish), 10);
    // The caret: a dark line at the left padding of the empty edit, as tall as a line of text.
    const int caretPixels = Count(other, SRect(13, 51, 16, 77), Dark);
    EXPECT_GE(caretPixels, 12);
    EXPECT_EQ(Count(other, SRect(20, 51, 189, 77), Dark), 0) << "nothing else dark in the empty edit";
    (void)hinted;
}

TEST_F(TextEditPaint, TextLongerThanTheEditIsCutAtItsBounds) {
    STextEdit* longer = edit("a long line of text that runs far past the edit", SRectF(10, 10, 100, 28));
    (void)longer;
    Picture picture = frame("TextEditPaint_Clipped");
    EXPECT_GT(Count(picture, SRect(11, 11, 109, 37), Reddish), 20);
    EXPECT_EQ(Count(picture, SRect(111, 0, 200, 60), Reddish), 0) << "nothing drawn beyond the edit";
}

} // namespace
