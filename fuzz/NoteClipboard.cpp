// Feeds arbitrary bytes to the note clipboard reader, as another program could offer them under the notes'
// target: a block is taken whole or not at all, every note taken is one the model can keep, and writing the
// notes again gives a block that reads the same. Placing them at a tick never wraps.
#include "app/pianoroll/NoteClipboard.h"

#include "fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

namespace NoteClipboard = Qvk::NoteClipboard;
using Qvk::Track;

bool Same(const Track::RawNoteData& a, const Track::RawNoteData& b) {
    return a.tick == b.tick && a.length == b.length && a.key == b.key &&
           std::memcmp(&a.velocity, &b.velocity, sizeof(float)) == 0 && a.spare == b.spare;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const bool example : {false, true}) {
        Orv::SArray<Track::RawNoteData> records;
        records.append(Track::RawNoteData{}); // what the caller had stays in front
        if (!NoteClipboard::DecodeBlock(data, size, example, records)) {
            FuzzSupport::Check(records.size() == 1);
            continue;
        }
        const size_t count = static_cast<size_t>(records.size()) - 1;
        FuzzSupport::Check(size == NoteClipboard::HeaderSize + NoteClipboard::RecordSize * count);
        for (int i = 1; i < records.size(); ++i) {
            const Track::RawNoteData& record = records[static_cast<unsigned>(i)];
            FuzzSupport::Check(record.key <= 127 && record.tick <= Track::Event::LastTick &&
                               record.length <= Track::Event::LastTick && std::isfinite(record.velocity) &&
                               record.velocity >= 0.0f && record.velocity <= 1.0f);
        }
        const bool exampleTag = std::memcmp(data, NoteClipboard::ExampleTag, NoteClipboard::TagSize) == 0;
        FuzzSupport::Check(example || !exampleTag);
        const std::vector<uint8_t> again = NoteClipboard::EncodeBlock(records.data() + 1, count, exampleTag);
        Orv::SArray<Track::RawNoteData> back;
        FuzzSupport::Check(NoteClipboard::DecodeBlock(again.data(), again.size(), true, back));
        FuzzSupport::Check(static_cast<size_t>(back.size()) == count);
        for (size_t i = 0; i < count; ++i) {
            FuzzSupport::Check(Same(back[static_cast<unsigned>(i)], records[static_cast<unsigned>(i + 1)]));
        }
        for (const uint32_t tick : {0u, 2000u, Track::Event::LastTick}) {
            Orv::SArray<Track::RawNoteData> placed = back;
            if (NoteClipboard::PlaceAt(placed, tick)) {
                for (const Track::RawNoteData& record : placed) {
                    FuzzSupport::Check(record.tick >= tick && record.tick <= Track::Event::LastTick &&
                                       static_cast<uint64_t>(record.tick) + record.length <= Track::Event::LastTick);
                }
            } else {
                for (size_t i = 0; i < count; ++i) {
                    FuzzSupport::Check(Same(placed[static_cast<unsigned>(i)], back[static_cast<unsigned>(i)]));
                }
            }
        }
    }
    return 0;
}
