#include "app/editor/SoundingKey.h"

#include "app/services/AppHost.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/FixedInstrument.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"

#include <algorithm>
#include <cstdint>

namespace Qvk::SoundingKey {

FixedInstrument* ProjectFixedInstrument() {
    Project* project = AppHost::Get().getProject();
    return project != nullptr ? dynamic_cast<FixedInstrument*>(project->getInstrument()) : nullptr;
}

int OfWrittenC(int instrumentTranspose, int tempTranspose) {
    // In 64 bits: the temporary transposition is any 32-bit value a caller may have stored.
    const int64_t key = int64_t{WrittenC} + instrumentTranspose + tempTranspose;
    return static_cast<int>(std::clamp<int64_t>(key, INT32_MIN, INT32_MAX));
}

int ClampTempTranspose(int instrumentTranspose, int tempTranspose) {
    // The instrument's transposition is 16 bits, so the bounds never overflow and lowest < highest.
    const int lowest = -WrittenC - instrumentTranspose;
    const int highest = 127 - WrittenC - instrumentTranspose;
    return std::clamp(tempTranspose, lowest, highest);
}

int SetTempTranspose(Player& player, int instrumentTranspose, int tempTranspose) {
    const int value = ClampTempTranspose(instrumentTranspose, tempTranspose);
    player.setTempTranspose(value);
    return value;
}

} // namespace Qvk::SoundingKey
