/*
 * Registers SResourceObject for reflection, with SDynamicObject as its base.
 */
#include "orvapp/image/SResourceObject.h"

namespace Orv {

ORV_REFLECT_CLASS(SResourceObject, SDynamicObject)
ORV_REFLECT_FIELDS(SResourceObject) {}

} // namespace Orv
