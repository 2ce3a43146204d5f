#pragma once

#include "orvcore/container/SList.h"
#include "qvkcore/util/MidiKey.h"
#include "qvkeditor/editor/ProjectAccess.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "qvkeditor/util/RelaxedAtomic.h"

#include <cstdint>
#include <vector>

namespace Qvk {

class Channel;
class Editor;

// Turns the open project's notes into note-on and note-off calls as a playback position moves forward,
// and converts between ticks and seconds over the project's tempo markers. Owns no sound: subclasses (the
// player, the offline renderer) implement the four note callbacks.
//
// Threads: no locking of its own; owners call tick and clear with the player's and the project's locks
// held, or from the single export thread. The two note checks may be set from the UI thread meanwhile.
class Sequencer {
public:
    // One project track being played.
    struct PlayingTrack {
        struct SoundingNote {
            Track::NoteEvent* note = nullptr;
            MidiKey key;
            int8_t duplicateId = 0;
        };

        Track* m_track = nullptr;
        Track::Event* m_cursor = nullptr; // next event to look at, in tick order
        // Notes started with a length and not yet ended.
        std::vector<SoundingNote> m_soundingNotes;
    };

    // The tempo and the time signature in force at a position that moves forward: one walk over the
    // marker list finds them, then the cursor moves on marker by marker. Commands may change the markers
    // between blocks (under the player's lock), so an owner seeks again at the start of every block and
    // only advances within it. Markers with a tempo or time signature of 0 are passed over.
    class TempoCursor {
    public:
        // Walks the markers of `project` (null: none) up to `tick`.
        void seek(const Project* project, double tick);
        // Moves past the markers at or before `tick`; a tick before the last one seeks again from the start.
        void advance(double tick);
        // The last usable tempo marker and time-signature marker at or before the tick; null when none.
        Project::BPMAndTimeSignatureMarker* tempo() const { return m_tempo; }
        Project::BPMAndTimeSignatureMarker* signature() const { return m_signature; }

    private:
        const Project* m_project = nullptr;
        Project::TimeMarker* m_next = nullptr; // first marker past the tick
        Project::BPMAndTimeSignatureMarker* m_tempo = nullptr;
        Project::BPMAndTimeSignatureMarker* m_signature = nullptr;
        double m_tick = 0.0;
    };

    explicit Sequencer(Editor* editor);
    Sequencer(const Sequencer& other);
    Sequencer& operator=(const Sequencer& other);
    virtual ~Sequencer();

    // Seconds at a tick position, and back, over the project's tempo markers (the project's tempo before
    // the first). 0 without a project.
    double tickToTime(double tick) const;
    double timeToTick(double seconds) const;

    bool isNonVocalizableCheckEnabled() const { return m_nonVocalizableCheck; }
    // With the check on, notes flagged too close or overlapped stay silent.
    void setNonVocalizableCheck(bool enabled) { m_nonVocalizableCheck = enabled; }
    // When false, notes outside the channel's range stay silent.
    void setOutOfRangeNoteCanVocal(bool canVocal) { m_outOfRangeNoteCanVocal = canVocal; }

    Editor* getEditor() const { return m_access.getEditor(); }
    // The editor's open project, or null.
    Project* getProject() const { return m_access.getProject(); }

protected:
    // Note callbacks; the base does nothing.
    // duplicateId: the engine channel (0-15) inside the channel's synthesizer; velocity 0 to 1.
    virtual void onNoteOn(Channel* channel, MidiKey key, signed char duplicateId, float velocity, bool pizzicato);
    // Called just before the form above for the same note.
    virtual void onNoteOn(Track::NoteEvent* note);
    // force: release even in pizzicato mode (the sequencer passes false).
    virtual void onNoteOff(Channel* channel, MidiKey key, signed char duplicateId, bool force);
    // Silences one channel, or every channel for null. Never called by the sequencer itself.
    virtual void onNoteOffAll(Channel* channel);
    // Releases the notes of every engine channel of the channel's synthesizer, or of every channel of the
    // project for null: what both note-off-all callbacks do to the sound.
    void silenceSynthesizers(Channel* channel);

    // Advances sequencing to a playback position in ticks.
    void tick(double position);
    void tickTrack(uint32_t tick, PlayingTrack* track);
    // Ends everything that sounds and forgets the playing tracks.
    void clear();
    // Builds the playing tracks from the project's tracks unless built since the last clear. tick does it
    // when needed; the player calls it on its own thread so the device thread does not allocate.
    void preparePlayingTracks();
    // Moves every playing track's cursor back to its track's first event.
    void rewindCursors();
    // Forgets the note the channel last started (the channel lets the sequencer family do this).
    static void ClearLastActiveNote(Channel* channel);

    static double detailTickToTime(float bpm, double ticks, short ppq);
    static double detailTimeToTick(float bpm, double seconds, short ppq);
    // The last tempo marker and the last time-signature marker at or before `tick`; outputs untouched when
    // none qualifies.
    void getPreviousBPMAndTimeSignatureMarker(double tick, Project::BPMAndTimeSignatureMarker*& tempo,
                                              Project::BPMAndTimeSignatureMarker*& signature) const;

    bool m_skipNearlyNotes = true;
    bool m_skipOverlappedNotes = true;
    ProjectAccess m_access; // the only way to the editor
    Orv::SList<PlayingTrack> m_playingTracks;
    bool m_playingTracksReady = false;
    RelaxedAtomic<bool> m_nonVocalizableCheck = true;    // UI writes; the device thread reads
    RelaxedAtomic<bool> m_outOfRangeNoteCanVocal = true; // UI writes; the device thread reads

private:
    void copyPlayingTracks(const Sequencer& other);
};

} // namespace Qvk
