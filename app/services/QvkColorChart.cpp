/*
 * Builds the program's dark theme and reads track colours back from whichever chart is in use. The
 * constructor first overwrites the toolkit's named colours through setColor, several names per
 * colour. It then registers the program's own names with registerColor and keeps the results in
 * the members. GetTrackColor does not use those members: it rebuilds a track colour's name from
 * its index and looks it up in the chart in use, so the names written in both places must stay the
 * same.
 */
#include "app/services/QvkColorChart.h"

#include "orvcore/string/U8String.h"

#include <initializer_list>

namespace Qvk {

namespace {

// Default values of the sixteen track colours in name order: entry i becomes
// "TrackColors.Color_<i+1>".
const char* const TrackColorValues[QvkColorChart::TrackColorCount] = {
    "#ff6464", "#ff66d4", "#d266ff", "#9266ff", "#6941f9", "#5252ff", "#3b8bff", "#00dbff",
    "#00ffb6", "#00ffe0", "#7bffdf", "#80ff9b", "#bbff6c", "#fcff83", "#ffc261", "#ff881d",
};

} // namespace

QvkColorChart::QvkColorChart() {
    // Gives one colour to every name in the list, so names that share a colour are set in a single
    // call.
    const auto set = [this](const Orv::SColorF& color, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            setColor(name, color);
        }
    };
    set(Orv::SColorF(0.95f, 0.95f, 0.95f), {"Text", "Icon"});
    set(Orv::SColorF("#414756"), {"Window.Border", "ToolTip.Border", "MenuWindow.Border", "MenuWindow.DividingLine"});
    set(Orv::SColorF("#373a41"), {"Window.Background", "ToolTip.Background", "MenuWindow.Background"});
    set(Orv::SColorF("#373A41"), {"ComboBox.MenuBackground"});
    set(Orv::SColorF("#54a2e84c"), {"MenuWindow.HoverButton"});
    set(Orv::SColorF("#4A4D57"),
        {"Button.Background", "ComboBox.Background", "ComboBox.Border", "ComboBox.MenuBorder", "SpinBox.Background",
         "SpinBox.Border", "SpinBox.Button", "SpinBox.PressButton", "CheckBox.BackgroundIcon"});
    set(Orv::SColorF("#5B5F6A"),
        {"Button.HoverBackground", "Button.HoverBorder", "Button.PressBorder", "ComboBox.HoverBackground",
         "ComboBox.HoverBorder", "ComboBox.HoverOption", "ComboBox.SelectedOption", "CheckBox.HoverBackgroundIcon",
         "CheckBox.PressBackgroundIcon", "CheckBox.HoverBorderIcon"});
    set(Orv::SColorF("#40444C"), {"Button.PressBackground", "ComboBox.PressOption"});
    set(Orv::SColorF("#9298AA"), {"SpinBox.HoverButton", "Silder.LineFill"});
    set(Orv::SColorF("#6F7482"), {"Silder.Line"});
    set(Orv::SColorF(0.15f, 0.15f, 0.15f), {"TextEdit.Background"});
    set(Orv::SColorF(0.2f, 0.2f, 0.2f), {"TextEdit.Border"});
    set(Orv::SColorF(0.3f, 0.3f, 0.3f), {"TextEdit.ActiveBorder"});
    set(Orv::SColorF(0.9f, 0.9f, 0.9f), {"Silder.Handle", "CheckBox.CheckedIcon"});
    set(Orv::SColorF::White, {"Silder.HoverHandle", "TextEdit.Caret"});
    set(Orv::SColorF::Aqua, {"Silder.HoverHandleBorder"});
    set(Orv::SColorF::Transparent, {"Button.Border", "ComboBox.Option", "Silder.HandleBorder", "MenuBar.Background",
                                    "ScrollBar.Background", "CheckBox.BorderIcon"});
    set(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.1f), {"MenuBar.HoverButton"});
    set(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.05f), {"MenuBar.PressButton"});
    set(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.2f), {"ScrollBar.Handle"});
    set(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.4f), {"ScrollBar.HoverHandle"});
    set(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.5f), {"ScrollBar.PressHandle"});
    m_DisabledContrast = 0.7f;
    m_DisabledSaturation = 0.1f;

    for (int i = 0; i < TrackColorCount; ++i) {
        // Names count from one: i = 0 registers "TrackColors.Color_1" and i = 15 registers
        // "TrackColors.Color_16", matching the names GetTrackColor builds.
        const Orv::U8String name = Orv::U8String::Format("TrackColors.Color_%d", i + 1);
        m_TrackColors[i] = registerColor(name.data(), Orv::SColorF(TrackColorValues[i]));
    }
    m_MidiEditorTrackHoveredNoteColor =
        registerColor("MidiEditor.TrackHoveredNoteColor", Orv::SColorF(1.0f, 1.0f, 1.0f));
    m_MidiEditorNoteSelectedBorderColor =
        registerColor("MidiEditor.NoteSelectedBorderColor", Orv::SColorF(1.0f, 1.0f, 1.0f));
    m_MidiEditorNoteSelectedColor = registerColor("MidiEditor.NoteSelectedColor", Orv::SColorF("#ffce42"));
    m_MidiEditorNoteErrorColor = registerColor("MidiEditor.NoteErrorColor", Orv::SColorF(1.0f, 0.0f, 0.0f));
    m_MidiEditorTimeSignatureColor = registerColor("MidiEditor.TimeSignatureColor", Orv::SColorF(1.0f, 0.82f, 0.0f));
    m_ProgressBarBackgroundColor = registerColor("ProgressBar.BackgroundColor", Orv::SColorF(0.0f, 0.0f, 0.0f, 0.5f));
    m_ProgressBarForegroundColor = registerColor("ProgressBar.ForegroundColor", Orv::SColorF(0.0f, 0.8f, 1.0f));
    m_ThemeColor = registerColor("ThemeColor", Orv::SColorF(0.0f, 0.8f, 1.0f));
    m_TransparentWindowBkWindowBk = registerColor("TransparentWindowBkWindowBk", Orv::SColorF("#373a41e8"));
}

QvkColorChart::~QvkColorChart() = default;

Orv::SColorF GetTrackColor(uint8_t index) {
    // Indices 0 to 15 map to names 1 to 16, and anything else falls back to 8. For example, index
    // 3 reads "TrackColors.Color_4", while index 16 or 255 reads "TrackColors.Color_8".
    const int entry = index < QvkColorChart::TrackColorCount ? index + 1 : 8;
    Orv::SColorChart* chart = Orv::SColorChart::GetInUse();
    // Without a chart in use there is nothing to look up, so the toolkit's null colour is
    // returned.
    if (chart == nullptr) {
        return Orv::SColorChart::NullColor;
    }
    const Orv::U8String name = Orv::U8String::Format("TrackColors.Color_%d", entry);
    // Looks the name up when called, so the result is whatever value the chart in use holds under
    // that name at that moment.
    return Orv::SColorChart::DeRef(chart->getColorRefFromName(name.data()));
}

} // namespace Qvk
