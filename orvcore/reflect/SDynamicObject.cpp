/*
 * Defines the root class record and the object hooks that depend on it. StaticClass hands out a
 * record built on first use, whose create and delete functions wrap new and delete. destroy and
 * isDefValueObj both go through the virtual getClass(), so a subclass's override of getClass
 * redirects both of them to its own record.
 */
#include "orvcore/reflect/SDynamicObject.h"

#include "orvcore/reflect/RtAutoClassRegister.h"
#include "orvcore/reflect/SClass.h"

namespace Orv {

SClass* SDynamicObject::StaticClass() {
    return GetPrivateStaticClass();
}

SClass* SDynamicObject::GetPrivateStaticClass() {
    static SClass record(
        "SDynamicObject", nullptr, RtAccess::Size<SDynamicObject>(),
        RtClass_FuncSet{&SDynamicObject::RtCreateFunc, &SDynamicObject::RtDeleteFunc, nullptr, nullptr}, nullptr);
    return &record;
}

SDynamicObject* SDynamicObject::RtCreateFunc() {
    return RtAccess::New<SDynamicObject>();
}

void SDynamicObject::RtDeleteFunc(SDynamicObject* object) {
    delete object;
}

SClass* SDynamicObject::getClass() const {
    return StaticClass();
}

bool SDynamicObject::destroy() {
    doDestroy();
    return true;
}

void SDynamicObject::doDestroy() {
    // The record's release function frees the object, so this must be the last use of this.
    getClass()->release(this);
}

bool SDynamicObject::isDefValueObj() const {
    return getClass()->getDefValueObj() == this;
}

// Static registration object for the SDynamicObject record, constructed during static
// initialization.
static const RtAutoClassRegister<SDynamicObject, SObject> s_rtAutoClassRegister_SDynamicObject;

} // namespace Orv
