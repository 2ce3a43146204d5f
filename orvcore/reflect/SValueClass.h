#pragma once

#include "orvcore/reflect/SClass.h"

namespace Orv {

// Record of a value class (SDynamicValueObject): serialisation writes its objects as their text form.
class SValueClass : public SClass {
public:
    // As SClass; the size is stored as 16 bits.
    SValueClass(const char* name, SClass* parent, unsigned int size, RtClass_FuncSet functions,
                const char* metadata = nullptr);
    ~SValueClass() override;
};

} // namespace Orv
