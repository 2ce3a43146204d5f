// SoundFont 2.04 reading: the RIFF walk, the hydra (pdta) records and the samples, and the flattening of
// every preset into playable regions.
#include "qvkeditor/synth/sf2/SF2Hydra.h"
#include "qvkeditor/synth/sf2/SF2Stream.h"
#include "qvkeditor/synth/sf2/SF2Synth.h"

#include "orvcore/io/SByteReader.h"
#include "orvcore/io/SFile.h"
#include "orvcore/io/SReadStream.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/string/U8String.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Orv::U8String;
using namespace SF2Hydra;

// Every loader message goes to the console with the same prefix; the type decides whether it shows
// as a warning or an error.
void logLine(const U8String& text, Orv::ELogType type) {
    Orv::SConsole::Get()->log(U8String("SoundFont 2: ") + text, type);
}

// Little-endian decode, since RIFF and SoundFont store integers least significant byte first:
// bytes 0x34 0x12 give 0x1234. It reads single bytes, so p need not be aligned.
uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened to uint32_t before shifting, so the shift by 24 stays in unsigned
// arithmetic.
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Compares exactly four bytes, so id needs no terminator, but name must have at least four
// characters.
bool idIs(const char* id, const char* name) {
    return std::memcmp(id, name, 4) == 0;
}

// A chunk id fit for a log line.
U8String idText(const char* id) {
    // Chunk ids are four raw bytes with no terminator, so they are copied into a terminated
    // buffer. Bytes outside printable ASCII become '?' so the log line stays readable.
    char text[5];
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<unsigned char>(id[i]);
        text[i] = c >= 32 && c < 127 ? static_cast<char>(c) : '?';
    }
    text[4] = 0;
    return U8String(text);
}

// RIFF ids start with a printable character from '!' to 'y'.
bool validId(const char* id) {
    const auto first = static_cast<unsigned char>(id[0]);
    return first >= 33 && first <= 121;
}

// ---------------------------------------------------------------------------------------------------------
// Bounded RIFF walk

// The loader's source seen as a read stream, so that the shared bounded reader walks it. It only moves
// forward (seeking forward skips); a stream of unknown size reports the largest size, so only its real end
// (a short read) bounds it.
class StreamSource : public Orv::SReadStream {
public:
    // Keeps a reference, so the SF2Stream must outlive this source. Position 0 is wherever the
    // stream stood when the loader was built.
    explicit StreamSource(SF2Stream& stream) : m_stream(stream) {}

    // A zero count never reaches the callback. The position advances only by the bytes actually
    // delivered, so after a short read tell() still matches the stream.
    unsigned read(void* buffer, unsigned int count) override {
        const uint32_t got = count != 0 ? m_stream.read(m_stream.data, buffer, count) : 0;
        m_position += got;
        return got;
    }
    // A backward target, or one past LargestSize, returns the unchanged position, which tells the
    // caller the seek did not reach its target. A forward move is done with the skip callback: at
    // position 100, a relative +20 skips 20 and reports 120. A seek to the current position
    // changes nothing.
    unsigned seek(int64_t offset, bool relative) override {
        const int64_t target = relative ? int64_t(m_position) + offset : offset;
        if (target < int64_t(m_position) || target > int64_t(LargestSize)) {
            return m_position;
        }
        if (target > int64_t(m_position) && !m_stream.skip(m_stream.data, static_cast<uint32_t>(target - m_position))) {
            return m_position;
        }
        m_position = static_cast<unsigned>(target);
        return m_position;
    }
    unsigned tell() override { return m_position; }
    // An unknown size (negative) or an oversized one is reported as LargestSize, so the bounded
    // reader accepts it and only a short read marks the real end.
    unsigned size() override {
        return m_stream.size >= 0 && m_stream.size <= int64_t(LargestSize) ? static_cast<unsigned>(m_stream.size)
                                                                           : LargestSize;
    }

private:
    // One below InvalidValue, so a reported size or position never equals that value.
    static constexpr unsigned LargestSize = Orv::SReadStream::InvalidValue - 1;

    SF2Stream& m_stream;
    unsigned m_position = 0;
};

// One header as readChunk leaves it. For a list, id already holds the form type and size excludes
// it.
struct Chunk {
    char id[4] = {};   // the form type for RIFF and LIST chunks
    uint32_t size = 0; // data bytes after the header (and after the form type of a list)
    bool isList = false;
};

// Chunk means a body of chunk.size bytes follows. EndOfList consumes nothing. Malformed has
// consumed the header, and walkList drops the rest of the window. ShortRead means the source ended
// inside a header.
enum class Next { Chunk, EndOfList, Malformed, ShortRead };

// Reads the next chunk header inside the reader's current window (a list). On Chunk the caller must read or
// skip exactly chunk.size bytes. On Malformed the list ends there and `fault` says why.
Next readChunk(Orv::SByteReader& reader, Chunk& chunk, U8String& fault) {
    // A remainder under 8 bytes cannot hold a header, so it counts as the end of the list, and
    // walkList skips those trailing bytes.
    if (reader.left() < 8) {
        return Next::EndOfList;
    }
    uint8_t header[8];
    if (!reader.read(header, 8)) {
        return Next::ShortRead;
    }
    std::memcpy(chunk.id, header, 4);
    chunk.size = le32(header + 4);
    chunk.isList = false;
    if (!validId(chunk.id)) {
        fault = U8String::Format("invalid chunk id '%s'", idText(chunk.id).data());
        return Next::Malformed;
    }
    // Checked against the current window, so no visit can read past its list. With 100 bytes left
    // after the header, a size of 120 is Malformed.
    if (chunk.size > reader.left()) {
        fault = U8String::Format("chunk '%s' of %u bytes runs past the end of its list (%llu bytes left)",
                                 idText(chunk.id).data(), chunk.size, static_cast<unsigned long long>(reader.left()));
        return Next::Malformed;
    }
    if (idIs(chunk.id, "RIFF")) {
        fault = U8String("a RIFF chunk inside the bank");
        return Next::Malformed;
    }
    if (!idIs(chunk.id, "LIST")) {
        return Next::Chunk;
    }
    // A list's size includes its 4-byte form type, so a size under 4 leaves nothing to read as the
    // type.
    if (chunk.size < 4) {
        fault = U8String::Format("LIST chunk of %u bytes has no form type", chunk.size);
        return Next::Malformed;
    }
    if (!reader.read(chunk.id, 4)) {
        return Next::ShortRead;
    }
    // Callers see only the bytes after the form type: a LIST of size 1000 reaches its visitor with
    // size 996.
    chunk.size -= 4;
    chunk.isList = true;
    if (!validId(chunk.id)) {
        fault = U8String::Format("invalid list type '%s'", idText(chunk.id).data());
        return Next::Malformed;
    }
    return Next::Chunk;
}

// ---------------------------------------------------------------------------------------------------------
// Hydra records

// Decodes count records of one kind from bytes. False when memory runs out.
bool decodeRecords(Hydra& hydra, int kind, const uint8_t* bytes, size_t count) {
    // The on-disk record sizes are larger than the structs, because only the fields the presets
    // need are kept. A phdr record is the 20-byte name, then preset, bank and bag index; its last
    // 12 bytes are not read.
    const uint32_t recordSize = HydraKindInfos[kind].recordSize;
    switch (kind) {
    case Phdr:
        if (!hydra.phdr.resize(count)) {
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* p = bytes + i * recordSize;
            PresetHeader& h = hydra.phdr[i];
            std::memcpy(h.name, p, 20);
            h.preset = le16(p + 20);
            h.bank = le16(p + 22);
            h.bagIndex = le16(p + 24);
        }
        return true;
    case Pbag:
    case Ibag: {
        // pbag and ibag records share one layout, and only the generator index at offset 0 is
        // kept.
        SF2Block<Bag>& bags = kind == Pbag ? hydra.pbag : hydra.ibag;
        if (!bags.resize(count)) {
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
            bags[i].generatorIndex = le16(bytes + i * recordSize);
        }
        return true;
    }
    case Pgen:
    case Igen: {
        SF2Block<Generator>& gens = kind == Pgen ? hydra.pgen : hydra.igen;
        if (!gens.resize(count)) {
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
            gens[i].oper = le16(bytes + i * recordSize);
            gens[i].amount = le16(bytes + i * recordSize + 2);
        }
        return true;
    }
    case Inst:
        if (!hydra.inst.resize(count)) {
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
            // Only the bag index is kept, at offset 20 after the 20-byte name.
            hydra.inst[i].bagIndex = le16(bytes + i * recordSize + 20);
        }
        return true;
    case Shdr:
        if (!hydra.shdr.resize(count)) {
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
            // p starts past the 20-byte name. The bytes after the pitch correction, offsets 42 to
            // 45 of the record, are not read.
            const uint8_t* p = bytes + i * recordSize + 20;
            SampleHeader& h = hydra.shdr[i];
            h.start = le32(p);
            h.end = le32(p + 4);
            h.startLoop = le32(p + 8);
            h.endLoop = le32(p + 12);
            h.sampleRate = le32(p + 16);
            h.originalPitch = p[20];
            h.pitchCorrection = static_cast<int8_t>(p[21]);
        }
        return true;
    default:
        // Modulator chunks still set have[] in readPdta, so a bank without them is reported as
        // incomplete.
        return true; // modulators are not applied
    }
}

// ---------------------------------------------------------------------------------------------------------
// Loading

enum class Result { Ok, Fail };

// Reads one bank: load() checks the root header, walks the top list into readPdta and readSdta,
// then builds the presets. Every failure stores m_fault and returns Fail up to load.
class Loader {
public:
    // m_source is declared before m_reader, so it is built first and the reader gets the address
    // of a constructed source.
    explicit Loader(SF2Stream& stream) : m_source(stream), m_reader(&m_source), m_size(stream.size) {}

    SF2Synth* load();

private:
    Result readRoot(uint64_t& left);
    Result readPdta(uint64_t left);
    Result readSdta(uint64_t left);
    Result readSamples(uint32_t size);
    // Reads the chunks of a list; each is handed to visit(chunk, which reads or skips its bytes) .
    template <typename Visit> Result walkList(const char* listName, uint64_t left, Visit visit);

    // Logs the fault and returns null, so load can end with return fail(...).
    SF2Synth* fail(const U8String& fault) {
        logLine(fault, Orv::ELogType::Error);
        return nullptr;
    }
    // Every caller returns this result at once, so the message travels unchanged up to load.
    Result shortRead() {
        m_fault = U8String("the file ends early (a chunk is cut short)");
        return Result::Fail;
    }

    StreamSource m_source;
    Orv::SByteReader m_reader;
    // The stream's own size, negative when it is unknown; readRoot uses it only when it is at
    // least 12.
    int64_t m_size;
    Hydra m_hydra;
    // After readSamples, holds the decoded samples followed by one trailing zero.
    SF2Block<float> m_samples;
    // Set by the first usable smpl chunk; readSdta skips any later one.
    bool m_haveSamples = false;
    U8String m_fault;
};

template <typename Visit> Result Loader::walkList(const char* listName, uint64_t left, Visit visit) {
    // The list's bytes become the reader's window: no chunk inside can reach past them.
    uint64_t outer = 0;
    // enter narrows the reader to the next left bytes and saves the outer window in outer for
    // leave to restore.
    if (!m_reader.enter(m_reader.position(), left, outer)) {
        return shortRead();
    }
    // The loop runs inside a lambda, so every exit, including a failed visit, reaches leave below
    // and restores the outer window.
    const Result result = [&] {
        for (;;) {
            Chunk chunk;
            U8String fault;
            switch (readChunk(m_reader, chunk, fault)) {
            case Next::Chunk:
                if (visit(chunk) == Result::Fail) {
                    return Result::Fail;
                }
                continue;
            case Next::EndOfList:
                // Fewer than 8 bytes: no room for another header.
                return m_reader.skip(m_reader.left()) ? Result::Ok : shortRead();
            // A malformed header is not fatal: the rest of this list is skipped and the walk
            // returns Ok, so the parent list carries on with its next chunk.
            case Next::Malformed:
                logLine(U8String::Format("%s in '%s'; the rest of the list is skipped", fault.data(), listName),
                        Orv::ELogType::Warning);
                return m_reader.skip(m_reader.left()) ? Result::Ok : shortRead();
            case Next::ShortRead:
                return shortRead();
            }
        }
    }();
    m_reader.leave(outer);
    return result;
}

Result Loader::readPdta(uint64_t left) {
    return walkList("pdta", left, [this](const Chunk& chunk) {
        int kind = 0;
        // A LIST whose form type equals a hydra id does not match. Chunks that match no kind are
        // skipped.
        while (kind < HydraKinds && !(idIs(chunk.id, HydraKindInfos[kind].id) && !chunk.isList)) {
            ++kind;
        }
        if (kind == HydraKinds) {
            return m_reader.skip(chunk.size) ? Result::Ok : shortRead();
        }
        const uint32_t recordSize = HydraKindInfos[kind].recordSize;
        // A 380-byte phdr chunk holds 10 records, but a 390-byte one is ignored. have[Phdr] then
        // stays false unless a later phdr chunk is whole, and load reports the kind as missing.
        if (chunk.size % recordSize != 0) {
            logLine(U8String::Format("'%s' chunk of %u bytes is not a whole number of %u-byte records; ignored",
                                     HydraKindInfos[kind].id, chunk.size, recordSize),
                    Orv::ELogType::Warning);
            return m_reader.skip(chunk.size) ? Result::Ok : shortRead();
        }
        // The whole chunk is read before it is decoded; the raw buffer is freed when the lambda
        // returns.
        SF2Block<uint8_t> bytes;
        if (!bytes.resize(chunk.size)) {
            m_fault = U8String::Format("out of memory reading '%s'", HydraKindInfos[kind].id);
            return Result::Fail;
        }
        if (!m_reader.read(bytes.data(), chunk.size)) {
            return shortRead();
        }
        // decodeRecords resizes to count and writes every entry, so a repeated chunk of the same
        // kind leaves only its own records.
        if (!decodeRecords(m_hydra, kind, bytes.data(), chunk.size / recordSize)) {
            m_fault = U8String::Format("out of memory reading '%s'", HydraKindInfos[kind].id);
            return Result::Fail;
        }
        m_hydra.have[kind] = true;
        return Result::Ok;
    });
}

Result Loader::readSamples(uint32_t size) {
    // Two bytes per sample; an odd trailing byte is skipped at the end.
    const uint32_t count = size / 2;
    // Grown as the data arrives, so a stream of unknown length cannot make the loader reserve more than it
    // really holds. One extra zero value past the end lets interpolation read sample[i + 1] at the last i.
    constexpr uint32_t Batch = 1024;
    uint8_t raw[Batch * 2];
    uint32_t done = 0;
    while (done < count) {
        const uint32_t n = std::min(Batch, count - done);
        if (!m_reader.read(raw, n * 2)) {
            return shortRead();
        }
        // The +1 reserves room for the trailing zero. Capacity at least doubles but never passes
        // count + 1. For 3000 samples from an empty block, the reserves are 1025, then max(2049,
        // 2050) = 2050, then min(3001, 4100) = 3001.
        const size_t needed = size_t(done) + n + 1;
        if (needed > m_samples.capacity() &&
            !m_samples.reserve(std::min(size_t(count) + 1, std::max(needed, m_samples.capacity() * 2)))) {
            m_fault = U8String::Format("out of memory for %u samples", count);
            return Result::Fail;
        }
        m_samples.resize(done + n);
        for (uint32_t i = 0; i < n; ++i) {
            // Dividing by 32767 maps 32767 to 1.0; -32768 comes out slightly below -1.0.
            m_samples[done + i] = static_cast<int16_t>(le16(raw + 2 * i)) / 32767.0f;
        }
        done += n;
    }
    // This adds the extra value. After a non-empty loop the last reserve already covered count +
    // 1.
    if (!m_samples.resize(size_t(count) + 1)) {
        m_fault = U8String::Format("out of memory for %u samples", count);
        return Result::Fail;
    }
    m_samples[count] = 0.0f;
    m_haveSamples = true;
    // An odd-sized smpl chunk leaves one byte, and skipping it puts the reader exactly at the
    // chunk's end, as walkList expects.
    return m_reader.skip(size % 2) ? Result::Ok : shortRead();
}

Result Loader::readSdta(uint64_t left) {
    return walkList("sdta", left, [this](const Chunk& chunk) {
        // A smpl chunk under 2 bytes holds no sample; it is skipped and leaves m_haveSamples
        // false.
        if (!m_haveSamples && !chunk.isList && idIs(chunk.id, "smpl") && chunk.size >= 2) {
            return readSamples(chunk.size);
        }
        // sm24 and anything else: 16-bit samples are all this engine plays.
        return m_reader.skip(chunk.size) ? Result::Ok : shortRead();
    });
}

// The root header is 12 bytes: id, size, then form type. left becomes the size minus the 4 bytes
// of form type.
Result Loader::readRoot(uint64_t& left) {
    uint8_t header[12];
    if (!m_reader.read(header, 12)) {
        m_fault = U8String("not a SoundFont 2 file (shorter than a RIFF header)");
        return Result::Fail;
    }
    const auto* id = reinterpret_cast<const char*>(header);
    const auto* form = reinterpret_cast<const char*>(header + 8);
    const uint32_t size = le32(header + 4);
    if (!(idIs(id, "RIFF") || idIs(id, "LIST")) || !idIs(form, "sfbk")) {
        m_fault = U8String::Format("not a SoundFont 2 file (starts with '%s' '%s', not 'RIFF' 'sfbk')",
                                   idText(id).data(), idText(form).data());
        return Result::Fail;
    }
    if (size < 4) {
        m_fault = U8String::Format("RIFF size %u is too small for its form type", size);
        return Result::Fail;
    }
    left = size - 4;
    // The m_size >= 12 test leaves out unknown sizes. For a 1000-byte file whose RIFF size says
    // 5000, left drops from 4996 to 988.
    if (m_size >= 12 && static_cast<uint64_t>(m_size - 12) < left) {
        // The RIFF size claims more than the file holds: the file's end bounds every chunk.
        logLine(
            U8String::Format("RIFF size %u is larger than the file (%lld bytes)", size, static_cast<long long>(m_size)),
            Orv::ELogType::Warning);
        left = static_cast<uint64_t>(m_size - 12);
    }
    return Result::Ok;
}

SF2Synth* Loader::load() {
    uint64_t left = 0;
    if (readRoot(left) == Result::Fail) {
        return fail(m_fault);
    }
    // Only the pdta and sdta lists are read at the top level; every other chunk or list is
    // skipped.
    const Result walked = walkList("sfbk", left, [this](const Chunk& chunk) {
        if (chunk.isList && idIs(chunk.id, "pdta")) {
            return readPdta(chunk.size);
        }
        if (chunk.isList && idIs(chunk.id, "sdta")) {
            return readSdta(chunk.size);
        }
        return m_reader.skip(chunk.size) ? Result::Ok : shortRead();
    });
    if (walked == Result::Fail) {
        return fail(m_fault);
    }

    U8String missing;
    // All nine hydra kinds are required. A bank missing pmod and samples fails with "incomplete
    // bank: no 'pmod', 'smpl' samples".
    for (int kind = 0; kind < HydraKinds; ++kind) {
        if (!m_hydra.have[kind]) {
            missing += U8String(!missing.empty() ? ", '" : "'") + HydraKindInfos[kind].id + "'";
        }
    }
    if (!m_haveSamples) {
        missing += U8String(!missing.empty() ? ", " : "") + "'smpl' samples";
    }
    if (missing.empty() == false) {
        return fail(U8String("incomplete bank: no ") + missing);
    }

    // Held by unique_ptr, so the bank is freed if buildPresets fails.
    auto bank = std::make_unique<SF2Synth>();
    bank->ownsBank = true;
    // Here m_samples holds count + 1 values, so sampleCount leaves out the trailing zero.
    const auto sampleCount = static_cast<uint32_t>(m_samples.size() - 1);
    U8String fault;
    if (!buildPresets(m_hydra, sampleCount, *bank, fault)) {
        return fail(fault);
    }
    // The samples reach the bank only once the presets are built; on any failure they are freed
    // with the loader.
    bank->samples = m_samples.release();
    bank->sampleCount = sampleCount;
    bank->outputRate = 44100.0f;
    return bank.release();
}

} // namespace

// A null stream or a missing callback returns nullptr without a log line. The stream is used only
// during this call.
SF2Synth* SF2Synth::load(SF2Stream* stream) {
    if (stream == nullptr || stream->read == nullptr || stream->skip == nullptr) {
        return nullptr;
    }
    Loader loader(*stream);
    return loader.load();
}

SF2Synth* SF2Synth::loadFile(const char* path) {
    if (path == nullptr) {
        return nullptr;
    }
    // The whole file is read first. The bank keeps decoded float copies of the samples, so content
    // can be dropped when this returns.
    std::vector<uint8_t> content;
    switch (Orv::SFile::ReadAll(path, content)) {
    case Orv::SFile::ReadResult::Ok:
        break;
    case Orv::SFile::ReadResult::NotRegularFile:
        logLine(U8String::Format("\"%s\" is not a regular file", path), Orv::ELogType::Error);
        return nullptr;
    case Orv::SFile::ReadResult::CannotOpen:
        logLine(U8String::Format("cannot open \"%s\": %s", path, std::strerror(errno)), Orv::ELogType::Error);
        return nullptr;
    case Orv::SFile::ReadResult::ReadFailed:
        logLine(U8String::Format("cannot read \"%s\": %s", path, std::strerror(errno)), Orv::ELogType::Error);
        return nullptr;
    }
    return loadMemory(content.data(), content.size());
}

SF2Synth* SF2Synth::loadMemory(const uint8_t* data, size_t size) {
    // The bytes as a stream for the loader; skips past the end fail.
    struct Memory {
        const uint8_t* data;
        size_t size;
        size_t position = 0;
    } memory{data, data != nullptr ? size : 0};
    SF2Stream stream;
    stream.data = &memory;
    stream.read = [](void* self, void* buffer, uint32_t count) -> uint32_t {
        auto& source = *static_cast<Memory*>(self);
        // A read is capped at the bytes left, so a short return marks the end.
        const size_t taken = std::min<size_t>(count, source.size - source.position);
        if (taken != 0) {
            std::memcpy(buffer, source.data + source.position, taken);
        }
        source.position += taken;
        return static_cast<uint32_t>(taken);
    };
    stream.skip = [](void* self, uint32_t count) -> bool {
        auto& source = *static_cast<Memory*>(self);
        // Unlike read, a skip past the end delivers nothing and leaves the position where it was.
        if (count > source.size - source.position) {
            return false;
        }
        source.position += count;
        return true;
    };
    // The exact size lets StreamSource report it and readRoot clip an oversized RIFF size.
    stream.size = static_cast<int64_t>(memory.size);
    return load(&stream);
}
