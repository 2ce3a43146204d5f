#pragma once

#include "orvcore/reflect/SDynamicObject.h"
#include "orvcore/reflect/SReflectBody.h"
#include "orvcore/string/U8String.h"
#include "orvgui/style/StyleEnums.h"

namespace Orv {

// One entry of a combo box: the text shown, a free value text for the caller and the selected flag,
// which the combo box keeps on its selected entry only. A plain value; widget XML makes options by class
// and fills the reflected fields from the attributes.
class SComboBoxOption : public SDynamicObject {
    ORV_REFLECT_BODY(SComboBoxOption);

public:
    SComboBoxOption();
    SComboBoxOption(const U8String& name, const U8String& value, bool selected);
    SComboBoxOption(const SComboBoxOption& other);
    SComboBoxOption(SComboBoxOption&& other);
    SComboBoxOption& operator=(const SComboBoxOption& other);
    SComboBoxOption& operator=(SComboBoxOption&& other);
    ~SComboBoxOption() override;

    SComboBoxOptionType type = SComboBoxOptionType::Option;
    U8String name;
    U8String value;
    bool selected = false;
};

} // namespace Orv
