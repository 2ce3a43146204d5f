#pragma once

#include "orvcore/string/U8String.h"

namespace Orv {

// Sent to a widget's onTransitionend when one property's transition has finished.
struct STransitionEvent {
    U8String m_property;         // the property text of the transition entry
    float m_elapsed_time = 0.0f; // seconds the transition ran
};

} // namespace Orv
