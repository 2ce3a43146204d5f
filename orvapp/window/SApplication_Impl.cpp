#include "orvapp/window/SApplication_Impl.h"

#include "orvapp/window/SAppWindow.h"
#include "orvapp/window/SGlobalTickObject.h"
#include "orvapp/window/SWindowMessageHandler.h"

#include <sys/eventfd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <poll.h>
#include <unistd.h>

namespace Orv {

SApplication_Impl* SApplication_Impl::s_instance = nullptr;

SApplication_Impl::SApplication_Impl(int argc, char** argv) {
    (void)argc;
    (void)argv;
    s_instance = this;
    // Made now, so that a wake-up (also from a signal handler) never has to make it.
    WakeDescriptor();
    restartClock();
}

SApplication_Impl::~SApplication_Impl() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void SApplication_Impl::restartClock() {
    const int64_t now = readClockNanoseconds() / 1000;
    m_next_frame_time = now;
    m_last_tick_time = now;
    m_timer_reset = true;
}

int64_t SApplication_Impl::readClockNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void SApplication_Impl::sleepUntilNanoseconds(int64_t deadline) {
    timespec until{};
    until.tv_sec = static_cast<time_t>(deadline / 1000000000);
    until.tv_nsec = static_cast<long>(deadline % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

int64_t SApplication_Impl::FrameInterval(int16_t fps) {
    return static_cast<int64_t>((1.0f / static_cast<float>(fps)) * 1000000.0f);
}

bool SApplication_Impl::followPaced(int64_t now) const {
    return m_follow_requested && m_follow_frame_rate > 0 && now >= m_input_until &&
           (m_max_frame_rate == 0 || m_follow_frame_rate < m_max_frame_rate);
}

void SApplication_Impl::frameStep() {
    const int64_t now = readClockNanoseconds() / 1000;
    const bool following = followPaced(now);
    const int16_t rate = following ? m_follow_frame_rate : m_max_frame_rate;
    if (following != m_follow_paced) {
        // The other rate's schedule starts one of its intervals after the last frame (or now, when that has
        // passed): frames at the follow rate do not catch up on the full rate's schedule, nor the full rate on
        // the follow rate's, and input gets its next frame at the full rate's time.
        m_follow_paced = following;
        if (rate != 0) {
            m_next_frame_time = std::max(m_last_tick_time + FrameInterval(rate), now);
        }
    }
    if (rate == 0) {
        const float delta =
            m_timer_reset ? 0.0f : static_cast<float>(static_cast<double>(now - m_last_tick_time) / 1000000.0);
        tick(delta);
        m_last_tick_time = now;
        m_timer_reset = false;
        return;
    }
    const int64_t interval = FrameInterval(rate);
    if (now - m_next_frame_time > m_max_lag) {
        // Too far behind (a long block or start-up): restart the schedule rather than race to catch up. The
        // frame still moves time on, by at most the allowed lag: a machine that needs longer than that for
        // every frame would otherwise see no animation or timer ever advance.
        const int64_t elapsed = m_timer_reset ? 0 : std::min(now - m_last_tick_time, m_max_lag);
        m_next_frame_time = now + interval;
        tick(static_cast<float>(static_cast<double>(elapsed) / 1000000.0));
        m_last_tick_time = now;
        m_timer_reset = false;
        return;
    } else if (now < m_next_frame_time) {
        const int64_t remaining = m_next_frame_time - now;
        if (m_sleep_while_idling && remaining > 0) {
            sleepUntilNanoseconds(readClockNanoseconds() + remaining * 1000);
        }
        m_timer_reset = false;
        return;
    }
    // Advance from the previous due time, so late frames are followed by earlier ones until caught up.
    m_next_frame_time += interval;
    const float delta =
        m_timer_reset ? 0.0f : static_cast<float>(static_cast<double>(now - m_last_tick_time) / 1000000.0);
    tick(delta);
    m_last_tick_time = now;
    m_timer_reset = false;
}

int SApplication_Impl::WakeDescriptor() {
    // Made once and never closed: another thread may wake the pump while the application goes away.
    static const int descriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return descriptor;
}

void SApplication_Impl::Wake() {
    const int descriptor = WakeDescriptor();
    if (descriptor >= 0) {
        const uint64_t one = 1;
        // A full counter already wakes the pump; nothing else can fail here.
        [[maybe_unused]] const ssize_t written = write(descriptor, &one, sizeof(one));
    }
}

void SApplication_Impl::DrainWake() {
    const int descriptor = WakeDescriptor();
    uint64_t count = 0;
    if (descriptor >= 0) {
        [[maybe_unused]] const ssize_t taken = read(descriptor, &count, sizeof(count));
    }
}

bool SApplication_Impl::waitForWork(int64_t timeoutMicroseconds) {
    pollfd wake{WakeDescriptor(), POLLIN, 0};
    if (wake.fd < 0) {
        return true;
    }
    timespec limit{};
    limit.tv_sec = static_cast<time_t>(timeoutMicroseconds / 1000000);
    limit.tv_nsec = static_cast<long>(timeoutMicroseconds % 1000000) * 1000;
    const int ready = ppoll(&wake, 1, timeoutMicroseconds < 0 ? nullptr : &limit, nullptr);
    DrainWake();
    return ready != 0;
}

void SApplication_Impl::noteInput() {
    m_frame_requested = true;
    m_input_until = readClockNanoseconds() / 1000 + 1000000;
}

bool SApplication_Impl::frameWanted() {
    if (m_frame_requested || !canWait() || readClockNanoseconds() / 1000 < m_input_until) {
        return true;
    }
    for (SGlobalTickObject* object : m_tick_objects) {
        if (object->wantsFrames()) {
            return true;
        }
    }
    return false;
}

void SApplication_Impl::idleStep() {
    if (!frameWanted()) {
        ++m_idle_waits;
        if (waitForWork(m_idle_wait_limit)) {
            // Woken by the window system or another thread: frames for a while, as after a message (SDL keeps
            // some X events to itself for a moment, focus changes, before it reports them).
            noteInput();
            m_resume_after_wait = true;
        } else {
            // The limit ran out: its frame moves time on as a late frame does (by half a second at most), so
            // that what counts time in frames sees it pass.
            ++m_idle_timeouts;
        }
        // Whatever ended the wait (a message, a wake-up, the limit) gets its frame.
        m_frame_requested = true;
        return;
    }
    if (m_resume_after_wait && m_max_frame_rate != 0) {
        // Nothing moved while the pump waited: the frame after a wake-up is due now and moves time on by one
        // interval, so that what starts with it (a hover fade) starts from its beginning.
        m_resume_after_wait = false;
        const int64_t now = readClockNanoseconds() / 1000;
        m_next_frame_time = now;
        m_last_tick_time = m_timer_reset ? now : now - FrameInterval(m_max_frame_rate);
    }
    m_resume_after_wait = false;
    frameStep();
}

void SApplication_Impl::tick(float delta) {
    // Asked again by whatever still moves in this frame.
    m_frame_requested = false;
    m_follow_requested = false;
    for (SGlobalTickObject* object : m_tick_objects) {
        object->onBeginTick();
        object->onTick(delta);
    }
    if (m_begin_tick_callback) {
        m_begin_tick_callback(delta);
    }
    // A handler may destroy windows (its own entry, or another's, becomes null) or create new ones
    // (appended, so reached in this walk too).
    for (auto* node = m_windows.begin().node(); node != m_windows.tail(); node = node->next) {
        SAppWindow* const window = node->value;
        if (window != nullptr && window->getMessageHandler() != nullptr) {
            window->getMessageHandler()->onTick(delta);
        }
    }
    for (auto* node = m_windows.begin().node(); node != m_windows.tail();) {
        node = node->value == nullptr ? m_windows.erase(node) : node->next;
    }
    if (m_tick_callback) {
        m_tick_callback(delta);
    }
    for (SGlobalTickObject* object : m_tick_objects) {
        object->onEndTick();
    }
}

} // namespace Orv
