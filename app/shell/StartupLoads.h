#pragma once

#include "app/services/WebService.h"

#include <future>
#include <memory>
#include <thread>

namespace Qvk {

class Audio;

// Start-up work that the first frames do not need, moved off the GUI thread: the sound fonts and the audio
// system's device scan run while the launch window shows, and the launch check runs while the GUI keeps
// drawing. Whatever needs a sound font waits for the fonts where it asks for them (the sound-font manager is
// made once, by whichever thread comes first); the engine's set-up waits for the device scan. GUI thread
// only, apart from the threads it starts itself.
class StartupLoads {
public:
    StartupLoads() = default;
    StartupLoads(const StartupLoads&) = delete;
    StartupLoads& operator=(const StartupLoads&) = delete;
    // Waits for what is still running.
    ~StartupLoads();

    // Starts loading the sound fonts and scanning the audio devices, each on a thread of its own. Once.
    void start();
    // Returns once the device scan is done. The audio system is not to be called from two threads at once:
    // call this before anything else uses it.
    void waitForAudioSystem();
    // Lets go of the audio system taken for the scan; it stays up while the engine's device holds it.
    void releaseAudioSystem();

    // Sends the launch check on a thread of its own (a copy of `service`), which wakes the GUI loop when the
    // answer is in. A check already running is waited for first.
    void startLaunchCheck(const WebService& service, const LaunchCheckQuery& query);
    bool isLaunchCheckRunning() const { return m_launch_check.valid(); }
    // The launch check's outcome once it is in: true with `outcome` set (once), false while it runs or when
    // none was sent.
    bool takeLaunchCheck(LaunchCheckOutcome& outcome);

private:
    std::thread m_fonts;
    std::thread m_audio_scan;
    std::unique_ptr<Audio> m_audio_hold; // an idle device: holds the audio system up from the scan on
    std::thread m_check_thread;
    std::future<LaunchCheckOutcome> m_launch_check;
};

} // namespace Qvk
