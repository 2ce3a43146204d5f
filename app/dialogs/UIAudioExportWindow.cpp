/*
 * The audio export dialog: it builds the options (out-of-range and too-close notes, tail time, an
 * MP3-only bit rate, a sample rate), a progress bar with a start button, and an MP3-only encoder
 * credit link. Starting an export closes the audio device, copies the options into an
 * AudioExporter and begins rendering. onTick then polls the exporter every frame, shows its
 * progress and on Finished calls finish, which reopens the device and reports the result.
 * m_exporting and m_device_stopped mark what must be restored, by finish or by the destructor.
 * ExportAudioFile asks for a path and opens the dialog modally.
 */
#include "app/dialogs/UIAudioExportWindow.h"

#include "app/dialogs/DialogParts.h"
#include "app/platform/RevealFile.h"
#include "app/services/AppHost.h"
#include "app/services/ProgramHost.h"
#include "app/ui/DialogLook.h"
#include "app/ui/WindowLook.h"
#include "app/widgets/UIProgressBar.h"
#include "app/widgets/UIProgressBar_Style.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SComboBoxOption.h"
#include "orvgui/controls/SDoubleSpinBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSilder.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SBox.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkeditor/audio/Audio.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/export/AudioExporter.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace Qvk {

// Registers the window with the reflection system as a subclass of Orv::SWindow, with no reflected
// fields.
ORV_REFLECT_CLASS_RECORD(UIAudioExportWindow, Orv::SWindow);
ORV_REFLECT_FIELDS(UIAudioExportWindow) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

// The MPEG-1 Layer III bit rates, kbit/s.
constexpr std::array<int32_t, 14> Bitrates = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};

// Enables or disables a control through its style; a null widget is skipped, so startExport can
// pass its controls as one list.
void SetEnabled(Orv::SWidget* widget, bool enabled) {
    if (widget != nullptr) {
        widget->getStyle()->setEnabled(enabled);
    }
}

} // namespace

// The base defaults are set first, then the window look named "UIAudioExportWindow" is applied to
// these args.
void UIAudioExportWindow::ConstructArgs::construct() {
    Orv::SWindow::ConstructArgs::construct();
    WindowLook::Apply("UIAudioExportWindow", *this);
}

UIAudioExportWindow::UIAudioExportWindow() = default;

UIAudioExportWindow::~UIAudioExportWindow() {
    // The worker writes into the exporter until it ends: the exporter waits for it before it goes.
    m_exporter.reset();
    // This runs only when the window ends with the flag still set; finish clears it and restores
    // the check itself.
    if (m_exporting && AppHost::Get().getPlayer() != nullptr) {
        AppHost::Get().getPlayer()->setDisableAudioExceptionCheck(false);
    }
    // Reopens the device only if stopDevice closed it and finish has not already reopened it.
    restartDevice();
}

UIAudioExportWindow::ConstructArgs UIAudioExportWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

// Same as MakeConstructArgs, but allocated with new and returned through the base type; nothing
// here frees it.
Orv::SAbstractConstructArgs* UIAudioExportWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

int32_t UIAudioExportWindow::BitrateAt(float value) {
    // (size - 1) × value truncated toward zero; a value outside 0..1 stays at the table's ends.
    const float scaled = static_cast<float>(Bitrates.size() - 1) * value;
    // Also catches NaN, since every comparison with NaN is false, so NaN and any value at or below
    // 0 give 32.
    if (!(scaled > 0.0f)) {
        return Bitrates.front();
    }
    // Example: 0.8 gives 13 × 0.8 = 10.4, index 10, 192 kbit/s; 1.0 gives index 13, 320; 2.0 gives
    // 26, clamped to 13, 320.
    const auto index = static_cast<size_t>(std::min(scaled, static_cast<float>(Bitrates.size() - 1)));
    return Bitrates[index];
}

void UIAudioExportWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SWindow::onConstruct(args);
    // Args of another type leave m_output_path and m_format as they were.
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        m_output_path = own->outputPath;
        m_format = own->format;
    }
    const bool mp3 = m_format == Mp3;
    // The slider, button and message callbacks check this reference, so a callback arriving after
    // the window has gone does nothing.
    const Orv::SWidgetRef<UIAudioExportWindow> self(this);

    m_out_of_range = DialogParts::MakeCheckBox("渲染域外音符", false);
    m_too_close = DialogParts::MakeCheckBox("渲染过近连音", false);

    Orv::SDoubleSpinBox::ConstructArgs tailArgs = Orv::SDoubleSpinBox::MakeConstructArgs();
    // Tail time in seconds, 0 to 60, default 3; startExport hands it to the exporter as a float.
    tailArgs.m_value = 3.0;
    tailArgs.m_minimum_value = 0.0;
    tailArgs.m_maximum_value = 60.0;
    tailArgs.m_single_step = 1.0f;
    tailArgs.m_decimals = 2;
    m_tail_time = Make<Orv::SDoubleSpinBox>(tailArgs);

    Orv::SSilder::ConstructArgs sliderArgs;
    // The starting position 0.8 maps to 192 kbit/s through BitrateAt.
    sliderArgs.value = 0.8f;
    sliderArgs.sliding = Orv::SSilder::SlidingDelegate([self](float value) {
        if (self.get() != nullptr) {
            self->onBitrateChanged(value);
        }
    });
    StyleOf<Orv::SWidget_Style>(sliderArgs).Fill(true, true).VAlign(Orv::EVAlign::Center, true);
    m_bitrate_slider = Make<Orv::SSilder>(sliderArgs);
    Orv::SLabel::ConstructArgs rateLabelArgs;
    rateLabelArgs.Text(Orv::U8String(""));
    StyleOf<Orv::SWidget_Style>(rateLabelArgs).Width(50.0f, true).VAlign(Orv::EVAlign::Center, true);
    m_bitrate_label = Make<Orv::SLabel>(rateLabelArgs);

    Orv::SComboBox::ConstructArgs rateArgs = Orv::SComboBox::MakeConstructArgs();
    rateArgs.m_options.append(Orv::SComboBoxOption(Orv::U8String("22050"), Orv::U8String("22050"), false));
    rateArgs.m_options.append(Orv::SComboBoxOption(Orv::U8String("44100"), Orv::U8String("44100"), true));
    rateArgs.m_options.append(Orv::SComboBoxOption(Orv::U8String("48000"), Orv::U8String("48000"), false));
    StyleOf<Orv::SWidget_Style>(rateArgs).Fill(true, true);
    m_sample_rate = Make<Orv::SComboBox>(rateArgs);
    // Position 1 is 44100; chosenSampleRate reads the selected option's name as the rate.
    m_sample_rate->setSelectedId(1);

    Orv::SBox::ConstructArgs spacer;
    // The spacer takes the spare height, pushing the progress row and the link to the bottom of
    // the column.
    StyleOf<Orv::SWidget_Style>(spacer).Fill(true, true);

    Orv::SLabel::ConstructArgs percentArgs;
    percentArgs.Text(Orv::U8String("0%"));
    StyleOf<Orv::SLabel_Style>(percentArgs)
        .Shadow(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.5f), true)
        .ShadowOffset(Orv::SVec2(0.0f, 1.0f), true)
        .HAlign(Orv::EHAlign::Center, true)
        .VAlign(Orv::EVAlign::Center, true);
    m_progress_label = Make<Orv::SLabel>(percentArgs);
    UIProgressBar::ConstructArgs barArgs;
    StyleOf<UIProgressBar_Style>(barArgs).Fill(true, true);
    StyleOf<UIProgressBar_Style>(barArgs).m_CornerRadius = Orv::SRectCornerF(4.0f);
    // The percentage label sits inside the bar, centred and shadowed so it stays readable over the
    // fill.
    barArgs[m_progress_label];
    m_progress_bar = Make<UIProgressBar>(barArgs);

    Orv::SButton::ConstructArgs startArgs = Orv::SButton::MakeConstructArgs();
    startArgs.Text(Orv::U8String("开始"));
    startArgs.MouseClick(Orv::SButton::ClickDelegate([self](const Orv::SPointerEvent&) {
        if (self.get() != nullptr) {
            self->startExport();
        }
    }));
    StyleOf<Orv::SControlWidget_Style>(startArgs).Cursor(Orv::EWidgetCursor::Hand, true).Width(80.0f, true);
    m_start_button = Make<Orv::SButton>(startArgs);

    Orv::SStackBox::ConstructArgs progressRow = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SWidget_Style>(progressRow).Height(25.0f, true).Padding(Orv::SRectF(2.0f), true);
    progressRow.PushChild(0)[m_progress_bar].PushChild(0)[m_start_button];

    // The encoder's credit, a link to its project.
    Orv::SLabel::ConstructArgs creditArgs;
    creditArgs.Text(Orv::U8String("Encoder by LAME project"));
    StyleOf<Orv::SLabel_Style>(creditArgs)
        .Color(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.5f), true)
        .FontSize(10, true)
        .Margin(Orv::SRectF(4.0f), true)
        .HAlign(Orv::EHAlign::Center, true)
        .VAlign(Orv::EVAlign::Center, true);
    Orv::SButtonBox::ConstructArgs linkArgs = Orv::SButtonBox::MakeConstructArgs();
    // With no running application the click does nothing.
    linkArgs.MouseClick(Orv::SButtonBox::ClickDelegate([](const Orv::SPointerEvent&) {
        if (Orv::SApplication* application = Orv::SApplication::Get()) {
            application->shellExecute(Orv::U8String(EncoderLink));
        }
    }));
    // Collapsed for WAV, so the link then takes no room in the column.
    StyleOf<Orv::SControlWidget_Style>(linkArgs)
        .Cursor(Orv::EWidgetCursor::Hand, true)
        .HAlign(Orv::EHAlign::Center, true)
        .Margin(Orv::SRectF(5.0f, 0.0f, 0.0f, -5.0f), true)
        .Visibility(mp3 ? Orv::EVisibility::Visible : Orv::EVisibility::Collapsed, true);
    // The hover overlay is set only when that state exists as a SWidget_Style.
    if (auto* hover = dynamic_cast<Orv::SWidget_Style*>(linkArgs.getState(Orv::U8String("hover")))) {
        hover->OverlayColor(Orv::SColorF::Aqua, true);
    }
    linkArgs[Make<Orv::SLabel>(creditArgs)];
    auto* link = Make<Orv::SButtonBox>(linkArgs);
    m_encoder_link = link;

    // For WAV the row is collapsed, but the slider still sets m_bitrate, which startExport passes
    // to the exporter for either format.
    m_bitrate_row = DialogParts::MakeRow("码率：", {m_bitrate_slider, m_bitrate_label});
    m_bitrate_row->getStyle()->setVisibility(mp3 ? Orv::EVisibility::Visible : Orv::EVisibility::Collapsed);

    Orv::SStackBox::ConstructArgs column = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SWidget_Style>(column).Margin(Orv::SRectF(10.0f), true);
    column.PushChild(0)[DialogParts::MakeRow(nullptr, m_out_of_range)]
        .PushChild(0)[DialogParts::MakeRow(nullptr, m_too_close)]
        .PushChild(0)[DialogParts::MakeRow("尾部空余时间（秒）：", m_tail_time)]
        .PushChild(0)[m_bitrate_row]
        .PushChild(0)[DialogParts::MakeRow("采样率（Hz）: ", m_sample_rate)]
        .PushChild(0)[Make<Orv::SBox>(spacer)]
        .PushChild(0)[Make<Orv::SHorizontalBox>(progressRow)]
        .PushChild(0)[link];
    addWidget(Make<Orv::SVerticalBox>(column));

    // Made last: onBitrateChanged needs the bit rate label, and it sets m_bitrate and the label
    // from the slider's starting value.
    m_exporter = std::make_unique<AudioExporter>(AppHost::Get().getEditor());
    onBitrateChanged(m_bitrate_slider->getValue());
}

void UIAudioExportWindow::onBitrateChanged(float value) {
    m_bitrate = BitrateAt(value);
    showBitrate();
}

int32_t UIAudioExportWindow::WrittenBitrate(int32_t bitrate, int32_t sampleRate) {
    // Below 32 kHz an MP3 is MPEG-2 Layer III, whose bit rates end at 160 kbit/s.
    return sampleRate < 32000 ? std::min(bitrate, 160) : bitrate;
}

// Falls back to 44100 when there is no box or no selected option.
int32_t UIAudioExportWindow::chosenSampleRate() const {
    const Orv::SComboBoxOption* rate = m_sample_rate != nullptr ? m_sample_rate->getSelectedOption() : nullptr;
    return rate != nullptr ? rate->name.toInt32() : 44100;
}

// m_shown_rate records the rate used, so onTick can tell when the combo box has changed.
void UIAudioExportWindow::showBitrate() {
    // The rate the file will have, which at 22050 Hz may be lower than the slider's.
    m_shown_rate = chosenSampleRate();
    m_bitrate_label->setText(Orv::U8String::Format("%dkbps", WrittenBitrate(m_bitrate, m_shown_rate)));
}

void UIAudioExportWindow::startExport() {
    // m_started is never cleared, so each window renders at most once; the exporter must also be
    // Idle.
    if (m_exporter == nullptr || m_started || m_exporter->getState() != AudioExporter::Idle) {
        return;
    }
    m_started = true;
    // Forces an autosave before rendering, when a program host exists.
    if (ProgramHost* application = ProgramHost::Get()) {
        application->autoSave(AutoSaver::Force::Yes);
    }
    for (Orv::SWidget* control :
         {static_cast<Orv::SWidget*>(m_out_of_range), static_cast<Orv::SWidget*>(m_too_close),
          static_cast<Orv::SWidget*>(m_start_button), static_cast<Orv::SWidget*>(m_bitrate_slider),
          static_cast<Orv::SWidget*>(m_tail_time)}) {
        SetEnabled(control, false);
    }
    // The device is closed before rendering and reopened by finish or the destructor with the
    // saved index, rate and buffer size; the exception check stays off until then.
    stopDevice();
    if (AppHost::Get().getPlayer() != nullptr) {
        AppHost::Get().getPlayer()->setDisableAudioExceptionCheck(true);
    }
    m_exporting = true;

    m_exporter->m_sampleRate = chosenSampleRate();
    m_exporter->m_outputPath = m_output_path;
    m_exporter->m_nearlyNotesSound = m_too_close->isChecked();
    m_exporter->m_outOfRangeNotesSound = m_out_of_range->isChecked();
    m_exporter->m_bitrate = m_bitrate;
    m_exporter->m_format = m_format;
    // Title and artist come from the project's title and subtitle; without a project they keep the
    // exporter's previous values.
    if (const Project* project = AppHost::Get().getProject()) {
        m_exporter->m_title = project->getTitle();
        m_exporter->m_artist = project->getSubtitle();
    }
    // Everything the render reads is set above, so beginRender must stay the last step.
    m_exporter->m_tailSeconds = static_cast<float>(m_tail_time->getValue());
    m_exporter->beginRender();
}

void UIAudioExportWindow::stopDevice() {
    // Without a player or an open device nothing is saved and m_device_stopped stays false, so
    // restartDevice will do nothing.
    Audio* audio = AppHost::Get().getPlayer() != nullptr ? AppHost::Get().getPlayer()->getAudio() : nullptr;
    if (audio == nullptr || !audio->isOpened()) {
        return;
    }
    // Closing waits for the device's last callback; nothing else holds the player's lock across it.
    m_device = audio->getDeviceInfo().index;
    m_device_rate = audio->getFreq();
    m_device_buffer = audio->getBufferSize();
    AppHost::Get().getPlayer()->reset();
    audio->close();
    // A key call that saw the device open before it closed ends under the player's lock: once that lock has
    // been taken here, no one plays the synthesizers until the device opens again.
    { const PlayerLock barrier(AppHost::Get().getPlayer()); }
    m_device_stopped = true;
}

void UIAudioExportWindow::restartDevice() {
    // The flag is cleared before reopening, so finish and the destructor together reopen the
    // device at most once.
    if (!m_device_stopped) {
        return;
    }
    m_device_stopped = false;
    if (AppHost::Get().getPlayer() != nullptr) {
        AppHost::Get().getPlayer()->getAudio()->open(m_device, m_device_rate, m_device_buffer);
    }
}

void UIAudioExportWindow::onTick(float seconds) {
    Orv::SWindow::onTick(seconds);
    if (m_exporter == nullptr || isDestroyed()) {
        return;
    }
    // The bit rate shown follows the sample rate chosen, however it was chosen.
    if (m_bitrate_label != nullptr && chosenSampleRate() != m_shown_rate) {
        showBitrate();
    }
    const AudioExporter::State state = m_exporter->getState();
    // Nothing to show until an export has begun.
    if (state == AudioExporter::Idle) {
        return;
    }
    Orv::SApplication::RequestFrame(); // the progress comes from the export's thread
    showProgress();
    if (state == AudioExporter::Finished) {
        finish();
    }
}

void UIAudioExportWindow::showProgress() {
    const unsigned int size = m_exporter->getSize();
    // Example: 44100 of 88200 samples gives 0.5, shown as "50%"; an empty size shows 0 instead of
    // dividing by zero.
    const float progress = size > 0 ? static_cast<float>(m_exporter->getProgress()) / static_cast<float>(size) : 0.0f;
    // Only the MP3 export has an encoding pass of its own; a WAV file is written as rendered.
    if (m_format == Mp3 && m_exporter->isBeginEncode()) {
        // Encode progress is a 0..1 fraction cut toward zero, so 0.375 shows "Encoding... 37%".
        m_progress_label->setText(
            Orv::U8String::Format("Encoding... %d%%", static_cast<int>(m_exporter->getEncodeProgress() * 100.0f)));
    } else {
        m_progress_label->setText(Orv::U8String::Format("%d%%", static_cast<int>(progress * 100.0f)));
    }
    // The bar is updated only when the fraction has changed.
    if (m_progress_bar->getProgress() != progress) {
        m_progress_bar->setProgress(progress);
    }
}

void UIAudioExportWindow::finish() {
    // The result is read before the exporter is reset, and the device and exception check are
    // restored before any message appears.
    const bool written = m_exporter->m_result;
    m_exporter->reset();
    m_exporting = false;
    if (AppHost::Get().getPlayer() != nullptr) {
        AppHost::Get().getPlayer()->setDisableAudioExceptionCheck(false);
    }
    restartDevice();

    if (written) {
        // The answer may come after the window has gone (closed with its own button meanwhile).
        const Orv::SWidgetRef<UIAudioExportWindow> self(this);
        // Parented to this window; button 0 reveals the file, and either answer then destroys the
        // window.
        postMessage(Orv::U8String("提示"), Orv::U8String("导出完成！\n要打开文件所在位置吗？"), 0, 2,
                    MessageDelegate([self](int button) {
                        UIAudioExportWindow* window = self.get();
                        if (window == nullptr || window->isDestroyed()) {
                            return;
                        }
                        if (button == 0) {
                            window->revealFile(window->m_output_path);
                        }
                        window->destroyAll(false);
                    }),
                    this);
        return;
    }
    // Parented to the parent window, because this window is destroyed right after.
    postMessage(Orv::U8String("错误"), Orv::U8String("写入文件失败!"), 2, 0, MessageDelegate(), getParentWindow());
    destroyAll(false);
}

void UIAudioExportWindow::onCloseButtonClick() {
    // While an export is under way the close button is ignored; once finish has reset the exporter
    // the window can close.
    if (m_exporter != nullptr && m_exporter->getState() != AudioExporter::Idle) {
        return;
    }
    destroyAll(false);
}

void UIAudioExportWindow::onDestruct() {
    // Focus returns to the parent before the base class tears the window down.
    DialogLook::FocusParent(getParentWindow());
    Orv::SWindow::onDestruct();
}

void UIAudioExportWindow::postMessage(const Orv::U8String& title, const Orv::U8String& text, int32_t icon,
                                      int32_t buttons, const MessageDelegate& result, Orv::SAbstractWindow* parent) {
    DialogParts::ShowMessage(title, text, icon, buttons, result, parent);
}

void UIAudioExportWindow::revealFile(const Orv::U8String& path) {
    // The path goes to RevealFile as a std::string built from the string's data.
    RevealFile::Reveal(std::string(path.data()));
}

void ExportAudioFile(Orv::SWidget* caller, int32_t format) {
    // Kept across calls and handed to OpenModalDialog with each new dialog.
    static Orv::SWidgetRef<UIAudioExportWindow> open;
    ProgramHost* application = ProgramHost::Get();
    // Exporting needs both a program host and an open project; otherwise the call does nothing.
    if (application == nullptr || AppHost::Get().getProject() == nullptr) {
        return;
    }
    // Any format other than Mp3 gets the WAV filter, extension and dialog.
    const bool mp3 = format == UIAudioExportWindow::Mp3;
    const Orv::U8String path = application->saveFileDialog(
        Orv::U8String("导出"), Orv::U8String(mp3 ? "mp3文件(*.mp3)|*.mp3|" : "wav文件(*.wav)|*.wav|"),
        Orv::U8String(mp3 ? "mp3" : "wav"), application->getProjectDisplayName());
    // An empty path means the save dialog was cancelled.
    if (path.empty()) {
        return;
    }
    if (AppHost::Get().getPlayer() != nullptr) {
        // Playback stops before the dialog opens.
        AppHost::Get().getPlayer()->stop();
    }
    UIAudioExportWindow::ConstructArgs args = UIAudioExportWindow::MakeConstructArgs();
    args.outputPath = path;
    args.format = mp3 ? UIAudioExportWindow::Mp3 : UIAudioExportWindow::Wav;
    // The MP3 dialog is larger (340 × 240 against 300 × 200) to fit its bit rate row and encoder
    // link.
    DialogParts::OpenModalDialog(open, "UIAudioExportWindow", args, caller,
                                 mp3 ? Orv::SVec2(340.0f, 240.0f) : Orv::SVec2(300.0f, 200.0f));
}

} // namespace Qvk
