/*
 * Carries projects across the VizaProjectFile format. loadText parses text into a file and loads
 * it into a fresh TestProject, exportText writes a project into a file and serialises it, and
 * ProjectFileSaver::ExportViza does the same to disk. Loading sets up the thirty-note box
 * instrument, one channel, one track per file track and a limiter on the main channel. Exporting
 * maps note keys back to box indices and ticks back to times.
 */
#include "orvcore/error/SException.h"
#include "qvkeditor/effect/Effect_Limiter.h"
#include "qvkeditor/files/ByteArrayReadStream.h"
#include "qvkeditor/files/ByteArrayWriteStream.h"
#include "qvkeditor/files/ProjectFileSaver.h"
#include "qvkeditor/files/VizaProjectFile.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/qvkeditor/TestProject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

using Qvk::Project;
using Qvk::Track;
using Qvk::VizaProjectFile;

using QvkTesting::TestProject;

// A read failure only fails the expectation; the file is loaded into the project regardless.
std::unique_ptr<TestProject> loadText(const std::string& text) {
    VizaProjectFile file;
    Qvk::ByteArrayReadStream stream(text.data(), text.size());
    Orv::SException error;
    EXPECT_TRUE(file.read(&stream, &error)) << text;
    auto project = std::make_unique<TestProject>();
    project->loadFromVizaProjectFile(&file);
    return project;
}

std::string exportText(Project& project) {
    VizaProjectFile file;
    project.writeVizaProjectFile(&file);
    Qvk::ByteArrayWriteStream stream;
    EXPECT_TRUE(file.write(&stream));
    return std::string(stream.bytes().begin(), stream.bytes().end());
}

// Null when the track id is unknown, the track is empty or its first event is not a note.
Track::NoteEvent* firstNote(Project& project, uint32_t trackId) {
    Track* track = project.getTrack(trackId);
    if (track == nullptr || track->getEvents().size() == 0) {
        return nullptr;
    }
    return dynamic_cast<Track::NoteEvent*>(track->getEvents()[0]);
}

TEST(VizaProjectLoadSave, LoadsNotesOfTheThirtyNoteBox) {
    // File tracks 0 and 1 become project tracks with ids 1 and 2, named after their file numbers.
    auto project = loadText("24,0,0#14,4,1&8*0,1");
    EXPECT_EQ(project->getInstrument()->getClass(), Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass());
    ASSERT_EQ(project->getChannelsCount(), 1u);
    ASSERT_NE(project->getChannel(0), nullptr);
    ASSERT_EQ(project->getTracksCount(), 2u);
    Track* first = project->getTrack(1);
    EXPECT_STREQ(first->getName().data(), "轨道 0");
    EXPECT_EQ(first->getColorId(), 7);
    EXPECT_EQ(first->getChannelID(), 0u);
    EXPECT_STREQ(project->getTrack(2)->getName().data(), "轨道 1");
    const Track::NoteEvent* note = firstNote(*project, 1);
    ASSERT_NE(note, nullptr);
    // Index 24 maps to key 60 and index 14 to key 72; every loaded note gets length 96 and
    // velocity 0.8.
    EXPECT_EQ(note->getKey().number(), 60);
    EXPECT_EQ(note->getTick(), 0u);
    EXPECT_EQ(note->getLength(), 96u);
    EXPECT_FLOAT_EQ(note->getVelocity(), 0.8f);
    const Track::NoteEvent* later = firstNote(*project, 2);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->getKey().number(), 72);
    EXPECT_EQ(later->getTick(), 48u); // time 4 at PPQ 96
    const auto& effects = project->getMainChannel()->getEffects();
    ASSERT_EQ(effects.size(), 1);
    EXPECT_NE(dynamic_cast<Qvk::Effect_Limiter*>(effects[0]), nullptr);
    // Loading leaves the project unmodified.
    EXPECT_FALSE(project->isModified());

    // Negative, huge and undefined times land at tick 0; an index past the box gives key 0.
    auto odd = loadText("24,-3,0#40,nan,0#2,1e30,0&8*0");
    const auto events = odd->getTrack(1)->getEvents();
    ASSERT_EQ(events.size(), 3);
    for (Track::Event* event : events) {
        EXPECT_EQ(event->getTick(), 0u);
    }
    EXPECT_EQ(dynamic_cast<Track::NoteEvent*>(events[1])->getKey().number(), 0);
}

TEST(VizaProjectLoadSave, ExportKeepsOnlyTheBoxKeysAndLeavesTheFlagAlone) {
    TestProject project;
    auto* track = new Track();
    track->addEvent(new Track::NoteEvent(60, 48, 96));
    track->addEvent(new Track::NoteEvent(61, 96, 96)); // not a key of the box
    project.addTrack(track);
    auto* second = new Track();
    second->addEvent(new Track::NoteEvent(88, 0, 96));
    project.addTrack(second);
    second->setArrangeId(0); // shown first
    project.markModified();
    // The second track's key 88 becomes index 0 at time 0 on track 0; the first track's key 60 at
    // tick 48 becomes index 24 at time 4 on track 1; key 61 is dropped; trailer 5 = ceil(4 / 4) +
    // 4.
    EXPECT_EQ(exportText(project), "0,0.000000,0#24,4.000000,1&5*0,1");
    // Exporting does not clear the modified flag.
    EXPECT_TRUE(project.isModified());

    project.setScale(50000);
    // With scale 50000 the same tick 48 is written as time 2, and the trailer stays 5 = ceil(2 /
    // 4) + 4.
    EXPECT_EQ(exportText(project), "0,0.000000,0#24,2.000000,1&5*0,1");
}

TEST(VizaProjectLoadSave, ExportToDiskReportsFailures) {
    TestProject project;
    auto* track = new Track();
    track->addEvent(new Track::NoteEvent(60, 48, 96));
    project.addTrack(track);
    project.markModified();
    // The folder name carries the process id and is emptied before and after, so concurrent runs
    // do not see each other's files.
    const auto folder = std::filesystem::temp_directory_path() / ("qvk_viza_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "song.viza").string();
    Orv::SException error;
    ASSERT_TRUE(Qvk::ProjectFileSaver::ExportViza(project, path.c_str(), &error));
    std::ifstream in(path, std::ios::binary);
    // One note, key 60 at tick 48: index 24, time 4, track 0, trailer 5.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "24,4.000000,0&5*0");
    EXPECT_TRUE(project.isModified());
    // The folder "none" does not exist, so the export fails with ErrorFileSystem.
    EXPECT_FALSE(Qvk::ProjectFileSaver::ExportViza(project, (folder / "none" / "x.viza").string().c_str(), &error));
    EXPECT_EQ(error.code(), Qvk::ProjectFileSaver::ErrorFileSystem);
    std::filesystem::remove_all(folder);
}

} // namespace
