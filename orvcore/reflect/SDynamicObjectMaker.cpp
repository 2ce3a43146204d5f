/*
 * Turns a class record or a registered name into a new object through SClass::newInstance. The
 * name path uses the silent IsClassExist lookup, so a miss logs only this file's own error.
 */
#include "orvcore/reflect/SDynamicObjectMaker.h"

#include "orvcore/reflect/RtLog.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"

namespace Orv {

SDynamicObject* SDynamicObjectMaker::NewDynamicObjectFromClass(SClass* record) {
    return record != nullptr ? record->newInstance() : nullptr;
}

SDynamicObject* SDynamicObjectMaker::NewDynamicObjectFromName(const char* name) {
    SClass* record = nullptr;
    if (!SClassFactory::IsClassExist(name, &record)) {
        RtLog(RtLogLevel::Error, "class: %s is not exist!", name != nullptr ? name : "");
        return nullptr;
    }
    return record->newInstance();
}

} // namespace Orv
