/*
 * Tests where an audio export writes its file and what becomes of the file already there. A WAV or
 * MP3 render of a one-note project replaces the target only when it succeeds, keeps the old bytes
 * when writes fail part way, keeps the old permissions, writes through a symbolic link to the file
 * it names, and logs the paths it cannot open. The fixture builds the project in SetUp; exportTo
 * starts a render, waits for the Finished state and returns the result flag. Names then shows that
 * no other file is left in the folder. The last test reads the first MPEG frame header of exported
 * MP3s to check their bit rate and sample rate.
 */
#include "qvkeditor/export/AudioExporter.h"

#include "EditorTestFixture.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace EditorTesting;
using TestSupport::TempDir;

// Binary mode writes the text byte for byte, and the temporary stream flushes and closes at the
// end of the statement.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Names in the folder, to see that no temporary file is left behind.
std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorted, so the comparison with an expected list does not depend on the directory's iteration
    // order.
    std::sort(names.begin(), names.end());
    return names;
}

// Where an export lands and what becomes of the file that was there before. The project has one note and no
// sound font: the render is silence, which is all a file-handling test needs.
class AudioExportTargetTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        Track* const track = newTrack();
        ASSERT_NE(track, nullptr);
        // A fatal failure here makes gtest skip the test body, so every test starts with exactly
        // one note in the project.
        ASSERT_EQ(newNotes(track, {Raw(0, 96, 60)}).size(), 1u);
        project->reorder();
    }

    // Exports in `format` (0 WAV, 1 MP3) to `path`; the log goes to `log` when given.
    bool exportTo(const std::string& path, int format, std::string* log = nullptr) {
        AudioExporter exporter(&editor);
        exporter.m_format = format;
        exporter.m_tailSeconds = 0.5f;
        exporter.m_outputPath = path.c_str();
        // The wait runs inside the capture, so everything logged until the render finishes is part
        // of the returned text.
        const std::string text = CapturedLog([&] {
            exporter.beginRender();
            // On a timeout the failure is recorded but the result flag is still returned.
            EXPECT_TRUE(WaitFor([&] { return exporter.getState() == AudioExporter::Finished; }))
                << "the export never finished";
        });
        if (log != nullptr) {
            *log = text;
        }
        return exporter.m_result;
    }

    TempDir dir;
};

TEST_F(AudioExportTargetTest, FailedExportKeepsTheEarlierFile) {
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Passing RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; while it is ignored,
    // the write fails with an error instead.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
    for (const int format : {0, 1}) {
        SCOPED_TRACE(format);
        const std::string path = dir.file(format == 0 ? "song.wav" : "song.mp3");
        WriteText(path, "the earlier export");
        rlimit limited = old;
        // The limit applies to every file this process writes, so the limit is restored straight
        // after the export.
        limited.rlim_cur = 4 * 1024; // the writes fail part way, as on a full disk
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const bool result = exportTo(path, format);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
        EXPECT_FALSE(result);
        // The earlier bytes survive a failed export, so the render must not have written into the
        // target itself.
        EXPECT_EQ(TestSupport::ReadWholeFile(path), "the earlier export");
    }
    sigaction(SIGXFSZ, &previous, nullptr);
    // Only the two targets remain, so the partly written data was removed after each failure.
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"song.mp3", "song.wav"}));
}

TEST_F(AudioExportTargetTest, SuccessfulExportReplacesTheFileAndKeepsItsPermissions) {
    for (const int format : {0, 1}) {
        SCOPED_TRACE(format);
        const std::string path = dir.file(format == 0 ? "song.wav" : "song.mp3");
        WriteText(path, "the earlier export");
        // A mode set by hand, so a replacement file created with default permissions would show up
        // in the check below.
        ASSERT_EQ(chmod(path.c_str(), 0640), 0);
        EXPECT_TRUE(exportTo(path, format));
        const std::string bytes = TestSupport::ReadWholeFile(path);
        // A WAV file starts with "RIFF", and an MP3 starts with an ID3v2.3 tag header ("ID3" then
        // version byte 3).
        EXPECT_EQ(bytes.substr(0, 4), format == 0 ? "RIFF" : "ID3\x03");
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        // The mask keeps the permission bits, including setuid, setgid and sticky, and drops the
        // file type bits.
        EXPECT_EQ(info.st_mode & 07777, 0640u);
    }
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"song.mp3", "song.wav"}));
}

TEST_F(AudioExportTargetTest, ExportThroughALinkReplacesTheFileItNames) {
    std::filesystem::create_directory(dir.path() / "real");
    const std::string real = dir.file("real/song.wav");
    const std::string link = dir.file("link.wav");
    WriteText(real, "the earlier export");
    // The relative target is resolved against the link's own folder, so the link names
    // real/song.wav.
    ASSERT_EQ(symlink("real/song.wav", link.c_str()), 0);
    EXPECT_TRUE(exportTo(link, 0));
    struct stat info {};
    // lstat does not follow the link, so this checks that the link itself was kept rather than
    // replaced by a regular file.
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(TestSupport::ReadWholeFile(real).substr(0, 4), "RIFF");
    // No temporary file is left beside the file the link names.
    EXPECT_EQ(Names(dir.path() / "real"), (std::vector<std::string>{"song.wav"}));
}

TEST_F(AudioExportTargetTest, RefusalsAreLoggedAndChangeNothing) {
    const std::string readOnly = dir.file("kept.wav");
    WriteText(readOnly, "read only");
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    std::filesystem::create_directory(dir.path() / "folder.wav");
    struct Case {
        const char* name;
        int format;
        std::string path;
        const char* log;
    };
    // Each refusal must log a line naming the format: a folder that does not exist, a read-only
    // file, and a folder named like a WAV file.
    const Case cases[] = {
        {"wav in a missing folder", 0, dir.file("none/song.wav"), "Failed to open WAV file for writing."},
        {"mp3 in a missing folder", 1, dir.file("none/song.mp3"), "Failed to open MP3 file for writing."},
        {"wav over a read-only file", 0, readOnly, "Failed to open WAV file for writing."},
        {"mp3 over a read-only file", 1, readOnly, "Failed to open MP3 file for writing."},
        {"wav over a folder", 0, dir.file("folder.wav"), "Failed to open WAV file for writing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log;
        EXPECT_FALSE(exportTo(c.path, c.format, &log));
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
    }
    // After every refusal, the read-only file, the folder and the directory listing are all
    // unchanged.
    EXPECT_EQ(TestSupport::ReadWholeFile(readOnly), "read only");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "folder.wav"));
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"folder.wav", "kept.wav"}));
}

// The first MPEG audio frame header after the file's ID3v2 tag: version (1 or 2), bit rate in kbit/s and
// sample rate in Hz; zeros when there is none.
struct Mp3FrameHeader {
    int version = 0;
    int bitrate = 0;
    int sampleRate = 0;
};

Mp3FrameHeader FirstMp3Frame(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    size_t at = 0;
    // An ID3v2 tag has a 10-byte header whose bytes 6 to 9 hold the tag size in 7 bits each. For
    // example, 00 00 02 01 gives (2 << 7) | 1 = 257, so the frame is looked for at byte 267.
    if (bytes.size() > 10 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3') {
        at = 10 + ((static_cast<size_t>(bytes[6] & 0x7F) << 21) | (static_cast<size_t>(bytes[7] & 0x7F) << 14) |
                   (static_cast<size_t>(bytes[8] & 0x7F) << 7) | static_cast<size_t>(bytes[9] & 0x7F));
    }
    // Only the one position after the tag is checked: 0xFF then the three remaining sync bits and
    // layer bits 01 (Layer III) under the mask 0xE6.
    if (at + 4 > bytes.size() || bytes[at] != 0xFF || (bytes[at + 1] & 0xE6) != 0xE2) {
        return {}; // no Layer III frame there
    }
    static const int Mpeg1Rates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int Mpeg2Rates[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    static const int Mpeg1Hz[] = {44100, 48000, 32000, 0};
    // Any value other than 3 is counted as version 2.
    const int versionBits = (bytes[at + 1] >> 3) & 0x03; // 3 MPEG-1, 2 MPEG-2
    // The top four bits of the third byte index the bit rate tables, and the next two bits index
    // the sample rates.
    const int rateIndex = bytes[at + 2] >> 4;
    const int hzIndex = (bytes[at + 2] >> 2) & 0x03;
    Mp3FrameHeader header;
    header.version = versionBits == 3 ? 1 : 2;
    header.bitrate = header.version == 1 ? Mpeg1Rates[rateIndex] : Mpeg2Rates[rateIndex];
    // MPEG-2 rates are half of MPEG-1's for the same index, so index 0 gives 22050 Hz.
    header.sampleRate = header.version == 1 ? Mpeg1Hz[hzIndex] : Mpeg1Hz[hzIndex] / 2;
    return header;
}

// An MP3 keeps the sample rate chosen for it at every bit rate (the encoder would otherwise resample low
// bit rates); at 22050 Hz the bit rates above MPEG-2's highest come out at 160 kbit/s.
TEST(Mp3ExportRate, TheFileHasTheChosenSampleRateAtEveryBitRate) {
    Qvk::Editor editor;
    Qvk::Project* project = editor.newProject(new Qvk::Instrument());
    ASSERT_NE(project, nullptr);
    project->getTracks()[0]->addEvent(new Qvk::Track::NoteEvent(60, 0, 48));
    TestSupport::TempDir dir;

    struct Case {
        int sampleRate;
        int bitrate;
        Mp3FrameHeader written;
    };
    // At 22050 Hz, 320 kbit/s is expected to come out at 160, the highest bit rate in the MPEG-2
    // table.
    const Case cases[] = {
        {44100, 32, {1, 32, 44100}},   {44100, 64, {1, 64, 44100}}, {48000, 32, {1, 32, 48000}},
        {44100, 320, {1, 320, 44100}}, {22050, 32, {2, 32, 22050}}, {22050, 160, {2, 160, 22050}},
        {22050, 320, {2, 160, 22050}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sampleRate) + " Hz, " + std::to_string(c.bitrate) + " kbit/s");
        const std::string path =
            dir.file("out-" + std::to_string(c.sampleRate) + "-" + std::to_string(c.bitrate) + ".mp3");
        AudioExporter exporter(&editor);
        exporter.m_format = 1;
        exporter.m_sampleRate = c.sampleRate;
        exporter.m_bitrate = c.bitrate;
        exporter.m_tailSeconds = 0.2f;
        exporter.m_outputPath = Orv::U8String(path.c_str());
        exporter.beginRender();
        // The wait allows up to 120 seconds for each encode, and the case stops on a timeout or a
        // failed export before the file is read.
        ASSERT_TRUE(TestSupport::WaitUntil([&] { return exporter.getState() == AudioExporter::Finished; }, 120));
        ASSERT_TRUE(exporter.m_result);
        const Mp3FrameHeader header = FirstMp3Frame(path);
        EXPECT_EQ(header.version, c.written.version);
        EXPECT_EQ(header.bitrate, c.written.bitrate);
        EXPECT_EQ(header.sampleRate, c.written.sampleRate);
        exporter.reset();
    }
}

} // namespace
