/*
 * Tests the SF2 sound-font layer. An in-memory bank built by the SF2Test helpers is loaded
 * straight into a SoundFont, or written to a temporary file and registered with the
 * SoundFontManager. It is then played by a Synthesizer or by the lower-level SF2Synth.
 * SoundFontManager::Get returns one shared instance, so each registration uses a process-id-tagged
 * name and is unloaded before the test ends. Playback is judged by rendered energy, not waveform
 * shape. The INFO tests splice a hand-built LIST chunk into the bank's RIFF data to check how
 * sub-chunk sizes bound the reads.
 */
#include "qvkeditor/synth/SoundFont.h"
#include "qvkeditor/synth/SoundFontManager.h"
#include "qvkeditor/synth/SoundFontRef.h"
#include "qvkeditor/synth/Synthesizer.h"

#include "SF2TestBank.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace Qvk;
using SF2Test::Bank;
using SF2Test::Bytes;

// Presets "Z" (bank 0, program 0), "A" (0, 5), "A2" (0, 5), "Drums" (128, 0), all playing a looped sine.
Bytes TestBank() {
    // The presets are pushed out of bank/program order, with the two "A" presets sharing one slot,
    // so the sorted listing and the first-match lookup in the first test check real work.
    Bank bank;
    SF2Test::Sample sample;
    sample.data = SF2Test::sine(441.0, 4410);
    sample.loopStart = 100;
    sample.loopEnd = 4400;
    bank.samples.push_back(sample);
    bank.instruments.push_back({"inst", {{{{53, 0}}}}});
    const SF2Test::Zone zone{{{41, 0}}};
    bank.presets = {{"A", 5, 0, {zone}}, {"Drums", 0, 128, {zone}}, {"A2", 5, 0, {zone}}, {"Z", 0, 0, {zone}}};
    return bank.bytes();
}

// mkstemps keeps the last 4 characters (".sf2") and replaces only the six X's, so the file keeps
// the extension the loaders see. EXPECT is used rather than ASSERT because this helper returns a
// value. Callers delete the file themselves.
std::string WriteTemporary(const Bytes& bytes) {
    char path[] = "/tmp/qvk-sf2-XXXXXX.sf2";
    const int fd = mkstemps(path, 4);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    return path;
}

// The test bank with its INFO list replaced by `info` (a whole LIST chunk).
Bytes WithInfo(const Bytes& info) {
    // Assumes the builder puts the INFO list first, right after the 12-byte RIFF header ("RIFF",
    // size, form type). Bytes 16..19 are then that list's little-endian size, and the old list
    // spans 8 + oldSize bytes from offset 12.
    const Bytes bytes = TestBank();
    const uint32_t oldSize =
        static_cast<uint32_t>(bytes[16] | (bytes[17] << 8) | (bytes[18] << 16) | (bytes[19] << 24));
    Bytes out(bytes.begin(), bytes.begin() + 12);
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), bytes.begin() + 12 + 8 + oldSize, bytes.end());
    // The RIFF size counts everything after its own 8-byte header; a 1000-byte result stores 992
    // at offsets 4..7.
    const auto riffSize = static_cast<uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i) {
        out[4 + i] = static_cast<uint8_t>(riffSize >> (8 * i));
    }
    return out;
}

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The buffer holds interleaved stereo, hence two floats per frame. Zero means exact silence. Each
// call also advances the synthesizer by `frames`, which the tests use to let time pass.
double Energy(Synthesizer& synthesizer, int frames) {
    std::vector<float> buffer(static_cast<size_t>(frames) * 2, 0.0f);
    synthesizer.render(buffer.data(), frames);
    double energy = 0.0;
    for (const float sample : buffer) {
        energy += static_cast<double>(sample) * sample;
    }
    return energy;
}

TEST(SynthTest, SoundFontListsSortedPresetsAndInfo) {
    // The expected order is sorted by bank, then program, with equal keys keeping file order (A
    // before A2). Each preset's id is its position in that sorted list.
    const Bytes bytes = TestBank();
    SoundFont font;
    ASSERT_TRUE(font.loadMemory(bytes.data(), bytes.size(), Orv::U8String("memory.sf2")));
    ASSERT_EQ(font.getPresets().size(), 4);
    const char* const names[] = {"Z", "A", "A2", "Drums"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(font.getPresets()[static_cast<unsigned int>(i)].getName(), Orv::U8String(names[i]));
        EXPECT_EQ(font.getPresets()[static_cast<unsigned int>(i)].getId(), i);
    }
    EXPECT_EQ(font.getInfo().bankName, Orv::U8String("Test"));
    EXPECT_TRUE(font.getInfo().comments.empty());
    EXPECT_EQ(font.getSize(), bytes.size());
    EXPECT_NE(font.getData(), nullptr);

    // The first argument selects the bank and the second the program: (0, 5) finds A, and (128, 0)
    // finds Drums at sorted position 3.
    ASSERT_NE(font.getPresetIndex(0, 5), nullptr);
    EXPECT_EQ(font.getPresetIndex(0, 5)->getName(), Orv::U8String("A")); // the first of two
    ASSERT_NE(font.getPresetIndex(128, 0), nullptr);
    EXPECT_EQ(font.getPresetIndex(128, 0)->getId(), 3);
    EXPECT_EQ(font.getPresetIndex(1, 0), nullptr);

    SoundFont broken;
    // Forty bytes cut the file inside its first list, so the load fails and no presets are left
    // behind.
    const Bytes truncated(bytes.begin(), bytes.begin() + 40);
    EXPECT_FALSE(broken.loadMemory(truncated.data(), truncated.size(), Orv::U8String("cut.sf2")));
    EXPECT_TRUE(broken.getPresets().empty());
}

TEST(SynthTest, ManagerFilesFontsByNameAndReferencesExpire) {
    SoundFontManager* const manager = SoundFontManager::Get();
    ASSERT_EQ(manager, SoundFontManager::Get());
    const std::string path = WriteTemporary(TestBank());
    // The pid suffix keeps this name apart from names registered by other test processes.
    const std::string name = "qvk-synth-test-" + std::to_string(getpid());

    EXPECT_FALSE(static_cast<bool>(manager->getSoundFont(name.c_str())));
    ASSERT_TRUE(manager->loadSoundFont(path.c_str(), name.c_str()));
    // A second font under the same name: reported as loaded, the first stays.
    const SoundFontRef first = manager->getSoundFont(name.c_str());
    ASSERT_TRUE(static_cast<bool>(first));
    // Loading under a name already taken still returns true, but the lookup afterwards yields the
    // first font unchanged.
    EXPECT_TRUE(manager->loadSoundFont(path.c_str(), name.c_str()));
    EXPECT_EQ(manager->getSoundFont(name.c_str()), first);
    EXPECT_EQ(first->getIdName(), Orv::U8String(name.c_str()));
    EXPECT_EQ(first->getSrc(), Orv::U8String(path.c_str()));

    EXPECT_FALSE(manager->loadSoundFont("/nonexistent/qvk.sf2", "qvk-missing"));
    EXPECT_FALSE(static_cast<bool>(manager->getSoundFont("qvk-missing")));

    // References expire on unload: this copy, the original and the manager's own entry all go null
    // together, and a second unload of the same name returns false.
    const SoundFontRef copy = first;
    EXPECT_TRUE(manager->unloadSoundFont(name.c_str()));
    EXPECT_FALSE(manager->unloadSoundFont(name.c_str()));
    EXPECT_FALSE(static_cast<bool>(first));
    EXPECT_EQ(copy.operator->(), nullptr);
    EXPECT_EQ(first, SoundFontRef());
    // std::remove cleans up the temporary file written by WriteTemporary.
    std::remove(path.c_str());
}

TEST(SynthTest, SynthesizerPlaysTheLinkedPresetAndHonoursPizzicato) {
    SoundFontManager* const manager = SoundFontManager::Get();
    const std::string path = WriteTemporary(TestBank());
    const std::string name = "qvk-synth-play-" + std::to_string(getpid());
    ASSERT_TRUE(manager->loadSoundFont(path.c_str(), name.c_str()));
    // The file is deleted right after loading, and playback below still works. This shows the
    // manager holds the bank data itself rather than reading the file again.
    std::remove(path.c_str());

    Synthesizer synthesizer;
    // Unlinked: silent, neutral answers.
    synthesizer.noteOn(MidiKey(60), 0, 1.0f);
    EXPECT_EQ(Energy(synthesizer, 256), 0.0);
    EXPECT_EQ(synthesizer.getPresetIndex(0), 0);
    EXPECT_TRUE(synthesizer.getPreset(0).getName().empty());

    synthesizer.linkSoundFont(manager->getSoundFont(name.c_str()));
    synthesizer.setSampleRare(44100);
    for (signed char channel = 0; channel < 16; ++channel) {
        // Index 1 in the sorted list is preset "A" on every channel.
        synthesizer.setPresetIndex(channel, 1);
    }
    EXPECT_EQ(synthesizer.getPresetIndex(3), 1);
    EXPECT_EQ(synthesizer.getPreset(3).getName(), Orv::U8String("A"));

    synthesizer.noteOn(MidiKey(60), 0, 1.0f);
    EXPECT_GT(Energy(synthesizer, 2048), 0.0);

    // Pizzicato: the score's note-off is ignored, a forced one releases.
    synthesizer.setPizzicatoMode(true);
    synthesizer.noteOff(MidiKey(60), 0, false);
    // 4410 frames is 0.1 s at 44100 Hz. The note is still held here because the unforced note-off
    // was ignored.
    const double held = Energy(synthesizer, 4410);
    synthesizer.noteOff(MidiKey(60), 0, true);
    // One second of rendering lets the release run its course before energy is measured again.
    Energy(synthesizer, 44100);
    const double released = Energy(synthesizer, 4410);
    EXPECT_GT(held, 0.0);
    EXPECT_LT(released, held * 0.01);

    synthesizer.setPizzicatoMode(false);
    synthesizer.noteOn(MidiKey(60), 0, 1.0f);
    // The unload happens while a note is sounding. The synthesizer must then go silent and fall
    // back to preset index 0 without touching the freed font.
    ASSERT_TRUE(manager->unloadSoundFont(name.c_str()));
    // The font is gone: the synthesizer is silent without touching it.
    EXPECT_EQ(Energy(synthesizer, 256), 0.0);
    EXPECT_EQ(synthesizer.getPresetIndex(0), 0);
}

TEST(SynthTest, PizzicatoNoteOnReleasesTheEarlierNoteOfTheKey) {
    SoundFontManager* const manager = SoundFontManager::Get();
    // A looped tone: a note sounds until it is released.
    Bank bank;
    SF2Test::Sample sample;
    sample.data = SF2Test::sine(441.0, 4400);
    sample.loopEnd = 4400;
    bank.samples.push_back(sample);
    bank.instruments.push_back({"loop", {{{{54, 1}, {53, 0}}}}});
    bank.presets = {{"Loop", 0, 0, {SF2Test::Zone{{{41, 0}}}}}};
    const std::string path = WriteTemporary(bank.bytes());
    const std::string name = "qvk-synth-pizzicato-" + std::to_string(getpid());
    ASSERT_TRUE(manager->loadSoundFont(path.c_str(), name.c_str()));
    std::remove(path.c_str());
    // Two note-ons of one key, then one forced note-off, which releases the oldest note still held. Only when
    // the second note-on already released the first is the key silent afterwards.
    const struct {
        bool pizzicato;
        bool silentAfterOneNoteOff;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pizzicato ? "pizzicato" : "normal");
        Synthesizer synthesizer;
        synthesizer.linkSoundFont(manager->getSoundFont(name.c_str()));
        synthesizer.setSampleRare(44100);
        synthesizer.setPresetIndex(0, 0);
        synthesizer.setPizzicatoMode(c.pizzicato);
        synthesizer.noteOn(MidiKey(60), 0, 1.0f);
        // Rendering between note-ons keeps the two notes of the same key apart in time.
        Energy(synthesizer, 4410);
        synthesizer.noteOn(MidiKey(60), 0, 1.0f);
        synthesizer.noteOff(MidiKey(60), 0, false); // the score's note-off: ignored in pizzicato mode
        Energy(synthesizer, 4410);
        if (!c.pizzicato) {
            synthesizer.noteOn(MidiKey(60), 0, 1.0f); // keep two notes held, as in pizzicato mode
        }
        // In pizzicato mode, the second note-on has already released the first, so this forced
        // note-off leaves nothing held. In normal mode, two notes are held here, and one remains
        // after this.
        synthesizer.noteOff(MidiKey(60), 0, true);
        Energy(synthesizer, 44100);
        EXPECT_EQ(Energy(synthesizer, 4410) == 0.0, c.silentAfterOneNoteOff);
    }
    // The result is not checked; this only frees the shared name for other tests.
    manager->unloadSoundFont(name.c_str());
}

TEST(SynthTest, InfoSubChunksAreReadInsideTheirListByTheirDeclaredSizes) {
    using SF2Test::chunk;
    using SF2Test::list;
    struct Case {
        const char* name;
        Bytes info;
        const char* bankName;
        const char* comments;
    };
    Bytes tooLong = chunk("ICMT", Text("outside"));
    // Byte 4 of a chunk is the low byte of its size, so the 7-byte ICMT chunk now declares 200
    // bytes. The reader must stop at the end of the list rather than read whatever follows it.
    tooLong[4] = 200; // claims more than the list holds: the bytes after the list are not its text
    Bytes listTooLong = list("INFO", {chunk("INAM", Text("Name"))});
    // The list's two low size bytes become 0xFFF0, declaring about 65,520 bytes, more than the
    // whole file.
    listTooLong[4] = 0xF0; // the list claims more than the file
    listTooLong[5] = 0xFF;
    const Case cases[] = {
        {"version of 4 bytes", list("INFO", {chunk("ifil", {2, 0, 4, 0}), chunk("INAM", Text("Name"))}), "Name", ""},
        {"version of 2 bytes", list("INFO", {chunk("ifil", {2, 0}), chunk("INAM", Text("Name"))}), "Name", ""},
        {"version of 6 bytes", list("INFO", {chunk("iver", {2, 0, 4, 0, 'x', 'y'}), chunk("INAM", Text("Name"))}),
         "Name", ""},
        {"empty version", list("INFO", {chunk("ifil", {}), chunk("ICMT", Text("c"))}), "", "c"},
        {"text without a zero byte ends with its sub-chunk",
         list("INFO", {chunk("INAM", Text("Full")), chunk("ICMT", Text("Next"))}), "Full", "Next"},
        {"sub-chunk running past its list", list("INFO", {chunk("INAM", Text("Name")), tooLong}), "Name", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case swaps only the INFO list, so the sample and preset chunks after it stay valid
        // and the load must succeed.
        const Bytes bytes = WithInfo(c.info);
        SoundFont font;
        ASSERT_TRUE(font.loadMemory(bytes.data(), bytes.size(), Orv::U8String("info.sf2")));
        EXPECT_EQ(font.getInfo().bankName, Orv::U8String(c.bankName));
        EXPECT_EQ(font.getInfo().comments, Orv::U8String(c.comments));
    }
    // An INFO list that claims more than the file: refused by the bank reader, nothing read past the end.
    const Bytes bytes = WithInfo(listTooLong);
    SoundFont font;
    EXPECT_FALSE(font.loadMemory(bytes.data(), bytes.size(), Orv::U8String("info.sf2")));
}

TEST(SynthTest, ANoteBeforeTheFirstBlockPlaysAt44100) {
    SoundFont font;
    const Bytes bytes = TestBank();
    ASSERT_TRUE(font.loadMemory(bytes.data(), bytes.size(), Orv::U8String("memory.sf2")));
    SF2Synth engine;
    // The engine's output rate stays 0 until a bank is linked. Linking then sets 44100 unless a
    // rate was already set, as the second engine below shows.
    EXPECT_EQ(engine.outputRate, 0.0f);
    engine.linkBank(font.getData());
    EXPECT_EQ(engine.outputRate, 44100.0f);
    engine.noteOn(0, 60, 1.0f);
    std::vector<float> buffer(2 * 1024);
    // Every rendered sample must be finite; a single NaN or infinity fails at once.
    engine.renderFloat(buffer.data(), 1024, 0);
    double energy = 0.0;
    for (const float v : buffer) {
        ASSERT_TRUE(std::isfinite(v));
        energy += static_cast<double>(v) * v;
    }
    EXPECT_GT(energy, 0.0);
    // A rate set before linking is kept.
    SF2Synth other;
    other.setOutput(0, 48000, 0.0f);
    other.linkBank(font.getData());
    EXPECT_EQ(other.outputRate, 48000.0f);
}

// Writes the test bank to `path`.
void WriteBank(const std::string& path) {
    // ASSERT failures here return only from this helper, not from the calling test, which then
    // goes on to its own checks.
    const Bytes bytes = TestBank();
    std::FILE* const file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    ASSERT_EQ(std::fclose(file), 0);
}

TEST(SynthTest, FolderScanFilesSf2FilesByNameWithoutExtension) {
    const TestSupport::TempDir folder;
    const std::string tag = std::to_string(getpid());
    // Inner files go in this subfolder; they must stay unregistered, which shows the scan does not
    // recurse.
    ASSERT_EQ(mkdir(folder.file("sub").c_str(), 0700), 0);
    const struct {
        std::string file; // relative to the folder
        std::string name;
        bool registered;
    } cases[] = {
        {"lower-" + tag + ".sf2", "lower-" + tag, true},
        {"Upper-" + tag + ".SF2", "Upper-" + tag, true},
        {"text-" + tag + ".txt", "text-" + tag, false},
        {"sub/inner-" + tag + ".sf2", "inner-" + tag, false},
    };
    for (const auto& c : cases) {
        WriteBank(folder.file(c.file));
    }
    SoundFontManager* const manager = SoundFontManager::Get();
    // The scan registers each file with the extension .sf2, in any letter case, under its name
    // minus the extension, and skips other extensions.
    manager->loadFolder(folder.path().c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const SoundFontRef font = manager->getSoundFont(c.name.c_str());
        EXPECT_EQ(static_cast<bool>(font), c.registered);
        if (font) {
            // The source is the full path of the file inside the folder, not the bare name.
            EXPECT_EQ(font->getSrc(), Orv::U8String(folder.file(c.file).c_str()));
            EXPECT_EQ(font->getPresets().size(), 4);
            // Unloading keeps the shared manager free of these names for later tests.
            manager->unloadSoundFont(c.name.c_str());
        }
    }
}

TEST(SynthTest, FolderScanRefusesFileNamesWithAComma) {
    const TestSupport::TempDir folder;
    const std::string tag = std::to_string(getpid());
    const std::string good = "qvk-scan-" + tag;
    // The comma is the only difference from the good name, so the refusal can only come from it.
    const std::string bad = "qvk-scan," + tag;
    for (const std::string& name : {good, bad}) {
        WriteBank(folder.file(name + ".sf2"));
    }
    SoundFontManager* const manager = SoundFontManager::Get();
    // CapturedLog collects what the scan logs while the lambda runs, so the skip message can be
    // checked.
    const std::string log = TestSupport::CapturedLog([&] { manager->loadFolder(folder.path().c_str()); });
    EXPECT_TRUE(static_cast<bool>(manager->getSoundFont(good.c_str())));
    EXPECT_FALSE(static_cast<bool>(manager->getSoundFont(bad.c_str())));
    // The log must name the skipped file in quotes followed by "skipped".
    EXPECT_NE(log.find(bad + ".sf2\" skipped"), std::string::npos) << log;
    manager->unloadSoundFont(good.c_str());
}

} // namespace
