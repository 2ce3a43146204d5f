// Labels in a shown window without a display, drawn with WenQuanYi Micro Hei by the window's update pass:
// where the text lands for its horizontal and vertical alignment, its drop shadow, and how far a shortened
// text reaches. Checked by the extent of the text's colour in the picture, since glyph shapes are the
// font's business.

#include "tests/orvgui/HeadlessWindowTest.h"

#include "orvgui/style/SLabel_Style.h"
#include "orvgui/widget/SLabel.h"

#include <algorithm>
#include <functional>

using namespace Orv;
using TestSupport::Picture;
using TestSupport::Rgba;

namespace {

// The smallest rectangle holding every pixel of `picture` inside `area` for which `match` holds; empty
// (right < left) when there is none.
struct Extent {
    int left = 1 << 20;
    int top = 1 << 20;
    int right = -1;
    int bottom = -1;

    bool empty() const { return right < left; }
    float centerX() const { return (left + right) * 0.5f; }
    float centerY() const { return (top + bottom) * 0.5f; }
};

Extent Find(const Picture& picture, SRect area, const std::function<bool(const Rgba&)>& match) {
    Extent e;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (match(picture.at(static_cast<unsigned>(x), static_cast<unsigned>(y)))) {
                e.left = std::min(e.left, x);
                e.top = std::min(e.top, y);
                e.right = std::max(e.right, x);
                e.bottom = std::max(e.bottom, y);
            }
        }
    }
    return e;
}

bool Reddish(const Rgba& p) {
    return p.r > 150 && p.b < 80 && p.a > 150;
}
bool Bluish(const Rgba& p) {
    return p.b > 150 && p.r < 80 && p.a > 150;
}
bool Inked(const Rgba& p) {
    return p.a > 100;
}

class LabelPaint : public GuiTest::HeadlessWindowTest {
protected:
    void SetUp() override {
        HeadlessWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        useTextFont();
    }

    template <typename Setup> SLabel* label(const char* text, SRectF rect, Setup setup) {
        SLabel::ConstructArgs args = SLabel::MakeConstructArgs();
        args.Text(U8String(text));
        setup(*static_cast<SLabel_Style*>(args.style.get()));
        auto* made = new SLabel();
        made->construct(&args);
        return place(window, made, rect);
    }
};

TEST_F(LabelPaint, TextIsAlignedInItsBoxAndCastsItsShadow) {
    // Top half: right-aligned at the top of a box 190 wide, red with a blue shadow 3 units down and right.
    label("Hi", SRectF(0, 0, 190, 60), [](SLabel_Style& style) {
        style.FontSize(32, true)
            .Color(SColorF(1, 0, 0, 1), true)
            .Shadow(SColorF(0, 0, 1, 1), true)
            .ShadowOffset(SVec2(3, 3), true)
            .TextHAlign(ETextHAlign::Right, true);
    });
    // Bottom half: centred both ways, no shadow.
    label("Hi", SRectF(0, 60, 200, 60), [](SLabel_Style& style) {
        style.FontSize(32, true)
            .Color(SColorF(1, 0, 0, 1), true)
            .TextHAlign(ETextHAlign::Center, true)
            .TextVAlign(ETextVAlign::Center, true);
    });
    const Picture picture = frame("LabelPaint_AlignmentAndShadow");

    const Extent right = Find(picture, SRect(0, 0, 200, 60), Reddish);
    ASSERT_FALSE(right.empty()) << "the text is drawn";
    EXPECT_GT(right.left, 140) << "right-aligned";
    EXPECT_GE(right.right, 180);
    EXPECT_LT(right.right, 190);
    EXPECT_LT(right.top, 20) << "at the top";
    const Extent shadow = Find(picture, SRect(0, 0, 200, 60), Bluish);
    ASSERT_FALSE(shadow.empty()) << "the shadow is drawn";
    EXPECT_NEAR(shadow.right - right.right, 3, 1.5);
    EXPECT_NEAR(shadow.bottom - right.bottom, 3, 1.5);

    const Extent centred = Find(picture, SRect(0, 60, 200, 120), Reddish);
    ASSERT_FALSE(centred.empty());
    EXPECT_NEAR(centred.centerX(), 100.0f, 3.0f);
    EXPECT_NEAR(centred.centerY(), 90.0f, 6.0f);
    EXPECT_TRUE(Find(picture, SRect(0, 60, 200, 120), Bluish).empty()) << "no shadow by default";
}

TEST_F(LabelPaint, AShortenedTextStaysInsideItsBox) {
    const char* text = "Quavertonwick paper strip";
    // Without shortening the text runs past the 80-unit box; with ".." at the end or in the centre it
    // stays inside it.
    label(text, SRectF(10, 5, 80, 30), [](SLabel_Style& style) { style.FontSize(16, true); });
    label(text, SRectF(10, 45, 80, 30),
          [](SLabel_Style& style) { style.FontSize(16, true).TextOverflow(ETextOverflow::Ellipsis, true); });
    label(text, SRectF(10, 85, 80, 30),
          [](SLabel_Style& style) { style.FontSize(16, true).TextOverflow(ETextOverflow::CenterEllipsis, true); });
    const Picture picture = frame("LabelPaint_Shortened");
    const Extent clipped = Find(picture, SRect(0, 0, 200, 40), Inked);
    const Extent end = Find(picture, SRect(0, 40, 200, 80), Inked);
    const Extent centre = Find(picture, SRect(0, 80, 200, 120), Inked);
    ASSERT_FALSE(clipped.empty());
    ASSERT_FALSE(end.empty());
    ASSERT_FALSE(centre.empty());
    EXPECT_GT(clipped.right, 100);
    EXPECT_LT(end.right, 91);
    EXPECT_GT(end.right, 60) << "as much text as fits";
    EXPECT_LT(centre.right, 91);
    EXPECT_GT(centre.right, 60);
    EXPECT_EQ(end.left, clipped.left) << "the start of the text stays";
}

} // namespace
