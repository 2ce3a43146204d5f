/*
 * Supplies the program's build version as a fixed Version value.
 */
#include "qvkver/ApplicationVersion.h"

namespace Qvk {

Version ApplicationVersion::GetVersion() {
    return Version(3, 1, 3);
}

} // namespace Qvk
