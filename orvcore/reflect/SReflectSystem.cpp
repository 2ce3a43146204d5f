/*
 * Both passes walk the records SClassFactory::GetClasses returns, calling init with the defer flag
 * or initDefObject on each.
 */
#include "orvcore/reflect/SReflectSystem.h"

#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"

namespace Orv {

void SReflectSystem::Init(bool deferDefaultObjects) {
    for (SClass* record : SClassFactory::GetClasses()) {
        record->init(deferDefaultObjects);
    }
}

void SReflectSystem::InitDefaultValueObjects() {
    for (SClass* record : SClassFactory::GetClasses()) {
        record->initDefObject();
    }
}

} // namespace Orv
