#pragma once

// What the layout tests of the controls stand on: a window-like root with its own GUI context (no native
// window, so nothing needs a display), leaf widgets of a fixed desired size with their margins and
// alignments, and one layout pass over the tree (measure children first, then arrange parents first); and
// the check that classes are registered for reflection under their parents.

#include "tests/orvgui/GuiTestEnvironment.h"

#include "orvcore/geometry/SRectF.h"
#include "orvcore/math/SVec2.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SDynamicObject.h"
#include "orvgui/style/SWidget_Style.h"

#include <initializer_list>
#include <memory>
#include <ostream>
#include <vector>

namespace ControlsTest {

// What a test says about one leaf child.
struct Leaf {
    Orv::SVec2 size; // its desired size (the style's explicit width and height)
    Orv::SRectF margin = Orv::SRectF(0.0f);
    Orv::EHAlign h = Orv::EHAlign::Fill;
    Orv::EVAlign v = Orv::EVAlign::Fill;
    bool fill = false;
    float ratio = 1.0f;
    Orv::EVisibility visibility = Orv::EVisibility::Visible;
};

// Where a widget was put: local position and size.
struct Placed {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    bool operator==(const Placed& other) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Placed& p) {
        return out << "(x " << p.x << ", y " << p.y << ", w " << p.w << ", h " << p.h << ')';
    }
};

// A class name and the name of the class it is registered under.
struct ClassUnder {
    const char* name;
    const char* parent;
};

// Every class is found by name under its parent, and an object made from its record has that record and
// is released by it. Fatal failures end the check; callers wrap it in ASSERT_NO_FATAL_FAILURE.
inline void ExpectRegisteredUnderParents(std::initializer_list<ClassUnder> classes) {
    for (const ClassUnder& c : classes) {
        SCOPED_TRACE(c.name);
        Orv::SClass* record = Orv::SClassFactory::GetClass(c.name);
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->getParent(), nullptr);
        EXPECT_STREQ(record->getParent()->getName(), c.parent);
        Orv::SDynamicObject* object = record->newInstance();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->getClass(), record);
        EXPECT_TRUE(record->release(object));
    }
}

class Fixture : public GuiTest::GuiEnvironment {
protected:
    void SetUp() override {
        GuiEnvironment::SetUp();
        m_window = std::make_unique<GuiTest::TestWindow>();
        GuiTest::Construct(m_window.get());
    }
    void TearDown() override {
        m_window.reset(); // detaches its children first
        m_owned.clear();
        GuiEnvironment::TearDown();
    }

    // A widget of class W constructed with `args`, kept until the end of the test.
    template <typename W> W* make(Orv::SAbstractConstructArgs& args) {
        m_owned.push_back(std::make_unique<W>());
        W* widget = static_cast<W*>(m_owned.back().get());
        widget->construct(&args);
        return widget;
    }

    // A leaf child appended to `parent`.
    Orv::SWidget* leaf(Orv::SWidget* parent, const Leaf& item) {
        auto* style = new Orv::SWidget_Style();
        style->Width(item.size.x, true)
            .Height(item.size.y, true)
            .Margin(item.margin, true)
            .HAlign(item.h, true)
            .VAlign(item.v, true)
            .Fill(item.fill, true)
            .FillRatio(item.ratio, true)
            .Visibility(item.visibility, true);
        Orv::SWidget::ConstructArgs args;
        args.style = Orv::SStyleAdaper(style);
        Orv::SWidget* widget = make<Orv::SWidget>(args);
        parent->addWidget(widget);
        return widget;
    }

    // Puts `top` into the window at (0, 0) with `size` (when not yet there) and runs one layout pass.
    void layout(Orv::SWidget* top, Orv::SVec2 size) {
        if (top->getParent() == nullptr) {
            m_window->addWidget(top);
        }
        top->setPosition(Orv::SVec2(0.0f, 0.0f));
        top->setSize(size);
        m_window->context().clearDirty();
        Orv::SGuiContextProbe::layout(m_window->context());
    }

    static Placed placed(const Orv::SWidget* widget) {
        const Orv::SGeometry& g = widget->getGeometry();
        return {g.getLocalPosition().x, g.getLocalPosition().y, g.getSize().x, g.getSize().y};
    }

    GuiTest::TestWindow& window() { return *m_window; }

private:
    std::vector<std::unique_ptr<Orv::SWidget>> m_owned;
    std::unique_ptr<GuiTest::TestWindow> m_window;
};

} // namespace ControlsTest
