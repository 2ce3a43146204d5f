#include "qvkeditor/midi/MidiExporter.h"

#include "qvkcore/midi/MetaMessage.h"
#include "qvkcore/midi/MidiFile.h"
#include "qvkcore/midi/MidiMessage.h"
#include "qvkcore/midi/TrackChunk.h"
#include "qvkeditor/editor/ProjectAccess.h"
#include "qvkeditor/player/PlayerLock.h"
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

// The MIDI channels of one file. Every project channel gets a MIDI channel of its own, in the order its
// first track comes, so that each part keeps its instrument in a player; drum kits (bank 128 and up, the
// SoundFont percussion bank) play on channel 10, which the other channels skip. Past fifteen melodic
// channels a channel shares one that already holds its preset, else takes the next in turn.
class MidiChannelPlan {
public:
    static constexpr uint8_t DrumChannel = 9;

    uint8_t channelFor(const Channel* channel, bool drums, uint8_t bank, uint8_t program) {
        if (drums) {
            return DrumChannel;
        }
        const auto known = m_assigned.find(channel);
        if (known != m_assigned.end()) {
            return known->second;
        }
        const Preset wanted{true, bank, program};
        uint8_t midiChannel = 0;
        if (m_next < 16) {
            midiChannel = m_next++;
            if (m_next == DrumChannel) {
                ++m_next;
            }
        } else {
            const auto same = std::find(std::begin(m_presets), std::end(m_presets), wanted);
            if (same != std::end(m_presets)) {
                midiChannel = static_cast<uint8_t>(same - std::begin(m_presets));
            } else {
                midiChannel = m_cycle;
                m_cycle = static_cast<uint8_t>((m_cycle + 1) % 16);
                if (m_cycle == DrumChannel) {
                    ++m_cycle;
                }
            }
        }
        m_presets[midiChannel] = wanted;
        m_assigned.emplace(channel, midiChannel);
        return midiChannel;
    }

private:
    struct Preset {
        bool used = false;
        uint8_t bank = 0;
        uint8_t program = 0;
        bool operator==(const Preset&) const = default;
    };
    std::map<const Channel*, uint8_t> m_assigned; // a track without a channel counts as one more (null)
    Preset m_presets[16];
    uint8_t m_next = 0;
    uint8_t m_cycle = 0;
};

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

// A velocity read from a file is the byte over 127 in single precision: a product within float error of a
// whole step counts as that step, so that 100 comes back as 100, while 0.5 still gives 63.
uint8_t VelocityByte(float velocity) {
    const float scaled = velocity * 127.0f + 1.0f / 1024.0f;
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
                             MidiChannelPlan& plan) {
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
    const SoundFont::Preset* preset = nullptr;
    if (channel != nullptr) {
        Synthesizer& synthesizer = channel->getSynthesizer();
        const SoundFont* const font = synthesizer.getSoundFont().get();
        if (font != nullptr) {
            const int index = synthesizer.getPresetIndex(0);
            const Orv::SArray<SoundFont::Preset>& presets = font->getPresets();
            // A preset index outside the font's list counts as no font.
            if (index >= 0 && index < presets.size()) {
                preset = &presets[static_cast<unsigned>(index)];
            }
        }
    }
    const uint8_t midiChannel = preset != nullptr ? plan.channelFor(channel, preset->getBankId() >= 128,
                                                                    preset->getBankId(), preset->getPresetId())
                                                  : plan.channelFor(channel, false, 0, 0);
    if (preset != nullptr) {
        AddMessage(*chunk, Midi::MidiMessage::CreateProgramChange(midiChannel, preset->getPresetId()), 0);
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
    {
        // The player reads the flags and duplicate layers that reorder rewrites.
        const PlayerLock lock(ProjectAccess(editor).getPlayer());
        project->reorder();
    }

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

    MidiChannelPlan plan;
    for (const Track* track : project->getTracks()) {
        file.addTrack(BuildTrack(*this, *project, *track, plan));
    }
    AddMessage(*conductor, Midi::MetaMessage::CreateEndOfTrack(), 0);

    if (!file.write(filePath)) {
        return Orv::SException(1, WriteFailed);
    }
    return Orv::SException();
}

} // namespace Qvk
