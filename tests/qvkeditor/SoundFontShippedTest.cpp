// The sound fonts shipped beside the program (written by scripts/make-soundfonts.py): this engine and
// fluidsynth both load and play them.
#include "SF2TestBank.h"

#include "qvkeditor/synth/SoundFont.h"
#include "qvkeditor/synth/sf2/SF2Synth.h"
#include "tests/support/TestData.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace SF2Test;

// Folder of the shipped fonts, found from the test data folder. It ends in a slash so a file name
// can be appended directly.
const std::string ShippedFolder = std::string(QVK_TEST_DATA_DIR) + "/../../resources/soundfonts/";

// Pairs a shipped file with the name its single preset must carry.
struct Shipped {
    const char* file;
    const char* preset;
};
// Both tests below go through this list, so a font added here is checked by both engines.
const Shipped ShippedFonts[] = {{"MusicBox.sf2", "Music Box"}, {"DefaultPiano.sf2", "Piano"}};

// The 16-bit PCM samples of a WAV file's data chunk (all channels interleaved); empty when it has none.
std::vector<float> ReadWav16(const std::string& path) {
    // A file that cannot be opened reads as no bytes and falls through to the empty result below.
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples;
    // Reads a little-endian 32-bit value. Callers must leave four bytes after the offset.
    const auto le32 = [&](size_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    // Needs at least the 12-byte RIFF header. The form type in bytes 8 to 11 is not looked at.
    if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF") {
        return samples;
    }
    // Walks the chunks after the header: each has an 8-byte head (4-byte id, 4-byte size), and the
    // walk stops when fewer than 8 bytes remain.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4);
        const size_t size = le32(at + 4);
        if (id == "data") {
            // The end is clamped to the file, so a chunk whose size runs past the end yields what
            // is there. `i + 1 <` keeps whole 2-byte samples only and drops an odd last byte.
            for (size_t i = at + 8; i + 1 < std::min(bytes.size(), at + 8 + size); i += 2) {
                // Signed 16-bit to float: -32768 gives -1.0, 32767 about 0.99997.
                samples.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)) / 32768.0f);
            }
            break;
        }
        // RIFF chunks are padded to an even length: a 5-byte chunk moves the walk 8 + 5 + 1 = 14
        // bytes on.
        at += 8 + size + (size & 1);
    }
    return samples;
}

TEST(SoundFontShipped, TheEngineLoadsAndPlaysEachAtItsPitch) {
    for (const Shipped& shipped : ShippedFonts) {
        SCOPED_TRACE(shipped.file);
        const std::string path = ShippedFolder + shipped.file;
        ASSERT_TRUE(std::filesystem::exists(path));
        // Each shipped font stays under 400 KiB.
        EXPECT_LT(std::filesystem::file_size(path), 400u * 1024u);
        Qvk::SoundFont font;
        ASSERT_TRUE(font.load(Orv::U8String(path.c_str())));
        ASSERT_EQ(font.getPresets().size(), 1);
        EXPECT_EQ(font.getPresets()[0].getName(), Orv::U8String(shipped.preset));
        EXPECT_FALSE(font.getInfo().bankName.empty());

        // Three keys a fifth and an octave apart, each played on a fresh engine so no voice from
        // the previous key is still sounding.
        for (const int key : {60, 72, 79}) {
            SF2Synth engine;
            engine.setOutput(0, 44100, 0.0f);
            engine.linkBank(font.getData());
            engine.noteOn(0, key, 0.8f);
            // 44100 interleaved stereo frames: left at even indexes, right at odd.
            std::vector<float> stereo(2 * 44100);
            engine.renderFloat(stereo.data(), 44100, 0);
            std::vector<float> left(44100);
            for (size_t i = 0; i < left.size(); ++i) {
                left[i] = stereo[2 * i];
                ASSERT_TRUE(std::isfinite(stereo[2 * i]) && std::isfinite(stereo[2 * i + 1]));
            }
            EXPECT_LE(peak(left, 0, left.size()), 1.0);
            // Equal temperament from A4 = 440 Hz at key 69: key 60 gives 440 × 2^(-9/12) ≈ 261.63
            // Hz, 72 gives 523.25, 79 gives 783.99.
            const double hz = 440.0 * std::pow(2.0, (key - 69) / 12.0);
            // After the attack the fundamental leads, and the tone still sounds a second later.
            const double found = dominantFrequency(left, 22050, 44100, hz * 0.7, hz * 1.4, 0.5);
            EXPECT_NEAR(found, hz, hz * 0.01) << "key " << key;
            // The last quarter second (samples 33075 to 44100) must still carry sound.
            EXPECT_GT(rms(left, 33075, 44100), 0.01) << "key " << key;

            // Released, it dies away.
            engine.noteOff(0, key);
            std::vector<float> tail(2 * 44100 * 3);
            engine.renderFloat(tail.data(), 44100 * 3, 0);
            // The last 4410 values of the interleaved tail are its final 2205 frames, the last 50
            // ms of three seconds after release.
            EXPECT_LT(peak(tail, tail.size() - 4410, tail.size()), 1e-3) << "key " << key;
        }
    }
}

TEST(SoundFontShipped, FluidsynthLoadsAndPlaysEach) {
    const std::string fluidsynth = TestSupport::FindTool("fluidsynth");
    const std::string csvmidi = TestSupport::FindTool("csvmidi");
    // FindTool returns an empty path for a tool that is not installed; the test is skipped then
    // rather than failed.
    if (fluidsynth.empty() || csvmidi.empty()) {
        GTEST_SKIP() << "fluidsynth or csvmidi is not installed";
    }
    const TestSupport::TempDir folder;
    const std::string csv = folder.file("piece.csv");
    const std::string midi = folder.file("piece.mid");
    {
        // The stream is closed at the end of this block, so the file is complete before csvmidi
        // reads it.
        std::ofstream out(csv);
        // Format 0, one track, 96 ticks a quarter; tempo 500000 µs a quarter is 120 BPM. Key 60
        // plays for a quarter (0.5 s), then key 76 for a quarter, and the track ends at tick 384
        // (2 s).
        out << "0, 0, Header, 0, 1, 96\n1, 0, Start_track\n1, 0, Tempo, 500000\n"
               "1, 0, Note_on_c, 0, 60, 100\n1, 96, Note_off_c, 0, 60, 0\n"
               "1, 96, Note_on_c, 0, 76, 100\n1, 192, Note_off_c, 0, 76, 0\n"
               "1, 384, End_track\n0, 0, End_of_file\n";
    }
    ASSERT_EQ(TestSupport::RunTool({csvmidi, csv, midi}), 0);
    for (const Shipped& shipped : ShippedFonts) {
        SCOPED_TRACE(shipped.file);
        const std::string wav = folder.file("out.wav");
        // -n and -i run fluidsynth without a MIDI driver or a shell; -F renders into the WAV file.
        // The same file is overwritten for each font.
        ASSERT_EQ(TestSupport::RunTool({fluidsynth, "-ni", "-F", wav, ShippedFolder + shipped.file, midi}), 0);
        const std::vector<float> samples = ReadWav16(wav);
        // The WAV's data chunk must hold more than 44100 16-bit values.
        ASSERT_GT(samples.size(), 44100u);
        // The start of the piece, where the first note plays, must be audible.
        EXPECT_GT(rms(samples, 0, 44100), 0.001);
    }
}

} // namespace
