#pragma once

#include "qvkeditor/instrument/FixedInstrument.h"

namespace Qvk {

// The fixed instrument of General MIDI projects: every key, no transposition.
class GeneralInstrument : public FixedInstrument {
    ORV_REFLECT_BODY(GeneralInstrument);

public:
    GeneralInstrument() = default;
    GeneralInstrument(const GeneralInstrument&) = default;
    GeneralInstrument& operator=(const GeneralInstrument&) = default;
    ~GeneralInstrument() override = default;
};

} // namespace Qvk
