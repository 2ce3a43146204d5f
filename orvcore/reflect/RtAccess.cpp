/*
 * Forwards the registration calls of the reflection macros to the class factory and to the
 * records. RegisterEnum adds all of its items before registering the record, so the record reaches
 * the factory with its items already in place.
 */
#include "orvcore/reflect/RtAccess.h"

#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SEnumClass.h"

namespace Orv {

void RtAccess::RegisterClass(SClass* record) {
    SClassFactory::Get()->register_class(record);
}

void RtAccess::RegisterField(SClass* record, const EFieldType& type, const char* name, unsigned short index,
                             uint64_t flags, const char* metadata, const char* aliases) {
    record->register_field(type, name, index, flags, metadata, aliases);
}

void RtAccess::RegisterEnum(SEnumClass* record, std::initializer_list<RtEnumItem> items) {
    for (const RtEnumItem& item : items) {
        record->register_item(item.value, item.name, item.aliases, item.metadata);
    }
    RegisterClass(record);
}

} // namespace Orv
