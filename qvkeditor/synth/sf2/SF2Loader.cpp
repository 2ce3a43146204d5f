// SoundFont 2.04 reading: the RIFF walk, the hydra (pdta) records and the samples, and the flattening of
// every preset into playable regions.
#include "qvkeditor/synth/sf2/SF2Hydra.h"
#include "qvkeditor/synth/sf2/SF2Stream.h"
#include "qvkeditor/synth/sf2/SF2Synth.h"

#include "orvcore/log/SConsole.h"
#include "orvcore/string/U8String.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using Orv::U8String;
using namespace SF2Hydra;

void logLine(const U8String& text, Orv::ELogType type) {
    Orv::SConsole::Get()->log(U8String("SoundFont 2: ") + text, type);
}

uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

bool idIs(const char* id, const char* name) {
    return std::memcmp(id, name, 4) == 0;
}

// A chunk id fit for a log line.
U8String idText(const char* id) {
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

// Reads the stream front to back. A short read or failed skip is final: every later call fails too.
class Source {
public:
    explicit Source(SF2Stream& stream) : m_stream(stream) {}

    bool read(void* buffer, uint32_t size) {
        if (m_failed) {
            return false;
        }
        if (size != 0 && m_stream.read(m_stream.data, buffer, size) != size) {
            m_failed = true;
        }
        return !m_failed;
    }
    bool skip(uint64_t count) {
        while (!m_failed && count > 0) {
            const auto step = static_cast<uint32_t>(std::min<uint64_t>(count, 0x40000000u));
            if (!m_stream.skip(m_stream.data, step)) {
                m_failed = true;
            }
            count -= step;
        }
        return !m_failed;
    }
    bool failed() const { return m_failed; }

private:
    SF2Stream& m_stream;
    bool m_failed = false;
};

struct Chunk {
    char id[4] = {};   // the form type for RIFF and LIST chunks
    uint32_t size = 0; // data bytes after the header (and after the form type of a list)
    bool isList = false;
};

enum class Next { Chunk, EndOfList, Malformed, ShortRead };

// Reads the next chunk header inside a list that has `left` bytes. On Chunk every byte of the chunk is
// already taken from `left`, so the caller must read or skip exactly chunk.size bytes. On Malformed the
// list ends there and `fault` says why.
Next readChunk(Source& source, uint64_t& left, Chunk& chunk, U8String& fault) {
    if (left < 8) {
        return Next::EndOfList;
    }
    uint8_t header[8];
    if (!source.read(header, 8)) {
        return Next::ShortRead;
    }
    left -= 8;
    std::memcpy(chunk.id, header, 4);
    chunk.size = le32(header + 4);
    chunk.isList = false;
    if (!validId(chunk.id)) {
        fault = U8String::Format("invalid chunk id '%s'", idText(chunk.id).data());
        return Next::Malformed;
    }
    if (chunk.size > left) {
        fault = U8String::Format("chunk '%s' of %u bytes runs past the end of its list (%llu bytes left)",
                                 idText(chunk.id).data(), chunk.size, static_cast<unsigned long long>(left));
        return Next::Malformed;
    }
    if (idIs(chunk.id, "RIFF")) {
        fault = U8String("a RIFF chunk inside the bank");
        return Next::Malformed;
    }
    left -= chunk.size;
    if (!idIs(chunk.id, "LIST")) {
        return Next::Chunk;
    }
    if (chunk.size < 4) {
        fault = U8String::Format("LIST chunk of %u bytes has no form type", chunk.size);
        // The list's bytes are already counted out of the parent: step over them.
        return source.skip(chunk.size) ? Next::Malformed : Next::ShortRead;
    }
    if (!source.read(chunk.id, 4)) {
        return Next::ShortRead;
    }
    chunk.size -= 4;
    chunk.isList = true;
    if (!validId(chunk.id)) {
        fault = U8String::Format("invalid list type '%s'", idText(chunk.id).data());
        return source.skip(chunk.size) ? Next::Malformed : Next::ShortRead;
    }
    return Next::Chunk;
}

// ---------------------------------------------------------------------------------------------------------
// Hydra records

// Decodes count records of one kind from bytes. False when memory runs out.
bool decodeRecords(Hydra& hydra, int kind, const uint8_t* bytes, size_t count) {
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
            hydra.inst[i].bagIndex = le16(bytes + i * recordSize + 20);
        }
        return true;
    case Shdr:
        if (!hydra.shdr.resize(count)) {
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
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
        return true; // modulators are not applied
    }
}

// ---------------------------------------------------------------------------------------------------------
// Loading

enum class Result { Ok, Fail };

class Loader {
public:
    explicit Loader(SF2Stream& stream) : m_source(stream), m_size(stream.size) {}

    SF2Synth* load();

private:
    Result readRoot(uint64_t& left);
    Result readPdta(uint64_t left);
    Result readSdta(uint64_t left);
    Result readSamples(uint32_t size);
    // Reads the chunks of a list; each is handed to visit(chunk, which reads or skips its bytes) .
    template <typename Visit> Result walkList(const char* listName, uint64_t left, Visit visit);

    SF2Synth* fail(const U8String& fault) {
        logLine(fault, Orv::ELogType::Error);
        return nullptr;
    }
    Result shortRead() {
        m_fault = U8String("the file ends early (a chunk is cut short)");
        return Result::Fail;
    }

    Source m_source;
    int64_t m_size;
    Hydra m_hydra;
    SF2Block<float> m_samples;
    bool m_haveSamples = false;
    U8String m_fault;
};

template <typename Visit> Result Loader::walkList(const char* listName, uint64_t left, Visit visit) {
    for (;;) {
        Chunk chunk;
        U8String fault;
        switch (readChunk(m_source, left, chunk, fault)) {
        case Next::Chunk:
            if (visit(chunk) == Result::Fail) {
                return Result::Fail;
            }
            continue;
        case Next::EndOfList:
            // Fewer than 8 bytes: no room for another header.
            return m_source.skip(left) ? Result::Ok : shortRead();
        case Next::Malformed:
            logLine(U8String::Format("%s in '%s'; the rest of the list is skipped", fault.data(), listName),
                    Orv::ELogType::Warning);
            return m_source.skip(left) ? Result::Ok : shortRead();
        case Next::ShortRead:
            return shortRead();
        }
    }
}

Result Loader::readPdta(uint64_t left) {
    return walkList("pdta", left, [this](const Chunk& chunk) {
        int kind = 0;
        while (kind < HydraKinds && !(idIs(chunk.id, HydraKindInfos[kind].id) && !chunk.isList)) {
            ++kind;
        }
        if (kind == HydraKinds) {
            return m_source.skip(chunk.size) ? Result::Ok : shortRead();
        }
        const uint32_t recordSize = HydraKindInfos[kind].recordSize;
        if (chunk.size % recordSize != 0) {
            logLine(U8String::Format("'%s' chunk of %u bytes is not a whole number of %u-byte records; ignored",
                                     HydraKindInfos[kind].id, chunk.size, recordSize),
                    Orv::ELogType::Warning);
            return m_source.skip(chunk.size) ? Result::Ok : shortRead();
        }
        SF2Block<uint8_t> bytes;
        if (!bytes.resize(chunk.size)) {
            m_fault = U8String::Format("out of memory reading '%s'", HydraKindInfos[kind].id);
            return Result::Fail;
        }
        if (!m_source.read(bytes.data(), chunk.size)) {
            return shortRead();
        }
        if (!decodeRecords(m_hydra, kind, bytes.data(), chunk.size / recordSize)) {
            m_fault = U8String::Format("out of memory reading '%s'", HydraKindInfos[kind].id);
            return Result::Fail;
        }
        m_hydra.have[kind] = true;
        return Result::Ok;
    });
}

Result Loader::readSamples(uint32_t size) {
    const uint32_t count = size / 2;
    // Grown as the data arrives, so a stream of unknown length cannot make the loader reserve more than it
    // really holds. One extra zero value past the end lets interpolation read sample[i + 1] at the last i.
    constexpr uint32_t Batch = 1024;
    uint8_t raw[Batch * 2];
    uint32_t done = 0;
    while (done < count) {
        const uint32_t n = std::min(Batch, count - done);
        if (!m_source.read(raw, n * 2)) {
            return shortRead();
        }
        const size_t needed = size_t(done) + n + 1;
        if (needed > m_samples.capacity() &&
            !m_samples.reserve(std::min(size_t(count) + 1, std::max(needed, m_samples.capacity() * 2)))) {
            m_fault = U8String::Format("out of memory for %u samples", count);
            return Result::Fail;
        }
        m_samples.resize(done + n);
        for (uint32_t i = 0; i < n; ++i) {
            m_samples[done + i] = static_cast<int16_t>(le16(raw + 2 * i)) / 32767.0f;
        }
        done += n;
    }
    if (!m_samples.resize(size_t(count) + 1)) {
        m_fault = U8String::Format("out of memory for %u samples", count);
        return Result::Fail;
    }
    m_samples[count] = 0.0f;
    m_haveSamples = true;
    return m_source.skip(size % 2) ? Result::Ok : shortRead();
}

Result Loader::readSdta(uint64_t left) {
    return walkList("sdta", left, [this](const Chunk& chunk) {
        if (!m_haveSamples && !chunk.isList && idIs(chunk.id, "smpl") && chunk.size >= 2) {
            return readSamples(chunk.size);
        }
        // sm24 and anything else: 16-bit samples are all this engine plays.
        return m_source.skip(chunk.size) ? Result::Ok : shortRead();
    });
}

Result Loader::readRoot(uint64_t& left) {
    uint8_t header[12];
    if (!m_source.read(header, 12)) {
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
    const Result walked = walkList("sfbk", left, [this](const Chunk& chunk) {
        if (chunk.isList && idIs(chunk.id, "pdta")) {
            return readPdta(chunk.size);
        }
        if (chunk.isList && idIs(chunk.id, "sdta")) {
            return readSdta(chunk.size);
        }
        return m_source.skip(chunk.size) ? Result::Ok : shortRead();
    });
    if (walked == Result::Fail) {
        return fail(m_fault);
    }

    U8String missing;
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

    auto bank = std::make_unique<SF2Synth>();
    bank->ownsBank = true;
    const auto sampleCount = static_cast<uint32_t>(m_samples.size() - 1);
    U8String fault;
    if (!buildPresets(m_hydra, sampleCount, *bank, fault)) {
        return fail(fault);
    }
    bank->samples = m_samples.release();
    bank->sampleCount = sampleCount;
    bank->outputRate = 44100.0f;
    return bank.release();
}

} // namespace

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
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), &std::fclose);
    if (!file) {
        logLine(U8String::Format("cannot open \"%s\": %s", path, std::strerror(errno)), Orv::ELogType::Error);
        return nullptr;
    }
    struct stat info {};
    if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        logLine(U8String::Format("\"%s\" is not a regular file", path), Orv::ELogType::Error);
        return nullptr;
    }
    SF2Stream stream;
    stream.data = file.get();
    stream.read = [](void* data, void* buffer, uint32_t size) -> uint32_t {
        return static_cast<uint32_t>(std::fread(buffer, 1, size, static_cast<FILE*>(data)));
    };
    stream.skip = [](void* data, uint32_t count) -> bool {
        return fseeko(static_cast<FILE*>(data), static_cast<off_t>(count), SEEK_CUR) == 0;
    };
    stream.size = info.st_size;
    return load(&stream);
}
