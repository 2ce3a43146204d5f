#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace Qvk {

// A RIFF/WAVE file whose header stays valid while frames are appended: every write patches the size
// fields on disk. It can also open an existing file to read its header or to append to it.
//
// Errors: every failing operation returns a neutral value (null handle, 0 frames, -1, an error code) and
// records its code and message in the calling thread's error record (lastError). A context whose file
// operation failed once refuses further writes, so a file with a failed write is never extended as if
// nothing happened; an error on another context does not affect this one.
//
// Threads: one context belongs to one thread at a time.
class WavFile {
public:
    // Open modes, bit flags.
    static constexpr int ModeRead = 1;
    static constexpr int ModeWrite = 2;
    static constexpr int ModeAppend = 4;

    // Error codes of the error record.
    static constexpr int ErrorNone = 0;
    static constexpr int ErrorOs = 1;
    static constexpr int ErrorFormat = 2;
    static constexpr int ErrorNotWritable = 3;
    static constexpr int ErrorInvalidArgument = 4;

    // Format tags.
    static constexpr uint16_t FormatPcm = 1;
    static constexpr uint16_t FormatIeeeFloat = 3;
    static constexpr uint16_t FormatALaw = 6;
    static constexpr uint16_t FormatMuLaw = 7;
    static constexpr uint16_t FormatExtensible = 0xFFFE;

    struct Error {
        int code = ErrorNone;
        std::string message;
    };

    // The calling thread's last error; successful operations leave it alone.
    static const Error& lastError();
    static void clearLastError();

    // Opens `path` (UTF-8). Read alone opens the file as it is; write or append creates or truncates it
    // ("wb+"). Never null: when opening failed, isOpen() is false and lastError() says why.
    static std::unique_ptr<WavFile> open(const std::string& path, int mode);

    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;
    // Closes the file if close() was not called.
    ~WavFile();

    bool isOpen() const { return m_file != nullptr; }
    // Closes the file. False when the close failed or an operation on this context failed before (the file
    // on disk may then be incomplete). A close failure is also logged as a warning.
    bool close();

    // 1 PCM, 3 IEEE float, 6 A-law, 7 mu-law, 0xFFFE extensible. False on failure.
    bool setFormat(uint16_t tag);
    // channels >= 1.
    bool setNumChannels(unsigned int channels);
    // Hz.
    bool setSampleRate(unsigned int rate);
    // Bytes per sample of one channel, >= 1.
    bool setSampleSize(size_t bytes);

    // Appends `count` interleaved frames of the current format; returns the frames written (0 on failure).
    size_t write(const void* frames, size_t count);
    // Current frame index in the data, or -1.
    int64_t tell();
    // whence: 0 from the start, 1 from the current frame, 2 from the end of the data. 0 or an error code.
    int seek(int64_t offset, int whence);

    uint16_t getFormat() const { return m_formatTag; }
    unsigned int getNumChannels() const { return m_channels; }
    unsigned int getSampleRate() const { return m_sampleRate; }
    size_t getSampleSize() const { return m_channels != 0 ? m_blockAlign / m_channels : 0; }
    uint32_t getDataSize() const { return m_dataSize; }

private:
    WavFile() = default;

    void fail(int code, std::string message);
    void failErrno(const char* what);
    bool isWritable() const;
    bool parseHeader();
    bool writeHeader();
    bool patchSizes();
    bool seekTo(int64_t position);
    bool writeBytes(const void* bytes, size_t count);
    void updateDerived();

    std::FILE* m_file = nullptr;
    std::string m_path;
    int m_mode = 0;
    bool m_isNew = false;
    bool m_failed = false; // an operation on this context failed

    uint32_t m_riffSize = 0;
    int64_t m_riffBodyPos = 0;

    bool m_hasFmt = false;
    uint32_t m_fmtSize = 0;
    int64_t m_fmtBodyPos = 0;
    uint16_t m_formatTag = 0;
    uint16_t m_channels = 0;
    uint32_t m_sampleRate = 0;
    uint32_t m_byteRate = 0;
    uint16_t m_blockAlign = 0;
    uint16_t m_bitsPerSample = 0;
    uint16_t m_extensionSize = 0;
    uint16_t m_validBits = 0;
    uint32_t m_channelMask = 0;
    // KSDATAFORMAT_SUBTYPE_PCM
    uint8_t m_subFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                               0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

    bool m_hasFact = false;
    uint32_t m_factSize = 0;
    int64_t m_factBodyPos = 0;
    uint32_t m_factSampleLength = 0;

    bool m_hasData = false;
    uint32_t m_dataSize = 0;
    int64_t m_dataBodyPos = 0;
    bool m_dataWritten = false;
};

} // namespace Qvk
