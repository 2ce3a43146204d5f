/*
 * Converts a transition list to and from its bracketed text form. toString builds one four-value
 * group per entry and hands the groups to SStringifyUtil; fromString parses groups back, fills any
 * missing trailing values from STransitionProperty's defaults and appends one entry for each group
 * it accepts.
 */
#include "orvgui/style/STransitions.h"

#include "orvcore/math/SStringifyUtil.h"
#include "orvcore/reflect/SEnumClass.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SStyleEnum.h"

namespace Orv {

ORV_REFLECT_VALUE_CLASS(STransitions, SDynamicValueObject);
ORV_REFLECT_FIELDS(STransitions) {
    ORV_FIELD(m_propertys);
}

U8String STransitions::toString() const {
    SArray<SArray<SStringifyUtil::Value>> groups;
    // Looked up once per call; when it is null, every easing is written as its number.
    SEnumClass* easing = SStyleEnum<EEasingFunction>::Class();
    for (const STransitionProperty& entry : m_propertys) {
        SArray<SStringifyUtil::Value> group;
        group.append(SStringifyUtil::Value(entry.m_property));
        group.append(SStringifyUtil::Value(U8String::FromFloat(entry.m_duration, 0)));
        group.append(SStringifyUtil::Value(U8String::FromFloat(entry.m_delay, 0)));
        // A value without an item (0 or above 30) is written as its number, which reads back as the
        // default curve.
        SEnumItem* item = nullptr;
        const auto value = static_cast<signed char>(entry.m_timing_function);
        if (easing != nullptr) {
            for (SEnumItem* candidate : easing->getItems()) {
                if (candidate->getValue() == value) {
                    item = candidate;
                    break;
                }
            }
        }
        group.append(SStringifyUtil::Value(item != nullptr ? U8String(item->getName()) : U8String::FromInt64(value)));
        groups.append(group);
    }
    return SStringifyUtil::ComboValue3D(groups);
}

bool STransitions::fromString(const U8String& text) {
    SArray<SArray<SStringifyUtil::Value>> groups;
    const bool parsed = SStringifyUtil::ParseValue3D(text, groups);
    m_propertys.clear();
    if (!parsed) {
        return false;
    }
    SEnumClass* easing = SStyleEnum<EEasingFunction>::Class();
    for (const SArray<SStringifyUtil::Value>& group : groups) {
        // Example: "[width,0.5]" gives count 2, so only the property and duration are read and the
        // entry keeps delay 0, EaseOutCubic and threshold 1.
        const int count = group.size();
        if (count == 0 || count > 5) {
            continue;
        }
        auto textAt = [&group](int index) -> U8String {
            const SStringifyUtil::Value& value = group[static_cast<unsigned>(index)];
            // A value holding no string gives empty text rather than a read past its string list.
            return value.strings.empty() ? U8String() : value.strings[0];
        };
        STransitionProperty entry;
        entry.m_property = textAt(0);
        if (count >= 2) {
            entry.m_duration = textAt(1).toFloat();
        }
        if (count >= 3) {
            entry.m_delay = textAt(2).toFloat();
        }
        // When the enum class is null, the easing text is ignored and the entry keeps its default
        // curve.
        if (count >= 4 && easing != nullptr) {
            if (SEnumItem* item = easing->getItemByName(textAt(3).data())) {
                entry.m_timing_function = static_cast<EEasingFunction>(item->getValue());
            }
        }
        if (count >= 5) {
            entry.m_discrete_threshold = textAt(4).toFloat();
        }
        m_propertys.append(entry);
    }
    // Returns true even when every group was skipped and the list ends up empty.
    return true;
}

} // namespace Orv
