// A custom shift that pushes notes past the MIDI keys: the notes stay, at the nearest key, and the import
// counts them.

#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/midi/MidiImporter.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One track of quarter notes at 96 ticks a quarter.
std::string WriteSmf(const std::string& path, const std::vector<int>& keys) {
    std::vector<uint8_t> events;
    for (const int key : keys) {
        events.insert(events.end(),
                      {0x00, 0x90, static_cast<uint8_t>(key), 100, 0x60, 0x80, static_cast<uint8_t>(key), 0});
    }
    events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<uint8_t> file = {'M',
                                 'T',
                                 'h',
                                 'd',
                                 0,
                                 0,
                                 0,
                                 6,
                                 0,
                                 1,
                                 0,
                                 1,
                                 0,
                                 96,
                                 'M',
                                 'T',
                                 'r',
                                 'k',
                                 0,
                                 0,
                                 static_cast<uint8_t>(events.size() >> 8),
                                 static_cast<uint8_t>(events.size())};
    file.insert(file.end(), events.begin(), events.end());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return path;
}

TEST(MidiImportClamp, FarCustomShiftsKeepNotesAtTheEndKeysAndCountThem) {
    TestSupport::TempDir dir;
    const std::string path = WriteSmf(dir.file("tune.mid"), {0, 60, 127});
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
