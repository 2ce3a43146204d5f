/*
 * Builds SoundFont 2 files byte by byte in memory, loads them into the synth engine and measures
 * the sound it renders. A test describes a Bank of presets, instruments and samples. Bank::raw
 * turns that Bank into a RawBank of loose hydra chunks and sample data, which a test may change
 * before RawBank::bytes wraps it into a RIFF file. loadBytes feeds those bytes to SF2Synth::load
 * through a MemoryStream. renderLeft, rms, peak, goertzel and dominantFrequency then check the
 * rendered output.
 */
#pragma once

// Small SoundFont 2 banks built in memory for the engine's tests, and measurements of rendered sound.
#include "qvkeditor/synth/sf2/SF2Stream.h"
#include "qvkeditor/synth/sf2/SF2Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace SF2Test {

using Bytes = std::vector<uint8_t>;

// Writes the low 16 bits little-endian, low byte first; higher bits of v are dropped.
inline void put16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void put32(Bytes& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Always writes exactly 20 bytes: the name is truncated past 20 and zero-padded below, so a
// 20-character name has no terminating zero.
inline void putName(Bytes& out, const std::string& name) {
    char field[20] = {};
    std::memcpy(field, name.data(), std::min<size_t>(name.size(), 20));
    out.insert(out.end(), field, field + 20);
}

// The size field counts only the data, not the four id bytes or the size itself.
inline Bytes chunk(const std::string& id, const Bytes& data) {
    Bytes out(id.begin(), id.end());
    put32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A LIST (or RIFF) chunk of the given form type holding the given chunks.
inline Bytes list(const std::string& form, const std::vector<Bytes>& chunks, const std::string& id = "LIST") {
    // The form type leads the data, so the enclosing chunk's size includes those four bytes.
    Bytes data(form.begin(), form.end());
    for (const Bytes& c : chunks) {
        data.insert(data.end(), c.begin(), c.end());
    }
    return chunk(id, data);
}

struct Gen {
    uint16_t oper;
    uint16_t amount;
};

// Packs a key or velocity range with lo in the low byte and hi in the high byte, e.g. range(0,
// 127) gives 0x7F00.
inline uint16_t range(int lo, int hi) {
    return static_cast<uint16_t>(lo | (hi << 8));
}

// Stores a signed amount as its 16-bit two's complement, e.g. amount(-1200) gives 0xFB50.
inline uint16_t amount(int value) {
    return static_cast<uint16_t>(static_cast<int16_t>(value));
}

struct Zone {
    std::vector<Gen> gens;
};

struct Sample {
    std::vector<int16_t> data;
    uint32_t loopStart = 0; // relative to the sample's start
    uint32_t loopEnd = 0;   // relative, exclusive as in the file
    uint32_t rate = 44100;
    uint8_t pitch = 60;
    int8_t correction = 0;
};

struct Instrument {
    std::string name;
    std::vector<Zone> zones;
};

struct Preset {
    std::string name;
    uint16_t program = 0;
    uint16_t bank = 0;
    std::vector<Zone> zones;
};

// The chunks of a bank before they are put together, so that a test can spoil one.
struct RawBank {
    std::vector<std::pair<std::string, Bytes>> pdta; // hydra chunks in file order
    Bytes smpl;

    // Returns the first chunk with this id, or appends an empty one at the end; appending can move
    // the vector and invalidate references returned earlier.
    Bytes& hydra(const std::string& id) {
        for (auto& [name, bytes] : pdta) {
            if (name == id) {
                return bytes;
            }
        }
        pdta.emplace_back(id, Bytes());
        return pdta.back().second;
    }

    Bytes bytes() const {
        std::vector<Bytes> hydraChunks;
        for (const auto& [name, data] : pdta) {
            hydraChunks.push_back(chunk(name, data));
        }
        // The INFO list is the same for every bank.
        const Bytes info = list("INFO", {chunk("ifil", {2, 0, 4, 0}), chunk("INAM", {'T', 'e', 's', 't', 0, 0})});
        return list("sfbk", {info, list("sdta", {chunk("smpl", smpl)}), list("pdta", hydraChunks)}, "RIFF");
    }
};

struct Bank {
    std::vector<Preset> presets;
    std::vector<Instrument> instruments;
    std::vector<Sample> samples;

    RawBank raw() const {
        RawBank raw;
        // All nine chunks are created first, in file order, so the hydra calls below only find
        // them and never append, keeping every reference taken here valid.
        for (const char* id : {"phdr", "pbag", "pmod", "pgen", "inst", "ibag", "imod", "igen", "shdr"}) {
            raw.pdta.emplace_back(id, Bytes());
        }
        Bytes& phdr = raw.hydra("phdr");
        Bytes& pbag = raw.hydra("pbag");
        Bytes& pmod = raw.hydra("pmod");
        Bytes& pgen = raw.hydra("pgen");
        Bytes& inst = raw.hydra("inst");
        Bytes& ibag = raw.hydra("ibag");
        Bytes& imod = raw.hydra("imod");
        Bytes& igen = raw.hydra("igen");
        Bytes& shdr = raw.hydra("shdr");

        // The bag and generator indices run across all presets, so each preset header points at
        // its first bag and each bag at its first generator in the shared lists.
        uint32_t bagCount = 0;
        uint32_t genCount = 0;
        for (const Preset& p : presets) {
            putName(phdr, p.name);
            put16(phdr, p.program);
            put16(phdr, p.bank);
            put16(phdr, bagCount);
            put32(phdr, 0);
            put32(phdr, 0);
            put32(phdr, 0);
            for (const Zone& z : p.zones) {
                put16(pbag, genCount);
                put16(pbag, 0);
                for (const Gen& g : z.gens) {
                    put16(pgen, g.oper);
                    put16(pgen, g.amount);
                    ++genCount;
                }
                ++bagCount;
            }
        }
        // The terminal preset record carries the total bag count so the last real preset's bags
        // can be bounded; the 12 zero bytes fill its three 32-bit fields.
        putName(phdr, "EOP");
        put16(phdr, 0);
        put16(phdr, 0);
        put16(phdr, bagCount);
        phdr.resize(phdr.size() + 12, 0);
        // A closing bag and a closing generator follow the same pattern: the bag holds the total
        // generator count.
        put16(pbag, genCount);
        put16(pbag, 0);
        put32(pgen, 0);
        // Neither presets nor instruments get modulators, so each mod chunk holds only one zeroed
        // 10-byte terminal record.
        pmod.assign(10, 0);

        // The counters restart because instrument bags and generators are indexed in their own
        // lists.
        bagCount = 0;
        genCount = 0;
        for (const Instrument& instrument : instruments) {
            putName(inst, instrument.name);
            put16(inst, bagCount);
            for (const Zone& z : instrument.zones) {
                put16(ibag, genCount);
                put16(ibag, 0);
                for (const Gen& g : z.gens) {
                    put16(igen, g.oper);
                    put16(igen, g.amount);
                    ++genCount;
                }
                ++bagCount;
            }
        }
        // The terminal instrument record holds the total instrument bag count.
        putName(inst, "EOI");
        put16(inst, bagCount);
        put16(ibag, genCount);
        put16(ibag, 0);
        put32(igen, 0);
        imod.assign(10, 0);

        // Sample offsets count 16-bit sample points from the start of smpl, not bytes.
        uint32_t position = 0;
        for (size_t i = 0; i < samples.size(); ++i) {
            const Sample& s = samples[i];
            const auto length = static_cast<uint32_t>(s.data.size());
            putName(shdr, "sample" + std::to_string(i));
            put32(shdr, position);
            // End is exclusive, and loop points are shifted by the sample's start to become
            // absolute.
            put32(shdr, position + length);
            put32(shdr, position + s.loopStart);
            put32(shdr, position + s.loopEnd);
            put32(shdr, s.rate);
            shdr.push_back(s.pitch);
            shdr.push_back(static_cast<uint8_t>(s.correction));
            put16(shdr, 0);
            put16(shdr, 1);
            for (int16_t v : s.data) {
                put16(raw.smpl, static_cast<uint16_t>(v));
            }
            // SoundFont 2 wants 46 zero samples after each sample.
            for (int k = 0; k < 46; ++k) {
                put16(raw.smpl, 0);
            }
            // Each sample takes its length plus the 46 padding points, e.g. two samples of 100
            // points start at 0 and 146.
            position += length + 46;
        }
        putName(shdr, "EOS");
        // The terminal sample header is the name plus 26 zero bytes, matching the 46-byte record
        // size above.
        shdr.resize(shdr.size() + 26, 0);
        return raw;
    }

    Bytes bytes() const { return raw().bytes(); }
};

// A stream over bytes in memory; size known or not.
struct MemoryStream {
    // Only a reference is held, so the bytes must outlive the stream.
    const Bytes& bytes;
    size_t position = 0;

    static uint32_t read(void* data, void* buffer, uint32_t size) {
        auto& self = *static_cast<MemoryStream*>(data);
        // Copies whatever is left, up to size, and returns 0 once the end is reached.
        const size_t n = std::min<size_t>(size, self.bytes.size() - self.position);
        if (n == 0) {
            return 0;
        }
        std::memcpy(buffer, self.bytes.data() + self.position, n);
        self.position += n;
        return static_cast<uint32_t>(n);
    }
    static bool skip(void* data, uint32_t count) {
        auto& self = *static_cast<MemoryStream*>(data);
        // Skipping past the end fails but still moves the position to the end, so a later read
        // returns 0.
        if (count > self.bytes.size() - self.position) {
            self.position = self.bytes.size();
            return false;
        }
        self.position += count;
        return true;
    }
};

struct SynthDeleter {
    // SynthPtr always frees the synth through SF2Synth::close.
    void operator()(SF2Synth* synth) const { SF2Synth::close(synth); }
};
using SynthPtr = std::unique_ptr<SF2Synth, SynthDeleter>;

inline SynthPtr loadBytes(const Bytes& bytes, bool sizeKnown = true) {
    MemoryStream memory{bytes};
    SF2Stream stream;
    stream.data = &memory;
    stream.read = &MemoryStream::read;
    stream.skip = &MemoryStream::skip;
    // With sizeKnown false the stream reports size -1, so a test can load a bank whose total
    // length is not given.
    stream.size = sizeKnown ? static_cast<int64_t>(bytes.size()) : -1;
    return SynthPtr(SF2Synth::load(&stream));
}

// A sine of the given frequency at 44100 Hz, full scale * level.
inline std::vector<int16_t> sine(double hz, size_t length, double level = 0.8) {
    std::vector<int16_t> data(length);
    for (size_t i = 0; i < length; ++i) {
        // The phase always advances at 44100 Hz, whatever rate the Sample is later given, and
        // lround rounds to the nearest integer.
        data[i] = static_cast<int16_t>(std::lround(32767.0 * level * std::sin(2.0 * M_PI * hz * i / 44100.0)));
    }
    return data;
}

// Renders frames frames and returns the left channel.
inline std::vector<float> renderLeft(SF2Synth& synth, int frames) {
    // The buffer is taken as interleaved stereo, so the left channel is every even index.
    std::vector<float> stereo(static_cast<size_t>(frames) * 2);
    synth.renderFloat(stereo.data(), frames, 0);
    std::vector<float> left(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        left[i] = stereo[2 * static_cast<size_t>(i)];
    }
    return left;
}

inline double rms(const std::vector<float>& x, size_t from, size_t to) {
    // The end is clamped to the data, and an empty or reversed range gives 0.
    to = std::min(to, x.size());
    if (from >= to) {
        return 0.0;
    }
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) {
        sum += double(x[i]) * x[i];
    }
    return std::sqrt(sum / double(to - from));
}

inline double peak(const std::vector<float>& x, size_t from, size_t to) {
    double p = 0.0;
    // An empty range gives 0.
    for (size_t i = from; i < std::min(to, x.size()); ++i) {
        p = std::max(p, std::fabs(double(x[i])));
    }
    return p;
}

// Power of one frequency (Goertzel), normalised by length.
inline double goertzel(const std::vector<float>& x, size_t from, size_t to, double hz, double rate = 44100.0) {
    // Runs the Goertzel recurrence s = x + c*s1 - s2 over the range at one frequency and returns
    // the squared magnitude.
    const double w = 2.0 * M_PI * hz / rate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < to; ++i) {
        const double s = x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double n = double(to - from);
    // Dividing by the squared length keeps the result independent of window size, so a sine of
    // amplitude A gives roughly A*A/4.
    return (s1 * s1 + s2 * s2 - c * s1 * s2) / (n * n);
}

// The frequency of the strongest component between lo and hi Hz, scanned in steps of step Hz.
inline double dominantFrequency(const std::vector<float>& x, size_t from, size_t to, double lo, double hi,
                                double step) {
    // bestPower starts below any real power, so the first candidate always wins at first. If lo is
    // above hi, lo comes back unchecked.
    double best = lo;
    double bestPower = -1.0;
    for (double f = lo; f <= hi; f += step) {
        const double p = goertzel(x, from, to, f);
        // Strict comparison keeps the lower frequency when powers tie.
        if (p > bestPower) {
            bestPower = p;
            best = f;
        }
    }
    return best;
}

} // namespace SF2Test
