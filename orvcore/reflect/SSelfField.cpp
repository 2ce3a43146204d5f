/*
 * A field whose address is the object itself, ignoring owner and index; a null object gives null.
 */
#include "orvcore/reflect/SSelfField.h"

namespace Orv {

SSelfField::SSelfField(SClass* owner, const EFieldType& type, const char* name, unsigned short index, uint64_t flags,
                       const char* metadata)
    : SField(owner, type, name, index, flags, metadata) {}

SSelfField::~SSelfField() = default;

void* SSelfField::getAddr(SDynamicObject* object) const {
    return object;
}

} // namespace Orv
