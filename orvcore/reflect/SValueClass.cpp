/*
 * Record for value classes; construction passes everything to SClass, narrowing the size to
 * unsigned short.
 */
#include "orvcore/reflect/SValueClass.h"

namespace Orv {

SValueClass::SValueClass(const char* name, SClass* parent, unsigned int size, RtClass_FuncSet functions,
                         const char* metadata)
    : SClass(name, parent, static_cast<unsigned short>(size), functions, metadata) {}

SValueClass::~SValueClass() = default;

} // namespace Orv
