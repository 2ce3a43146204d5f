/*
 * Each wave track is marked Audio in its Track base.
 */
#include "qvkeditor/audio/WaveTrack.h"

namespace Qvk {

WaveTrack::WaveTrack() {
    setType(Type::Audio);
}

} // namespace Qvk
