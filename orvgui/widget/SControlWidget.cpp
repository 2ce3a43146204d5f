#include "orvgui/widget/SControlWidget.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SControlWidget_Style.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SControlWidget, SBox);
ORV_REFLECT_FIELDS(SControlWidget) {}

SControlWidget::ConstructArgs::ConstructArgs() {
    style = SStyleAdaper(new SControlWidget_Style());
}

SControlWidget::SControlWidget() = default;

SControlWidget::ConstructArgs SControlWidget::MakeConstructArgs() {
    return ConstructArgs();
}

SControlWidget::~SControlWidget() = default;

SControlWidget_Style* SControlWidget::getStyle() const {
    return dynamic_cast<SControlWidget_Style*>(getStyleRaw());
}

SControlWidget_Style* SControlWidget::getState(const U8String& name) {
    return dynamic_cast<SControlWidget_Style*>(getStateRaw(name));
}

SStyle* SControlWidget::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SControlWidget_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SControlWidget_Style>(source);
}

SAbstractConstructArgs* SControlWidget::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void SControlWidget::onConstruct(SAbstractConstructArgs* args) {
    SBox::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_focusable = own->m_focusable;
    }
}

} // namespace Orv
