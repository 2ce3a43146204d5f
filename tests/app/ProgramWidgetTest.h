#pragma once

#include "tests/app/ProgramEditor.h"
#include "tests/orvgui/GuiTestEnvironment.h"

#include "orvcore/math/SVec2.h"
#include "orvgui/widget/SWidget.h"

#include <memory>
#include <vector>

namespace AppTest {

// Program widgets built without a window over a program editor (published as the running editor): `make`
// builds one from its default arguments at a size, and TearDown destroys every widget made before the
// editor goes.
class ProgramWidgetTest : public GuiTest::GuiEnvironment {
protected:
    void SetUp() override {
        GuiEnvironment::SetUp();
        program = std::make_unique<ProgramEditor>();
    }
    void TearDown() override {
        for (Orv::SWidget* widget : made) {
            widget->destroyAll(true);
        }
        program.reset();
        GuiEnvironment::TearDown();
    }
    template <typename W> W* make(Orv::SVec2 size) {
        auto* widget = new W();
        typename W::ConstructArgs args = W::MakeConstructArgs();
        widget->construct(&args);
        widget->setSize(size);
        made.push_back(widget);
        return widget;
    }

    std::unique_ptr<ProgramEditor> program;
    std::vector<Orv::SWidget*> made;
};

} // namespace AppTest
