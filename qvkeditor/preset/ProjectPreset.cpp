/*
 * Builds an instrument setting whose range marks every MIDI key playable.
 */
#include "qvkeditor/preset/ProjectPreset.h"

#include <cstring>

namespace Qvk {

ProjectPreset::InstrumentConfig::InstrumentConfig() {
    std::memset(range, 1, sizeof(range));
}

} // namespace Qvk
