/*
 * Adds radio behaviour on top of the check box: a click checks this box and unchecks every radio
 * sibling under the same parent.
 */
#include "orvgui/controls/SRadioBox.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SRadioBox_Style.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SRadioBox, SCheckBox);
ORV_REFLECT_FIELDS(SRadioBox) {}

SRadioBox::ConstructArgs::ConstructArgs() {
    style = SStyleAdaper(new SRadioBox_Style());
}

SRadioBox::SRadioBox() = default;

SRadioBox::ConstructArgs SRadioBox::MakeConstructArgs() {
    return ConstructArgs();
}

SRadioBox::~SRadioBox() = default;

SRadioBox_Style* SRadioBox::getStyle() const {
    return dynamic_cast<SRadioBox_Style*>(getStyleRaw());
}

SRadioBox_Style* SRadioBox::getState(const U8String& name) {
    return dynamic_cast<SRadioBox_Style*>(getStateRaw(name));
}

SStyle* SRadioBox::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SRadioBox_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SRadioBox_Style>(source);
}

SAbstractConstructArgs* SRadioBox::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void SRadioBox::onClick() {
    // A click on a checked radio box does nothing, so a click never unchecks it.
    if (isChecked()) {
        return;
    }
    if (SWidget* parent = getParent()) {
        // By index: the list is read, never changed, here.
        const SArray<SWidget*>& siblings = parent->getChildren();
        // The loop also reaches this box itself; the setChecked(true) after it checks it again.
        for (int i = 0; i < siblings.size(); ++i) {
            if (auto* radio = dynamic_cast<SRadioBox*>(siblings[static_cast<unsigned>(i)])) {
                radio->setChecked(false);
            }
        }
    }
    // The box is checked before the notification, so handlers see the whole group already settled.
    setChecked(true);
    notifyChecked();
}

} // namespace Orv
