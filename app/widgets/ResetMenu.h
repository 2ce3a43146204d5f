#pragma once

#include "orvgui/menu/SMenu.h"

#include <functional>

namespace Orv {
class SControlWidget;
struct SPointerEvent;
} // namespace Orv

namespace Qvk {

// The context menu of the program's value controls: named "Menu", 60 wide, one button "重置" that calls
// `reset`. The control owns the menu, so `reset` may capture the control.
Orv::SMenu MakeResetMenu(std::function<void()> reset);

// Pops `menu` up at the pointer of `event` (the root window's screen position plus the pointer's window
// position), with `control` as the one control whose presses do not close it. Nothing outside a window.
void PopupResetMenu(Orv::SMenu& menu, Orv::SControlWidget* control, const Orv::SPointerEvent& event);

} // namespace Qvk
