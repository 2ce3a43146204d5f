/*
 * Checks that the editor's MIDI input turns raw MIDI bytes into key presses and releases on the
 * player, and that recording stores each press with its key, velocity, tick and length. Bytes are
 * fed straight into the input object. The table cases cover message parsing, channel filtering and
 * transpose. Other tests cover velocity scaling, the edit track's trigger mode, split reads and
 * the absence of an edit track or project. Two tests use the ALSA sequencer: one runs with no
 * device, and one sends notes from a second client to a real device.
 */
#include "EditorTestFixture.h"
#include "PlayerTestAccess.h"

#include "qvkeditor/commands/CMD_TrackSelectOperation.h"
#include "qvkeditor/platform/AlsaMidiInput.h"
#include "qvkeditor/player/MidiInput.h"
#include "tests/support/Wait.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace EditorTesting;

// Copies the key numbers into a std::vector so gtest can compare them with the expected lists and
// print them when they differ.
std::vector<int> Keys(const Orv::SArray<MidiKey>& keys) {
    std::vector<int> numbers;
    for (const MidiKey& key : keys) {
        numbers.push_back(key.number());
    }
    return numbers;
}

// An open project with two tracks on their own channels; `pizzicatoTrack` (a Pizzicato channel) is the
// edit track. The player "plays" at tick 5 with recording on, so every key call of the MIDI input is
// recorded with its key and velocity, and a release gives length 0 exactly when the channel handed to
// the player is the Pizzicato one.
class MidiInputTest : public EditorFixture {
protected:
    // Both tracks are selected, and the later selection becomes the edit track. Unselecting
    // pizzicatoTrack afterwards therefore leaves sustainTrack as the edit track, which
    // VelocityAndChannelOfTheEditTrack relies on.
    void SetUp() override {
        EditorFixture::SetUp();
        pizzicatoTrack = newTrack();
        sustainTrack = newTrack();
        Channel* const pizzicato = newChannel();
        Channel* const sustain = newChannel();
        ASSERT_TRUE(pizzicatoTrack && sustainTrack && pizzicato && sustain);
        pizzicato->setNoteTriggerMode(ENoteTriggerMode::Pizzicato);
        sustain->setNoteTriggerMode(ENoteTriggerMode::Sustain);
        pizzicatoTrack->setChannelID(pizzicato->getId());
        sustainTrack->setChannelID(sustain->getId());
        select(sustainTrack, CMD_TrackSelectOperation::Select);
        select(pizzicatoTrack, CMD_TrackSelectOperation::Select);
        ASSERT_EQ(editor.getEditTrack(), pizzicatoTrack);
        input = editor.getMidiInput();
        ASSERT_NE(input, nullptr);

        // With recording on and the display tick fixed at 5, every recorded note carries tick 5
        // unless a test moves the tick.
        player().setRecordEnabled(true);
        PlayerTestAccess::SetPlaying(player(), true);
        PlayerTestAccess::SetDisplayTick(player(), 5.0);
    }

    void TearDown() override {
        PlayerTestAccess::SetPlaying(player(), false);
        player().setRecordEnabled(false);
    }

    Player& player() { return *editor.getPlayer(); }

    void select(Track* track, CMD_TrackSelectOperation::Type type) {
        editor.executeCommand(CMD_TrackSelectOperation(track, type), false);
    }

    void feed(const std::vector<uint8_t>& bytes) { input->receiveBytes(bytes.data(), bytes.size()); }

    // Copies the notes while the recording lock is held and unlocks before returning, so no
    // assertion runs under the lock. Each lock must be matched by an unlock.
    std::vector<Track::RawNoteData> recorded() {
        std::vector<Track::RawNoteData> notes;
        for (const Track::RawNoteData& note : player().lockRecordingNotes()) {
            notes.push_back(note);
        }
        player().unlockRecordingNotes();
        return notes;
    }

    Track* pizzicatoTrack = nullptr;
    Track* sustainTrack = nullptr;
    MidiInput* input = nullptr;
};

TEST_F(MidiInputTest, RawBytesBecomeKeyCalls) {
    // An empty transpose clears the callback. A set value becomes a callback that returns that
    // number of semitones.
    struct Case {
        const char* name;
        std::optional<int> transpose;
        std::vector<uint8_t> bytes;
        std::vector<int> pressed;      // keys held afterwards
        std::vector<int> recordedKeys; // every press, in order
    };
    // Worked cases: 60+80=140 and 60-61=-1 fall outside 0..127 and are dropped. Running status
    // turns the pairs (64,100) and (67,1) into more note-ons. A note-on with velocity 0 releases
    // key 60 but still leaves its earlier press in the recording. Status bytes 0xF8 and above are
    // skipped without breaking a message. SysEx and system common messages (0xF3 takes one data
    // byte, 0xF6 takes none) clear running status, so the pairs after them are ignored. A program
    // change takes one data byte, so 5 and 6 are two program changes.
    const Case cases[] = {
        {"note-on, channel 1", std::nullopt, {0x90, 0x3C, 0x40}, {60}, {60}},
        {"transposed down", -12, {0x90, 0x3C, 0x40}, {48}, {48}},
        {"transposed past 127", 80, {0x90, 0x3C, 0x40}, {}, {}},
        {"transposed below 0", -61, {0x90, 0x3C, 0x40}, {}, {}},
        {"MIDI channel 2", std::nullopt, {0x91, 0x3C, 0x40}, {}, {}},
        {"note-off on channel 2 leaves the key", std::nullopt, {0x90, 60, 64, 0x81, 60, 0}, {60}, {60}},
        {"running status", std::nullopt, {0x90, 60, 64, 64, 100, 67, 1}, {60, 64, 67}, {60, 64, 67}},
        {"note-on velocity 0 releases", std::nullopt, {0x90, 60, 64, 62, 64, 60, 0}, {62}, {60, 62}},
        {"note-off", std::nullopt, {0x90, 60, 64, 0x80, 60, 64}, {}, {60}},
        {"real-time bytes inside a message",
         std::nullopt,
         {0x90, 0xF8, 60, 0xFE, 64, 0xFA, 62, 0xFF, 64},
         {60, 62},
         {60, 62}},
        {"truncated message", std::nullopt, {0x90, 60}, {}, {}},
        {"message cut short by a status byte", std::nullopt, {0x90, 60, 0x90, 62, 64}, {62}, {62}},
        {"data bytes before any status", std::nullopt, {60, 64, 0x90, 61, 64}, {61}, {61}},
        {"system exclusive skipped and ends running status",
         std::nullopt,
         {0x90, 60, 64, 0xF0, 0x10, 0x3E, 0x40, 0xF7, 62, 64},
         {60},
         {60}},
        {"system exclusive ended by a status byte", std::nullopt, {0xF0, 0x10, 0x3E, 0x40, 0x90, 62, 64}, {62}, {62}},
        {"system common ends running status", std::nullopt, {0x90, 60, 64, 0xF3, 5, 62, 64, 0xF6, 63, 64}, {60}, {60}},
        {"controllers, programs, bend, pressure ignored",
         std::nullopt,
         {0xB0, 60, 64, 0xC0, 60, 0xE0, 0, 64, 0xD0, 60, 0xA0, 60, 64},
         {},
         {}},
        {"one-byte running status keeps pairs aligned", std::nullopt, {0xC0, 5, 6, 0x90, 60, 64}, {60}, {60}},
    };
    // Resetting the byte stream stops a half-read message or a running status from the previous
    // case from reaching this one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input->resetByteStream();
        if (c.transpose) {
            const int semitones = *c.transpose;
            input->setGetTransposeCallback([semitones] { return semitones; });
        } else {
            input->setGetTransposeCallback(nullptr);
        }
        feed(c.bytes);
        EXPECT_EQ(Keys(player().getPressedNotes()), c.pressed);
        std::vector<int> keys;
        for (const Track::RawNoteData& note : recorded()) {
            keys.push_back(note.key);
            EXPECT_EQ(note.tick, 5u);
        }
        EXPECT_EQ(keys, c.recordedKeys);

        // Releases held keys and empties the recording list, so the next case starts with nothing
        // pressed or recorded.
        player().releaseAllKey(nullptr);
        player().lockRecordingNotes().clear();
        player().unlockRecordingNotes();
    }
}

// The user's input transpose reaches up to 255 semitones either way: a key shifted past 0..127 is dropped,
// never wrapped into the one-byte key range, and the callback's shift adds to it.
TEST_F(MidiInputTest, InputTransposeShiftsKeysAndDropsThoseOutOfRange) {
    struct Case {
        int input;
        int callback;
        int key;
        std::vector<int> sounding; // keys held after the note-on
    };
    // Worked cases: 60+67=127 is kept and 60+68=128 is dropped. 60-60=0 is kept and 60-61 is
    // dropped. 20+200-100=120 shows that the callback's shift adds to the input transpose. 255-255
    // cancels out, leaving 60.
    const Case cases[] = {
        {12, 0, 60, {72}},      {-12, 0, 60, {48}}, {255, 0, 0, {}},       {-255, 0, 127, {}}, {255, 0, 60, {}},
        {-255, 0, 60, {}},      {67, 0, 60, {127}}, {68, 0, 60, {}},       {-60, 0, 60, {0}},  {-61, 0, 60, {}},
        {200, -100, 20, {120}}, {5, -5, 60, {60}},  {255, -255, 60, {60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.input) + " + " + std::to_string(c.callback) + " on " + std::to_string(c.key));
        input->resetByteStream();
        input->setInputTranspose(c.input);
        const int shift = c.callback;
        input->setGetTransposeCallback([shift] { return shift; });
        feed({0x90, static_cast<uint8_t>(c.key), 0x40});
        EXPECT_EQ(Keys(player().getPressedNotes()), c.sounding);
        // The note-off carries the untransposed key and must still release the shifted key. The
        // check also runs when the note-on was dropped.
        feed({0x80, static_cast<uint8_t>(c.key), 0x00});
        EXPECT_TRUE(player().getPressedNotes().empty());
        player().releaseAllKey(nullptr);
    }
    // Puts the input transpose and callback back to their defaults and checks that the getter
    // reports zero.
    input->setInputTranspose(0);
    input->setGetTransposeCallback(nullptr);
    EXPECT_EQ(input->getInputTranspose(), 0);
}

TEST_F(MidiInputTest, VelocityAndChannelOfTheEditTrack) {
    // Velocity / 128 for the player; the release reaches the edit track's (Pizzicato) channel: length 0.
    feed({0x90, 0x3C, 0x40, 0x3E, 0x7F});
    PlayerTestAccess::SetDisplayTick(player(), 20.0);
    feed({0x80, 0x3C, 0x00});
    std::vector<Track::RawNoteData> notes = recorded();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].key, 60);
    // 0x40 is 64, and 64/128 = 0.5.
    EXPECT_FLOAT_EQ(notes[0].velocity, 0.5f);
    // The release comes at tick 20, yet the length stays 0 because the edit track's channel is
    // Pizzicato.
    EXPECT_EQ(notes[0].length, 0u);
    EXPECT_FLOAT_EQ(notes[1].velocity, 127.0f / 128.0f);

    // Another edit track: its Sustain channel keeps the held length.
    player().releaseAllKey(nullptr);
    player().lockRecordingNotes().clear();
    player().unlockRecordingNotes();
    // With pizzicatoTrack unselected, only sustainTrack remains selected, so it becomes the edit
    // track.
    select(pizzicatoTrack, CMD_TrackSelectOperation::Unselect);
    ASSERT_EQ(editor.getEditTrack(), sustainTrack);
    PlayerTestAccess::SetDisplayTick(player(), 5.0);
    feed({0x90, 0x3C, 0x40});
    PlayerTestAccess::SetDisplayTick(player(), 20.0);
    feed({0x3C, 0x00}); // running status: note-on velocity 0
    notes = recorded();
    ASSERT_EQ(notes.size(), 1u);
    // The held length is the release tick minus the press tick: 20 - 5 = 15.
    EXPECT_EQ(notes[0].length, 15u);
    EXPECT_TRUE(player().getPressedNotes().empty());
}

// Byte by byte, 0x90 60 64 is a note-on for 60. The trailing 64 64 is a running-status note-on for
// 64.
TEST_F(MidiInputTest, SplitAnywhereAndMaskedDataBytes) {
    // A message split across reads, byte by byte.
    for (const uint8_t byte : {0x90, 0x3C, 0x40, 0x40, 0x40}) {
        input->receiveBytes(&byte, 1);
    }
    EXPECT_EQ(Keys(player().getPressedNotes()), (std::vector<int>{60, 64}));
    // Data bytes handed over directly keep their low 7 bits.
    input->receiveShortMessage(0x90, 0xBE, 0xC0);
    std::vector<Track::RawNoteData> notes = recorded();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[2].key, 62);
    EXPECT_FLOAT_EQ(notes[2].velocity, 0.5f);
    // A null buffer with a nonzero length adds nothing; the recording still holds 3 notes.
    input->receiveBytes(nullptr, 4);
    EXPECT_EQ(recorded().size(), 3u);
}

// With no edit track, neither presses nor releases reach the player or the recording.
TEST_F(MidiInputTest, NothingWithoutAnEditTrackOrProject) {
    select(pizzicatoTrack, CMD_TrackSelectOperation::Unselect);
    select(sustainTrack, CMD_TrackSelectOperation::Unselect);
    ASSERT_EQ(editor.getEditTrack(), nullptr);
    feed({0x90, 60, 64, 0x80, 60, 0, 0x90, 62, 64});
    EXPECT_TRUE(player().getPressedNotes().empty());
    EXPECT_TRUE(recorded().empty());

    // Closing the project also stops notes from sounding.
    PlayerTestAccess::SetPlaying(player(), false);
    editor.closePorject();
    feed({0x90, 60, 64});
    EXPECT_TRUE(player().getPressedNotes().empty());
}

// Runs only where no sequencer device node exists.
TEST(AlsaMidiInputTest, WithoutSequencerRunsWithoutInput) {
    if (access("/dev/snd/seq", F_OK) == 0) {
        GTEST_SKIP() << "an ALSA sequencer is present; AlsaMidiInputTest.RealSequencer covers it";
    }
    AlsaMidiInput input(nullptr);
    const std::string log = CapturedLog([&] {
        EXPECT_EQ(input.getDevicesCount(), 0);
        EXPECT_FALSE(input.open(0));
        EXPECT_EQ(input.getDevicesCount(), 0);
    });
    EXPECT_NE(log.find("MIDI input: no ALSA sequencer"), std::string::npos) << log;
    // Exactly one log line, although the device count is queried twice and open is called once.
    // The missing sequencer is reported a single time.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_TRUE(input.getDeviceName(0).empty());
    EXPECT_FALSE(input.isOpened());
    // Closing an input that never opened, even twice, leaves it closed.
    input.close();
    input.close();
    EXPECT_FALSE(input.isOpened());
}

// A second sequencer client with a readable port, as a hardware keyboard would have.
class TestKeyboard {
public:
    // The client is opened for output only. If opening fails, m_seq stays null and ready() returns
    // false.
    TestKeyboard() {
        if (snd_seq_open(&m_seq, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0) {
            m_seq = nullptr;
            return;
        }
        snd_seq_set_client_name(m_seq, "qvk test keyboard");
        // The port is readable and subscribable so that AlsaMidiInput can list it and subscribe to
        // it. A negative result leaves ready() false.
        m_port = snd_seq_create_simple_port(m_seq, "qvk test keyboard out",
                                            SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    }
    ~TestKeyboard() {
        if (m_seq != nullptr) {
            snd_seq_close(m_seq);
        }
    }
    TestKeyboard(const TestKeyboard&) = delete;
    TestKeyboard& operator=(const TestKeyboard&) = delete;

    bool ready() const { return m_seq != nullptr && m_port >= 0; }

    // Sends the event at once to all subscribers, without a queue. A high nibble of 0x90 gives a
    // note-on and anything else a note-off. The low nibble is the channel.
    bool send(uint8_t status, uint8_t key, uint8_t velocity) {
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        snd_seq_ev_set_source(&event, m_port);
        snd_seq_ev_set_subs(&event);
        snd_seq_ev_set_direct(&event);
        if ((status & 0xF0) == 0x90) {
            snd_seq_ev_set_noteon(&event, status & 0x0F, key, velocity);
        } else {
            snd_seq_ev_set_noteoff(&event, status & 0x0F, key, velocity);
        }
        return snd_seq_event_output_direct(m_seq, &event) >= 0;
    }

private:
    snd_seq_t* m_seq = nullptr;
    int m_port = -1;
};

// The callback shifts every key up 2, so presses of 60 and 67 on the first channel sound as 62 and
// 69. The press of 64 on the second channel never sounds.
TEST_F(MidiInputTest, RealSequencer) {
    if (access("/dev/snd/seq", R_OK | W_OK) != 0) {
        GTEST_SKIP() << "no ALSA sequencer here (/dev/snd/seq missing or not accessible)";
    }
    TestKeyboard keyboard;
    ASSERT_TRUE(keyboard.ready());
    AlsaMidiInput alsa(&editor);
    alsa.setGetTransposeCallback([] { return 2; });
    int device = -1;
    const int count = alsa.getDevicesCount();
    for (int i = 0; i < count; ++i) {
        if (std::string(alsa.getDeviceName(i).data()).find("qvk test keyboard out") != std::string::npos) {
            device = i;
        }
    }
    ASSERT_GE(device, 0) << "the test keyboard's port is not listed";
    EXPECT_TRUE(alsa.open(device));
    ASSERT_TRUE(alsa.isOpened());

    ASSERT_TRUE(keyboard.send(0x90, 60, 64));
    ASSERT_TRUE(keyboard.send(0x91, 64, 64)); // channel 2: not heard
    ASSERT_TRUE(keyboard.send(0x90, 67, 100));
    EXPECT_TRUE(TestSupport::WaitUntil(
        [&] {
            // Events arrive on the sequencer's own path, so the test polls until the expected keys
            // are held.
            return Keys(player().getPressedNotes()) == std::vector<int>{62, 69};
        },
        5));
    ASSERT_TRUE(keyboard.send(0x80, 60, 0));
    // A note-on with velocity 0 releases 67, just as the note-off releases 60.
    ASSERT_TRUE(keyboard.send(0x90, 67, 0));
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return player().getPressedNotes().empty(); }, 5));
    const std::vector<Track::RawNoteData> notes = recorded();
    // Only the two first-channel presses are recorded; the second channel's note is dropped.
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_FLOAT_EQ(notes[0].velocity, 0.5f);

    alsa.close();
    EXPECT_FALSE(alsa.isOpened());
    alsa.close();
    // Closed: nothing reaches the player any more.
    ASSERT_TRUE(keyboard.send(0x90, 60, 64));
    EXPECT_TRUE(player().getPressedNotes().empty());
}

} // namespace
