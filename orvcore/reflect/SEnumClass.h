#pragma once

#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SEnumItem.h"

#include <memory>

namespace Orv {

// Record of a reflected enum: the values are one signed byte; items are found by value and by name or
// alias. Built and filled once by the enum's registration object while its library loads.
class SEnumClass : public SClass {
public:
    // Enums have size 1 and an empty function set.
    SEnumClass(const char* name, SClass* parent, unsigned int size, RtClass_FuncSet functions);
    ~SEnumClass() override;

    // By name or alias; null and a warning when absent.
    SEnumItem* getItemByName(const char* name) const;
    // By value (the first item registered with it); null and a warning when absent.
    SEnumItem* getItemByValue(signed char value) const;
    const SArray<SEnumItem*>& getItems() const { return m_items; }

private:
    friend struct RtAccess;
    struct Maps;

    // aliases and metadata: list texts or null (note the order: aliases first).
    void register_item(signed char value, const char* name, const char* aliases, const char* metadata);

    SArray<SEnumItem*> m_items;
    std::unique_ptr<Maps> m_maps;
};

} // namespace Orv
