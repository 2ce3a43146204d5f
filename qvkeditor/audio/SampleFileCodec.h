#pragma once

#include "orvcore/string/U8String.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Qvk {

// Reads WAV (RIFF) and AIFF/AIFC sound files of 8, 16, 24 or 32 bits into floats in -1..1 and writes
// floats back as WAV. Every size and offset of the file is checked against the bytes it holds. Errors go to
// the toolkit's log (when logging is on) with the messages below.
class SampleFileCodec {
public:
    enum class FileFormat : int32_t {
        Error = 0,
        NotLoaded = 1,
        Wave = 2,
        Aiff = 3,
    };

    SampleFileCodec();

    // Reads and decodes a whole file (UTF-8 path).
    bool load(const Orv::U8String& path);
    // Decodes file content held in memory.
    bool decode(const uint8_t* data, size_t size);
    // Encodes the samples as WAV at the current bit depth and rate and writes the file.
    bool save(const Orv::U8String& path);
    // The WAV bytes that save would write; false for an unsupported bit depth.
    bool encode(std::vector<uint8_t>& bytes) const;

    int getChannelCount() const { return static_cast<int>(m_samples.size()); }
    void setChannelCount(int channels);
    // Channel count and samples per channel.
    void setBufferSize(int channels, int samplesPerChannel);
    int getSamplesPerChannel() const { return m_samples.empty() ? 0 : static_cast<int>(m_samples[0].size()); }
    std::vector<std::vector<float>>& samples() { return m_samples; }
    const std::vector<std::vector<float>>& samples() const { return m_samples; }
    uint32_t getSampleRate() const { return m_sampleRate; }
    void setSampleRate(uint32_t rate) { m_sampleRate = rate; }
    int getBitDepth() const { return m_bitDepth; }
    void setBitDepth(int bits) { m_bitDepth = bits; }
    FileFormat getFileFormat() const { return m_fileFormat; }
    void setLogErrors(bool log) { m_logErrors = log; }

private:
    bool decodeWave(const uint8_t* data, size_t size);
    bool decodeAiff(const uint8_t* data, size_t size);
    void reportError(const std::string& message) const;

    std::vector<std::vector<float>> m_samples;
    uint32_t m_sampleRate = 44100;
    int m_bitDepth = 16;
    FileFormat m_fileFormat = FileFormat::NotLoaded;
    std::string m_iXml;
    bool m_logErrors = true;
};

} // namespace Qvk
