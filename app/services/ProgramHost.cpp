/*
 * Finds the running program by casting the toolkit's last application instance; null when that
 * instance is not a ProgramHost.
 */
#include "app/services/ProgramHost.h"

#include "orvapp/application/SApplication.h"

namespace Qvk {

ProgramHost* ProgramHost::Get() {
    return dynamic_cast<ProgramHost*>(Orv::SApplication::LastInstanceRef);
}

} // namespace Qvk
