#pragma once

#include "orvcore/container/SArray.h"
#include "qvkcore/util/Mutex.h"
#include "qvkeditor/audio/AudioSource.h"
#include "qvkeditor/player/PlayerLock.h"
#include "qvkeditor/player/Sequencer.h"
#include "qvkeditor/project/Track.h"
#include "qvkeditor/util/PeakLevel.h"
#include "qvkeditor/util/RelaxedAtomic.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace Qvk {

class Audio;
class Channel;
class ChannelMixer;
class Editor;
class TimerClock;
class Wave;

// Plays the open project through the sound device: the transport (play, pause, stop, seek, loop,
// metronome, record with count-in, crank), the audio tick that renders every device buffer, live keys,
// recording, and the display state the views animate.
//
// Threads: the device thread runs audioTick; the UI thread the transport, keys and commands; the MIDI
// driver's thread pressKey/releaseKey; the player's animation thread the display update, which takes the
// animation lock but never the player's. While nothing sounds the device's stream pauses (see audioTick);
// play and pressKey, the two ways sound starts, restart it after releasing the player's lock, and the
// animation thread stops watching the paused device for a stall, so an idle player blocks on every thread. The player's
// lock serialises the others; lock order is the player's lock, then the project's, then the animation or recording
// lock. The fields below say which threads touch them.
class Player : public Sequencer, public AudioSource {
public:
    // Aligned as a whole word so that its atomic is lock-free on every compiler.
    struct alignas(8) LoopArea {
        uint32_t start = 0; // ticks
        uint32_t end = 0;   // ticks; start == end means no area
    };

    using ConfirmRecordingCallBack = std::function<void(Orv::SArray<Track::RawNoteData>&)>;

    // Opens no device (see getAudio()->open); loads the metronome click from resources/ beside the
    // program and starts the animation thread.
    explicit Player(Editor* editor);
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    ~Player() override;

    Audio* getAudio() const { return m_audio.get(); }
    // Moves playback on while no device is open (off until switched on, see TimerClock).
    TimerClock& getTimerClock() { return *m_timerClock; }

    // Transport (UI thread).
    void play();
    void pause();
    void stop();
    void setTick(uint32_t tick);
    // Moves every playing track's cursor back to its track's first event; lock: take the player's lock.
    void rewind(bool lock);
    // Ends all notes, clears the playing data and note animations, stops, and moves to tick 0.
    void reset();
    // Ends the notes the playing tracks sound and clears the note animations; lock as for rewind.
    void clearPlayingData(bool lock);
    // Releases every sounding key of `channel`, or of all channels for null.
    void releaseAllKey(Channel* channel);

    // Fills `byteCount` bytes (interleaved stereo 32-bit floats) for the device. Device thread; takes the
    // player's and then the project's lock. False once nothing has sounded for IdleSeconds with an open
    // device: not playing or recording, no key held or lit, no click queued and the output silent (so
    // release and effect tails play out). The device's stream then pauses until the next key or play.
    bool audioTick(uint8_t* buffer, unsigned int byteCount) override;
    static constexpr double IdleSeconds = 1.0;
    // Output samples at or below this magnitude (-100 dB) count as silence.
    static constexpr float SilenceLevel = 1.0e-5f;
    // A new stream starts unpaused and silent-free, and the animation thread watches it (takes the player's
    // lock; see AudioSource).
    void onStreamOpened() override;

    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    // Locks the recorded-note list and hands it out; release with unlockRecordingNotes.
    Orv::SArray<Track::RawNoteData>& lockRecordingNotes();
    void unlockRecordingNotes() { m_recordingMutex.unlock(); }
    // Called by pause and stop with the notes recorded (a copy), holding neither the player's nor the
    // recording lock, so it may run commands that take the player's lock. UI thread.
    void setConfirmRecordingCallBack(const ConfirmRecordingCallBack& callback) { m_confirmRecording = callback; }

    // Live keys. velocity 0 to 1; record: the key may be recorded; force: release even in pizzicato mode.
    void pressKey(Channel* channel, MidiKey key, float velocity, bool record);
    void releaseKey(Channel* channel, MidiKey key, bool record, bool force);
    // The same for threads that don't own the model (live MIDI input): `resolve` picks the channel while the
    // player's lock is held, so a track or channel removed meanwhile is never used; null plays nothing.
    using ChannelResolver = Channel* (*)(void* context);
    void pressKey(ChannelResolver resolve, void* context, MidiKey key, float velocity, bool record);
    void releaseKey(ChannelResolver resolve, void* context, MidiKey key, bool record, bool force);
    // Keys held through pressKey, ascending.
    Orv::SArray<MidiKey> getPressedNotes() const;

    // Position.
    uint32_t getTick() const;
    double getTime() const { return m_time; }
    double getDisplayTick() const { return m_displayTick.load(); }
    // Glow 0 to 1 of a key (0 to 127) on the keyboard display.
    float getKeyboardAnimtionTime(signed char key) const;

    LoopArea getLoopArea() const { return m_loopArea; }
    void setLoopArea(uint32_t start, uint32_t end) { m_loopArea = LoopArea{start, end}; }
    bool isLoopEnabled() const { return m_loopEnabled; }
    void setLoopEnabled(bool enabled) { m_loopEnabled = enabled; }
    bool isMetronomeEnabled() const { return m_metronomeEnabled; }
    void setMetronomeEnabled(bool enabled) { m_metronomeEnabled = enabled; }
    bool isRecordEnabled() const { return m_recordEnabled; }
    // Changes nothing while playing.
    void setRecordEnabled(bool enabled);
    bool isPlaying() const { return m_playing; }
    bool isRecording() const { return m_recording; }
    bool isTimelineDraging() const { return m_timelineDragging; }
    void setTimelineDraging(bool dragging) { m_timelineDragging = dragging; }
    bool getCrankMode() const { return m_crankMode; }
    void setCrankMode(bool crank) { m_crankMode = crank; }
    // Quarter notes per second.
    void setCrankDelta(float delta) { m_crankDelta = delta; }
    // Takes the beat flag: true once per metronome click since the last call (it is cleared by the call).
    bool takeBeatFlag() { return m_beatFlag.exchange(false); }
    short getReadyBear() const { return m_readyBear; }
    short getReadyBearCount() const { return m_readyBearCount; }
    int getTempTranspose() const { return m_tempTranspose; }
    void setTempTranspose(int semitones) { m_tempTranspose = semitones; }
    bool isGlobalTransposeEnabled() const { return m_globalTransposeEnabled; }
    void setGlobalTransposeEnabled(bool enabled) { m_globalTransposeEnabled = enabled; }

    // Master volume (gain factor, 1.0 at start) and the output peak meters.
    float getVolume() const;
    void setVolume(float volume);
    // The output peaks: the device thread raises them, a meter takes them with exchange(0).
    PeakLevel& getMainVoltageLeft();
    PeakLevel& getMainVoltageRight();
    // Takes the player's lock.
    void clearVoltageVisualization();
    // Set when a dangerous output muted the master volume; the UI shows its warning and clears it.
    bool isVolumeProtectionTriggered() const { return m_volumeProtectionTriggered; }
    void clearVolumeProtectionTriggered() { m_volumeProtectionTriggered = false; }

    // The device is open and has not stopped calling back.
    bool isAudioDeviceWorkNoraml() const;
    void resetAudioExceptionState();
    void setDisableAudioExceptionCheck(bool disable);
    void clearAnimNotes();
    // Whether the display still moves: playback, a key lit or fading, a note's animation. The windows that
    // show the player want frames while it does; takes the animation lock.
    bool isAnimating();

private:
    // Under the player's lock: whether the device's stream paused and must be restarted (once unlocked)
    // for a sound just queued; clears the pause, so one caller restarts it.
    bool takeStreamPause();
    // Restarts the paused stream and watches the device again. Without the player's lock.
    void resumeStream();
    // Counts silent frames after a rendered buffer (under the player's lock); false when the stream may pause.
    bool keepStreamRunning(const float* samples, unsigned int frames, int sampleRate);
    // The key calls with the player's lock held; pressKeyLocked tells whether recording should start playback.
    bool pressKeyLocked(Channel* channel, MidiKey key, float velocity, bool record);
    void releaseKeyLocked(Channel* channel, MidiKey key, bool record, bool force);

    friend class PlayerTestAccess;

    struct KeyState {
        RelaxedAtomic<bool> lit = false;
        RelaxedAtomic<bool> pizzicato = false;
    };
    struct KeyDisplay {
        RelaxedAtomic<bool> lit = false;
        RelaxedAtomic<bool> pizzicato = false;
        RelaxedAtomic<float> glow = 0.0f;
    };
    struct AnimationRecord;

    void onNoteOn(Channel* channel, MidiKey key, signed char duplicateId, float velocity, bool pizzicato) override;
    // Appends the note to the started notes; the audio tick moves them into the note animations.
    void onNoteOn(Track::NoteEvent* note) override;
    void onNoteOff(Channel* channel, MidiKey key, signed char duplicateId, bool force) override;
    void onNoteOffAll(Channel* channel) override;

    // One frame of the transport; false when playback stopped at the project's end.
    bool frameStep(Project& project, double secondsPerSample, double& ticksPerSample);
    void queueClick(float speed);
    void clearRecordingData();
    void finishRecording();
    void takeStartedNotes();
    void onAnimtionTick(float dt);
    // Whether the animation thread has work for its next step (see the thread in the constructor).
    bool animationBusy();
    // Wakes the animation thread from its idle wait. Not from the device thread.
    void wakeAnimation();
    // Whether the animation thread is in its idle wait, and how many steps it took (for tests).
    bool animationWaiting() const;
    // Whether it waits without watching the device: only a key, playback or the end wakes it (for tests).
    bool animationBlocked() const;
    uint64_t animationSteps() const;
    int soundingKey(Channel* channel, MidiKey key) const;
    void setDisplayTick(double tick);

    // Each field shared by threads says which touch it: the device thread (the audio tick), the animation
    // thread, the UI thread (the MIDI thread's key calls count as UI). "Locked": only with the player's lock
    // held; the others are relaxed atomics, whose value is all that matters to their readers.
    TempoCursor m_tempoCursor;                           // device only: the tempo and time signature at m_audioTick
    std::unique_ptr<ChannelMixer> m_mixer;               // device renders locked; UI sets the volume (see ChannelMixer)
    std::unique_ptr<Audio> m_audio;                      // UI opens and closes; device reads isOpened and the rate
    std::unique_ptr<Wave> m_metronome;                   // loaded by the constructor; device reads
    RelaxedAtomic<int32_t> m_tempTranspose = 0;          // UI writes; device and UI read
    RelaxedAtomic<bool> m_globalTransposeEnabled = true; // UI writes; device and UI read
    RelaxedAtomic<bool> m_metronomeEnabled = false;      // UI writes; device reads
    RelaxedAtomic<bool> m_crankMode = false;             // UI writes; device and animation read
    RelaxedAtomic<float> m_crankDelta = 0.0f;            // UI writes; device reads
    RelaxedAtomic<double> m_time = 0.0;                  // device and UI write locked; UI reads
    double m_playStartTick = 0.0;                        // device and UI, locked
    RelaxedAtomic<double> m_audioTick = 0.0;             // device and UI write locked; animation and UI read
    double m_countInTick = 0.0;                          // device and UI, locked
    uint32_t m_recordStartTick = 0;                      // UI, locked
    RelaxedAtomic<bool> m_timelineDragging = false;      // UI only (the MIDI thread's play reads it)
    RelaxedAtomic<bool> m_recordEnabled = false;         // UI writes; device, animation and UI read
    RelaxedAtomic<bool> m_playing = false;               // device and UI write locked; animation and UI read
    RelaxedAtomic<bool> m_recording = false;             // device and UI write locked; UI reads
    RelaxedAtomic<bool> m_loopEnabled = false;           // UI writes; device and animation read
    RelaxedAtomic<LoopArea> m_loopArea;                  // UI writes both words at once; device and animation read
    RelaxedAtomic<int16_t> m_readyBear = 0;              // UI writes locked; UI reads
    RelaxedAtomic<int16_t> m_readyBearCount = 0;         // device counts and UI resets, locked; UI reads
    uint32_t m_lastWholeTick = 0xFFFFFFFFu;              // device and UI, locked
    uint32_t m_lastCountInTick = 0xFFFFFFFFu;            // device and UI, locked
    std::atomic<bool> m_volumeProtectionTriggered{false}; // device sets; UI reads and clears
    std::atomic<bool> m_beatFlag{false};                  // device sets at each click; UI takes it
    Mutex m_mutex;

    KeyState m_keyStates[128];               // device and UI write locked; animation clears plucked keys; all read
    KeyDisplay m_keyboard[128];              // device copies the key states in; animation glows them; UI reads the glow
    RelaxedAtomic<bool> m_pressed[128] = {}; // device and UI write locked; UI reads
    // Both note lists live in storage reserved by the constructor: the device thread fills them and must not
    // allocate. Past MaxAnimatedNotes a note simply does not glow.
    static constexpr size_t MaxAnimatedNotes = 4096;
    std::vector<Track::NoteEvent*> m_startedNotes;  // device and UI, under m_animationMutex
    std::vector<Track::NoteEvent*> m_animatedNotes; // device, animation and UI, under m_animationMutex
    Mutex m_animationMutex;
    std::atomic<double> m_displayTick{0.0};          // device, animation and UI write; all read
    bool m_displayInterpolating = false;             // device and animation, under m_animationMutex
    double m_displayTarget = 0.0;                    // device and animation, under m_animationMutex
    double m_displayRate = 0.0;                      // device and animation, under m_animationMutex
    Orv::SArray<Track::RawNoteData> m_recordedNotes; // UI and animation, under m_recordingMutex
    Mutex m_recordingMutex;
    int32_t m_heldNotes[128];                         // UI and animation, under m_recordingMutex
    ConfirmRecordingCallBack m_confirmRecording;      // UI only
    std::atomic<bool> m_exceptionArmed{false};        // device sets; animation reads; UI clears
    RelaxedAtomic<float> m_sinceLastCallback = 0.0f;  // device clears; animation adds its steps
    std::atomic<bool> m_audioException{false};        // animation sets; device reads; UI reads and clears
    std::atomic<bool> m_disableExceptionCheck{false}; // UI writes; animation reads
    RelaxedAtomic<bool> m_streamPaused = false;       // device sets, UI and MIDI clear, locked; animation reads
    uint32_t m_silentFrames = 0;                      // device, locked
    std::shared_ptr<AnimationRecord> m_animation;
    std::thread m_animationThread;
    std::unique_ptr<TimerClock> m_timerClock; // UI owns; its thread runs the audio tick without a device
};

} // namespace Qvk
