#include "qvkeditor/export/AudioExporter.h"

#include "EditorTestFixture.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace EditorTesting;
using TestSupport::TempDir;

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Names in the folder, to see that no temporary file is left behind.
std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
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
        ASSERT_EQ(newNotes(track, {Raw(0, 96, 60)}).size(), 1u);
        project->reorder();
    }

    // Exports in `format` (0 WAV, 1 MP3) to `path`; the log goes to `log` when given.
    bool exportTo(const std::string& path, int format, std::string* log = nullptr) {
        AudioExporter exporter(&editor);
        exporter.m_format = format;
        exporter.m_tailSeconds = 0.5f;
        exporter.m_outputPath = path.c_str();
        const std::string text = CapturedLog([&] {
            exporter.beginRender();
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
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
    for (const int format : {0, 1}) {
        SCOPED_TRACE(format);
        const std::string path = dir.file(format == 0 ? "song.wav" : "song.mp3");
        WriteText(path, "the earlier export");
        rlimit limited = old;
        limited.rlim_cur = 4 * 1024; // the writes fail part way, as on a full disk
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const bool result = exportTo(path, format);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
        EXPECT_FALSE(result);
        EXPECT_EQ(TestSupport::ReadWholeFile(path), "the earlier export");
    }
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"song.mp3", "song.wav"}));
}

TEST_F(AudioExportTargetTest, SuccessfulExportReplacesTheFileAndKeepsItsPermissions) {
    for (const int format : {0, 1}) {
        SCOPED_TRACE(format);
        const std::string path = dir.file(format == 0 ? "song.wav" : "song.mp3");
        WriteText(path, "the earlier export");
        ASSERT_EQ(chmod(path.c_str(), 0640), 0);
        EXPECT_TRUE(exportTo(path, format));
        const std::string bytes = TestSupport::ReadWholeFile(path);
        EXPECT_EQ(bytes.substr(0, 4), format == 0 ? "RIFF" : "ID3\x03");
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
    }
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"song.mp3", "song.wav"}));
}

TEST_F(AudioExportTargetTest, ExportThroughALinkReplacesTheFileItNames) {
    std::filesystem::create_directory(dir.path() / "real");
    const std::string real = dir.file("real/song.wav");
    const std::string link = dir.file("link.wav");
    WriteText(real, "the earlier export");
    ASSERT_EQ(symlink("real/song.wav", link.c_str()), 0);
    EXPECT_TRUE(exportTo(link, 0));
    struct stat info {};
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(TestSupport::ReadWholeFile(real).substr(0, 4), "RIFF");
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
    EXPECT_EQ(TestSupport::ReadWholeFile(readOnly), "read only");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "folder.wav"));
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"folder.wav", "kept.wav"}));
}

} // namespace
