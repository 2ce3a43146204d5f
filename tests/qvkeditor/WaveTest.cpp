#include "qvkeditor/audio/Wave.h"
#include "qvkeditor/audio/SampleFileCodec.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Qvk::SampleFileCodec;
using Qvk::Wave;

// Only the low 16 bits of `v` are written, lowest byte first.
void Le16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Low half first, so the whole value comes out little-endian.
void Le32(Bytes& b, uint32_t v) {
    Le16(b, v & 0xFFFF);
    Le16(b, v >> 16);
}
// High byte first, the order AIFF uses.
void Be16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}
void Be32(Bytes& b, uint32_t v) {
    Be16(b, v >> 16);
    Be16(b, v & 0xFFFF);
}
void Id(Bytes& b, const char* id) {
    b.insert(b.end(), id, id + 4);
}

// The defaults describe 16-bit stereo PCM (tag 1) at 44100 Hz. blockAlignDelta and dataSizeDelta
// shift the stored block align and data size away from their true values without changing the data
// bytes.
struct WavFixture {
    uint16_t tag = 1;
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    int blockAlignDelta = 0;
    Bytes data;
    int dataSizeDelta = 0;
};

// Writes the 44-byte canonical header with the byte rate and block align derived from the fields;
// for example, stereo 16-bit at 44100 gives 176400 and 4.
Bytes MakeWav(const WavFixture& fixture) {
    Bytes b;
    Id(b, "RIFF");
    Le32(b, static_cast<uint32_t>(36 + fixture.data.size()));
    Id(b, "WAVE");
    Id(b, "fmt ");
    Le32(b, 16);
    Le16(b, fixture.tag);
    Le16(b, fixture.channels);
    Le32(b, fixture.rate);
    Le32(b, fixture.rate * fixture.channels * fixture.bits / 8);
    Le16(b, static_cast<uint32_t>(fixture.channels * fixture.bits / 8 + fixture.blockAlignDelta));
    Le16(b, fixture.bits);
    Id(b, "data");
    // Goes through int so that a delta is added to the real size; 4 bytes with a delta of 4000
    // claim 4004.
    Le32(b, static_cast<uint32_t>(static_cast<int>(fixture.data.size()) + fixture.dataSizeDelta));
    b.insert(b.end(), fixture.data.begin(), fixture.data.end());
    return b;
}

// Mono 8-bit at 44100 Hz by default; `form` replaces the AIFF id to test rejection.
struct AiffSpec {
    const char* form = "AIFF";
    uint16_t channels = 1;
    uint16_t bits = 8;
    uint32_t rate = 44100;
    Bytes data;
};

Bytes MakeAiff(const AiffSpec& fixture) {
    // Frames = data bytes / (channels × bytes per sample); for example, 4 mono 8-bit bytes give 4
    // frames.
    const uint32_t frames = static_cast<uint32_t>(fixture.data.size() / (fixture.channels * (fixture.bits / 8)));
    Bytes b;
    Id(b, "FORM");
    Be32(b, 0);
    Id(b, fixture.form);
    Id(b, "COMM");
    // The COMM body is 18 bytes: channels 2, frames 4, bits 2 and the 10-byte rate.
    Be32(b, 18);
    Be16(b, fixture.channels);
    Be32(b, frames);
    Be16(b, fixture.bits);
    // 80-bit extended rate: exponent then a 64-bit mantissa with the integer bit.
    int exponent = 31;
    // Finds the highest set bit of the rate; 44100 gives bit 15, stored as 16383 + 15. A rate of 0
    // leaves the exponent at 0.
    while (exponent > 0 && (fixture.rate & (1u << exponent)) == 0) {
        --exponent;
    }
    Be16(b, static_cast<uint32_t>(16383 + exponent));
    // Shifting by 63 − exponent puts that top bit in bit 63, which is the explicit integer bit:
    // 44100 is shifted by 48.
    const uint64_t mantissa = static_cast<uint64_t>(fixture.rate) << (63 - exponent);
    Be32(b, static_cast<uint32_t>(mantissa >> 32));
    Be32(b, static_cast<uint32_t>(mantissa));
    Id(b, "SSND");
    // The SSND size covers the two zero 4-byte fields, offset and block size, that precede the
    // samples.
    Be32(b, static_cast<uint32_t>(fixture.data.size() + 8));
    Be32(b, 0);
    Be32(b, 0);
    b.insert(b.end(), fixture.data.begin(), fixture.data.end());
    return b;
}

// Logging off, so passing decodes print nothing.
SampleFileCodec Quiet() {
    SampleFileCodec codec;
    codec.setLogErrors(false);
    return codec;
}

TEST(WaveTest, DecodesPcmSamplesOfEveryDepth) {
    SampleFileCodec codec = Quiet();
    WavFixture stereo16;
    // -32768 decodes to -1.0 and 32767 to 32767/32768 ≈ 0.999969, so the divisor is 32768.
    Le16(stereo16.data, 0x8000);
    Le16(stereo16.data, 0x7FFF);
    // Two temporaries with the same bytes supply data() and size(); both live until the end of the
    // statement.
    ASSERT_TRUE(codec.decode(MakeWav(stereo16).data(), MakeWav(stereo16).size()));
    EXPECT_EQ(codec.getFileFormat(), SampleFileCodec::FileFormat::Wave);
    ASSERT_EQ(codec.getChannelCount(), 2);
    EXPECT_FLOAT_EQ(codec.samples()[0][0], -1.0f);
    EXPECT_NEAR(codec.samples()[1][0], 0.999969f, 1e-6);

    WavFixture mono8;
    mono8.channels = 1;
    mono8.bits = 8;
    // WAV 8-bit samples are unsigned: 128 is silence and 0 is -1.0.
    mono8.data = {128, 0, 255};
    const Bytes wav8 = MakeWav(mono8);
    ASSERT_TRUE(codec.decode(wav8.data(), wav8.size()));
    EXPECT_FLOAT_EQ(codec.samples()[0][0], 0.0f);
    EXPECT_FLOAT_EQ(codec.samples()[0][1], -1.0f);

    WavFixture mono24;
    mono24.channels = 1;
    mono24.bits = 24;
    // Little-endian 24-bit values 0x800000 (-8388608 → -1.0) and 0x7FFFFF (just under 1.0).
    mono24.data = {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F};
    const Bytes wav24 = MakeWav(mono24);
    ASSERT_TRUE(codec.decode(wav24.data(), wav24.size()));
    EXPECT_FLOAT_EQ(codec.samples()[0][0], -1.0f);
    EXPECT_NEAR(codec.samples()[0][1], 1.0f, 1e-6);

    WavFixture float32;
    float32.channels = 1;
    float32.bits = 32;
    float32.tag = 3;
    const float half = 0.5f;
    uint32_t bits = 0;
    // The float's bit pattern is copied so it can be written through Le32 unchanged.
    std::memcpy(&bits, &half, 4);
    Le32(float32.data, bits);
    const Bytes wavFloat = MakeWav(float32);
    ASSERT_TRUE(codec.decode(wavFloat.data(), wavFloat.size()));
    EXPECT_FLOAT_EQ(codec.samples()[0][0], 0.5f);

    AiffSpec aiff8;
    // AIFF 8-bit samples are signed, unlike WAV: 0 is silence and 0x80 is -1.0.
    aiff8.data = {0, 0x80};
    const Bytes aiff = MakeAiff(aiff8);
    ASSERT_TRUE(codec.decode(aiff.data(), aiff.size()));
    EXPECT_EQ(codec.getFileFormat(), SampleFileCodec::FileFormat::Aiff);
    EXPECT_FLOAT_EQ(codec.samples()[0][0], 0.0f);
    EXPECT_FLOAT_EQ(codec.samples()[0][1], -1.0f);
    EXPECT_EQ(codec.getSampleRate(), 44100u);
}

TEST(WaveTest, RejectsMalformedFilesWithTheirMessage) {
    WavFixture badAlign;
    // A block align one byte larger than channels × bytes per sample.
    badAlign.blockAlignDelta = 1;
    Le32(badAlign.data, 0);
    WavFixture badDepth;
    badDepth.bits = 12;
    badDepth.channels = 1;
    WavFixture badTag;
    badTag.tag = 2;
    WavFixture noChannels;
    noChannels.channels = 0;
    WavFixture tooLong;
    Le32(tooLong.data, 0);
    // A data size of 4004 with only 4 bytes present.
    tooLong.dataSizeDelta = 4000; // claims more samples than the file holds
    WavFixture huge;
    // A data size near 2^31 must be refused, not wrapped into something that looks valid.
    huge.dataSizeDelta = 0x7FFFFFF0;
    AiffSpec oddRate;
    oddRate.rate = 12000;
    oddRate.data = {1};
    AiffSpec threeChannels;
    threeChannels.channels = 3;
    threeChannels.data = {1, 2, 3};
    AiffSpec badForm;
    badForm.form = "AIFX";
    badForm.data = {1};
    // Four 8-bit frames, with the last two data bytes cut off.
    Bytes truncatedAiff = MakeAiff(AiffSpec{"AIFF", 1, 8, 44100, {1, 2, 3, 4}});
    truncatedAiff.resize(truncatedAiff.size() - 2);

    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    };
    const Case cases[] = {
        {"inconsistent block align", MakeWav(badAlign),
         "ERROR: the header data in this WAV file seems to be inconsistent"},
        {"12-bit", MakeWav(badDepth), "ERROR: this file has a bit depth that is not 8, 16, 24 or 32 bits"},
        {"ADPCM", MakeWav(badTag),
         "ERROR: this .WAV file is encoded in a format that this library does not support at present"},
        {"no channels", MakeWav(noChannels),
         "ERROR: this WAV file seems to be an invalid number of channels (or corrupted?)"},
        {"data past the end", MakeWav(tooLong),
         "ERROR: read file error as the metadata indicates more samples than there are in the file data"},
        {"huge data size", MakeWav(huge),
         "ERROR: read file error as the metadata indicates more samples than there are in the file data"},
        {"12000 Hz AIFF", MakeAiff(oddRate), "ERROR: this AIFF file has an unsupported sample rate"},
        {"3-channel AIFF", MakeAiff(threeChannels),
         "ERROR: this AIFF file seems to be neither mono nor stereo (perhaps multi-track, or corrupted?)"},
        {"bad AIFF form", MakeAiff(badForm), "ERROR: this doesn't seem to be a valid AIFF file"},
        {"truncated AIFF", truncatedAiff, "ERROR: the metadatafor this file doesn't seem right"},
        {"RIFF without WAVE", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0},
         "ERROR: this doesn't seem to be a valid .WAV file"},
        {"unknown type", Bytes{'O', 'g', 'g', 'S'}, "Audio File Type: Error"},
        {"empty", Bytes{}, "Audio File Type: Error"},
    };
    for (const Case& c : cases) {
        // A default codec, with logging on, so that the message reaches stdout.
        SampleFileCodec codec;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(codec.decode(c.bytes.data(), c.bytes.size())) << c.name;
        const std::string printed = testing::internal::GetCapturedStdout();
        // One line of the toolkit's log ("[time]Error: message"), nothing printed beside it.
        const std::string line = "]Error: " + std::string(c.message) + "\n";
        // The only '[' is at position 0, so exactly one log entry was printed.
        EXPECT_EQ(printed.rfind('['), 0u) << c.name << ": " << printed;
        // The output must end with "]Error: ", the message and a newline.
        EXPECT_TRUE(printed.size() >= line.size() &&
                    printed.compare(printed.size() - line.size(), line.size(), line) == 0)
            << c.name << ": " << printed;
    }
}

TEST(WaveTest, ThreeChannelWavLoads) {
    WavFixture three;
    three.channels = 3;
    Le16(three.data, 1);
    Le16(three.data, 2);
    Le16(three.data, 3);
    SampleFileCodec codec = Quiet();
    const Bytes bytes = MakeWav(three);
    ASSERT_TRUE(codec.decode(bytes.data(), bytes.size()));
    // Three channels are accepted in WAV, while the AIFF case above refuses them.
    EXPECT_EQ(codec.getChannelCount(), 3);
}

TEST(WaveTest, EncodesClampedSixteenAndTwentyFourBit) {
    SampleFileCodec codec = Quiet();
    // No bit depth has been set before this encode, and 3 samples give 6 data bytes, so it
    // defaults to 16 bits.
    codec.setBufferSize(1, 3);
    codec.samples()[0] = {1.5f, -0.5f, -1.5f};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(codec.encode(bytes));
    ASSERT_EQ(bytes.size(), 44u + 6u);
    // 1.5 clamps to 32767, -0.5 × 32767 truncates to -16383, and -1.5 clamps to -32767.
    EXPECT_EQ(bytes[44] | (bytes[45] << 8), 32767);
    EXPECT_EQ(static_cast<int16_t>(bytes[46] | (bytes[47] << 8)), -16383);
    EXPECT_EQ(static_cast<int16_t>(bytes[48] | (bytes[49] << 8)), -32767);

    // 1.5 must not wrap round to a negative sample.
    codec.setBitDepth(24);
    // The same vector is reused; the encode replaces its contents.
    ASSERT_TRUE(codec.encode(bytes));
    const auto sample24 = [&bytes](size_t i) {
        const size_t at = 44 + 3 * i;
        const uint32_t raw = bytes[at] | (bytes[at + 1] << 8) | (static_cast<uint32_t>(bytes[at + 2]) << 16);
        return static_cast<int32_t>(raw << 8) >> 8;
    };
    EXPECT_EQ(sample24(0), 8388607);
    EXPECT_EQ(sample24(1), -4194303);
    EXPECT_EQ(sample24(2), -8388607);

    // 20 bits is not a supported depth, so the encode fails.
    codec.setBitDepth(20);
    EXPECT_FALSE(codec.encode(bytes));
}

TEST(WaveTest, ChunkWalkSkipsPadBytesAndSurvivesHostileSizes) {
    WavFixture plain;
    plain.channels = 1;
    // 0x4000 is 16384, which decodes to 16384/32768 = 0.5.
    Le16(plain.data, 0x4000);
    const Bytes base = MakeWav(plain);

    // An odd-sized chunk before "fmt " is followed by its pad byte.
    Bytes padded(base.begin(), base.begin() + 12);
    Id(padded, "LIST");
    Le32(padded, 3);
    padded.insert(padded.end(), {'a', 'b', 'c', 0});
    padded.insert(padded.end(), base.begin() + 12, base.end());
    SampleFileCodec codec = Quiet();
    ASSERT_TRUE(codec.decode(padded.data(), padded.size()));
    EXPECT_FLOAT_EQ(codec.samples()[0][0], 0.5f);

    // Chunk sizes that would wrap a 32-bit walk, or point far past the end, end the walk cleanly.
    for (const uint32_t size : {0xFFFFFFF8u, 0xFFFFFFFFu, 0x7FFFFFFFu}) {
        Bytes hostile(base.begin(), base.begin() + 12);
        Id(hostile, "JUNK");
        Le32(hostile, size);
        hostile.insert(hostile.end(), base.begin() + 12, base.end());
        SampleFileCodec quiet = Quiet();
        EXPECT_FALSE(quiet.decode(hostile.data(), hostile.size())) << size;
    }

    // A header cut after 4 bytes of a chunk is not read as a chunk.
    Bytes tail = {'d', 'a', 't', 'a'};
    // The first 36 bytes end after the fmt chunk; only the data id follows, with no size.
    Bytes shortHeader(base.begin(), base.begin() + 36);
    shortHeader.insert(shortHeader.end(), tail.begin(), tail.end());
    SampleFileCodec quiet = Quiet();
    EXPECT_FALSE(quiet.decode(shortHeader.data(), shortHeader.size()));

    // An AIFF with an odd chunk before COMM.
    AiffSpec aiff8;
    // Signed 8-bit 0x40 is 64/128 = 0.5.
    aiff8.data = {0x40};
    const Bytes aiffBase = MakeAiff(aiff8);
    Bytes aiffPadded(aiffBase.begin(), aiffBase.begin() + 12);
    // A one-byte chunk followed by its pad byte.
    Id(aiffPadded, "NAME");
    Be32(aiffPadded, 1);
    aiffPadded.insert(aiffPadded.end(), {'x', 0});
    aiffPadded.insert(aiffPadded.end(), aiffBase.begin() + 12, aiffBase.end());
    ASSERT_TRUE(codec.decode(aiffPadded.data(), aiffPadded.size()));
    EXPECT_FLOAT_EQ(codec.samples()[0][0], 0.5f);
}

TEST(WaveTest, WriteThenLoadKeepsTheSound) {
    Wave wave;
    EXPECT_EQ(wave.getChannelCount(), 2);
    EXPECT_EQ(wave.getSampleRate(), 44100u);
    // A new Wave has 2 channels at 44100 Hz and a length of 0.
    EXPECT_EQ(wave.getLength(), 0.0);
    Orv::SArray<float> left;
    Orv::SArray<float> right;
    for (int i = 0; i < 441; ++i) {
        left.append(static_cast<float>(i) / 1000.0f);
        right.append(-static_cast<float>(i) / 1000.0f);
    }
    // getData holds one array per channel; appending two arrays makes a stereo wave.
    wave.getData().append(left);
    wave.getData().append(right);

    char path[] = "/tmp/qvk-wave-XXXXXX.wav";
    // The suffix length of 4 keeps ".wav" after the random part; the descriptor is closed and the
    // file is then written by path.
    const int fd = mkstemps(path, 4);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(wave.write(Orv::U8String(path)));
    Wave loaded;
    ASSERT_TRUE(loaded.load(Orv::U8String(path)));
    std::remove(path);
    ASSERT_EQ(loaded.getData().size(), 2);
    EXPECT_EQ(loaded.getData()[0].size(), 441);
    // 441 samples at 44100 Hz last 0.01 s.
    EXPECT_DOUBLE_EQ(loaded.getLength(), 0.01);
    // The tolerance is one step of a 16-bit sample.
    EXPECT_NEAR(loaded.getData()[0][440], 0.44f, 1.0 / 32767);
    EXPECT_NEAR(loaded.getData()[1][440], -0.44f, 1.0 / 32767);

    Wave missing;
    EXPECT_FALSE(missing.load(Orv::U8String("/nonexistent/qvk/click.wav")));
    // A failed load leaves no channels behind.
    EXPECT_TRUE(missing.getData().empty());
}

TEST(WaveTest, LinearSampleInterpolatesBetweenNeighboursAndIsSilentPastTheEnd) {
    // One second at 44100 Hz whose sample i is i / 44100.
    Wave wave;
    Orv::SArray<float> samples;
    for (int i = 0; i < 44100; ++i) {
        samples.append(static_cast<float>(i) / 44100.0f);
    }
    wave.getData().append(samples);

    struct Case {
        double seconds;
        float expected;
    };
    // The time × 44100 gives a fractional index, and the result is a weighted mix of the two
    // neighbours. At 44099.5 the upper neighbour, 44100, does not exist, so the result is silence
    // rather than the last sample.
    const Case cases[] = {
        {0.0, 0.0f},
        {0.5, 22050.0f / 44100.0f},               // exactly sample 22050
        {10.25 / 44100.0, 10.25f / 44100.0f},     // a quarter of the way from 10 to 11
        {10.5 / 44100.0, 10.5f / 44100.0f},       // halfway: the mean
        {44099.0 / 44100.0, 44099.0f / 44100.0f}, // the last sample
        {44099.5 / 44100.0, 0.0f},                // its upper neighbour is past the end
        {1.0, 0.0f},
        {2.0, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(wave.linearSample(0, c.seconds), c.expected, 1e-6) << c.seconds;
    }
    // A channel the wave lacks and a time before the start are silent.
    EXPECT_EQ(wave.linearSample(1, 0.5), 0.0f);
    EXPECT_EQ(wave.linearSample(0, -0.5), 0.0f);
}

} // namespace

namespace {

TEST(WaveTest, ShippedMetronomeClickLoads) {
    Wave click;
    ASSERT_TRUE(
        click.load(Orv::U8String((std::string(QVK_TEST_DATA_DIR) + "/../../resources/sound_metronome.wav").c_str())));
    EXPECT_EQ(click.getChannelCount(), 2);
    EXPECT_EQ(click.getSampleRate(), 44100u);
    // About 0.03 s, roughly 1323 frames at 44100 Hz.
    EXPECT_NEAR(click.getLength(), 0.03, 0.001);
    float peak = 0.0f;
    for (int i = 0; i < 200; ++i) {
        // Channel 1 is the second channel; its first 200 samples must rise above 0.2, so it is not
        // silent.
        peak = std::max(peak, std::fabs(click.linearSample(1, i / 44100.0)));
    }
    EXPECT_GT(peak, 0.2f);
}

} // namespace
