// A custom shift that pushes notes past the MIDI keys: the notes stay, at the nearest key, and the import
// counts them.

#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/midi/MidiImporter.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/support/SmfBytes.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(MidiImportClamp, FarCustomShiftsKeepNotesAtTheEndKeysAndCountThem) {
    TestSupport::TempDir dir;
    // One track of quarter notes.
    const std::string path =
        TestSupport::WriteSmf(dir.file("tune.mid"), TestSupport::Smf(96, {TestSupport::QuarterNotes({0, 60, 127})}));
    struct Case {
        int32_t shift;
        std::vector<int> keys;
        int32_t clamped;
    };
    const Case cases[] = {
        {999, {127, 127, 127}, 3}, {-999, {0, 0, 0}, 3}, {67, {67, 127, 127}, 1},
        {-60, {0, 0, 67}, 1},      {0, {0, 60, 127}, 0},
    };
    for (const Case& c : cases) {
        Qvk::Editor editor;
        Qvk::Project* project = editor.newProject(nullptr);
        ASSERT_NE(project, nullptr);
        Qvk::MidiImporter importer(&editor);
        importer.filePath = Orv::U8String(path.c_str());
        importer.transposeMode = 0;
        importer.customTranspose = c.shift;
        ASSERT_TRUE(importer.execute().success()) << c.shift;
        EXPECT_EQ(importer.clampedKeys, c.clamped) << c.shift;
        std::vector<int> keys;
        for (const Qvk::Track* track : project->getTracks()) {
            for (Qvk::Track::Event* event : track->getEvents()) {
                if (const auto* note = dynamic_cast<const Qvk::Track::NoteEvent*>(event)) {
                    keys.push_back(note->getKey().number());
                }
            }
        }
        EXPECT_EQ(keys, c.keys) << c.shift;
    }
}

} // namespace
