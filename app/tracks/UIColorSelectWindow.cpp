/*
 * Builds and runs the track colour pop-up. onConstruct lays sixteen chart-coloured swatch buttons
 * into a wrapping box and routes each click to pick with its index. pick checks that the owning
 * row and its track are still live before it records a colour change, then closes the pop-up. The
 * owning row is held through a widget reference and checked for destruction on every read.
 * onDestruct reports the close to that row so it can update its colour button.
 */
#include "app/tracks/UIColorSelectWindow.h"

#include "app/services/AppHost.h"
#include "app/tracks/UITrack.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SWarpBox.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SPopupWindow_Style.h"
#include "orvgui/widget/SGuiApplication.h"
#include "qvkeditor/commands/CMD_SetTrackConfig.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIColorSelectWindow, Orv::SPopupWindow);
ORV_REFLECT_FIELDS(UIColorSelectWindow) {}

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

void UIColorSelectWindow::ConstructArgs::construct() {
    Orv::SPopupWindow::ConstructArgs::construct();
    auto& style = StyleOf<Orv::SPopupWindow_Style>(*this);
    style.Resizable(false, false);
    style.Frame(Orv::EWindowFrameType::NoFrame, false);
    style.BackgroundMargin(Orv::SRectF(4.0f, 0.0f, 4.0f, 4.0f), false);
}

UIColorSelectWindow::UIColorSelectWindow() = default;

UIColorSelectWindow::~UIColorSelectWindow() = default;

UIColorSelectWindow::ConstructArgs UIColorSelectWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIColorSelectWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

UITrack* UIColorSelectWindow::getOwnerRow() const {
    UITrack* row = m_owner_row.get();
    // A reference that still resolves may point at a row already being torn down, so a destroyed
    // row counts as gone as well.
    return row != nullptr && !row->isDestroyed() ? row : nullptr;
}

void UIColorSelectWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SPopupWindow::onConstruct(args);
    // Only arguments of this class carry an owner row. Other argument types leave the window
    // without one, so pick sets no colour and onDestruct reports to nobody.
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_owner_row = own->ownerRow;
    }
    // With no chart in use, every swatch falls back to gray.
    Orv::SColorChart* chart = Orv::SColorChart::GetInUse();
    Orv::SWarpBox::ConstructArgs boxArgs = Orv::SWarpBox::MakeConstructArgs();
    for (int k = 0; k < SwatchCount; ++k) {
        // Swatch k shows chart entry k + 1 while pick receives k itself. For example, index 0
        // shows "TrackColors.Color_1" and sets colour id 0.
        const Orv::U8String name = Orv::U8String::Format("TrackColors.Color_%d", k + 1);
        Orv::SButtonBox::ConstructArgs swatchArgs = Orv::SButtonBox::MakeConstructArgs();
        StyleOf<Orv::SButtonBox_Style>(swatchArgs)
            .Border(Orv::SRectF(0.0f), false)
            .BorderRadius(Orv::SRectCornerF(2.0f), false)
            .BorderColor(Orv::SColorF::White, false)
            // The chart's reference, so that the swatch follows the chart.
            .BackgroundColor(chart != nullptr ? chart->getColorRefFromName(name.data()) : Orv::SColorF::Gray, false)
            .Width(17.0f, false)
            .Height(17.0f, false)
            .Margin(Orv::SRectF(2.0f), false);
        if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(swatchArgs.getState(Orv::U8String("hover")))) {
            hover->Border(Orv::SRectF(1.0f), true);
        }
        swatchArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
            this, [k](UIColorSelectWindow* window, const Orv::SPointerEvent&) { window->pick(k); }));
        m_swatches[k] = Make<Orv::SButtonBox>(swatchArgs);
        // Adds the swatch as a child of the wrapping box.
        boxArgs[m_swatches[k]];
    }
    addWidget(Make<Orv::SWarpBox>(boxArgs));
}

void UIColorSelectWindow::pick(int index) {
    UITrack* row = getOwnerRow();
    Track* track = row != nullptr ? row->getTrack() : nullptr;
    // The track must be the very object the project still holds under its id, so a removed or
    // replaced track is never written to.
    if (track != nullptr && AppHost::Get().getProject() != nullptr &&
        AppHost::Get().getEditor()->getProject()->getTrack(track->getId()) == track) {
        Orv::SArray<CMD_SetTrackConfig::Info> infos;
        infos.append(CMD_SetTrackConfig::Info{track, index});
        AppHost::Get().getEditor()->executeCommand(CMD_SetTrackConfig(infos, CMD_SetTrackConfig::ColorId), true);
    }
    // The pop-up closes even when no colour was set, so a click on a window whose row has gone
    // still dismisses it.
    if (Orv::SGuiApplication* application = Orv::SGuiApplication::Get()) {
        application->closePopupWindow();
    }
}

void UIColorSelectWindow::onDestruct() {
    // The row is told before the reference is cleared, so it can compare this window with the one
    // it stores.
    if (UITrack* row = getOwnerRow()) {
        row->onColorWindowClosed(this);
    }
    m_owner_row = nullptr;
    Orv::SPopupWindow::onDestruct();
}

} // namespace Qvk
