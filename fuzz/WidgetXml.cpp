// Widget XML documents come from files: build any text into a widget tree (or nothing) without fault,
// and delete what was built. A few local widget classes give the builder field types, a pointer path to
// a second widget and virtual elements (menus) to work on.

#include "orvcore/error/SException.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "orvgui/menu/SMenu.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SWidget.h"
#include "orvgui/xml/SWidgetBuilder.h"

#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace FuzzWidgetXml {

// Label gives the builder one field of each kind (string, 32- and 64-bit integers, double,
// colour), each registered under its XML name at the bottom of the namespace.
class Label : public Orv::SWidget {
    ORV_REFLECT_BODY(Label);

public:
    Orv::U8String m_text;
    int32_t m_count = 0;
    int64_t m_big = 0;
    double m_ratio = 0.0;
    Orv::SColorF m_tint;
};

class Panel : public Orv::SWidget {
    ORV_REFLECT_BODY(Panel);

public:
    // Panel owns m_caption and deletes it, so copying is removed to keep two panels from deleting
    // the same caption.
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;
    Panel() = default;
    ~Panel() override { delete m_caption; }

    Label* m_caption = nullptr;

private:
    // A default caption is made only when the XML did not set one, so m_caption is never null
    // after construction.
    void onConstruct(Orv::SAbstractConstructArgs* args) override {
        SWidget::onConstruct(args);
        if (m_caption == nullptr) {
            m_caption = new Label();
            Orv::SWidget::ConstructArgs captionArgs;
            m_caption->construct(&captionArgs);
        }
    }
};

class MenuBar : public Orv::SWidget {
    ORV_REFLECT_BODY(MenuBar);

public:
    Orv::SArray<Orv::SMenu> m_menus;

private:
    // This override names "menus" as a virtual element, giving the builder menu elements to work
    // on.
    XMLVirtualElement isEnableXMLVirtualElement() override { return {"menus", true}; }
};

ORV_REFLECT_CLASS(Label, Orv::SWidget)
ORV_REFLECT_FIELDS(Label) {
    ORV_FIELD(m_text, 0, nullptr, "text");
    ORV_FIELD(m_count, 0, nullptr, "count");
    ORV_FIELD(m_big, 0, nullptr, "big");
    ORV_FIELD(m_ratio, 0, nullptr, "ratio");
    ORV_FIELD(m_tint, 0, nullptr, "tint");
}
ORV_REFLECT_CLASS(Panel, Orv::SWidget)
ORV_REFLECT_FIELDS(Panel) {
    ORV_FIELD(m_caption, 4, nullptr, "caption");
}
ORV_REFLECT_CLASS(MenuBar, Orv::SWidget)
ORV_REFLECT_FIELDS(MenuBar) {
    ORV_FIELD(m_menus, 0, nullptr, "menus");
}

} // namespace FuzzWidgetXml

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The chart and the application live for the whole process and are made on the first call. The
    // chart is set in use and reflection is started before the application is created.
    static Orv::SColorChart chart;
    static Orv::SGuiApplication* application = [] {
        Orv::SColorChart::SetInUse(&chart);
        Orv::SReflectSystem::Init(false);
        return new Orv::SGuiApplication();
    }();
    (void)application;
    // Inputs above 16 KiB are skipped.
    if (size > 16384) {
        return 0;
    }
    // The builder sees the text only up to its first zero byte, since it gets c_str.
    const std::string text(reinterpret_cast<const char*>(data), size);
    Orv::SException exception;
    Orv::SWidget* root = Orv::SWidgetBuilder::Parse(Orv::U8String(text.c_str()), &exception);
    // A root may come back only when the exception records success.
    FuzzSupport::Check(root == nullptr || exception.success());
    if (root != nullptr) {
        // A built root must be constructed and have no parent; destroyAll(true) then frees the
        // whole tree it built.
        FuzzSupport::Check(root->isConstructed() && root->getParent() == nullptr);
        root->destroyAll(true);
    }
    return 0;
}
