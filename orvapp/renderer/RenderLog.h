#pragma once

#include "orvcore/log/SConsole.h"
#include "orvcore/string/U8String.h"

namespace Orv {

// One line of the renderer's log at the given level.
inline void RenderLog(ELogType type, const U8String& message) {
    SConsole::Get()->log(message, type);
}

} // namespace Orv
