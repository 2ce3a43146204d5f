// What the note editing view takes from the panel's velocity lane.

#include "app/pianoroll/PianoRollPanel.h"
#include "app/pianoroll/UIEditMidiView.h"
#include "app/pianoroll/UIMidiExpressionsView.h"
#include "app/services/AppHost.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/project/Project.h"

namespace Qvk {

float UIEditMidiView::getDrawingVelocity() const {
    const Project* project = AppHost::Get().getProject();
    const Instrument* instrument = project != nullptr ? project->getInstrument() : nullptr;
    const UIMidiExpressionsView* lane = midiPanel != nullptr ? midiPanel->getExpressionsView() : nullptr;
    // Instruments of their own classes play their notes at a fixed strength.
    if (lane == nullptr || instrument == nullptr || instrument->getClass() != Instrument::StaticClass()) {
        return 0.8f;
    }
    return lane->getDrawingVelocity();
}

void UIEditMidiView::cancelLaneDrag() {
    if (midiPanel != nullptr && midiPanel->getExpressionsView() != nullptr) {
        midiPanel->getExpressionsView()->cancelDrag();
    }
}

} // namespace Qvk
