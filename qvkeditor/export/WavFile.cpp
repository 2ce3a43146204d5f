/*
 * Reads and writes a RIFF/WAVE header held in members. open() either parses an existing header or
 * writes a default one. The setters change the format fields and rewrite the whole header with
 * writeHeader(). write() adds frames, then rewrites only the size fields with patchSizes(), so the
 * header on disk matches the data after each call. Frame positions for tell, seek and write are
 * byte offsets from the data body divided by the block align. Every failure goes through fail(),
 * which fills the thread's error record; operating-system failures also set m_failed, which stops
 * later writes and makes close() return false.
 */
#include "qvkeditor/export/WavFile.h"

#include "orvcore/log/SConsole.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <limits>

namespace Qvk {

namespace {

// One record per thread, shared by every context used on that thread; each failure overwrites it.
thread_local WavFile::Error t_lastError;

constexpr uint32_t BaseFmtSize = 16;
constexpr uint32_t ExtensibleFmtSize = 40; // base + cbSize + valid bits + channel mask + sub-format
// The cbSize value for extensible: 40 bytes of body minus the 16 base bytes and the 2-byte cbSize
// itself.
constexpr uint16_t ExtensibleExtensionSize = 22;

// The length is measured on a copy because a va_list cannot be reused once vsnprintf has consumed
// it. The second call gets size + 1 so the terminator lands in the slot std::string keeps past its
// size. A failed or empty format gives an empty string.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length));
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);
    return text;
}

// RIFF fields are little-endian: a value of 36 is written as 24 00 00 00.
void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

uint16_t GetU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Tags accepted from a parsed file; setFormat also allows extensible.
bool IsSupportedTag(uint16_t tag) {
    return tag == WavFile::FormatPcm || tag == WavFile::FormatIeeeFloat || tag == WavFile::FormatALaw ||
           tag == WavFile::FormatMuLaw;
}

} // namespace

const WavFile::Error& WavFile::lastError() {
    return t_lastError;
}

void WavFile::clearLastError() {
    t_lastError = Error{};
}

void WavFile::fail(int code, std::string message) {
    // Refused arguments change nothing; a failed file operation may leave the file behind its header.
    if (code == ErrorOs) {
        m_failed = true;
    }
    t_lastError.code = code;
    t_lastError.message = std::move(message);
}

// errno is read first because building the message may change it.
void WavFile::failErrno(const char* what) {
    const int error = errno;
    fail(ErrorOs, Format("%s [errno %d: %s]", what, error, std::strerror(error)));
}

// When any write flag is present the write branches are taken, so read together with write
// truncates, and read together with append opens the file for update.
std::unique_ptr<WavFile> WavFile::open(const std::string& path, int mode) {
    std::unique_ptr<WavFile> wav(new WavFile());
    if ((mode & (ModeRead | ModeWrite | ModeAppend)) == 0) {
        wav->fail(ErrorInvalidArgument, "Invalid mode");
        return wav;
    }
    const bool writes = (mode & (ModeWrite | ModeAppend)) != 0;
    if (!writes) {
        wav->m_file = std::fopen(path.c_str(), "rb");
    } else if ((mode & ModeWrite) == 0) {
        // Append keeps what is there; only a missing file is created.
        wav->m_file = std::fopen(path.c_str(), "rb+");
        // Only a missing file falls back to creation; any other error, such as a denied
        // permission, leaves the handle null.
        if (wav->m_file == nullptr && errno == ENOENT) {
            wav->m_file = std::fopen(path.c_str(), "wb+");
        }
    } else {
        wav->m_file = std::fopen(path.c_str(), "wb+");
    }
    if (wav->m_file == nullptr) {
        const int error = errno;
        wav->fail(ErrorOs, Format("Error when opening %s [errno %d: %s]", path.c_str(), error, std::strerror(error)));
        return wav;
    }
    wav->m_path = path;
    wav->m_mode = mode;

    if (!writes) {
        wav->parseHeader();
        return wav;
    }
    if ((mode & ModeWrite) == 0) {
        // A parse failure is expected here, so the error record is restored. Any failure, an fstat
        // or seek error included, leads to truncating the file and starting over.
        const Error saved = t_lastError;
        if (wav->parseHeader()) {
            return wav;
        }
        // Not a WAVE file (or an empty one): start it anew.
        t_lastError = saved;
        wav->m_failed = false;
        // The stdio buffer is flushed before truncation so no buffered bytes land after the cut,
        // and rewind moves the stream back to offset 0.
        if (std::fflush(wav->m_file) != 0 || ftruncate(fileno(wav->m_file), 0) != 0) {
            wav->failErrno("ftruncate() failed");
            return wav;
        }
        std::rewind(wav->m_file);
    }

    wav->m_isNew = true;
    wav->m_hasFmt = true;
    // Default header: fmt body at 20 (the 12-byte RIFF header plus the 8-byte fmt chunk header)
    // and data body at 44 = 20 + 16 + 8. The RIFF size is 36 = 4 for WAVE + 24 for fmt + 8 for the
    // data header. 2 channels of 2 bytes give block align 4 and a byte rate of 176400.
    wav->m_fmtSize = BaseFmtSize;
    wav->m_fmtBodyPos = 20;
    wav->m_formatTag = FormatPcm;
    wav->m_channels = 2;
    wav->m_sampleRate = 44100;
    wav->m_blockAlign = 4;
    wav->m_bitsPerSample = 16;
    wav->m_byteRate = 44100u * 4u;
    wav->m_hasData = true;
    wav->m_dataSize = 0;
    wav->m_dataBodyPos = 44;
    wav->m_riffSize = 36;
    wav->m_riffBodyPos = 8;
    // The stream is left at the data body so the first write lands there; a failed header write is
    // recorded and the context is still returned.
    if (wav->writeHeader()) {
        wav->seekTo(wav->m_dataBodyPos);
    }
    return wav;
}

WavFile::~WavFile() {
    if (m_file != nullptr) {
        close();
    }
}

bool WavFile::close() {
    if (m_file == nullptr) {
        return false;
    }
    // An earlier failure or the stream's error flag makes the result false even when fclose
    // succeeds.
    bool ok = !m_failed;
    if (std::ferror(m_file) != 0) {
        ok = false;
    }
    // errno is cleared so the logged value comes from fclose; m_file is nulled at once so the
    // destructor does not close again.
    errno = 0;
    const int result = std::fclose(m_file);
    m_file = nullptr;
    if (result != 0) {
        const int error = errno;
        Orv::SConsole::Get()->log(
            Orv::U8String(
                Format("[wav] fclose failed with code %d [errno %d: %s]", result, error, std::strerror(error)).c_str()),
            Orv::ELogType::Warning);
        fail(ErrorOs, Format("fclose() failed [errno %d: %s]", error, std::strerror(error)));
        ok = false;
    }
    return ok;
}

bool WavFile::isWritable() const {
    if (m_file == nullptr) {
        return false;
    }
    if ((m_mode & ModeWrite) != 0) {
        return true;
    }
    return (m_mode & ModeAppend) != 0 && m_isNew && !m_dataWritten;
}

bool WavFile::seekTo(int64_t position) {
    // fseeko with off_t allows offsets beyond the range of long; a failure counts as an OS error
    // and sets m_failed.
    if (fseeko(m_file, static_cast<off_t>(position), SEEK_SET) != 0) {
        failErrno("fseek() failed");
        return false;
    }
    return true;
}

bool WavFile::writeBytes(const void* bytes, size_t count) {
    if (std::fwrite(bytes, 1, count, m_file) != count) {
        const int error = errno;
        fail(ErrorOs, Format("Error while writing to %s [errno %d: %s]", m_path.c_str(), error, std::strerror(error)));
        return false;
    }
    return true;
}

// Reads the 12-byte RIFF/WAVE header, then walks chunk headers up to the data chunk, recording the
// fmt and fact fields and their body positions and skipping other chunks. Short reads are format
// errors, so they do not set m_failed.
bool WavFile::parseHeader() {
    const auto readExactly = [this](uint8_t* into, size_t count) {
        if (std::fread(into, 1, count, m_file) != count) {
            fail(ErrorFormat, "Unexpected EOF");
            return false;
        }
        return true;
    };
    // The file's length bounds every chunk.
    struct stat info {};
    if (fstat(fileno(m_file), &info) != 0) {
        failErrno("fstat() failed");
        return false;
    }
    const int64_t fileLength = info.st_size;

    uint8_t header[12];
    if (!readExactly(header, 8)) {
        return false;
    }
    if (std::memcmp(header, "RIFF", 4) != 0) {
        fail(ErrorFormat, "Not a RIFF file");
        return false;
    }
    m_riffSize = GetU32(header + 4);
    m_riffBodyPos = 8;
    if (!readExactly(header + 8, 4)) {
        return false;
    }
    if (std::memcmp(header + 8, "WAVE", 4) != 0) {
        fail(ErrorFormat, "Not a WAVE file");
        return false;
    }
    int64_t position = 12;
    for (;;) {
        uint8_t chunk[8];
        if (!readExactly(chunk, 8)) {
            return false;
        }
        position += 8;
        const uint32_t size = GetU32(chunk + 4);
        // left is what follows this chunk header in the file; chunk sizes are checked against it.
        const int64_t left = fileLength - position;
        if (std::memcmp(chunk, "data", 4) == 0) {
            if (!m_hasFmt) {
                fail(ErrorFormat, "Missing fmt chunk");
                return false;
            }
            m_hasData = true;
            m_dataBodyPos = position;
            // A size past the end of the file counts only what is there.
            m_dataSize = static_cast<int64_t>(size) > left ? static_cast<uint32_t>(left) : size;
            // Parsing stops here with the stream at the first frame; chunks after data are never
            // read.
            return true;
        }
        if (static_cast<int64_t>(size) > left) {
            fail(ErrorFormat, "Unexpected EOF");
            return false;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < BaseFmtSize) {
                fail(ErrorFormat, "Unexpected EOF");
                return false;
            }
            // Zeroed so that fields a short fmt body lacks read as 0. At most 40 bytes are read,
            // and the rest of a longer body is skipped by the seek below.
            uint8_t body[ExtensibleFmtSize] = {};
            const size_t used = size < ExtensibleFmtSize ? size : ExtensibleFmtSize;
            if (!readExactly(body, used)) {
                return false;
            }
            const uint16_t tag = GetU16(body);
            if (!IsSupportedTag(tag)) {
                fail(ErrorFormat, Format("Unsupported format tag: %#010x", tag));
                return false;
            }
            m_formatTag = tag;
            m_channels = GetU16(body + 2);
            m_sampleRate = GetU32(body + 4);
            m_byteRate = GetU32(body + 8);
            m_blockAlign = GetU16(body + 12);
            m_bitsPerSample = GetU16(body + 14);
            if (used >= 18) {
                m_extensionSize = GetU16(body + 16);
            }
            // getSampleSize divides by channels and tell and seek divide by block align, so both
            // must be nonzero and block align a multiple of channels.
            if (m_channels == 0 || m_blockAlign == 0 || m_blockAlign % m_channels != 0) {
                fail(ErrorFormat, "Invalid fmt chunk");
                return false;
            }
            m_hasFmt = true;
            m_fmtSize = size;
            m_fmtBodyPos = position;
        } else if (std::memcmp(chunk, "fact", 4) == 0 && size >= 4) {
            uint8_t body[4];
            if (!readExactly(body, 4)) {
                return false;
            }
            m_hasFact = true;
            m_factSize = size;
            m_factBodyPos = position;
            m_factSampleLength = GetU32(body);
        }
        // Chunks are padded to even sizes.
        position += static_cast<int64_t>(size) + (size & 1u);
        if (position > fileLength) {
            fail(ErrorFormat, "Unexpected EOF");
            return false;
        }
        if (!seekTo(position)) {
            return false;
        }
    }
}

bool WavFile::writeHeader() {
    // m_fmtSize + 12 counts the fmt chunk with its header plus the 4 bytes of WAVE, and the data
    // chunk adds its 8-byte header. A 16-byte fmt, no fact and 100 data bytes give 28 + 108 = 136.
    m_riffSize = (m_hasFmt ? m_fmtSize + 12 : 4) + (m_hasFact ? m_factSize + 8 : 0) + (m_hasData ? m_dataSize + 8 : 0);
    uint8_t riff[12];
    std::memcpy(riff, "RIFF", 4);
    PutU32(riff + 4, m_riffSize);
    std::memcpy(riff + 8, "WAVE", 4);
    if (!seekTo(0) || !writeBytes(riff, sizeof riff)) {
        return false;
    }
    // Each chunk header is written at its recorded position, so chunks between them, which are
    // never parsed, stay as they are.
    if (m_hasFmt) {
        uint8_t fmt[8 + ExtensibleFmtSize] = {};
        std::memcpy(fmt, "fmt ", 4);
        PutU32(fmt + 4, m_fmtSize);
        uint8_t* const body = fmt + 8;
        PutU16(body, m_formatTag);
        PutU16(body + 2, m_channels);
        PutU32(body + 4, m_sampleRate);
        PutU32(body + 8, m_byteRate);
        PutU16(body + 12, m_blockAlign);
        PutU16(body + 14, m_bitsPerSample);
        // The extension fields are always filled in, but a 16-byte fmt writes only the base part
        // of the buffer.
        PutU16(body + 16, m_extensionSize);
        PutU16(body + 18, m_validBits);
        PutU32(body + 20, m_channelMask);
        std::memcpy(body + 24, m_subFormat, sizeof m_subFormat);
        // A parsed fmt chunk may be longer than what is known of it: only the known part is rewritten.
        const size_t bodyBytes = m_fmtSize < ExtensibleFmtSize ? m_fmtSize : ExtensibleFmtSize;
        if (!seekTo(m_fmtBodyPos - 8) || !writeBytes(fmt, 8 + bodyBytes)) {
            return false;
        }
    }
    if (m_hasFact) {
        uint8_t fact[12];
        std::memcpy(fact, "fact", 4);
        PutU32(fact + 4, m_factSize);
        PutU32(fact + 8, m_factSampleLength);
        if (!seekTo(m_factBodyPos - 8) || !writeBytes(fact, sizeof fact)) {
            return false;
        }
    }
    if (m_hasData) {
        uint8_t data[8];
        std::memcpy(data, "data", 4);
        PutU32(data + 4, m_dataSize);
        if (!seekTo(m_dataBodyPos - 8) || !writeBytes(data, sizeof data)) {
            return false;
        }
    }
    return true;
}

void WavFile::updateDerived() {
    // Bits per sample are truncated to whole bytes: 2 channels of 24 bits give block align 6, and
    // at 48000 Hz a byte rate of 288000.
    m_blockAlign = static_cast<uint16_t>(m_channels * (m_bitsPerSample / 8));
    m_byteRate = m_blockAlign * m_sampleRate;
}

bool WavFile::setFormat(uint16_t tag) {
    if (!isWritable()) {
        fail(ErrorNotWritable, "This WavFile is not writable");
        return false;
    }
    // An unchanged tag returns before any size check or header write.
    if (tag == m_formatTag) {
        return true;
    }
    if (!IsSupportedTag(tag) && tag != FormatExtensible) {
        fail(ErrorInvalidArgument, Format("Unsupported format tag: %#010x", tag));
        return false;
    }
    const uint32_t fmtSize = tag == FormatExtensible ? ExtensibleFmtSize : BaseFmtSize;
    // Switching between 16 and 40 bytes of fmt moves the data body, which is allowed only while
    // the data is empty.
    if (fmtSize != m_fmtSize && m_dataSize != 0) {
        // The data would have to move.
        fail(ErrorInvalidArgument, "Cannot change the fmt chunk size after data was written");
        return false;
    }
    const int64_t oldEnd = m_dataBodyPos;
    m_formatTag = tag;
    m_fmtSize = fmtSize;
    m_extensionSize = tag == FormatExtensible ? ExtensibleExtensionSize : 0;
    // Example: a new 16-byte PCM file switched to extensible moves the data body from 44 to 20 +
    // 40 + 8 = 68.
    m_dataBodyPos = m_fmtBodyPos + m_fmtSize + (m_hasFact ? m_factSize + 8 : 0) + 8;
    size_t sampleSize = getSampleSize();
    // Float keeps 4- or 8-byte samples and otherwise takes 4; A-law and mu-law take 1; other tags
    // keep the current size.
    if (tag == FormatIeeeFloat && sampleSize != 4 && sampleSize != 8) {
        sampleSize = 4;
    } else if ((tag == FormatALaw || tag == FormatMuLaw) && sampleSize != 1) {
        sampleSize = 1;
    }
    m_bitsPerSample = static_cast<uint16_t>(8 * sampleSize);
    if (tag == FormatExtensible) {
        m_validBits = m_bitsPerSample;
    }
    updateDerived();
    if (!writeHeader()) {
        return false;
    }
    // Going back from 68 to 44 would leave bytes of the longer header after the new data header,
    // so the file is cut at the data body. The flush comes first so buffered bytes are not written
    // past the cut.
    if (m_dataBodyPos < oldEnd &&
        (std::fflush(m_file) != 0 || ftruncate(fileno(m_file), static_cast<off_t>(m_dataBodyPos)) != 0)) {
        failErrno("ftruncate() failed");
        return false;
    }
    return seekTo(m_dataBodyPos);
}

bool WavFile::setNumChannels(unsigned int channels) {
    if (!isWritable()) {
        fail(ErrorNotWritable, "This WavFile is not writable");
        return false;
    }
    // The block align is 16 bits, so channels times the sample size must stay at or below 65535.
    if (channels == 0 || channels > 0xFFFFu || channels * getSampleSize() > 0xFFFFu) {
        fail(ErrorInvalidArgument, Format("Invalid number of channels: %u", channels));
        return false;
    }
    if (channels == m_channels) {
        return true;
    }
    m_channels = static_cast<uint16_t>(channels);
    updateDerived();
    // After the header rewrite the stream is moved to the end of the data so the next write
    // appends.
    return writeHeader() && seekTo(m_dataBodyPos + m_dataSize);
}

bool WavFile::setSampleRate(unsigned int rate) {
    if (!isWritable()) {
        fail(ErrorNotWritable, "This WavFile is not writable");
        return false;
    }
    if (rate == m_sampleRate) {
        return true;
    }
    m_sampleRate = rate;
    updateDerived();
    return writeHeader() && seekTo(m_dataBodyPos + m_dataSize);
}

bool WavFile::setSampleSize(size_t bytes) {
    if (!isWritable()) {
        fail(ErrorNotWritable, "This WavFile is not writable");
        return false;
    }
    // Limiting bytes to 8191 keeps 8 × bytes within the 16-bit bits-per-sample field, and bytes ×
    // channels within the block align.
    if (bytes == 0 || bytes > 0xFFFFu / 8 || bytes * m_channels > 0xFFFFu) {
        fail(ErrorInvalidArgument, Format("Invalid sample size: %zu", bytes));
        return false;
    }
    m_bitsPerSample = static_cast<uint16_t>(8 * bytes);
    if (m_formatTag == FormatExtensible) {
        m_validBits = m_bitsPerSample;
    }
    updateDerived();
    return writeHeader() && seekTo(m_dataBodyPos + m_dataSize);
}

size_t WavFile::write(const void* frames, size_t count) {
    if (!isWritable()) {
        fail(ErrorNotWritable, "This WavFile is not writable");
        return 0;
    }
    if (m_formatTag == FormatExtensible) {
        fail(ErrorFormat, "Extensible format is not supported");
        return 0;
    }
    if (count == 0 || frames == nullptr) {
        return 0;
    }
    // A context that failed before may hold sizes that no longer match the file.
    if (m_failed) {
        return 0;
    }
    const int64_t frame = tell();
    if (frame < 0) {
        return 0;
    }
    // Append without read or write always writes at the end of the data; otherwise frames go to
    // the current frame and may overwrite earlier ones.
    if ((m_mode & (ModeRead | ModeWrite)) == 0 && seek(0, 2) != 0) {
        return 0;
    }
    const int64_t start =
        (m_mode & (ModeRead | ModeWrite)) == 0 ? m_dataBodyPos + m_dataSize : m_dataBodyPos + frame * m_blockAlign;
    // limit is the largest data size the 32-bit RIFF size leaves beside the other chunks; with a
    // RIFF size of 36 and no data it is 4294967295 - 36. count is checked before multiplying so
    // count × block align cannot overflow.
    const uint64_t limit = std::numeric_limits<uint32_t>::max() - (m_riffSize - m_dataSize);
    if (count > limit / m_blockAlign || static_cast<uint64_t>(start - m_dataBodyPos) + count * m_blockAlign > limit) {
        fail(ErrorInvalidArgument, "Data too large for a WAV file");
        return 0;
    }
    const size_t bytes = count * m_blockAlign;
    if (std::fwrite(frames, 1, bytes, m_file) != bytes) {
        const int error = errno;
        fail(ErrorOs, Format("Error when writing to %s [errno %d: %s]", m_path.c_str(), error, std::strerror(error)));
        return 0;
    }
    m_dataWritten = true;
    // Writing over existing frames after a seek does not make the data longer.
    const auto end = static_cast<uint64_t>(start - m_dataBodyPos) + bytes;
    if (end > m_dataSize) {
        const auto grown = static_cast<uint32_t>(end - m_dataSize);
        m_dataSize += grown;
        m_riffSize += grown;
        if (m_hasFact) {
            m_factSampleLength += grown / m_blockAlign;
        }
    }
    // Patching moves the stream, so it is put back just after the frames written.
    if (!patchSizes() || !seekTo(start + static_cast<int64_t>(bytes))) {
        return 0;
    }
    return count;
}

// Only the size fields change on a write: the RIFF size at byte 4, the fact sample length at the
// fact body, and the data size just before the data body.
bool WavFile::patchSizes() {
    uint8_t value[4];
    PutU32(value, m_riffSize);
    if (!seekTo(4) || !writeBytes(value, 4)) {
        return false;
    }
    if (m_hasFact) {
        PutU32(value, m_factSampleLength);
        if (!seekTo(m_factBodyPos) || !writeBytes(value, 4)) {
            return false;
        }
    }
    PutU32(value, m_dataSize);
    return seekTo(m_dataBodyPos - 4) && writeBytes(value, 4);
}

int64_t WavFile::tell() {
    if (m_file == nullptr || m_blockAlign == 0) {
        fail(ErrorInvalidArgument, "Invalid seek");
        return -1;
    }
    const off_t position = ftello(m_file);
    if (position < 0) {
        failErrno("ftell() failed");
        return -1;
    }
    // Example: the stream at byte 52 with the data body at 44 and block align 4 is frame 2.
    return (static_cast<int64_t>(position) - m_dataBodyPos) / m_blockAlign;
}

int WavFile::seek(int64_t offset, int whence) {
    if (m_file == nullptr || m_blockAlign == 0) {
        fail(ErrorInvalidArgument, "Invalid seek");
        return ErrorInvalidArgument;
    }
    // whence follows the SEEK_SET, SEEK_CUR and SEEK_END numbering.
    if (whence == 1) {
        const int64_t current = tell();
        if (current < 0) {
            // tell has already recorded the error, so its code is returned.
            return t_lastError.code;
        }
        offset += current;
    } else if (whence == 2) {
        // Example: seek(-10, 2) with 400 data bytes and block align 4 lands on frame 90, at byte
        // 44 + 360 = 404.
        offset += m_dataSize / m_blockAlign;
    } else if (whence != 0) {
        fail(ErrorInvalidArgument, "Invalid seek");
        return ErrorInvalidArgument;
    }
    // Frames past the end of the data are accepted up to the 32-bit limit; negative ones are
    // refused.
    if (offset < 0 || offset > std::numeric_limits<uint32_t>::max()) {
        fail(ErrorInvalidArgument, "Invalid seek");
        return ErrorInvalidArgument;
    }
    if (!seekTo(m_dataBodyPos + offset * m_blockAlign)) {
        return ErrorOs;
    }
    return 0;
}

} // namespace Qvk
