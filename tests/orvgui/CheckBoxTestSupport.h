#pragma once

// What the check box and radio box tests stand on: a shown window without a display (the headless fixture)
// with the widget library's embedded icons alive, boxes built with a label of fixed size (so that the
// layout does not depend on the fonts of the machine), and clicks sent through the window's GUI context.

#include "tests/orvgui/HeadlessWindowTest.h"

#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/resource/SEmbeddedResources.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/widget/SGuiContext.h"

#include <memory>
#include <string>
#include <vector>

namespace CheckBoxTest {

// Every call of a checked delegate, in order.
struct Calls {
    std::vector<bool> values;
    Orv::SCheckBox::CheckedDelegate delegate() {
        return Orv::SCheckBox::CheckedDelegate([this](bool checked) { values.push_back(checked); });
    }
};

// Arguments of class A (SCheckBox or SRadioBox arguments) with a 40 x 16 label.
template <typename A> A FixedArgs(A args) {
    if (auto* label = dynamic_cast<Orv::SLabel_Style*>(args.m_label.style.get())) {
        label->Width(40.0f, true).Height(16.0f, true);
    }
    return args;
}

class Fixture : public GuiTest::HeadlessWindowTest {
protected:
    void SetUp() override {
        HeadlessWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        resources = std::make_unique<Orv::SEmbeddedResources>();
    }
    void TearDown() override {
        HeadlessWindowTest::TearDown(); // the widgets go first: their styles point at the icons
        resources.reset();
    }

    // A box of class W built from `args` under `parent` at `rect` (left, top, width, height).
    template <typename W, typename A> W* add(Orv::SWidget* parent, A args, Orv::SRectF rect) {
        auto* box = new W();
        box->construct(&args);
        return place(parent, box, rect);
    }

    // One frame of the application: pointer pass, layout and paint.
    void frame() {
        context().markDirty(Orv::EInvalidFlag::Tree | Orv::EInvalidFlag::Layout | Orv::EInvalidFlag::Paint);
        context().onTick(1.0f / 60.0f);
    }
    // The pointer moves to (x, y) and rests there for two frames (move, then enter and leave).
    void moveTo(float x, float y) {
        context().onMouseEnter(Orv::SVec2(x, y));
        context().onMouseMove(Orv::SVec2(x, y));
        frame();
        frame();
    }
    void press(float x, float y, Orv::EMouseButton button = Orv::EMouseButton::Left) {
        moveTo(x, y);
        context().onMouseDown(button, Orv::SVec2(x, y));
        frame();
    }
    void release(float x, float y, Orv::EMouseButton button = Orv::EMouseButton::Left) {
        context().onMouseUp(button, Orv::SVec2(x, y));
        frame();
    }
    void click(float x, float y, Orv::EMouseButton button = Orv::EMouseButton::Left) {
        press(x, y, button);
        release(x, y, button);
    }
    void click(const Orv::SWidget* widget) {
        const Orv::SRectF r = widget->getGeometry().getRect();
        click((r.left + r.right) * 0.5f, (r.top + r.bottom) * 0.5f);
    }

    std::unique_ptr<Orv::SEmbeddedResources> resources;
};

} // namespace CheckBoxTest
