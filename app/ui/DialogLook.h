#pragma once

#include "orvgui/widget/SControlWidget.h"

namespace Orv {
class SAbstractWindow;
class SWindow_Style;
} // namespace Orv

// The pieces of the program's dialog look that the dialogs' construction-argument hooks take one by one,
// and the dialogs' shared close. GUI thread only.
namespace Qvk::DialogLook {

void MakeFocusable(Orv::SControlWidget::ConstructArgs& args);
// No maximise and no minimise button.
void NoMaximizeOrMinimize(Orv::SWindow_Style& style);
// The small program icon, through the application's resource manager (none without one).
void SetWindowIcon(Orv::SWindow_Style& style);
// What a dialog's close button does: the window goes with its whole tree (it never merely hides).
void CloseDialog(Orv::SAbstractWindow& window);
// What a dialog does as it goes: gives the keyboard focus back to `parent` (the window it was opened over)
// unless that is null or destroyed.
void FocusParent(Orv::SAbstractWindow* parent);

} // namespace Qvk::DialogLook
