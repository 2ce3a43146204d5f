// The project file actions against a real editor: the messages they show, the current path, the recent list
// (the per-user file in a scratch data folder) and the open project.

#include "app/shell/ProjectFileActions.h"
#include "app/mainwindow/ImportMidiFile.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/services/ExamplesPackage.h"
#include "app/services/RecentProjects.h"
#include "orvcore/error/SException.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/files/ByteArrayReadStream.h"
#include "qvkeditor/files/ByteArrayWriteStream.h"
#include "qvkeditor/files/QvpProjectFile.h"
#include "qvkeditor/files/VizaProjectFile.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/app/UserFilesTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Qvk::ProjectFileActions;
using UserFilesTesting::ReadBytes;
using UserFilesTesting::WriteBytes;
using Outcome = Qvk::FileDialog::Result::Outcome;

// Exact text of the open-failure message; cases compare it verbatim for a missing project file and
// for an example entry that is gone from the package.
const char* const OpenFailed = "打开工程文件失败！请检查文件是否被其他程序占用，或位置已被移动。";
// Exact text shown for every failing ordinary save in FailedSaveKeepsTheOldFileThePathAndTheList;
// an auto-save copy that fails must not show it.
const char* const SaveFailed = "保存工程时写入文件失败！请检查文件是否被占用、是否拥有写入权限...";

// One recorded showMessage call: title, text and the icon number (the cases use 0, 1, 2 and 3).
// The defaulted equality lets whole vectors of messages be compared in one EXPECT_EQ, order
// included.
struct Shown {
    std::string title;
    std::string text;
    int icon;
    bool operator==(const Shown&) const = default;
};

// Lets gtest print a Shown in failure output and in the `<< shown[0]` and PrintToString
// diagnostics.
std::ostream& operator<<(std::ostream& out, const Shown& shown) {
    return out << "{" << shown.title << ", " << shown.text << ", " << shown.icon << "}";
}

// A format-0 MIDI file with two notes, C5 and E5.
const std::vector<uint8_t> TwoNotesMidi = {'M',  'T',  'h',  'd',  0,    0,    0,    6,    0,    0,    0,
                                           1,    0,    0x60, 'M',  'T',  'r',  'k',  0,    0,    0,    0x14,
                                           0x00, 0x90, 0x48, 0x64, 0x60, 0x80, 0x48, 0x40, 0x00, 0x90, 0x4C,
                                           0x64, 0x60, 0x80, 0x4C, 0x40, 0x00, 0xFF, 0x2F, 0x00};

// Each actions() call builds a new ProjectFileActions over the same editor, current path and
// records, so the effects of one call are seen by the next. Every hook the actions use is replaced
// by one that records into these fields.
class ProjectFileActionsTest : public testing::Test {
protected:
    // The recent list lives under this scratch data folder; it is made before any action tries to
    // add to it.
    void SetUp() override { std::filesystem::create_directories(folder.file("data")); }

    ProjectFileActions actions() {
        ProjectFileActions::Context context;
        context.editor = &editor;
        context.currentPath = &currentPath;
        // Messages are recorded as std::string copies, in the order shown, instead of being
        // displayed.
        context.showMessage = [this](const Orv::U8String& title, const Orv::U8String& text, int32_t icon) {
            shown.push_back({title.data(), text.data(), icon});
        };
        // Writes the real per-user recent file in the scratch folder, so recent() reads back
        // exactly what the actions added.
        context.addRecentProject = [this](const Orv::U8String& path) { Qvk::RecentProjects::Add(dataFolder(), path); };
        // Only counted; tests check how many times the window title was asked to change.
        context.updateWindowTitle = [this]() { ++titleUpdates; };
        // Each request is kept for inspection, and the canned dialogAnswer is returned; it is
        // Cancelled unless a test sets it.
        context.runFileDialog = [this](const Qvk::FileDialog::Request& request) {
            requests.push_back(request);
            return dialogAnswer;
        };
        // Runs the real MIDI import into the fixture's editor; an import failure fails the test
        // rather than becoming a shown message.
        context.importMidiFile = [this](const Orv::U8String& path) {
            const Orv::SException result = Qvk::RunMidiImport(editor, path);
            EXPECT_TRUE(result.success()) << result.message();
        };
        // ExampleOpensAsMarkedCopyOutsideTheList writes the package to this same path before
        // opening entries from it.
        context.examplesPackage = Orv::U8String(folder.file("examples.pkg").c_str());
        return ProjectFileActions(context);
    }

    Orv::U8String dataFolder() const { return Orv::U8String(folder.file("data").c_str()); }
    // Converted to std::string so whole lists compare with EXPECT_EQ; the order is the stored one,
    // newest first, as the saving test expects {target, first}.
    std::vector<std::string> recent() const {
        std::vector<std::string> paths;
        for (const Orv::U8String& path : Qvk::RecentProjects::Read(dataFolder())) {
            paths.emplace_back(path.data());
        }
        return paths;
    }

    // A project file of a 30-note box with one note, changed by `edit` before it is written.
    std::string writeProject(const std::string& name, const std::function<void(Qvk::QvpProjectFile&)>& edit = {}) {
        // A separate editor makes the file, so writing a project never changes the fixture's
        // editor or its current project.
        Qvk::Editor maker;
        Qvk::Project* project =
            maker.newProjectFromInstrumnetClass(Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass());
        EXPECT_NE(project, nullptr);
        project->setTitle(Orv::U8String("Waltz"));
        Qvk::Track* track = project->getArrangedTracks()[0];
        track->addEvent(new Qvk::Track::NoteEvent(72, 0, 48));
        Qvk::QvpProjectFile file;
        project->writeProjectFile(&file, false);
        // Channels without sound fonts: whether the bank is installed must not add warnings.
        for (Qvk::QvpProjectFile::Channel* channel : file.channels) {
            // Clearing every channel's sound font keeps the missing-bank warning out of tests that
            // expect no messages.
            channel->timbreSoundFont = Orv::U8String();
        }
        // `edit` works on the in-memory file before it is serialised, so tests can plant bad
        // headers or extra channels.
        if (edit) {
            edit(file);
        }
        // Serialised to memory and then written under the scratch folder; the full path is
        // returned for opening.
        Qvk::ByteArrayWriteStream stream;
        EXPECT_TRUE(file.write(&stream));
        const std::string path = folder.file(name);
        WriteBytes(path, stream.bytes());
        return path;
    }

    // Opens a first project, as the user had before each failure.
    void openFirst() {
        // The first project is opened as an ordinary file, so it becomes the current path and the
        // only recent entry.
        first = writeProject("first.qvp");
        actions().openProject(Orv::U8String(first.c_str()), false);
        // The streamed shown[0] is only evaluated when the assertion fails, that is when at least
        // one message exists, so the index is always valid there.
        ASSERT_TRUE(shown.empty()) << shown[0];
        ASSERT_NE(editor.getProject(), nullptr);
        // The identity, not the pointer, is kept, because a later project may be given the same
        // address.
        before = editor.getProject()->getIdentity();
        // Reset so tests count only the title updates caused after the first project is open.
        titleUpdates = 0;
        // Which projects the editor makes or loads from here on: a freed project's address can come back for
        // the next one, so "another project" is told by these calls, not by comparing addresses.
        editor.setProjectChangedCallBack([this](Qvk::Project* project) {
            if (project != nullptr) {
                loaded.push_back(project);
            }
        });
    }

    // The state openFirst leaves behind: the same project, nothing new loaded, the path and the
    // one-entry recent list unchanged, and no title update.
    void expectUnchanged() {
        ASSERT_NE(editor.getProject(), nullptr);
        EXPECT_EQ(editor.getProject()->getIdentity(), before);
        EXPECT_TRUE(loaded.empty()) << "no project was made or loaded";
        EXPECT_EQ(std::string(currentPath.data()), first);
        EXPECT_EQ(recent(), std::vector<std::string>{first});
        EXPECT_EQ(titleUpdates, 0);
    }

    TestSupport::TempDir folder;
    Qvk::Editor editor;
    Orv::U8String currentPath;
    std::vector<Shown> shown;
    int titleUpdates = 0;
    std::vector<Qvk::FileDialog::Request> requests;
    Qvk::FileDialog::Result dialogAnswer{Outcome::Cancelled, ""};
    std::string first;
    uint64_t before = 0;               // the first project's identity: a later project may take its address
    std::vector<Qvk::Project*> loaded; // after openFirst
};

TEST_F(ProjectFileActionsTest, OpeningSetsPathListTitleAndAcceptsCapitalExtension) {
    // The capital ".QVP" extension must open like ".qvp".
    const std::string path = writeProject("Song.QVP");
    actions().openProject(Orv::U8String(path.c_str()), false);
    EXPECT_TRUE(shown.empty());
    ASSERT_NE(editor.getProject(), nullptr);
    EXPECT_EQ(std::string(currentPath.data()), path);
    // The project itself also carries the path it was opened from.
    EXPECT_EQ(std::string(editor.getProject()->getStr().data()), path);
    // An ordinary open keeps self-saving enabled; the auto-saved case below disables it.
    EXPECT_FALSE(editor.getProject()->isDisableSelfSave());
    EXPECT_EQ(recent(), std::vector<std::string>{path});
    EXPECT_EQ(titleUpdates, 1);
    // The display name drops both the folder and the extension: "/…/Song.QVP" gives "Song".
    EXPECT_EQ(actions().getProjectDisplayName(), Orv::U8String("Song"));

    // Closing clears the editor's project and the current path and updates the title once more,
    // but leaves the recent list as it was.
    actions().closeProject();
    EXPECT_EQ(editor.getProject(), nullptr);
    EXPECT_TRUE(currentPath.empty());
    EXPECT_EQ(titleUpdates, 2);
    EXPECT_EQ(recent(), std::vector<std::string>{path});
}

TEST_F(ProjectFileActionsTest, BadInputsShowTheirMessageAndChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(openFirst());
    // A real project cut to its first whole.size() / 2 bytes, rounded down.
    const std::string truncated = folder.file("truncated.qvp");
    const std::vector<uint8_t> whole = ReadBytes(writeProject("whole.qvp"));
    WriteBytes(truncated, std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2));
    // What the project reader says about the truncated file.
    Qvk::QvpProjectFile reference;
    Orv::SException readerError;
    const std::vector<uint8_t> half(whole.begin(), whole.begin() + whole.size() / 2);
    Qvk::ByteArrayReadStream halfStream(half.data(), half.size());
    ASSERT_FALSE(reference.read(&halfStream, &readerError));
    ASSERT_NE(readerError.message(), nullptr);

    // The writer stamps its own version: the file's is patched to another one afterwards.
    int16_t writerVersion[3] = {};
    // The instrument class is replaced with a name that has no registered class.
    const std::string unknownClass = writeProject("unknown.qvp", [&](Qvk::QvpProjectFile& file) {
        file.header.instrumentClass = Orv::U8String("Instrument_Harpsichord");
    });
    {
        std::vector<uint8_t> bytes = ReadBytes(unknownClass);
        Qvk::ByteArrayReadStream stream(bytes.data(), bytes.size());
        Qvk::QvpProjectFile file;
        ASSERT_TRUE(file.read(&stream, nullptr));
        // The version the writer stamped is read back, since the test cannot know it in advance.
        std::copy(std::begin(file.header.creatingVersion), std::end(file.header.creatingVersion), writerVersion);
        // The stamp is searched as each of the three parts in one low byte followed by a zero
        // byte; for example {1, 4, 0} becomes 1, 0, 4, 0, 0, 0.
        const uint8_t written[6] = {uint8_t(writerVersion[0]), 0, uint8_t(writerVersion[1]), 0,
                                    uint8_t(writerVersion[2]), 0};
        // Patched to 3.7.12, the version the expected unregistered-instrument message reports.
        const uint8_t patched[6] = {3, 0, 7, 0, 12, 0};
        // The first match in the file is patched; ASSERT_NE stops the test if the stamp is not
        // found.
        const auto at = std::search(bytes.begin(), bytes.end(), std::begin(written), std::end(written));
        ASSERT_NE(at, bytes.end());
        std::copy(std::begin(patched), std::end(patched), at);
        WriteBytes(unknownClass, bytes);
    }
    const std::string garbage = folder.file("garbage.viza");
    // Not a real viza file; the expected message carries the 9 taken from its content.
    WriteBytes(garbage, {'1', ',', '2', ',', '9', '&', '1', '*', '1'});

    // Every case expects exactly one error message with icon 2, and none may disturb the first
    // project.
    const struct {
        const char* name;
        std::string path;
        Shown message;
    } cases[] = {
        {"missing file", folder.file("missing.qvp"), {"错误", OpenFailed, 2}},
        {"truncated file", truncated, {"错误", readerError.message(), 2}},
        {"unregistered instrument",
         unknownClass,
         {"错误",
          "未找到该工程所需的乐器类型支持：\"Instrument_Harpsichord\"\n该工程由 Quavertonwick 3.7.12 "
          "版本创建，请更新至最新版本后尝试打开",
          2}},
        {"missing viza file",
         folder.file("missing.viza"),
         {"错误", "打开失败！请检查文件是否被其他程序占用，或位置已被移动。", 2}},
        {"viza file naming a missing track", garbage, {"错误", "轨道丢失！9", 2}},
        {"a MIDI file", folder.file("tune.mid"), {"错误", "未知扩展名: mid", 2}},
        {"no extension", folder.file("README"), {"错误", "未知扩展名: ", 2}},
    };
    // The messages are cleared for each case, and expectUnchanged runs after each one, so one
    // failure cannot hide another.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        shown.clear();
        actions().openProject(Orv::U8String(test.path.c_str()), false);
        EXPECT_EQ(shown, std::vector<Shown>{test.message});
        expectUnchanged();
    }
}

TEST_F(ProjectFileActionsTest, WarningsComeAsOneMessageBeforeNoticesAndVolumeWarning) {
    // Zero tempo and zero beats per bar each bring a notice; two channels name banks that do not
    // exist, each bringing a warning line.
    const std::string path = writeProject("loud.qvp", [](Qvk::QvpProjectFile& file) {
        file.header.tempo = 0;       // a notice: 120 BPM is used
        file.header.beatsPerBar = 0; // a notice: 1 beat per bar
        uint32_t id = 100;
        for (const char* bank : {"NoSuchBankA", "NoSuchBankB"}) {
            auto* channel = new Qvk::QvpProjectFile::Channel();
            // The added channels get ids 100 and 101.
            channel->id = id++;
            channel->name = Orv::U8String(bank);
            channel->timbreSoundFont = Orv::U8String(bank);
            channel->volume = 1000;
            file.channels.append(channel);
        }
        // Only the last channel is raised, to 3500; 1000 stays within the volume check.
        file.channels[file.channels.size() - 1]->volume = 3500; // louder than the volume check allows
    });
    actions().openProject(Orv::U8String(path.c_str()), false);
    // The order is fixed: the missing-bank lines joined by "\n" into one warning (icon 1), then
    // the two notices, then the volume warning (icon 3).
    ASSERT_EQ(shown.size(), 4u) << testing::PrintToString(shown);
    EXPECT_EQ(shown[0], (Shown{"警告", "音色：\"NoSuchBankA\" 丢失！\n音色：\"NoSuchBankB\" 丢失！", 1}));
    EXPECT_EQ(shown[1].title, "提示");
    EXPECT_NE(shown[1].text.find("tempo is 0"), std::string::npos) << shown[1];
    EXPECT_EQ(shown[2].title, "提示");
    EXPECT_NE(shown[2].text.find("beats per bar"), std::string::npos) << shown[2];
    EXPECT_EQ(shown[3], (Shown{"音量警告!",
                               "该工程的混音配置可能会导致音量异常！请减小系统音量到最低逐步试听！\n确认正常之前，*"
                               "请勿佩戴耳机* ！",
                               3}));
    // Warnings do not stop the opening.
    EXPECT_EQ(std::string(currentPath.data()), path);
}

TEST_F(ProjectFileActionsTest, VizaFileOpensWithTheOldFormatNotice) {
    // A minimal old-format file with one track of two notes, written with the viza writer itself.
    Qvk::VizaProjectFile viza;
    Qvk::VizaProjectFile::Track track;
    track.number = 1;
    track.notes.append({0, 0.0f});
    track.notes.append({5, 8.0f});
    viza.tracks.append(track);
    Qvk::ByteArrayWriteStream stream;
    ASSERT_TRUE(viza.write(&stream));
    // The capital ".VIZA" extension must be recognised too.
    const std::string path = folder.file("old.VIZA");
    WriteBytes(path, stream.bytes());

    actions().openProject(Orv::U8String(path.c_str()), false);
    // The only message is the old-format notice with icon 0; the project still opens, is listed,
    // and updates the title once.
    EXPECT_EQ(shown, (std::vector<Shown>{{"提示",
                                          "您打开的为旧版本的viza工程文件，新版本已经采用全新的qvp格式。\n"
                                          "如果仍然想保存为旧的viza文件请使用: 文件>导出>旧版本viza",
                                          0}}));
    ASSERT_NE(editor.getProject(), nullptr);
    EXPECT_EQ(std::string(currentPath.data()), path);
    EXPECT_EQ(recent(), std::vector<std::string>{path});
    EXPECT_EQ(titleUpdates, 1);
}

TEST_F(ProjectFileActionsTest, AutoSavedCopyStaysOutOfTheListAndDropsItsPrefix) {
    std::filesystem::create_directories(folder.file("data/AutoSaved"));
    const std::string path = writeProject("data/AutoSaved/AutoSaved-Waltz.qvp");
    // Opened with the auto-saved flag: kept out of the recent list, self-saving disabled, and the
    // "AutoSaved-" prefix dropped from the display name.
    actions().openProject(Orv::U8String(path.c_str()), true);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(recent().empty());
    EXPECT_EQ(std::string(currentPath.data()), path);
    EXPECT_TRUE(editor.getProject()->isDisableSelfSave());
    EXPECT_EQ(actions().getProjectDisplayName(), Orv::U8String("Waltz"));

    // The same file opened as an ordinary file keeps its whole name.
    actions().openProject(Orv::U8String(path.c_str()), false);
    EXPECT_EQ(actions().getProjectDisplayName(), Orv::U8String("AutoSaved-Waltz"));
    EXPECT_EQ(recent(), std::vector<std::string>{path});

    // A project never saved shows its title.
    actions().closeProject();
    // Made directly through the editor, so it has no path and the display name falls back to the
    // project's title.
    editor.newProjectFromInstrumnetClass(Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass());
    editor.getProject()->setTitle(Orv::U8String("Untitled tune"));
    EXPECT_EQ(actions().getProjectDisplayName(), Orv::U8String("Untitled tune"));
}

TEST_F(ProjectFileActionsTest, SavingWritesThenUpdatesPathAndList) {
    ASSERT_NO_FATAL_FAILURE(openFirst());
    // Marked modified so the save is seen to clear the flag.
    editor.getProject()->markModified();
    const std::string target = folder.file("saved.qvp");
    // A successful ordinary save changes the path on both the actions and the project, puts the
    // target at the front of the recent list and updates the title once.
    EXPECT_TRUE(actions().saveProject(Orv::U8String(target.c_str()), false));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(std::string(currentPath.data()), target);
    EXPECT_EQ(std::string(editor.getProject()->getStr().data()), target);
    EXPECT_EQ(recent(), (std::vector<std::string>{target, first}));
    EXPECT_FALSE(editor.getProject()->isModified());
    EXPECT_EQ(titleUpdates, 1);

    // It reads back.
    shown.clear();
    // Reopening the saved file checks that what was written reads back with its title.
    actions().openProject(Orv::U8String(target.c_str()), false);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(editor.getProject()->getTitle(), Orv::U8String("Waltz"));
}

TEST_F(ProjectFileActionsTest, FailedSaveKeepsTheOldFileThePathAndTheList) {
    ASSERT_NO_FATAL_FAILURE(openFirst());
    // Four ways a save can fail: a read-only file, a missing folder chain, a folder standing where
    // the file would go, and a file inside a read-only folder.
    const std::string readOnlyFile = writeProject("locked.qvp");
    ASSERT_EQ(chmod(readOnlyFile.c_str(), 0444), 0);
    std::filesystem::create_directories(folder.file("locked-folder"));
    const std::string inReadOnlyFolder = folder.file("locked-folder/song.qvp");
    // The file inside the locked folder holds known bytes so its content can be checked after the
    // failed save.
    WriteBytes(inReadOnlyFolder, {'o', 'l', 'd'});
    ASSERT_EQ(chmod(folder.file("locked-folder").c_str(), 0555), 0);
    std::filesystem::create_directories(folder.file("a-folder.qvp"));

    struct Case {
        const char* name;
        std::string path;
    };
    std::vector<Case> cases = {
        {"read-only file", readOnlyFile},
        {"missing folder", folder.file("no/such/folder/song.qvp")},
        {"a folder in the way", folder.file("a-folder.qvp")},
    };
    // The superuser writes into any folder whatever its mode.
    if (geteuid() != 0) {
        // Added only for a non-root user, since for root the folder's mode would not make the save
        // fail.
        cases.push_back({"read-only folder", inReadOnlyFolder});
    }
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A folder in the way counts as empty contents; every other path is read as bytes.
        auto contents = [](const std::string& path) {
            return std::filesystem::is_directory(path) ? std::vector<uint8_t>{} : ReadBytes(path);
        };
        // Taken before the save, so any partial write by the failed save would show as a
        // difference.
        const std::vector<uint8_t> old = contents(test.path);
        shown.clear();
        EXPECT_FALSE(actions().saveProject(Orv::U8String(test.path.c_str()), false));
        EXPECT_EQ(shown, (std::vector<Shown>{{"错误", SaveFailed, 2}}));
        EXPECT_EQ(contents(test.path), old);
        expectUnchanged();

        // An auto-save copy that fails is only logged.
        shown.clear();
        // The failing auto-save is run inside the log capture; it must log its failure, show
        // nothing, and still leave the project, path and list untouched.
        const std::string log = TestSupport::CapturedLog(
            [&] { EXPECT_FALSE(actions().saveProject(Orv::U8String(test.path.c_str()), true)); });
        EXPECT_NE(log.find("Autosave failed!"), std::string::npos) << log;
        EXPECT_TRUE(shown.empty());
        expectUnchanged();
    }
    // Gives the locked folder its write permission back after all cases have run.
    chmod(folder.file("locked-folder").c_str(), 0755);
}

TEST_F(ProjectFileActionsTest, AutoSaveCopyLeavesPathAndListAlone) {
    ASSERT_NO_FATAL_FAILURE(openFirst());
    editor.getProject()->markModified();
    const std::string copy = folder.file("copy.qvp");
    // An auto-save copy writes the file but keeps the modified flag, the path, the list and the
    // title as they were.
    EXPECT_TRUE(actions().saveProject(Orv::U8String(copy.c_str()), true));
    EXPECT_FALSE(ReadBytes(copy).empty());
    EXPECT_TRUE(editor.getProject()->isModified());
    expectUnchanged();
}

TEST_F(ProjectFileActionsTest, ExampleOpensAsMarkedCopyOutsideTheList) {
    ASSERT_NO_FATAL_FAILURE(openFirst());
    std::vector<uint8_t> package;
    std::string error;
    // The package holds one valid project and one entry whose bytes are not a project.
    ASSERT_TRUE(Qvk::ExamplesPackage::Write(
        {{"welcome-demo", "摇篮曲", ReadBytes(writeProject("demo.qvp"))}, {"broken", "坏的", {1, 2, 3}}}, package,
        &error))
        << error;
    WriteBytes(folder.file("examples.pkg"), package);

    // The reader opens the same package file that the actions were given.
    Qvk::ExampleProjectsPkgReader reader{Orv::U8String(folder.file("examples.pkg").c_str())};
    ASSERT_EQ(reader.getFiles().size(), 2);
    actions().openExampleProject(reader.getFiles()[0]);
    EXPECT_TRUE(shown.empty()) << shown[0];
    // Told by `loaded`, not by address, that the example became a new project.
    ASSERT_EQ(loaded.size(), 1u) << "the example is loaded as a project of its own";
    ASSERT_EQ(editor.getProject(), loaded[0]);
    // Examples get a path under "examples:/" made from the entry name; they are marked as
    // examples, do not self-save and are not listed.
    EXPECT_EQ(currentPath, Orv::U8String("examples:/welcome-demo.qvp"));
    EXPECT_EQ(editor.getProject()->getStr(), Orv::U8String("examples:/welcome-demo.qvp"));
    EXPECT_TRUE(editor.getProject()->isExampleProject());
    EXPECT_TRUE(editor.getProject()->isDisableSelfSave());
    EXPECT_EQ(recent(), std::vector<std::string>{first});
    EXPECT_EQ(titleUpdates, 1);
    EXPECT_EQ(actions().getProjectDisplayName(), Orv::U8String("welcome-demo"));

    // A damaged entry, or one gone from the package, is reported and changes nothing.
    const uint64_t example = editor.getProject()->getIdentity();
    actions().openExampleProject(reader.getFiles()[1]);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "错误");
    // A copy of a valid entry renamed to one the package lacks; this gives the open-failure
    // message, not a reader error.
    Qvk::ExampleProjectsPkgReader::File gone = reader.getFiles()[0];
    gone.name = Orv::U8String("gone");
    actions().openExampleProject(gone);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], (Shown{"错误", OpenFailed, 2}));
    EXPECT_EQ(loaded.size(), 1u) << "no other project was made or loaded";
    EXPECT_EQ(editor.getProject()->getIdentity(), example);
    EXPECT_EQ(currentPath, Orv::U8String("examples:/welcome-demo.qvp"));
}

TEST_F(ProjectFileActionsTest, StartupMidiFileNeedsADefaultInstrument) {
    const std::string midi = folder.file("tune.mid");
    WriteBytes(midi, TwoNotesMidi);

    // Without an instrument to import into, the user is told the two ways to open it, not that the
    // extension is unknown.
    for (const char* preference : {"", "NoSuchInstrument"}) {
        SCOPED_TRACE(preference);
        shown.clear();
        // An empty preference and a class name that is not registered both give one notice (icon
        // 1) naming the two ways to open the file and its path, and no project.
        actions().openStartupFile(Orv::U8String(midi.c_str()), Orv::U8String(preference));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "提示");
        EXPECT_EQ(shown[0].icon, 1);
        for (const char* part : {"启动软件后自动创建初始空工程", "文件 > 导入 > mid", midi.c_str()}) {
            EXPECT_NE(shown[0].text.find(part), std::string::npos) << shown[0].text;
        }
        EXPECT_EQ(editor.getProject(), nullptr);
    }

    // Any case of the extension, and ".midi", is a MIDI file too.
    const std::string upper = folder.file("TUNE.MIDI");
    WriteBytes(upper, TwoNotesMidi);
    shown.clear();
    actions().openStartupFile(Orv::U8String(upper.c_str()), Orv::U8String());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "提示");

    shown.clear();
    // With a registered preference the file is imported into a new project of that instrument;
    // both notes arrive, and there is no path and no recent entry.
    actions().openStartupFile(Orv::U8String(upper.c_str()),
                              Orv::U8String("Instrument_Preset_PaperStripMusicBox_30Note"));
    EXPECT_TRUE(shown.empty()) << shown[0];
    ASSERT_NE(editor.getProject(), nullptr);
    EXPECT_EQ(editor.getProject()->getInstrument()->getClass(),
              Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass());
    EXPECT_EQ(editor.getProject()->getNoteCount(), 2u);
    EXPECT_TRUE(currentPath.empty());
    EXPECT_TRUE(recent().empty());

    // Any other file opens as a project whatever the preference.
    const std::string project = writeProject("song.qvp");
    // A project file ignores the preference and opens as an ordinary project.
    actions().openStartupFile(Orv::U8String(project.c_str()),
                              Orv::U8String("Instrument_Preset_PaperStripMusicBox_30Note"));
    EXPECT_EQ(std::string(currentPath.data()), project);
    EXPECT_EQ(recent(), std::vector<std::string>{project});
}

TEST_F(ProjectFileActionsTest, DialogsPassTheirRequestAndReportAMissingProgram) {
    dialogAnswer = {Outcome::Chosen, "/home/user/song.qvp"};
    // The filter string "description|pattern|" becomes exactly one filter; the trailing "|" adds
    // none.
    EXPECT_EQ(actions().saveFileDialog(Orv::U8String("保存"), Orv::U8String("工程文件(*.qvp)|*.qvp|"),
                                       Orv::U8String("qvp"), Orv::U8String("Waltz")),
              Orv::U8String("/home/user/song.qvp"));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, Qvk::FileDialog::Request::Kind::Save);
    EXPECT_EQ(requests[0].title, "保存");
    ASSERT_EQ(requests[0].filters.size(), 1u);
    EXPECT_EQ(requests[0].filters[0].description, "工程文件(*.qvp)");
    EXPECT_EQ(requests[0].filters[0].pattern, "*.qvp");
    EXPECT_EQ(requests[0].defaultExtension, "qvp");
    EXPECT_EQ(requests[0].defaultName, "Waltz");

    dialogAnswer = {Outcome::Cancelled, ""};
    // A cancelled dialog gives an empty path and shows nothing.
    EXPECT_TRUE(actions().openFileDialog(Orv::U8String("打开"), Orv::U8String("mid文件(*.mid)|*.mid|")).empty());
    EXPECT_TRUE(shown.empty());

    dialogAnswer = {Outcome::Unavailable, ""};
    // When no dialog program can run, the result is also empty, but an error (icon 2) names the
    // missing program.
    EXPECT_TRUE(actions().openFileDialog(Orv::U8String("打开"), Orv::U8String("mid文件(*.mid)|*.mid|")).empty());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "错误");
    EXPECT_NE(shown[0].text.find("zenity"), std::string::npos);
    EXPECT_EQ(shown[0].icon, 2);
}

TEST(MainWindowTitleTest, FollowsTheProjectPath) {
    // No path gives the bare program name; otherwise the file name with its extension comes first,
    // and the "examples:/" prefix is dropped like a folder.
    EXPECT_EQ(Qvk::UIMainWindow::TitleFor(Orv::U8String()), Orv::U8String("Quavertonwick"));
    EXPECT_EQ(Qvk::UIMainWindow::TitleFor(Orv::U8String("/home/user/Waltz.qvp")),
              Orv::U8String("Waltz.qvp - Quavertonwick"));
    EXPECT_EQ(Qvk::UIMainWindow::TitleFor(Orv::U8String("examples:/welcome-demo.qvp")),
              Orv::U8String("welcome-demo.qvp - Quavertonwick"));
}

} // namespace
