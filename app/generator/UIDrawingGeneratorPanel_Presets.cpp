#include "app/generator/UIDrawingGeneratorPanel.h"

namespace Qvk {

void UIDrawingGeneratorPanel::showStylePresets() {}

void UIDrawingGeneratorPanel::showNewStylePreset() {}

} // namespace Qvk
