#pragma once

namespace Orv {
class SControlWidget;
}

namespace Qvk {

// The "打开" dialog for project files ("qvp", "viza"); a chosen file opens through the application. Then the
// root window of `widget` is activated and `widget` gets the keyboard focus, whether or not a file was chosen
// (unless opening the project took the widget away). Nothing opens when the dialog is cancelled. GUI thread.
void OpenProjectByDialog(Orv::SControlWidget* widget);

} // namespace Qvk
