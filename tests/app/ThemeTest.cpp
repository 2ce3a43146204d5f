/*
 * Tests the program's colour chart while it is installed as the chart in use. The tests check that
 * toolkit colour names get dark-theme values and that names the theme leaves alone keep the
 * toolkit defaults. They check that program colours are stored as references that resolve to the
 * same value by field and by name. They also check how track indexes map to track colours. The
 * fixture swaps in a fresh chart before each test and restores the previous one afterwards, so
 * changes such as setColor never reach other tests.
 */
#include "app/services/QvkColorChart.h"

#include "orvcore/math/SColorF.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Installs a theme chart for one test and puts the previous chart back after.
class ThemeTest : public testing::Test {
protected:
    void SetUp() override {
        // This is saved before the swap so TearDown can restore it, even when it is null.
        m_previous = Orv::SColorChart::GetInUse();
        Orv::SColorChart::SetInUse(&m_chart);
    }
    void TearDown() override { Orv::SColorChart::SetInUse(m_previous); }

    // Reads from the fixture's own chart, which is also the chart in use for the whole test.
    Orv::SColorF named(const char* name) { return m_chart.getColorFromName(name); }

    // Protected so tests can read its public fields and call setColor directly.
    Qvk::QvkColorChart m_chart;

private:
    Orv::SColorChart* m_previous = nullptr;
};

// Compares each component with a tolerance, because the expected values built by dividing bytes by
// 255 may round differently from the chart's own. `what` labels any failure.
void ExpectColor(const Orv::SColorF& actual, const Orv::SColorF& expected, const std::string& what) {
    EXPECT_NEAR(actual.r, expected.r, 1e-4f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-4f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-4f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-4f) << what;
}

TEST_F(ThemeTest, SetsTheToolkitColoursToTheDarkTheme) {
    const struct {
        const char* name;
        Orv::SColorF value;
    } cases[] = {
        {"Text", Orv::SColorF(0.95f, 0.95f, 0.95f)},
        {"Icon", Orv::SColorF(0.95f, 0.95f, 0.95f)},
        {"Window.Background", Orv::SColorF(0x37 / 255.0f, 0x3a / 255.0f, 0x41 / 255.0f)},
        {"MenuWindow.Background", Orv::SColorF(0x37 / 255.0f, 0x3a / 255.0f, 0x41 / 255.0f)},
        {"ToolTip.Border", Orv::SColorF(0x41 / 255.0f, 0x47 / 255.0f, 0x56 / 255.0f)},
        {"MenuWindow.HoverButton", Orv::SColorF(0x54 / 255.0f, 0xa2 / 255.0f, 0xe8 / 255.0f, 0x4c / 255.0f)},
        {"Button.Background", Orv::SColorF(0x4a / 255.0f, 0x4d / 255.0f, 0x57 / 255.0f)},
        {"CheckBox.HoverBorderIcon", Orv::SColorF(0x5b / 255.0f, 0x5f / 255.0f, 0x6a / 255.0f)},
        {"ComboBox.PressOption", Orv::SColorF(0x40 / 255.0f, 0x44 / 255.0f, 0x4c / 255.0f)},
        {"Silder.LineFill", Orv::SColorF(0x92 / 255.0f, 0x98 / 255.0f, 0xaa / 255.0f)},
        {"Silder.Line", Orv::SColorF(0x6f / 255.0f, 0x74 / 255.0f, 0x82 / 255.0f)},
        {"TextEdit.Background", Orv::SColorF(0.15f, 0.15f, 0.15f)},
        {"TextEdit.ActiveBorder", Orv::SColorF(0.3f, 0.3f, 0.3f)},
        {"TextEdit.Caret", Orv::SColorF::White},
        {"Silder.HoverHandleBorder", Orv::SColorF::Aqua},
        {"ScrollBar.Background", Orv::SColorF::Transparent},
        {"MenuBar.PressButton", Orv::SColorF(1.0f, 1.0f, 1.0f, 0.05f)},
        {"ScrollBar.PressHandle", Orv::SColorF(1.0f, 1.0f, 1.0f, 0.5f)},
    };
    // Each name is looked up in the chart, and the entry's name labels any mismatch.
    for (const auto& entry : cases) {
        ExpectColor(named(entry.name), entry.value, entry.name);
    }
    EXPECT_FLOAT_EQ(m_chart.m_DisabledContrast, 0.7f);
    EXPECT_FLOAT_EQ(m_chart.m_DisabledSaturation, 0.1f);
}

TEST_F(ThemeTest, KeepsTheToolkitDefaultsItDoesNotTheme) {
    // A default-constructed toolkit chart supplies the values that the unthemed names must still
    // have.
    Orv::SColorChart toolkit;
    for (const char* name : {"SecondaryText", "Window.Shadow", "Window.CloseButtonHover", "Border.Border",
                             "MenuWindow.Shadow", "TextEdit.Selected", "TextEdit.HintText"}) {
        ExpectColor(named(name), toolkit.getColorFromName(name), name);
    }
}

TEST_F(ThemeTest, RegistersTheProgramColoursAsReferences) {
    const struct {
        const Orv::SColorF* reference;
        const char* name;
        Orv::SColorF value;
    } cases[] = {
        {&m_chart.m_TrackColors[0], "TrackColors.Color_1", Orv::SColorF(1.0f, 0x64 / 255.0f, 0x64 / 255.0f)},
        {&m_chart.m_TrackColors[15], "TrackColors.Color_16", Orv::SColorF(1.0f, 0x88 / 255.0f, 0x1d / 255.0f)},
        {&m_chart.m_MidiEditorNoteSelectedColor, "MidiEditor.NoteSelectedColor",
         Orv::SColorF(1.0f, 0xce / 255.0f, 0x42 / 255.0f)},
        {&m_chart.m_MidiEditorTimeSignatureColor, "MidiEditor.TimeSignatureColor", Orv::SColorF(1.0f, 0.82f, 0.0f)},
        {&m_chart.m_ProgressBarBackgroundColor, "ProgressBar.BackgroundColor", Orv::SColorF(0.0f, 0.0f, 0.0f, 0.5f)},
        {&m_chart.m_ThemeColor, "ThemeColor", Orv::SColorF(0.0f, 0.8f, 1.0f)},
        {&m_chart.m_TransparentWindowBkWindowBk, "TransparentWindowBkWindowBk",
         Orv::SColorF(0x37 / 255.0f, 0x3a / 255.0f, 0x41 / 255.0f, 0xe8 / 255.0f)},
    };
    for (const auto& entry : cases) {
        // The field itself must hold a reference and not a plain colour. Dereferencing it and
        // looking it up by name must then both give the same value.
        EXPECT_TRUE(Orv::SColorChart::IsReference(*entry.reference)) << entry.name;
        ExpectColor(Orv::SColorChart::DeRef(*entry.reference), entry.value, entry.name);
        ExpectColor(named(entry.name), entry.value, entry.name);
    }
}

// Indexes 0 to 15 select Color_1 to Color_16. Any larger index, for example 16 or 200, falls back
// to Color_8.
TEST_F(ThemeTest, TrackColoursOutsideTheSixteenFallBackToTheEighth) {
    const Orv::SColorF eighth = named("TrackColors.Color_8"); // "#00dbff"
    ExpectColor(eighth, Orv::SColorF(0.0f, 0xdb / 255.0f, 1.0f), "Color_8");
    const struct {
        // A uint8_t, so 255 is the largest index GetTrackColor can receive.
        uint8_t index;
        const char* name;
    } cases[] = {{0, "TrackColors.Color_1"},
                 {7, "TrackColors.Color_8"},
                 {15, "TrackColors.Color_16"},
                 {16, "TrackColors.Color_8"},
                 {255, "TrackColors.Color_8"}};
    for (const auto& entry : cases) {
        ExpectColor(Qvk::GetTrackColor(entry.index), named(entry.name), std::to_string(entry.index));
    }
    // A theme change shows through the lookup.
    m_chart.setColor("TrackColors.Color_8", Orv::SColorF::Red);
    // Index 200 is out of range and goes through Color_8, so it now yields red, which the lookup
    // reads at call time.
    ExpectColor(Qvk::GetTrackColor(200), Orv::SColorF::Red, "changed Color_8");
}

} // namespace
