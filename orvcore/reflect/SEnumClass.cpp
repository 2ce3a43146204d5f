/*
 * Keeps an enum record's items in registration order and indexes them by byte value and by name or
 * alias. register_item fills all three; the lookups only read the maps. The record owns every item
 * and deletes it on destruction.
 */
#include "orvcore/reflect/SEnumClass.h"

#include "orvcore/reflect/RtListText.h"
#include "orvcore/reflect/RtLog.h"

#include <string>
#include <unordered_map>

namespace Orv {

struct SEnumClass::Maps {
    std::unordered_map<int8_t, SEnumItem*> byValue;
    std::unordered_map<std::string, SEnumItem*> byName; // names and aliases
};

SEnumClass::SEnumClass(const char* name, SClass* parent, unsigned int size, RtClass_FuncSet functions)
    : SClass(name, parent, static_cast<unsigned short>(size), functions, nullptr), m_maps(std::make_unique<Maps>()) {}

SEnumClass::~SEnumClass() {
    for (SEnumItem* item : m_items) {
        delete item;
    }
}

void SEnumClass::register_item(signed char value, const char* name, const char* aliases, const char* metadata) {
    auto* item = new SEnumItem(value, name, metadata);
    m_items.append(item);
    // emplace keeps an existing entry: with two items of value 3, getItemByValue(3) returns the
    // first.
    m_maps->byValue.emplace(static_cast<int8_t>(value), item);
    // A duplicate name or alias stays bound to the item registered first.
    m_maps->byName.emplace(item->getName(), item);
    for (const std::string& alias : RtSplitListText(aliases)) {
        // An alias starting with a digit is skipped with a warning: it enters neither the map nor
        // the item's alias list.
        if (!alias.empty() && alias.front() >= '0' && alias.front() <= '9') {
            RtLog(RtLogLevel::Warning, "alias name: \"%s\" starts with a number!", alias.c_str());
            continue;
        }
        m_maps->byName.emplace(alias, item);
        item->m_aliases.append(RtCopyText(alias.c_str()));
    }
}

SEnumItem* SEnumClass::getItemByName(const char* name) const {
    if (name != nullptr) {
        const auto found = m_maps->byName.find(name);
        if (found != m_maps->byName.end()) {
            return found->second;
        }
    }
    // Null names end here too and are logged as empty.
    RtLog(RtLogLevel::Warning, "[Reflect] SEnumClass::getItemByName() Item \"%s\" does not exist!",
          name != nullptr ? name : "");
    return nullptr;
}

SEnumItem* SEnumClass::getItemByValue(signed char value) const {
    const auto found = m_maps->byValue.find(static_cast<int8_t>(value));
    if (found != m_maps->byValue.end()) {
        return found->second;
    }
    RtLog(RtLogLevel::Warning, "[Reflect] SEnumClass::getItemByValue() Item \"%d\" does not exist!",
          static_cast<int>(value));
    return nullptr;
}

} // namespace Orv
