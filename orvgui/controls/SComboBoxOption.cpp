/*
 * Registers the combo-box entry's four fields for reflection, so XML attributes can fill them;
 * construction, copying, moving and destruction are member-wise defaults.
 */
#include "orvgui/controls/SComboBoxOption.h"

#include "orvcore/reflect/SReflect.h"

namespace Orv {

ORV_REFLECT_CLASS(SComboBoxOption, SDynamicObject);
ORV_REFLECT_FIELDS(SComboBoxOption) {
    ORV_FIELD(type);
    ORV_FIELD(value);
    ORV_FIELD(name);
    ORV_FIELD(selected);
}

SComboBoxOption::SComboBoxOption() = default;

// `type` keeps its default, Option.
SComboBoxOption::SComboBoxOption(const U8String& name_, const U8String& value_, bool selected_)
    : name(name_), value(value_), selected(selected_) {}

SComboBoxOption::SComboBoxOption(const SComboBoxOption& other) = default;

SComboBoxOption::SComboBoxOption(SComboBoxOption&& other) = default;

SComboBoxOption& SComboBoxOption::operator=(const SComboBoxOption& other) = default;

SComboBoxOption& SComboBoxOption::operator=(SComboBoxOption&& other) = default;

SComboBoxOption::~SComboBoxOption() = default;

} // namespace Orv
