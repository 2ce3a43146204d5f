#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/math/SColorF.h"
#include "orvcore/string/U8String.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Orv {

// The theme palette: named colours that styles hold by reference, so that changing an entry recolours
// everything that uses it. A reference is an SColorF whose alpha is the smallest positive normal float
// (the marker) and whose red holds the entry's identifier; DeRef resolves it just before painting.
// GUI thread only.
class SColorChart {
public:
    struct ColorData {
        U8String name;
        SColorF color;
        uint32_t id = 0;
    };

    // Registers the 68 default entries and keeps their references in the members below.
    SColorChart();
    // Entries hold their own table; nothing copies a chart.
    SColorChart(const SColorChart&) = delete;
    SColorChart& operator=(const SColorChart&) = delete;
    virtual ~SColorChart();

    // The reference naming no entry: all four components are the marker.
    static const SColorF NullColor;
    // True when the colour's alpha is the marker (it names a chart entry, or nothing).
    static bool IsReference(const SColorF& color);

    // The reference of the entry, created with `color` when the name is new (an existing entry keeps its
    // colour).
    SColorF registerColor(const char* name, const SColorF& color);
    // The entry's reference, or NullColor; never creates an entry.
    SColorF getColorRefFromName(const char* name);
    // The entry's colour itself, or NullColor.
    SColorF& getColorFromName(const char* name);
    // A name, reference or colour without an entry changes nothing.
    void setColor(const char* name, const SColorF& color);
    void setColor(SColorF& reference, const SColorF& color);
    // Every entry becomes red, to show what takes its colour from the chart.
    void debug();

    // Resolves against the chart in use: a plain colour is returned as it is, a reference gives the
    // entry's colour (writable), NullColor or a reference without an entry gives NullColor (the latter
    // logged). Without a chart in use every reference gives NullColor.
    static SColorF& DeRef(SColorF& color);
    static const SColorF& DeRef(const SColorF& color);

    // The chart in use: the GUI application installs its chart when it starts and removes it when it
    // ends; style defaults and DeRef read it. Null while none is installed.
    static SColorChart* GetInUse();
    static void SetInUse(SColorChart* chart);

    // References of the default entries, named after the entries without their full stops.
    SColorF m_Text;
    SColorF m_SecondaryText;
    SColorF m_Icon;
    SColorF m_WindowBackground;
    SColorF m_WindowBorder;
    SColorF m_WindowActiveTitle;
    SColorF m_WindowShadow;
    SColorF m_WindowButtonHover;
    SColorF m_WindowButtonPress;
    SColorF m_WindowCloseButtonHover;
    SColorF m_WindowCloseButtonPress;
    SColorF m_ToolTipBackground;
    SColorF m_ToolTipBorder;
    SColorF m_BorderBackground;
    SColorF m_BorderBorder;
    SColorF m_ButtonBackground;
    SColorF m_ButtonHoverBackground;
    SColorF m_ButtonPressBackground;
    SColorF m_ButtonBorder;
    SColorF m_ButtonHoverBorder;
    SColorF m_ButtonPressBorder;
    SColorF m_ComboBoxBackground;
    SColorF m_ComboBoxHoverBackground;
    SColorF m_ComboBoxBorder;
    SColorF m_ComboBoxHoverBorder;
    SColorF m_ComboBoxMenuBackground;
    SColorF m_ComboBoxMenuBorder;
    SColorF m_ComboBoxOption;
    SColorF m_ComboBoxHoverOption;
    SColorF m_ComboBoxPressOption;
    SColorF m_ComboBoxSelectedOption;
    SColorF m_SilderHandle;
    SColorF m_SilderHoverHandle;
    SColorF m_SilderHandleBorder;
    SColorF m_SilderHoverHandleBorder;
    SColorF m_SilderLine;
    SColorF m_SilderLineFill;
    SColorF m_MenuBarBackground;
    SColorF m_MenuBarHoverButton;
    SColorF m_MenuBarPressButton;
    SColorF m_MenuWindowBackground;
    SColorF m_MenuWindowBorder;
    SColorF m_MenuWindowDividingLine;
    SColorF m_MenuWindowShadow;
    SColorF m_MenuWindowButton;
    SColorF m_MenuWindowHoverButton;
    SColorF m_MenuWindowPressButton;
    SColorF m_CheckBoxBackgroundIcon;
    SColorF m_CheckBoxHoverBackgroundIcon;
    SColorF m_CheckBoxPressBackgroundIcon;
    SColorF m_CheckBoxBorderIcon;
    SColorF m_CheckBoxHoverBorderIcon;
    SColorF m_CheckBoxCheckedIcon;
    SColorF m_TextEditCaret;
    SColorF m_TextEditBackground;
    SColorF m_TextEditBorder;
    SColorF m_TextEditActiveBorder;
    SColorF m_TextEditSelected;
    SColorF m_TextEditHintText;
    SColorF m_SpinBoxBackground;
    SColorF m_SpinBoxBorder;
    SColorF m_SpinBoxButton;
    SColorF m_SpinBoxHoverButton;
    SColorF m_SpinBoxPressButton;
    SColorF m_ScrollBarBackground;
    SColorF m_ScrollBarHandle;
    SColorF m_ScrollBarHoverHandle;
    SColorF m_ScrollBarPressHandle;

    // Paint effect of widgets that are not enabled in the tree.
    float m_DisabledContrast = 0.1f;
    float m_DisabledSaturation = 0.0f;

protected:
    // As DeRef, against this chart.
    SColorF& Color(const SColorF& color);
    ColorData* getColorData(const char* name, bool create, const SColorF& color);
    ColorData* getColorDataFormID(unsigned int id);

private:
    static SColorF MakeReference(uint32_t id);
    SColorF& resolve(const SColorF& color);

    std::map<std::string, std::unique_ptr<ColorData>> m_by_name;
    SArray<ColorData*> m_by_id;

    // Next identifier, shared by every chart of the process and never reset.
    static uint32_t m_unique_const;
};

} // namespace Orv
