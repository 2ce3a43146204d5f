/*
 * Tests Qvk::WavFile writing, reading, seeking and error reporting, then the float-to-integer
 * sample conversions in AudioExporter and SampleFileCodec. Each WavFile test runs in its own
 * temporary folder, removed afterwards, and checks the file on disk by reading raw bytes back. The
 * little-endian helpers read header fields at fixed offsets of the 44-byte header: RIFF size at 4,
 * format tag at 20, channels at 22, rate at 24, byte rate at 28, block align at 32, bits at 34 and
 * data size at 40. WavFile reports failures through a static lastError record, which SetUp clears
 * so that each test starts with ErrorNone.
 */
#include "qvkeditor/audio/SampleFileCodec.h"
#include "qvkeditor/export/AudioExporter.h"
#include "qvkeditor/export/WavFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

using Qvk::WavFile;

// Reads the whole file in binary mode, so header and sample bytes come back exactly as stored.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file's contents with `bytes`; the malformed-header cases use it to rewrite one path
// per case.
void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Joins four bytes, lowest first, starting at `at`; nothing checks bounds, so callers assert the
// size first. For example, bytes 0x50,0,0,0 give 80.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Both bytes are promoted to int before the shift, so the high byte is not lost before the cast.
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// Appends `v` lowest byte first, matching the order that U32 reads back.
void PutU32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// Copies exactly four characters, the length of a RIFF chunk id; `text` needs at least four.
void PutText(std::vector<uint8_t>& b, const char* text) {
    b.insert(b.end(), text, text + 4);
}

class WavWriterTest : public testing::Test {
protected:
    // Clearing first keeps an error left by an earlier test, on the same thread, from failing this
    // test's ErrorNone checks.
    void SetUp() override {
        WavFile::clearLastError();
        // The process id and the test name keep concurrent runs and different tests from sharing
        // files.
        dir = std::filesystem::temp_directory_path() / ("qvk_wav_" + std::to_string(getpid()) + "_" +
                                                        testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    // Removes the folder and everything written into it, including files a test left open.
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string file(const char* name) const { return (dir / name).string(); }

    // A new 32-bit float stereo file at `rate`.
    std::unique_ptr<WavFile> newFloatFile(const std::string& path, unsigned int rate = 48000) {
        // EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
        // returning void; a failure is recorded and the object is still returned.
        std::unique_ptr<WavFile> wav = WavFile::open(path, WavFile::ModeWrite);
        EXPECT_TRUE(wav->isOpen());
        EXPECT_TRUE(wav->setFormat(WavFile::FormatIeeeFloat));
        EXPECT_TRUE(wav->setNumChannels(2));
        EXPECT_TRUE(wav->setSampleRate(rate));
        return wav;
    }

    std::filesystem::path dir;
};

TEST_F(WavWriterTest, NewFileHeaderAndSizesFollowEveryWrite) {
    const std::string path = file("a.wav");
    std::unique_ptr<WavFile> wav = newFloatFile(path);

    std::vector<uint8_t> bytes = ReadAll(path);
    // Before any write the file is already a full header with data size 0. The RIFF size of 36 is
    // 4 for "WAVE", plus 24 for the fmt chunk, plus 8 for the data chunk header.
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(U32(bytes, 4), 36u);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(U32(bytes, 16), 16u);
    EXPECT_EQ(U16(bytes, 20), 3);
    EXPECT_EQ(U16(bytes, 22), 2);
    EXPECT_EQ(U32(bytes, 24), 48000u);
    // The byte rate is rate × block align, and the block align is 2 channels × 4 bytes = 8.
    EXPECT_EQ(U32(bytes, 28), 8u * 48000u);
    EXPECT_EQ(U16(bytes, 32), 8);
    EXPECT_EQ(U16(bytes, 34), 32);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    EXPECT_EQ(U32(bytes, 40), 0u);

    // Twenty floats make 10 stereo frames, with values -1.0, -0.75, … up to 3.75.
    std::vector<float> frames(20);
    for (size_t i = 0; i < frames.size(); ++i) {
        frames[i] = static_cast<float>(i) * 0.25f - 1.0f;
    }
    // The header on disk is valid after each write, before the close.
    ASSERT_EQ(wav->write(frames.data(), 10), 10u);
    // Ten frames × 8 bytes = 80 data bytes: a file of 124 bytes and a RIFF size of 36 + 80 = 116.
    bytes = ReadAll(path);
    EXPECT_EQ(bytes.size(), 124u);
    EXPECT_EQ(U32(bytes, 40), 80u);
    EXPECT_EQ(U32(bytes, 4), 116u);
    ASSERT_EQ(wav->write(frames.data(), 10), 10u);
    // tell counts frames, not bytes: two writes of 10 frames give 20.
    EXPECT_EQ(wav->tell(), 20);
    ASSERT_TRUE(wav->close());

    bytes = ReadAll(path);
    // After close: 20 frames × 8 = 160 data bytes and a RIFF size of 36 + 160 = 196.
    ASSERT_EQ(bytes.size(), 44u + 160u);
    EXPECT_EQ(U32(bytes, 40), 160u);
    EXPECT_EQ(U32(bytes, 4), 196u);
    std::vector<float> second(20);
    // The second write's 80 bytes start at 44 + 80 and must hold the same 20 floats as the first.
    std::memcpy(second.data(), bytes.data() + 44 + 80, 80);
    EXPECT_EQ(std::vector<float>(second.begin(), second.begin() + 20), frames);
    EXPECT_EQ(WavFile::lastError().code, WavFile::ErrorNone);
}

TEST_F(WavWriterTest, SettersValidateAndDeriveTheLayout) {
    std::unique_ptr<WavFile> wav = WavFile::open(file("b.wav"), WavFile::ModeWrite);
    ASSERT_TRUE(wav->isOpen());

    // A refused setter leaves the earlier value in place; the defaults shown are 2 channels and
    // 2-byte samples.
    EXPECT_FALSE(wav->setNumChannels(0));
    EXPECT_EQ(WavFile::lastError().code, WavFile::ErrorInvalidArgument);
    EXPECT_EQ(WavFile::lastError().message, "Invalid number of channels: 0");
    EXPECT_EQ(wav->getNumChannels(), 2u);
    EXPECT_FALSE(wav->setSampleSize(0));
    EXPECT_EQ(WavFile::lastError().message, "Invalid sample size: 0");
    EXPECT_EQ(wav->getSampleSize(), 2u);

    // Float samples are 4 or 8 bytes: 3 becomes 4, 8 stays.
    ASSERT_TRUE(wav->setSampleSize(3));
    ASSERT_TRUE(wav->setFormat(WavFile::FormatIeeeFloat));
    EXPECT_EQ(wav->getSampleSize(), 4u);
    // Switching back to PCM lets the size be set to 8, which then survives the move to float.
    ASSERT_TRUE(wav->setFormat(WavFile::FormatPcm));
    ASSERT_TRUE(wav->setSampleSize(8));
    ASSERT_TRUE(wav->setFormat(WavFile::FormatIeeeFloat));
    EXPECT_EQ(wav->getSampleSize(), 8u);
    // A-law and mu-law are one byte.
    ASSERT_TRUE(wav->setFormat(WavFile::FormatMuLaw));
    EXPECT_EQ(wav->getSampleSize(), 1u);

    // Refused arguments do not spoil the file: the later write still works.
    const uint8_t frames[4] = {1, 2, 3, 4};
    // Two frames of two 1-byte mu-law channels are 4 data bytes, so the file is 44 + 4 = 48 bytes.
    EXPECT_EQ(wav->write(frames, 2), 2u);
    EXPECT_TRUE(wav->close());
    const std::vector<uint8_t> bytes = ReadAll(file("b.wav"));
    ASSERT_EQ(bytes.size(), 48u);
    // The header records tag 7 for mu-law, a block align of 2 × 1 byte and 8 bits.
    EXPECT_EQ(U16(bytes, 20), 7);
    EXPECT_EQ(U16(bytes, 32), 2);
    EXPECT_EQ(U16(bytes, 34), 8);
}

TEST_F(WavWriterTest, ExtensibleFormatIsNotWritten) {
    std::unique_ptr<WavFile> wav = WavFile::open(file("c.wav"), WavFile::ModeWrite);
    // setFormat accepts Extensible, and the refusal comes only at write time.
    ASSERT_TRUE(wav->setFormat(WavFile::FormatExtensible));
    const int16_t frames[4] = {};
    EXPECT_EQ(wav->write(frames, 2), 0u);
    EXPECT_EQ(WavFile::lastError().code, WavFile::ErrorFormat);
    EXPECT_EQ(WavFile::lastError().message, "Extensible format is not supported");
}

TEST_F(WavWriterTest, ReadModeParsesTheHeaderAndRefusesChanges) {
    const std::string path = file("d.wav");
    {
        std::unique_ptr<WavFile> wav = newFloatFile(path, 22050);
        const float frames[6] = {0.5f, -0.5f, 0.25f, -0.25f, 0.0f, 1.0f};
        // Three stereo float frames are 24 data bytes, which the read-mode open must report as the
        // data size.
        ASSERT_EQ(wav->write(frames, 3), 3u);
        ASSERT_TRUE(wav->close());
    }
    std::unique_ptr<WavFile> wav = WavFile::open(path, WavFile::ModeRead);
    ASSERT_TRUE(wav->isOpen());
    EXPECT_EQ(wav->getFormat(), WavFile::FormatIeeeFloat);
    EXPECT_EQ(wav->getNumChannels(), 2u);
    EXPECT_EQ(wav->getSampleRate(), 22050u);
    EXPECT_EQ(wav->getDataSize(), 24u);
    EXPECT_EQ(WavFile::lastError().code, WavFile::ErrorNone);

    const float frames[2] = {};
    // In read mode every setter and write is refused, and the last refusal's message is what
    // lastError holds.
    EXPECT_FALSE(wav->setFormat(WavFile::FormatPcm));
    EXPECT_FALSE(wav->setNumChannels(1));
    EXPECT_FALSE(wav->setSampleRate(8000));
    EXPECT_FALSE(wav->setSampleSize(2));
    EXPECT_EQ(wav->write(frames, 1), 0u);
    EXPECT_EQ(WavFile::lastError().code, WavFile::ErrorNotWritable);
    EXPECT_EQ(WavFile::lastError().message, "This WavFile is not writable");
    // Offsets are in frames. Whence 0 counts from the start, and whence 2 counts from the end: 3
    // frames − 1 = frame 2.
    EXPECT_EQ(wav->seek(2, 0), 0);
    EXPECT_EQ(wav->tell(), 2);
    EXPECT_EQ(wav->seek(-1, 2), 0);
    EXPECT_EQ(wav->tell(), 2);
    // 3 − 4 = −1 would be before the first frame, so the seek is refused and tell stays at 2.
    EXPECT_EQ(wav->seek(-4, 2), WavFile::ErrorInvalidArgument);
    EXPECT_EQ(WavFile::lastError().message, "Invalid seek");
    wav->close();
    // Closing a file opened for reading leaves its 68 bytes untouched.
    EXPECT_EQ(ReadAll(path).size(), 44u + 24u);
}

TEST_F(WavWriterTest, MalformedHeadersAreRefusedWithTheirFault) {
    // Builds only the 12-byte RIFF header, with caller-chosen ids and a declared size of 100.
    const auto header = [](const char* riff, const char* form) {
        std::vector<uint8_t> b;
        PutText(b, riff);
        PutU32(b, 100);
        PutText(b, form);
        return b;
    };
    // Appends a 16-byte fmt chunk in which only the format tag varies between cases.
    const auto fmt = [](std::vector<uint8_t> b, uint16_t tag) {
        PutText(b, "fmt ");
        PutU32(b, 16);
        const uint8_t body[16] = {static_cast<uint8_t>(tag),
                                  static_cast<uint8_t>(tag >> 8),
                                  2,
                                  0,
                                  0x44,
                                  0xAC,
                                  0,
                                  0,
                                  0x10,
                                  0xB1,
                                  0x02,
                                  0,
                                  4,
                                  0,
                                  16,
                                  0};
        b.insert(b.end(), body, body + 16);
        return b;
    };
    // A chunk size far beyond the file's end must be read as a premature end of file.
    std::vector<uint8_t> hugeChunk = header("RIFF", "WAVE");
    PutText(hugeChunk, "LIST");
    PutU32(hugeChunk, 0xFFFFFFF0u);
    // A data chunk that comes before any fmt chunk.
    std::vector<uint8_t> dataFirst = header("RIFF", "WAVE");
    PutText(dataFirst, "data");
    PutU32(dataFirst, 0);
    // A fmt chunk that declares 16 bytes but holds only one.
    std::vector<uint8_t> shortFmt = header("RIFF", "WAVE");
    PutText(shortFmt, "fmt ");
    PutU32(shortFmt, 16);
    shortFmt.push_back(1);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // Every case must set ErrorFormat with exactly this message. "no data chunk" has a valid fmt
    // chunk and then ends, and the unsupported tag is printed as eight hex digits.
    const std::vector<Case> cases = {
        {"empty", {}, "Unexpected EOF"},
        {"short riff", {'R', 'I', 'F'}, "Unexpected EOF"},
        {"not riff", header("RIFX", "WAVE"), "Not a RIFF file"},
        {"not wave", header("RIFF", "AVI "), "Not a WAVE file"},
        {"no data chunk", fmt(header("RIFF", "WAVE"), 1), "Unexpected EOF"},
        {"unsupported tag", fmt(header("RIFF", "WAVE"), 0x55), "Unsupported format tag: 0x00000055"},
        {"chunk past the end", hugeChunk, "Unexpected EOF"},
        {"data before fmt", dataFirst, "Missing fmt chunk"},
        {"short fmt body", shortFmt, "Unexpected EOF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file("bad.wav");
        // Every case reuses the same path, and WriteAll truncates it each time.
        WriteAll(path, c.bytes);
        // Cleared per case, so the message checked belongs to this open and not to the previous
        // case.
        WavFile::clearLastError();
        std::unique_ptr<WavFile> wav = WavFile::open(path, WavFile::ModeRead);
        EXPECT_EQ(WavFile::lastError().code, WavFile::ErrorFormat);
        EXPECT_EQ(WavFile::lastError().message, c.message);
        // open returns an object even when parsing fails, so close can be called on it.
        wav->close();
        EXPECT_EQ(ReadAll(path), c.bytes); // reading never changes the file
    }
}

TEST_F(WavWriterTest, OpenFailuresAreReported) {
    // Mode 0 is neither read, write nor append. open still returns an object, which reports not
    // open.
    std::unique_ptr<WavFile> wav = WavFile::open(file("x.wav"), 0);
    EXPECT_FALSE(wav->isOpen());
    EXPECT_EQ(WavFile::lastError().code, WavFile::ErrorInvalidArgument);
    EXPECT_EQ(WavFile::lastError().message, "Invalid mode");

    const std::string missing = file("no/such/folder.wav");
    wav = WavFile::open(missing, WavFile::ModeWrite);
    EXPECT_FALSE(wav->isOpen());
    EXPECT_EQ(WavFile::lastError().code, WavFile::ErrorOs);
    // rfind with position 0 tests for a prefix: the message must begin with the path and the errno
    // tag.
    EXPECT_EQ(WavFile::lastError().message.rfind("Error when opening " + missing + " [errno ", 0), 0u);
    // A file that failed to open refuses setters, writes and close.
    EXPECT_FALSE(wav->setNumChannels(2));
    EXPECT_EQ(wav->write("abcd", 1), 0u);
    EXPECT_FALSE(wav->close());
}

TEST_F(WavWriterTest, FullDeviceFailsAndDoesNotPoisonLaterFiles) {
    // Writes to /dev/full fail with "no space left", so the open succeeds while every write fails.
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    {
        std::unique_ptr<WavFile> wav = WavFile::open("/dev/full", WavFile::ModeWrite);
        ASSERT_TRUE(wav->isOpen());
        // The open itself already records ErrorOs, even though isOpen is true: writing the initial
        // header fails.
        EXPECT_EQ(WavFile::lastError().code, WavFile::ErrorOs);
        wav->setFormat(WavFile::FormatIeeeFloat);
        std::vector<float> frames(2 * 4096, 0.5f);
        // 4096 stereo frames; none of them are reported as written.
        EXPECT_EQ(wav->write(frames.data(), 4096), 0u);
        EXPECT_FALSE(wav->close());
        EXPECT_EQ(WavFile::lastError().code, WavFile::ErrorOs);
    }
    // The thread's error record still holds that failure; a new file writes regardless.
    const std::string path = file("after.wav");
    std::unique_ptr<WavFile> wav = newFloatFile(path);
    const float frames[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    EXPECT_EQ(wav->write(frames, 2), 2u);
    EXPECT_TRUE(wav->close());
    // Two stereo float frames: 2 × 2 × 4 = 16 data bytes.
    EXPECT_EQ(U32(ReadAll(path), 40), 16u);
}

TEST_F(WavWriterTest, OverwritingAfterASeekKeepsTheDataSize) {
    const std::string path = file("e.wav");
    std::unique_ptr<WavFile> wav = newFloatFile(path);
    std::vector<float> frames(20, 0.0f);
    // Ten zero frames make 80 bytes. The seek then moves to frame 2 and the write covers frames
    // 2–4, all inside the data, so the size stays at 80.
    ASSERT_EQ(wav->write(frames.data(), 10), 10u);
    ASSERT_EQ(wav->seek(2, 0), 0);
    const float ones[6] = {1, 1, 1, 1, 1, 1};
    ASSERT_EQ(wav->write(ones, 3), 3u);
    EXPECT_EQ(wav->getDataSize(), 80u);
    EXPECT_EQ(wav->tell(), 5);
    // Past the end it grows by what goes beyond.
    ASSERT_EQ(wav->seek(-1, 2), 0);
    ASSERT_EQ(wav->write(ones, 3), 3u);
    EXPECT_EQ(wav->getDataSize(), 96u);
    ASSERT_TRUE(wav->close());

    const std::vector<uint8_t> bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 44u + 96u);
    EXPECT_EQ(U32(bytes, 40), 96u);
    EXPECT_EQ(U32(bytes, 4), 36u + 96u);
    std::vector<float> data(24);
    std::memcpy(data.data(), bytes.data() + 44, 96);
    // Floats 4–9 are frames 2–4, and floats 18–23 are frames 9–11.
    const std::vector<float> expected = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(data, expected);
}

TEST_F(WavWriterTest, DataPastTheFourGigabyteLimitIsRefused) {
    const std::string path = file("f.wav");
    std::unique_ptr<WavFile> wav = newFloatFile(path);
    const float frames[2] = {0.5f, 0.5f};
    // The size check comes before any byte is read from the buffer.
    EXPECT_EQ(wav->write(frames, size_t{1} << 29), 0u);
    EXPECT_EQ(WavFile::lastError().code, WavFile::ErrorInvalidArgument);
    EXPECT_EQ(WavFile::lastError().message, "Data too large for a WAV file");
    // The seek past the end is accepted. One frame written there would end at byte 2^32, so it is
    // refused too and the size stays 0.
    ASSERT_EQ(wav->seek(int64_t{0x1FFFFFFF}, 0), 0);
    EXPECT_EQ(wav->write(frames, 1), 0u);
    EXPECT_EQ(wav->getDataSize(), 0u);
    // A refused request leaves the file as it was and writable.
    ASSERT_EQ(wav->seek(0, 0), 0);
    EXPECT_EQ(wav->write(frames, 1), 1u);
    EXPECT_TRUE(wav->close());
    // One 8-byte frame after the 44-byte header.
    EXPECT_EQ(ReadAll(path).size(), 52u);
}

TEST_F(WavWriterTest, AppendModeKeepsAnExistingFile) {
    const std::string path = file("g.wav");
    {
        std::unique_ptr<WavFile> wav = newFloatFile(path);
        const float frames[4] = {1, 2, 3, 4};
        ASSERT_EQ(wav->write(frames, 2), 2u);
        ASSERT_TRUE(wav->close());
    }
    const std::vector<uint8_t> before = ReadAll(path);
    {
        std::unique_ptr<WavFile> wav = WavFile::open(path, WavFile::ModeAppend);
        ASSERT_TRUE(wav->isOpen());
        // Append mode parses the existing header and reports its 16 data bytes.
        EXPECT_EQ(wav->getDataSize(), 16u);
        // Only a file that the append started anew takes data.
        const float frames[2] = {};
        EXPECT_EQ(wav->write(frames, 1), 0u);
        EXPECT_EQ(WavFile::lastError().code, WavFile::ErrorNotWritable);
        wav->close();
    }
    // The refused write leaves the file identical byte for byte.
    EXPECT_EQ(ReadAll(path), before);

    // A file that is not a WAVE file is started anew, and takes one write.
    const std::string other = file("h.wav");
    // Fourteen bytes that do not start with RIFF.
    WriteAll(other, {'j', 'u', 'n', 'k', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!'});
    WavFile::clearLastError();
    std::unique_ptr<WavFile> wav = WavFile::open(other, WavFile::ModeAppend);
    ASSERT_TRUE(wav->isOpen());
    // Starting the file anew is not an error.
    EXPECT_EQ(WavFile::lastError().code, WavFile::ErrorNone);
    ASSERT_TRUE(wav->setFormat(WavFile::FormatIeeeFloat));
    const float frames[4] = {1, 2, 3, 4};
    EXPECT_EQ(wav->write(frames, 2), 2u);
    EXPECT_EQ(wav->write(frames, 2), 0u);
    EXPECT_TRUE(wav->close());
    const std::vector<uint8_t> bytes = ReadAll(other);
    // Only the first write's two stereo frames, 16 bytes, reach the file.
    ASSERT_EQ(bytes.size(), 44u + 16u);
    EXPECT_EQ(U32(bytes, 40), 16u);
}

} // namespace

namespace {

// Non-finite inputs for the conversion tests below; NaN compares unequal to itself, so it is only
// used as an input.
constexpr float Inf = std::numeric_limits<float>::infinity();
const float NaN = std::numeric_limits<float>::quiet_NaN();

// Float samples become integers in two places: the MP3 export's 16-bit samples and sound files saved at
// 8, 16 or 24 bits. Full scale, just inside it, beyond it, and values that are not numbers at all
// (converting those to an integer would be undefined behaviour).
TEST(SampleConversionTest, ExportShortSamplesScaleClampAndTruncate) {
    struct Case {
        float value;
        int16_t expected;
    };
    // Values are scaled by 32767 and truncated toward zero: 0.5 gives 16383.5, then 16383, and
    // 0.99999 gives 32766.67, then 32766. Overflow clamps asymmetrically: 2.0 and +Inf give 32767,
    // while -2.0 and -Inf give -32768. -1.00004 × 32767 = -32768.3 truncates to -32768, whereas
    // -1.00002 only reaches -32767.
    const Case cases[] =
        {
            {1.0f, 32767},       {-1.0f, -32767},     {0.99999f, 32766}, {-0.99999f, -32766}, {2.0f, 32767},
            {-2.0f, -32768},     {1.0001f, 32767},    {0.5f, 16383},     {-0.5f, -16383},     {1e-9f, 0},
            {-1e-9f, 0},         {0.0f, 0},           {Inf, 32767},      {-Inf, -32768},      {NaN, 0},
            {-1.00002f, -32767}, {-1.00004f, -32768}, // truncation toward zero, then the floor
        };
    for (const Case& c : cases) {
        EXPECT_EQ(Qvk::AudioExporter::ToShortSample(c.value), c.expected) << c.value;
    }
}

TEST(SampleConversionTest, SavedIntegerSamplesClampToFullScale) {
    const std::vector<float> values = {1.0f, -1.0f, 0.99999f, 1.5f, -1.5f, 0.5f, Inf, -Inf, NaN, 0.0f};
    struct Case {
        int bits;
        std::vector<int32_t> expected; // signed sample values (8 bits: the unsigned byte)
    };
    // Unlike ToShortSample, negative overflow stops at -32767 (and -8388607 for 24 bits). The
    // 8-bit bytes fit (v + 1) / 2 × 255 truncated: 0.5 gives 191.25, then 191, and 0 and NaN give
    // 127.
    const Case cases[] = {
        {16, {32767, -32767, 32766, 32767, -32767, 16383, 32767, -32767, 0, 0}},
        {24, {8388607, -8388607, 8388523, 8388607, -8388607, 4194303, 8388607, -8388607, 0, 0}},
        {8, {255, 0, 254, 255, 0, 191, 255, 0, 127, 127}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        Qvk::SampleFileCodec codec;
        codec.setLogErrors(false);
        // One channel of 10 samples, sized before samples()[0] is filled.
        codec.setBufferSize(1, static_cast<int>(values.size()));
        codec.samples()[0] = values;
        codec.setBitDepth(c.bits);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(codec.encode(bytes));
        const size_t width = static_cast<size_t>(c.bits) / 8;
        // ASSERT_GE, so bytes after the sample data do not fail the test.
        ASSERT_GE(bytes.size(), 44 + width * values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            const uint8_t* const p = bytes.data() + 44 + width * i;
            int32_t sample = 0;
            if (c.bits == 8) {
                sample = p[0];
            } else if (c.bits == 16) {
                // The int16_t cast restores the sign of the little-endian pair.
                sample = static_cast<int16_t>(p[0] | (p[1] << 8));
            } else {
                const uint32_t raw = p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16);
                // Shifting the 24-bit value up by 8 and arithmetically back down spreads bit 23 as
                // the sign: raw 0x800001 gives -8388607.
                sample = static_cast<int32_t>(raw << 8) >> 8;
            }
            EXPECT_EQ(sample, c.expected[i]) << "value " << values[i];
        }
    }
}

// The float WAV the export writes is the render bit for bit: the writer converts nothing, not even
// values beyond full scale or not numbers.
TEST_F(WavWriterTest, FloatFramesAreWrittenBitForBit) {
    const std::string path = file("float.wav");
    std::unique_ptr<Qvk::WavFile> wav = Qvk::WavFile::open(path, Qvk::WavFile::ModeWrite);
    ASSERT_TRUE(wav->isOpen());
    ASSERT_TRUE(wav->setFormat(Qvk::WavFile::FormatIeeeFloat));
    ASSERT_TRUE(wav->setNumChannels(2));
    const float frames[] = {1.0f, -1.0f, 1.5f, -2.0f, Inf, -Inf, NaN, 0.99999f};
    // Four stereo frames use all eight floats, including the out-of-range and non-finite ones.
    ASSERT_EQ(wav->write(frames, 4), 4u);
    ASSERT_TRUE(wav->close());
    const std::vector<uint8_t> bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 44u + sizeof(frames));
    // memcmp rather than float comparison, because NaN never compares equal to itself.
    EXPECT_EQ(std::memcmp(bytes.data() + 44, frames, sizeof(frames)), 0);
}

} // namespace
