/*
 * Registers FreeInstrument for reflection as a value class with no fields.
 */
#include "qvkeditor/instrument/FreeInstrument.h"

namespace Qvk {

ORV_REFLECT_VALUE_CLASS(FreeInstrument, Instrument);
ORV_REFLECT_FIELDS(FreeInstrument) {}

} // namespace Qvk
