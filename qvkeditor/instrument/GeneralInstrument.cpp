/*
 * Registers GeneralInstrument for reflection under the custom group, with no fields.
 */
#include "qvkeditor/instrument/GeneralInstrument.h"

namespace Qvk {

ORV_REFLECT_VALUE_CLASS(GeneralInstrument, FixedInstrument, "group=custom, display-name=通用MIDI工程");
ORV_REFLECT_FIELDS(GeneralInstrument) {}

} // namespace Qvk
