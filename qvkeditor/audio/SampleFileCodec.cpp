/*
 * Reads WAV (RIFF) and AIFF/AIFC sample files from memory into one float vector per channel,
 * integer data scaled to about -1 to 1, and writes the held samples back as a WAV file. load reads
 * the file whole and hands the bytes to decode, which picks decodeWave or decodeAiff by the first
 * four bytes; both locate chunks with FindChunk, read headers through Orv::SByteReader so every
 * read is bounded by the buffer, check the header before allocating, and then fill m_samples.
 * m_sampleRate, m_bitDepth and m_samples, set by decoding, and m_iXml, set only when the file has
 * an iXML chunk, are what encode and save write out, so loading an AIFF file and saving it yields
 * WAV. Errors go to the log through reportError while m_logErrors is set.
 */
#include "qvkeditor/audio/SampleFileCodec.h"

#include "orvcore/io/SByteReader.h"
#include "orvcore/io/SFile.h"
#include "orvcore/log/SConsole.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Qvk {

namespace {

using Extended = std::array<uint8_t, 10>;

// The range an integer sample can hold. Not a number becomes silence: converting it to an integer would be
// undefined.
float ClampedSample(float value) {
    // std::clamp alone would pass a NaN straight through, since every comparison with it is false.
    return std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
}

// The 80-bit IEEE 754 extended (big-endian) form of a whole positive number, as AIFF stores rates.
Extended EncodeExtended(uint32_t value) {
    Extended bytes{};
    int exponent = 31;
    // Finds the highest set bit, which becomes the exponent: for 44100 (0xAC44) it is bit 15.
    while (exponent > 0 && (value & (1u << exponent)) == 0) {
        --exponent;
    }
    // 16383 is the extended format's exponent bias: 44100 gives 16398, stored as bytes 0x40 0x0E.
    const uint16_t biased = static_cast<uint16_t>(16383 + exponent);
    // Moving the top bit to bit 63 gives the explicit integer bit the extended format keeps, so
    // 44100 yields mantissa bytes 0xAC 0x44 followed by six zeros.
    const uint64_t mantissa = static_cast<uint64_t>(value) << (63 - exponent);
    bytes[0] = static_cast<uint8_t>(biased >> 8);
    bytes[1] = static_cast<uint8_t>(biased & 0xFF);
    for (int i = 0; i < 8; ++i) {
        // Big-endian: byte 2 holds the mantissa's top 8 bits.
        bytes[static_cast<size_t>(2 + i)] = static_cast<uint8_t>(mantissa >> (56 - 8 * i));
    }
    return bytes;
}

struct RateEntry {
    uint32_t rate;
    Extended bytes;
};

// The sample rates an AIFF file may state, built when the library loads.
const std::vector<RateEntry> GAiffRates = [] {
    // Decoding compares the 10 rate bytes exactly with these encodings, so a rate not listed here,
    // or the same rate written in another form, is refused.
    constexpr uint32_t Rates[] = {8000,  11025, 16000, 22050, 32000,  37800,  44056,  44100,   47250,  48000,
                                  50000, 50400, 88200, 96000, 176400, 192000, 352800, 2822400, 5644800};
    std::vector<RateEntry> table;
    for (const uint32_t rate : Rates) {
        table.push_back({rate, EncodeExtended(rate)});
    }
    return table;
}();

uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Le32(const uint8_t* p) {
    // Each byte is widened to uint32_t before shifting, so the shift by 24 cannot reach an int's
    // sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Be16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
uint32_t Be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

bool IdAt(const uint8_t* data, size_t size, size_t position, const char* id) {
    // position <= size is tested first, so size - position cannot wrap below zero.
    return position <= size && size - position >= 4 && std::memcmp(data + position, id, 4) == 0;
}

// Position of the chunk identifier `id` from byte 12 on, or -1. Only whole 8-byte chunk headers count;
// an odd-sized chunk is followed by a pad byte (RIFF and IFF both require it). The walk goes through the
// bounded reader, so a hostile size ends it instead of wrapping it around.
long FindChunk(const uint8_t* data, size_t size, const char* id, bool bigEndian) {
    // Byte 12 lies past the file header (identifier, size, form type), where the first chunk
    // begins.
    Orv::SByteReader reader(data, size);
    if (!reader.seekTo(12)) {
        return -1;
    }
    // A tail shorter than a chunk header ends the walk with -1.
    while (reader.left() >= 8) {
        const uint64_t position = reader.position();
        const uint8_t* const header = reader.take(8);
        if (std::memcmp(header, id, 4) == 0) {
            // The header's position is returned, not the body's: callers add 4 for the size field
            // and 8 for the body.
            return static_cast<long>(position);
        }
        const uint32_t chunkSize = bigEndian ? Be32(header + 4) : Le32(header + 4);
        // Example: a 5-byte chunk is skipped with 6 bytes, its pad byte included; a size running
        // past the end makes skip fail and the search give -1.
        if (!reader.skip(static_cast<uint64_t>(chunkSize) + (chunkSize & 1u))) {
            return -1;
        }
    }
    return -1;
}

// The body of the "iXML" chunk at `chunk` (its identifier's position), cut at the end of the file.
std::string ChunkText(const uint8_t* data, size_t size, long chunk, bool bigEndian) {
    Orv::SByteReader reader(data, size);
    uint32_t length = 0;
    // A negative position or an unreadable size field gives an empty string.
    if (chunk < 0 || !reader.seekTo(static_cast<uint64_t>(chunk) + 4) ||
        !(bigEndian ? reader.readU32BE(length) : reader.readU32LE(length))) {
        return std::string();
    }
    // A length claiming more than the file holds is cut to what is left.
    const uint64_t taken = std::min<uint64_t>(length, reader.left());
    return std::string(reinterpret_cast<const char*>(reader.take(taken)), taken);
}

int32_t SignExtend24(uint32_t value) {
    // Shifting the 24-bit value to the top and arithmetically back copies bit 23 into the upper
    // byte: 0xFFFFFF becomes -1, 0x800000 becomes -8388608.
    return static_cast<int32_t>(value << 8) >> 8;
}

} // namespace

// Starts with one channel holding no samples.
SampleFileCodec::SampleFileCodec() : m_samples(1) {}

void SampleFileCodec::reportError(const std::string& message) const {
    // Library code keeps standard output for the program: errors go to the toolkit's log.
    if (m_logErrors) {
        Orv::SConsole::Get()->log(Orv::U8String(message.c_str()), Orv::ELogType::Error);
    }
}

void SampleFileCodec::setChannelCount(int channels) {
    // A negative count gives no channels; kept channels keep their samples, added ones start
    // empty.
    m_samples.resize(static_cast<size_t>(std::max(channels, 0)));
}

void SampleFileCodec::setBufferSize(int channels, int samplesPerChannel) {
    setChannelCount(channels);
    for (auto& channel : m_samples) {
        // Every channel, old or new, is refilled with samplesPerChannel zeros; a negative count
        // empties it.
        channel.assign(static_cast<size_t>(std::max(samplesPerChannel, 0)), 0.0f);
    }
}

bool SampleFileCodec::load(const Orv::U8String& path) {
    std::vector<uint8_t> content;
    switch (Orv::SFile::ReadAll(path.data(), content)) {
    case Orv::SFile::ReadResult::Ok:
        return decode(content.data(), content.size());
    case Orv::SFile::ReadResult::CannotOpen:
    case Orv::SFile::ReadResult::NotRegularFile:
        reportError(std::string("ERROR: File doesn't exist or otherwise can't load file\n") + path.data());
        return false;
    case Orv::SFile::ReadResult::ReadFailed:
        // ReadFailed, and any result not named in the switch, ends with the short-read message
        // below.
        break;
    }
    reportError(std::string("ERROR: Couldn't read entire file\n") + path.data());
    return false;
}

bool SampleFileCodec::decode(const uint8_t* data, size_t size) {
    // Only the first four bytes choose the decoder; the form type at byte 8 is checked inside it.
    if (data != nullptr && IdAt(data, size, 0, "RIFF")) {
        m_fileFormat = FileFormat::Wave;
        return decodeWave(data, size);
    }
    if (data != nullptr && IdAt(data, size, 0, "FORM")) {
        m_fileFormat = FileFormat::Aiff;
        return decodeAiff(data, size);
    }
    // m_fileFormat is set before decoding, so after a failing decoder it still reads Wave or Aiff;
    // only null data or other leading bytes give Error.
    m_fileFormat = FileFormat::Error;
    reportError("Audio File Type: Error");
    return false;
}

bool SampleFileCodec::decodeWave(const uint8_t* data, size_t size) {
    // Both chunks are searched from byte 12 wherever they lie, so a fmt chunk after the data chunk
    // is accepted.
    const long dataChunk = FindChunk(data, size, "data", false);
    const long formatChunk = FindChunk(data, size, "fmt ", false);
    // fmt needs 24 bytes from its identifier (8 header, 16 fields) and data 8; FindChunk only
    // returns positions with 8 bytes left, so the subtractions do not wrap.
    if (!IdAt(data, size, 8, "WAVE") || dataChunk < 0 || formatChunk < 0 ||
        size - static_cast<size_t>(formatChunk) < 24 || size - static_cast<size_t>(dataChunk) < 8) {
        reportError("ERROR: this doesn't seem to be a valid .WAV file");
        return false;
    }
    Orv::SByteReader format(data, size);
    format.seekTo(static_cast<uint64_t>(formatChunk) + 8);
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t bytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitDepth = 0;
    // At least 16 bytes follow the identifier: checked above.
    format.readU16LE(formatTag);
    format.readU16LE(channels);
    format.readU32LE(sampleRate);
    format.readU32LE(bytesPerSecond);
    format.readU16LE(blockAlign);
    format.readU16LE(bitDepth);
    m_sampleRate = sampleRate;
    m_bitDepth = bitDepth;

    // Tags 1 (integer PCM), 3 (IEEE float) and 0xFFFE (extensible) are accepted; 32-bit samples
    // are read as floats only with tag 3, as integers otherwise.
    if (formatTag != 1 && formatTag != 3 && formatTag != 0xFFFE) {
        reportError("ERROR: this .WAV file is encoded in a format that this library does not support at present");
        return false;
    }
    if (channels < 1 || channels > 128) {
        reportError("ERROR: this WAV file seems to be an invalid number of channels (or corrupted?)");
        return false;
    }
    // The size of one frame across all channels: 16-bit stereo gives 4.
    const uint64_t frameBytes = static_cast<uint64_t>(channels) * bitDepth / 8;
    // Both rate fields and blockAlign must agree: 44100 Hz stereo 16-bit needs 176400 bytes per
    // second and blockAlign 4.
    if (static_cast<uint64_t>(bytesPerSecond) != static_cast<uint64_t>(sampleRate) * channels * bitDepth / 8 ||
        blockAlign != frameBytes) {
        reportError("ERROR: the header data in this WAV file seems to be inconsistent");
        return false;
    }
    // Checked before frameBytes divides dataSize, so a depth of 0 (frameBytes 0) is refused before
    // any division.
    if (bitDepth != 8 && bitDepth != 16 && bitDepth != 24 && bitDepth != 32) {
        reportError("ERROR: this file has a bit depth that is not 8, 16, 24 or 32 bits");
        return false;
    }

    Orv::SByteReader body(data, size);
    uint32_t dataSize = 0;
    body.seekTo(static_cast<uint64_t>(dataChunk) + 4);
    body.readU32LE(dataSize);
    // A partial frame at the end is dropped: dataSize 10 with 4-byte frames gives 2 frames and 8
    // bytes read.
    const size_t samplesPerChannel = static_cast<size_t>(dataSize / frameBytes);
    // Every sample must lie inside the file; checked once before anything is allocated.
    const uint8_t* const sampleData = body.take(samplesPerChannel * frameBytes);
    if (sampleData == nullptr) {
        reportError("ERROR: read file error as the metadata indicates more samples than there are in the file data");
        return false;
    }

    const size_t bytesPerSample = bitDepth / 8;
    // assign replaces every channel, so no channel from an earlier file is left over.
    m_samples.assign(channels, std::vector<float>(samplesPerChannel));
    for (size_t s = 0; s < samplesPerChannel; ++s) {
        for (size_t c = 0; c < channels; ++c) {
            // blockAlign equals frameBytes here, so frame s starts at s * blockAlign and channel c
            // follows at c * bytesPerSample.
            const uint8_t* const p = sampleData + s * blockAlign + c * bytesPerSample;
            float value = 0.0f;
            switch (bitDepth) {
            case 8:
                // 8-bit WAV is unsigned with 128 as zero: byte 0 gives -1.0 and 255 gives
                // 0.9921875.
                value = static_cast<float>(static_cast<int>(p[0]) - 128) / 128.0f;
                break;
            case 16:
                // Signed little-endian over 32768: 0x8000 gives -1.0.
                value = static_cast<float>(static_cast<int16_t>(Le16(p))) / 32768.0f;
                break;
            case 24:
                // Three little-endian bytes, sign-extended, over 2^23.
                value = static_cast<float>(SignExtend24(p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16))) /
                        8388608.0f;
                break;
            default:
                if (formatTag == 3) {
                    const uint32_t bits = Le32(p);
                    std::memcpy(&value, &bits, sizeof(value));
                } else {
                    // Divided in double, since a float cannot hold every 32-bit integer exactly.
                    value = static_cast<float>(static_cast<double>(static_cast<int32_t>(Le32(p))) / 2147483648.0);
                }
                break;
            }
            m_samples[c][s] = value;
        }
    }

    const long iXml = FindChunk(data, size, "iXML", false);
    // Only a found chunk replaces m_iXml.
    if (iXml >= 0) {
        m_iXml = ChunkText(data, size, iXml, false);
    }
    return true;
}

bool SampleFileCodec::decodeAiff(const uint8_t* data, size_t size) {
    // AIFC is accepted alongside AIFF; its compression type is not read, and the form type alone
    // decides how 32-bit samples are taken.
    const bool plain = IdAt(data, size, 8, "AIFF");
    const bool compressed = IdAt(data, size, 8, "AIFC");
    const long common = FindChunk(data, size, "COMM", true);
    const long sound = FindChunk(data, size, "SSND", true);
    // COMM needs 26 bytes from its identifier (8 header, 2 channels, 4 frames, 2 depth, 10 rate)
    // and SSND 16 (8 header, 4 offset, 4 block size).
    if ((!plain && !compressed) || common < 0 || sound < 0 || size - static_cast<size_t>(common) < 26 ||
        size - static_cast<size_t>(sound) < 16) {
        reportError("ERROR: this doesn't seem to be a valid AIFF file");
        return false;
    }
    Orv::SByteReader commonBody(data, size);
    commonBody.seekTo(static_cast<uint64_t>(common) + 8);
    uint16_t channels = 0;
    uint32_t samplesPerChannel = 0;
    uint16_t bitDepth = 0;
    // At least 18 bytes follow the identifier: checked above.
    commonBody.readU16BE(channels);
    commonBody.readU32BE(samplesPerChannel);
    commonBody.readU16BE(bitDepth);
    const uint8_t* const rateBytes = commonBody.take(10);
    // The rate is looked up before channels and depth are checked, so an unknown rate is reported
    // first, and m_sampleRate and m_bitDepth change only once it is found.
    const auto rate = std::find_if(GAiffRates.begin(), GAiffRates.end(), [rateBytes](const RateEntry& entry) {
        return std::memcmp(entry.bytes.data(), rateBytes, 10) == 0;
    });
    if (rate == GAiffRates.end()) {
        reportError("ERROR: this AIFF file has an unsupported sample rate");
        return false;
    }
    m_sampleRate = rate->rate;
    m_bitDepth = bitDepth;
    // Only mono and stereo are taken here, against up to 128 channels for WAV.
    if (channels < 1 || channels > 2) {
        reportError("ERROR: this AIFF file seems to be neither mono nor stereo (perhaps multi-track, or corrupted?)");
        return false;
    }
    if (bitDepth != 8 && bitDepth != 16 && bitDepth != 24 && bitDepth != 32) {
        reportError("ERROR: this file has a bit depth that is not 8, 16, 24 or 32 bits");
        return false;
    }

    const size_t bytesPerSample = bitDepth / 8;
    Orv::SByteReader soundBody(data, size);
    uint32_t soundSize = 0;
    uint32_t offset = 0;
    // At least 16 bytes from the identifier on: checked above.
    soundBody.seekTo(static_cast<uint64_t>(sound) + 4);
    soundBody.readU32BE(soundSize);
    soundBody.readU32BE(offset);
    // At most 2 channels times 2^32 - 1 frames times 4 bytes, which a uint64_t holds.
    const uint64_t dataBytes = static_cast<uint64_t>(channels) * samplesPerChannel * bytesPerSample;
    // The block-size field is skipped, then offset bytes of padding, before the samples; any step
    // past the end gives null.
    const uint8_t* const sampleData = soundBody.skip(4) && soundBody.skip(offset) ? soundBody.take(dataBytes) : nullptr;
    // soundSize also counts the offset and block-size fields: stereo 16-bit with 1000 frames needs
    // dataBytes 4000 and soundSize 4008.
    if (static_cast<uint64_t>(soundSize) != dataBytes + 8 || sampleData == nullptr) {
        reportError("ERROR: the metadatafor this file doesn't seem right");
        return false;
    }

    m_samples.assign(channels, std::vector<float>(samplesPerChannel));
    for (size_t s = 0; s < samplesPerChannel; ++s) {
        for (size_t c = 0; c < channels; ++c) {
            // Frames are packed with no block alignment: sample c of frame s sits at (s * channels
            // + c) * bytesPerSample.
            const uint8_t* const p = sampleData + (s * channels + c) * bytesPerSample;
            float value = 0.0f;
            switch (bitDepth) {
            case 8:
                // 8-bit AIFF is signed, unlike WAV: byte 0x80 gives -1.0.
                value = static_cast<float>(static_cast<int8_t>(p[0])) / 128.0f;
                break;
            case 16:
                value = static_cast<float>(static_cast<int16_t>(Be16(p))) / 32768.0f;
                break;
            case 24:
                // Big-endian: the first byte is the top one.
                value = static_cast<float>(SignExtend24((static_cast<uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2])) /
                        8388608.0f;
                break;
            default:
                // 32 bits are read as float bits in AIFC and as integers in AIFF.
                if (compressed) {
                    const uint32_t bits = Be32(p);
                    std::memcpy(&value, &bits, sizeof(value));
                } else {
                    value = static_cast<float>(static_cast<double>(static_cast<int32_t>(Be32(p))) / 2147483648.0);
                }
                break;
            }
            m_samples[c][s] = value;
        }
    }

    const long iXml = FindChunk(data, size, "iXML", true);
    if (iXml >= 0) {
        m_iXml = ChunkText(data, size, iXml, true);
    }
    return true;
}

bool SampleFileCodec::encode(std::vector<uint8_t>& bytes) const {
    // Any other m_bitDepth writes nothing and returns false without a log line.
    if (m_bitDepth != 8 && m_bitDepth != 16 && m_bitDepth != 24 && m_bitDepth != 32) {
        return false;
    }
    // Little-endian writers for the RIFF fields.
    const auto put16 = [&bytes](uint32_t v) {
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    };
    const auto put32 = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
        }
    };
    const auto putId = [&bytes](const char* id) { bytes.insert(bytes.end(), id, id + 4); };

    const uint32_t channels = static_cast<uint32_t>(m_samples.size());
    const uint32_t samples = static_cast<uint32_t>(getSamplesPerChannel());
    const uint32_t bytesPerSample = static_cast<uint32_t>(m_bitDepth) / 8;
    // Example: 1000 frames of stereo 16-bit give 4000 bytes.
    const uint32_t dataSize = samples * channels * bytesPerSample;
    // 36 = 4 (WAVE) + 8 + 16 (fmt chunk) + 8 (data header); 32-bit float adds 2 for the
    // extension-size field of its 18-byte fmt body.
    uint32_t riffSize = dataSize + 36;
    if (m_bitDepth == 32) {
        riffSize += 2;
    }
    if (!m_iXml.empty()) {
        // The iXML chunk adds its 8-byte header and its text.
        riffSize += 8 + static_cast<uint32_t>(m_iXml.size());
    }
    bytes.clear();
    // riffSize leaves out the 8-byte RIFF header, so the reserve covers the whole file.
    bytes.reserve(static_cast<size_t>(riffSize) + 8);
    putId("RIFF");
    put32(riffSize);
    putId("WAVE");
    putId("fmt ");
    // 32-bit files are written as format 3 float with an 18-byte fmt body, other depths as format
    // 1 integer PCM.
    put32(m_bitDepth == 32 ? 18 : 16);
    put16(m_bitDepth == 32 ? 3 : 1);
    put16(channels);
    put32(m_sampleRate);
    // Byte rate and block align follow the rules decodeWave checks, so the file passes its
    // consistency test.
    put32(channels * m_sampleRate * bytesPerSample);
    put16(channels * bytesPerSample);
    put16(static_cast<uint32_t>(m_bitDepth));
    if (m_bitDepth == 32) {
        // The extension size 0 completes the 18-byte body.
        put16(0);
    }
    putId("data");
    put32(dataSize);
    for (uint32_t s = 0; s < samples; ++s) {
        for (uint32_t c = 0; c < channels; ++c) {
            // A channel shorter than the frame count is padded with zeros.
            const float raw = s < m_samples[c].size() ? m_samples[c][s] : 0.0f;
            const float sample = ClampedSample(raw);
            switch (m_bitDepth) {
            case 8:
                // Maps -1 to 1 onto 0 to 255 and truncates: 0.0 gives 127, 1.0 gives 255.
                bytes.push_back(static_cast<uint8_t>((sample + 1.0f) * 0.5f * 255.0f));
                break;
            case 16:
                // Scaled by 32767, so 1.0 gives 32767 and -1.0 gives -32767; the cast through
                // int16_t keeps two's complement.
                put16(static_cast<uint16_t>(static_cast<int16_t>(sample * 32767.0f)));
                break;
            case 24: {
                // Clamped like 16 bits: an unclamped 1.5 would wrap round to -0.5.
                const double scaled = static_cast<double>(sample) * 8388607.0;
                // The int32_t cast keeps two's complement, whose low three bytes are written: -1.0
                // gives 0x800001.
                const auto value = static_cast<uint32_t>(static_cast<int32_t>(scaled));
                bytes.push_back(static_cast<uint8_t>(value & 0xFF));
                bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
                bytes.push_back(static_cast<uint8_t>((value >> 16) & 0xFF));
                break;
            }
            default: {
                // Float files keep the value as it is.
                uint32_t bits = 0;
                std::memcpy(&bits, &raw, sizeof(bits));
                put32(bits);
                break;
            }
            }
        }
    }
    if (!m_iXml.empty()) {
        // The iXML chunk follows the data chunk, its size field being the text length.
        putId("iXML");
        put32(static_cast<uint32_t>(m_iXml.size()));
        bytes.insert(bytes.end(), m_iXml.begin(), m_iXml.end());
    }
    return true;
}

bool SampleFileCodec::save(const Orv::U8String& path) {
    std::vector<uint8_t> bytes;
    // An encode failure returns before any file is opened, so the path is left untouched.
    if (!encode(bytes)) {
        return false;
    }
    std::FILE* const file = std::fopen(path.data(), "wb");
    // A failed open or a short write leaves written false.
    bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // A failing fclose also counts as a failed save, since buffered bytes may not have reached the
    // file.
    if (file != nullptr && std::fclose(file) != 0) {
        written = false;
    }
    if (!written) {
        reportError(std::string("ERROR: couldn't save file to ") + path.data());
        return false;
    }
    return true;
}

} // namespace Qvk
