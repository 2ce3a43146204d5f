/*
 * Serialises a Timbre as a two-value combo string of its name and preset index and parses it back,
 * reading the first string of each of the first two values.
 */
#include "qvkeditor/instrument/Timbre.h"

#include "orvcore/math/SStringifyUtil.h"

namespace Qvk {

ORV_REFLECT_VALUE_CLASS(Timbre, Orv::SDynamicValueObject);
ORV_REFLECT_FIELDS(Timbre) {}

Orv::U8String Timbre::toString() const {
    Orv::SArray<Orv::SStringifyUtil::Value> values;
    values.append(Orv::SStringifyUtil::Value(name));
    values.append(Orv::SStringifyUtil::Value(Orv::U8String::FromInt32(presetIndex)));
    return Orv::SStringifyUtil::ComboValue2D(values);
}

bool Timbre::fromString(const Orv::U8String& text) {
    Orv::SArray<Orv::SStringifyUtil::Value> values;
    if (!Orv::SStringifyUtil::ParseValue2D(text, values, nullptr)) {
        name = Orv::U8String();
        presetIndex = 0;
        return false;
    }
    // Checks the index against values.size(), so a text holding only a name yields an empty second
    // part.
    const auto firstString = [&values](unsigned int index) {
        if (static_cast<int>(index) < values.size() && !values[index].strings.empty()) {
            return values[index].strings[0];
        }
        return Orv::U8String();
    };
    name = firstString(0);
    presetIndex = firstString(1).toInt32();
    return true;
}

} // namespace Qvk
