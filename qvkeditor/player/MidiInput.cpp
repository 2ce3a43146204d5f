#include "qvkeditor/player/MidiInput.h"

#include <new>

namespace Qvk {

MidiInput* MidiInput::Create(Editor* editor) {
    // FIXME: an ALSA sequencer input in place of the base interface once live input is built.
    return new (std::nothrow) MidiInput(editor);
}

} // namespace Qvk
