#pragma once

#include "qvkeditor/audio/Audio.h"
#include "qvkeditor/player/Player.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Qvk {

// Reads the player's private state for the tests.
class PlayerTestAccess {
public:
    // True once the device has called the audio tick (the audio-exception watch is armed by it).
    static bool AudioTickRan(const Player& player) { return player.m_exceptionArmed.load(); }
    static void NoteStarted(Player& player, Track::NoteEvent* note) { player.onNoteOn(note); }
    static const std::vector<Track::NoteEvent*>& StartedNotes(const Player& player) { return player.m_startedNotes; }
    static size_t StartedNotesCapacity(const Player& player) { return player.m_startedNotes.capacity(); }
    static void SetPlaying(Player& player, bool playing) { player.m_playing = playing; }
    static void SetAudioTick(Player& player, double tick) { player.m_audioTick = tick; }
    static void SetDisplayTick(Player& player, double tick) { player.setDisplayTick(tick); }
    static void AnimationStep(Player& player, float seconds) { player.onAnimtionTick(seconds); }
    static bool AudioException(const Player& player) { return player.m_audioException.load(); }
    // Lets the note callbacks reach the synthesizers without a sound device (no stream is started).
    static void SetDeviceOpened(Player& player, bool opened) { player.m_audio->m_opened = opened; }
    // A key shown as held on the keyboard display: the animation thread keeps its glow at 1 until unlit.
    static void SetKeyLit(Player& player, int key, bool lit) {
        player.m_keyboard[key].pizzicato = false;
        player.m_keyboard[key].lit = lit;
        player.m_keyboard[key].glow = lit ? 1.0f : 0.0f;
    }
    // A key lit as a note of the playback lights it: the stream keeps running while it is.
    static void SetKeySounding(Player& player, int key, bool lit) {
        player.lock();
        player.m_keyStates[key].lit = lit;
        player.unlock();
    }
    static bool AnimationWaiting(const Player& player) { return player.animationWaiting(); }
    static bool AnimationBlocked(const Player& player) { return player.animationBlocked(); }
    // The audio tick let the device's stream pause, and no sound has restarted it yet.
    static bool StreamPaused(const Player& player) { return player.m_streamPaused; }
    static uint64_t AnimationSteps(const Player& player) { return player.animationSteps(); }
    // What the device side does when the output turned dangerous.
    static void RaiseVolumeProtection(Player& player) { player.m_volumeProtectionTriggered = true; }
};

} // namespace Qvk
