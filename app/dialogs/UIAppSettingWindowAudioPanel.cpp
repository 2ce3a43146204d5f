/*
 * Builds and drives the sound page of the preferences window. Fixed tables of systems, sample
 * rates and buffer sizes fill combo boxes whose handlers write the user preferences, ask the
 * program host to reopen the audio device and save. build creates the controls once and selects
 * only the rate and the buffer size. refresh reads m_system, set by readOpenSystem or a system
 * choice, and fills the system selection, the device list and the latency from the open Audio.
 * Without an editor or a player the device list stays empty and the latency shows 0.
 */
#include "app/dialogs/UIAppSettingWindowAudioPanel.h"

#include "app/dialogs/UIAppSettingWindowParts.h"
#include "app/services/AppHost.h"
#include "app/services/ProgramHost.h"
#include "app/services/UserConfig.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SComboBoxOption.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SComboBox_Style.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkeditor/audio/Audio.h"
#include "qvkeditor/audio/AudioDeviceInfo.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/player/Player.h"

#include <climits>
#include <cstdint>

namespace Qvk {

namespace {

using namespace AppSettingParts;
using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;
using AudioPanel = UIAppSettingWindow::AudioPanel;

// PortAudio's host APIs on Linux, stored with the numbers EAudioSystem gives them (OSS by its PortAudio
// type id).
constexpr AudioPanel::SystemEntry SystemTable[] = {
    {"ALSA", EAudioSystem_ALSA},
    {"JACK", EAudioSystem_JACK},
    {"OSS", static_cast<EAudioSystem>(7)},
};

// The texts are parsed with toInt32 both to pick the first selection and to read a choice back, so
// each must be a plain decimal number.
constexpr const char* SampleRateTable[] = {"22050", "44100", "48000", "88200", "96000"};
constexpr const char* BufferSizeTable[] = {"64",  "96",  "128",  "192",  "256",  "384",
                                           "512", "768", "1024", "1536", "2048", "4096"};

// The editor's player's Audio, or null when the host has no editor or the editor has no player.
Audio* CurrentAudio() {
    Editor* editor = AppHost::Get().getEditor();
    Player* player = editor != nullptr ? editor->getPlayer() : nullptr;
    return player != nullptr ? player->getAudio() : nullptr;
}

// A combo box whose options are the texts, the one equal to `selected` chosen (none when no text is).
Orv::SComboBox* MakeNumberBox(std::span<const char* const> texts, int selected, const auto& chosen) {
    Orv::SComboBox* box = MakeComboBox(0.0f, chosen);
    // Starting at the option count, one past the last, means a value matching no text (32000 for
    // the rate list, say) selects nothing; the last matching text wins.
    unsigned int position = static_cast<unsigned int>(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        box->addOption(Orv::SComboBoxOption(Orv::U8String(texts[i]), Orv::U8String(), false));
        if (Orv::U8String(texts[i]).toInt32() == selected) {
            position = static_cast<unsigned int>(i);
        }
    }
    box->setSelectedId(position);
    return box;
}

// The number an option of a rate or size list shows, or 0 for a position past the options.
int32_t NumberAt(Orv::SComboBox* box, unsigned int index) {
    const Orv::SArray<Orv::SComboBoxOption>& options = box->getOptions();
    // Reading the shown text back keeps the tables as the only source of the numbers; 0 makes the
    // handlers ignore the choice.
    return index < static_cast<unsigned int>(options.size()) ? options[index].name.toInt32() : 0;
}

void RestartAudio() {
    // Without a program host nothing is reopened, and SavePreferences then does nothing either,
    // since Preferences is null.
    if (ProgramHost* application = ProgramHost::Get()) {
        application->restartAudioDevice();
    }
}

} // namespace

// Spans over constexpr arrays with static storage, so callers may keep them.
std::span<const AudioPanel::SystemEntry> AudioPanel::Systems() {
    return SystemTable;
}

std::span<const char* const> AudioPanel::SampleRates() {
    return SampleRateTable;
}

std::span<const char* const> AudioPanel::BufferSizes() {
    return BufferSizeTable;
}

// Example: 256 frames at 44100 Hz gives 256000 / 44100 = 5 (5.8 cut off); the product is taken in
// 64 bits so buffer * 1000 cannot overflow int.
int AudioPanel::LatencyMs(int rate, int buffer) {
    if (rate <= 0 || buffer <= 0) {
        return 0;
    }
    // Whole numbers: a buffer of exactly 2 ms (96 frames at 48000 Hz) shows 2, where single precision
    // comes out a hair below and cuts to 1.
    return static_cast<int>(static_cast<int64_t>(buffer) * 1000 / rate);
}

// The window owns the panel through a unique_ptr, so the reference lasts as long as the panel.
AudioPanel::AudioPanel(UIAppSettingWindow& window) : m_window(window) {}

void AudioPanel::readOpenSystem() {
    const Audio* audio = CurrentAudio();
    // Falling back to Other matches no listed system, so refresh then selects no system.
    m_system = audio != nullptr ? audio->getDeviceInfo().system : EAudioSystem_Other;
}

Orv::SWidget* AudioPanel::build() {
    const Audio* audio = CurrentAudio();
    // A default-constructed config supplies the values when there is no application or no open
    // audio.
    const UserConfig defaults;
    const UserConfig* preferences = Preferences();

    m_system_box = MakeComboBox(120.0f, Forward(m_window, &AudioPanel::onSystemChosen));
    for (const SystemEntry& entry : Systems()) {
        m_system_box->addOption(Orv::SComboBoxOption(Orv::U8String(entry.text), Orv::U8String(), false));
    }
    m_device_box = MakeComboBox(240.0f, Forward(m_window, &AudioPanel::onDeviceChosen));
    // The rate shown is the stored preference, while the buffer size shown is the open device's.
    m_sample_rate_box = MakeNumberBox(SampleRates(), (preferences != nullptr ? *preferences : defaults).sampleRate,
                                      Forward(m_window, &AudioPanel::onSampleRateChosen));
    // The buffer size of the last open request, not the preference.
    m_buffer_box = MakeNumberBox(BufferSizes(), audio != nullptr ? audio->getBufferSize() : defaults.bufferSize,
                                 Forward(m_window, &AudioPanel::onBufferSizeChosen));
    // Empty until refresh or a rate or buffer choice writes the latency.
    Orv::SLabel::ConstructArgs latencyArgs;
    latencyArgs.Text(Orv::U8String(""));
    StyleOf<Orv::SWidget_Style>(latencyArgs).VAlign(Orv::EVAlign::Center, true).Margin_Left(4.0f, true);
    m_latency_label = Make<Orv::SLabel>(latencyArgs);

    Orv::SVerticalBox* page = MakeColumn();
    page->addWidget(MakeRow("音频系统: ", m_system_box), INT_MAX, 0);
    page->addWidget(MakeRow("音频设备: ", m_device_box), INT_MAX, 0);
    page->addWidget(MakeRow("采样率（Hz）: ", m_sample_rate_box), INT_MAX, 0);
    page->addWidget(MakeRow("缓冲区大小: ", {m_buffer_box, m_latency_label}), INT_MAX, 0);
    return page;
}

void AudioPanel::updateLatency() {
    const Audio* audio = CurrentAudio();
    // Read from the device after it was reopened, so the label tells what the request asked for,
    // not the stored preference.
    const int latency = audio != nullptr ? LatencyMs(audio->getFreq(), audio->getBufferSize()) : 0;
    m_latency_label->setText(Orv::U8String::Format("延迟: %dms", latency));
}

void AudioPanel::refresh() {
    updateLatency();
    const std::span<const SystemEntry> systems = Systems();
    // The same past-the-end start as MakeNumberBox, so an unlisted system leaves the position at
    // the count.
    unsigned int position = static_cast<unsigned int>(systems.size());
    for (size_t i = 0; i < systems.size(); ++i) {
        if (systems[i].system == m_system) {
            position = static_cast<unsigned int>(i);
        }
    }
    // A system not listed here (a Windows one) selects nothing.
    m_system_box->setSelectedId(position);
    // ASIO is not listed, so only an ASIO system read from the open device turns the box off.
    m_buffer_box->getStyle()->setEnabled(m_system != EAudioSystem_ASIO);

    // Cleared before the null check so no stale devices remain when there is no audio.
    m_device_box->clearOptions();
    const Audio* audio = CurrentAudio();
    if (audio == nullptr) {
        return;
    }
    const int openDevice = audio->getDeviceInfo().index;
    // When the open device is not in the list (after a system switch, for one), the first option
    // is selected.
    unsigned int selected = 0;
    const Orv::SArray<AudioDeviceInfo> devices = Audio::GetAudioDevices(m_system);
    // Each option's value carries the device number as text; onDeviceChosen reads it back with
    // toInt32.
    for (int i = 0; i < devices.size(); ++i) {
        const AudioDeviceInfo& device = devices[static_cast<unsigned>(i)];
        m_device_box->addOption(
            Orv::SComboBoxOption(device.name, Orv::U8String::FromInt32(device.index), device.index == openDevice));
        if (device.index == openDevice) {
            selected = static_cast<unsigned int>(i);
        }
    }
    m_device_box->setSelectedId(selected);
}

void AudioPanel::onSystemChosen(unsigned int index) {
    UserConfig* preferences = Preferences();
    const std::span<const SystemEntry> systems = Systems();
    // The past-the-end position that refresh may set is ignored here, as is any index beyond the
    // table.
    if (preferences == nullptr || index >= systems.size()) {
        return;
    }
    m_system = systems[index].system;
    // The new system's first device, not the one chosen before (whose number belongs to another system).
    const Orv::SArray<AudioDeviceInfo> devices =
        CurrentAudio() != nullptr ? Audio::GetAudioDevices(m_system) : Orv::SArray<AudioDeviceInfo>();
    // With no audio the list is empty and the preference becomes -1.
    preferences->audioDeviceId = devices.empty() ? -1 : devices[0].index;
    // The device is reopened before refresh, which then reads the system and open device from it.
    RestartAudio();
    SavePreferences();
    refresh();
}

void AudioPanel::onDeviceChosen(unsigned int index) {
    UserConfig* preferences = Preferences();
    const Orv::SArray<Orv::SComboBoxOption>& options = m_device_box->getOptions();
    // An option with an empty value is skipped, not stored as a number.
    if (preferences == nullptr || index >= static_cast<unsigned int>(options.size()) || options[index].value.empty()) {
        return;
    }
    // Unlike a system choice, this does not refresh; the list already shows the chosen device.
    preferences->audioDeviceId = options[index].value.toInt32();
    RestartAudio();
    SavePreferences();
}

void AudioPanel::onSampleRateChosen(unsigned int index) {
    UserConfig* preferences = Preferences();
    const int32_t rate = NumberAt(m_sample_rate_box, index);
    if (preferences == nullptr || rate <= 0) {
        return;
    }
    preferences->sampleRate = rate;
    RestartAudio();
    // Updated after the restart so the label reflects the reopened device.
    updateLatency();
    SavePreferences();
}

void AudioPanel::onBufferSizeChosen(unsigned int index) {
    UserConfig* preferences = Preferences();
    const int32_t frames = NumberAt(m_buffer_box, index);
    if (preferences == nullptr || frames <= 0) {
        return;
    }
    preferences->bufferSize = frames;
    // Same order as the sample rate: store, reopen, relabel, save.
    RestartAudio();
    updateLatency();
    SavePreferences();
}

} // namespace Qvk
