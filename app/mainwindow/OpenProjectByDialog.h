#pragma once

namespace Orv {
class SWidget;
}

namespace Qvk {

// Asks for a project file ("打开") and opens it; then activates the window of `widget` and gives `widget`
// the keyboard focus, whether or not a file was chosen. GUI thread.
void OpenProjectByDialog(Orv::SWidget* widget);

} // namespace Qvk
