#pragma once

#include "setup/framework/CObject.h"

#include <vector>

namespace Setup {

class CCanvas;
class CWidget;
class CWindow;

// A rectangle of a window with its own background; its widgets are positioned relative to it.
class CPanel : public CObject {
public:
    CPanel(int x, int y, int width, int height, CColor background)
        : x(x), y(y), width(width), height(height), background(background) {}

    // Appends the widget (not owned), attaches it and invalidates it.
    void AddWidget(CWidget* widget);
    // Takes the panel out of its window: widgets are detached and keep their pressed and hovered flags.
    void Detach();
    void Paint(CCanvas& canvas);

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    CWindow* window = nullptr;
    std::vector<CWidget*> widgets;
    CColor background = 0x00FFFFFF;
};

} // namespace Setup
