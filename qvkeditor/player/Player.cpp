/*
 * Plays the project and live keys. The audio device calls audioTick under the player's lock, which
 * advances the position frame by frame through frameStep (sequencer ticks, tempo and signature
 * markers, count-in, loop, end and metronome) in blocks of 64 frames, letting the ChannelMixer
 * render each block. Live keys from the UI or the MIDI thread go through pressKey and releaseKey,
 * which light keys, sound notes and, while recording, append notes under the recording lock. A
 * separate animation thread steps the display about 120 times a second, moving the display tick
 * towards the target each callback leaves, and idles when nothing moves. The same thread watches
 * for a stalled stream, and keepStreamRunning asks to pause the stream after a long silence, which
 * the next play or key press resumes. The player's lock is taken before the recording and
 * animation locks.
 */
#include "qvkeditor/player/Player.h"

#include "orvapp/application/SApplication.h"

#include "qvkeditor/audio/Audio.h"
#include "qvkeditor/audio/Wave.h"
#include "qvkeditor/config/Config.h"
#include "qvkeditor/player/ChannelMixer.h"
#include "qvkeditor/player/TimerClock.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/QvkEditorUtil.h"
#include "qvkeditor/synth/Synthesizer.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace Qvk {

// Shared by the player and its animation thread; the player clears `player` (under `mutex`) to end the
// thread, which holds its own reference so the record outlives the player when it must.
struct Player::AnimationRecord {
    // The thread runs each step under this mutex, so when the destructor clears `player` under it,
    // any step in progress has finished and no later step starts.
    Mutex mutex;
    Player* player = nullptr;
    // The idle wait: nothing lit, fading, playing or recording. `woken` under `wakeMutex`.
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool woken = false;
    std::atomic<bool> waiting{false}; // in the idle wait (for tests)
    std::atomic<bool> blocked{false}; // in the idle wait without a time-out (for tests)
    std::atomic<uint64_t> steps{0};   // animation steps taken (for tests)
};

namespace {

// A sentinel no whole tick equals, so the first frame after it always reaches Sequencer::tick,
// even at tick 0.
constexpr uint32_t NoTick = 0xFFFFFFFFu;
// Matches ChannelMixer::ReservedBlockFrames, so the mixer's scratch buffers never have to grow
// during playback.
constexpr unsigned int BlockFrames = 64;

// A steady clock, so a change of the wall clock cannot stretch or reverse the animation steps.
int64_t NowMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

Player::Player(Editor* editor)
    : Sequencer(editor), m_mixer(std::make_unique<ChannelMixer>()), m_audio(std::make_unique<Audio>(this)),
      m_metronome(std::make_unique<Wave>()), m_timerClock(std::make_unique<TimerClock>(*this)) {
    // -1 marks a key with no recorded note held; other values are indexes into m_recordedNotes.
    std::fill(std::begin(m_heldNotes), std::end(m_heldNotes), -1);
    // Reserved up front: onNoteOn and takeStartedNotes cap both lists at MaxAnimatedNotes, so
    // adding to them never allocates on the device thread.
    m_startedNotes.reserve(MaxAnimatedNotes);
    m_animatedNotes.reserve(MaxAnimatedNotes);
    // A missing click file leaves the wave empty: the metronome is silent.
    m_metronome->load(Config::ProgramFolder() + Orv::U8String("/resources/sound_metronome.wav"));

    m_animation = std::make_shared<AnimationRecord>();
    m_animation->player = this;
    // The thread holds its own shared pointer to the record, so the record stays valid after the
    // player is gone.
    m_animationThread = std::thread([record = m_animation] {
        pthread_setname_np(pthread_self(), "qvk-animation");
        int64_t lastStep = NowMicroseconds();
        int64_t deadline = lastStep;
        for (;;) {
            const int64_t now = NowMicroseconds();
            if (now < deadline) {
                std::this_thread::sleep_for(std::chrono::microseconds(deadline - now));
                continue;
            }
            // 8333 microseconds between steps, about 120 steps a second.
            deadline = now + 8333;
            bool busy = true;
            bool watching = false;
            {
                std::lock_guard<Mutex> guard(record->mutex);
                if (record->player == nullptr) {
                    return;
                }
                Player* const player = record->player;
                // The time since the previous step in seconds: 8333 microseconds gives 0.008333.
                player->onAnimtionTick(static_cast<float>(now - lastStep) / 1000000.0f);
                record->steps.fetch_add(1);
                busy = player->animationBusy();
                // A stream paused on purpose is not watched: nothing calls back until a sound restarts it.
                watching = player->m_audio->isOpened() && !player->m_disableExceptionCheck && !player->m_streamPaused;
            }
            lastStep = now;
            // While something moves, the loop goes back to sleep until the next deadline.
            if (busy) {
                continue;
            }
            // Nothing moves: wait for a key, playback or the end. An open device is still watched for a
            // stall, four times a second (its seconds count towards the stall).
            std::unique_lock<std::mutex> lock(record->wakeMutex);
            record->waiting = true;
            if (watching) {
                // With an open stream the thread wakes every 250 ms, and since lastStep is not
                // reset, the next step's dt includes the wait, so the stall counter still reaches
                // a second without callbacks.
                record->wake.wait_for(lock, std::chrono::milliseconds(250), [&] { return record->woken; });
            } else {
                record->blocked = true;
                record->wake.wait(lock, [&] { return record->woken; });
                record->blocked = false;
                // After an unbounded wait the idle time is dropped from the next dt; otherwise
                // glows and note animations would jump by the whole wait.
                lastStep = NowMicroseconds();
            }
            record->woken = false;
            record->waiting = false;
            // The next iteration steps at once, without sleeping first.
            deadline = NowMicroseconds();
        }
    });
}

Player::~Player() {
    // The clock thread is stopped first so it cannot call into the player while the rest is torn
    // down.
    m_timerClock.reset(); // its thread calls the audio tick
    {
        // Clearing the pointer under the mutex waits for a running step to end; the wake below
        // then lets an idle thread see the null and return.
        std::lock_guard<Mutex> guard(m_animation->mutex);
        m_animation->player = nullptr;
    }
    wakeAnimation();
    if (m_animationThread.joinable()) {
        m_animationThread.join();
    }
    // The device goes first: no callback may reach a half-destroyed player.
    m_audio.reset();
    m_mixer.reset();
    m_metronome.reset();
}

uint32_t Player::getTick() const {
    // The whole tick the audio has reached: 95.7 gives 95.
    return static_cast<uint32_t>(std::floor(m_audioTick.load()));
}

void Player::setDisplayTick(double tick) {
    m_displayTick.store(tick, std::memory_order_seq_cst);
}

float Player::getKeyboardAnimtionTime(signed char key) const {
    // Negative keys have no display and give 0; any other signed char is at most 127, within the
    // 128 entries.
    if (key < 0) {
        return 0.0f;
    }
    return m_keyboard[static_cast<int>(key)].glow;
}

void Player::setRecordEnabled(bool enabled) {
    // While playing, the record flag stays as it is, since frameStep and the key handlers read it
    // throughout the run.
    if (m_playing) {
        return;
    }
    m_recordEnabled = enabled;
}

float Player::getVolume() const {
    return m_mixer->getMasterVolume();
}

void Player::setVolume(float volume) {
    m_mixer->setMasterVolume(volume);
}

PeakLevel& Player::getMainVoltageLeft() {
    return m_mixer->getPeakLeft();
}

PeakLevel& Player::getMainVoltageRight() {
    return m_mixer->getPeakRight();
}

void Player::clearVoltageVisualization() {
    // Under the player's lock, because audioTick raises these same levels while holding it.
    std::lock_guard<Mutex> guard(m_mutex);
    m_mixer->getPeakLeft() = 0.0f;
    m_mixer->getPeakRight() = 0.0f;
    Project* const project = getProject();
    if (project == nullptr) {
        return;
    }
    if (Channel* const main = project->getMainChannel()) {
        main->getRealtimeInfo().left = 0.0f;
        main->getRealtimeInfo().right = 0.0f;
    }
    // Every channel's levels and its effects' meters are cleared, so the meters restart from
    // silence.
    project->forEachChannel([](Channel* const channel) {
        channel->getRealtimeInfo().left = 0.0f;
        channel->getRealtimeInfo().right = 0.0f;
        for (Effect* const effect : channel->getEffects()) {
            effect->clearVoltageVisualization();
        }
    });
}

void Player::wakeAnimation() {
    {
        // The flag is set under the wait mutex, so a thread about to wait sees it and returns at
        // once instead of missing the notification.
        std::lock_guard<std::mutex> guard(m_animation->wakeMutex);
        m_animation->woken = true;
    }
    m_animation->wake.notify_one();
}

bool Player::animationWaiting() const {
    return m_animation->waiting.load();
}

bool Player::animationBlocked() const {
    return m_animation->blocked.load();
}

uint64_t Player::animationSteps() const {
    return m_animation->steps.load();
}

bool Player::animationBusy() {
    // Reads the key arrays without the animation lock; only the note lists and the interpolation
    // flag need it.
    if (m_playing || m_crankMode) {
        return true;
    }
    for (int key = 0; key < 128; ++key) {
        if (m_keyStates[key].lit || m_keyboard[key].lit || m_keyboard[key].glow > 0.0f) {
            return true;
        }
    }
    std::lock_guard<Mutex> guard(m_animationMutex);
    return m_displayInterpolating || !m_animatedNotes.empty() || !m_startedNotes.empty();
}

bool Player::isAnimating() {
    return animationBusy();
}

bool Player::isAudioDeviceWorkNoraml() const {
    // Healthy only while the device is open and no stall has been flagged.
    return m_audio->isOpened() && !m_audioException;
}

void Player::resetAudioExceptionState() {
    // Disarmed until the next callback arms the watch again, so the stall is not flagged anew at
    // once.
    m_audioException = false;
    m_exceptionArmed = false;
}

void Player::setDisableAudioExceptionCheck(bool disable) {
    m_audioException = false;
    m_exceptionArmed = false;
    m_disableExceptionCheck = disable;
}

Orv::SArray<Track::RawNoteData>& Player::lockRecordingNotes() {
    // Returns with the recording lock held; the caller must unlock m_recordingMutex when done with
    // the notes.
    m_recordingMutex.lock();
    return m_recordedNotes;
}

void Player::clearRecordingData() {
    // Callers hold the recording lock, as play and finishRecording do.
    m_recordedNotes.clear();
    std::fill(std::begin(m_heldNotes), std::end(m_heldNotes), -1);
}

void Player::finishRecording() {
    // The callback's command takes the player's lock, and key presses take the player's lock and then the
    // recording lock: calling it under the recording lock could deadlock. Hand it a copy instead.
    Orv::SArray<Track::RawNoteData> notes;
    {
        std::lock_guard<Mutex> guard(m_recordingMutex);
        notes = m_recordedNotes;
        clearRecordingData();
    }
    if (m_confirmRecording) {
        m_confirmRecording(notes);
    }
}

// Note callbacks: called with the player's lock held.

int Player::soundingKey(Channel* channel, MidiKey key) const {
    // Temporary transpose, channel transpose and key add up, then clamp: transpose 2, channel 3
    // and key 60 give 65, while key 126 with a sum of +5 gives 127.
    const int transpose = m_globalTransposeEnabled ? m_tempTranspose.load() : 0;
    return std::clamp(transpose + channel->getActualTranspose(!m_globalTransposeEnabled, 0) + key.number(), 0, 127);
}

void Player::onNoteOn(Channel* channel, MidiKey key, signed char duplicateId, float velocity, bool pizzicato) {
    // The key lights even when nothing can sound, so the keyboard still shows the press.
    KeyState& state = m_keyStates[key.number() & 127];
    state.lit = true;
    state.pizzicato = pizzicato;
    // Without an open stream, after a stall or without a channel, only the display changes.
    if (!m_audio->isOpened() || m_audioException || channel == nullptr) {
        return;
    }
    Synthesizer& synthesizer = channel->getSynthesizer();
    synthesizer.setPizzicatoMode(channel->getActualNoteTriggerMode() == ENoteTriggerMode::Pizzicato);
    synthesizer.noteOn(MidiKey(static_cast<uint8_t>(soundingKey(channel, key))), duplicateId, velocity);
}

void Player::onNoteOn(Track::NoteEvent* note) {
    std::lock_guard<Mutex> guard(m_animationMutex);
    // Notes past MaxAnimatedNotes are dropped rather than grow the list beyond its reservation.
    if (m_startedNotes.size() < MaxAnimatedNotes) {
        m_startedNotes.push_back(note);
    }
}

void Player::onNoteOff(Channel* channel, MidiKey key, signed char duplicateId, bool force) {
    m_keyStates[key.number() & 127].lit = false;
    if (!m_audio->isOpened() || m_audioException || channel == nullptr) {
        return;
    }
    channel->getSynthesizer().noteOff(MidiKey(static_cast<uint8_t>(soundingKey(channel, key))), duplicateId, force);
}

void Player::onNoteOffAll(Channel* channel) {
    // Every key goes dark and counts as released, whichever channel is silenced.
    for (int key = 0; key < 128; ++key) {
        m_keyStates[key].lit = false;
        m_pressed[key] = false;
    }
    silenceSynthesizers(channel);
}

// Transport.

void Player::play() {
    // Nothing starts without a project or while the timeline is being dragged.
    if (getProject() == nullptr || m_timelineDragging) {
        return;
    }
    std::unique_lock<Mutex> guard(m_mutex);
    {
        std::lock_guard<Mutex> recording(m_recordingMutex);
        // Recorded notes of an earlier run are discarded under the recording lock, which is taken
        // after the player's lock.
        clearRecordingData();
    }
    Sequencer::clear();
    preparePlayingTracks();
    Project::BPMAndTimeSignatureMarker* tempo = nullptr;
    Project::BPMAndTimeSignatureMarker* signature = nullptr;
    // The count-in counts one bar of the signature in force at the current tick, or of the project
    // when there is no marker before it.
    getPreviousBPMAndTimeSignatureMarker(m_audioTick.load(), tempo, signature);
    m_readyBearCount = 0;
    m_readyBear = signature != nullptr ? signature->getBeatsPerBar() : getProject()->getBeatsPerBar();
    m_crankMode = false;
    m_playing = true;
    m_recording = false;
    m_countInTick = 0.0;
    // Presses are recorded only once the display tick has left this whole tick, so keys played
    // during the count-in, while the tick stands still here, are not recorded.
    m_recordStartTick = static_cast<uint32_t>(std::floor(m_audioTick.load()));
    m_lastCountInTick = NoTick;
    m_lastWholeTick = NoTick;
    // Taken under the lock so only one caller restarts a paused stream.
    const bool resume = takeStreamPause();
    wakeAnimation();
    m_timerClock->wake();
    Orv::SApplication::Wake();
    // The stream is resumed after the lock is released: audioTick, which the restarted device
    // calls, takes the same lock.
    guard.unlock();
    if (resume) {
        resumeStream();
    }
}

void Player::pause() {
    if (getProject() == nullptr) {
        return;
    }
    {
        std::lock_guard<Mutex> guard(m_mutex);
        m_playing = false;
        m_recording = false;
        // Every key is released and the sequencer cleared under the lock, so the device thread
        // sees no half-stopped state.
        onNoteOffAll(nullptr);
        // The notes that sounded stop sounding, as they show: left marked, they would keep the views animating
        // for as long as the pause lasts. play() prepares the tracks afresh.
        Sequencer::clear();
    }
    // Handed over after the player's lock is released; finishRecording explains why.
    if (m_recordEnabled) {
        finishRecording();
    }
}

void Player::stop() {
    if (getProject() == nullptr) {
        return;
    }
    {
        std::lock_guard<Mutex> guard(m_mutex);
        onNoteOffAll(nullptr);
        Sequencer::clear();
        clearAnimNotes();
        // In crank mode the position stays where it is and becomes the new start; otherwise
        // playback returns to where it started.
        if (m_crankMode) {
            m_playStartTick = m_audioTick.load();
        } else {
            m_audioTick = m_playStartTick;
            setDisplayTick(m_playStartTick);
            m_time = tickToTime(m_playStartTick);
        }
        m_lastWholeTick = NoTick;
        m_playing = false;
        m_recording = false;
    }
    if (m_recordEnabled) {
        finishRecording();
    }
}

void Player::setTick(uint32_t tick) {
    std::lock_guard<Mutex> guard(m_mutex);
    m_audioTick = tick;
    m_playStartTick = tick;
    setDisplayTick(tick);
    m_time = tickToTime(tick);
    // While playing, the cursors are rewound so the sequencer continues from the new tick.
    if (m_playing) {
        rewindCursors();
    }
}

void Player::rewind(bool lock) {
    // Callers already holding the player's lock pass false.
    if (lock) {
        std::lock_guard<Mutex> guard(m_mutex);
        rewindCursors();
        return;
    }
    rewindCursors();
}

void Player::reset() {
    std::lock_guard<Mutex> guard(m_mutex);
    // Without a project there are no notes or tracks to clear, but the position still returns to
    // 0.
    if (getProject() != nullptr) {
        onNoteOffAll(nullptr);
        Sequencer::clear();
        clearAnimNotes();
    }
    m_playing = false;
    m_recording = false;
    m_time = 0.0;
    m_playStartTick = 0.0;
    m_audioTick = 0.0;
    setDisplayTick(0.0);
    m_lastWholeTick = NoTick;
}

void Player::clearPlayingData(bool lock) {
    const auto clearAll = [this] {
        Sequencer::clear();
        clearAnimNotes();
        // Commands call this after changing the tracks: rebuild here rather than on the device thread.
        if (m_playing) {
            preparePlayingTracks();
        }
    };
    // Callers already holding the player's lock pass false.
    if (lock) {
        std::lock_guard<Mutex> guard(m_mutex);
        clearAll();
        return;
    }
    clearAll();
}

void Player::releaseAllKey(Channel* channel) {
    std::lock_guard<Mutex> guard(m_mutex);
    onNoteOffAll(channel);
}

// Live keys.

void Player::pressKey(Channel* channel, MidiKey key, float velocity, bool record) {
    bool startPlaying = false;
    bool resume = false;
    {
        std::lock_guard<Mutex> guard(m_mutex);
        startPlaying = pressKeyLocked(channel, key, velocity, record);
        resume = takeStreamPause();
    }
    if (resume) {
        resumeStream();
    }
    // play takes the player's lock itself, so it runs after this one is released.
    if (startPlaying) {
        play();
    }
}

void Player::pressKey(ChannelResolver resolve, void* context, MidiKey key, float velocity, bool record) {
    bool startPlaying = false;
    bool resume = false;
    {
        std::lock_guard<Mutex> guard(m_mutex);
        // The channel is resolved under the player's lock, so it cannot be removed between the
        // lookup and the note. A null channel changes nothing, not even a paused stream.
        Channel* const channel = resolve(context);
        if (channel == nullptr) {
            return;
        }
        startPlaying = pressKeyLocked(channel, key, velocity, record);
        resume = takeStreamPause();
    }
    if (resume) {
        resumeStream();
    }
    if (startPlaying) {
        play();
    }
}

void Player::releaseKey(Channel* channel, MidiKey key, bool record, bool force) {
    std::lock_guard<Mutex> guard(m_mutex);
    releaseKeyLocked(channel, key, record, force);
}

void Player::releaseKey(ChannelResolver resolve, void* context, MidiKey key, bool record, bool force) {
    std::lock_guard<Mutex> guard(m_mutex);
    Channel* const channel = resolve(context);
    if (channel != nullptr) {
        releaseKeyLocked(channel, key, record, force);
    }
}

bool Player::pressKeyLocked(Channel* channel, MidiKey key, float velocity, bool record) {
    m_pressed[key.number() & 127] = true;
    const auto displayWhole = static_cast<uint32_t>(std::floor(getDisplayTick()));
    // A note is recorded only while recording is enabled, playing, the caller asks for it and the
    // count-in is over, as seen from the display tick.
    if (m_recordEnabled && m_playing && record && displayWhole != m_recordStartTick) {
        std::lock_guard<Mutex> recording(m_recordingMutex);
        Track::RawNoteData note{};
        note.tick = displayWhole;
        // Length 1 until the key is released; onAnimtionTick lengthens it while the key stays lit.
        note.length = 1;
        note.key = key.number();
        note.velocity = velocity;
        m_recordedNotes.append(note);
        // The held index lets the release and the animation steps find this note again.
        m_heldNotes[key.number() & 127] = m_recordedNotes.size() - 1;
    }
    onNoteOn(channel, key, 0, velocity, false);
    // The key lights on screen, also when it came from the MIDI input's thread. Woken once the key is lit: a
    // thread woken before would find nothing moving and wait again.
    wakeAnimation();
    Orv::SApplication::Wake();
    // True when recording is armed but not playing: the press starts playback, with its count-in,
    // once the caller has released the lock.
    return m_recordEnabled && !m_playing && record;
}

void Player::releaseKeyLocked(Channel* channel, MidiKey key, bool record, bool force) {
    onNoteOff(channel, key, 0, force);
    Orv::SApplication::Wake(); // the key's glow fades on screen
    // The key goes dark at once; its glow then fades in onAnimtionTick.
    const int index = key.number() & 127;
    m_pressed[index] = false;
    m_keyStates[index].lit = false;
    const auto displayWhole = static_cast<uint32_t>(std::floor(getDisplayTick()));
    if (!(m_recordEnabled && m_playing && record && displayWhole != m_recordStartTick)) {
        return;
    }
    std::lock_guard<Mutex> recording(m_recordingMutex);
    const int held = m_heldNotes[index];
    // A stale or missing index is ignored, for example after clearRecordingData has emptied the
    // notes.
    if (held < 0 || held >= m_recordedNotes.size()) {
        return;
    }
    Track::RawNoteData& note = m_recordedNotes[static_cast<unsigned int>(held)];
    // The length runs from the press to the release: pressed at 480 and released at 600 gives 120.
    // If the display is before the note's start, the length set while it was held stays.
    if (displayWhole >= note.tick) {
        note.length = displayWhole - note.tick;
    }
    if (channel != nullptr && channel->getActualNoteTriggerMode() == ENoteTriggerMode::Pizzicato) {
        // Plucked notes are stored with length 0, whatever the key's hold time.
        note.length = 0;
    }
    m_heldNotes[index] = -1;
}

Orv::SArray<MidiKey> Player::getPressedNotes() const {
    // The pressed keys in ascending order.
    Orv::SArray<MidiKey> keys;
    for (int key = 0; key < 128; ++key) {
        if (m_pressed[key]) {
            keys.append(MidiKey(static_cast<uint8_t>(key)));
        }
    }
    return keys;
}

// The stream's pause.

void Player::onStreamOpened() {
    {
        std::lock_guard<Mutex> guard(m_mutex);
        // A pause of the stream before (closed while paused) would keep the watch off for this one, and the
        // next key would stop and start a stream that runs.
        m_streamPaused = false;
        m_silentFrames = 0;
        m_sinceLastCallback = 0.0f;
    }
    // The thread may be waiting unwatched for the old stream: it looks at the new one.
    wakeAnimation();
}

bool Player::takeStreamPause() {
    // The caller holds the player's lock; clearing the flag lets only one caller resume the
    // stream.
    const bool paused = m_streamPaused;
    m_streamPaused = false;
    return paused;
}

void Player::resumeStream() {
    // Armed before the start: a stream that does not call back again counts as stalled. No callback runs
    // meanwhile (the last one disarmed the watch under the player's lock before this caller took it).
    m_sinceLastCallback = 0.0f;
    m_exceptionArmed = true;
    if (!m_audio->restart()) {
        // When the device cannot restart, the watch is disarmed again, so a closed device is not
        // flagged as stalled.
        m_exceptionArmed = false; // closed meanwhile: nothing to watch
    }
    wakeAnimation();
}

bool Player::keepStreamRunning(const float* samples, unsigned int frames, int sampleRate) {
    // The block counts as silent only when nothing plays, records or clicks, no key is pressed or
    // lit, and every sample is at most SilenceLevel in magnitude.
    bool silent = !m_playing && !m_recording && !m_mixer->hasClicks();
    for (int key = 0; silent && key < 128; ++key) {
        silent = !m_pressed[key] && !m_keyStates[key].lit;
    }
    const size_t count = static_cast<size_t>(frames) * 2;
    for (size_t i = 0; silent && i < count; ++i) {
        silent = std::fabs(samples[i]) <= SilenceLevel; // false for NaN
    }
    if (!silent) {
        m_silentFrames = 0;
        return true;
    }
    // The count stops at 0x7FFFFFFF instead of wrapping around.
    m_silentFrames = std::min<uint32_t>(m_silentFrames + frames, 0x7FFFFFFFu);
    // Only a stream pauses: the tests and the offline renderer tick without one.
    if (!m_audio->isOpened() || m_silentFrames < IdleSeconds * sampleRate) {
        return true;
    }
    // False asks the device to pause. The watch is disarmed, and the animation thread stops
    // watching, so the pause is not taken for a stall.
    m_silentFrames = 0;
    m_streamPaused = true;
    m_exceptionArmed = false;
    return false;
}

// Display animation.

void Player::clearAnimNotes() {
    std::lock_guard<Mutex> guard(m_animationMutex);
    // Both lists stop animating before they are emptied, so no note keeps an animation the thread
    // no longer steps.
    for (Track::NoteEvent* const note : m_animatedNotes) {
        note->stopAnim();
    }
    for (Track::NoteEvent* const note : m_startedNotes) {
        note->stopAnim();
    }
    m_animatedNotes.clear();
    m_startedNotes.clear();
}

void Player::takeStartedNotes() {
    // Runs on every callback under the player's lock. Plucked notes move to the animated list
    // once, without duplicates and within the cap; notes still playing stay pending with their
    // animation running; finished notes stop.
    std::lock_guard<Mutex> guard(m_animationMutex);
    // Compacts the pending notes in place: the device thread must not allocate.
    size_t kept = 0;
    for (Track::NoteEvent* const note : m_startedNotes) {
        if (QvkEditorUtil::IsPizzicatoNote(note)) {
            note->playAnim();
            if (m_animatedNotes.size() < MaxAnimatedNotes &&
                std::find(m_animatedNotes.begin(), m_animatedNotes.end(), note) == m_animatedNotes.end()) {
                m_animatedNotes.push_back(note);
            }
        } else if (note->isPlaying()) {
            note->playAnim();
            m_startedNotes[kept++] = note;
        } else {
            note->stopAnim();
        }
    }
    m_startedNotes.resize(kept);
}

void Player::onAnimtionTick(float dt) {
    if (m_exceptionArmed && !m_disableExceptionCheck) {
        // One indivisible add: the device thread may reset the count in between.
        if (m_sinceLastCallback.fetchAdd(dt) + dt > 1.0f && !m_audioException.exchange(true)) {
            Orv::SApplication::Wake(); // the windows show the stalled device
        }
    }
    for (int key = 0; key < 128; ++key) {
        KeyDisplay& display = m_keyboard[key];
        if (display.lit) {
            // A lit key holds full glow.
            display.glow = 1.0f;
            if (display.pizzicato) {
                // A plucked key lights for one step only.
                display.lit = false;
                // The key state is cleared too; otherwise the next callback would copy the light
                // back.
                m_keyStates[key].lit = false;
            }
        } else if (display.glow > 0.0f) {
            // An unlit key fades at 10 per second (0.1 s from full glow) or, for a plucked key, at
            // 2 per second (0.5 s).
            display.glow = display.glow - (display.pizzicato ? 2.0f : 10.0f) * dt;
        }
    }
    {
        std::lock_guard<Mutex> guard(m_animationMutex);
        for (size_t i = 0; i < m_animatedNotes.size();) {
            Track::NoteEvent* const note = m_animatedNotes[i];
            // Notes leave the list once their animation time reaches 4.0. Erasing does not
            // allocate.
            if (note->getAnimTime() < 4.0f) {
                note->stepAnim(dt);
                ++i;
            } else {
                m_animatedNotes.erase(m_animatedNotes.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        // The device thread sets the target and rate at the end of each tick, under the same lock.
        if (m_crankMode) {
            // In crank mode the display follows the audio tick directly.
            setDisplayTick(m_audioTick);
            m_displayInterpolating = false;
        } else if (m_displayInterpolating && m_playing) {
            // Moves the display at the audio's tick rate but never past the target the last
            // callback set: at 960 ticks per second and dt 0.008333, the display moves 8 ticks per
            // step.
            double tick = std::min(getDisplayTick() + dt * m_displayRate, m_displayTarget);
            const LoopArea loop = m_loopArea;
            // A display that crosses the loop's end jumps back to its start, as frameStep does
            // with the audio tick.
            if (m_loopEnabled && !m_recordEnabled && loop.start != loop.end && tick >= loop.end) {
                tick = loop.start;
            }
            setDisplayTick(tick);
        } else {
            // Once playback stops, interpolation ends and the display stays where it is.
            m_displayInterpolating = false;
        }
    }
    if (m_recordEnabled) {
        // While recording, each note whose key is still lit grows to the current display tick, at
        // least 1, so held notes show as they lengthen.
        std::lock_guard<Mutex> guard(m_recordingMutex);
        const auto displayWhole = static_cast<uint32_t>(std::floor(getDisplayTick()));
        for (int key = 0; key < 128; ++key) {
            const int held = m_heldNotes[key];
            if (held < 0 || held >= m_recordedNotes.size() || !m_keyStates[key].lit) {
                continue;
            }
            Track::RawNoteData& note = m_recordedNotes[static_cast<unsigned int>(held)];
            if (displayWhole >= note.tick) {
                note.length = std::max<uint32_t>(displayWhole - note.tick, 1);
            }
        }
    }
}

// The audio tick.

void Player::queueClick(float speed) {
    m_mixer->queueClick(m_metronome.get(), speed);
    m_beatFlag.store(true);
}

bool Player::frameStep(Project& project, double secondsPerSample, double& ticksPerSample) {
    // Moves the playback by one frame and returns false when playback has stopped at the project's
    // end, which ends the frames of the block. ticksPerSample is updated in place from the tempo
    // marker in force.
    const short ppq = project.getPPQ();
    short ticksPerBeat = project.getNoteTicks(project.getStepsPerBar());
    uint32_t ticksPerBar = static_cast<uint32_t>(project.getBeatsPerBar()) * static_cast<uint32_t>(ticksPerBeat);
    uint32_t barOrigin = 0;
    // Only this thread moves the tick while it holds the lock: work on a copy, store it where it changes.
    double tick = m_audioTick;
    // The block seeked the cursor; within the block it only moves on (or seeks again after a jump back).
    m_tempoCursor.advance(tick);
    const Project::BPMAndTimeSignatureMarker* const tempo = m_tempoCursor.tempo();
    const Project::BPMAndTimeSignatureMarker* const signature = m_tempoCursor.signature();
    // Beats and bars are counted from the signature marker's tick: with 480 ticks per beat and 4
    // beats, a bar is 1920 ticks, and from origin 3840, tick 5760 starts both a beat and a bar.
    if (signature != nullptr) {
        ticksPerBeat = project.getNoteTicks(signature->getStepsPerBar());
        ticksPerBar = static_cast<uint32_t>(signature->getBeatsPerBar()) * static_cast<uint32_t>(ticksPerBeat);
        barOrigin = signature->getTick();
    }
    // Crank mode keeps its own rate from audioTick and ignores tempo markers.
    if (tempo != nullptr && !m_crankMode) {
        ticksPerSample = ppq * static_cast<double>(tempo->getBpm() / 60.0f) * secondsPerSample;
    }
    // A zero length would make the modulo below undefined; 1 stands in for it.
    const uint32_t beatTicks = ticksPerBeat > 0 ? static_cast<uint32_t>(ticksPerBeat) : 1;
    const uint32_t barTicks = ticksPerBar > 0 ? ticksPerBar : 1;

    if (m_recordEnabled) {
        // During the count-in the audio tick stands still while the count-in tick advances. Each
        // new whole count-in tick on a beat clicks (faster on the bar's first beat) and counts one
        // beat, until a whole bar has passed and recording begins.
        const double countIn = std::floor(m_countInTick);
        if (countIn < static_cast<double>(ticksPerBar)) {
            const auto t = static_cast<uint32_t>(countIn);
            if (t != m_lastCountInTick) {
                m_lastCountInTick = t;
                if (t % beatTicks == 0) {
                    queueClick(t % barTicks == 0 ? 1.15f : 1.0f);
                    m_readyBearCount = static_cast<int16_t>(m_readyBearCount + 1);
                }
            }
            m_countInTick += ticksPerSample;
            return true;
        }
        m_recording = true;
    }

    const auto whole = static_cast<uint32_t>(std::floor(tick));
    bool beatStarts = false;
    bool barStarts = false;
    // The sequencer runs once per whole tick, however many frames fall within it.
    if (whole != m_lastWholeTick) {
        m_lastWholeTick = whole;
        Sequencer::tick(tick);
        // Ticks before the signature's origin start no beat.
        if (whole >= barOrigin) {
            const uint32_t fromOrigin = whole - barOrigin;
            beatStarts = fromOrigin % beatTicks == 0;
            barStarts = beatStarts && fromOrigin % barTicks == 0;
        }
    }

    m_time = m_time + secondsPerSample;
    tick += ticksPerSample;
    m_audioTick = tick;

    bool wrapped = false;
    const LoopArea loop = m_loopArea;
    const bool hasLoopArea = loop.start != loop.end;
    // Recording never loops; otherwise a tick reaching the loop's end restarts at its start.
    if (!m_recordEnabled && m_loopEnabled && hasLoopArea && tick >= loop.end) {
        m_audioTick = loop.start;
        m_time = tickToTime(loop.start);
        rewindCursors();
        wrapped = true;
    }
    if (!m_recordEnabled && !hasLoopArea) {
        const uint32_t end = project.getEndTick(true);
        // The end is checked on bar starts, or on every tick when the project has an end marker,
        // once past tick 0 and the last tick. Looping then restarts at 0; otherwise playback
        // returns to its start and stops.
        if ((barStarts || project.hasEndMarker()) && whole != 0 && whole > end) {
            if (m_loopEnabled) {
                m_audioTick = 0.0;
                m_time = tickToTime(0.0);
                rewindCursors();
                wrapped = true;
            } else {
                m_audioTick = m_playStartTick;
                setDisplayTick(m_playStartTick);
                m_time = tickToTime(m_playStartTick);
                m_playing = false;
                rewindCursors();
                return false;
            }
        }
    }
    // No click on the frame that jumped back, whose beat belongs to the position left behind.
    if (m_metronomeEnabled && beatStarts && !wrapped) {
        queueClick(barStarts ? 1.15f : 1.0f);
    }
    return true;
}

bool Player::audioTick(uint8_t* buffer, unsigned int byteCount) {
    std::lock_guard<Mutex> playerGuard(m_mutex);
    // The buffer starts silent, since the mixer adds into it.
    std::memset(buffer, 0, byteCount);
    // Interleaved stereo of 4-byte floats: 8 bytes a frame, so 4096 bytes are 512 frames, rendered
    // as 8 blocks of 64.
    const unsigned int frames = byteCount / 8;
    // Each callback arms the stall watch and resets its counter, which the animation thread
    // advances between callbacks.
    m_exceptionArmed = true;
    m_sinceLastCallback = 0.0f;
    const int sampleRate = m_audio->getFreq() > 0 ? m_audio->getFreq() : 44100;

    Project* const project = getProject();
    if (project == nullptr) {
        // Without a project the silent buffer still counts towards pausing the stream.
        return keepStreamRunning(reinterpret_cast<const float*>(buffer), frames, sampleRate);
    }
    std::lock_guard<Project> projectGuard(*project);
    // The display starts from the exact audio tick, ending the previous callback's interpolation.
    setDisplayTick(m_audioTick);
    for (int key = 0; key < 128; ++key) {
        // The key lights are handed to the display only here, once per callback.
        m_keyboard[key].lit = m_keyStates[key].lit;
        m_keyboard[key].pizzicato = m_keyStates[key].pizzicato;
    }
    takeStartedNotes();

    double secondsPerSample = 1.0 / sampleRate;
    double ticksPerSample = 0.0;
    if (m_crankMode) {
        // Crank mode scales the time step by the crank delta and moves ppq ticks per scaled
        // second, as at 60 BPM.
        secondsPerSample = static_cast<double>(m_crankDelta) / sampleRate;
        ticksPerSample = project->getPPQ() * secondsPerSample;
    } else {
        // ppq times beats per second over the rate: ppq 480 at 120 BPM and 48000 Hz gives 480 * 2
        // / 48000 = 0.02 ticks per sample.
        ticksPerSample = project->getPPQ() * static_cast<double>(project->getBpm() / 60.0f) / sampleRate;
    }

    auto* samples = reinterpret_cast<float*>(buffer);
    for (unsigned int done = 0; done < frames; done += BlockFrames) {
        const unsigned int block = std::min(BlockFrames, frames - done);
        if (m_playing) {
            // One walk over the markers per block (commands change them only between blocks).
            m_tempoCursor.seek(project, m_audioTick);
            for (unsigned int frame = 0; frame < block; ++frame) {
                if (!frameStep(*project, secondsPerSample, ticksPerSample)) {
                    break;
                }
            }
        }
        if (m_mixer->render(project, samples, block, sampleRate)) {
            // A dangerous block mutes the master volume, and the mixer writes zeros from then on
            // until the volume is set again.
            m_mixer->setMasterVolume(0.0f);
            m_volumeProtectionTriggered = true;
        }
        samples += static_cast<size_t>(block) * 2;
    }

    if (m_playing) {
        std::lock_guard<Mutex> guard(m_animationMutex);
        m_displayTarget = m_audioTick;
        // Ticks per second for the display's interpolation: 0.02 ticks per sample at 48000 Hz
        // gives 960.
        m_displayRate = ticksPerSample / secondsPerSample;
        m_displayInterpolating = true;
    }
    // The whole buffer, after all blocks, decides whether the stream keeps running.
    return keepStreamRunning(reinterpret_cast<const float*>(buffer), frames, sampleRate);
}

} // namespace Qvk
