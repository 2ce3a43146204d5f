#pragma once

#include "qvkeditor/player/Player.h"

#include <cstdint>

namespace Qvk {

// Reads the player's private state for the tests.
class PlayerTestAccess {
public:
    // True once the device has called the audio tick (the audio-exception watch is armed by it).
    static bool AudioTickRan(const Player& player) { return player.m_exceptionArmed.load(); }
    static void NoteStarted(Player& player, Track::NoteEvent* note) { player.onNoteOn(note); }
    static const Orv::SList<Track::NoteEvent*>& StartedNotes(const Player& player) { return player.m_startedNotes; }
};

} // namespace Qvk
