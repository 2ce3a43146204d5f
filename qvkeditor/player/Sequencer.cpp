/*
 * Turns a moving tick position into note-on and note-off calls, and converts between ticks and
 * seconds over the project's tempo markers. tick builds one PlayingTrack per project track when
 * first needed after a clear. For each track that has a channel, it then ends the sounding notes
 * that no longer cover the tick and walks the track's event cursor forward, starting due notes
 * through the virtual callbacks. TempoCursor, tickToTime and timeToTick all walk the sorted marker
 * list and pass over markers whose tempo is unusable. clear ends every sounding note and each
 * channel's last active note, then drops the playing tracks so that the next tick rebuilds them.
 */
#include "qvkeditor/player/Sequencer.h"

#include "qvkeditor/project/Channel.h"
#include "qvkeditor/synth/Synthesizer.h"

#include <cmath>

namespace Qvk {

Sequencer::Sequencer(Editor* editor) : m_access(editor) {}

Sequencer::Sequencer(const Sequencer& other)
    : m_skipNearlyNotes(other.m_skipNearlyNotes), m_skipOverlappedNotes(other.m_skipOverlappedNotes),
      m_access(other.m_access), m_playingTracksReady(other.m_playingTracksReady),
      m_nonVocalizableCheck(other.m_nonVocalizableCheck), m_outOfRangeNoteCanVocal(other.m_outOfRangeNoteCanVocal) {
    copyPlayingTracks(other);
}

Sequencer& Sequencer::operator=(const Sequencer& other) {
    if (this == &other) {
        return *this;
    }
    m_skipNearlyNotes = other.m_skipNearlyNotes;
    m_skipOverlappedNotes = other.m_skipOverlappedNotes;
    m_access = other.m_access;
    m_playingTracksReady = other.m_playingTracksReady;
    m_nonVocalizableCheck = other.m_nonVocalizableCheck;
    m_outOfRangeNoteCanVocal = other.m_outOfRangeNoteCanVocal;
    // copyPlayingTracks appends, so the old tracks must go first or both lists would be kept.
    m_playingTracks.clear();
    copyPlayingTracks(other);
    return *this;
}

Sequencer::~Sequencer() = default;

// Appends the tracks in the other sequencer's order, with their cursors and sounding-note lists.
void Sequencer::copyPlayingTracks(const Sequencer& other) {
    for (const PlayingTrack& track : other.m_playingTracks) {
        m_playingTracks.append(track);
    }
}

// The default callbacks do nothing, so a plain sequencer can step through a project without
// producing sound.
void Sequencer::onNoteOn(Channel*, MidiKey, signed char, float, bool) {}

void Sequencer::onNoteOn(Track::NoteEvent*) {}

void Sequencer::onNoteOff(Channel*, MidiKey, signed char, bool) {}

void Sequencer::onNoteOffAll(Channel*) {}

void Sequencer::silenceSynthesizers(Channel* channel) {
    const auto silence = [](Channel* target) {
        // All 16 engine channels are released, which covers every duplicateId a note can have
        // used.
        for (signed char engineChannel = 0; engineChannel < 16; ++engineChannel) {
            target->getSynthesizer().noteOffAll(engineChannel);
        }
    };
    if (channel != nullptr) {
        silence(channel);
        return;
    }
    // A null channel silences every channel of the open project; with no project open, nothing
    // happens.
    if (Project* const project = getProject()) {
        project->forEachChannel(silence);
    }
}

// Example: 120 BPM with PPQ 480 gives 960 ticks/s, so 480 ticks last 0.5 s. A rate of zero or less
// returns 0 instead of dividing.
double Sequencer::detailTickToTime(float bpm, double ticks, short ppq) {
    const float beatsPerSecond = bpm / 60.0f;
    const double ticksPerSecond = static_cast<double>(ppq) * static_cast<double>(beatsPerSecond);
    return ticksPerSecond > 0.0 ? ticks / ticksPerSecond : 0.0;
}

double Sequencer::detailTimeToTick(float bpm, double seconds, short ppq) {
    const float beatsPerSecond = bpm / 60.0f;
    return static_cast<double>(ppq) * static_cast<double>(beatsPerSecond) * seconds;
}

namespace {

// A tempo of 0 (or less, or not a number) would stop time: such a marker counts as one without a tempo,
// and such a project tempo as the default 120.
bool IsUsableBpm(float bpm) {
    // NaN already fails the comparison; isfinite also rejects infinity.
    return bpm > 0.0f && std::isfinite(bpm);
}

float ProjectBpm(const Project& project) {
    const float bpm = project.getBpm();
    return IsUsableBpm(bpm) ? bpm : 120.0f;
}

// The marker as a tempo and time-signature marker, or null (the type tells the class).
Project::BPMAndTimeSignatureMarker* DataOf(Project::TimeMarker* marker) {
    // The type is checked before the static_cast; any other marker kind yields null.
    return marker->getType() == Project::TimeMarker::Type::BPMAndTimeSignature
               ? static_cast<Project::BPMAndTimeSignatureMarker*>(marker)
               : nullptr;
}

const Project::BPMAndTimeSignatureMarker* TempoOf(const Project::TimeMarker* marker) {
    const auto* const tempo = DataOf(const_cast<Project::TimeMarker*>(marker));
    // Only markers that carry a usable tempo count as tempo changes for tickToTime and timeToTick.
    return tempo != nullptr && tempo->hasBpm() && IsUsableBpm(tempo->getBpm()) ? tempo : nullptr;
}

} // namespace

void Sequencer::TempoCursor::seek(const Project* project, double tick) {
    m_project = project;
    // Starts again from the first sorted marker and forgets the tempo and signature found earlier.
    m_next = project != nullptr ? project->getSortedFirstTimeMarker() : nullptr;
    m_tempo = nullptr;
    m_signature = nullptr;
    m_tick = tick;
    advance(tick);
}

void Sequencer::TempoCursor::advance(double tick) {
    // The marker list only runs forward, so a step back restarts from the first marker.
    if (tick < m_tick) {
        seek(m_project, tick);
        return;
    }
    m_tick = tick;
    // A marker exactly at the tick counts as passed, because the test is >=.
    for (; m_next != nullptr && tick >= m_next->getTick(); m_next = m_next->getNext()) {
        auto* const data = DataOf(m_next);
        if (data == nullptr) {
            continue;
        }
        // Markers with a tempo or a time signature of 0 are passed over: callers divide by them.
        if (data->hasBpm() && IsUsableBpm(data->getBpm())) {
            m_tempo = data;
        }
        // Steps per bar are checked as an int, so a value that converts to zero or less is passed
        // over as well.
        if (data->hasTimeSignature() && data->getBeatsPerBar() > 0 && static_cast<int>(data->getStepsPerBar()) > 0) {
            m_signature = data;
        }
    }
}

// Adds up each span between tempo changes at the tempo in force there. Example: project at 120
// BPM, PPQ 480, and a 60 BPM marker at tick 960. Tick 1440 gives 960/960 = 1 s, plus 480/480 = 1
// s, for 2 s in all.
double Sequencer::tickToTime(double tick) const {
    const Project* const project = getProject();
    // PPQ of zero or less has no meaning as a rate, so the result is 0.
    if (project == nullptr || project->getPPQ() <= 0) {
        return 0.0;
    }
    const short ppq = project->getPPQ();
    double previous = 0.0;
    double sum = 0.0;
    float bpm = ProjectBpm(*project);
    for (const Project::TimeMarker* marker = project->getSortedFirstTimeMarker();
         marker != nullptr && tick >= marker->getTick(); marker = marker->getNext()) {
        const auto* const tempo = TempoOf(marker);
        if (tempo == nullptr) {
            continue;
        }
        sum += detailTickToTime(bpm, marker->getTick() - previous, ppq);
        previous = marker->getTick();
        bpm = tempo->getBpm();
    }
    return detailTickToTime(bpm, tick - previous, ppq) + sum;
}

// At each tempo change, `sum` gains the ticks covered at the old tempo, and `offset` removes what
// the new tempo would have counted up to the marker's time. Example (120 BPM, PPQ 480, 60 BPM
// marker at tick 960): for 2 s, the marker's time of 1 s gives sum 960 and offset 480, so 480 × 2
// − 480 + 960 = 1440.
double Sequencer::timeToTick(double seconds) const {
    const Project* const project = getProject();
    if (project == nullptr || project->getPPQ() <= 0) {
        return 0.0;
    }
    const short ppq = project->getPPQ();
    double sum = 0.0;
    double offset = 0.0;
    float bpm = ProjectBpm(*project);
    for (const Project::TimeMarker* marker = project->getSortedFirstTimeMarker(); marker != nullptr;
         marker = marker->getNext()) {
        const double markerTime = tickToTime(marker->getTick());
        // Written as a negation, so a NaN seconds value also stops the walk.
        if (!(seconds >= markerTime)) {
            break;
        }
        const auto* const tempo = TempoOf(marker);
        if (tempo == nullptr) {
            continue;
        }
        sum += detailTimeToTick(bpm, markerTime, ppq) - offset;
        bpm = tempo->getBpm();
        offset = detailTimeToTick(bpm, markerTime, ppq);
    }
    return detailTimeToTick(bpm, seconds, ppq) - offset + sum;
}

void Sequencer::getPreviousBPMAndTimeSignatureMarker(double tick, Project::BPMAndTimeSignatureMarker*& tempo,
                                                     Project::BPMAndTimeSignatureMarker*& signature) const {
    const Project* const project = getProject();
    if (project == nullptr) {
        return;
    }
    // A local cursor, so the renderer's own cursor position is not disturbed. The outputs are
    // written only when a marker is found.
    TempoCursor cursor;
    cursor.seek(project, tick);
    if (cursor.tempo() != nullptr) {
        tempo = cursor.tempo();
    }
    if (cursor.signature() != nullptr) {
        signature = cursor.signature();
    }
}

void Sequencer::tick(double position) {
    Project* const project = getProject();
    if (project == nullptr) {
        return;
    }
    // Rebuilds the playing tracks on the first tick after a clear.
    preparePlayingTracks();
    // Sequencing works in whole ticks; the fractional part of the position is dropped.
    const auto whole = static_cast<uint32_t>(std::floor(position));
    for (PlayingTrack& playing : m_playingTracks) {
        // Tracks without a channel are skipped, and their cursors stay where they are.
        if (playing.m_track->getChannel() != nullptr) {
            tickTrack(whole, &playing);
        }
    }
}

void Sequencer::preparePlayingTracks() {
    if (m_playingTracksReady) {
        return;
    }
    Project* const project = getProject();
    if (project == nullptr) {
        return;
    }
    for (Track* const track : project->getTracks()) {
        PlayingTrack playing;
        playing.m_track = track;
        playing.m_cursor = track->getSortedFirstEvent();
        m_playingTracks.append(playing);
        // Room for a full keyboard of sounding notes, so starting one on the device thread does not allocate
        // (reserved in place: a copied vector does not keep its capacity).
        m_playingTracks.tail()->prev->value.m_soundingNotes.reserve(128);
    }
    m_playingTracksReady = true;
}

void Sequencer::tickTrack(uint32_t tick, PlayingTrack* playing) {
    Channel* const channel = playing->m_track->getChannel();

    // End the notes that no longer cover the tick.
    auto& sounding = playing->m_soundingNotes;
    // Index loop because erase shifts the later elements; i advances only when a note is kept.
    for (size_t i = 0; i < sounding.size();) {
        Track::NoteEvent* const note = sounding[i].note;
        // Summed in 64 bits so that tick plus length cannot overflow 32 bits.
        const uint64_t end = static_cast<uint64_t>(note->getTick()) + note->getLength();
        // Example: a note at tick 100 of length 50 covers ticks 100 to 149, and ends at tick 150.
        if (note->getTick() <= tick && tick < end) {
            ++i;
            continue;
        }
        note->setPlaying(false);
        onNoteOff(channel, sounding[i].key, sounding[i].duplicateId, false);
        sounding.erase(sounding.begin() + static_cast<std::ptrdiff_t>(i));
    }

    // Every event at or before the tick is visited once, until rewindCursors moves the cursor
    // back.
    for (; playing->m_cursor != nullptr && tick >= playing->m_cursor->getTick();
         playing->m_cursor = playing->m_cursor->getNextEvent()) {
        if (playing->m_cursor->getType() != Track::Event::Type::Note) {
            continue;
        }
        auto* const note = static_cast<Track::NoteEvent*>(playing->m_cursor);
        const ENoteTriggerMode mode = channel->getActualNoteTriggerMode();
        const bool pizzicato = mode == ENoteTriggerMode::Pizzicato || note->getLength() == 0;
        const uint64_t end = static_cast<uint64_t>(note->getTick()) + note->getLength();
        // The cursor has already reached the note, so for pizzicato this means the tick equals its
        // start: a jump past the start skips it. A sustained note still starts anywhere inside its
        // length.
        const bool due = pizzicato ? tick <= note->getTick() : tick < end;
        // A note already marked playing is not started twice.
        if (!due || note->isPlaying()) {
            continue;
        }
        if (m_nonVocalizableCheck &&
            ((m_skipNearlyNotes && note->isNearly()) || (m_skipOverlappedNotes && note->isOverlapped()))) {
            continue;
        }
        // A zero result from isVisibleNote means the key is outside the channel's range.
        if (!m_outOfRangeNoteCanVocal && channel->isVisibleNote(note->getKey().number()) == 0) {
            continue;
        }
        Track::NoteEvent*& lastActive = channel->getLastActiveNote();
        if (mode != ENoteTriggerMode::Pizzicato && lastActive != nullptr && lastActive->getLength() == 0) {
            // A zero-length note in Sustain mode rings until the next note on the channel starts.
            onNoteOff(channel, lastActive->getKey(), lastActive->getDuplicateID(), false);
        }
        // With canVocal false the note makes no sound, but it is still tracked as sounding and
        // becomes the channel's last active note.
        if (playing->m_track->canVocal()) {
            onNoteOn(note);
            onNoteOn(channel, note->getKey(), note->getDuplicateID(), note->getVelocity(), pizzicato);
        }
        // Pizzicato and zero-length notes never enter the sounding list, so the first loop never
        // ends them.
        if (!pizzicato) {
            note->setPlaying(true);
            sounding.push_back({note, note->getKey(), note->getDuplicateID()});
        }
        lastActive = note;
    }
}

void Sequencer::clear() {
    for (PlayingTrack& playing : m_playingTracks) {
        Channel* const channel = playing.m_track->getChannel();
        for (const PlayingTrack::SoundingNote& entry : playing.m_soundingNotes) {
            entry.note->setPlaying(false);
            if (channel != nullptr) {
                onNoteOff(channel, entry.key, entry.duplicateId, false);
            }
        }
    }
    // Also resets the ready flag, so the next tick rebuilds the tracks from each track's first
    // event.
    m_playingTracks.clear();
    m_playingTracksReady = false;

    Project* const project = getProject();
    if (project == nullptr) {
        return;
    }
    // Reaches notes held only through lastActive, such as zero-length notes in Sustain mode, which
    // never enter a sounding list.
    project->forEachChannel([this](Channel* const channel) {
        Track::NoteEvent*& lastActive = channel->getLastActiveNote();
        if (lastActive != nullptr) {
            lastActive->setPlaying(false);
            onNoteOff(channel, lastActive->getKey(), lastActive->getDuplicateID(), false);
            lastActive = nullptr;
        }
        channel->clearLastActiveNotes();
    });
}

void Sequencer::ClearLastActiveNote(Channel* channel) {
    channel->clearLastActiveNotes();
}

// Sounding notes are left as they are; only the event cursors move back.
void Sequencer::rewindCursors() {
    for (PlayingTrack& playing : m_playingTracks) {
        playing.m_cursor = playing.m_track->getSortedFirstEvent();
    }
}

} // namespace Qvk
