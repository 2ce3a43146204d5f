/*
 * Runs the application's optional beep hook; the hook pointer is atomic, so it can be swapped
 * while another thread beeps.
 */
#include "qvkeditor/platform/PlatformBeep.h"

#include <atomic>

namespace Qvk {

namespace {

std::atomic<PlatformBeep::Hook> GHook{nullptr};

} // namespace

void PlatformBeep::MessageBeep() {
    if (const Hook hook = GHook.load()) {
        hook();
    }
}

void PlatformBeep::SetHook(Hook hook) {
    GHook.store(hook);
}

} // namespace Qvk
