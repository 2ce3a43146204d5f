#pragma once

#include "qvkver/Version.h"

namespace Qvk {

// The version of this build of the program.
class ApplicationVersion {
public:
    // 3.1.3, fixed when the program is built.
    static Version GetVersion();
};

} // namespace Qvk
