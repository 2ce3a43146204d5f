#pragma once

#include "orvgui/widget/SWidget.h"

namespace Orv {

class SMenuWindow;

// The thin line between groups of rows in a menu window: a widget 6 units high across the row list with a
// one-unit line through its middle, in the dividing-line colour of its window's style. GUI thread only.
class SMenuDividingLine : public SWidget {
    ORV_REFLECT_BODY(SMenuDividingLine);

public:
    class ConstructArgs;

    SMenuDividingLine();
    ~SMenuDividingLine() override;
    // Default arguments: a plain SWidget_Style 6 high, no window.
    static ConstructArgs MakeConstructArgs();

    // The menu window whose style colours the line (its parent window); null draws nothing.
    SMenuWindow* getMenuWindow() const { return m_menu_window; }

    SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(SAbstractConstructArgs* args) override;
    void onPaint(SGraphics* graphics) override;

private:
    SMenuWindow* m_menu_window = nullptr; // not owned: the window holding the line outlives it
};

class SMenuDividingLine::ConstructArgs : public SWidget::ConstructArgs {
public:
    ConstructArgs();
    // The style's height becomes 6.
    void construct() override;

    SMenuWindow* menuWindow = nullptr;
};

} // namespace Orv
