/*
 * Opens the generator panel's two style-preset pop-ups, both placed by one shared helper over the
 * presets button. showStylePresets opens the preset list without focus and hands it the panel.
 * showNewStylePreset opens the focusable new-preset pop-up, but only while the current style
 * context is valid.
 */
#include "app/generator/GeneratorStyleContext.h"
#include "app/generator/UIDrawingGeneratorPanel.h"
#include "app/generator/UIGeneratorStylePresetsWindow.h"
#include "app/generator/UINewGeneratorStylePreset.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/style/SPopupWindow_Style.h"
#include "orvgui/widget/SGuiApplication.h"

namespace Qvk {

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

} // namespace

// Both pop-ups open over the presets row: 4 units up and left of the presets button, 8 wider than it.
template <typename W> static void PopUpOverPresets(UIDrawingGeneratorPanel& panel, typename W::ConstructArgs& args) {
    Orv::SGuiApplication* application = Orv::SGuiApplication::Get();
    Orv::SAbstractWindow* root = panel.getRootWindow();
    Orv::SButtonBox* anchor = panel.getPresetsButton();
    // Without the application, a root window or the presets button, no pop-up is made.
    if (application == nullptr || root == nullptr || anchor == nullptr) {
        return;
    }
    const Orv::SVec2 anchorSize = anchor->getGeometry().getSize();
    args.parentWindow = root;
    // The pop-up has a fixed size, 8 units wider than the button.
    StyleOf<Orv::SPopupWindow_Style>(args).Resizable(false, false).Width(anchorSize.x + 8.0f, false);
    W* window = Make<W>(args);
    // Screen position: the root's position plus the button's position in it, less 4 each way; a
    // button at (100, 40) in a root at (10, 20) gives (106, 56).
    const Orv::SVec2 at = root->getPosition() + anchor->getGeometry().getAbsolutePosition() - Orv::SVec2(4.0f, 4.0f);
    application->popupWindow(window, at, anchorSize, Orv::EWindowPopupDirection::BelowLeft);
}

void UIDrawingGeneratorPanel::showStylePresets() {
    UIGeneratorStylePresetsWindow::ConstructArgs args = UIGeneratorStylePresetsWindow::MakeConstructArgs();
    args.focusable = false;
    args.panel = this;
    PopUpOverPresets<UIGeneratorStylePresetsWindow>(*this, args);
}

void UIDrawingGeneratorPanel::showNewStylePreset() {
    // With no valid style context the new-preset pop-up does not open.
    if (!GeneratorStyleContext::Current().valid) {
        return;
    }
    UINewGeneratorStylePreset::ConstructArgs args = UINewGeneratorStylePreset::MakeConstructArgs();
    args.focusable = true;
    PopUpOverPresets<UINewGeneratorStylePreset>(*this, args);
}

} // namespace Qvk
