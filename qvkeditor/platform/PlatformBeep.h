#pragma once

namespace Qvk {

// The "message beep" the editor gives when there is nothing to undo. There is no system beep here: it
// does nothing unless the application installs a hook (a sound, a flash of the window ...).
class PlatformBeep {
public:
    using Hook = void (*)();

    PlatformBeep() = delete;

    // Calls the installed hook, if any. UI thread.
    static void MessageBeep();
    // Null removes the hook.
    static void SetHook(Hook hook);
};

} // namespace Qvk
