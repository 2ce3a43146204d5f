#include "qvkeditor/midi/MidiExporter.h"

#include "qvkcore/midi/MetaMessage.h"
#include "qvkcore/midi/MidiFile.h"
#include "qvkcore/midi/MidiMessage.h"
#include "qvkcore/midi/TrackChunk.h"
#include "qvkeditor/editor/ProjectAccess.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/QvkEditorUtil.h"
#include "qvkeditor/project/Track.h"
#include "qvkeditor/synth/SoundFont.h"
#include "qvkeditor/synth/Synthesizer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

namespace Qvk {

namespace {

// Set Tempo holds 24 bits.
constexpr double MaxTempo = 0xFFFFFF;

const char* const WriteFailed = "file write failed!";

// (bank, program) per MIDI channel, shared by every track of one file; (0, 0) marks a free slot.
using ProgramSlots = std::pair<uint8_t, uint8_t>[16];

// The MIDI channel for a preset: the slot already holding it, else the first free slot (which takes it),
// else 0. A (0, 0) preset takes the first free slot without filling it.
uint8_t SlotFor(ProgramSlots& slots, uint8_t bank, uint8_t program) {
    const std::pair<uint8_t, uint8_t> wanted(bank, program);
    for (uint8_t i = 0; i < 16; ++i) {
        if (slots[i] == wanted) {
            return i;
        }
    }
    for (uint8_t i = 0; i < 16; ++i) {
        if (slots[i] == std::pair<uint8_t, uint8_t>(0, 0)) {
            slots[i] = wanted;
            return i;
        }
    }
    return 0;
}

// End tick of a written note, as tick + length summed in single precision; never before the note nor
// past the last tick a file can hold.
uint32_t EndTick(uint32_t tick, float length) {
    const float end = static_cast<float>(tick) + length;
    if (!(end >= static_cast<float>(tick))) {
        return tick;
    }
    if (end >= 4294967296.0f) {
        return UINT32_MAX;
    }
    return std::max(tick, static_cast<uint32_t>(end));
}

uint8_t VelocityByte(float velocity) {
    const float scaled = velocity * 127.0f;
    if (!(scaled > 0.0f)) {
        return 0;
    }
    return static_cast<uint8_t>(std::min(scaled, 127.0f));
}

void AddMessage(Midi::TrackChunk& track, Midi::Message* message, uint32_t delta) {
    message->setDeltaTick(delta);
    track.addMessage(message);
}

// One project track as a MIDI track.
Midi::TrackChunk* BuildTrack(const MidiExporter& options, const Project& project, const Track& track,
                             ProgramSlots& slots) {
    Channel* const channel = track.getChannel();
    const int transpose = options.applyTranspose && channel != nullptr ? channel->getActualTranspose() : 0;

    std::multimap<uint32_t, MidiExporter::KeyEvent> events;
    for (Track::Event* event = track.getSortedFirstEvent(); event != nullptr; event = event->getNextEvent()) {
        const auto* note = dynamic_cast<const Track::NoteEvent*>(event);
        if (note == nullptr) {
            continue;
        }
        const int key = note->getKey().number();
        const bool outOfRange = channel != nullptr && channel->isVisibleNote(key) == 0;
        if ((note->isOverlapped() && !options.exportOverlapped) || (note->isNearly() && !options.exportNearly) ||
            (outOfRange && !options.exportOutOfRange)) {
            continue;
        }
        MidiExporter::KeyEvent on;
        on.type = 0;
        on.key = static_cast<uint8_t>(std::clamp(key + transpose, 0, 127));
        on.velocity = note->getVelocity();
        MidiExporter::KeyEvent off = on;
        off.type = 1;
        const float length = QvkEditorUtil::IsPizzicatoNote(note)
                                 ? static_cast<float>(project.getPPQ()) * options.pizzicatoLength
                                 : static_cast<float>(note->getLength());
        // multimap places each insertion after the events already on its tick
        events.emplace(note->getTick(), on);
        events.emplace(EndTick(note->getTick(), length), off);
    }

    auto chunk = std::make_unique<Midi::TrackChunk>();
    uint8_t midiChannel = 0;
    if (channel != nullptr) {
        Synthesizer& synthesizer = channel->getSynthesizer();
        const SoundFont* const font = synthesizer.getSoundFont().get();
        if (font != nullptr) {
            const int index = synthesizer.getPresetIndex(0);
            const Orv::SArray<SoundFont::Preset>& presets = font->getPresets();
            // A preset index outside the font's list counts as no font.
            if (index >= 0 && index < presets.size()) {
                const SoundFont::Preset& preset = presets[static_cast<unsigned>(index)];
                midiChannel = SlotFor(slots, preset.getBankId(), preset.getPresetId());
                AddMessage(*chunk, Midi::MidiMessage::CreateProgramChange(midiChannel, preset.getPresetId()), 0);
            }
        }
    }

    uint32_t previousTick = 0;
    for (const auto& [tick, event] : events) {
        Midi::MidiMessage* const message =
            event.type == 0 ? Midi::MidiMessage::CreateNoteOn(midiChannel, event.key, VelocityByte(event.velocity))
                            : Midi::MidiMessage::CreateNoteOff(midiChannel, event.key, 0);
        AddMessage(*chunk, message, tick - previousTick);
        previousTick = tick;
    }
    AddMessage(*chunk, Midi::MetaMessage::CreateEndOfTrack(), 0);
    return chunk.release();
}

} // namespace

MidiExporter::MidiExporter(Editor* editor_) : editor(editor_) {}

int32_t MidiExporter::TempoFromBpm(double bpm) {
    if (!(bpm > 0.0)) {
        return static_cast<int32_t>(MaxTempo);
    }
    const double tempo = 60.0 / bpm * 1000000.0 + 0.5;
    return static_cast<int32_t>(std::clamp(tempo, 1.0, MaxTempo));
}

Orv::SException MidiExporter::execute() {
    Project* const project = ProjectAccess(editor).getProject();
    if (project == nullptr) {
        return Orv::SException(1, WriteFailed);
    }
    project->reorder();

    Midi::MidiFile file;
    file.getHeader()->setFormat(Midi::FileFormat::Simultaneous);
    file.getHeader()->setDivision(static_cast<uint16_t>(project->getPPQ()));

    // The tempo map: the project's own BPM (not scaled by the tempo factor), then every marker with a BPM
    // in time-line order.
    auto* const conductor = new Midi::TrackChunk();
    file.addTrack(conductor);
    AddMessage(*conductor, Midi::MetaMessage::CreateSetTempo(TempoFromBpm(project->getBpm())), 0);
    uint32_t previousTick = 0;
    for (Project::TimeMarker* marker = project->getSortedFirstTimeMarker(); marker != nullptr;
         marker = marker->getNext()) {
        const auto* tempo = dynamic_cast<const Project::BPMAndTimeSignatureMarker*>(marker);
        if (tempo == nullptr || !tempo->hasBpm()) {
            continue;
        }
        AddMessage(*conductor, Midi::MetaMessage::CreateSetTempo(TempoFromBpm(tempo->getBpm())),
                   tempo->getTick() - previousTick);
        previousTick = tempo->getTick();
    }

    ProgramSlots slots = {};
    for (const Track* track : project->getTracks()) {
        file.addTrack(BuildTrack(*this, *project, *track, slots));
    }
    AddMessage(*conductor, Midi::MetaMessage::CreateEndOfTrack(), 0);

    if (!file.write(filePath)) {
        return Orv::SException(1, WriteFailed);
    }
    return Orv::SException();
}

} // namespace Qvk
