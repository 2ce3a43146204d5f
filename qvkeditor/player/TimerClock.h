#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace Qvk {

class Player;

// Keeps a player's time from the system's steady clock while no sound device is open. A sound device pulls
// the player along, one audio tick per buffer; without one, playback would show as running while standing
// still at its start. While the clock is on, the device closed and the player playing, the clock's thread
// calls the player's audio tick every PeriodFrames with the frames that have passed, into a buffer that goes
// nowhere, so the transport, the cursor, the note animations and the stop at the project's end move as they
// do with a device. Nothing sounds: the player's notes need an open device. Otherwise the thread waits until
// woken, and a clock that was never switched on has no thread.
//
// Threads: setEnabled on the UI thread; wake from any thread, also with the player's lock held (the clock's
// lock is only ever taken inside the player's); the clock's thread takes the player's lock in the audio
// tick and never holds its own meanwhile.
class TimerClock {
public:
    // Frames of one step at the device's rate: about 12 ms at 44.1 kHz, near a device's buffer.
    static constexpr unsigned int PeriodFrames = 512;
    // The most time one step makes up for after the thread was held up (a suspended machine, a player
    // locked for an export): a quarter of a second.
    static constexpr double MaxCatchUpSeconds = 0.25;

    explicit TimerClock(Player& player);
    TimerClock(const TimerClock&) = delete;
    TimerClock& operator=(const TimerClock&) = delete;
    // Ends the thread and waits for it: no audio tick runs once this returns.
    ~TimerClock();

    // Off by default: engine users that call the audio tick themselves (an export, the tests) keep the time.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled.load(); }
    // Playback may have started: the thread looks again.
    void wake();
    // Audio ticks given so far, and whether the thread waits for playback (for tests).
    uint64_t getSteps() const { return m_steps.load(); }
    bool isWaiting() const { return m_waiting.load(); }

private:
    bool shouldRun() const;
    void run();

    Player& m_player;
    std::mutex m_mutex; // guards m_woken and m_quit
    std::condition_variable m_wake;
    bool m_woken = false;
    bool m_quit = false;
    std::atomic<bool> m_enabled{false};
    std::atomic<bool> m_waiting{false};
    std::atomic<uint64_t> m_steps{0};
    std::thread m_thread; // UI thread starts and joins it
};

} // namespace Qvk
