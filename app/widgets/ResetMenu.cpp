/*
 * Builds the one-button reset menu, whose click lambda owns the moved-in callback, and pops a menu
 * up at a pointer in screen coordinates.
 */
#include "app/widgets/ResetMenu.h"

#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/widget/SControlWidget.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SPointerEvent.h"

#include <utility>

namespace Qvk {

Orv::SMenu MakeResetMenu(std::function<void()> reset) {
    Orv::SMenu menu;
    menu.Width(60.0f);
    menu.Append(
        Orv::SMenu::Button(Orv::U8String("重置"))
            .Bind_Click(Orv::SMenuElement::ClickCallback([reset = std::move(reset)](Orv::SMenuElement*) { reset(); })));
    return menu;
}

void PopupResetMenu(Orv::SMenu& menu, Orv::SControlWidget* control, const Orv::SPointerEvent& event) {
    Orv::SGuiApplication* application = Orv::SGuiApplication::Get();
    Orv::SAbstractWindow* window = control->getRootWindow();
    // Without both there is no screen point to show the menu at, so the press is dropped.
    if (application == nullptr || window == nullptr) {
        return;
    }
    Orv::SArray<Orv::SControlWidget*> keepOpen;
    keepOpen.append(control);
    application->popupMenu(window->getPosition() + event.m_client_position, &menu, window, Orv::SVec2(0.0f, 0.0f),
                           Orv::EWindowPopupDirection::BelowLeft, keepOpen);
}

} // namespace Qvk
