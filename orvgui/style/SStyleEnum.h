#pragma once

#include "orvcore/reflect/EFieldType.h"
#include "orvcore/reflect/RtTypeText.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SEnumClass.h"
#include "orvcore/reflect/SEnumItem.h"
#include "orvcore/string/U8String.h"

#include <type_traits>

namespace Orv {

// A reflected enumeration known by its type: its record, and its values read from and printed as the
// words style sheets use. The record is found by the type's name as the templates spell it, reduced to
// the bare name. Names are matched exactly, case included.
template <typename E> class SStyleEnum {
    static_assert(std::is_enum_v<E>, "SStyleEnum takes an enumeration type");

public:
    // The registered record, or null when the enumeration is not registered.
    static SEnumClass* Class() {
        char name[256] = {};
        EFieldType::ParseTypeID(name, nullptr, RtTypeText<E>().c_str());
        SClass* record = nullptr;
        return SClassFactory::IsClassExist(name, &record) ? dynamic_cast<SEnumClass*>(record) : nullptr;
    }

    // The value whose item name or style name is `text`; false (value unchanged, a warning logged) when
    // no item has it.
    static bool Read(const U8String& text, E& value) {
        const SEnumClass* record = Class();
        const SEnumItem* item = record != nullptr ? record->getItemByName(text.data()) : nullptr;
        if (item == nullptr) {
            return false;
        }
        value = static_cast<E>(item->getValue());
        return true;
    }

    // The first style name of the value's item, or its item name when it has none; empty (a warning
    // logged) for a value without an item.
    static U8String Print(E value) {
        const SEnumClass* record = Class();
        const SEnumItem* item = record != nullptr ? record->getItemByValue(static_cast<signed char>(value)) : nullptr;
        if (item == nullptr) {
            return U8String();
        }
        return U8String(item->getAliasNameCount() > 0 ? item->getAliasName(0) : item->getName());
    }
};

} // namespace Orv
