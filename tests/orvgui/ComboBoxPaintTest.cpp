// A combo box painted at its own height and in a taller slot, in a shown window without a display: the chosen
// option's label sits centred between the top and bottom of the box.

#include "tests/orvgui/HeadlessWindowTest.h"

#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SLabel.h"

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace Orv;
using TestSupport::Picture;
using TestSupport::Rgba;

namespace {

class ComboBoxPaint : public GuiTest::HeadlessWindowTest {};

int Difference(const Rgba& a, const Rgba& b) {
    return std::abs(int(a.r) - int(b.r)) + std::abs(int(a.g) - int(b.g)) + std::abs(int(a.b) - int(b.b));
}

TEST_F(ComboBoxPaint, TheLabelIsCentredVertically) {
    if (!useTextFont()) {
        return;
    }
    SComboBox::ConstructArgs args = SComboBox::MakeConstructArgs();
    args.m_options.append(SComboBoxOption(U8String("Normal"), U8String("1"), true));
    args.m_options.append(SComboBoxOption(U8String("Other"), U8String("2"), false));
    auto* box = new SComboBox();
    box->construct(&args);
    place(window, box, SRectF(10, 10, 140, 0));
    frame("ComboBoxPaint_Measure");
    const SVec2 desired = box->getDesiredSize();
    ASSERT_GT(desired.y, 10.0f);
    // At its own height and in a taller slot (a row of taller controls stretches it).
    for (const float extra : {0.0f, 10.0f}) {
        const float height = desired.y + extra;
        box->setSize(SVec2(140, height));
        const Picture picture = frame("ComboBoxPaint_Label" + std::to_string(int(extra)));

        // The ink of the label: pixels of the label's columns that differ from the box's background, taken
        // just inside the box's left padding.
        SLabel* label = box->getText();
        ASSERT_NE(label, nullptr);
        const SVec2 labelAt = label->getGeometry().getAbsolutePosition();
        const SVec2 labelSize = label->getGeometry().getSize();
        const unsigned top = 10;
        const unsigned bottom = 10 + unsigned(height); // one past the last row of the box
        const Rgba background = picture.at(12, top + unsigned(height / 2));
        int inkTop = -1;
        int inkBottom = -1;
        for (unsigned y = top; y < bottom; ++y) {
            for (unsigned x = unsigned(labelAt.x); x < unsigned(labelAt.x + labelSize.x); ++x) {
                if (Difference(picture.at(x, y), background) > 96) {
                    inkTop = inkTop < 0 ? int(y) : inkTop;
                    inkBottom = int(y);
                    break;
                }
            }
        }
        ASSERT_GE(inkTop, 0) << "no label ink found";
        // Capitals and lower-case letters without descenders: the ink's margins above and below match
        // within a pixel and a half (the baseline is on whole pixels).
        const float above = float(inkTop - int(top));
        const float below = float(int(bottom) - 1 - inkBottom);
        EXPECT_NEAR(above, below, 1.5f) << "ink rows " << inkTop << " to " << inkBottom << " in a box from " << top
                                        << " to " << bottom - 1;
    }
}

} // namespace
