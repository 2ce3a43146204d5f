#pragma once

#include "orvcore/math/SColorF.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SDelegate.h"

namespace Qvk {

// A swatch that shows a colour with its transparency. A press (any button) pops up a UIColorPickerWindow
// below it; every change made there lands in the swatch at once and is reported through `colorChanged`, and
// once more when the pop-up closes. GUI thread only.
class UIColorPicker : public Orv::SBorder {
    ORV_REFLECT_BODY(UIColorPicker);

public:
    class ConstructArgs;
    using ColorChangedDelegate = Orv::SDelegate<void(const Orv::SColorF&)>;

    UIColorPicker();
    UIColorPicker(const UIColorPicker&) = delete;
    UIColorPicker& operator=(const UIColorPicker&) = delete;
    ~UIColorPicker() override;
    static ConstructArgs MakeConstructArgs();

    const Orv::SColorF& getColor() const { return m_color; }
    // Shows `color` without reporting it (the owner's value changed).
    void setColor(const Orv::SColorF& color);

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    Orv::SEventReply onMouseDown(const Orv::SPointerEvent& event) override;

private:
    // A change made in the pop-up: shown and reported.
    void onWindowColorChanged(const Orv::SColorF& color);
    void reportColor();

    Orv::SColorF m_color = Orv::SColorF::White;
    ColorChangedDelegate m_color_changed;
};

class UIColorPicker::ConstructArgs : public Orv::SBorder::ConstructArgs {
public:
    // No border and corner radius 2; a white border of 1 in "hover".
    void construct() override;

    Orv::SColorF color = Orv::SColorF::White;
    ColorChangedDelegate colorChanged;
};

} // namespace Qvk
