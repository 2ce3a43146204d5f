#pragma once

#include <cstdint>

namespace Qvk {

class Track;
class UIMidiExpressionsView;
class UIMidiView;

// The panel around the piano-roll views as the views see it: the switches they read every frame and the
// little they ask of it. The project editor's MIDI panel is one; the views hold it without owning it. GUI
// thread only.
class PianoRollPanel {
public:
    // The switches the views read.
    int32_t tool = 0;          // 0 select, 1 draw
    uint16_t gridNoteType = 8; // grid step as divisions of a whole note
    bool gridEnabled = true;
    bool showAllKeys = false;
    bool autoFollow = false;

    // Frames the active tool and the panel toggles that are on.
    virtual void updateToolButtons() = 0;
    virtual void closeTonalitySettingPanel() = 0;
    // Hides the info panel of the editor the panel belongs to.
    virtual void hideInfoPanel() = 0;
    // The engine editor's edit track, or null.
    virtual Track* getEditTrack() const = 0;
    virtual UIMidiView* getMidiView() const = 0;
    virtual UIMidiExpressionsView* getExpressionsView() const = 0;

protected:
    PianoRollPanel() = default;
    ~PianoRollPanel() = default;
    PianoRollPanel(const PianoRollPanel&) = default;
    PianoRollPanel& operator=(const PianoRollPanel&) = default;
};

} // namespace Qvk
