#pragma once

#include "orvcore/reflect/SField.h"

namespace Orv {

// A record's field named "this": the object itself, typed as the record's class.
class SSelfField : public SField {
public:
    SSelfField(SClass* owner, const EFieldType& type, const char* name, unsigned short index, uint64_t flags,
               const char* metadata);
    ~SSelfField() override;

    // The object itself.
    void* getAddr(SDynamicObject* object) const override;
};

} // namespace Orv
