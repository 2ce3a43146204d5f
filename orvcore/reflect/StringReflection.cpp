// Reflection records of the two string classes: value classes whose text form is the text itself.

#include "orvcore/reflect/SReflect.h"
#include "orvcore/string/U16String.h"
#include "orvcore/string/U8String.h"

namespace Orv {

ORV_REFLECT_VALUE_CLASS(U8String, SDynamicValueObject);
ORV_REFLECT_FIELDS(U8String) {
    ORV_FIELD(m_length);
    ORV_FIELD(m_size);
    ORV_FIELD(m_capacity);
    ORV_FIELD(m_data);
}

ORV_REFLECT_VALUE_CLASS(U16String, SDynamicValueObject);
ORV_REFLECT_FIELDS(U16String) {
    ORV_FIELD(m_length);
    ORV_FIELD(m_capacity);
    ORV_FIELD(m_data);
}

} // namespace Orv
