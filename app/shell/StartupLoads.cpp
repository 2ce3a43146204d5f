#include "app/shell/StartupLoads.h"

#include "orvapp/application/SApplication.h"
#include "qvkeditor/audio/Audio.h"
#include "qvkeditor/synth/SoundFontManager.h"

#include <chrono>
#include <utility>

namespace Qvk {

StartupLoads::~StartupLoads() {
    if (m_fonts.joinable()) {
        m_fonts.join();
    }
    waitForAudioSystem();
    releaseAudioSystem();
    if (m_check_thread.joinable()) {
        m_check_thread.join();
    }
}

void StartupLoads::start() {
    if (m_fonts.joinable() || m_audio_scan.joinable()) {
        return;
    }
    m_fonts = std::thread([] { SoundFontManager::Get(); });
    // A device that is never opened: its making starts the audio system (the device scan, which can take
    // a good part of a second with many devices or a sound server that does not answer at once).
    m_audio_scan = std::thread([this] { m_audio_hold = std::make_unique<Audio>(nullptr); });
}

void StartupLoads::waitForAudioSystem() {
    if (m_audio_scan.joinable()) {
        m_audio_scan.join();
    }
}

void StartupLoads::releaseAudioSystem() {
    waitForAudioSystem();
    m_audio_hold.reset();
}

void StartupLoads::startLaunchCheck(const WebService& service, const LaunchCheckQuery& query) {
    if (m_check_thread.joinable()) {
        m_check_thread.join();
    }
    std::promise<LaunchCheckOutcome> promise;
    m_launch_check = promise.get_future();
    m_check_thread = std::thread([service, query, promise = std::move(promise)]() mutable {
        promise.set_value(service.requestLaunchCheck(query));
        // The pump may be waiting for input: the frame after the wake-up takes the outcome.
        Orv::SApplication::Wake();
    });
}

bool StartupLoads::takeLaunchCheck(LaunchCheckOutcome& outcome) {
    if (!m_launch_check.valid() || m_launch_check.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return false;
    }
    outcome = m_launch_check.get();
    m_check_thread.join();
    return true;
}

} // namespace Qvk
