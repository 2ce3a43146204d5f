#pragma once

#include "orvcore/input/SKey.h"

namespace Orv {

class SControlWidget;

// A key press, release or typed character as one control of the focus chain receives it.
struct SKeyboardEvent {
    SControlWidget* m_widget = nullptr; // the control that receives the event
    SKey m_key;                         // the key of a press or release; 0 in character events
    int m_index = 0;                    // place among the controls of the focus chain, the focused control 0
    char16_t m_character = 0;           // the typed UTF-16 unit in character events; 0 otherwise
};

} // namespace Orv
