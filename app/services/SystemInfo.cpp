/*
 * Wraps the platform layer's processor-brand and graphics-renderer queries in toolkit strings; an
 * empty renderer name gives an empty list rather than one empty entry.
 */
#include "app/services/SystemInfo.h"

#include "app/platform/PlatformSystem.h"
#include "app/platform/PlatformUser.h"

namespace Qvk {

Orv::U8String GetCpuName() {
    return Orv::U8String(Platform::CpuBrand().c_str());
}

Orv::SArray<Orv::U8String> GetGpuNames() {
    Orv::SArray<Orv::U8String> names;
    const std::string renderer = PlatformSystem::GpuRendererName();
    if (!renderer.empty()) {
        names.append(Orv::U8String(renderer.c_str()));
    }
    return names;
}

} // namespace Qvk
