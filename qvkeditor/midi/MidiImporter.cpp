/*
 * Imports a Standard MIDI File into the editor's open project in two phases. First, the whole file
 * is read and its note pairs, Program Changes and tempo changes are gathered into an ImportData of
 * temporary tracks, channels and markers, with file ticks converted to project ticks. During this
 * phase only the project BPM may change, when overwriting. Then, inside one command batch, old
 * content is optionally removed, channels are created for new programs, a key shift is chosen,
 * project tracks receive the notes and tempo markers are added. Channel ids are reserved from the
 * project's highest id while reading and remapped afterwards to the ids the channels really get.
 */
#include "qvkeditor/midi/MidiImporter.h"

#include "orvcore/container/SArray.h"
#include "orvcore/log/SConsole.h"
#include "qvkcore/midi/MessageReader.h"
#include "qvkcore/midi/MetaMessage.h"
#include "qvkcore/midi/MidiFile.h"
#include "qvkcore/midi/MidiMessage.h"
#include "qvkcore/midi/TrackChunk.h"
#include "qvkcore/util/Util.h"
#include "qvkeditor/commands/CMD_NewBPMAndTimeSignatureMarker.h"
#include "qvkeditor/commands/CMD_NewChannel.h"
#include "qvkeditor/commands/CMD_NewNote.h"
#include "qvkeditor/commands/CMD_NewTrack.h"
#include "qvkeditor/commands/CMD_RemoveTimeMarker.h"
#include "qvkeditor/commands/CMD_RemoveTrack.h"
#include "qvkeditor/commands/CMD_TrackSelectOperation.h"
#include "qvkeditor/commands/CMD_UnselectAllNote.h"
#include "qvkeditor/config/Config.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/instrument/FixedInstrument.h"
#include "qvkeditor/instrument/Timbre.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "qvkeditor/synth/SoundFont.h"
#include "qvkeditor/synth/Synthesizer.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace Qvk {

namespace {

// Messages returned in the SException and logged. This one is used when there is no open project
// or the file cannot be read; the next two are used for a zero division and for an SMPTE division.
const char* const OpenFailed = "MID文件打开失败！";
const char* const NoDivision = "MID文件的时间分辨率为0，无法导入！";
const char* const TimeCodeDivision = "不支持以SMPTE时间码计时的MID文件！";

// The largest tick a note event can hold (a tick with the top bit set is stored as 0).
constexpr uint32_t MaxTick = 0x7FFFFFFFu;
// Starting value of the color counter, and the color of the merged track and of tracks whose
// channel color is not used. The counter continues from here modulo 16.
constexpr uint8_t FirstColorId = 7;

// A tempo change after the file's first one, waiting to become a tempo marker.
struct TmpBpmMarker {
    uint32_t tick = 0; // project ticks
    float bpm = 0.0f;
};

// One entry of the program-to-channel table. Existing project channels come first, then channels
// reserved for programs that no channel has yet, whose ids start past the project's highest id.
struct TmpChannel {
    bool existing = false; // already in the project
    uint32_t channelId = 0;
    uint8_t bank = 0; // always 0
    // For existing channels, the preset id of their synthesizer's preset 0; for new ones, the
    // Program Change's program number.
    uint8_t program = 0;
    // Taken from the shared counter, so it is 0 to 15. It becomes the color of tracks on this
    // channel when channels are assigned.
    uint32_t colorId = 0;
};

// The notes of one MIDI track chunk, in file order. The channel is the one chosen by the chunk's
// last Program Change, or the first channel if there is none.
struct TmpTrack {
    uint32_t channelId = 0;
    Orv::U8String name;
    Orv::SArray<Track::RawNoteData> notes;
    std::array<int32_t, 128> openNotes; // per key: the index in `notes` of the note still sounding, or -1
    std::vector<bool> clamped;          // per note: moved back to MaxTick, or its end cut there

    // Every key starts with no open note.
    TmpTrack() { openNotes.fill(-1); }
};

// What the file holds, in project terms.
struct ImportData {
    std::vector<TmpBpmMarker> markers;
    std::vector<TmpChannel> channels;
    std::vector<TmpTrack> tracks;
    // Next id to reserve for a new channel; it starts at the project's highest channel id plus 1.
    uint32_t nextChannelId = 0;
    // Incremented for every table entry, existing or new, so colors cycle through 16 values.
    uint32_t colorCounter = FirstColorId;
    // Channel of tracks without a Program Change and of the merged track; 0 when the project has
    // no channel.
    uint32_t firstChannelId = 0;
    // Cleared by the first usable Set Tempo of any chunk. That tempo sets the project BPM instead
    // of becoming a marker.
    bool firstTempo = true;
    // BPM of the last accepted tempo, compared by integer part to skip near-duplicate markers. It
    // stays 0 when overwrite is off.
    float lastBpm = 0.0f;
};

// A file tick as a project tick: tick / division * PPQ in single precision, truncated, and kept to what
// a note event can hold. clamped is set when the tick lies past that.
uint32_t ProjectTick(uint32_t tick, uint16_t division, short ppq, bool& clamped) {
    // Example: tick 960 at division 480 and PPQ 960 gives 960 / 480 * 960 = 1920. Single precision
    // keeps a 24-bit mantissa, so large ticks land on the nearest representable value.
    const float converted = static_cast<float>(tick) / static_cast<float>(division) * static_cast<float>(ppq);
    clamped = false;
    // Catches 0 and any value that is not positive. The division is never 0 here, because execute
    // rejects that case first.
    if (!(converted > 0.0f)) {
        return 0;
    }
    // float(MaxTick) rounds up to 2^31, so any converted value at or above it ends at MaxTick.
    // clamped stays false only when the value equals that float exactly.
    if (converted >= static_cast<float>(MaxTick)) {
        clamped = converted > static_cast<float>(MaxTick);
        return MaxTick;
    }
    // Truncation: 1919.9 becomes 1919.
    return static_cast<uint32_t>(converted);
}

using Orv::LogError;

// Null when the project's instrument is not a FixedInstrument. Callers then treat every key as
// playable and the transposition as 0.
FixedInstrument* FixedInstrumentOf(const Project& project) {
    return dynamic_cast<FixedInstrument*>(project.getInstrument());
}

// The channel id of `program` (bank 0), adding a channel to the table when none has it yet.
uint32_t ChannelForProgram(std::vector<TmpChannel>& channels, uint8_t program, uint32_t& nextChannelId,
                           uint32_t& colorCounter) {
    // Linear search where the first matching entry wins. An existing channel whose preset 0 has
    // this id is therefore reused instead of a new one being reserved.
    for (const TmpChannel& channel : channels) {
        if (channel.bank == 0 && channel.program == program) {
            return channel.channelId;
        }
    }
    TmpChannel channel;
    // Reserved id; AddChannels later maps it to the id the created channel really gets.
    channel.channelId = nextChannelId++;
    channel.program = program;
    // Example: with three existing channels taking colors 7, 8 and 9, the first new channel gets
    // 10. After 15 the colors wrap to 0.
    channel.colorId = colorCounter++ % 16;
    channels.push_back(channel);
    return channel.channelId;
}

// The automatic shift: none when every note is playable; else the one that cancels a fixed instrument's
// transposition when that makes every note playable; else the usable shift under which the most notes
// are playable (the highest among equals). Usable: every shifted key stays inside 0-127.
int32_t AutomaticTranspose(const Project& project, const std::vector<TmpTrack>& tracks) {
    // Histogram of keys over all tracks, so each trial shift costs 128 steps instead of one step
    // per note.
    std::array<uint32_t, 128> keyCounts{};
    uint32_t total = 0;
    // lowest and highest bound the shifts that keep every key inside 0-127. With no notes they
    // stay inverted, which `usable` covers through total == 0.
    int lowest = 127;
    int highest = 0;
    for (const TmpTrack& track : tracks) {
        for (const Track::RawNoteData& note : track.notes) {
            ++keyCounts[note.key & 0x7F];
            ++total;
            lowest = std::min<int>(lowest, note.key);
            highest = std::max<int>(highest, note.key);
        }
    }
    const FixedInstrument* const fixed = FixedInstrumentOf(project);
    const auto usable = [&](int shift) { return total == 0 || (lowest + shift >= 0 && highest + shift <= 127); };
    const auto playable = [&](int shift) {
        uint32_t count = 0;
        for (int key = 0; key < 128; ++key) {
            // A key counts as playable under a shift when the fixed instrument shows key + shift
            // as visible. Without a fixed instrument, every key counts.
            if (keyCounts[key] != 0 &&
                (fixed == nullptr || fixed->isVisibleNote(static_cast<signed char>(key + shift)) != 0)) {
                count += keyCounts[key];
            }
        }
        return count;
    };

    // Also true when there are no notes (0 == 0), and always true without a fixed instrument.
    if (playable(0) == total) {
        return 0;
    }
    // The shift that undoes the instrument's own transposition; e.g. an instrument transposing by
    // +12 gives -12.
    const int cancel = -(fixed != nullptr ? fixed->getTranspose() : 0);
    if (usable(cancel) && playable(cancel) == total) {
        return cancel;
    }
    int32_t best = 0;
    bool found = false;
    uint32_t bestCount = 0;
    // Ascending scan with >=, so among shifts that make equally many notes playable, the highest
    // one wins.
    for (int shift = -127; shift <= 127; ++shift) {
        if (!usable(shift)) {
            continue;
        }
        const uint32_t count = playable(shift);
        if (!found || count >= bestCount) {
            best = shift;
            bestCount = count;
            found = true;
        }
    }
    return best;
}

// The track or channel a command added (owned by the project), or null.
Track* NewTrack(Editor& editor) {
    // Runs inside the current batch. The command's result carries the new track, owned by the
    // project; a failed or differently typed result gives null, and callers then skip that track.
    const CommandResult result = editor.executeCommand(CMD_NewTrack(), true);
    const auto* added = dynamic_cast<const CMD_NewTrack::RetrunValue*>(result.get());
    return added != nullptr ? added->track : nullptr;
}

Channel* NewChannel(Editor& editor) {
    // Same as NewTrack, for a new channel.
    const CommandResult result = editor.executeCommand(CMD_NewChannel(), true);
    const auto* added = dynamic_cast<const CMD_NewChannel::RetrunValue*>(result.get());
    return added != nullptr ? added->channel : nullptr;
}

void CollectChannels(const Project& project, ImportData& data) {
    // Ids from here on are reserved for channels the file may need.
    data.nextChannelId = project.getMaxChannelID() + 1;
    for (Channel* const channel : project.getChannels()) {
        TmpChannel entry;
        entry.existing = true;
        entry.channelId = channel->getId();
        // An existing channel matches a Program Change whose program equals the id of its preset
        // 0.
        entry.program = channel->getSynthesizer().getPreset(0).getPresetId();
        entry.colorId = data.colorCounter++ % 16;
        data.channels.push_back(entry);
    }
    const Channel* const firstChannel = project.getFirstChannel();
    // Default channel for every imported track; 0 when the project has no channel.
    data.firstChannelId = firstChannel != nullptr ? firstChannel->getId() : 0;
}

void CollectTempo(const MidiImporter& options, const Midi::MetaMessage& meta, uint16_t division, Project& project,
                  ImportData& data) {
    // Set Tempo carries 3 bytes; a shorter one or a tempo of 0 has no meaning.
    if (meta.getStatus() != Midi::MetaMessage::Status::SetTempo || meta.getLength() < 3) {
        return;
    }
    const uint8_t* const bytes = meta.getData();
    // Big-endian 24-bit microseconds per quarter note. Example: 500000 gives 60000000 / 500000 =
    // 120 BPM.
    const uint32_t tempo = static_cast<uint32_t>(bytes[0]) << 16 | static_cast<uint32_t>(bytes[1]) << 8 | bytes[2];
    if (tempo == 0) {
        return;
    }
    const float bpm = 60000000.0f / static_cast<float>(tempo);
    // The first tempo seen in any chunk never becomes a marker. It sets the project BPM when
    // overwriting and is dropped otherwise.
    if (data.firstTempo) {
        data.firstTempo = false;
        if (options.overwrite) {
            // Outside the batch, but under the player's lock like every tempo change.
            data.lastBpm = options.editor->getCommandHandler().edit(EditorCommandHandler::LockOnly, [&] {
                project.setBpm(bpm);
                return project.getBpm();
            });
        }
    } else if (options.importTimeMarkers && static_cast<int>(bpm) != static_cast<int>(data.lastBpm)) {
        bool clamped = false;
        // The clamped flag is not kept for markers; a tempo past MaxTick lands on MaxTick.
        data.markers.push_back({ProjectTick(meta.getTick(), division, project.getPPQ(), clamped), bpm});
        data.lastBpm = bpm;
    }
}

void CollectTrack(const MidiImporter& options, const Midi::TrackChunk& chunk, uint16_t division, Project& project,
                  ImportData& data, TmpTrack& track) {
    const short ppq = project.getPPQ();
    // Meta messages from any chunk feed the shared tempo data; MIDI messages feed this track only.
    Midi::MessageReader reader(chunk);
    while (const Midi::Message* const message = reader.next()) {
        const Midi::Message::Type type = message->getType();
        if (type == Midi::Message::Type::MetaMessage) {
            CollectTempo(options, static_cast<const Midi::MetaMessage&>(*message), division, project, data);
            continue;
        }
        if (type != Midi::Message::Type::MidiMessage) {
            continue;
        }
        const auto& midi = static_cast<const Midi::MidiMessage&>(*message);
        const Midi::MidiMessage::Status status = midi.getStatus();
        if (status == Midi::MidiMessage::Status::ProgramChange) {
            // The last Program Change of the chunk decides the channel of all its notes, because
            // the channel is applied per track afterwards. The message's MIDI channel is not
            // looked at.
            if (options.assignChannels) {
                track.channelId =
                    ChannelForProgram(data.channels, midi.getByte2() & 0x7F, data.nextChannelId, data.colorCounter);
            }
            continue;
        }
        // Other channel messages, such as controllers or pitch bend, are dropped.
        if (status != Midi::MidiMessage::Status::NoteOn && status != Midi::MidiMessage::Status::NoteOff) {
            continue;
        }
        // Data bytes are 7-bit; a key byte with the top bit set names no key.
        const uint8_t key = midi.getNote();
        if (key > 127) {
            continue;
        }
        bool clamped = false;
        const uint32_t tick = ProjectTick(midi.getTick(), division, ppq, clamped);
        const uint8_t velocity = midi.getVelocity() & 0x7F;
        int32_t& open = track.openNotes[key];
        // A Note On with velocity 0 counts as a Note Off, as the MIDI standard allows.
        if (status == Midi::MidiMessage::Status::NoteOn && velocity > 0) {
            Track::RawNoteData note{};
            note.tick = tick;
            // Provisional length of 10 ticks, kept by notes whose Note Off never comes.
            note.length = 10;
            note.key = key;
            note.velocity = static_cast<float>(velocity) / 127.0f;
            // A second Note On on a key that is still sounding replaces the open index. The
            // earlier note then keeps its provisional length.
            open = track.notes.size();
            track.notes.append(note);
            track.clamped.push_back(clamped);
        } else if (open >= 0) {
            Track::RawNoteData& note = track.notes[static_cast<unsigned>(open)];
            // Example: a note on at 1920 and off at 2880 gets a length of 960.
            note.length = tick - note.tick;
            if (clamped) {
                // A note whose end was cut at MaxTick is reported as moved, just like one whose
                // start was.
                track.clamped[static_cast<size_t>(open)] = true;
            }
            open = -1;
        }
    }
}

void ReportMovedNotes(MidiImporter& importer, const ImportData& data) {
    for (const TmpTrack& track : data.tracks) {
        for (const bool clamped : track.clamped) {
            // Counted once all chunks are read; the total is also a result field for the caller.
            importer.movedNotes += clamped ? 1 : 0;
        }
    }
    if (importer.movedNotes > 0) {
        Orv::SConsole::Get()->log(
            Orv::U8String("MidiImporter::execute() file: \"") + importer.filePath +
                Orv::U8String::Format("\" %d notes lie past the last tick a project can hold (%u) and were moved "
                                      "or shortened to end there",
                                      importer.movedNotes, MaxTick),
            Orv::ELogType::Warning);
    }
}

void RemoveContent(Editor& editor, Project& project) {
    // Held by value, so removing tracks does not change the list being walked.
    const Orv::SArray<Track*> tracks = project.getTracks();
    for (Track* const track : tracks) {
        // Every track is unselected before any of them is removed.
        editor.executeCommand(CMD_TrackSelectOperation(track, CMD_TrackSelectOperation::Unselect), true);
    }
    for (Track* const track : tracks) {
        editor.executeCommand(CMD_RemoveTrack(track), true);
    }
    // Old time markers are removed too, so the file's tempo markers are not mixed with them.
    for (Project::TimeMarker* const marker : project.getTimeMakers()) {
        editor.executeCommand(CMD_RemoveTimeMarker(marker), true);
    }
}

std::map<uint32_t, uint32_t> AddChannels(const MidiImporter& options, Editor& editor, const ImportData& data) {
    // The channel ids the new channels really got (the reserved ones, unless the project thought otherwise).
    std::map<uint32_t, uint32_t> channelIds;
    // Without assigned channels, every track stays on the first channel, so no channel is created
    // and the map stays empty.
    if (!options.assignChannels) {
        return channelIds;
    }
    // Name of the sound font given to every new channel, read from the editor's configuration.
    const char* const fontName = Config::Get()->getConfig("Default", "midi_import_assign_channels_timbre");
    for (const TmpChannel& entry : data.channels) {
        if (entry.existing) {
            continue;
        }
        Channel* const channel = NewChannel(editor);
        // A failed creation leaves no map entry, so tracks on that program keep the reserved id.
        if (channel == nullptr) {
            continue;
        }
        channelIds[entry.channelId] = channel->getId();
        // Preset index 0 is set first. It stays when the font is missing or has no preset for bank
        // 0 and this program.
        Timbre timbre(Orv::U8String(fontName), 0);
        channel->setTimbre(timbre);
        const SoundFontRef font = channel->getSynthesizer().getSoundFont();
        if (font) {
            // Looks up bank 0 and the Program Change's program. The found preset's id becomes the
            // timbre's preset index, and the timbre is set again.
            if (const SoundFont::Preset* preset = font->getPresetIndex(0, entry.program)) {
                timbre.presetIndex = preset->getId();
                channel->setTimbre(timbre);
            }
        }
    }
    return channelIds;
}

int ChooseShift(MidiImporter& importer, const Project& project, const ImportData& data) {
    const FixedInstrument* const fixed = FixedInstrumentOf(project);
    // Only mode 2 writes appliedTranspose; the other modes leave its earlier value.
    switch (importer.transposeMode) {
    case 0:
        return importer.customTranspose;
    case 1:
        // The same shift the automatic mode tries second, but taken without checking that the
        // notes fit.
        return -(fixed != nullptr ? fixed->getTranspose() : 0);
    case 2:
        importer.appliedTranspose = AutomaticTranspose(project, data.tracks);
        return importer.appliedTranspose;
    default:
        return 0;
    }
}

Track* AddTracks(MidiImporter& options, Editor& editor, ImportData& data,
                 const std::map<uint32_t, uint32_t>& channelIds, const Orv::U8String& fileName, int shift) {
    // Maps a reserved channel id to the created one. Ids of existing channels are not in the map
    // and pass through unchanged.
    const auto actualChannelId = [&channelIds](uint32_t id) {
        const auto found = channelIds.find(id);
        return found != channelIds.end() ? found->second : id;
    };
    Track* merged = nullptr;
    // The merged track is created even when the file holds no notes; it takes the file name and
    // the first channel.
    if (options.mergeTracks) {
        merged = NewTrack(editor);
        if (merged != nullptr) {
            merged->setColorId(FirstColorId);
            merged->setName(fileName);
            merged->setChannelID(data.firstChannelId);
        }
    }

    Track* firstFilled = nullptr;
    for (TmpTrack& entry : data.tracks) {
        // Chunks without notes, such as tempo-only or empty ones, get no track.
        if (entry.notes.empty()) {
            continue;
        }
        Track* target = merged;
        // When the merged track could not be created, nothing is added; there is no fallback to
        // one track per chunk.
        if (target == nullptr && !options.mergeTracks) {
            target = NewTrack(editor);
            if (target != nullptr) {
                uint8_t colorId = FirstColorId;
                // A track takes its channel's table color only when channels are assigned;
                // otherwise it gets FirstColorId.
                if (options.assignChannels) {
                    for (const TmpChannel& channel : data.channels) {
                        if (channel.channelId == entry.channelId) {
                            colorId = static_cast<uint8_t>(channel.colorId);
                            break;
                        }
                    }
                }
                target->setColorId(colorId);
                target->setName(entry.name);
                target->setChannelID(actualChannelId(entry.channelId));
            }
        }
        if (target == nullptr) {
            continue;
        }
        // Notes are shifted in place. Example: key 120 with shift +10 gives 130, which is stored
        // as 127 and counted in clampedKeys.
        for (Track::RawNoteData& note : entry.notes) {
            const int shifted = note.key + shift;
            options.clampedKeys += shifted < 0 || shifted > 127 ? 1 : 0;
            note.key = static_cast<uint8_t>(std::clamp(shifted, 0, 127));
        }
        // All notes of the chunk go in with one command, into the merged track or the chunk's own
        // track.
        editor.executeCommand(CMD_NewNote(target, entry.notes), true);
        // The first track that received notes is returned so it can be selected.
        if (firstFilled == nullptr) {
            firstFilled = target;
        }
    }
    return firstFilled;
}

void AddTempoMarkers(Editor& editor, const ImportData& data) {
    // Only the first and the last marker sort the project and rewind the player.
    for (size_t i = 0; i < data.markers.size(); ++i) {
        // Middle markers skip sorting. Example: with four markers, the first and fourth sort and
        // the second and third do not; a single marker sorts.
        const bool leaveUnsorted = i != 0 && i + 1 != data.markers.size();
        editor.executeCommand(CMD_NewBPMAndTimeSignatureMarker(data.markers[i].tick, true, data.markers[i].bpm, false,
                                                               4, ENoteType::Quarter, leaveUnsorted),
                              true);
    }
}

} // namespace

MidiImporter::MidiImporter(Editor* editor_) : editor(editor_) {}

Orv::SException MidiImporter::execute() {
    // With no open project, the call fails before touching the file.
    Project* const project = editor != nullptr ? editor->getProject() : nullptr;
    if (project == nullptr) {
        return Orv::SException(1, OpenFailed);
    }
    // Result counters start at 0 on each run.
    movedNotes = 0;
    clampedKeys = 0;

    // Reading: the whole file, before anything changes.
    Midi::MidiFile file;
    try {
        // The reader may throw a C string for a malformed file. It is logged and returned as the
        // message.
        if (!file.read(filePath)) {
            LogError(Orv::U8String("MidiImporter::execute() file: \"") + filePath +
                     Orv::U8String("\" openProject failed!"));
            return Orv::SException(1, OpenFailed);
        }
    } catch (const char* text) {
        LogError(Orv::U8String(text));
        return Orv::SException(1, text);
    }
    // Ticks per quarter note; a zero division or an SMPTE time code cannot be placed on the time line.
    const uint16_t division = file.getHeader()->getDivision();
    // The top bit of the division selects SMPTE time code, in which case the low bits are not
    // ticks per quarter note.
    if (division == 0 || (division & 0x8000) != 0) {
        const char* const message = division == 0 ? NoDivision : TimeCodeDivision;
        LogError(Orv::U8String("MidiImporter::execute() file: \"") + filePath + Orv::U8String("\" ") +
                 Orv::U8String(message));
        return Orv::SException(1, message);
    }

    ImportData data;
    // Existing channels enter the table first, so Program Changes that match them reuse them.
    CollectChannels(*project, data);
    const Orv::U8String fileName = Util::ExtractFileNameFromPath(filePath, false);
    uint32_t trackNumber = 0;
    // Every chunk gets a temporary track named by its number and the file name, even a null or
    // note-free chunk. Such chunks get no project track later.
    for (const Midi::TrackChunk* chunk : file.getTracks()) {
        TmpTrack& track = data.tracks.emplace_back();
        track.channelId = data.firstChannelId;
        track.name = Orv::U8String::FromUInt32(++trackNumber) + Orv::U8String(" ") + fileName;
        if (chunk != nullptr) {
            CollectTrack(*this, *chunk, division, *project, data, track);
        }
    }
    ReportMovedNotes(*this, data);

    // Every change to the content from here on is undone in one step.
    editor->beginCommandBatch();
    editor->executeCommand(CMD_UnselectAllNote(), true);
    if (overwrite) {
        RemoveContent(*editor, *project);
    }
    // Channels are created before the tracks, which need the real channel ids.
    const std::map<uint32_t, uint32_t> channelIds = AddChannels(*this, *editor, data);
    // The shift depends on the project's instrument and the collected keys; in mode 2,
    // appliedTranspose is written here.
    const int shift = ChooseShift(*this, *project, data);
    Track* const firstFilled = AddTracks(*this, *editor, data, channelIds, fileName, shift);
    if (clampedKeys > 0) {
        Orv::SConsole::Get()->log(Orv::U8String("MidiImporter::execute() file: \"") + filePath +
                                      Orv::U8String::Format("\" a shift of %d semitones put %d notes outside keys 0 to "
                                                            "127: they were kept at the nearest key",
                                                            shift, clampedKeys),
                                  Orv::ELogType::Warning);
    }
    // Markers are added after the notes, still inside the batch.
    AddTempoMarkers(*editor, data);
    // A track is selected only when none is, e.g. after overwriting removed the old tracks.
    if (editor->getSelectedTracks().empty() && firstFilled != nullptr) {
        editor->executeCommand(CMD_TrackSelectOperation(firstFilled, CMD_TrackSelectOperation::Select), true);
    }
    // Closes the batch opened above; no return lies between the two calls.
    editor->endCommandBatch();
    return Orv::SException();
}

} // namespace Qvk
