/*
 * Checks that an AudioExporter renders a three-note piano project on its own thread and writes it
 * as 32-bit float WAV or tagged MP3. Each test sets the exporter's public fields (format, path,
 * rate, tail), calls beginRender, polls getState until Finished, then inspects m_result, the
 * progress counters and the file. A WAV must match, bit for bit, a ProductAudioRender set up with
 * the same flags and chunk size. Other tests cover the MP3 level and ID3 tag, independence from
 * earlier playback and exports, failed writes and odd lengths. The helpers parse WAV data chunks
 * and ID3v2.3 tags so that no external tool is needed, except for the optional soxi and mpg123
 * checks.
 */
#include "qvkeditor/export/AudioExporter.h"

#include "EditorTestFixture.h"
#include "MidiIoTestSupport.h"
#include "PlayerTestAccess.h"
#include "qvkeditor/effect/Effect_Chorus.h"
#include "qvkeditor/effect/Effect_Compressor.h"
#include "qvkeditor/effect/Effect_Equalizer.h"
#include "qvkeditor/effect/Effect_Limiter.h"
#include "qvkeditor/effect/Effect_Reverb.h"
#include "qvkeditor/export/Id3v2Tag.h"
#include "qvkeditor/instrument/Timbre.h"
#include "qvkeditor/player/ProductAudioRender.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace EditorTesting;
using MidiIoTesting::FindTool;
using MidiIoTesting::ReadLines;
using MidiIoTesting::RunTool;
using MidiIoTesting::TempDir;

// A missing or unreadable file gives an empty vector, because the stream fails and both iterators
// compare equal.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Waits (bounded) until the export's thread is done; a failure where it never was.
void WaitUntilFinished(const AudioExporter& exporter) {
    EXPECT_TRUE(WaitFor([&] { return exporter.getState() == AudioExporter::Finished; })) << "the export never finished";
}

// The frames of a WAV file's data chunk as floats (the file is known to hold 32-bit floats).
std::vector<float> WavFloats(const std::vector<uint8_t>& bytes) {
    // Assumes the canonical 44-byte header with the data chunk right after it; a file of 44 + 8 ×
    // frames bytes gives 2 × frames interleaved stereo floats.
    std::vector<float> samples((bytes.size() - 44) / 4);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 4);
    return samples;
}

// The 16-bit samples of the data chunk of a canonical PCM WAV file (as mpg123 -w writes).
std::vector<int16_t> WavShorts(const std::vector<uint8_t>& bytes) {
    // Skips the 12-byte RIFF/WAVE preamble, then walks chunks by their 8-byte headers (id,
    // little-endian size) until it reaches "data".
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            // Clamps the declared size to the bytes actually present, so a truncated file still
            // yields what it holds.
            const size_t count = std::min<size_t>(size, bytes.size() - at - 8) / 2;
            std::vector<int16_t> samples(count);
            std::memcpy(samples.data(), bytes.data() + at + 8, count * 2);
            return samples;
        }
        // Chunks of odd size are followed by one pad byte, which the step skips.
        at += 8 + size + (size & 1u);
    }
    // No data chunk: an empty vector, which then fails the caller's size check.
    return {};
}

double Rms(const std::vector<double>& samples) {
    double sum = 0.0;
    for (const double v : samples) {
        sum += v * v;
    }
    // An empty input gives 0 instead of dividing by zero.
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// The ID3v2.3 text frames of a tag: identifier and text (UTF-16LE after the byte-order mark).
struct TagFrame {
    std::string id;
    std::u16string text;
    // Frame body size from the frame header, excluding its own 10 bytes: encoding byte, BOM, text
    // units and a two-byte terminator, so "abc" gives 1 + 2 + 6 + 2 = 11.
    uint32_t size;
};

// Records problems with ADD_FAILURE and EXPECT, not ASSERT, so the caller still gets every frame
// read before the problem, and sets *tagLength only once a header is found.
std::vector<TagFrame> ParseTag(const std::vector<uint8_t>& bytes, size_t* tagLength) {
    std::vector<TagFrame> frames;
    // The header must be "ID3", major version 3, revision 0 and no flags.
    if (bytes.size() < 10 || std::memcmp(bytes.data(), "ID3\x03\x00\x00", 6) != 0) {
        ADD_FAILURE() << "no ID3v2.3 header";
        return frames;
    }
    size_t body = 0;
    for (int i = 0; i < 4; ++i) {
        EXPECT_LT(bytes[6 + i], 0x80) << "tag size not syncsafe";
        // The tag size is syncsafe, 7 bits per byte: the bytes 00 00 01 0B give 139.
        body = (body << 7) | bytes[6 + i];
    }
    *tagLength = 10 + body;
    if (*tagLength > bytes.size()) {
        ADD_FAILURE() << "tag longer than the file";
        return frames;
    }
    size_t at = 10;
    while (at < *tagLength) {
        if (at + 10 > *tagLength) {
            ADD_FAILURE() << "frame header past the tag";
            break;
        }
        TagFrame frame;
        frame.id.assign(reinterpret_cast<const char*>(bytes.data() + at), 4);
        // In v2.3 a frame size is a plain big-endian 32-bit value, not syncsafe.
        frame.size = (uint32_t{bytes[at + 4]} << 24) | (uint32_t{bytes[at + 5]} << 16) |
                     (uint32_t{bytes[at + 6]} << 8) | bytes[at + 7];
        EXPECT_EQ(bytes[at + 8], 0);
        EXPECT_EQ(bytes[at + 9], 0);
        const size_t start = at + 10;
        // Five bytes is the smallest frame body, an empty text: encoding, BOM and terminator.
        if (frame.size < 5 || start + frame.size > *tagLength) {
            ADD_FAILURE() << "frame " << frame.id << " of size " << frame.size << " does not fit";
            break;
        }
        // Encoding 1 (UTF-16 with a BOM), and the BOM FF FE marks little-endian text.
        EXPECT_EQ(bytes[start], 1);
        EXPECT_EQ(bytes[start + 1], 0xFF);
        EXPECT_EQ(bytes[start + 2], 0xFE);
        // Collects units between the BOM and the terminator; surrogate halves are kept as separate
        // units.
        for (size_t p = start + 3; p + 1 < start + frame.size - 2; p += 2) {
            frame.text.push_back(static_cast<char16_t>(bytes[p] | (bytes[p + 1] << 8)));
        }
        EXPECT_EQ(bytes[start + frame.size - 2], 0);
        EXPECT_EQ(bytes[start + frame.size - 1], 0);
        frames.push_back(frame);
        at = start + frame.size;
    }
    return frames;
}

// A project of three piano notes on a channel voiced by the Debian General MIDI bank.
class AudioExportTest : public EditorFixture {
protected:
    // GTEST_SKIP inside SetUp skips the test body, so every test here needs the General MIDI bank.
    void SetUp() override {
        EditorFixture::SetUp();
        Qvk::SoundFont* const font = MidiIoTesting::GmBank("AudioExportBank");
        if (font == nullptr) {
            GTEST_SKIP() << MidiIoTesting::DebianGmBank << " (Debian package timgm6mb-soundfont) is not installed";
        }
        channel = newChannel();
        ASSERT_NE(channel, nullptr);
        // Bank 0, preset 0 of the loaded font.
        channel->setTimbre(Timbre("AudioExportBank", MidiIoTesting::PresetIndex(*font, 0, 0)));
        Track* const track = newTrack();
        ASSERT_NE(track, nullptr);
        track->setChannelID(channel->getId());
        ASSERT_EQ(newNotes(track, {Raw(0, 96, 60, 0.8f), Raw(96, 96, 64, 0.8f), Raw(192, 192, 67, 0.8f)}).size(), 3u);
        // The end tick is checked nonzero, so the exports hold more than just the tail.
        project->reorder();
        ASSERT_GT(project->getEndTick(false), 0u);
    }

    // Frames the export renders: the project's end plus the tail, at `rate`.
    unsigned int expectedFrames(int rate = 44100, float tail = 3.0f) {
        ProductAudioRender render(&editor);
        const double end = render.tickToTime(project->getEndTick(false));
        // Truncates rate × (end seconds + tail), with the rate passed through float; the WAV test
        // requires this to equal getSize exactly. For a 2 s project with the 3 s tail, 44100 × 5 =
        // 220500 frames.
        return static_cast<unsigned int>(static_cast<double>(static_cast<float>(rate)) * (end + tail));
    }

    // The offline render of the project as the export configures it, in the export's chunks.
    std::vector<float> offlineRender(unsigned int frames) {
        // These flags and the clear() before rendering have to match the export's setup, or the
        // bit-for-bit comparisons fail.
        ProductAudioRender render(&editor);
        render.setFreq(44100);
        render.setNonVocalizableCheck(true);
        render.setSkipNearlyNotes(true);
        render.setSkipOverlappedNotes(true);
        render.setOutOfRangeNoteCanVocal(false);
        render.clear();
        // Interleaved stereo, two floats per frame; the last call renders only the frames left,
        // for example 220500 − 53 × 4096 = 3412.
        std::vector<float> out(static_cast<size_t>(frames) * 2, 0.0f);
        for (unsigned int done = 0; done < frames; done += 4096) {
            render.render(out.data() + 2 * static_cast<size_t>(done), std::min(4096u, frames - done));
        }
        return out;
    }

    // Returns the first line of soxi's output, or an empty string when soxi is not installed;
    // every call overwrites soxi.txt in the temporary folder.
    std::string soxi(const char* option, const std::string& path) {
        const std::string tool = FindTool("soxi");
        if (tool.empty()) {
            return "";
        }
        EXPECT_EQ(RunTool({tool, option, path}, dir.file("soxi.txt")), 0);
        const std::vector<std::string> lines = ReadLines(dir.file("soxi.txt"));
        return lines.empty() ? "" : lines[0];
    }

    // Every effect on the channel, each with a memory or a tail of its own, and a reverb on the main channel.
    void addEffects() {
        auto* const equalizer = new Effect_Equalizer();
        // A 9 dB boost on band 3, so the equalizer audibly changes the signal.
        equalizer->setFreqBandGain(3, 9.0f);
        for (Effect* const effect : std::initializer_list<Effect*>{
                 new Effect_Chorus(), equalizer, new Effect_Compressor(), new Effect_Reverb(), new Effect_Limiter()}) {
            // The effects are created with new and handed to the channel; nothing here deletes
            // them.
            channel->addEffect(effect);
        }
        project->getMainChannel()->addEffect(new Effect_Reverb());
    }

    // The file an export with these settings (and a short tail) writes.
    std::vector<uint8_t> exportFile(int format, const std::string& name) {
        const std::string path = dir.file(name);
        AudioExporter exporter(&editor);
        exporter.m_format = format;
        // A short tail keeps the repeated exports quick.
        exporter.m_tailSeconds = 0.5f;
        // path stays alive until the export has finished, so the pointer taken from it stays
        // valid.
        exporter.m_outputPath = path.c_str();
        exporter.beginRender();
        WaitUntilFinished(exporter);
        EXPECT_TRUE(exporter.m_result) << name;
        return ReadAll(path);
    }

    Channel* channel = nullptr;
    TempDir dir;
};

TEST_F(AudioExportTest, WavHoldsTheOfflineRenderBitForBit) {
    const std::string path = dir.file("song.wav");
    AudioExporter exporter(&editor);
    exporter.m_outputPath = path.c_str();
    EXPECT_EQ(exporter.getState(), AudioExporter::Idle);
    exporter.beginRender();
    // Checks that a second call while the first export is running starts nothing new: size and
    // progress must still come out at exactly one export's frame count.
    exporter.beginRender(); // ignored while the first export runs
    unsigned int lastProgress = 0;
    const bool finished = WaitFor([&] {
        const bool done = exporter.getState() == AudioExporter::Finished;
        const unsigned int progress = exporter.getProgress();
        // Every poll checks that progress never goes backwards.
        EXPECT_GE(progress, lastProgress);
        lastProgress = progress;
        return done;
    });
    ASSERT_TRUE(finished) << "the export never finished";
    const unsigned int frames = expectedFrames();
    EXPECT_EQ(exporter.getSize(), frames);
    EXPECT_EQ(exporter.getProgress(), frames);
    EXPECT_TRUE(exporter.m_result);
    EXPECT_TRUE(exporter.isBeginEncode());
    EXPECT_EQ(exporter.getEncodeProgress(), 1.0f);

    if (!FindTool("soxi").empty()) {
        EXPECT_EQ(soxi("-c", path), "2");
        EXPECT_EQ(soxi("-r", path), "44100");
        EXPECT_EQ(soxi("-b", path), "32");
        EXPECT_EQ(soxi("-e", path), "Floating Point PCM");
        EXPECT_EQ(soxi("-s", path), std::to_string(frames));
    }
    const std::vector<uint8_t> bytes = ReadAll(path);
    // Eight bytes per frame: two channels of 32-bit floats after the 44-byte header.
    ASSERT_EQ(bytes.size(), 44u + 8u * frames);
    const std::vector<float> written = WavFloats(bytes);
    const std::vector<float> expected = offlineRender(frames);
    // Exact equality, not a tolerance: the export must be the same arithmetic as the offline
    // render.
    EXPECT_TRUE(written == expected) << "the file differs from the offline render";
    const float peak =
        *std::max_element(written.begin(), written.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_GT(std::fabs(peak), 0.01f) << "the project rendered silence";

    // reset returns the exporter to Idle and clears the result and encode state.
    exporter.reset();
    EXPECT_EQ(exporter.getState(), AudioExporter::Idle);
    EXPECT_FALSE(exporter.m_result);
    EXPECT_FALSE(exporter.isBeginEncode());
    EXPECT_EQ(exporter.getEncodeProgress(), 0.0f);
}

TEST_F(AudioExportTest, Mp3CarriesTheTagAndTheRenderedLevel) {
    const std::string path = dir.file("song.mp3");
    AudioExporter exporter(&editor);
    exporter.m_format = 1;
    exporter.m_outputPath = path.c_str();
    // Seven UTF-16 units: five for "Spät " and a surrogate pair for the note, giving a frame size
    // of 2 × 7 + 5 = 19.
    exporter.m_title = "Sp\xC3\xA4t \xF0\x9F\x8E\xB5"; // "Spät" and a note outside the BMP
    // An empty artist still produces a TPE1 frame of the minimum size 5.
    exporter.m_artist = "";
    exporter.beginRender();
    WaitUntilFinished(exporter);
    ASSERT_TRUE(exporter.m_result);
    EXPECT_EQ(exporter.getEncodeProgress(), 1.0f);
    const unsigned int frames = expectedFrames();

    const std::vector<uint8_t> bytes = ReadAll(path);
    size_t tagLength = 0;
    const std::vector<TagFrame> frames3 = ParseTag(bytes, &tagLength);
    ASSERT_EQ(frames3.size(), 4u);
    EXPECT_EQ(frames3[0].id, "TIT2");
    EXPECT_EQ(frames3[0].text, u"Sp\u00E4t \U0001F3B5");
    EXPECT_EQ(frames3[0].size, 2u * 7u + 5u);
    EXPECT_EQ(frames3[1].id, "TPE1");
    EXPECT_EQ(frames3[1].text, u"");
    EXPECT_EQ(frames3[1].size, 5u);
    EXPECT_EQ(frames3[2].id, "TSSE");
    EXPECT_EQ(frames3[2].text, u"Quavertonwick");
    EXPECT_EQ(frames3[3].id, "TALB");
    EXPECT_EQ(frames3[3].text, u"Created with Quavertonwick");
    // MPEG audio follows the tag directly: a frame sync.
    ASSERT_GT(bytes.size(), tagLength + 2);
    EXPECT_EQ(bytes[tagLength], 0xFF);
    // An MPEG frame sync is eleven set bits: 0xFF, then the top three bits of the next byte.
    EXPECT_EQ(bytes[tagLength + 1] & 0xE0, 0xE0);

    const std::string mpg123 = FindTool("mpg123");
    if (mpg123.empty()) {
        GTEST_SKIP() << "mpg123 is not installed";
    }
    const std::string decoded = dir.file("decoded.wav");
    ASSERT_EQ(RunTool({mpg123, "-q", "-w", decoded, path}), 0);
    const std::vector<int16_t> pcm = WavShorts(ReadAll(decoded));
    // LAME pads the start and the end; the stream holds at least every frame.
    ASSERT_GE(pcm.size(), 2u * frames);
    // The upper bound allows the encoder's delay and padding: two 1152-sample frames plus 2048,
    // counted per channel.
    EXPECT_LT(pcm.size(), 2u * (frames + 2 * 1152 + 2048));

    std::vector<double> mp3;
    mp3.reserve(pcm.size());
    for (const int16_t v : pcm) {
        // Scales 16-bit samples to the float range [-1, 1) of the render.
        mp3.push_back(v / 32768.0);
    }
    const std::vector<float> render = offlineRender(frames);
    const std::vector<double> reference(render.begin(), render.end());
    const double expectedRms = Rms(reference);
    ASSERT_GT(expectedRms, 0.001);
    // Compares loudness, not samples, because MP3 coding changes the waveform; 0.5 dB is an RMS
    // ratio of about 1.06.
    EXPECT_NEAR(20.0 * std::log10(Rms(mp3) / expectedRms), 0.0, 0.5) << "level differs by more than half a dB";
}

// The player and every export sound through the channels' synthesizers and effects: an export starts from
// silence with fresh voices and empty effects, whatever sounded before it.
TEST_F(AudioExportTest, ExportsOfOneProjectAreIdenticalWhateverSoundedBetweenThem) {
    addEffects();
    Player& player = *editor.getPlayer();
    // A key held and let go through the player, stopped while the synthesizer's release and the effects'
    // tails still sound.
    const auto playKey = [&] {
        // Marking the device as open lets audioTick render without real audio output.
        PlayerTestAccess::SetDeviceOpened(player, true);
        std::vector<float> buffer(2 * 512);
        const auto tick = [&](int buffers) {
            for (int i = 0; i < buffers; ++i) {
                // The byte count is floats × 4: 512 stereo frames per tick.
                player.audioTick(reinterpret_cast<uint8_t*>(buffer.data()),
                                 static_cast<unsigned int>(buffer.size() * 4));
            }
        };
        player.pressKey(channel, MidiKey(62), 1.0f, false);
        tick(40);
        // Four ticks after the release, the release and the effect tails should still be audible
        // in the last buffer, as the check below requires.
        player.releaseKey(channel, MidiKey(62), false, true);
        tick(4);
        const float last = *std::max_element(buffer.begin(), buffer.end(),
                                             [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        EXPECT_GT(std::fabs(last), 1.0e-3f) << "nothing was left sounding";
        // Stops the player while sound is still ringing, leaving state behind for the next export
        // to ignore.
        player.reset();
        PlayerTestAccess::SetDeviceOpened(player, false);
    };
    for (const int format : {0, 1}) {
        SCOPED_TRACE(format == 0 ? "wav" : "mp3");
        const std::string extension = format == 0 ? ".wav" : ".mp3";
        const std::vector<uint8_t> first = exportFile(format, "first" + extension);
        ASSERT_GT(first.size(), 1000u);
        playKey();
        const std::vector<uint8_t> second = exportFile(format, "second" + extension);
        EXPECT_TRUE(first == second) << "an export carried what the player left sounding";
        // Only the WAV round also checks a third export and the offline render; MP3 checks only
        // that the files before and after playback are identical.
        if (format == 0) {
            // An export leaves its own tail behind too: the next one does not hear it either.
            const std::vector<uint8_t> third = exportFile(format, "third" + extension);
            EXPECT_TRUE(first == third) << "an export carried what the export before it left";
            const std::vector<float> samples = WavFloats(first);
            EXPECT_TRUE(samples == offlineRender(static_cast<unsigned int>(samples.size() / 2)))
                << "the export differs from a render from silence";
        }
    }
}

TEST_F(AudioExportTest, FailedExportsReportAndRemoveOnlyTheirOwnHalfFile) {
    // Writes to /dev/full fail with "no space left", which makes the write errors happen without
    // filling a real disk.
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    const std::string link = dir.file("link-to-full");
    // A symbolic link to /dev/full checks that a failing export does not delete or replace the
    // link itself.
    ASSERT_EQ(symlink("/dev/full", link.c_str()), 0);
    struct Case {
        const char* name;
        int format;
        std::string path;
        const char* log;
    };
    // An empty log text matches any log, because find("") returns 0.
    const std::vector<Case> cases = {
        {"wav to a full device", 0, "/dev/full", ""},
        {"mp3 to a full device", 1, "/dev/full", "Failed to write MP3 file."},
        {"wav through a symbolic link", 0, link, ""},
        {"mp3 through a symbolic link", 1, link, "Failed to write MP3 file."},
        {"wav in a missing folder", 0, dir.file("none/song.wav"), ""},
        {"mp3 in a missing folder", 1, dir.file("none/song.mp3"), "Failed to open MP3 file for writing."},
        {"unknown format", 2, dir.file("song.xyz"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioExporter exporter(&editor);
        exporter.m_format = c.format;
        exporter.m_outputPath = c.path.c_str();
        const std::string log = CapturedLog([&] {
            exporter.beginRender();
            WaitUntilFinished(exporter);
        });
        EXPECT_FALSE(exporter.m_result);
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
        struct stat info {};
        // After every case, /dev/full must still be a character device and the link must still be
        // a link.
        EXPECT_EQ(lstat("/dev/full", &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode));
        EXPECT_EQ(lstat(link.c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode));
    }
    // An unknown format must not leave a file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("song.xyz")));
}

// The file size limit makes the writes fail part way, as a full disk would.
TEST_F(AudioExportTest, WriteFailingPartWayRemovesTheHalfWrittenFile) {
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which would kill the test process by default;
    // ignoring it makes the write fail with an error instead.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
    for (const int format : {0, 1}) {
        SCOPED_TRACE(format);
        const std::string path = dir.file(format == 0 ? "cut.wav" : "cut.mp3");
        AudioExporter exporter(&editor);
        exporter.m_format = format;
        exporter.m_outputPath = path.c_str();
        rlimit limited = old;
        // 16 KiB is far below the size of either export, so the writes fail part way through the
        // file.
        limited.rlim_cur = 16 * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        CapturedLog([&] {
            exporter.beginRender();
            WaitUntilFinished(exporter);
        });
        // The limit applies to the whole process, so it is restored before anything else writes.
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
        EXPECT_FALSE(exporter.m_result);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    sigaction(SIGXFSZ, &previous, nullptr);
}

TEST_F(AudioExportTest, EmptyPathRendersWithoutWriting) {
    AudioExporter exporter(&editor);
    exporter.beginRender();
    WaitUntilFinished(exporter);
    // Without a path the full length is still rendered, but no file is written and the result is
    // false.
    EXPECT_EQ(exporter.getSize(), expectedFrames());
    EXPECT_EQ(exporter.getProgress(), exporter.getSize());
    EXPECT_FALSE(exporter.m_result);
    EXPECT_FALSE(exporter.isBeginEncode());
}

TEST_F(AudioExportTest, BadRateOrAbsurdLengthRendersNothing) {
    struct Case {
        const char* name;
        int rate;
        float tail;
    };
    const Case cases[] = {
        {"zero rate", 0, 3.0f},           {"negative rate", -44100, 3.0f}, {"negative length", 44100, -1.0e6f},
        {"absurd length", 44100, 1.0e9f}, {"not a number", 44100, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("odd.wav");
        AudioExporter exporter(&editor);
        exporter.m_sampleRate = c.rate;
        exporter.m_tailSeconds = c.tail;
        exporter.m_outputPath = path.c_str();
        exporter.beginRender();
        WaitUntilFinished(exporter);
        EXPECT_EQ(exporter.getSize(), 0u);
        EXPECT_EQ(exporter.getProgress(), 0u);
        // A rate of zero or below fails the export; a bad length with a valid rate writes just the
        // 44-byte header.
        if (c.rate <= 0) {
            EXPECT_FALSE(exporter.m_result);
        } else {
            // An empty but valid file.
            EXPECT_TRUE(exporter.m_result);
            EXPECT_EQ(ReadAll(path).size(), 44u);
        }
    }
}

TEST_F(AudioExportTest, DestroyingARunningExporterWaitsForTheFile) {
    const std::string path = dir.file("early.wav");
    {
        AudioExporter exporter(&editor);
        exporter.m_outputPath = path.c_str();
        // The exporter goes out of scope while still rendering; its destructor must wait for the
        // whole file.
        exporter.beginRender();
    }
    EXPECT_EQ(ReadAll(path).size(), 44u + 8u * expectedFrames());
}

TEST(Id3v2TagTest, TooLongTextsAreCutNeverOverflow) {
    Qvk::Id3v2Tag tag;
    // "abc" takes 15 + 6 bytes in all: a 10-byte header and 5 fixed bytes, plus 2 bytes per unit.
    tag.addTextFrame("TIT2", "abc");
    tag.addTextFrame("TPE1", "\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB5"); // two surrogate pairs
    tag.addTextFrame("TALB", std::string(40, 'a'));

    // Room for the first frame, three units of the second (which must not split its second pair), and
    // nothing of the third.
    const std::vector<uint8_t> cut = tag.bytes((15 + 6) + (15 + 7));
    size_t length = 0;
    std::vector<TagFrame> frames = ParseTag(cut, &length);
    EXPECT_EQ(length, cut.size());
    // 10 header bytes + 21 + 19 = 50.
    EXPECT_EQ(cut.size(), 10u + (15 + 6) + (15 + 4));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].text, u"abc");
    EXPECT_EQ(frames[0].size, 11u);
    EXPECT_EQ(frames[1].text, u"\U0001F3B5");

    Qvk::Id3v2Tag longText;
    longText.addTextFrame("TIT2", std::string(40, 'a'));
    // A 20-byte budget for text leaves exactly 10 units of a single frame.
    const std::vector<uint8_t> shortened = longText.bytes(15 + 20);
    frames = ParseTag(shortened, &length);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].text, std::u16string(10, u'a'));
    EXPECT_EQ(shortened.size(), 10u + 15u + 20u);

    // The full tag keeps everything; the size field is syncsafe past 127 bytes.
    const std::vector<uint8_t> full = tag.bytes();
    frames = ParseTag(full, &length);
    ASSERT_EQ(frames.size(), 3u);
    // 85 = 5 + 2 × 40; the whole body is 21 + 23 + 95 = 139, which is syncsafe 0x01 0x0B, hence
    // the 0x01 at byte 8.
    EXPECT_EQ(frames[2].size, 85u);
    EXPECT_EQ(frames[2].text, std::u16string(40, u'a'));
    EXPECT_EQ(full[8], 0x01);
    EXPECT_EQ(length, full.size());
}

} // namespace
