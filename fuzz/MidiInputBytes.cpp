// Feeds arbitrary bytes to the live MIDI input's byte translation, as a keyboard or a faulty driver could
// send them. The first byte is the transposition (signed). Checks that every held key is a transposed
// MIDI key, that the same bytes split into single-byte reads give the same held keys, and that a
// note-off for every key releases everything whatever state the stream was left in.
#include "FuzzSupport.h"
#include "qvkeditor/commands/CMD_NewChannel.h"
#include "qvkeditor/commands/CMD_NewTrack.h"
#include "qvkeditor/commands/CMD_TrackSelectOperation.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/player/MidiInput.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Track.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using FuzzSupport::Check;

Qvk::Editor& TheEditor() {
    static Qvk::Editor* const editor = [] {
        auto* made = new Qvk::Editor();
        made->newProject(nullptr);
        const Qvk::CommandResult track = made->executeCommand(Qvk::CMD_NewTrack(), false);
        const Qvk::CommandResult channel = made->executeCommand(Qvk::CMD_NewChannel(), false);
        auto* const newTrack = dynamic_cast<Qvk::CMD_NewTrack::RetrunValue*>(track.get());
        auto* const newChannel = dynamic_cast<Qvk::CMD_NewChannel::RetrunValue*>(channel.get());
        Check(newTrack != nullptr && newChannel != nullptr);
        newTrack->track->setChannelID(newChannel->channel->getId());
        made->executeCommand(Qvk::CMD_TrackSelectOperation(newTrack->track, Qvk::CMD_TrackSelectOperation::Select),
                             false);
        Check(made->getEditTrack() != nullptr);
        return made;
    }();
    return *editor;
}

std::vector<int> Held(Qvk::Player& player) {
    std::vector<int> keys;
    for (const Qvk::MidiKey& key : player.getPressedNotes()) {
        keys.push_back(key.number());
    }
    return keys;
}

void ReleaseEveryKey(Qvk::MidiInput& input) {
    input.setGetTransposeCallback(nullptr);
    std::vector<uint8_t> offs{0x80};
    for (uint8_t key = 0; key < 128; ++key) {
        offs.push_back(key);
        offs.push_back(0);
    }
    input.receiveBytes(offs.data(), offs.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 1 << 16) {
        return 0;
    }
    Qvk::Editor& editor = TheEditor();
    Qvk::Player& player = *editor.getPlayer();
    Qvk::MidiInput input(&editor);
    const int transpose = static_cast<int8_t>(data[0]);

    input.setGetTransposeCallback([transpose] { return transpose; });
    input.receiveBytes(data + 1, size - 1);
    const std::vector<int> whole = Held(player);
    for (const int key : whole) {
        Check(key - transpose >= 0 && key - transpose <= 127);
    }
    ReleaseEveryKey(input);
    Check(player.getPressedNotes().empty());

    input.resetByteStream();
    input.setGetTransposeCallback([transpose] { return transpose; });
    for (size_t i = 1; i < size; ++i) {
        input.receiveBytes(data + i, 1);
    }
    Check(Held(player) == whole);
    ReleaseEveryKey(input);
    Check(player.getPressedNotes().empty());
    return 0;
}
