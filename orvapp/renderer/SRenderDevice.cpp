/*
 * Deletes the device on destroy(), which always reports success.
 */
#include "orvapp/renderer/SRenderDevice.h"

namespace Orv {

bool SRenderDevice::destroy() {
    delete this;
    return true;
}

} // namespace Orv
