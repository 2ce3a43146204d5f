/*
 * Keeps named theme colours in two indexes over the same entries: a map from name to an owned
 * entry, and an array from identifier to a pointer to that entry. The constructor and
 * registerColor create entries and return references. A reference is a small SColorF that carries
 * the identifier in red and the marker in alpha. DeRef, Color and resolve turn a reference back
 * into the stored colour by indexing the array. One process-wide pointer names the chart DeRef
 * uses, and all charts share one identifier counter, so a reference only resolves against the
 * chart that issued it.
 */
#include "orvgui/style/SColorChart.h"

#include "orvcore/log/SConsole.h"

#include <cfloat>
#include <cstring>

namespace Orv {

namespace {

// Every test against the marker uses exact float equality, so an ordinary colour whose alpha
// equals this value is also read as a reference.
constexpr float kMarker = FLT_MIN; // 1.1754944e-38, only bit 23 set

// The only chart DeRef consults; only SetInUse changes it, and nothing in this file deletes it.
SColorChart* g_inUse = nullptr;

// A writable copy of NullColor handed out where an entry is missing, so that a caller writing through the
// result never changes NullColor itself.
SColorF& NullSlot() {
    // One slot is shared by every caller. It is reset to NullColor on each call, so a write made
    // through an earlier result is undone by the next call, and results taken in turn alias the
    // same object.
    static SColorF slot;
    slot = SColorChart::NullColor;
    return slot;
}

} // namespace

// Red also holds the marker, which casts to identifier 0, so resolve and setColor test for
// NullColor before reading an identifier; without that test NullColor would reach entry 0.
const SColorF SColorChart::NullColor(kMarker, kMarker, kMarker, kMarker);
// Grows by one for each entry created by any chart. In a fresh process the first chart's 68
// defaults take 0 to 67, and a second chart's start at 68.
uint32_t SColorChart::m_unique_const = 0;

// Each line creates an entry holding its default colour and keeps the returned reference; for
// "Text" in a fresh process that reference is (0, 0, 0, marker).
SColorChart::SColorChart() {
    m_Text = registerColor("Text", SColorF(0.2f, 0.2f, 0.2f, 1.0f));
    m_SecondaryText = registerColor("SecondaryText", SColorF(0.5f, 0.5f, 0.5f, 1.0f));
    m_Icon = registerColor("Icon", SColorF(0.3f, 0.3f, 0.3f, 1.0f));
    m_WindowBackground = registerColor("Window.Background", SColorF(0.97f, 0.97f, 0.97f, 1.0f));
    m_WindowBorder = registerColor("Window.Border", SColorF(0.8f, 0.8f, 0.8f, 1.0f));
    m_WindowShadow = registerColor("Window.Shadow", SColorF(0.0f, 0.0f, 0.0f, 0.5f));
    m_WindowActiveTitle = registerColor("Window.ActiveTitle", SColorF(0.0f, 0.0f, 0.0f, 0.04f));
    m_WindowButtonHover = registerColor("Window.ButtonHover", SColorF(0.0f, 0.0f, 0.0f, 0.05f));
    m_WindowButtonPress = registerColor("Window.ButtonPress", SColorF(0.0f, 0.0f, 0.0f, 0.1f));
    m_WindowCloseButtonHover = registerColor("Window.CloseButtonHover", SColorF(1.0f, 0.0f, 0.0f, 0.3f));
    m_WindowCloseButtonPress = registerColor("Window.CloseButtonPress", SColorF(1.0f, 0.0f, 0.0f, 0.4f));
    m_ToolTipBackground = registerColor("ToolTip.Background", SColorF(0.97f, 0.97f, 0.97f, 1.0f));
    m_ToolTipBorder = registerColor("ToolTip.Border", SColorF(0.8f, 0.8f, 0.8f, 1.0f));
    m_BorderBackground = registerColor("Border.Background", SColorF(0.0f, 0.0f, 0.0f, 0.0f));
    m_BorderBorder = registerColor("Border.Border", SColorF(0.0f, 0.0f, 0.0f, 1.0f));
    m_ButtonBackground = registerColor("Button.Background", SColorF(0.9f, 0.9f, 0.9f, 1.0f));
    m_ButtonHoverBackground = registerColor("Button.HoverBackground", SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    m_ButtonPressBackground = registerColor("Button.PressBackground", SColorF(0.85f, 0.85f, 0.85f, 1.0f));
    m_ButtonBorder = registerColor("Button.Border", SColorF(0.0f, 0.0f, 0.0f, 0.0f));
    m_ButtonHoverBorder = registerColor("Button.HoverBorder", SColorF(0.7f, 0.7f, 0.7f, 1.0f));
    m_ButtonPressBorder = registerColor("Button.PressBorder", SColorF(0.55f, 0.55f, 0.55f, 1.0f));
    m_ComboBoxBackground = registerColor("ComboBox.Background", SColorF(0.9f, 0.9f, 0.9f, 1.0f));
    m_ComboBoxHoverBackground = registerColor("ComboBox.HoverBackground", SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    m_ComboBoxBorder = registerColor("ComboBox.Border", SColorF(0.0f, 0.0f, 0.0f, 0.0f));
    m_ComboBoxHoverBorder = registerColor("ComboBox.HoverBorder", SColorF(0.7f, 0.7f, 0.7f, 1.0f));
    m_ComboBoxMenuBackground = registerColor("ComboBox.MenuBackground", SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    m_ComboBoxMenuBorder = registerColor("ComboBox.MenuBorder", SColorF(0.68f, 0.68f, 0.68f, 1.0f));
    m_ComboBoxOption = registerColor("ComboBox.Option", SColorF(0.0f, 0.0f, 0.0f, 0.0f));
    m_ComboBoxHoverOption = registerColor("ComboBox.HoverOption", SColorF(0.0f, 0.0f, 0.0f, 0.05f));
    m_ComboBoxPressOption = registerColor("ComboBox.PressOption", SColorF(0.0f, 0.0f, 0.0f, 0.1f));
    m_ComboBoxSelectedOption = registerColor("ComboBox.SelectedOption", SColorF(0.0f, 0.0f, 0.0f, 0.15f));
    m_SilderHandle = registerColor("Silder.Handle", SColorF(0.97f, 0.97f, 0.97f, 1.0f));
    m_SilderHoverHandle = registerColor("Silder.HoverHandle", SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    m_SilderHandleBorder = registerColor("Silder.HandleBorder", SColorF(0.6f, 0.6f, 0.6f, 1.0f));
    m_SilderHoverHandleBorder = registerColor("Silder.HoverHandleBorder", SColorF(0.68f, 0.68f, 0.68f, 1.0f));
    m_SilderLine = registerColor("Silder.Line", SColorF(0.9f, 0.9f, 0.9f, 1.0f));
    m_SilderLineFill = registerColor("Silder.LineFill", SColorF(0.85f, 0.85f, 0.85f, 1.0f));
    m_MenuBarBackground = registerColor("MenuBar.Background", SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    m_MenuBarHoverButton = registerColor("MenuBar.HoverButton", SColorF(0.0f, 0.0f, 0.0f, 0.05f));
    m_MenuBarPressButton = registerColor("MenuBar.PressButton", SColorF(0.0f, 0.0f, 0.0f, 0.1f));
    m_MenuWindowBackground = registerColor("MenuWindow.Background", SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    m_MenuWindowBorder = registerColor("MenuWindow.Border", SColorF(0.8f, 0.8f, 0.8f, 1.0f));
    m_MenuWindowDividingLine = registerColor("MenuWindow.DividingLine", SColorF(0.8f, 0.8f, 0.8f, 1.0f));
    m_MenuWindowShadow = registerColor("MenuWindow.Shadow", SColorF(0.0f, 0.0f, 0.0f, 0.5f));
    m_MenuWindowButton = registerColor("MenuWindow.Button", SColorF(0.0f, 0.0f, 0.0f, 0.0f));
    m_MenuWindowHoverButton = registerColor("MenuWindow.HoverButton", SColorF(0.0f, 0.0f, 0.0f, 0.05f));
    m_MenuWindowPressButton = registerColor("MenuWindow.PressButton", SColorF(0.0f, 0.0f, 0.0f, 0.1f));
    m_CheckBoxBackgroundIcon = registerColor("CheckBox.BackgroundIcon", SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    m_CheckBoxHoverBackgroundIcon = registerColor("CheckBox.HoverBackgroundIcon", SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    m_CheckBoxPressBackgroundIcon = registerColor("CheckBox.PressBackgroundIcon", SColorF(0.9f, 0.9f, 0.9f, 1.0f));
    m_CheckBoxBorderIcon = registerColor("CheckBox.BorderIcon", SColorF(0.5f, 0.5f, 0.5f, 1.0f));
    m_CheckBoxHoverBorderIcon = registerColor("CheckBox.HoverBorderIcon", SColorF(0.2f, 0.2f, 0.2f, 1.0f));
    m_CheckBoxCheckedIcon = registerColor("CheckBox.CheckedIcon", SColorF(0.3f, 0.3f, 0.3f, 1.0f));
    m_TextEditCaret = registerColor("TextEdit.Caret", SColorF(0.0f, 0.0f, 0.0f, 1.0f));
    m_TextEditBackground = registerColor("TextEdit.Background", SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    m_TextEditBorder = registerColor("TextEdit.Border", SColorF(0.9f, 0.9f, 0.9f, 1.0f));
    m_TextEditActiveBorder = registerColor("TextEdit.ActiveBorder", SColorF(0.75f, 0.75f, 0.75f, 1.0f));
    m_TextEditSelected = registerColor("TextEdit.Selected", SColorF(0.0f, 0.58f, 1.0f, 0.5f));
    m_TextEditHintText = registerColor("TextEdit.HintText", SColorF(0.5f, 0.5f, 0.5f, 1.0f));
    m_SpinBoxBackground = registerColor("SpinBox.Background", SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    m_SpinBoxBorder = registerColor("SpinBox.Border", SColorF(0.9f, 0.9f, 0.9f, 1.0f));
    m_SpinBoxButton = registerColor("SpinBox.Button", SColorF(0.9f, 0.9f, 0.9f, 1.0f));
    m_SpinBoxHoverButton = registerColor("SpinBox.HoverButton", SColorF(0.95f, 0.95f, 0.95f, 1.0f));
    m_SpinBoxPressButton = registerColor("SpinBox.PressButton", SColorF(0.85f, 0.85f, 0.85f, 1.0f));
    m_ScrollBarBackground = registerColor("ScrollBar.Background", SColorF(1.0f, 1.0f, 1.0f, 0.15f));
    m_ScrollBarHandle = registerColor("ScrollBar.Handle", SColorF(0.0f, 0.0f, 0.0f, 0.2f));
    m_ScrollBarHoverHandle = registerColor("ScrollBar.HoverHandle", SColorF(0.0f, 0.0f, 0.0f, 0.3f));
    m_ScrollBarPressHandle = registerColor("ScrollBar.PressHandle", SColorF(0.0f, 0.0f, 0.0f, 0.4f));
}

SColorChart::~SColorChart() = default;

bool SColorChart::IsReference(const SColorF& color) {
    return color.a == kMarker;
}

// The identifier travels as a float in red, e.g. 5 becomes (5.0, 0, 0, marker). A float holds
// every integer up to 16777216 exactly, so identifiers in that range round-trip through the cast
// in resolve.
SColorF SColorChart::MakeReference(uint32_t id) {
    return SColorF(static_cast<float>(id), 0.0f, 0.0f, kMarker);
}

// Create is true, so a new name gets an entry holding `color`; for a name already present the
// existing entry comes back and `color` is ignored.
SColorF SColorChart::registerColor(const char* name, const SColorF& color) {
    return MakeReference(getColorData(name, true, color)->id);
}

// Passes create as false, so a missing name yields NullColor and adds no entry.
SColorF SColorChart::getColorRefFromName(const char* name) {
    ColorData* data = getColorData(name, false, SColorF());
    return data != nullptr ? MakeReference(data->id) : NullColor;
}

// Goes through the reference, so a missing name ends in resolve's NullColor branch and returns the
// shared NullSlot.
SColorF& SColorChart::getColorFromName(const char* name) {
    return resolve(getColorRefFromName(name));
}

void SColorChart::setColor(const char* name, const SColorF& color) {
    if (ColorData* data = getColorData(name, false, SColorF())) {
        data->color = color;
    }
}

// Plain colours and NullColor are rejected before red is read as an identifier. An identifier with
// no entry in this chart, such as one issued by another chart, changes nothing.
void SColorChart::setColor(SColorF& reference, const SColorF& color) {
    if (!IsReference(reference) || reference == NullColor) {
        return;
    }
    if (ColorData* data = getColorDataFormID(static_cast<unsigned int>(reference.r))) {
        data->color = color;
    }
}

void SColorChart::debug() {
    // The name map holds each entry once, and references stay valid because only the colours
    // change.
    for (auto& entry : m_by_name) {
        entry.second->color = SColorF::Red;
    }
}

// A plain colour comes back as the caller's own object, so a write through the result changes the
// argument. Without a chart in use, a reference yields the shared NullSlot, which keeps NullColor
// itself unwritten.
SColorF& SColorChart::DeRef(SColorF& color) {
    if (!IsReference(color)) {
        return color;
    }
    if (g_inUse == nullptr) {
        return NullSlot();
    }
    return g_inUse->resolve(color);
}

// This overload can return NullColor itself, since nothing can be written through a const result.
const SColorF& SColorChart::DeRef(const SColorF& color) {
    if (!IsReference(color)) {
        return color;
    }
    if (g_inUse == nullptr) {
        return NullColor;
    }
    return g_inUse->resolve(color);
}

SColorChart* SColorChart::GetInUse() {
    return g_inUse;
}

void SColorChart::SetInUse(SColorChart* chart) {
    g_inUse = chart;
}

// A plain colour is returned as the caller's object with const removed, so a write through the
// result changes that object.
SColorF& SColorChart::Color(const SColorF& color) {
    if (!IsReference(color)) {
        return const_cast<SColorF&>(color);
    }
    return resolve(color);
}

// Red is cast back to the identifier, e.g. 3.0 selects entry 3. An identifier past the array, or
// on a null slot left for another chart's identifiers, is logged as an error and yields the shared
// NullSlot.
SColorF& SColorChart::resolve(const SColorF& color) {
    if (color == NullColor) {
        return NullSlot();
    }
    const auto id = static_cast<unsigned int>(color.r);
    if (ColorData* data = getColorDataFormID(id)) {
        return data->color;
    }
    SConsole::Get()->log(U8String::Format("SColorChart::DeRef Color Not Found! ID: %d", static_cast<int>(id)),
                         ELogType::Error);
    return NullSlot();
}

SColorChart::ColorData* SColorChart::getColorData(const char* name, bool create, const SColorF& color) {
    // A null name is stored and looked up under the empty key.
    const std::string key = name != nullptr ? name : "";
    const auto found = m_by_name.find(key);
    // An existing entry is returned whatever `create` and `color` say.
    if (found != m_by_name.end()) {
        return found->second.get();
    }
    if (!create) {
        return nullptr;
    }
    // The map owns each entry through unique_ptr, so the raw pointer kept in m_by_id stays valid
    // while the chart lives.
    auto data = std::make_unique<ColorData>();
    data->name = U8String(key.c_str());
    data->color = color;
    data->id = m_unique_const;
    ColorData* const entry = data.get();
    m_by_name.emplace(key, std::move(data));
    // Pads the array with nulls until the identifier is a valid index. For identifier 68 in a
    // chart with an empty array, 69 slots are made and slots 0 to 67 stay null.
    const unsigned int slots = entry->id + 1;
    while (static_cast<unsigned int>(m_by_id.size()) < slots) {
        m_by_id.append(nullptr);
    }
    m_by_id[entry->id] = entry;
    // The shared counter advances only when an entry is created; looking up an existing name
    // leaves it alone.
    ++m_unique_const;
    return entry;
}

SColorChart::ColorData* SColorChart::getColorDataFormID(unsigned int id) {
    // Bounds-checked, and a slot inside the bounds may still be null, so every caller tests the
    // result.
    return id < static_cast<unsigned int>(m_by_id.size()) ? m_by_id[id] : nullptr;
}

} // namespace Orv
