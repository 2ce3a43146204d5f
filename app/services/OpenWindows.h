#pragma once

namespace Orv {
class SAbstractWindow;
}

namespace Qvk {

// The program's one record of the windows it keeps a single one of (opening another replaces it): the
// preferences, the project settings, the new-project window, the MIDI import and export windows, the audio
// export window, the about card and the virtual crank. Keyed by the window's class name
// and held weakly: a window reads as none once it has been deleted. GUI thread only.
class OpenWindows {
public:
    // The recorded window of the class; null when none was recorded or it has been deleted. A window destroyed
    // in this frame is still returned: callers that act on it test isDestroyed.
    static Orv::SAbstractWindow* Get(const char* className);
    template <typename W> static W* Get(const char* className) { return dynamic_cast<W*>(Get(className)); }
    // Records `window` as the class's window in place of the one before (null: forgets it).
    static void Set(const char* className, Orv::SAbstractWindow* window);
    // Destroys the recorded window of the class unless it is destroyed already, and forgets it.
    static void Close(const char* className);
};

} // namespace Qvk
