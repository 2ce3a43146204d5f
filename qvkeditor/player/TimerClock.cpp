#include "qvkeditor/player/TimerClock.h"

#include "qvkeditor/audio/Audio.h"
#include "qvkeditor/player/Player.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace Qvk {

TimerClock::TimerClock(Player& player) : m_player(player) {}

TimerClock::~TimerClock() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_quit = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void TimerClock::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (enabled && !m_thread.joinable()) {
        m_thread = std::thread([this] { run(); });
    }
    wake();
}

void TimerClock::wake() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_woken = true;
    }
    m_wake.notify_one();
}

bool TimerClock::shouldRun() const {
    return m_enabled && m_player.isPlaying() && !m_player.getAudio()->isOpened();
}

void TimerClock::run() {
    pthread_setname_np(pthread_self(), "qvk-clock");
    using Clock = std::chrono::steady_clock;
    const auto frameRate = [this] {
        const int rate = m_player.getAudio()->getFreq();
        return rate > 0 ? rate : 44100; // as the audio tick reckons
    };
    std::vector<float> buffer(static_cast<size_t>(PeriodFrames) * 2);

    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        if (!shouldRun()) {
            m_waiting = true;
            m_wake.wait(lock, [this] { return m_quit || m_woken; });
            m_woken = false;
            m_waiting = false;
            continue;
        }
        // Playing: one step per period until playback ends, a device opens or the clock is switched off. The
        // frames come from the time that passed, so a late step makes up for it and the clock does not drift.
        Clock::time_point last = Clock::now();
        double owed = 0.0; // frames not yet ticked, below one
        while (!m_quit && shouldRun()) {
            const auto period = std::chrono::duration<double>(static_cast<double>(PeriodFrames) / frameRate());
            m_wake.wait_until(lock, last + std::chrono::duration_cast<Clock::duration>(period),
                              [this] { return m_quit; });
            if (m_quit) {
                break;
            }
            const Clock::time_point now = Clock::now();
            const double rate = frameRate();
            owed = std::min(owed + std::chrono::duration<double>(now - last).count() * rate, MaxCatchUpSeconds * rate);
            last = now;
            auto frames = static_cast<unsigned int>(owed);
            owed -= frames;
            lock.unlock();
            while (frames > 0 && shouldRun()) {
                const unsigned int chunk = std::min(frames, PeriodFrames);
                m_player.audioTick(reinterpret_cast<uint8_t*>(buffer.data()),
                                   static_cast<unsigned int>(chunk * 2 * sizeof(float)));
                frames -= chunk;
            }
            m_steps.fetch_add(1);
            lock.lock();
        }
        if (!m_quit && m_enabled && !m_player.getAudio()->isOpened()) {
            // A last tick of no frames: the keys that sounded when playback stopped go dark on the keyboards,
            // as a device's next callback would show.
            lock.unlock();
            m_player.audioTick(reinterpret_cast<uint8_t*>(buffer.data()), 0);
            lock.lock();
        }
        m_woken = false;
    }
}

} // namespace Qvk
