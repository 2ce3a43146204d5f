/*
 * Converts copied notes to and from the clipboard block laid out in the header, and moves that
 * block through the platform clipboard. Copy makes ticks relative to the earliest note, encodes
 * them and writes the block under FormatName. Paste reads that format and decodes it, and the tag
 * is checked against whether an example project is open. Moving the relative ticks to a paste
 * position is left to the caller through PlaceAt.
 */
#include "app/pianoroll/NoteClipboard.h"

#include "app/services/AppHost.h"
#include "orvapp/platform/PlatformClipboard.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/project/Project.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

namespace Qvk::NoteClipboard {

namespace {

// Little-endian whatever the host's byte order, as the block requires.
void PutU32(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
}

uint32_t GetU32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
           (static_cast<uint32_t>(at[3]) << 24);
}

bool ExampleProjectOpen() {
    const Project* project = AppHost::Get().getProject();
    return project != nullptr && project->isExampleProject();
}

} // namespace

std::vector<uint8_t> EncodeBlock(const Track::RawNoteData* records, size_t count, bool example) {
    // Zero-filled, so the padding bytes between fields stay 0.
    std::vector<uint8_t> block(HeaderSize + RecordSize * count, 0);
    std::memcpy(block.data(), example ? ExampleTag : Tag, TagSize);
    PutU32(block.data() + TagSize, static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i) {
        const Track::RawNoteData& record = records[i];
        uint8_t* at = block.data() + HeaderSize + RecordSize * i;
        PutU32(at, record.tick);
        PutU32(at + 4, record.length);
        at[8] = record.key;
        // The float's bits travel as an integer, so the value comes back exactly.
        PutU32(at + 12, std::bit_cast<uint32_t>(record.velocity));
        at[16] = record.spare;
    }
    return block;
}

bool DecodeBlock(const uint8_t* block, size_t size, bool exampleProjectOpen, Orv::SArray<Track::RawNoteData>& out) {
    if (block == nullptr || size < HeaderSize) {
        return false;
    }
    const bool plain = std::memcmp(block, Tag, TagSize) == 0;
    const bool example = std::memcmp(block, ExampleTag, TagSize) == 0;
    if (!plain && !(example && exampleProjectOpen)) {
        return false;
    }
    // Held in 64 bits so that 20 × n cannot wrap; the exact-size check also keeps every record
    // read inside the block.
    const uint64_t count = GetU32(block + TagSize);
    if (static_cast<uint64_t>(size) != HeaderSize + RecordSize * count) {
        return false;
    }
    // Records gather here first, so a bad record late in the block leaves `out` untouched.
    Orv::SArray<Track::RawNoteData> records;
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* at = block + HeaderSize + RecordSize * i;
        Track::RawNoteData record{};
        record.tick = GetU32(at);
        record.length = GetU32(at + 4);
        record.key = at[8];
        record.velocity = std::bit_cast<float>(GetU32(at + 12));
        record.spare = at[16];
        // The padding bytes are not looked at: older writers left whatever lay in memory there.
        if (record.tick > Track::Event::LastTick || record.length > Track::Event::LastTick || record.key > 127 ||
            !(record.velocity >= 0.0f && record.velocity <= 1.0f)) {
            // Also reached for a NaN velocity, which fails both comparisons.
            return false;
        }
        records.append(record);
    }
    for (const Track::RawNoteData& record : records) {
        out.append(record);
    }
    return true;
}

bool PlaceAt(Orv::SArray<Track::RawNoteData>& records, uint32_t tick) {
    for (const Track::RawNoteData& record : records) {
        // Sums are done in 64 bits so that a large paste tick cannot wrap around below the limit.
        const uint64_t end = static_cast<uint64_t>(tick) + record.tick + record.length;
        if (static_cast<uint64_t>(tick) + record.tick > Track::Event::LastTick || end > Track::Event::LastTick) {
            return false;
        }
    }
    // Ticks shift only after every record has passed the check, so a failure changes nothing.
    for (Track::RawNoteData& record : records) {
        record.tick += tick;
    }
    return true;
}

} // namespace Qvk::NoteClipboard

namespace Qvk {

int CopyNotesToClipboard(const Orv::SArray<Track::NoteEvent*>& notes) {
    std::vector<Track::RawNoteData> records;
    records.reserve(static_cast<size_t>(notes.size()));
    // Example: notes at ticks 960 and 480 give records at 480 and 0; with no notes the block holds
    // zero records.
    uint32_t earliest = 0xFFFFFFFFu;
    for (const Track::NoteEvent* note : notes) {
        earliest = std::min(earliest, note->getTick());
    }
    for (const Track::NoteEvent* note : notes) {
        Track::RawNoteData record = note->toRawData();
        record.tick -= earliest;
        records.push_back(record);
    }
    const std::vector<uint8_t> block =
        NoteClipboard::EncodeBlock(records.data(), records.size(), NoteClipboard::ExampleProjectOpen());
    // No text beside the notes: pasting into a text field gives nothing.
    return Orv::PlatformClipboard::Get().write(std::string(), {{NoteClipboard::FormatName, block}}) ? 1 : 0;
}

void PasteNotesFromClipboard(Orv::SArray<Track::RawNoteData>& out) {
    const std::optional<std::vector<uint8_t>> block =
        Orv::PlatformClipboard::Get().readFormat(NoteClipboard::FormatName);
    // A block that fails decoding appends nothing, and the caller is not told.
    if (block) {
        NoteClipboard::DecodeBlock(block->data(), block->size(), NoteClipboard::ExampleProjectOpen(), out);
    }
}

} // namespace Qvk
