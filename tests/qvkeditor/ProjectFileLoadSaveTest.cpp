/*
 * Exercises the project file in both directions. Project::writeProjectFile fills a QvpProjectFile
 * with records, write turns those into bytes, read parses bytes back into records, and
 * loadFromProjectFile builds a project from records while collecting errors and notices. The
 * helpers saveBytes, loadBytes and loadRecords chain these steps, and fillProject builds a project
 * that sets every saved field. The tests require a save, load and save to give the same bytes, a
 * bulk load to match a note-by-note build, stored integers to survive float conversions, and
 * reflected instrument and drawing settings to survive. Old or damaged files must be upgraded or
 * repaired with notices, and ProjectFileSaverTest covers writing to disk: the modified flag,
 * failed writes, oversized fields, permissions, links and pipes.
 */
#include "orvcore/error/SException.h"
#include "orvcore/io/SFileReadStream.h"
#include "orvcore/json/SJson.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "qvkeditor/effect/Effect.h"
#include "qvkeditor/effect/Effect_Limiter.h"
#include "qvkeditor/effect/Effect_Reverb.h"
#include "qvkeditor/files/ByteArrayReadStream.h"
#include "qvkeditor/files/ByteArrayWriteStream.h"
#include "qvkeditor/files/ProjectFileSaver.h"
#include "qvkeditor/files/QvpProjectFile.h"
#include "qvkeditor/generator/DrawingGenerator.h"
#include "qvkeditor/generator/GP_PaperStripMusicBox_PDFProgram.h"
#include "qvkeditor/generator/GS_PaperStripMusicBox_Style.h"
#include "qvkeditor/instrument/FixedInstrument.h"
#include "qvkeditor/instrument/GeneralInstrument.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/instrument/Instrument_PaperStripMusicBox.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/qvkeditor/TestProject.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using Qvk::Channel;
using Qvk::Project;
using Qvk::QvpProjectFile;
using Qvk::Track;

using QvkTesting::TestProject;

// Records are filled first and then written as bytes; autosave only reaches writeProjectFile. The
// error text is guarded against null. The bytes come back even after a failed write, so the caller
// compares whatever was written.
std::vector<uint8_t> saveBytes(Project& project, bool autosave = false) {
    QvpProjectFile file;
    project.writeProjectFile(&file, autosave);
    Qvk::ByteArrayWriteStream stream;
    Orv::SException error;
    EXPECT_TRUE(file.write(&stream, &error)) << (error.message() ? error.message() : "");
    return stream.bytes();
}

// Bundles a loaded project with its two report lists, so a helper can return all three as one
// owned object.
struct Loaded {
    std::unique_ptr<TestProject> project = std::make_unique<TestProject>();
    Orv::SArray<Orv::U8String> errors;
    Orv::SArray<Orv::U8String> notices;
};

// Passing false gives the load a null error list, which one test uses to show that loading goes on
// without one. Notices are always collected.
std::unique_ptr<Loaded> loadRecords(QvpProjectFile& file, bool withErrorList = true) {
    auto loaded = std::make_unique<Loaded>();
    loaded->project->loadFromProjectFile(&file, withErrorList ? &loaded->errors : nullptr, &loaded->notices);
    return loaded;
}

// Parses the bytes into records and loads them. A failed read is reported, but the load still runs
// on whatever was read.
std::unique_ptr<Loaded> loadBytes(const std::vector<uint8_t>& bytes) {
    QvpProjectFile file;
    Qvk::ByteArrayReadStream stream(bytes.data(), bytes.size());
    Orv::SException error;
    EXPECT_TRUE(file.read(&stream, &error)) << (error.message() ? error.message() : "");
    return loadRecords(file);
}

// The track takes the note through addEvent. The velocity is set before the note is added.
Track::NoteEvent* addNote(Track& track, uint32_t key, int tick, uint32_t length, float velocity) {
    auto* note = new Track::NoteEvent(key, tick, length);
    note->setVelocity(velocity);
    track.addEvent(note);
    return note;
}

// Keeps only note events, in the track's event order. The dynamic_cast skips events of any other
// kind.
std::vector<Track::NoteEvent*> notesOf(const Track& track) {
    std::vector<Track::NoteEvent*> notes;
    for (Track::Event* event : track.getEvents()) {
        if (auto* note = dynamic_cast<Track::NoteEvent*>(event)) {
            notes.push_back(note);
        }
    }
    return notes;
}

// Copies each text out so gtest can compare and print the lists.
std::vector<std::string> texts(const Orv::SArray<Orv::U8String>& list) {
    std::vector<std::string> result;
    for (const Orv::U8String& text : list) {
        result.emplace_back(text.data());
    }
    return result;
}

// A project that uses every field the file keeps.
void fillProject(Project& project) {
    // The custom box writes an instrument configuration into the file, which a preset box leaves
    // out.
    project.setInstrumentClass(Qvk::Instrument_PaperStripMusicBox::StaticClass());
    project.setBpm(120.0f);
    project.setPPQ(192);
    project.setScale(150000);
    project.setBeatsPerBar(3);
    project.setStepsPerBar(Qvk::ENoteType::Eighth);
    project.setTitle("标题");
    project.setSubtitle("Sub");
    project.setComments("Line 1\nLine 2");
    project.setShowInfoOnOpening(true);
    project.addIgnoreIssue("issue-bpm");
    project.addIgnoreIssue("issue-x");

    auto* channel = new Channel();
    // Channel ids are given at addChannel as 4 and 9, not 1 and 2, so the load must keep each id
    // as saved.
    project.addChannel(channel, 4);
    channel->setName("Lead");
    channel->setVolume(0.7f);
    channel->setPan(0.25f);
    channel->setSolo(true);
    // No sound font of this name is loaded in the tests, so loading reports it as lost.
    channel->setTimbre(Qvk::Timbre("NoSuchFont", 3));
    channel->setTranspose(-5);
    channel->setParticipateGenerate(false);
    channel->setNoteTriggerMode(Qvk::ENoteTriggerMode::Pizzicato);
    channel->setInheritRange(false);
    // Layer counts 1, 2 and 3 sit on three keys, including the top key 127, and all other keys
    // stay 0. Counts above 1 must survive.
    int8_t range[128] = {};
    range[60] = 1;
    range[62] = 2;
    range[127] = 3;
    channel->setRange(range);
    // The reverb is made through its reflection class, as the loader makes effects. It is disabled
    // so that a false enabled flag is checked.
    auto* reverb = dynamic_cast<Qvk::Effect_Reverb*>(Qvk::Effect_Reverb::StaticClass()->newInstance());
    reverb->setRoomSize(0.75f);
    reverb->setMix(0.5f);
    reverb->setEnabled(false);
    channel->addEffect(reverb);
    auto* second = new Channel();
    project.addChannel(second, 9);
    second->setMute(true);

    project.getMainChannel()->setVolume(0.5f);
    project.getMainChannel()->setPan(0.75f);
    project.getMainChannel()->addEffect(dynamic_cast<Qvk::Effect*>(Qvk::Effect_Limiter::StaticClass()->newInstance()));

    // Ids 5 and 2, arrange ids the other way round.
    auto* later = new Track();
    later->setName("Later");
    later->setArrangeId(1);
    later->setChannelID(4);
    later->setColorId(12);
    later->setMute(true);
    // The notes are added out of tick order. After the load, key 64 at tick 10 is still listed
    // first.
    addNote(*later, 64, 10, 96, 0.5f);
    addNote(*later, 67, 0, 48, 1.0f);
    project.addTrack(later, 5);
    auto* earlier = new Track();
    earlier->setName("Earlier");
    earlier->setArrangeId(2);
    earlier->setChannelID(9);
    earlier->setColorId(3);
    addNote(*earlier, 60, 192, 384, 0.25f);
    project.addTrack(earlier, 2);

    // A tempo change to 90 BPM in 6/8 at tick 384, then a comment at tick 96 and the end at tick
    // 3840, added out of tick order.
    auto* tempo = new Project::BPMAndTimeSignatureMarker();
    tempo->setTick(384);
    tempo->setBpm(90.0f);
    tempo->setTimeSignature(6, Qvk::ENoteType::Eighth);
    project.addTimeMaker(tempo);
    auto* comment = new Project::CommentMarker();
    comment->setTick(96);
    comment->setText("注释");
    project.addTimeMaker(comment);
    auto* end = new Project::EndMarker();
    end->setTick(3840);
    project.addTimeMaker(end);
    project.reorder();
}

TEST(ProjectFileLoadSave, SaveLoadSaveIsByteIdenticalAndKeepsEveryField) {
    TestProject original;
    fillProject(original);
    // The reference image: at the end, the loaded project must save to exactly these bytes.
    const std::vector<uint8_t> first = saveBytes(original);

    auto loaded = loadBytes(first);
    Project& project = *loaded->project;
    // Loading does not count as a change.
    EXPECT_FALSE(project.isModified());
    EXPECT_EQ(project.getBpm(), 120.0f); // 500000 us per quarter note
    EXPECT_EQ(project.getPPQ(), 192);
    EXPECT_EQ(project.getScale(), 150000);
    EXPECT_EQ(project.getBeatsPerBar(), 3);
    EXPECT_EQ(project.getStepsPerBar(), Qvk::ENoteType::Eighth);
    EXPECT_STREQ(project.getTitle().data(), "标题");
    EXPECT_STREQ(project.getSubtitle().data(), "Sub");
    EXPECT_STREQ(project.getComments().data(), "Line 1\nLine 2");
    EXPECT_TRUE(project.getShowInfoOnOpening());
    EXPECT_TRUE(project.hasIgnoreIssues("issue-bpm"));
    EXPECT_TRUE(project.hasIgnoreIssues("issue-x"));
    // The instrument is rebuilt from the class name stored in the header.
    EXPECT_EQ(project.getInstrument()->getClass(), Qvk::Instrument_PaperStripMusicBox::StaticClass());

    // Tracks get new ids 1, 2 in ascending order of the saved ids (2, then 5).
    ASSERT_EQ(project.getTracksCount(), 2u);
    Track* earlier = project.getTrack(1);
    Track* later = project.getTrack(2);
    ASSERT_NE(earlier, nullptr);
    ASSERT_NE(later, nullptr);
    EXPECT_STREQ(earlier->getName().data(), "Earlier");
    EXPECT_EQ(earlier->getArrangeId(), 2);
    // The channel ids still point at channels 9 and 4, which keep their saved ids below.
    EXPECT_EQ(earlier->getChannelID(), 9u);
    EXPECT_EQ(earlier->getColorId(), 3);
    EXPECT_FALSE(earlier->isMute());
    EXPECT_STREQ(later->getName().data(), "Later");
    EXPECT_EQ(later->getArrangeId(), 1);
    EXPECT_EQ(later->getChannelID(), 4u);
    EXPECT_EQ(later->getColorId(), 12);
    EXPECT_TRUE(later->isMute());
    const auto laterNotes = notesOf(*later);
    ASSERT_EQ(laterNotes.size(), 2u);
    EXPECT_EQ(laterNotes[0]->getKey().number(), 64);
    EXPECT_EQ(laterNotes[0]->getTick(), 10u);
    EXPECT_EQ(laterNotes[0]->getLength(), 96u);
    EXPECT_EQ(laterNotes[0]->getVelocity(), 127.0f / 255.0f); // 0.5 is saved as 127
    // A velocity of 1.0 comes back exactly.
    EXPECT_EQ(laterNotes[1]->getVelocity(), 1.0f);
    ASSERT_EQ(notesOf(*earlier).size(), 1u);
    EXPECT_EQ(notesOf(*earlier)[0]->getLength(), 384u);

    // Markers, in the order they were saved (by id).
    const auto markers = project.getTimeMakers();
    // The three markers come back as fillProject added them; tick order would have put the comment
    // first.
    ASSERT_EQ(markers.size(), 3);
    const auto* tempo = dynamic_cast<Project::BPMAndTimeSignatureMarker*>(markers[0]);
    ASSERT_NE(tempo, nullptr);
    EXPECT_EQ(tempo->getTick(), 384u);
    EXPECT_TRUE(tempo->hasBpm());
    EXPECT_NEAR(tempo->getBpm(), 90.0f, 0.001f); // 666667 us per quarter note
    EXPECT_TRUE(tempo->hasTimeSignature());
    EXPECT_EQ(tempo->getBeatsPerBar(), 6);
    EXPECT_EQ(tempo->getStepsPerBar(), Qvk::ENoteType::Eighth);
    const auto* comment = dynamic_cast<Project::CommentMarker*>(markers[1]);
    ASSERT_NE(comment, nullptr);
    EXPECT_STREQ(comment->getText().data(), "注释");
    EXPECT_EQ(comment->getTick(), 96u);
    ASSERT_NE(dynamic_cast<Project::EndMarker*>(markers[2]), nullptr);
    // The end marker sets the end tick.
    EXPECT_EQ(project.getEndTick(false), 3840u);

    // Channels by id, with their settings, ranges and effects.
    ASSERT_EQ(project.getChannelsCount(), 2u);
    // Channel 4 is found under its saved id.
    Channel* lead = project.getChannel(4);
    ASSERT_NE(lead, nullptr);
    EXPECT_STREQ(lead->getName().data(), "Lead");
    EXPECT_FLOAT_EQ(lead->getVolume(), 0.7f); // saved as 700
    EXPECT_FLOAT_EQ(lead->getPan(), 0.25f);
    EXPECT_TRUE(lead->isSolo());
    EXPECT_STREQ(lead->getTimbre().getName().data(), "NoSuchFont");
    EXPECT_EQ(lead->getTimbre().getPresetIndex(), 3);
    EXPECT_EQ(lead->getTranspose(), -5);
    EXPECT_FALSE(lead->isParticipateGenerate());
    EXPECT_EQ(lead->getNoteTriggerMode(), Qvk::ENoteTriggerMode::Pizzicato);
    EXPECT_FALSE(lead->isInheritRange());
    // Layer counts come back per key, and key 61 stays 0.
    EXPECT_EQ(lead->getRange()[60], 1);
    EXPECT_EQ(lead->getRange()[61], 0);
    EXPECT_EQ(lead->getRange()[62], 2);
    EXPECT_EQ(lead->getRange()[127], 3);
    ASSERT_EQ(lead->getEffects().size(), 1);
    const auto* reverb = dynamic_cast<Qvk::Effect_Reverb*>(lead->getEffects()[0]);
    ASSERT_NE(reverb, nullptr);
    EXPECT_FALSE(reverb->isEnabled());
    EXPECT_EQ(reverb->getMix(), 0.5f);
    EXPECT_FLOAT_EQ(reverb->getRoomSize(), 0.75f);
    // Channel 9 keeps its mute flag.
    ASSERT_NE(project.getChannel(9), nullptr);
    EXPECT_TRUE(project.getChannel(9)->isMute());
    EXPECT_FLOAT_EQ(project.getMainChannel()->getVolume(), 0.5f);
    EXPECT_FLOAT_EQ(project.getMainChannel()->getPan(), 0.75f);
    ASSERT_EQ(project.getMainChannel()->getEffects().size(), 1);
    EXPECT_NE(dynamic_cast<Qvk::Effect_Limiter*>(project.getMainChannel()->getEffects()[0]), nullptr);

    // The sound font named by the channel is not loaded here.
    EXPECT_EQ(texts(loaded->errors), std::vector<std::string>{"音色：\"NoSuchFont\" 丢失！"});
    // A file in the current format needs no upgrade notice.
    EXPECT_TRUE(texts(loaded->notices).empty());

    // Saving the loaded project must give the reference bytes.
    EXPECT_EQ(saveBytes(project), first);
}

// Everything a project shows of its tracks and notes: ids, order, the tick chains, duplicate layers, issue flags,
// selection and the derived figures.
std::string describeNotes(const Project& project) {
    // One text holds everything, so a difference shows as a single readable diff. The first line
    // gives the note counts, the largest tick, and the end tick for both values of getEndTick's
    // flag.
    std::ostringstream out;
    out << "notes " << project.getNoteCount() << " valid " << project.getValidNoteCount() << " max "
        << project.getMaxTick() << " end " << project.getEndTick(false) << '/' << project.getEndTick(true) << '\n';
    for (const Track* track : project.getTracks()) {
        out << "track " << track->getId() << " arrange " << track->getArrangeId() << " channel "
            << track->getChannelID() << " colour " << int{track->getColorId()} << " mute " << track->isMute()
            << " name " << track->getName().data() << '\n';
        for (const Track::NoteEvent* note : notesOf(*track)) {
            // For each note: id, tick, key, length, velocity, duplicate layer, issue flags and
            // selection. The narrow fields go through int{} so they print as numbers, not
            // characters.
            out << "  " << note->getId() << ": tick " << note->getTick() << " key " << int{note->getKey().number()}
                << " length " << note->getLength() << " velocity " << note->getVelocity() << " layer "
                << int{note->getDuplicateID()} << " issues " << int{note->getIssueFlags()} << " selected "
                << note->isSelected() << '\n';
        }
        out << "  chain";
        // The sorted chain, walked from getSortedFirstEvent through getNextEvent, is separate from
        // the event list, so the load must rebuild both.
        for (const Track::Event* event = track->getSortedFirstEvent(); event != nullptr;
             event = event->getNextEvent()) {
            out << ' ' << event->getId();
        }
        out << '\n';
    }
    // The instrument's issue list, by caption.
    for (const Qvk::Instrument::Issue& issue : project.getInstrument()->getIssues()) {
        out << "issue " << issue.caption.data() << '\n';
    }
    return out.str();
}

// Loading hands each track all its notes at once and checks the notes once at the end; the project must come out
// as the same project built note by note, each note added and checked on its own.
TEST(ProjectFileLoadSave, BulkLoadEqualsANoteByNoteBuild) {
    TestProject original;
    // A preset box with a fixed key set, so notes on keys outside it get the OutOfRange flag.
    original.setInstrumentClass(Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass());
    // Channel 1 inherits the box's range. Channel 2 has its own: every key at one layer, key 60 at
    // three and key 62 at none.
    original.addChannel(new Channel(), 1);
    auto* own = new Channel();
    original.addChannel(own, 2);
    own->setInheritRange(false);
    int8_t range[128];
    std::memset(range, 1, sizeof range);
    range[60] = 3;
    range[62] = 0;
    own->setRange(range);
    own->setNoteTriggerMode(Qvk::ENoteTriggerMode::Pizzicato);

    struct TrackShape {
        uint32_t channel; // 99 names no channel
        int arrange;
        int notes;
    };
    // 1000 notes over five tracks: two tracks with arrange id -1, one empty track, and one naming
    // channel 99.
    const TrackShape shapes[] = {{1, -1, 400}, {2, 7, 300}, {99, 2, 50}, {1, 3, 0}, {2, -1, 250}};
    // A fixed seed, so every run builds the same notes.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t bound) {
        // A linear congruential step that wraps modulo 2^32, as unsigned arithmetic does. The
        // shift by 8 drops the low bits, which repeat with short periods.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    const uint32_t keys[] = {60, 62, 64, 65, 67, 72, 30, 100, 61}; // box keys, keys outside it
    for (const TrackShape& shape : shapes) {
        auto* track = new Track();
        track->setChannelID(shape.channel);
        track->setArrangeId(shape.arrange);
        track->setName("T");
        // The test treats 0xFFFFFFFF as a refused track.
        ASSERT_NE(original.addTrack(track), 0xFFFFFFFFu);
        for (int n = 0; n < shape.notes; ++n) {
            // Few distinct ticks, so that notes share ticks, overlap and crowd each other, added out of order.
            const int tick = static_cast<int>(next(60)) * 12;
            // Ticks are multiples of 12 from 0 to 708, lengths are 0, 24, 48 or 72, and velocities
            // come in steps of 1/255.
            addNote(*track, keys[next(9)], tick, next(4) * 24, static_cast<float>(next(256)) / 255.0f);
        }
    }
    original.reorder();
    // The reference text, taken after the note-by-note build and the reorder.
    const std::string expected = describeNotes(original);
    // The fixture must reach what the order of the checks decides.
    int overlapped = 0;
    int nearly = 0;
    int outOfRange = 0;
    int upperLayers = 0;
    for (const Track* track : original.getTracks()) {
        for (const Track::NoteEvent* note : notesOf(*track)) {
            overlapped += note->isOverlapped() ? 1 : 0;
            nearly += note->isNearly() ? 1 : 0;
            outOfRange += note->hasIssueFlag(Track::NoteEvent::OutOfRange) ? 1 : 0;
            upperLayers += note->getDuplicateID() > 0 ? 1 : 0;
        }
    }
    // Without each kind of note, the comparison below would never exercise the step that sets it.
    ASSERT_GT(overlapped, 0);
    ASSERT_GT(nearly, 0);
    ASSERT_GT(outOfRange, 0);
    ASSERT_GT(upperLayers, 0);

    auto loaded = loadBytes(saveBytes(original));
    // The bulk load must give the same text, down to ids, chains and flags.
    EXPECT_EQ(describeNotes(*loaded->project), expected);
    EXPECT_FALSE(loaded->project->isModified());
}

// Values that pass through float conversions (tempo, velocity, volume, pan) must come back to the same stored
// integers, or every save of an unchanged project would differ from the last.
TEST(ProjectFileLoadSave, RepeatedSavesOfAnyValuesAreStable) {
    // Tempos from 0.001 to 3e7 BPM, several of them inexact in binary, so the saved microsecond
    // tempo gets rounded.
    const float bpms[] = {120.0f, 90.0f, 133.3f, 7.5f, 59.99f, 300.0f, 1000.0f, 212.7f, 0.5f, 0.02f, 0.001f, 3e7f};
    for (float bpm : bpms) {
        TestProject project;
        project.setBpm(bpm);
        auto* marker = new Project::BPMAndTimeSignatureMarker();
        // 0.77 times the tempo gives the marker a value of its own.
        marker->setBpm(bpm * 0.77f);
        project.addTimeMaker(marker);
        auto* channel = new Channel();
        project.addChannel(channel, 1);
        // Volume and pan follow the tempo, so some go well past 1; for example, 300/97 is about
        // 3.09.
        channel->setVolume(bpm / 97.0f);
        channel->setPan(bpm / 1001.0f);
        auto* track = new Track();
        for (int i = 0; i < 256; ++i) {
            // Velocities of i/256 plus a small offset fall between the 1/255 steps of the stored
            // byte.
            addNote(*track, 60, i, 10, static_cast<float>(i) / 256.0f + bpm / 100000.0f);
        }
        project.addTrack(track);
        const std::vector<uint8_t> first = saveBytes(project);
        auto loaded = loadBytes(first);
        const std::vector<uint8_t> second = saveBytes(*loaded->project);
        auto reloaded = loadBytes(second);
        // The first save may round; the second and third saves must agree byte for byte.
        EXPECT_EQ(saveBytes(*reloaded->project), second) << bpm;
    }
    // Stored tempos from 1 us to the largest the fields hold, including those slower than a float BPM can
    // tell apart: the first save may move them, every later one keeps them.
    std::vector<uint32_t> tempos = {1u, 500000u, 7999999u, 16777217u, 2147483647u, 4294967295u};
    // 16777217 is 2^24 + 1, the first integer a float cannot hold, and 2147483647 is 2^31 - 1. The
    // loop adds 3, 6, 15, 36 and so on, each 2.3 times the last and truncated, up to below 2^32.
    for (double tempo = 3.0; tempo < 4294967295.0; tempo *= 2.3) {
        tempos.push_back(static_cast<uint32_t>(tempo));
    }
    {
        for (uint32_t stored : tempos) {
            QvpProjectFile file;
            file.header.formatVersion = 2;
            file.header.tempo = stored;
            file.header.beatsPerBar = 4;
            file.header.stepsPerBar = 4;
            auto* marker = new QvpProjectFile::BPMAndTimeSignatureMarker();
            marker->hasBpm = 1;
            // The marker gets at most 2^31 - 1, since the marker test below shows that a larger
            // value reads as a negative i32 and is replaced.
            marker->tempo = stored > 2147483647u ? 2147483647u : stored;
            file.timemarkers.append(marker);
            auto loaded = loadRecords(file);
            QvpProjectFile first;
            loaded->project->writeProjectFile(&first, false);
            // Up to 8,000,000 us per quarter note (7.5 BPM), the first save must keep the value.
            // Above that, only the later saves must agree.
            if (stored < 8000000u) {
                EXPECT_EQ(first.header.tempo, stored); // ordinary tempos are kept exactly
            }
            auto again = loadRecords(first);
            QvpProjectFile second;
            again->project->writeProjectFile(&second, false);
            // ASSERT ends the loop at the first unstable tempo and names it.
            ASSERT_EQ(second.header.tempo, first.header.tempo) << stored;
            ASSERT_EQ(dynamic_cast<QvpProjectFile::BPMAndTimeSignatureMarker*>(second.timemarkers[0])->tempo,
                      dynamic_cast<QvpProjectFile::BPMAndTimeSignatureMarker*>(first.timemarkers[0])->tempo)
                << stored;
        }
    }
    std::vector<int> values = {-32768, -32767, -1, 0, 1, 699, 700, 32766, 32767};
    // -32768 + 255 × 257 = 32767, so the loop reaches both ends of the 16-bit range in 256 steps.
    for (int k = -32768; k <= 32767; k += 257) {
        values.push_back(k);
    }
    for (int k : values) {
        QvpProjectFile file;
        file.header.formatVersion = 2;
        // k + 40000 runs from 7232 to 72767 us, which is always a positive tempo.
        file.header.tempo = static_cast<uint32_t>(k + 40000);
        file.header.beatsPerBar = 4;
        file.header.stepsPerBar = 4;
        // The blank first record is channel 0, the main channel, so the channel under test is
        // record 1.
        file.channels.append(new QvpProjectFile::Channel());
        auto* record = new QvpProjectFile::Channel();
        record->id = 1;
        record->volume = static_cast<int16_t>(k < 0 ? -k - 1 : k); // gains are never negative
        // -k - 1 maps -32768 to 32767 and 32767 to -32768, so pan covers the whole 16-bit range.
        record->pan = static_cast<int16_t>(-k - 1);
        file.channels.append(record);
        auto* track = new QvpProjectFile::Track();
        auto* note = new QvpProjectFile::Track::NoteEvent();
        // The low byte of k gives every velocity from 0 to 255.
        note->velocity = static_cast<uint8_t>(k & 0xFF);
        track->addEvent(note);
        file.tracks.append(track);
        auto loaded = loadRecords(file);
        QvpProjectFile saved;
        loaded->project->writeProjectFile(&saved, false);
        // After one load and save, each stored integer must come back unchanged.
        ASSERT_EQ(saved.header.tempo, file.header.tempo) << k;
        ASSERT_EQ(saved.channels[1]->volume, k < 0 ? -k - 1 : k) << k;
        ASSERT_EQ(saved.channels[1]->pan, -k - 1) << k;
        ASSERT_EQ(dynamic_cast<QvpProjectFile::Track::NoteEvent*>(saved.tracks[0]->events[0])->velocity, k & 0xFF);
    }
}

// Compact JSON of every reflected field of an object (or of those that differ from the class's defaults).
std::string fieldsText(Orv::SDynamicObject* object, bool onlyModified) {
    // serialize gives a tree or null, and null becomes the empty string. destroyTree frees the
    // tree once the text is taken.
    Orv::SJson* tree = object->serialize(onlyModified);
    if (tree == nullptr) {
        return std::string();
    }
    const std::string text = tree->stringify(false, false, 0).data();
    tree->destroyTree();
    return text;
}

// The reflected fields of an object whose text form equals that of a new object of its class.
std::vector<std::string> unchangedFields(Orv::SDynamicObject* object) {
    // A new object of the same class supplies the defaults. A field missing from the defaults
    // counts as changed. Both trees and the new object are freed before the function returns.
    Orv::SDynamicObject* fresh = object->getClass()->newInstance();
    Orv::SJson* mine = object->serialize(false);
    Orv::SJson* defaults = fresh->serialize(false);
    std::vector<std::string> unchanged;
    for (const Orv::SJson* field : mine->getChildren()) {
        const Orv::SJson* other = defaults->getKey(field->getKeyName().data());
        // Fields are compared by their compact text, so values that print the same count as
        // unchanged.
        if (other != nullptr && std::string(field->stringify(false, false, 0).data()) ==
                                    std::string(other->stringify(false, false, 0).data())) {
            unchanged.emplace_back(field->getKeyName().data());
        }
    }
    defaults->destroyTree();
    mine->destroyTree();
    fresh->destroy();
    return unchanged;
}

// The settings of the custom paper-strip box, of its drawing program and of the program's style, each changed
// from its default, survive a save and a load, and the loaded project saves to the same bytes. Values are
// those the text form keeps exactly (two decimals for value objects).
TEST(ProjectFileLoadSave, ChangedInstrumentAndDrawingSettingsSurvive) {
    Orv::SReflectSystem::Init(false); // field records, as the program's start-up builds them
    TestProject original;
    original.setInstrumentClass(Qvk::Instrument_PaperStripMusicBox::StaticClass());
    auto* box = dynamic_cast<Qvk::Instrument_PaperStripMusicBox*>(original.getInstrument());
    ASSERT_NE(box, nullptr);
    // Each value differs from its default and is exact in binary with at most two decimals: 2.5,
    // 6.25, 9.5 and 40.5.
    box->default_timbre = Qvk::Timbre("Box.sf2", 9);
    box->note_trigger_mode = Qvk::ENoteTriggerMode::Sustain; // the box plucks by default
    box->transpose = -7;
    int8_t keys[128] = {};
    keys[48] = 1;
    keys[50] = 2;
    keys[53] = 1;
    keys[127] = 4;
    // Layer counts 1, 2, 1 and 4 sit on four keys. Key 60 stays 0, which is checked after the
    // load.
    box->range.setValue(keys);
    box->ratchet_spacing = 2.5f;
    box->effective_trigger_spacing = 6.25f;
    box->quarter_note_unit_length = 9.5f;
    box->max_bpm = 180.0f;
    box->min_bpm = 40.5f;

    Qvk::DrawingGenerator* generator = box->getDrawingGenerator();
    ASSERT_NE(generator, nullptr);
    auto* program = dynamic_cast<Qvk::GP_PaperStripMusicBox_PDFProgram*>(generator->getCurrentProgram());
    ASSERT_NE(program, nullptr);
    program->title = "纸带 \"Title\"";
    program->subtitle = "Line 1\nLine 2";
    auto* style = dynamic_cast<Qvk::GS_PaperStripMusicBox_Style*>(program->getStyle());
    ASSERT_NE(style, nullptr);
    // Gives a distinct colour for each index. 0.01 × i and 1 − 0.02 × i stay within two decimals
    // for i up to 20, and distinct colours catch two fields swapped.
    const auto colour = [](int i) {
        return Orv::SColorF(0.01f * static_cast<float>(i), 0.5f, 1.0f - 0.02f * static_cast<float>(i), 0.75f);
    };
    style->big_header = false;
    style->include_arrow = false;
    style->note_color = colour(1);
    style->duplicate_note_color = colour(2);
    style->title_offset = 12.5f;
    style->header_height = 40.25f;
    style->header_cut_line_margin = 10.75f;
    style->title_color = colour(3);
    style->subtitle_color = colour(4);
    style->interior_title = Qvk::EDG_InteriorTitle::EveryPage;
    style->interior_title_color = colour(5);
    style->interior_subtitle_color = colour(6);
    style->header_info_color = colour(7);
    style->notename_color = colour(8);
    style->duplicate_notename_color = colour(9);
    style->v_line_thickness = 0.25f;
    style->v_line_color = colour(10);
    style->grid_line_thickness = 0.5f;
    style->grid_line_color = colour(11);
    style->grid_line_style = Qvk::EDG_LineStyle::SolidLine;
    style->beat_line_thickness = 0.75f;
    style->beat_line_color = colour(12);
    style->group_line_thickness = 1.25f;
    style->group_line_color = colour(13);
    style->group_lines = "3,7,11";
    style->include_section_line = false;
    style->include_big_page_number = false;
    style->big_page_number_color = colour(14);
    style->section_line_thickness = 1.5f;
    style->section_line_color = colour(15);
    style->section_line_font_color = colour(16);
    style->bpm_and_time_signature_thickness = 1.75f;
    style->bpm_and_time_signature_color = colour(17);
    style->comment_thickness = 2.25f;
    style->comment_color = colour(18);
    style->cut_line_thickness = 0.125f;
    style->cut_line_color = colour(19);
    style->strip_top_bottom_margin = 4.5f;
    style->strip_left_right_margin = 3.5f;
    style->page_margin = Orv::SRectF(1.25f, 2.5f, 3.75f, 5.0f);
    style->page_size = Qvk::PaperSize(297, 420);
    style->auto_size = true;
    style->background_color = colour(20);
    style->splicing_type = Qvk::EDG_SplicingType::Arrow;
    style->overlap_height_grid = 5;
    style->note_size = 3.0f;
    style->custom_watermark_enabled = true;
    style->custom_watermark = "© Someone";
    style->append_subtitle = "追加\nmore";
    style->extend_grids = 12;
    style->include_note_names = false;
    style->include_notes = false;

    // Every reflected field must really differ from its default, or the test proves nothing for it.
    ASSERT_GT(style->getClass()->getFields().size(), 50);
    for (Orv::SDynamicObject* object : std::initializer_list<Orv::SDynamicObject*>{box, program, style}) {
        // For the box, the program and the style, only the class key may match the defaults.
        EXPECT_EQ(unchangedFields(object), std::vector<std::string>{"class"}) << object->getClass()->getName();
    }

    const std::vector<uint8_t> first = saveBytes(original);
    auto loaded = loadBytes(first);
    auto* loadedBox = dynamic_cast<Qvk::Instrument_PaperStripMusicBox*>(loaded->project->getInstrument());
    ASSERT_NE(loadedBox, nullptr);
    ASSERT_NE(loadedBox->getDrawingGenerator(), nullptr);
    auto* loadedProgram =
        dynamic_cast<Qvk::GP_PaperStripMusicBox_PDFProgram*>(loadedBox->getDrawingGenerator()->getCurrentProgram());
    ASSERT_NE(loadedProgram, nullptr);
    auto* loadedStyle = dynamic_cast<Qvk::GS_PaperStripMusicBox_Style*>(loadedProgram->getStyle());
    ASSERT_NE(loadedStyle, nullptr);
    // The complete text forms are compared, so any field lost or changed shows in the diff.
    EXPECT_EQ(fieldsText(loadedBox, false), fieldsText(box, false));
    EXPECT_EQ(fieldsText(loadedProgram, false), fieldsText(program, false));
    EXPECT_EQ(fieldsText(loadedStyle, false), fieldsText(style, false));
    // A few in memory, beyond their text forms.
    EXPECT_EQ(loadedBox->effective_trigger_spacing, 6.25f);
    EXPECT_EQ(loadedBox->getRange().get(50), 2);
    EXPECT_EQ(loadedBox->getRange().get(60), 0);
    EXPECT_EQ(loadedStyle->note_color, style->note_color);
    EXPECT_EQ(loadedStyle->page_margin, style->page_margin);
    EXPECT_EQ(loadedStyle->cut_line_thickness, 0.125f);
    EXPECT_STREQ(loadedStyle->append_subtitle.data(), "追加\nmore");
    EXPECT_STREQ(loadedProgram->title.data(), "纸带 \"Title\"");
    // The default style the user resets to is not touched by the file.
    EXPECT_EQ(unchangedFields(loadedProgram->getDefaultStyle()).size(), style->getClass()->getFields().size() + 1);
    EXPECT_FALSE(loaded->project->isModified());

    // The loaded project saves to the reference bytes.
    EXPECT_EQ(saveBytes(*loaded->project), first);

    // Values finer than the text form keeps are rounded once by the first save; later saves keep them.
    style->note_color = Orv::SColorF(1.0f / 3.0f, 0.123456f, 0.987654f, 0.5f);
    style->note_size = 2.0f / 3.0f;
    box->min_bpm = 1000.0f / 7.0f;
    // These change the original after its first save. The new save rounds them, and the next load
    // and save keep them.
    auto again = loadBytes(saveBytes(original));
    const std::vector<uint8_t> second = saveBytes(*again->project);
    EXPECT_EQ(saveBytes(*loadBytes(second)->project), second);
}

TEST(ProjectFileLoadSave, SavedRecordsFollowTheFormat) {
    TestProject project;
    fillProject(project);
    QvpProjectFile file;
    project.writeProjectFile(&file, false);
    EXPECT_EQ(file.header.formatVersion, 2);
    // 120 BPM is 60,000,000 / 120 = 500000 microseconds per quarter note.
    EXPECT_EQ(file.header.tempo, 500000u);
    EXPECT_EQ(file.header.minimumVersion[0], 3);
    EXPECT_EQ(file.header.minimumVersion[1], 1);
    EXPECT_EQ(file.header.minimumVersion[2], 2);
    // The instrument is stored by class name.
    EXPECT_STREQ(file.header.instrumentClass.data(), "Instrument_PaperStripMusicBox");
    int length = 0;
    const void* note = file.header.getMetadata("note", length);
    ASSERT_NE(note, nullptr);
    // Only the first 45 bytes of the note are fixed; the rest is not checked.
    EXPECT_EQ(std::string(static_cast<const char*>(note), 45), " [ **** This file created by Quavertonwick - ");
    ASSERT_NE(file.header.getMetadata("ti", length), nullptr);
    // Each of the two characters takes three bytes in UTF-8, so 6 + 1 = 7.
    EXPECT_EQ(length, 7); // "标题" and its zero byte
    const void* ignored = file.getMetadata("ignore_issues", length);
    // Ignored issues are joined with '/' and stored without a zero byte: 17 bytes for the two
    // names.
    EXPECT_EQ(std::string(static_cast<const char*>(ignored), static_cast<size_t>(length)), "issue-bpm/issue-x");
    const void* cfg = file.getMetadata("instrument_cfg", length);
    ASSERT_NE(cfg, nullptr);
    // The instrument configuration, unlike the ignore list, ends with a zero byte.
    EXPECT_EQ(static_cast<const char*>(cfg)[length - 1], '\0');

    // Channel 0 is the main channel, without metadata; then the channels by id.
    ASSERT_EQ(file.channels.size(), 3);
    EXPECT_EQ(file.channels[0]->id, 0u);
    // Gains are stored in thousandths, so 0.5 becomes 500 and 0.7 becomes 700.
    EXPECT_EQ(file.channels[0]->volume, 500);
    EXPECT_EQ(file.channels[0]->metadata.size(), 0);
    EXPECT_EQ(file.channels[1]->id, 4u);
    EXPECT_EQ(file.channels[1]->volume, 700);
    const void* rg = file.channels[1]->getMetadata("rg", length);
    // Six bytes for the three keys that have layers.
    ASSERT_EQ(length, 6);
    EXPECT_EQ(std::memcmp(rg, "\x3c\x01\x3e\x02\x7f\x03", 6), 0);
    const void* tp = file.channels[1]->getMetadata("tp", length);
    // The transposition is stored as a four-byte integer.
    ASSERT_EQ(length, 4);
    EXPECT_EQ(std::memcmp(tp, "\xfb\xff\xff\xff", 4), 0);
    // Tracks by id: 2 before 5; velocity 0.5 becomes 127.
    ASSERT_EQ(file.tracks.size(), 2);
    EXPECT_STREQ(file.tracks[0]->name.data(), "Earlier");
    // The second track record is Later, whose first note has velocity 0.5.
    const auto* saved = dynamic_cast<QvpProjectFile::Track::NoteEvent*>(file.tracks[1]->events[0]);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->velocity, 127);
    EXPECT_EQ(dynamic_cast<QvpProjectFile::BPMAndTimeSignatureMarker*>(file.timemarkers[0])->tempo, 666667u); // rounded
}

TEST(ProjectFileLoadSave, EmptyIgnoreListIsStillWritten) {
    TestProject project;
    QvpProjectFile file;
    project.writeProjectFile(&file, false);
    // Starting at -1 proves that getMetadata set the length to 0, rather than leaving it
    // unchanged.
    int length = -1;
    // The key is present even with nothing in it.
    EXPECT_NE(file.getMetadata("ignore_issues", length), nullptr);
    EXPECT_EQ(length, 0);
    // A preset instrument stores no configuration.
    TestProject preset;
    preset.setInstrumentClass(Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass());
    QvpProjectFile presetFile;
    preset.writeProjectFile(&presetFile, false);
    EXPECT_EQ(presetFile.getMetadata("instrument_cfg", length), nullptr);
    auto loaded = loadRecords(presetFile);
    // Loading an empty ignore list adds no empty entry.
    EXPECT_FALSE(loaded->project->hasIgnoreIssues(""));
}

// A format-0 file as the 3.0 program wrote it: a 30-note paper-strip box an octave higher than now.
TEST(ProjectFileLoadSave, FormatZeroPaperStripFilesAreLoweredAnOctave) {
    // QVK_TEST_DATA_DIR is a preprocessor macro that gives the test data folder.
    const std::string path = std::string(QVK_TEST_DATA_DIR) + "/projects/format0_paperstrip30.qvp";
    Orv::SFileReadStream stream;
    ASSERT_TRUE(stream.open(path.c_str())) << path;
    QvpProjectFile file;
    Orv::SException error;
    ASSERT_TRUE(file.read(&stream, &error)) << error.message();
    // Makes sure the stored fixture really is format 0, since otherwise the upgrade would not run.
    ASSERT_EQ(file.header.formatVersion, 0);
    auto loaded = loadRecords(file);
    Project& project = *loaded->project;
    EXPECT_EQ(project.getInstrument()->getClass(), Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass());
    ASSERT_EQ(project.getTracksCount(), 1u);
    const auto notes = notesOf(*project.getTrack(1));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0]->getKey().number(), 60); // 72
    EXPECT_EQ(notes[1]->getKey().number(), 0);  // 5, clamped
    ASSERT_EQ(loaded->notices.size(), 1);
    // rfind with position 0 only tests whether the notice begins with the given text.
    EXPECT_EQ(std::string(loaded->notices[0].data()).rfind("您打开的为3.0.0版本的工程文件\n", 0), 0u);
    // Every channel record of format 0 is a channel of its own; the main channel gets a limiter at the end.
    ASSERT_NE(project.getChannel(0), nullptr);
    const auto& mainEffects = project.getMainChannel()->getEffects();
    ASSERT_GE(mainEffects.size(), 1);
    // The limiter must be the last effect of the main channel.
    EXPECT_NE(dynamic_cast<Qvk::Effect_Limiter*>(mainEffects[mainEffects.size() - 1]), nullptr);
    // The old reverb settings become a reverb effect.
    const auto& effects = project.getChannel(0)->getEffects();
    ASSERT_EQ(effects.size(), 1);
    const auto* reverb = dynamic_cast<Qvk::Effect_Reverb*>(effects[0]);
    ASSERT_NE(reverb, nullptr);
    EXPECT_FLOAT_EQ(reverb->getEffectMix(), 0.5f);
    EXPECT_FLOAT_EQ(reverb->getRoomSize(), 0.25f);
    // The old key list is lowered too: 72 and 73 become 60 and 61. The box's own range lacks those keys' company,
    // so the channel now keeps the intersection as a range of its own.
    EXPECT_FALSE(project.getChannel(0)->isInheritRange());
    EXPECT_EQ(project.getChannel(0)->getRange()[60], 1);
    EXPECT_EQ(project.getChannel(0)->getRange()[72], 0);
    // Upgrading on load does not mark the project modified.
    EXPECT_FALSE(project.isModified());
    // Saving again writes format 2, which loads without the notice.
    auto again = loadBytes(saveBytes(project));
    EXPECT_EQ(again->notices.size(), 0);
    // The notes are already at their new keys, so the second load leaves key 60 where it is.
    EXPECT_EQ(notesOf(*again->project->getTrack(1))[0]->getKey().number(), 60);
}

TEST(ProjectFileLoadSave, OlderFormatsAndChannelRecords) {
    // Format 1 names the base class for what is now the general MIDI instrument.
    {
        QvpProjectFile file;
        file.header.formatVersion = 1;
        file.header.tempo = 500000;
        file.header.beatsPerBar = 4;
        file.header.stepsPerBar = 4;
        file.header.instrumentClass = "Instrument";
        auto loaded = loadRecords(file);
        EXPECT_EQ(loaded->project->getInstrument()->getClass(), Qvk::GeneralInstrument::StaticClass());
        // Format 1 gets no notice.
        EXPECT_TRUE(loaded->notices.empty());
    }
    // Format 2: record 0 configures the main channel, record 3 becomes channel 3; a second id 3 is refused.
    {
        QvpProjectFile file;
        file.header.formatVersion = 2;
        file.header.tempo = 500000;
        file.header.beatsPerBar = 4;
        file.header.stepsPerBar = 4;
        file.header.instrumentClass = "NoSuchInstrument"; // keeps the current instrument
        // Three records: id 0, then two that both claim id 3.
        for (uint32_t id : {0u, 3u, 3u}) {
            auto* record = new QvpProjectFile::Channel();
            record->id = id;
            record->volume = 250;
            // The name in record 0 is not applied, so the main channel's name stays empty.
            record->name = id == 0 ? "ignored" : "Three";
            record->timbreSoundFont = "MissingFont";
            file.channels.append(record);
        }
        auto loaded = loadRecords(file);
        Project& project = *loaded->project;
        // A volume of 250 thousandths gives 0.25 on the main channel.
        EXPECT_FLOAT_EQ(project.getMainChannel()->getVolume(), 0.25f);
        EXPECT_STREQ(project.getMainChannel()->getName().data(), "");
        // Only channel 3 counts: the main channel is not counted, and the duplicate was refused.
        EXPECT_EQ(project.getChannelsCount(), 1u);
        ASSERT_NE(project.getChannel(3), nullptr);
        EXPECT_STREQ(project.getChannel(3)->getName().data(), "Three");
        // The lost font is reported once, although all three records name it, followed by the
        // refused duplicate.
        EXPECT_EQ(texts(loaded->errors),
                  (std::vector<std::string>{"音色：\"MissingFont\" 丢失！", "通道：3 添加失败！"}));
        // Without an error list nothing is reported and the load goes on.
        auto quiet = loadRecords(file, false);
        EXPECT_EQ(quiet->project->getChannelsCount(), 1u);
        EXPECT_EQ(quiet->errors.size(), 0);
    }
}

// Only format-0 files of the 30- and 15-note boxes were written an octave high; only format 0 lacked the limiter.
TEST(ProjectFileLoadSave, UpgradesFollowTheFormatVersionAndTheBox) {
    struct UpgradeCase {
        int16_t version;
        const char* instrument;
        int lowered; // semitones the notes and old range keys come down
        bool limiter;
    };
    const UpgradeCase cases[] = {
        {0, "Instrument_Preset_PaperStripMusicBox_30Note", 12, true},
        {0, "Instrument_Preset_PaperStripMusicBox_15Note", 12, true},
        {0, "Instrument_Preset_PaperStripMusicBox_20Note", 0, true},
        {0, "Instrument_PaperStripMusicBox", 0, true}, // the custom box: exact classes only
        {1, "Instrument_Preset_PaperStripMusicBox_30Note", 0, false},
        {2, "Instrument_Preset_PaperStripMusicBox_30Note", 0, false},
    };
    for (const UpgradeCase& c : cases) {
        // Names each case in failure output, for example "Instrument_PaperStripMusicBox v0".
        const std::string name = std::string(c.instrument) + " v" + std::to_string(c.version);
        QvpProjectFile file;
        file.header.formatVersion = c.version;
        file.header.tempo = 500000;
        file.header.beatsPerBar = 4;
        file.header.stepsPerBar = 4;
        file.header.instrumentClass = c.instrument;
        auto* main = new QvpProjectFile::Channel(); // the main channel from format 1 on, channel 0 before
        main->addMetadata("rg", 2, "\x48\x04");     // keys 72 and 4 (a format below 2 lists keys)
        file.channels.append(main);
        for (int t = 0; t < 3; ++t) {
            auto* track = new QvpProjectFile::Track();
            // When lowered by 12, keys 84, 72 and 5 become 72, 60 and 0, since 5 − 12 is clamped
            // to key 0.
            for (uint8_t key : {uint8_t{84}, uint8_t{72}, uint8_t{5}}) {
                auto* note = new QvpProjectFile::Track::NoteEvent();
                note->key = key;
                // Ticks 0, 10 and 20 for the three tracks.
                note->tick = t * 10;
                track->addEvent(note);
            }
            file.tracks.append(track);
        }
        auto loaded = loadRecords(file);
        Project& project = *loaded->project;
        ASSERT_EQ(project.getTracksCount(), 3u) << name;
        for (uint32_t id = 1; id <= 3; ++id) {
            const auto notes = notesOf(*project.getTrack(id));
            ASSERT_EQ(notes.size(), 3u) << name;
            EXPECT_EQ(notes[0]->getKey().number(), 84 - c.lowered) << name;
            EXPECT_EQ(notes[1]->getKey().number(), 72 - c.lowered) << name;
            EXPECT_EQ(notes[2]->getKey().number(), c.lowered > 0 ? 0 : 5) << name; // clamped at key 0
        }
        // The notice comes once, however many notes were lowered.
        EXPECT_EQ(loaded->notices.size(), c.lowered > 0 ? 1 : 0) << name;
        const auto& mainEffects = project.getMainChannel()->getEffects();
        // A limiter is added only for format 0.
        EXPECT_EQ(mainEffects.size(), c.limiter ? 1 : 0) << name;
        if (c.limiter && mainEffects.size() == 1) {
            EXPECT_NE(dynamic_cast<Qvk::Effect_Limiter*>(mainEffects[0]), nullptr) << name;
        }
        if (c.version == 0) {
            // Record 0 is a channel of its own; its old key list moved with the notes.
            Channel* channel = project.getChannel(0);
            ASSERT_NE(channel, nullptr) << name;
            // The old key 72 in the range follows the notes: it lands on 60 when lowered and stays
            // at 72 otherwise.
            EXPECT_EQ(channel->getRange()[72 - c.lowered], 1) << name;
        } else {
            // From format 1 on, record 0 configures the main channel and adds no channel.
            EXPECT_EQ(project.getChannelsCount(), 0u) << name;
        }
        EXPECT_FALSE(project.isModified()) << name;
    }
}

// Values a hostile or broken file may carry: each must be made safe, and the user told.
TEST(ProjectFileLoadSave, InvalidMusicalSettingsAreReplacedAndReported) {
    // Every musical header value is zero, and the marker carries negative beats and far too many
    // steps. The note has a key past 127, a negative tick and a length with the top bit set.
    QvpProjectFile file;
    file.header.formatVersion = 2;
    file.header.tempo = 0;
    file.header.ppq = 0;
    file.header.beatsPerBar = 0;
    file.header.stepsPerBar = 0;
    file.header.scale = 0;
    auto* marker = new QvpProjectFile::BPMAndTimeSignatureMarker();
    marker->hasBpm = 1;
    marker->tempo = 0;
    marker->hasTimeSignature = 1;
    marker->beatsPerBar = -3;
    marker->stepsPerBar = 32767;
    file.timemarkers.append(marker);
    auto* track = new QvpProjectFile::Track();
    auto* note = new QvpProjectFile::Track::NoteEvent();
    note->key = 200;
    note->tick = -5;
    note->length = 0x80000000u;
    track->addEvent(note);
    file.tracks.append(track);

    auto loaded = loadRecords(file);
    Project& project = *loaded->project;
    // The header values become 120 BPM, 96 PPQ, one beat, whole-note steps and scale 100000.
    EXPECT_EQ(project.getBpm(), 120.0f);
    EXPECT_EQ(project.getPPQ(), 96);
    EXPECT_EQ(project.getBeatsPerBar(), 1);
    EXPECT_EQ(project.getStepsPerBar(), Qvk::ENoteType::Whole);
    EXPECT_EQ(project.getScale(), 100000);
    const auto* tempo = dynamic_cast<Project::BPMAndTimeSignatureMarker*>(project.getTimeMakers()[0]);
    ASSERT_NE(tempo, nullptr);
    EXPECT_EQ(tempo->getBpm(), 120.0f);
    EXPECT_EQ(tempo->getBeatsPerBar(), 1);
    // Beats of -3 become 1, and steps of 32767 become the sixty-fourth note.
    EXPECT_EQ(tempo->getStepsPerBar(), Qvk::ENoteType::SixtyFourth);
    const auto notes = notesOf(*project.getTrack(1));
    ASSERT_EQ(notes.size(), 1u);
    // The note is clamped: key 200 to 127, tick -5 to 0, and the length to 0.
    EXPECT_EQ(notes[0]->getKey().number(), 127);
    EXPECT_EQ(notes[0]->getTick(), 0u);
    EXPECT_EQ(notes[0]->getLength(), 0u);
    EXPECT_EQ(loaded->notices.size(), 8) << ::testing::PrintToString(texts(loaded->notices));
    // Repairs made while loading do not mark the project modified.
    EXPECT_FALSE(project.isModified());
}

// A marker's invalid tempo or time signature is always replaced, but reported only where the marker uses it.
TEST(ProjectFileLoadSave, InvalidMarkerValuesAreReportedWhereUsed) {
    struct MarkerCase {
        uint8_t hasBpm;
        uint32_t tempo;
        uint8_t hasTimeSignature;
        int16_t beats;
        int16_t steps;
        int notices;
        float bpm;
        int16_t loadedBeats;
        Qvk::ENoteType loadedSteps;
    };
    // The second and sixth cases show unused values replaced without a notice: tempo 0 still loads
    // as 120 BPM, and beats -2 with steps 500 load as one beat of sixty-fourth notes. A tempo of
    // 1000000 us per quarter note is 60 BPM and is kept whether or not the marker uses it.
    const MarkerCase cases[] = {
        {1, 0, 1, 3, 8, 1, 120.0f, 3, Qvk::ENoteType::Eighth},
        {0, 0, 1, 3, 8, 0, 120.0f, 3, Qvk::ENoteType::Eighth},
        {1, 0x80000000u, 0, 0, 0, 1, 120.0f, 1, Qvk::ENoteType::Whole}, // negative as i32
        {0, 1000000, 1, 0, 4, 1, 60.0f, 1, Qvk::ENoteType::Quarter},
        {1, 1000000, 1, 4, 0, 1, 60.0f, 4, Qvk::ENoteType::Whole},
        {1, 1000000, 0, -2, 500, 0, 60.0f, 1, Qvk::ENoteType::SixtyFourth},
        {0, 0, 0, 0, 0, 0, 120.0f, 1, Qvk::ENoteType::Whole},
    };
    for (const MarkerCase& c : cases) {
        const std::string name = std::to_string(c.hasBpm) + "/" + std::to_string(c.tempo) + " " +
                                 std::to_string(c.hasTimeSignature) + "/" + std::to_string(c.beats) + "/" +
                                 std::to_string(c.steps);
        QvpProjectFile file;
        file.header.formatVersion = 2;
        file.header.tempo = 500000;
        file.header.beatsPerBar = 4;
        file.header.stepsPerBar = 4;
        auto* record = new QvpProjectFile::BPMAndTimeSignatureMarker();
        record->hasBpm = c.hasBpm;
        record->tempo = c.tempo;
        record->hasTimeSignature = c.hasTimeSignature;
        record->beatsPerBar = c.beats;
        record->stepsPerBar = c.steps;
        file.timemarkers.append(record);
        auto loaded = loadRecords(file);
        EXPECT_EQ(loaded->notices.size(), c.notices)
            << name << ": " << ::testing::PrintToString(texts(loaded->notices));
        const auto markers = loaded->project->getTimeMakers();
        ASSERT_EQ(markers.size(), 1) << name;
        const auto* marker = dynamic_cast<Project::BPMAndTimeSignatureMarker*>(markers[0]);
        ASSERT_NE(marker, nullptr) << name;
        EXPECT_EQ(marker->hasBpm(), c.hasBpm != 0) << name;
        EXPECT_EQ(marker->hasTimeSignature(), c.hasTimeSignature != 0) << name;
        // Exact float comparison: replaced and converted values must come out exactly as listed.
        EXPECT_EQ(marker->getBpm(), c.bpm) << name;
        EXPECT_EQ(marker->getBeatsPerBar(), c.loadedBeats) << name;
        EXPECT_EQ(marker->getStepsPerBar(), c.loadedSteps) << name;
    }
}

TEST(ProjectFileLoadSave, SmallChannelFieldsAreCheckedBeforeUse) {
    QvpProjectFile file;
    file.header.formatVersion = 2;
    file.header.tempo = 500000;
    file.header.beatsPerBar = 4;
    file.header.stepsPerBar = 4;
    auto* main = new QvpProjectFile::Channel();
    file.channels.append(main);
    auto* record = new QvpProjectFile::Channel();
    record->id = 1;
    record->addMetadata("tp", 2, "\x05\x00");                     // too short for an i32: ignored
    record->addMetadata("pg", 0, nullptr);                        // no byte: ignored
    record->addMetadata("ntm", 1, "\x09");                        // no such trigger mode: ignored
    record->addMetadata("rg", 7, "\x3c\x02\xc8\x01\x7f\x01\x40"); // key 200 ignored, odd byte ignored
    file.channels.append(record);
    auto loaded = loadRecords(file);
    Channel* channel = loaded->project->getChannel(1);
    ASSERT_NE(channel, nullptr);
    // Each unusable value leaves the channel's default: no transposition, taking part in
    // generation, and the trigger mode inherited.
    EXPECT_EQ(channel->getTranspose(), 0);
    EXPECT_TRUE(channel->isParticipateGenerate());
    EXPECT_EQ(channel->getNoteTriggerMode(), Qvk::ENoteTriggerMode::Inherit);
    EXPECT_EQ(channel->getRange()[60], 2);
    EXPECT_EQ(channel->getRange()[127], 1);
    EXPECT_EQ(channel->getRange()[64], 0);
    int sum = 0;
    for (int key = 0; key < 128; ++key) {
        sum += channel->getRange()[key];
    }
    // The range sums to 3: two layers on key 60, one on key 127, and nothing else.
    EXPECT_EQ(sum, 3);

    // Format 1 keeps a plain key list: each key gets one layer, keys past 127 are ignored.
    file.header.formatVersion = 1;
    // The same channel record is reused, with its range replaced by a plain key list.
    file.channels[1]->metadata.clear();
    file.channels[1]->addMetadata("rg", 3, "\x3c\xc8\x7f");
    auto old = loadRecords(file);
    Channel* oldChannel = old->project->getChannel(1);
    ASSERT_NE(oldChannel, nullptr);
    sum = 0;
    for (int key = 0; key < 128; ++key) {
        sum += oldChannel->getRange()[key];
    }
    // Two keys with one layer each give a sum of 2.
    EXPECT_EQ(sum, 2);
    EXPECT_EQ(oldChannel->getRange()[60], 1);
    EXPECT_EQ(oldChannel->getRange()[127], 1);
}

// Saving to disk: the flag, a failed save and oversized fields.
class ProjectFileSaverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep concurrent runs and separate tests apart. Anything an
        // earlier run left behind is removed before use.
        m_folder =
            std::filesystem::temp_directory_path() / ("qvk_saver_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string path(const char* name) const { return (m_folder / name).string(); }
    // Reads the whole file in binary mode, with no line-ending changes.
    static std::string contents(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Counts the folder's direct entries, including folders and links, to show that no temporary
    // file stays behind.
    size_t fileCount() const {
        return static_cast<size_t>(
            std::distance(std::filesystem::directory_iterator(m_folder), std::filesystem::directory_iterator()));
    }

    std::filesystem::path m_folder;
};

TEST_F(ProjectFileSaverTest, NormalSaveClearsTheFlagAutosaveDoesNot) {
    TestProject project;
    fillProject(project);
    // fillProject leaves the project modified.
    ASSERT_TRUE(project.isModified());
    Orv::SException error;
    ASSERT_TRUE(Qvk::ProjectFileSaver::SaveProject(project, path("auto.qvp").c_str(),
                                                   Qvk::ProjectFileSaver::SaveKind::Autosave, &error));
    // An autosave writes the file but keeps the flag.
    EXPECT_TRUE(project.isModified());
    ASSERT_TRUE(Qvk::ProjectFileSaver::SaveProject(project, path("song.qvp").c_str(),
                                                   Qvk::ProjectFileSaver::SaveKind::Normal, &error));
    EXPECT_FALSE(project.isModified());
    const std::string saved = contents(path("song.qvp"));
    // Both kinds write the same bytes, which equal an in-memory save.
    EXPECT_EQ(saved, contents(path("auto.qvp")));
    EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.end()), saveBytes(project));
    EXPECT_EQ(fileCount(), 2u); // no temporary file stays behind
}

TEST_F(ProjectFileSaverTest, AFailedSaveKeepsTheOldFileAndTheFlag) {
    TestProject project;
    fillProject(project);
    const std::string target = path("song.qvp");
    std::ofstream(target, std::ios::binary) << "old contents";

    // The file system refuses the write part way (as a full disk does): RLIMIT_FSIZE makes write() fail.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Past the limit the kernel sends SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tight = old;
    // 64 bytes is far below the project's size, so the write stops part way.
    tight.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    Orv::SException error;
    const bool saved =
        Qvk::ProjectFileSaver::SaveProject(project, target.c_str(), Qvk::ProjectFileSaver::SaveKind::Normal, &error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(saved);
    // The failure is reported as a file system error, the old file is unchanged, and no partial or
    // temporary file is left.
    EXPECT_EQ(error.code(), Qvk::ProjectFileSaver::ErrorFileSystem);
    EXPECT_NE(std::string(error.message()).find("writing failed"), std::string::npos) << error.message();
    EXPECT_TRUE(project.isModified());
    EXPECT_EQ(contents(target), "old contents");
    EXPECT_EQ(fileCount(), 1u);

    // A folder in the way, and a folder that does not exist.
    std::filesystem::create_directory(path("folder.qvp"));
    EXPECT_FALSE(Qvk::ProjectFileSaver::SaveProject(project, path("folder.qvp").c_str(),
                                                    Qvk::ProjectFileSaver::SaveKind::Normal, &error));
    EXPECT_EQ(error.code(), Qvk::ProjectFileSaver::ErrorFileSystem);
    EXPECT_FALSE(Qvk::ProjectFileSaver::SaveProject(project, path("missing/song.qvp").c_str(),
                                                    Qvk::ProjectFileSaver::SaveKind::Normal, &error));
    EXPECT_EQ(error.code(), Qvk::ProjectFileSaver::ErrorFileSystem);
    EXPECT_TRUE(project.isModified());
    // The song file and the folder named folder.qvp; nothing else was left.
    EXPECT_EQ(fileCount(), 2u);
}

TEST_F(ProjectFileSaverTest, OversizedFieldsAreRefusedWithAReason) {
    TestProject project;
    fillProject(project);
    const std::string target = path("song.qvp");
    std::ofstream(target, std::ios::binary) << "old contents";
    // 40000 characters exceed what the track name field holds, so the save stops before touching
    // the file.
    project.getTrack(2)->setName(std::string(40000, 'x').c_str());
    Orv::SException error;
    EXPECT_FALSE(
        Qvk::ProjectFileSaver::SaveProject(project, target.c_str(), Qvk::ProjectFileSaver::SaveKind::Normal, &error));
    EXPECT_EQ(error.code(), QvpProjectFile::ErrorFieldTooLarge);
    EXPECT_NE(std::string(error.message()).find("track name"), std::string::npos) << error.message();
    EXPECT_TRUE(project.isModified());
    EXPECT_EQ(contents(target), "old contents");

    project.getTrack(2)->setName("fine");
    project.setComments(std::string(0x1000000, 'c').c_str()); // 16 MiB and its zero byte
    EXPECT_FALSE(
        Qvk::ProjectFileSaver::SaveProject(project, target.c_str(), Qvk::ProjectFileSaver::SaveKind::Normal, &error));
    EXPECT_EQ(error.code(), QvpProjectFile::ErrorFieldTooLarge);
    // The old file remains after both refusals.
    EXPECT_EQ(contents(target), "old contents");
}

// A read-only project file is not replaced, whoever saves (the rename would need only the folder's permission).
TEST_F(ProjectFileSaverTest, AReadOnlyFileIsRefusedAndKept) {
    TestProject project;
    fillProject(project);
    const std::string target = path("song.qvp");
    std::ofstream(target, std::ios::binary) << "old contents";
    // Read permission only, for owner, group and others.
    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
    Orv::SException error;
    EXPECT_FALSE(
        Qvk::ProjectFileSaver::SaveProject(project, target.c_str(), Qvk::ProjectFileSaver::SaveKind::Normal, &error));
    // The refusal gives a read-only reason and leaves no temporary file behind.
    EXPECT_EQ(error.code(), Qvk::ProjectFileSaver::ErrorFileSystem);
    EXPECT_NE(std::string(error.message()).find("read-only"), std::string::npos) << error.message();
    EXPECT_TRUE(project.isModified());
    EXPECT_EQ(contents(target), "old contents");
    EXPECT_EQ(fileCount(), 1u);
    // The text export goes through the same path and is refused too.
    EXPECT_FALSE(Qvk::ProjectFileSaver::ExportViza(project, target.c_str(), &error));
    EXPECT_EQ(contents(target), "old contents");

    // Writable again: the save goes through and keeps the file's permissions.
    std::filesystem::permissions(target, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    EXPECT_TRUE(
        Qvk::ProjectFileSaver::SaveProject(project, target.c_str(), Qvk::ProjectFileSaver::SaveKind::Normal, &error));
    EXPECT_FALSE(project.isModified());
    // The replaced file keeps the permissions of the file it replaced.
    EXPECT_EQ(std::filesystem::status(target).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read | std::filesystem::perms::others_read);
}

// Saving through a symbolic link (or a chain of them, relative or absolute) replaces the file it points to and
// keeps the link; a link to a file not yet there creates that file.
TEST_F(ProjectFileSaverTest, SavingThroughALinkChangesItsTarget) {
    TestProject project;
    fillProject(project);
    std::filesystem::create_directory(m_folder / "real");
    const std::string real = path("real/song.qvp");
    std::ofstream(real, std::ios::binary) << "old contents";
    // A relative link is resolved against the folder that holds it; the chain link points at it by
    // absolute path.
    std::filesystem::create_symlink("real/song.qvp", m_folder / "relative.qvp");
    std::filesystem::create_symlink(m_folder / "relative.qvp", m_folder / "chain.qvp");
    for (const char* link : {"relative.qvp", "chain.qvp"}) {
        // Reset before each case, so the check shows the bytes of this save.
        std::ofstream(real, std::ios::binary) << "old contents";
        Orv::SException error;
        ASSERT_TRUE(Qvk::ProjectFileSaver::SaveProject(project, path(link).c_str(),
                                                       Qvk::ProjectFileSaver::SaveKind::Normal, &error))
            << link << ": " << (error.message() ? error.message() : "");
        // The link is still a link and was not replaced by a file.
        EXPECT_TRUE(std::filesystem::is_symlink(path(link))) << link;
        const std::string saved = contents(real);
        EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.end()), saveBytes(project)) << link;
        EXPECT_EQ(fileCount(), 3u) << link; // the folder and the two links: no file beside them
    }

    // The old text format's export shares the path.
    Orv::SException error;
    // The export also writes through the chain to the real file.
    ASSERT_TRUE(Qvk::ProjectFileSaver::ExportViza(project, path("chain.qvp").c_str(), &error));
    EXPECT_TRUE(std::filesystem::is_symlink(path("chain.qvp")));
    EXPECT_NE(contents(real).rfind("QVP", 0), 0u);

    // A dangling link: its target is created.
    std::filesystem::create_symlink("real/new.qvp", m_folder / "dangling.qvp");
    ASSERT_TRUE(Qvk::ProjectFileSaver::SaveProject(project, path("dangling.qvp").c_str(),
                                                   Qvk::ProjectFileSaver::SaveKind::Normal, &error));
    EXPECT_TRUE(std::filesystem::is_symlink(path("dangling.qvp")));
    // The save creates real/new.qvp and leaves the link in place.
    EXPECT_TRUE(std::filesystem::is_regular_file(path("real/new.qvp")));
}

// A pipe (or a device) where the file would go is not swapped away for a file by the rename.
TEST_F(ProjectFileSaverTest, APipeInTheFilesPlaceIsRefusedAndKept) {
    TestProject project;
    fillProject(project);
    const std::string target = path("song.qvp");
    // A named pipe at the target path, readable and writable by its owner.
    ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
    Orv::SException error;
    EXPECT_FALSE(
        Qvk::ProjectFileSaver::SaveProject(project, target.c_str(), Qvk::ProjectFileSaver::SaveKind::Normal, &error));
    EXPECT_EQ(error.code(), Qvk::ProjectFileSaver::ErrorFileSystem);
    EXPECT_NE(std::string(error.message()).find("not a regular file"), std::string::npos) << error.message();
    // It is still a pipe, and nothing else was created beside it.
    EXPECT_TRUE(std::filesystem::is_fifo(target));
    EXPECT_EQ(fileCount(), 1u);
}

} // namespace

// The tempo scale is held to 0.00001x..100x on load: a damaged header's huge scale (up to about 21,000x) would
// overflow the crank-tempo text of the issue check.
TEST(ProjectFileLoadSave, TempoScaleOutOfRangeIsReplaced) {
    struct ScaleCase {
        int32_t stored;
        int32_t loaded;
        size_t notices;
    };
    // The scale is stored as 100000 per 1x, so 1 is the lowest value kept and 10000000 the
    // highest. Anything beyond that range, as well as 0 and negatives, becomes 100000 with one
    // notice.
    const ScaleCase cases[] = {
        {1, 1, 0},      {150000, 150000, 0},    {10000000, 10000000, 0}, {10000001, 100000, 1}, {INT32_MAX, 100000, 1},
        {0, 100000, 1}, {INT32_MIN, 100000, 1},
    };
    for (const ScaleCase& c : cases) {
        QvpProjectFile file;
        file.header.formatVersion = 2;
        file.header.tempo = 500000;
        file.header.beatsPerBar = 4;
        file.header.stepsPerBar = 4;
        file.header.scale = c.stored;
        file.header.instrumentClass = Orv::U8String("Instrument_Preset_PaperStripMusicBox_30Note");
        auto loaded = loadRecords(file);
        EXPECT_EQ(loaded->project->getScale(), c.loaded) << c.stored;
        // The notice list's size is cast so that both sides have the same type.
        EXPECT_EQ(static_cast<size_t>(loaded->notices.size()), c.notices)
            << c.stored << ": " << ::testing::PrintToString(texts(loaded->notices));
    }
}
