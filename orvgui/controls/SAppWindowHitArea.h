#pragma once

#include "orvgui/widget/SControlWidget.h"

namespace Orv {

class SAbstractWindow;

// A transparent control that, while the pointer is over it, tells its window's native window which part of
// a frame it stands for (caption or one of the eight resize edges and corners), so that a frameless window
// is moved and resized by the system. Not focusable. GUI thread only.
class SAppWindowHitArea : public SControlWidget {
    ORV_REFLECT_BODY(SAppWindowHitArea);

public:
    class ConstructArgs;

    SAppWindowHitArea();
    ~SAppWindowHitArea() override;
    // Default arguments: a plain SControlWidget_Style, kind 9 (client), the root window as target.
    static ConstructArgs MakeConstructArgs();

    // A value of SAppWindow::HitArea.
    int getKind() const { return m_kind; }
    SAbstractWindow* getTargetWindow() const { return m_target; }

    SAbstractConstructArgs* newConstructArgs() override;

protected:
    // Takes kind and target only: the control-widget construction does not run.
    void onConstruct(SAbstractConstructArgs* args) override;
    void onMouseFrontEnter() override;
    void onMouseFrontLeave() override;

private:
    SAbstractWindow* window();

    int m_kind = 9;
    SAbstractWindow* m_target = nullptr; // not owned; null: the root window
};

class SAppWindowHitArea::ConstructArgs : public SControlWidget::ConstructArgs {
public:
    ConstructArgs();

    int kind = 9;
    SAbstractWindow* targetWindow = nullptr;
};

} // namespace Orv
