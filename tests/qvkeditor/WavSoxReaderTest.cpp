// Files written by sox, a reader the codec did not write itself, decode to the values put in.
#include "qvkeditor/audio/SampleFileCodec.h"
#include "qvkeditor/audio/Wave.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// 8-bit source values; every depth sox widens them to holds them exactly, so each decodes to v / 128.
const std::vector<int8_t> GLeft = {-128, -64, -1, 0, 1, 37, 64, 127};

// Each test gets sox, or is skipped without it, and a temporary folder holding the 8-bit signed
// source as raw mono and stereo files; make converts one of them with sox into the format under
// test.
class SoxFixture : public testing::Test {
protected:
    void SetUp() override {
        m_sox = TestSupport::FindTool("sox");
        if (m_sox.empty()) {
            // GTEST_SKIP in SetUp skips the test body as well.
            GTEST_SKIP() << "sox is not installed";
        }
        for (const int channels : {1, 2}) {
            std::FILE* const raw = std::fopen(rawPath(channels).c_str(), "wb");
            ASSERT_NE(raw, nullptr);
            // Stereo frames interleave left GLeft[s] with right GLeft[size - 1 - s], the list
            // reversed, so swapped channels show: frame 0 is -128 left and 127 right.
            for (size_t s = 0; s < GLeft.size(); ++s) {
                // The cast writes each value's two's complement byte, for example -64 as 0xC0.
                std::fputc(static_cast<uint8_t>(GLeft[s]), raw);
                if (channels == 2) {
                    std::fputc(static_cast<uint8_t>(GLeft[GLeft.size() - 1 - s]), raw);
                }
            }
            std::fclose(raw);
        }
    }
    // One raw file per channel count, so the mono and stereo sources never overwrite each other.
    std::string rawPath(int channels) const { return m_dir + "/source" + std::to_string(channels) + ".raw"; }

    // Converts the source with sox; `output` holds the output format options and `name` the file name.
    std::string make(int channels, int rate, const std::string& output, const std::string& name) const {
        const std::string path = m_dir + "/" + name;
        // Describes the headerless source to sox: raw type, rate, signed 8-bit encoding and
        // channel count; -D turns dithering off so the widening keeps the values exact.
        std::vector<std::string> argv = {m_sox,
                                         "-D",
                                         "-t",
                                         "raw",
                                         "-r",
                                         std::to_string(rate),
                                         "-e",
                                         "signed",
                                         "-b",
                                         "8",
                                         "-c",
                                         std::to_string(channels),
                                         rawPath(channels)};
        // The options are split on whitespace, and each word becomes its own argument ahead of the
        // output path.
        std::istringstream options(output);
        for (std::string option; options >> option;) {
            argv.push_back(option);
        }
        argv.push_back(path);
        // A failed conversion is reported here, but the path is still returned, so the load that
        // follows fails too.
        EXPECT_EQ(TestSupport::RunTool(argv), 0) << "sox " << output << " " << name;
        return path;
    }

    // m_temp is declared before m_dir, so it is constructed first and m_dir's initializer can read
    // its path.
    TestSupport::TempDir m_temp;
    const std::string m_dir = m_temp.path().string();
    std::string m_sox;
};

TEST_F(SoxFixture, EveryDepthAndEncodingDecodesToTheSourceValues) {
    struct Case {
        const char* options;
        const char* extension;
        int bits;
        Qvk::SampleFileCodec::FileFormat format;
    };
    using Format = Qvk::SampleFileCodec::FileFormat;
    // aifc files report the Aiff format; the unsigned 8-bit WAV must still decode to the signed
    // source, e.g. -64 to -0.5 and 127 to 0.9921875.
    const Case cases[] = {
        {"-e unsigned -b 8", "wav", 8, Format::Wave},          {"-e signed -b 16", "wav", 16, Format::Wave},
        {"-e signed -b 24", "wav", 24, Format::Wave},          {"-e signed -b 32", "wav", 32, Format::Wave},
        {"-e floating-point -b 32", "wav", 32, Format::Wave},  {"-e signed -b 8", "aiff", 8, Format::Aiff},
        {"-e signed -b 16", "aiff", 16, Format::Aiff},         {"-e signed -b 24", "aiff", 24, Format::Aiff},
        {"-e signed -b 32", "aiff", 32, Format::Aiff},         {"-e signed -b 16", "aifc", 16, Format::Aiff},
        {"-e floating-point -b 32", "aifc", 32, Format::Aiff},
    };
    // Numbers every output file so no two conversions share a name.
    int index = 0;
    for (const Case& c : cases) {
        for (const int channels : {1, 2}) {
            const std::string label = std::string(c.options) + " ." + c.extension + " x" + std::to_string(channels);
            const std::string path = make(channels, 44100, std::string(c.options) + " -t " + c.extension,
                                          "f" + std::to_string(index++) + "." + c.extension);
            Qvk::SampleFileCodec codec;
            ASSERT_TRUE(codec.load(Orv::U8String(path.c_str()))) << label;
            EXPECT_EQ(codec.getFileFormat(), c.format) << label;
            EXPECT_EQ(codec.getBitDepth(), c.bits) << label;
            EXPECT_EQ(codec.getSampleRate(), 44100u) << label;
            ASSERT_EQ(codec.getChannelCount(), channels) << label;
            ASSERT_EQ(codec.getSamplesPerChannel(), static_cast<int>(GLeft.size())) << label;
            for (size_t s = 0; s < GLeft.size(); ++s) {
                // samples() is indexed by channel, then by sample.
                EXPECT_FLOAT_EQ(codec.samples()[0][s], GLeft[s] / 128.0f) << label << " sample " << s;
                if (channels == 2) {
                    EXPECT_FLOAT_EQ(codec.samples()[1][s], GLeft[GLeft.size() - 1 - s] / 128.0f)
                        << label << " right sample " << s;
                }
            }
        }
    }
}

TEST_F(SoxFixture, AiffRatesFromTheTableAreReadAndOthersRefused) {
    // Each of these rates must come back unchanged from the AIFF header.
    for (const int rate : {8000, 11025, 22050, 48000, 96000, 192000}) {
        const std::string path = make(1, rate, "-b 16 -t aiff", "r" + std::to_string(rate) + ".aiff");
        Qvk::SampleFileCodec codec;
        ASSERT_TRUE(codec.load(Orv::U8String(path.c_str()))) << rate;
        EXPECT_EQ(codec.getSampleRate(), static_cast<uint32_t>(rate));
    }
    struct Refusal {
        const char* options;
        const char* name;
        int channels;
        int rate;
        const char* message;
    };
    // Each refusal gives the sox options, the file name, the source channel count, the rate and
    // the message the codec must log; -c 3 on the output side turns the mono source into three
    // channels.
    const Refusal refusals[] = {
        {"-b 16 -t aiff", "odd.aiff", 1, 12000, "ERROR: this AIFF file has an unsupported sample rate\n"},
        {"-b 16 -c 3 -t aiff", "three.aiff", 1, 44100,
         "ERROR: this AIFF file seems to be neither mono nor stereo (perhaps multi-track, or corrupted?)\n"},
        {"-e u-law -t wav", "ulaw.wav", 1, 8000,
         "ERROR: this .WAV file is encoded in a format that this library does not support at present\n"},
    };
    for (const Refusal& r : refusals) {
        const std::string path = make(r.channels, r.rate, r.options, r.name);
        Qvk::SampleFileCodec codec;
        // The codec logs its refusal to standard output, which is captured so the line can be
        // checked.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(codec.load(Orv::U8String(path.c_str()))) << r.name;
        // One line of the toolkit's log: "[time]Error: " and the message.
        const std::string printed = testing::internal::GetCapturedStdout();
        const std::string line = std::string("]Error: ") + r.message;
        // rfind returning 0 means the only '[' is the first character, so exactly one log prefix
        // was printed.
        EXPECT_EQ(printed.rfind('['), 0u) << r.name << ": " << printed;
        // The output must end with "]Error: " and the expected message, newline included.
        EXPECT_TRUE(printed.size() >= line.size() &&
                    printed.compare(printed.size() - line.size(), line.size(), line) == 0)
            << r.name << ": " << printed;
    }
    // A 3-channel WAV is fine.
    const std::string three = make(1, 44100, "-b 16 -c 3 -t wav", "three.wav");
    // Loaded through Qvk::Wave rather than SampleFileCodec, which must report all three channels.
    Qvk::Wave wave;
    ASSERT_TRUE(wave.load(Orv::U8String(three.c_str())));
    EXPECT_EQ(wave.getChannelCount(), 3);
}

} // namespace
