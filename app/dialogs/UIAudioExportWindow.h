#pragma once

#include "orvcore/string/U8String.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/widget/SDelegate.h"

#include <cstdint>
#include <memory>

namespace Orv {
class SButton;
class SCheckBox;
class SComboBox;
class SDoubleSpinBox;
class SLabel;
class SSilder;
class SWidget;
} // namespace Orv

namespace Qvk {

class AudioExporter;
class UIProgressBar;

// The audio export window ("音频导出"): renders the open project to the WAV or MP3 file chosen before it
// opened, with the options the user sets here (flagged notes, trailing silence, MP3 bit rate, sample rate).
// "开始" starts the engine's exporter on its worker thread; each frame the window shows its progress, and
// when it has finished asks whether to show the file ("是" reveals it in the file manager), or reports that
// the file could not be written and closes. While rendering its close button does nothing.
//
// The player's lock is not held across frames: the sound device's stream is stopped for the export (the
// exporter renders through the project's own synthesizers, which the device would otherwise play at the same
// time) and opened again when it is over. Made by the class factory as "UIAudioExportWindow". GUI thread.
class UIAudioExportWindow : public Orv::SWindow {
    ORV_REFLECT_BODY(UIAudioExportWindow);

public:
    class ConstructArgs;
    enum Format : int32_t { Wav = 0, Mp3 = 1 };
    using MessageDelegate = Orv::SDelegate<void(int)>;

    UIAudioExportWindow();
    // Waits for an export still running (its worker writes into the exporter), and opens the device again.
    ~UIAudioExportWindow() override;
    static ConstructArgs MakeConstructArgs();
    Orv::SAbstractConstructArgs* newConstructArgs() override;

    // The MPEG-1 Layer III bit rate (kbit/s) that a slider value (0 to 1) chooses.
    static int32_t BitrateAt(float value);
    // The bit rate an MP3 at `sampleRate` is written with for the chosen `bitrate` (kbit/s): the encoder's
    // highest at that rate when the chosen one is above it.
    static int32_t WrittenBitrate(int32_t bitrate, int32_t sampleRate);

    // What "开始" does: nothing while an export runs or has run.
    void startExport();

    const Orv::U8String& getOutputPath() const { return m_output_path; }
    int32_t getFormat() const { return m_format; }
    int32_t getBitrate() const { return m_bitrate; }
    AudioExporter* getExporter() const { return m_exporter.get(); }
    Orv::SCheckBox* getOutOfRangeBox() const { return m_out_of_range; }
    Orv::SCheckBox* getTooCloseBox() const { return m_too_close; }
    Orv::SDoubleSpinBox* getTailBox() const { return m_tail_time; }
    Orv::SSilder* getBitrateSlider() const { return m_bitrate_slider; }
    Orv::SLabel* getBitrateLabel() const { return m_bitrate_label; }
    Orv::SWidget* getBitrateRow() const { return m_bitrate_row; }
    Orv::SWidget* getEncoderLink() const { return m_encoder_link; }
    Orv::SComboBox* getSampleRateBox() const { return m_sample_rate; }
    Orv::SButton* getStartButton() const { return m_start_button; }
    Orv::SLabel* getProgressLabel() const { return m_progress_label; }

    // The encoder credit's web address.
    static constexpr const char* EncoderLink = "https://lame.sourceforge.io/";

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onDestruct() override;
    // Polls the exporter while it renders and runs the finish step once it is done.
    void onTick(float seconds) override;
    // Closes only while no export runs.
    void onCloseButtonClick() override;

    // How the window tells the user (the application's message queue, over `parent`); the answer goes to
    // `result`.
    virtual void postMessage(const Orv::U8String& title, const Orv::U8String& text, int32_t icon, int32_t buttons,
                             const MessageDelegate& result, Orv::SAbstractWindow* parent);
    // Shows the written file in the file manager.
    virtual void revealFile(const Orv::U8String& path);

private:
    void onBitrateChanged(float value);
    void showBitrate();
    int32_t chosenSampleRate() const;
    void showProgress();
    void finish();
    // The sound device's stream, stopped for the export and started again after it.
    void stopDevice();
    void restartDevice();

    Orv::U8String m_output_path;
    int32_t m_format = Mp3;
    std::unique_ptr<AudioExporter> m_exporter;
    int32_t m_bitrate = 192;  // kbit/s
    int32_t m_shown_rate = 0; // Hz: the sample rate the bit rate label was made for
    Orv::SComboBox* m_sample_rate = nullptr;
    Orv::SSilder* m_bitrate_slider = nullptr;
    Orv::SLabel* m_bitrate_label = nullptr;
    Orv::SWidget* m_bitrate_row = nullptr;
    Orv::SWidget* m_encoder_link = nullptr;
    Orv::SCheckBox* m_out_of_range = nullptr;
    Orv::SCheckBox* m_too_close = nullptr;
    Orv::SButton* m_start_button = nullptr;
    Orv::SDoubleSpinBox* m_tail_time = nullptr;
    UIProgressBar* m_progress_bar = nullptr;
    Orv::SLabel* m_progress_label = nullptr;
    bool m_started = false;   // "开始" was pressed once; the window never exports twice
    bool m_exporting = false; // from the start to the finish step: the device and its check are off
    // The device the export stopped: reopened with these when the export is over.
    bool m_device_stopped = false;
    int32_t m_device = -1;
    int32_t m_device_rate = 44100;
    int32_t m_device_buffer = 1024;
};

class UIAudioExportWindow::ConstructArgs : public Orv::SWindow::ConstructArgs {
public:
    // Title "音频导出", the chart's window background, no maximise or minimise box, the program's icon.
    void construct() override;

    Orv::U8String outputPath;
    int32_t format = Mp3;
};

// The audio export of the main window's file menu: asks for the output file ("导出", named after the
// project), stops playback and opens the export window for it over the caller's window (MP3 340 x 240,
// WAV 300 x 200); nothing when the dialog is cancelled or no project is open. An export window still open
// is closed first. GUI thread.
void ExportAudioFile(Orv::SWidget* caller, int32_t format);

} // namespace Qvk
