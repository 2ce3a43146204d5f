#pragma once

#include "qvkeditor/instrument/FixedInstrument.h"

#include <cstdint>

namespace Qvk {

// A hand-cranked paper-strip music box: the strip geometry the drawing generator lays out (lengths in
// millimetres on the strip) and the mechanical limits the issue checks apply. This class is the custom
// box; the presets configure it for the common 15-, 20- and 30-note boxes.
class Instrument_PaperStripMusicBox : public FixedInstrument {
    ORV_REFLECT_BODY(Instrument_PaperStripMusicBox);

public:
    Instrument_PaperStripMusicBox();
    Instrument_PaperStripMusicBox(const Instrument_PaperStripMusicBox&) = default;
    Instrument_PaperStripMusicBox& operator=(const Instrument_PaperStripMusicBox&) = default;
    ~Instrument_PaperStripMusicBox() override = default;

    float getRatchetSpacing() const { return ratchet_spacing; }
    float getQuarterNoteUnitLength() const { return quarter_note_unit_length; }
    float getMaxBPM() const { return max_bpm; }
    float getMinBPM() const { return min_bpm; }

    // Strip length in millimetres of `ticks` (unscaled): (unitLength if > 0, else the quarter-note unit
    // length) / PPQ * ticks. Needs the project for its PPQ; 0 without one.
    float getTickLength(uint32_t ticks, float unitLength) const;
    // "有效音符数量：<valid notes>  长度：<unscaled strip length>cm".
    Orv::U8String getDisplayInfo() const override;

protected:
    void RatchetSpacing(float millimetres) { ratchet_spacing = millimetres; }
    void EffectiveTriggerSpacing(float millimetres) { effective_trigger_spacing = millimetres; }
    void QuarterNoteUnitLength(float millimetres) { quarter_note_unit_length = millimetres; }
    void MaxBPM(float bpm) { max_bpm = bpm; }
    void MinBPM(float bpm) { min_bpm = bpm; }

    // Sets the preset's transposition, parameters and keys (each with one layer).
    void SetupPreset(short transposeSemitones, float triggerSpacing, float unitLength, float ratchetSpacing,
                     std::initializer_list<int8_t> keys);

    // Range and overlap checks as the base, plus notes too close on the strip and the crank's tempo range.
    void onCheckIssues(const Orv::SArray<Track::NoteEvent*>& notes) override;

public:
    // Reflected.
    float ratchet_spacing = 2.0f;           // distance between key columns
    float effective_trigger_spacing = 7.0f; // closest two holes of one column still play twice; <= 0: off
    float quarter_note_unit_length = 8.0f;  // strip length of a quarter note
    float max_bpm = 225.0f;                 // quarter notes per minute, after the project's scale
    float min_bpm = 70.0f;
};

} // namespace Qvk
