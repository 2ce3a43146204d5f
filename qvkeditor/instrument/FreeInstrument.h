/*
 * Declares an instrument type that adds nothing to Instrument, only reflection and defaulted
 * construction, copying and destruction.
 */
#pragma once

#include "qvkeditor/instrument/Instrument.h"

namespace Qvk {

// An instrument without key limits.
class FreeInstrument : public Instrument {
    ORV_REFLECT_BODY(FreeInstrument);

public:
    FreeInstrument() = default;
    FreeInstrument(const FreeInstrument&) = default;
    FreeInstrument& operator=(const FreeInstrument&) = default;
    ~FreeInstrument() override = default;
};

} // namespace Qvk
