/*
 * Asks the running application whether a key is held; false when there is none.
 */
#include "app/services/ModifierKeys.h"

#include "orvapp/application/SApplication.h"

namespace Qvk {

bool IsKeyDown(Orv::SKey key) {
    const Orv::SApplication* application = Orv::SApplication::Get();
    return application != nullptr && application->isKeydown(key);
}

} // namespace Qvk
