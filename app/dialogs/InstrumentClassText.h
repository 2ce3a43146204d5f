#pragma once

// How the dialogs name an instrument class from its metadata.

#include "orvcore/string/U8String.h"

namespace Orv {
class SClass;
}

namespace Qvk {

// The class's "display-name", else its name.
const char* InstrumentDisplayName(const Orv::SClass& instrumentClass);
// Whether the class's "group" is `group` ("preset" or "custom").
bool InstrumentInGroup(const Orv::SClass& instrumentClass, const char* group);
// The class as one choice of a list: its display name, "(预设)" after a preset.
Orv::U8String InstrumentChoiceText(const Orv::SClass& instrumentClass);

} // namespace Qvk
