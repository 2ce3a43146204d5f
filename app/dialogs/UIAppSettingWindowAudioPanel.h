#pragma once

#include "app/dialogs/UIAppSettingWindow.h"
#include "qvkeditor/audio/EAudioSystem.h"

#include <span>

namespace Orv {
class SComboBox;
class SLabel;
} // namespace Orv

namespace Qvk {

// The page "音频" of the preferences window: the sound system, its output devices, the sample rate and
// the buffer size with the latency they give. Every choice is stored, the sound device is opened again
// with it at once and the preferences are saved. ASIO does not exist here, so its switch, its placeholder
// and its control-panel button are not shown; the stored `asio_enabled` is kept as it is. GUI thread only.
class UIAppSettingWindow::AudioPanel {
public:
    // One entry of the system list.
    struct SystemEntry {
        const char* text;
        EAudioSystem system;
    };
    // The systems listed, in list order: the host APIs PortAudio has on this platform.
    static std::span<const SystemEntry> Systems();
    // The listed sample rates and buffer sizes (in frames), as the options show them.
    static std::span<const char* const> SampleRates();
    static std::span<const char* const> BufferSizes();
    // Whole milliseconds that `buffer` frames last at `rate` Hz, the fraction cut off; 0 when either is
    // not positive.
    static int LatencyMs(int rate, int buffer);

    explicit AudioPanel(UIAppSettingWindow& window);
    AudioPanel(const AudioPanel&) = delete;
    AudioPanel& operator=(const AudioPanel&) = delete;

    // Takes the system of the device the sound output last opened as the one shown.
    void readOpenSystem();
    // The page's root column; the controls are filled by refresh.
    Orv::SWidget* build();
    // The latency text, the system selection and the devices of the shown system, the open one selected.
    void refresh();

    EAudioSystem getSystem() const { return m_system; }
    Orv::SComboBox* getSystemBox() const { return m_system_box; }
    Orv::SComboBox* getDeviceBox() const { return m_device_box; }
    Orv::SComboBox* getBufferBox() const { return m_buffer_box; }
    Orv::SComboBox* getSampleRateBox() const { return m_sample_rate_box; }
    Orv::SLabel* getLatencyLabel() const { return m_latency_label; }

private:
    // "延迟: %dms" from the rate and buffer size of the sound output's last open request.
    void updateLatency();

    void onSystemChosen(unsigned int index);
    void onDeviceChosen(unsigned int index);
    void onSampleRateChosen(unsigned int index);
    void onBufferSizeChosen(unsigned int index);

    UIAppSettingWindow& m_window;
    Orv::SComboBox* m_system_box = nullptr;
    Orv::SComboBox* m_device_box = nullptr;
    Orv::SComboBox* m_buffer_box = nullptr;
    Orv::SComboBox* m_sample_rate_box = nullptr;
    Orv::SLabel* m_latency_label = nullptr;
    EAudioSystem m_system = EAudioSystem_Other;
};

} // namespace Qvk
