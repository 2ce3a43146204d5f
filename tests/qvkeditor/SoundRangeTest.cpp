#include "qvkeditor/instrument/SoundRange.h"

#include "qvkeditor/instrument/GeneralInstrument.h"
#include "qvkeditor/project/Project.h"
#include "tests/qvkeditor/TestProject.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using Qvk::SoundRange;

using QvkTesting::TestProject;

// The keys inside the range with their values.
std::map<int, int> Keys(const SoundRange& range) {
    std::map<int, int> keys;
    for (int key = 0; key < 128; ++key) {
        if (range.get(key) != 0) {
            keys[key] = range.get(key);
        }
    }
    return keys;
}

TEST(SoundRangeText, ReadsAndPrintsTheTextForm) {
    struct Case {
        const char* text;
        std::map<int, int> keys;
        const char* printed;
    };
    const Case cases[] = {
        {"60,62,64:2", {{60, 1}, {62, 1}, {64, 2}}, "60,62,64:2"},
        {"60,62:3,200,64:0", {{60, 1}, {62, 3}, {64, 1}}, "60,62:3,64"},
        {"70:99", {{70, 16}}, "70:16"},
        {"70:16", {{70, 16}}, "70:16"},
        {"70:17", {{70, 16}}, "70:16"},
        {"70:1", {{70, 1}}, "70"},
        {"70:-4", {{70, 1}}, "70"},
        {"0,127", {{0, 1}, {127, 1}}, "0,127"},
        {"-1,128,5", {{5, 1}}, "5"},
        {"128:2,-1:3", {}, ""},
        {"", {}, ""},
        // Listed twice: the later entry wins; order in the text does not matter.
        {"64:3,60,64:2", {{60, 1}, {64, 2}}, "60,64:2"},
        // Blanks around items are dropped; a second colon belongs to the value.
        {" 60 , 61:2 ", {{60, 1}, {61, 2}}, "60,61:2"},
        {"60:2:5", {{60, 2}}, "60:2"},
        // A group item counts by its first argument.
        {"k(61,99),62", {{61, 1}, {62, 1}}, "61,62"},
        // Items without a key number are skipped rather than read as key 0.
        {"60,,62", {{60, 1}, {62, 1}}, "60,62"},
        {"x,60,:3", {{60, 1}}, "60"},
        {"60,", {{60, 1}}, "60"},
        // A value that is no number is clamped up to one layer.
        {"60:x", {{60, 1}}, "60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SoundRange range;
        EXPECT_TRUE(range.fromString(Orv::U8String(c.text)));
        EXPECT_EQ(Keys(range), c.keys);
        EXPECT_EQ(std::string(range.toString().data()), c.printed);

        // What it prints reads back to the same range.
        SoundRange again;
        EXPECT_TRUE(again.fromString(range.toString()));
        EXPECT_EQ(again, range);
    }
}

TEST(SoundRangeText, MalformedTextsLeaveAnEmptyRange) {
    for (const char* text : {"60,(62", "60)", "{60}", "a(60)b", "a(b(60))", "60,a(61"}) {
        SCOPED_TRACE(text);
        SoundRange range; // starts with every key inside
        EXPECT_FALSE(range.fromString(Orv::U8String(text)));
        EXPECT_TRUE(Keys(range).empty());
        EXPECT_TRUE(range.toString().empty());
    }
}

TEST(SoundRangeKeys, KeyListsKeepOnlyKeysOneTo127) {
    struct Case {
        uint16_t entries[3];
        std::map<int, int> keys;
    };
    const Case cases[] = {
        {{0x0100, 0x013C, 0x013C}, {{60, 1}}}, // key 0 is skipped
        {{0x0380, 0x01FF, 0x0240}, {{64, 2}}}, // key bytes 128 and 255 read as negative
        {{0x017F, 0x0101, 0x0000}, {{1, 1}, {127, 1}}},
        {{0x053C, 0x023C, 0x0000}, {{60, 2}}}, // the later entry wins
    };
    for (const Case& c : cases) {
        const Orv::SArray<SoundRange::IDV> list{SoundRange::IDV(c.entries[0]), SoundRange::IDV(c.entries[1]),
                                                SoundRange::IDV(c.entries[2])};
        const SoundRange range(list);
        EXPECT_EQ(Keys(range), c.keys) << std::hex << c.entries[0];
    }
    EXPECT_TRUE(Keys(SoundRange(Orv::SArray<SoundRange::IDV>())).empty());
}

TEST(SoundRangeKeys, CopiesAreValuesWithoutTheOwner) {
    TestProject project;
    auto* const instrument = new Qvk::GeneralInstrument();
    project.setInstrument(instrument);

    // A copy taken from the instrument's range changes without touching the project.
    SoundRange copy(instrument->getRange());
    EXPECT_EQ(copy.getOwner(), nullptr);
    project.clearModified();
    copy.setValue(Orv::SArray<SoundRange::IDV>{SoundRange::IDV(61, 1)});
    EXPECT_FALSE(project.isModified());

    // Assigning into the instrument's range keeps its owner, so later changes still mark the project.
    instrument->getRange() = copy;
    EXPECT_EQ(instrument->getRange().getOwner(), instrument);
    EXPECT_EQ(instrument->isVisibleNote(61), 1);
    EXPECT_EQ(instrument->isVisibleNote(60), 0);
    int8_t bytes[128] = {};
    bytes[72] = 3;
    instrument->getRange().setValue(bytes);
    EXPECT_TRUE(project.isModified());
    EXPECT_EQ(instrument->isVisibleNote(72), 3);
}

} // namespace
