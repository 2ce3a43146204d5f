/*
 * Storage of the shared float decimal count, starting at two.
 */
#include "orvcore/reflect/SDynamicValueObject.h"

namespace Orv {

int16_t SDynamicValueObject::FloatSerializeDecimals = 2;

} // namespace Orv
