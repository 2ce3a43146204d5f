/*
 * Builds small parts of the main window's title bar and lays them out each frame.
 * TransportButtonTemplate gives the flat button style with hover and press veils, and SetVisible
 * switches between visible and collapsed. FitTitleBar measures the transport row's natural width
 * and either centres it in its area or pins it after the menu titles with a clipped width. It then
 * calls FitFileName, which sizes the file name's row to the room left before the transport. Styles
 * are written only when they differ, and sizes only when they differ by at least one unit.
 */
#include "app/mainwindow/MainWindowParts.h"

#include "app/services/AppHost.h"
#include "app/services/ProgramHost.h"
#include "app/ui/UiParts.h"
#include "orvapp/application/SApplication.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/style/StyleDefaults.h"
#include "orvgui/widget/SWidget.h"
#include "qvkeditor/editor/Editor.h"

#include <algorithm>
#include <cmath>

namespace Qvk::MainWindowParts {

Orv::SButtonBox::ConstructArgs TransportButtonTemplate() {
    Orv::SButtonBox::ConstructArgs args = Orv::SButtonBox::MakeConstructArgs();
    // The base style has no border and a transparent background and is centred vertically; the
    // named states below add only their veils.
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(args)
        .Border(Orv::SRectF(0.0f), false)
        .BackgroundColor(Orv::SColorF::Transparent, false)
        .VAlign(Orv::EVAlign::Center, false);
    // The states are looked up by name and changed only when they are button styles.
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(args.getState(Orv::U8String("hover")))) {
        hover->BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.1f), true);
    }
    if (auto* press = dynamic_cast<Orv::SButtonBox_Style*>(args.getState(Orv::U8String("press")))) {
        press->BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.05f), true);
    }
    return args;
}

void SetVisible(Orv::SWidget* widget, bool visible) {
    if (widget == nullptr) {
        return;
    }
    const Orv::EVisibility wanted = visible ? Orv::EVisibility::Visible : Orv::EVisibility::Collapsed;
    // The style is written only on change, so calling this every frame leaves unchanged widgets
    // untouched.
    if (widget->getStyle()->getVisibility() != wanted) {
        widget->getStyle()->setVisibility(wanted);
    }
}

namespace {

// The width a row of widgets asks for: its shown children with their margins.
float NaturalWidth(const Orv::SWidget* row) {
    float width = 0.0f;
    for (const Orv::SWidget* child : row->getChildren()) {
        // Collapsed children take no room. Hidden ones are not skipped and still count.
        if (child->getStyle()->getVisibility() == Orv::EVisibility::Collapsed) {
            continue;
        }
        const Orv::SRectF margin = child->getStyle()->getMargin();
        width += child->getDesiredSize().x + margin.left + margin.right;
    }
    return width;
}

} // namespace

void FitTitleBar(Orv::SWidget* nameBox, Orv::SWidget* transport, const Orv::SWidget* menus,
                 const Orv::SWidget* generate) {
    // The transport's parent is the area whose left edge is the origin for low, high and the
    // margin.
    Orv::SWidget* const area = transport != nullptr ? transport->getParent() : nullptr;
    if (area == nullptr || menus == nullptr || generate == nullptr) {
        return;
    }
    constexpr float Gap = 8.0f;
    const float origin = area->getGeometry().getAbsolutePosition().x;
    const float natural = NaturalWidth(transport);
    // low and high bound the free span in the area's frame: from the menus' right edge plus the
    // gap to the generate button's left edge less the gap.
    const float low = menus->getGeometry().getAbsolutePosition().x + menus->getGeometry().getSize().x + Gap - origin;
    const float high = generate->getGeometry().getAbsolutePosition().x - Gap - origin;
    // For example, an area 800 wide with a transport 300 wide gives centred 250. With low 200 and
    // high 600 the row spans 250 to 550 and fits, so the centred branch is taken.
    const float centred = (area->getGeometry().getSize().x - natural) * 0.5f;
    Orv::SWidget_Style* const style = transport->getStyle();
    Orv::SRectF margin = style->getMargin();
    if (centred >= low && centred + natural <= high) {
        if (style->getHAlign() != Orv::EHAlign::Center) {
            style->setHAlign(Orv::EHAlign::Center);
        }
        if (margin.left != 0.0f) {
            margin.left = 0.0f;
            style->setMargin(margin);
        }
        if (style->getWidth() != Orv::SWidget_Style::SizeNotSet) {
            style->setWidth(Orv::SWidget_Style::SizeNotSet);
        }
    } else {
        // room is never negative. With low 200, high 400 and natural 300, room 200 is too small,
        // so the row starts at 200 and is cut to width 200. With high 600, centred 100 is clamped
        // up to 200.
        const float room = std::max(high - low, 0.0f);
        const float left = room >= natural ? std::clamp(centred, low, high - natural) : low;
        if (style->getHAlign() != Orv::EHAlign::Left) {
            style->setHAlign(Orv::EHAlign::Left);
        }
        // Floored values are rewritten only when they move by a whole unit, so small float changes
        // between frames don't restyle the row.
        if (std::fabs(margin.left - std::floor(left)) >= 1.0f) {
            margin.left = std::floor(left);
            style->setMargin(margin);
        }
        const float width = std::floor(std::min(natural, room));
        if (std::fabs(style->getWidth() - width) >= 1.0f) {
            style->setWidth(width);
        }
    }
    // Clipping to bounds cuts off whatever goes past the width set above.
    if (style->getClip() != Orv::EClipType::ClipToBounds) {
        style->setClip(Orv::EClipType::ClipToBounds);
    }
    FitFileName(nameBox, transport);
}

void FitFileName(Orv::SWidget* nameBox, const Orv::SWidget* transport) {
    Orv::SWidget* const row = nameBox != nullptr ? nameBox->getParent() : nullptr;
    if (row == nullptr || transport == nullptr) {
        return;
    }
    constexpr float Gap = 8.0f;       // layout units between the name and the transport
    constexpr float Smallest = 40.0f; // narrower than this, no name is better than a cut one
    // For example, with the row at x 100 and the transport at 400, room is 292 and the row shows
    // at width 292. With the transport at 140, room is 32, below Smallest, so the row is hidden
    // and set to 40.
    const float room =
        transport->getGeometry().getAbsolutePosition().x - row->getGeometry().getAbsolutePosition().x - Gap;
    Orv::SWidget_Style* const style = row->getStyle();
    if (style->getClip() != Orv::EClipType::ClipToBounds) {
        style->setClip(Orv::EClipType::ClipToBounds);
    }
    const bool fits = room >= Smallest;
    const Orv::EVisibility wanted = fits ? Orv::EVisibility::Visible : Orv::EVisibility::Hidden;
    if (style->getVisibility() != wanted) {
        style->setVisibility(wanted);
    }
    const float width = fits ? std::floor(room) : Smallest;
    if (std::fabs(style->getWidth() - width) >= 1.0f) {
        style->setWidth(width);
    }
}

} // namespace Qvk::MainWindowParts
