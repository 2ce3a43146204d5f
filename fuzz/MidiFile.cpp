// Reads arbitrary bytes as a Standard MIDI File. Walking the read events without objects must give the same
// events as the objects; a file that reads is written again and must read back with the same events.
#include "qvkcore/midi/MidiFile.h"
#include "qvkcore/midi/MessageReader.h"
#include "qvkcore/midi/MetaMessage.h"
#include "qvkcore/midi/MidiMessage.h"
#include "qvkcore/midi/SysExMessage.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Qvk::Midi;

// One line per event: kind, status, delta time and content; walked with a MessageReader, or through the
// track's objects.
std::string describe(const MidiFile& file, bool walk = false) {
    std::string text;
    for (const TrackChunk* track : file.getTracks()) {
        text += "track\n";
        // The track's own message objects are gathered only when not walking; the reader is made
        // either way but read only when walking.
        std::vector<const Message*> messages;
        MessageReader reader(*track);
        if (!walk) {
            for (const Message* message : track->getMessages()) {
                messages.push_back(message);
            }
        }
        // Both sources end the same way, on a null message: the reader's next() runs dry, or the
        // index passes the end of the gathered list.
        for (size_t i = 0;; ++i) {
            const Message* const message = walk ? reader.next() : (i < messages.size() ? messages[i] : nullptr);
            if (message == nullptr) {
                break;
            }
            text += std::to_string(static_cast<int>(message->getType())) + " " +
                    std::to_string(message->getDeltaTick()) + " " + std::to_string(message->getTick()) + " ";
            switch (message->getType()) {
            case Message::Type::MidiMessage: {
                const auto& midi = static_cast<const MidiMessage&>(*message);
                // Status and channel are joined into one number, so two events that differ only in
                // channel give different lines.
                text += std::to_string(static_cast<int>(midi.getStatus()) | midi.getChannel()) + " " +
                        std::to_string(midi.getData());
                break;
            }
            case Message::Type::SysExMessage: {
                const auto& sysEx = static_cast<const SysExMessage&>(*message);
                text += std::to_string(static_cast<int>(sysEx.getStatus())) + " ";
                // The content is appended as raw bytes with its length, so zero bytes and any
                // change in content show in the text.
                text.append(reinterpret_cast<const char*>(sysEx.getData()), sysEx.getDataSize());
                break;
            }
            case Message::Type::MetaMessage: {
                const auto& meta = static_cast<const MetaMessage&>(*message);
                text += std::to_string(static_cast<int>(meta.getStatus())) + " ";
                text.append(reinterpret_cast<const char*>(meta.getData()), meta.getLength());
                break;
            }
            }
            text += "\n";
        }
    }
    return text;
}

bool readBytes(const uint8_t* data, size_t size, MidiFile& file) {
    // An empty input is read from an empty temporary file, because fmemopen may refuse a
    // zero-length buffer.
    FILE* stream = size != 0 ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : std::tmpfile();
    if (stream == nullptr) {
        return false;
    }
    bool ok = true;
    try {
        file.readFrom(stream);
    } catch (const char*) {
        ok = false;
    }
    std::fclose(stream);
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MidiFile file;
    if (!readBytes(data, size, file)) {
        return 0;
    }
    const std::string walked = describe(file, true);
    // Any difference between the walked and the object events aborts, so the fuzzer keeps the
    // input.
    if (walked != describe(file)) {
        std::abort();
    }
    char* buffer = nullptr;
    size_t written = 0;
    FILE* out = open_memstream(&buffer, &written);
    if (out == nullptr) {
        return 0;
    }
    const bool wrote = file.writeTo(out);
    // open_memstream sets buffer and written only on flush or close, so the stream is closed
    // before either is used.
    std::fclose(out);
    MidiFile back;
    const bool reread = wrote && readBytes(reinterpret_cast<const uint8_t*>(buffer), written, back);
    // The memory stream's buffer comes from malloc, hence free.
    std::free(buffer);
    // A file that read but cannot be written is also a finding.
    if (!wrote || !reread || describe(file) != describe(back)) {
        std::abort();
    }
    return 0;
}
