#pragma once

namespace Orv {

class SControlWidget;

// A control's answer to a pointer or key event; the GUI context reads it to stop the dispatch along its
// chain, or to begin or end the pointer capture. The default reply lets the event go on to the next control.
struct SEventReply {
    // In reply to a press: the control that is to hold the pointer capture (ends the dispatch); null otherwise.
    SControlWidget* m_capture = nullptr;
    bool m_handled = false;         // the dispatch stops here
    bool m_release_capture = false; // in reply to a release: the capture ends
};

} // namespace Orv
