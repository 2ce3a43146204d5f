/*
 * Gives the warning and error sound call a body that plays nothing.
 */
#include "orvapp/platform/PlatformBeep.h"

namespace Orv {

// Every sound kind is discarded unread, so no call makes a sound.
void PlatformBeep::MessageBeep(uint32_t type) {
    (void)type;
}

} // namespace Orv
