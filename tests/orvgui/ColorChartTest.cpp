// The colour chart: the 68 default entries with their names (as spelled, "Silder" included) and colours in
// identifier order, references and their resolution, writing through names and references, and what a
// reference without an entry gives.

#include "tests/orvgui/GuiTestEnvironment.h"

#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SWidget_Style.h"
#include "tests/support/TestFiles.h"

#include <gmock/gmock.h>

#include <cfloat>

using namespace Orv;
using testing::HasSubstr;
using TestSupport::CapturedLog;

namespace {

// One default chart entry: its dotted name as spelled and the RGBA components a fresh chart is
// expected to resolve that name to.
struct Entry {
    const char* name;
    float r, g, b, a;
};

// The default entries in identifier order. The loop below expects the reference of row i to carry
// base + i, so inserting, removing or reordering a row shifts the expected reference of every
// later row.
const Entry kDefaults[] = {
    {"Text", 0.2f, 0.2f, 0.2f, 1.0f},
    {"SecondaryText", 0.5f, 0.5f, 0.5f, 1.0f},
    {"Icon", 0.3f, 0.3f, 0.3f, 1.0f},
    {"Window.Background", 0.97f, 0.97f, 0.97f, 1.0f},
    {"Window.Border", 0.8f, 0.8f, 0.8f, 1.0f},
    {"Window.Shadow", 0.0f, 0.0f, 0.0f, 0.5f},
    {"Window.ActiveTitle", 0.0f, 0.0f, 0.0f, 0.04f},
    {"Window.ButtonHover", 0.0f, 0.0f, 0.0f, 0.05f},
    {"Window.ButtonPress", 0.0f, 0.0f, 0.0f, 0.1f},
    {"Window.CloseButtonHover", 1.0f, 0.0f, 0.0f, 0.3f},
    {"Window.CloseButtonPress", 1.0f, 0.0f, 0.0f, 0.4f},
    {"ToolTip.Background", 0.97f, 0.97f, 0.97f, 1.0f},
    {"ToolTip.Border", 0.8f, 0.8f, 0.8f, 1.0f},
    {"Border.Background", 0.0f, 0.0f, 0.0f, 0.0f},
    {"Border.Border", 0.0f, 0.0f, 0.0f, 1.0f},
    {"Button.Background", 0.9f, 0.9f, 0.9f, 1.0f},
    {"Button.HoverBackground", 1.0f, 1.0f, 1.0f, 1.0f},
    {"Button.PressBackground", 0.85f, 0.85f, 0.85f, 1.0f},
    {"Button.Border", 0.0f, 0.0f, 0.0f, 0.0f},
    {"Button.HoverBorder", 0.7f, 0.7f, 0.7f, 1.0f},
    {"Button.PressBorder", 0.55f, 0.55f, 0.55f, 1.0f},
    {"ComboBox.Background", 0.9f, 0.9f, 0.9f, 1.0f},
    {"ComboBox.HoverBackground", 1.0f, 1.0f, 1.0f, 1.0f},
    {"ComboBox.Border", 0.0f, 0.0f, 0.0f, 0.0f},
    {"ComboBox.HoverBorder", 0.7f, 0.7f, 0.7f, 1.0f},
    {"ComboBox.MenuBackground", 1.0f, 1.0f, 1.0f, 1.0f},
    {"ComboBox.MenuBorder", 0.68f, 0.68f, 0.68f, 1.0f},
    {"ComboBox.Option", 0.0f, 0.0f, 0.0f, 0.0f},
    {"ComboBox.HoverOption", 0.0f, 0.0f, 0.0f, 0.05f},
    {"ComboBox.PressOption", 0.0f, 0.0f, 0.0f, 0.1f},
    {"ComboBox.SelectedOption", 0.0f, 0.0f, 0.0f, 0.15f},
    {"Silder.Handle", 0.97f, 0.97f, 0.97f, 1.0f},
    {"Silder.HoverHandle", 1.0f, 1.0f, 1.0f, 1.0f},
    {"Silder.HandleBorder", 0.6f, 0.6f, 0.6f, 1.0f},
    {"Silder.HoverHandleBorder", 0.68f, 0.68f, 0.68f, 1.0f},
    {"Silder.Line", 0.9f, 0.9f, 0.9f, 1.0f},
    {"Silder.LineFill", 0.85f, 0.85f, 0.85f, 1.0f},
    {"MenuBar.Background", 1.0f, 1.0f, 1.0f, 1.0f},
    {"MenuBar.HoverButton", 0.0f, 0.0f, 0.0f, 0.05f},
    {"MenuBar.PressButton", 0.0f, 0.0f, 0.0f, 0.1f},
    {"MenuWindow.Background", 1.0f, 1.0f, 1.0f, 1.0f},
    {"MenuWindow.Border", 0.8f, 0.8f, 0.8f, 1.0f},
    {"MenuWindow.DividingLine", 0.8f, 0.8f, 0.8f, 1.0f},
    {"MenuWindow.Shadow", 0.0f, 0.0f, 0.0f, 0.5f},
    {"MenuWindow.Button", 0.0f, 0.0f, 0.0f, 0.0f},
    {"MenuWindow.HoverButton", 0.0f, 0.0f, 0.0f, 0.05f},
    {"MenuWindow.PressButton", 0.0f, 0.0f, 0.0f, 0.1f},
    {"CheckBox.BackgroundIcon", 1.0f, 1.0f, 1.0f, 1.0f},
    {"CheckBox.HoverBackgroundIcon", 1.0f, 1.0f, 1.0f, 1.0f},
    {"CheckBox.PressBackgroundIcon", 0.9f, 0.9f, 0.9f, 1.0f},
    {"CheckBox.BorderIcon", 0.5f, 0.5f, 0.5f, 1.0f},
    {"CheckBox.HoverBorderIcon", 0.2f, 0.2f, 0.2f, 1.0f},
    {"CheckBox.CheckedIcon", 0.3f, 0.3f, 0.3f, 1.0f},
    {"TextEdit.Caret", 0.0f, 0.0f, 0.0f, 1.0f},
    {"TextEdit.Background", 1.0f, 1.0f, 1.0f, 1.0f},
    {"TextEdit.Border", 0.9f, 0.9f, 0.9f, 1.0f},
    {"TextEdit.ActiveBorder", 0.75f, 0.75f, 0.75f, 1.0f},
    {"TextEdit.Selected", 0.0f, 0.58f, 1.0f, 0.5f},
    {"TextEdit.HintText", 0.5f, 0.5f, 0.5f, 1.0f},
    {"SpinBox.Background", 1.0f, 1.0f, 1.0f, 1.0f},
    {"SpinBox.Border", 0.9f, 0.9f, 0.9f, 1.0f},
    {"SpinBox.Button", 0.9f, 0.9f, 0.9f, 1.0f},
    {"SpinBox.HoverButton", 0.95f, 0.95f, 0.95f, 1.0f},
    {"SpinBox.PressButton", 0.85f, 0.85f, 0.85f, 1.0f},
    {"ScrollBar.Background", 1.0f, 1.0f, 1.0f, 0.15f},
    {"ScrollBar.Handle", 0.0f, 0.0f, 0.0f, 0.2f},
    {"ScrollBar.HoverHandle", 0.0f, 0.0f, 0.0f, 0.3f},
    {"ScrollBar.PressHandle", 0.0f, 0.0f, 0.0f, 0.4f},
};

class ColorChart : public GuiTest::GuiEnvironment {};

TEST_F(ColorChart, HoldsTheDefaultEntriesInIdentifierOrder) {
    SColorChart chart;
    SColorChart::SetInUse(&chart);
    // The first entry's reference fixes the base. Each reference is a colour whose r holds base
    // plus the entry's index, with g and b zero and alpha FLT_MIN. For example,
    // "Window.Background" is the fourth row, so it is expected at r = base + 3.
    const SColorF first = chart.getColorRefFromName("Text");
    ASSERT_TRUE(SColorChart::IsReference(first));
    EXPECT_EQ(first, chart.m_Text);
    const float base = first.r;
    int index = 0;
    for (const Entry& entry : kDefaults) {
        const SColorF reference = chart.getColorRefFromName(entry.name);
        EXPECT_EQ(reference, SColorF(base + static_cast<float>(index), 0.0f, 0.0f, FLT_MIN)) << entry.name;
        EXPECT_EQ(chart.getColorFromName(entry.name), SColorF(entry.r, entry.g, entry.b, entry.a)) << entry.name;
        ++index;
    }
    EXPECT_EQ(index, 68);
    // The members hold the same references (a few, across the table).
    EXPECT_EQ(chart.m_SilderHoverHandleBorder, chart.getColorRefFromName("Silder.HoverHandleBorder"));
    EXPECT_EQ(chart.m_WindowActiveTitle, chart.getColorRefFromName("Window.ActiveTitle"));
    EXPECT_EQ(chart.m_ScrollBarPressHandle, chart.getColorRefFromName("ScrollBar.PressHandle"));
    EXPECT_EQ(chart.m_DisabledContrast, 0.1f);
    EXPECT_EQ(chart.m_DisabledSaturation, 0.0f);

    // An existing name keeps its colour; a new one numbers after every entry made so far.
    EXPECT_EQ(chart.registerColor("Text", SColorF::Red), chart.m_Text);
    EXPECT_EQ(SColorChart::DeRef(chart.m_Text), SColorF(0.2f, 0.2f, 0.2f, 1.0f));
    // A new name is numbered after every entry made so far, here r = base + 68, and it resolves to
    // the colour it was registered with.
    const SColorF added = chart.registerColor("Piano.Key", SColorF::Blue);
    EXPECT_EQ(added.r, base + 68.0f);
    EXPECT_EQ(SColorChart::DeRef(added), SColorF::Blue);
    SColorChart::SetInUse(&GuiTest::Chart());
}

TEST_F(ColorChart, ChangesReachEveryHolderOfAReference) {
    SColorChart& chart = GuiTest::Chart();
    SWidget_Style style;
    // The style stores the chart reference, not the resolved colour, so a later setColor on the
    // chart shows through the style without touching the style.
    style.OverlayColor(chart.m_ButtonBorder, true);
    chart.setColor("Button.Border", SColorF::Red);
    EXPECT_EQ(SColorChart::DeRef(chart.m_ButtonBorder), SColorF::Red);
    EXPECT_EQ(SColorChart::DeRef(style.getOverlayColor()), SColorF::Red) << "styles hold the reference";
    // setColor also takes the reference itself. Writing by reference and then reading by name
    // shows that both paths reach the same entry.
    SColorF reference = chart.m_ButtonBorder;
    chart.setColor(reference, SColorF::Green);
    EXPECT_EQ(chart.getColorFromName("Button.Border"), SColorF::Green);
    // Puts Button.Border back to its default of transparent black, so the shared chart is left as
    // the next test expects it.
    chart.setColor("Button.Border", SColorF(0.0f, 0.0f, 0.0f, 0.0f));

    // Name lookup is case-sensitive: "text" does not match "Text" and yields NullColor.
    EXPECT_EQ(chart.getColorRefFromName("text"), SColorChart::NullColor) << "names keep their letter case";
    SColorF plain(0.1f, 0.2f, 0.3f, 1.0f);
    // DeRef of a colour that is not a reference returns the very object passed in, which is
    // checked by address.
    EXPECT_EQ(&SColorChart::DeRef(plain), &plain) << "a plain colour is itself";
}

TEST_F(ColorChart, NamesAndReferencesWithoutAnEntryGiveTheNullColourAndChangeNothing) {
    SColorChart& chart = GuiTest::Chart();
    // CapturedLog returns the log text produced while the lambda runs, so the test can assert that
    // these lookups write nothing.
    std::string log = CapturedLog([&] {
        EXPECT_EQ(chart.getColorRefFromName("No.Such.Entry"), SColorChart::NullColor);
        EXPECT_EQ(chart.getColorFromName("No.Such.Entry"), SColorChart::NullColor);
        SColorF null = SColorChart::NullColor;
        EXPECT_EQ(SColorChart::DeRef(null), SColorChart::NullColor);
    });
    EXPECT_EQ(log, "") << "looking up a missing name or NullColor is silent";

    // This colour has the shape of a reference (alpha FLT_MIN), but index 1000 has no entry. DeRef
    // logs that ID and returns a colour equal to NullColor.
    SColorF missing(1000.0f, 0.0f, 0.0f, FLT_MIN);
    log = CapturedLog([&] {
        // The result is a copy: writing through it changes neither NullColor nor later results.
        SColorF& resolved = SColorChart::DeRef(missing);
        EXPECT_EQ(resolved, SColorChart::NullColor);
        resolved = SColorF::Red;
    });
    EXPECT_THAT(log, HasSubstr("SColorChart::DeRef Color Not Found! ID: 1000"));
    EXPECT_EQ(SColorChart::NullColor, SColorF(FLT_MIN, FLT_MIN, FLT_MIN, FLT_MIN));
    SColorF null = SColorChart::NullColor;
    EXPECT_EQ(SColorChart::DeRef(null), SColorChart::NullColor);
    // A name lookup behaves the same way: the returned reference can be written, but the next
    // lookup does not see the write.
    SColorF& fromName = chart.getColorFromName("No.Such.Entry");
    fromName = SColorF::Blue;
    EXPECT_EQ(chart.getColorFromName("No.Such.Entry"), SColorChart::NullColor);

    // Writing to what has no entry changes nothing.
    chart.setColor("No.Such.Entry", SColorF::Red);
    SColorF nullReference = SColorChart::NullColor;
    chart.setColor(nullReference, SColorF::Red);
    chart.setColor(missing, SColorF::Red);
    SColorF plain = SColorF::White;
    chart.setColor(plain, SColorF::Red);
    EXPECT_EQ(SColorChart::NullColor, SColorF(FLT_MIN, FLT_MIN, FLT_MIN, FLT_MIN));
    EXPECT_EQ(plain, SColorF::White);
}

TEST_F(ColorChart, DebugTurnsEveryEntryRed) {
    SColorChart chart;
    chart.debug();
    SColorChart::SetInUse(&chart);
    for (const Entry& entry : kDefaults) {
        EXPECT_EQ(chart.getColorFromName(entry.name), SColorF::Red) << entry.name;
    }
    SColorChart::SetInUse(&GuiTest::Chart());
}

} // namespace
