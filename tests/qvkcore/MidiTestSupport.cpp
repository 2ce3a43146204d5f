/*
 * Helpers for the MIDI tests: they write and read byte and text files, report what a MIDI read
 * throws, and render a read MidiFile as the comma-separated lines the midicsv tool prints.
 * toMidiCsv writes a header line, then walks each track's messages in order, builds a "track,
 * tick" prefix for each one, and dispatches on the message type to channelLine, metaLine or an
 * inline system exclusive line. join joins every line's fields. readError goes through a file on
 * disk, so a test exercises the same MidiFile::read path as a real file.
 */
#include "MidiTestSupport.h"

#include "qvkcore/midi/MetaMessage.h"
#include "qvkcore/midi/MidiMessage.h"
#include "qvkcore/midi/SysExMessage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace QvkTest {

// The file is opened binary and truncated, so the bytes land unchanged. A failed ASSERT here
// returns only from this helper; the calling test carries on, recorded as failed.
void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// Text mode, unlike writeFile, because it only writes CSV and ABC sources for the external tools.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::trunc);
    out << text;
    ASSERT_TRUE(out.good()) << path;
}

Bytes readFile(const std::string& path) {
    const std::string bytes = TestSupport::ReadWholeFile(path);
    return Bytes(bytes.begin(), bytes.end());
}

// Three outcomes: "(not opened)" when read returns false, the thrown C string when read throws
// one, and "" when the read succeeds. Whatever was read stays in the caller's file.
std::string readError(const Bytes& bytes, Qvk::Midi::MidiFile& file) {
    TempDir dir;
    const std::string path = dir.file("input.mid");
    writeFile(path, bytes);
    try {
        if (!file.read(path.c_str())) {
            return "(not opened)";
        }
    } catch (const char* text) {
        return text;
    }
    return "";
}

namespace {

using namespace Qvk::Midi;

// Fields are separated by ", " with none before the first; for example {"1", "0", "Start_track"}
// gives "1, 0, Start_track", and an empty list gives "".
std::string join(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        line += (i == 0 ? "" : ", ") + fields[i];
    }
    return line;
}

// midicsv's byte-list form: the count first, then each byte in decimal, so bytes 65 66 become "2",
// "65", "66".
void appendBytes(std::vector<std::string>& fields, const uint8_t* data, uint32_t size) {
    fields.push_back(std::to_string(size));
    for (uint32_t i = 0; i < size; ++i) {
        fields.push_back(std::to_string(data[i]));
    }
}

// midicsv quotes text and doubles quotes and backslashes; the fixtures keep to printable ASCII.
std::string quoted(const uint8_t* data, uint32_t size) {
    std::string text = "\"";
    for (uint32_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        // Doubling only quotes and backslashes: the text a"b becomes "a""b" with the outer quotes
        // added below.
        if (c == '"' || c == '\\') {
            text += c;
        }
        text += c;
    }
    return text + "\"";
}

// Types 1 to 7 are text events, named through textNames[type - 1]. Each other known type is
// recognised only when its length is exact; a wrong length falls through to Unknown_meta_event
// with the raw bytes. End_track and Sequencer_specific accept any length.
std::string metaLine(const std::string& prefix, const MetaMessage& meta) {
    static const char* const textNames[] = {"Text_t",  "Copyright_t", "Title_t",    "Instrument_name_t",
                                            "Lyric_t", "Marker_t",    "Cue_point_t"};
    const uint8_t type = static_cast<uint8_t>(meta.getStatus());
    const uint8_t* d = meta.getData();
    const uint32_t n = meta.getLength();
    std::vector<std::string> fields = {prefix};
    if (type >= 0x01 && type <= 0x07) {
        fields.push_back(textNames[type - 1]);
        fields.push_back(quoted(d, n));
    } else if (type == 0x00 && n == 2) {
        fields.insert(fields.end(), {"Sequence_number", std::to_string(d[0] << 8 | d[1])});
    } else if (type == 0x20 && n == 1) {
        fields.insert(fields.end(), {"Channel_prefix", std::to_string(d[0])});
    } else if (type == 0x21 && n == 1) {
        fields.insert(fields.end(), {"MIDI_port", std::to_string(d[0])});
    } else if (type == 0x2F) {
        fields.push_back("End_track");
    } else if (type == 0x51 && n == 3) {
        // Tempo is three bytes, big-endian: 07 A1 20 gives 7 * 65536 + 161 * 256 + 32 = 500000.
        fields.insert(fields.end(), {"Tempo", std::to_string(d[0] << 16 | d[1] << 8 | d[2])});
    } else if (type == 0x54 && n == 5) {
        fields.push_back("SMPTE_offset");
        for (uint32_t i = 0; i < 5; ++i) {
            fields.push_back(std::to_string(d[i]));
        }
    } else if (type == 0x58 && n == 4) {
        fields.push_back("Time_signature");
        for (uint32_t i = 0; i < 4; ++i) {
            fields.push_back(std::to_string(d[i]));
        }
    } else if (type == 0x59 && n == 2) {
        // The first byte is read as a signed count, so 0xFD prints as -3. Any nonzero second byte
        // counts as minor.
        fields.insert(fields.end(), {"Key_signature", std::to_string(static_cast<int8_t>(d[0])),
                                     d[1] != 0 ? "\"minor\"" : "\"major\""});
    } else if (type == 0x7F) {
        fields.push_back("Sequencer_specific");
        appendBytes(fields, d, n);
    } else {
        fields.insert(fields.end(), {"Unknown_meta_event", std::to_string(type)});
        appendBytes(fields, d, n);
    }
    return join(fields);
}

// The two-data-byte kinds print getByte1 and getByte2. Program and channel pressure print getByte2
// alone. Pitch bend prints the single combined value from getPitchBend. Any other status gets a
// placeholder line.
std::string channelLine(const std::string& prefix, const MidiMessage& midi) {
    const std::string channel = std::to_string(midi.getChannel());
    const auto b1 = std::to_string(midi.getByte1());
    const auto b2 = std::to_string(midi.getByte2());
    switch (midi.getStatus()) {
    case MidiMessage::Status::NoteOff:
        return join({prefix, "Note_off_c", channel, b1, b2});
    case MidiMessage::Status::NoteOn:
        return join({prefix, "Note_on_c", channel, b1, b2});
    case MidiMessage::Status::PolyphonicKeyPressure:
        return join({prefix, "Poly_aftertouch_c", channel, b1, b2});
    case MidiMessage::Status::ControlChange:
        return join({prefix, "Control_c", channel, b1, b2});
    case MidiMessage::Status::ProgramChange:
        return join({prefix, "Program_c", channel, b2});
    case MidiMessage::Status::ChannelPressure:
        return join({prefix, "Channel_aftertouch_c", channel, b2});
    case MidiMessage::Status::PitchBend:
        return join({prefix, "Pitch_bend_c", channel, std::to_string(midi.getPitchBend())});
    default:
        return join({prefix, "(system message)"});
    }
}

} // namespace

// Tracks are numbered from 1 in file order. Each event line uses the absolute getTick, not the
// delta. The header line takes format, track count and division straight from the header chunk.
std::vector<std::string> toMidiCsv(const MidiFile& file) {
    const HeaderChunk& header = *file.getHeader();
    std::vector<std::string> lines;
    lines.push_back(join({"0", "0", "Header", std::to_string(static_cast<int>(header.getFormat())),
                          std::to_string(header.getNTracks()), std::to_string(header.getDivision())}));
    int trackNumber = 0;
    for (const TrackChunk* track : file.getTracks()) {
        ++trackNumber;
        const std::string number = std::to_string(trackNumber);
        lines.push_back(join({number, "0", "Start_track"}));
        for (const Message* message : track->getMessages()) {
            const std::string prefix = number + ", " + std::to_string(message->getTick());
            switch (message->getType()) {
            case Message::Type::MidiMessage:
                lines.push_back(channelLine(prefix, static_cast<const MidiMessage&>(*message)));
                break;
            case Message::Type::MetaMessage:
                lines.push_back(metaLine(prefix, static_cast<const MetaMessage&>(*message)));
                break;
            case Message::Type::SysExMessage: {
                const auto& sysEx = static_cast<const SysExMessage&>(*message);
                // Only the SysEx status is labelled System_exclusive; any other sysex status
                // becomes a packet. Both list getDataSize bytes.
                std::vector<std::string> fields = {prefix, sysEx.getStatus() == SysExMessage::Status::SysEx
                                                               ? "System_exclusive"
                                                               : "System_exclusive_packet"};
                appendBytes(fields, sysEx.getData(), sysEx.getDataSize());
                lines.push_back(join(fields));
                break;
            }
            }
        }
    }
    lines.push_back("0, 0, End_of_file");
    return lines;
}

} // namespace QvkTest
