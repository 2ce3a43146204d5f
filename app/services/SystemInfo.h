#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/string/U8String.h"

namespace Qvk {

// The processor's brand string, for the usage record and the exit report; "" where there is none.
Orv::U8String GetCpuName();
// The names of the graphics adapters, for the exit report: the OpenGL renderer of the current context;
// empty without one. GUI thread.
Orv::SArray<Orv::U8String> GetGpuNames();

} // namespace Qvk
