// Controls in a shown window without a display: a column of borders and a row of fill borders laid out
// and painted by the GUI context's own update pass, read back from the window's main target and checked at
// named pixels.

#include "tests/orvgui/HeadlessWindowTest.h"

#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/widget/SBorder.h"

using namespace Orv;
using TestSupport::Near;
using TestSupport::Picture;
using TestSupport::Rgba;

namespace {

const Rgba Clear{0, 0, 0, 0};
const Rgba Red{255, 0, 0, 255};
const Rgba Green{0, 255, 0, 255};
const Rgba Blue{0, 0, 255, 255};

class ControlsPaint : public GuiTest::HeadlessWindowTest {
protected:
    // A border with a background colour and no visible outline, `height` high when not 0, filling its
    // row by `ratio` when not 0.
    SBorder* panel(SColorF background, float height, float ratio = 0.0f) {
        SBorder::ConstructArgs args = SBorder::MakeConstructArgs();
        auto* style = static_cast<SBorder_Style*>(args.style.get());
        style->Border(SRectF(2), true).BorderColor(SColorF(0, 0, 0, 0), true).BackgroundColor(background, true);
        if (height > 0.0f) {
            style->Height(height, true);
        }
        if (ratio > 0.0f) {
            style->Fill(true, true).FillRatio(ratio, true);
        }
        auto* border = new SBorder();
        border->construct(&args);
        return border;
    }
};

TEST_F(ControlsPaint, AColumnAndARowOfBordersLaidOutAndPaintedByTheWindow) {
    SBorder* top = panel(SColorF(0, 1, 0, 1), 40);
    SBorder* left = panel(SColorF(1, 0, 0, 1), 0, 1);
    SBorder* right = panel(SColorF(0, 0, 1, 1), 0, 3);

    SStackBox::ConstructArgs rowArgs = SHorizontalBox::MakeConstructArgs();
    static_cast<SStackBox_Style*>(rowArgs.style.get())->Height(30, true);
    rowArgs[left];
    rowArgs[right];
    auto* row = new SHorizontalBox();
    row->construct(&rowArgs);

    SStackBox::ConstructArgs columnArgs = SVerticalBox::MakeConstructArgs();
    static_cast<SStackBox_Style*>(columnArgs.style.get())->Padding(SRectF(5), true);
    columnArgs.PushChild(0)[top].PushChild(0)[row];
    auto* column = new SVerticalBox();
    column->construct(&columnArgs);
    place(window, column, SRectF(10, 10, 180, 100));

    context().markDirty(EInvalidFlag::Tree | EInvalidFlag::Layout | EInvalidFlag::Paint);
    SGuiContextProbe::updateWindow(context());
    const Picture picture = readBack("ControlsPaint_ColumnAndRow");

    // The column's content runs from (15, 15) to (185, 105). The top border: (15, 15)-(185, 55), filled
    // inside its 2-unit sides. The row: y 55-85, 170 wide, shared 1 : 3 from x 15: 42.5 and 127.5.
    EXPECT_EQ(top->getGeometry().getAbsolutePosition(), SVec2(15, 15));
    EXPECT_EQ(left->getGeometry().getAbsolutePosition(), SVec2(15, 55));
    EXPECT_EQ(right->getGeometry().getAbsolutePosition(), SVec2(57.5f, 55));
    EXPECT_EQ(right->getGeometry().getSize(), SVec2(127.5f, 30));
    const struct {
        unsigned x, y;
        Rgba expected;
    } probes[] = {
        {18, 18, Green}, {181, 51, Green}, {100, 35, Green}, {16, 35, Clear},  {100, 16, Clear}, {20, 70, Red},
        {54, 70, Red},   {61, 70, Blue},   {181, 70, Blue},  {100, 56, Clear}, {100, 95, Clear}, {5, 5, Clear},
    };
    for (const auto& p : probes) {
        EXPECT_TRUE(Near(picture.at(p.x, p.y), p.expected, 2))
            << "at (" << p.x << ", " << p.y << "): " << picture.at(p.x, p.y) << ", expected " << p.expected;
    }
}

} // namespace
