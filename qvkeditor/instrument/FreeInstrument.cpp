#include "qvkeditor/instrument/FreeInstrument.h"

namespace Qvk {

ORV_REFLECT_CLASS(FreeInstrument, Instrument);
ORV_REFLECT_FIELDS(FreeInstrument) {}

} // namespace Qvk
