// The audio export, MIDI export and MIDI import windows on a private X server, on the program's editor with
// no sound device: real clicks and keys where the user would use them, the files read back with outside
// tools (soxi, midicsv) or byte by byte, and the messages and file reveals the windows hand on recorded.

#include "ProgramEditor.h"
#include "ProgramFolder.h"
#include "app/dialogs/UIAudioExportWindow.h"
#include "app/dialogs/UIMidiExportWindow.h"
#include "app/dialogs/UIMidiImportWindow.h"
#include "app/widgets/UIProgressBar.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SComboBoxOption.h"
#include "orvgui/controls/SDoubleSpinBox.h"
#include "orvgui/controls/SSilder.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/style/SAbstractWindow_Style.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkeditor/audio/Audio.h"
#include "qvkeditor/audio/AudioDeviceInfo.h"
#include "qvkeditor/export/AudioExporter.h"
#include "qvkeditor/instrument/FixedInstrument.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/orvgui/GuiXServerFixture.h"
#include "tests/qvkeditor/JackTestServer.h"
#include "tests/support/FrameDamage.h"
#include "tests/support/SmfBytes.h"
#include "tests/support/TestPng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using Orv::SAbstractWindow;
using Orv::SRectF;
using Orv::SVec2;
using Orv::SWidget;
using Orv::SWidgetRef;
using Orv::U8String;

// What the windows handed to the message queue and the file manager.
struct Posted {
    std::string title;
    std::string text;
    int icon = 0;
    int buttons = 0;
    Qvk::UIAudioExportWindow::MessageDelegate result;
};
std::vector<Posted>* g_posted = nullptr;
std::vector<std::string>* g_revealed = nullptr;

class AudioExportProbe : public Qvk::UIAudioExportWindow {
public:
    void pressCloseButton() { onCloseButtonClick(); }

protected:
    void postMessage(const U8String& title, const U8String& text, int32_t icon, int32_t buttons,
                     const MessageDelegate& result, SAbstractWindow*) override {
        g_posted->push_back({title.data(), text.data(), icon, buttons, result});
    }
    void revealFile(const U8String& path) override { g_revealed->push_back(path.data()); }
};

class MidiExportProbe : public Qvk::UIMidiExportWindow {
protected:
    void postMessage(const U8String& title, const U8String& text, int32_t icon) override {
        g_posted->push_back({title.data(), text.data(), icon, 0, {}});
    }
};

class MidiImportProbe : public Qvk::UIMidiImportWindow {
protected:
    void postMessage(const U8String& title, const U8String& text, int32_t icon) override {
        g_posted->push_back({title.data(), text.data(), icon, 0, {}});
    }
};

// Flags notes by key, so that every export filter has a note: 61 overlapped, 62 too close, 63 both.
class FlaggingInstrument : public Qvk::Instrument {
protected:
    void onCheckIssues(const Orv::SArray<Qvk::Track::NoteEvent*>& notes) override {
        for (Qvk::Track::NoteEvent* note : notes) {
            note->clearIssueFlags();
            const int key = note->getKey().number();
            if (key == 61 || key == 63) {
                note->addIssueFlag(Qvk::Track::NoteEvent::Overlapped);
            }
            if (key == 62 || key == 63) {
                note->addIssueFlag(Qvk::Track::NoteEvent::Nearly);
            }
        }
    }
};

// A fixed instrument playing keys 60 to 72, untransposed.
class RangeInstrument : public Qvk::FixedInstrument {
public:
    explicit RangeInstrument(bool allowChannels) {
        int8_t keys[128] = {};
        for (int key = 60; key <= 72; ++key) {
            keys[key] = 1;
        }
        Range(Qvk::SoundRange(keys));
        Transpose(0);
        MidiImportAllowAssignChannels(allowChannels);
    }
};

using Bytes = std::vector<uint8_t>;

// A format-1 Standard MIDI File at 96 ticks a quarter note: one track per key list, each key a quarter
// note after the one before.
Bytes Smf(const std::vector<std::vector<int>>& tracks) {
    std::vector<Bytes> events;
    for (const std::vector<int>& keys : tracks) {
        events.push_back(TestSupport::QuarterNotes(keys));
    }
    return TestSupport::Smf(96, events);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a command prints, trimmed.
std::string Output(const std::vector<std::string>& argv, const TestSupport::TempDir& dir) {
    const std::string out = dir.file("tool.out");
    EXPECT_EQ(TestSupport::RunTool(argv, out), 0) << argv[0];
    std::string text = ReadAll(out);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// An ASCII text as the tag's UTF-16 (little-endian) frames hold it.
std::string Utf16(const std::string& ascii) {
    std::string text;
    for (const char c : ascii) {
        text += c;
        text += '\0';
    }
    return text;
}

bool Enabled(SWidget* widget) {
    return widget->getStyle()->getEnabled();
}

bool Collapsed(SWidget* widget) {
    return widget->getStyle()->getVisibility() == Orv::EVisibility::Collapsed;
}

class ExportImportWindowsXServerTest : public GuiXServerFixture {
protected:
    ExportImportWindowsXServerTest() : GuiXServerFixture(GuiStart::Initialised) {}

    void SetUp() override {
        GuiXServerFixture::SetUp();
        if (!started()) {
            return;
        }
        program = std::make_unique<AppTest::ProgramEditor>();
        g_posted = &posted;
        g_revealed = &revealed;
    }
    void TearDown() override {
        for (const SWidgetRef<SAbstractWindow>& ref : m_opened) {
            if (SAbstractWindow* window = ref.get(); window != nullptr && !window->isDestroyed()) {
                // An export still running ends before its window goes.
                if (auto* audio = dynamic_cast<Qvk::UIAudioExportWindow*>(window)) {
                    pumpUntil([&] { return audio->getExporter()->getState() == Qvk::AudioExporter::Idle; }, 300.0);
                }
                window->close();
                window->destroyAll(false);
            }
        }
        GuiXServerFixture::TearDown();
        program.reset();
        g_posted = nullptr;
        g_revealed = nullptr;
    }

    // A window of class W made as its opener makes it: the size given, automatic sizing off, shown; the
    // window goes when it closes itself, or after the test.
    template <typename W> W* open(typename W::ConstructArgs& args, SVec2 size) {
        args.size = size;
        args.position = SVec2(80.0f, 80.0f);
        Orv::ControlParts::StyleOf<Orv::SAbstractWindow_Style>(args).AutoSize(false, true);
        auto* window = new W();
        window->construct(&args);
        m_opened.emplace_back(window);
        xid = showMapped(window);
        return window;
    }
    // The audio export window for a WAV file at `path`, as its opener makes it.
    AudioExportProbe* openWav(const std::string& path) {
        Qvk::UIAudioExportWindow::ConstructArgs args = Qvk::UIAudioExportWindow::MakeConstructArgs();
        args.outputPath = U8String(path.c_str());
        args.format = Qvk::UIAudioExportWindow::Wav;
        return open<AudioExportProbe>(args, SVec2(300.0f, 200.0f));
    }
    static bool Gone(const SWidgetRef<SAbstractWindow>& window) {
        return window.get() == nullptr || window->isDestroyed();
    }
    // The window's client size as the X server has it.
    std::string geometry() const {
        const TestSupport::XWindowRect rect = XServerTest::geometry(xid);
        return std::to_string(rect.width) + "x" + std::to_string(rect.height);
    }
    void clickOn(SWidget* widget) {
        const SRectF rect = widget->getGeometry().getPixelRect();
        ASSERT_GT(rect.right - rect.left, 0.0f);
        clickAt(xid, static_cast<int>((rect.left + rect.right) / 2.0f),
                static_cast<int>((rect.top + rect.bottom) / 2.0f));
    }
    // Drags the slider's handle from its middle to `x` pixels of the window.
    void dragSlider(Orv::SSilder* slider, int x) {
        const SRectF rect = slider->getGeometry().getPixelRect();
        const int y = static_cast<int>((rect.top + rect.bottom) / 2.0f);
        pointAt(xid, static_cast<int>((rect.left + rect.right) / 2.0f), y);
        ASSERT_TRUE(s_server->xdotool({"mousedown", "1"}));
        ASSERT_TRUE(pumpUntil([&] { return m_app->isKeydown(Orv::SKey::MouseLeft); }));
        pointAt(xid, x, y);
        ASSERT_TRUE(s_server->xdotool({"mouseup", "1"}));
        ASSERT_TRUE(pumpUntil([&] { return !m_app->isKeydown(Orv::SKey::MouseLeft); }));
        pumpFrames(2);
    }
    void picture(SAbstractWindow* window, const std::string& name) {
        pumpFrames(4);
        window->getContext()->onTick(0.016f);
        const TestSupport::Picture shot = TestSupport::ReadBack(window->getContext()->getMainTarget());
        EXPECT_FALSE(shot.writePng(name).empty());
    }

    // A song of `quarters` quarter notes with a note on every other one.
    void makeSong(uint32_t quarters) {
        Qvk::Track* track = program->newTrack(48, 84);
        const auto ppq = static_cast<uint32_t>(program->project->getPPQ());
        for (uint32_t quarter = 0; quarter + 1 < quarters; quarter += 2) {
            program->addNotes(
                track, {AppTest::ProgramEditor::Note(quarter * ppq, ppq, static_cast<uint8_t>(60 + quarter % 12))});
        }
        program->endAt(quarters * ppq);
        m_track = track;
    }
    double songSeconds() const { return program->player().tickToTime(program->project->getEndTick(false)); }

    // Runs an audio export from the window until the exporter has finished and been answered; the progress
    // label texts seen on the way.
    std::set<std::string> runExport(AudioExportProbe* window) {
        std::set<std::string> labels;
        const size_t before = posted.size();
        EXPECT_TRUE(pumpUntil(
            [&] {
                // The window may close itself with its message.
                if (posted.size() > before) {
                    return true;
                }
                labels.insert(window->getProgressLabel()->getText().data());
                return false;
            },
            300.0));
        return labels;
    }

    AppTest::ScopedProgramFolder m_folder;
    std::unique_ptr<AppTest::ProgramEditor> program;
    Qvk::Track* m_track = nullptr;
    std::vector<SWidgetRef<SAbstractWindow>> m_opened;
    std::vector<Posted> posted;
    std::vector<std::string> revealed;
    std::string xid;
    TestSupport::TempDir m_dir;
};

// Whether any label shows a percentage strictly between 0 and 100, plain or with `prefix`.
bool SawProgress(const std::set<std::string>& labels, const char* prefix) {
    for (const std::string& label : labels) {
        int percent = 0;
        if (std::sscanf(label.c_str(), (std::string(prefix) + "%d%%").c_str(), &percent) == 1 && percent > 0 &&
            percent < 100) {
            return true;
        }
    }
    return false;
}

TEST_F(ExportImportWindowsXServerTest, WavAt48kHzIsTheSongPlusThreeSecondsAndTheWindowHoldsWhileRendering) {
    makeSong(24);
    auto* window = openWav(m_dir.file("song.wav"));
    const SWidgetRef<SAbstractWindow> ref(window);
    EXPECT_EQ(geometry(), "300x200");
    EXPECT_STREQ(window->getTitle().data(), "音频导出");
    EXPECT_TRUE(Collapsed(window->getBitrateRow()));
    EXPECT_TRUE(Collapsed(window->getEncoderLink()));
    EXPECT_STREQ(window->getSampleRateBox()->getSelectedOption()->name.data(), "44100");
    EXPECT_DOUBLE_EQ(window->getTailBox()->getValue(), 3.0);
    picture(window, "AudioExportWindow_Wav.png");

    window->getSampleRateBox()->setSelectedId(2);
    clickOn(window->getStartButton());
    ASSERT_NE(window->getExporter()->getState(), Qvk::AudioExporter::Idle) << "the click started no export";
    // A second start, and the close button, change nothing while it renders; the player's lock is free, so
    // a key played meanwhile (the live keyboard, a preview) goes through on this very thread.
    window->startExport();
    window->pressCloseButton();
    // A closed window goes at the end of a frame.
    pumpFrames(3);
    EXPECT_FALSE(Gone(ref));
    Qvk::Channel* channel = program->project->getChannel(m_track->getChannelID());
    program->player().pressKey(channel, Qvk::MidiKey(60), 0.5f, false);
    program->player().releaseKey(channel, Qvk::MidiKey(60), false, true);
    EXPECT_FALSE(Enabled(window->getStartButton()));
    EXPECT_TRUE(Enabled(window->getSampleRateBox()));

    const std::set<std::string> labels = runExport(window);
    picture(window, "AudioExportWindow_WavDone.png");
    EXPECT_TRUE(SawProgress(labels, "")) << "the percentage never moved between 0 and 100";
    ASSERT_EQ(posted.size(), 1u) << "one start, one export, one message";
    EXPECT_EQ(posted[0].title, "提示");
    EXPECT_EQ(posted[0].text, "导出完成！\n要打开文件所在位置吗？");
    EXPECT_EQ(posted[0].icon, 0);
    EXPECT_EQ(posted[0].buttons, 2);
    EXPECT_EQ(window->getExporter()->getState(), Qvk::AudioExporter::Idle);

    const std::string soxi = TestSupport::FindTool("soxi");
    ASSERT_FALSE(soxi.empty()) << "soxi (Debian package sox) is needed";
    EXPECT_EQ(Output({soxi, "-r", m_dir.file("song.wav")}, m_dir), "48000");
    const long samples = std::stol(Output({soxi, "-s", m_dir.file("song.wav")}, m_dir));
    EXPECT_NEAR(static_cast<double>(samples), 48000.0 * (songSeconds() + 3.0), 1.0);

    // "否" closes the window and shows nothing.
    posted[0].result(1);
    EXPECT_TRUE(pumpUntil([&] { return Gone(ref); }));
    EXPECT_TRUE(revealed.empty());
}

// While it renders, a frame redraws only the progress bar, and the percentage under it when that changes: never
// the rest of the window, and a frame only when the bar's end moved a pixel or the percentage changed.
TEST_F(ExportImportWindowsXServerTest, WhileRenderingOnlyTheProgressBarAndItsPercentageAreRedrawn) {
    makeSong(160);
    auto* window = openWav(m_dir.file("song.wav"));
    const std::vector<Qvk::UIProgressBar*> bars = TestSupport::WidgetsOf<Qvk::UIProgressBar>(window);
    ASSERT_EQ(bars.size(), 1u);
    Qvk::UIProgressBar* bar = bars[0];
    Orv::SLabel* label = window->getProgressLabel();
    clickOn(window->getStartButton());
    ASSERT_NE(window->getExporter()->getState(), Qvk::AudioExporter::Idle) << "the click started no export";
    // The pointer leaves the start button, whose pressed and disabled looks play out first.
    pointAt(xid, 5, 5);
    const auto transitioning = [&] {
        for (const Orv::SGuiContext::WindgetInfo& info : window->getContext()->getWidgets()) {
            if (info.widget != nullptr && info.widget->isTransitioning()) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(pumpUntil([&] { return !transitioning(); }));

    TestSupport::FrameDamageRecorder recorder(*window->getContext());
    const Orv::SRect barBox = TestSupport::WidgetPixels(bar, 3); // antialiased edges and the damage margin
    const Orv::SRect labelBox = TestSupport::WidgetPixels(label, 3);
    int frames = 0;
    int barOnly = 0;
    std::set<std::string> labels;
    std::set<int> barEnds;
    const size_t before = posted.size();
    while (posted.size() == before && window->getExporter()->getState() != Qvk::AudioExporter::Idle) {
        m_app->pump();
        labels.insert(window->getProgressLabel()->getText().data());
        barEnds.insert(static_cast<int>(bar->getProgress() * (barBox.right - barBox.left)));
        const TestSupport::FrameDamage damage = recorder.take();
        if (damage.nothing() || window->getExporter()->getState() == Qvk::AudioExporter::Finished) {
            continue;
        }
        ++frames;
        ASSERT_FALSE(damage.whole) << "frame " << frames << " redrew the whole window";
        bool onlyBar = true;
        for (const Orv::SRect& rect : damage.rects) {
            EXPECT_TRUE(TestSupport::Contains(barBox, rect) || TestSupport::Contains(labelBox, rect))
                << "frame " << frames << ": " << damage;
            onlyBar = onlyBar && TestSupport::Contains(barBox, rect);
        }
        barOnly += onlyBar ? 1 : 0;
    }
    EXPECT_GT(barOnly, 0) << "no frame redrew the bar alone";
    // A frame for each pixel the bar's end reached and for each new percentage, at most.
    EXPECT_LE(frames, static_cast<int>(barEnds.size() + labels.size()) + 2);
    EXPECT_TRUE(SawProgress(labels, ""));
}

TEST_F(ExportImportWindowsXServerTest, DefaultMp3Is44100Hz192kbpsTaggedAndYesRevealsIt) {
    makeSong(40);
    program->project->setTitle(U8String("Wiegenlied"));
    program->project->setSubtitle(U8String("Brahms"));
    Qvk::UIAudioExportWindow::ConstructArgs args = Qvk::UIAudioExportWindow::MakeConstructArgs();
    args.outputPath = U8String(m_dir.file("song.mp3").c_str());
    auto* window = open<AudioExportProbe>(args, SVec2(340.0f, 240.0f));
    const SWidgetRef<SAbstractWindow> ref(window);
    EXPECT_EQ(geometry(), "340x240");
    EXPECT_FALSE(Collapsed(window->getBitrateRow()));
    EXPECT_FALSE(Collapsed(window->getEncoderLink()));
    EXPECT_STREQ(window->getBitrateLabel()->getText().data(), "192kbps");
    picture(window, "AudioExportWindow_Mp3.png");

    clickOn(window->getStartButton());
    const std::set<std::string> labels = runExport(window);
    std::set<std::string> shown = labels;
    shown.insert(window->getProgressLabel()->getText().data());
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& label) {
        return label.rfind("Encoding... ", 0) == 0;
    })) << "the encoding pass never showed";
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].title, "提示");

    const std::string mp3 = ReadAll(m_dir.file("song.mp3"));
    ASSERT_GT(mp3.size(), 10u);
    ASSERT_EQ(mp3.substr(0, 3), "ID3");
    const size_t tagSize =
        10 + ((static_cast<size_t>(mp3[6] & 0x7F) << 21) | (static_cast<size_t>(mp3[7] & 0x7F) << 14) |
              (static_cast<size_t>(mp3[8] & 0x7F) << 7) | static_cast<size_t>(mp3[9] & 0x7F));
    const std::string tag = mp3.substr(0, tagSize);
    EXPECT_NE(tag.find("TIT2"), std::string::npos);
    EXPECT_NE(tag.find(Utf16("Wiegenlied")), std::string::npos);
    EXPECT_NE(tag.find("TPE1"), std::string::npos);
    EXPECT_NE(tag.find(Utf16("Brahms")), std::string::npos);
    // The first MPEG frame header after the tag: MPEG-1 Layer III, bit rate index 11 (192 kbit/s), sample
    // rate index 0 (44100 Hz).
    ASSERT_GT(mp3.size(), tagSize + 4);
    const auto* header = reinterpret_cast<const uint8_t*>(mp3.data() + tagSize);
    EXPECT_EQ(header[0], 0xFF);
    EXPECT_EQ(header[1] & 0xFE, 0xFA);
    EXPECT_EQ(header[2] >> 4, 11);
    EXPECT_EQ((header[2] >> 2) & 0x03, 0);

    // "是" shows the file in the file manager and closes the window.
    posted[0].result(0);
    EXPECT_TRUE(pumpUntil([&] { return Gone(ref); }));
    EXPECT_EQ(revealed, std::vector<std::string>{m_dir.file("song.mp3")});
}

TEST_F(ExportImportWindowsXServerTest, BitrateSliderEndsReadThirtyTwoAndThreeHundredTwenty) {
    Qvk::UIAudioExportWindow::ConstructArgs args = Qvk::UIAudioExportWindow::MakeConstructArgs();
    args.outputPath = U8String(m_dir.file("song.mp3").c_str());
    auto* window = open<AudioExportProbe>(args, SVec2(340.0f, 240.0f));
    const SRectF rect = window->getBitrateSlider()->getGeometry().getPixelRect();
    dragSlider(window->getBitrateSlider(), static_cast<int>(rect.left) - 30);
    EXPECT_STREQ(window->getBitrateLabel()->getText().data(), "32kbps");
    EXPECT_EQ(window->getBitrateLabel() != nullptr ? window->getBitrate() : 0, 32);
    dragSlider(window->getBitrateSlider(), static_cast<int>(rect.right) + 30);
    EXPECT_STREQ(window->getBitrateLabel()->getText().data(), "320kbps");
    EXPECT_EQ(window->getBitrate(), 320);
}

TEST_F(ExportImportWindowsXServerTest, MessageClosedByItsTitleBarLeavesTheWindowDisabledWithAWorkingCloseButton) {
    makeSong(4);
    auto* window = openWav(m_dir.file("song.wav"));
    const SWidgetRef<SAbstractWindow> ref(window);
    window->startExport();
    runExport(window);
    ASSERT_EQ(posted.size(), 1u);
    // No answer comes: the window waits, its controls stay off, and "开始" starts nothing again.
    pumpFrames(3);
    EXPECT_FALSE(Gone(ref));
    for (SWidget* control :
         {static_cast<SWidget*>(window->getStartButton()), static_cast<SWidget*>(window->getOutOfRangeBox()),
          static_cast<SWidget*>(window->getTooCloseBox()), static_cast<SWidget*>(window->getTailBox())}) {
        EXPECT_FALSE(Enabled(control));
    }
    window->startExport();
    EXPECT_EQ(window->getExporter()->getState(), Qvk::AudioExporter::Idle);
    pumpFrames(3);
    EXPECT_EQ(posted.size(), 1u);
    window->pressCloseButton();
    EXPECT_TRUE(pumpUntil([&] { return Gone(ref); }));
    // An answer that comes after the window has gone reaches nothing.
    posted[0].result(0);
    EXPECT_TRUE(revealed.empty());
}

TEST_F(ExportImportWindowsXServerTest, WindowDestroyedWhileRenderingWaitsForItsWorker) {
    // Not through its close button (inert meanwhile) but as its owner's tree would take it down.
    makeSong(24);
    auto* window = openWav(m_dir.file("song.wav"));
    const SWidgetRef<SAbstractWindow> ref(window);
    window->startExport();
    ASSERT_EQ(window->getExporter()->getState(), Qvk::AudioExporter::Rendering);
    window->destroyAll(false);
    // The window is deleted at the end of a frame; the worker must not outlive its exporter.
    EXPECT_TRUE(pumpUntil([&] { return ref.get() == nullptr; }, 300.0));
    pumpFrames(3);
    EXPECT_TRUE(posted.empty());
}

TEST_F(ExportImportWindowsXServerTest, FailedWriteSaysSoClosesAndKeepsTheEarlierFile) {
    makeSong(4);
    struct Case {
        const char* name;
        std::string path;
        bool limitFileSize; // the write itself fails (a full disk), next to an earlier file
    };
    std::ofstream(m_dir.file("plain.txt")) << "not a folder";
    std::ofstream(m_dir.file("earlier.wav")) << "earlier";
    const Case cases[] = {
        {"in a file as folder", m_dir.file("plain.txt") + "/song.wav", false},
        {"disk full", m_dir.file("earlier.wav"), true},
    };
    for (const Case& c : cases) {
        posted.clear();
        auto* window = openWav(c.path);
        const SWidgetRef<SAbstractWindow> ref(window);
        rlimit previous{};
        getrlimit(RLIMIT_FSIZE, &previous);
        void (*previousHandler)(int) = SIG_DFL;
        if (c.limitFileSize) {
            previousHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = previous;
            small.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        window->startExport();
        runExport(window);
        if (c.limitFileSize) {
            setrlimit(RLIMIT_FSIZE, &previous);
            std::signal(SIGXFSZ, previousHandler);
        }
        ASSERT_EQ(posted.size(), 1u) << c.name;
        EXPECT_EQ(posted[0].title, "错误") << c.name;
        EXPECT_EQ(posted[0].text, "写入文件失败!") << c.name;
        EXPECT_EQ(posted[0].icon, 2) << c.name;
        EXPECT_TRUE(pumpUntil([&] { return Gone(ref); })) << c.name;
    }
    EXPECT_EQ(ReadAll(m_dir.file("earlier.wav")), "earlier");
}

TEST_F(ExportImportWindowsXServerTest, AnOpenSoundDeviceIsStoppedForTheExportAndOpenedAgainAfter) {
    const QvkTesting::JackTestServer server("qvk-export-" + std::to_string(getpid()), 48000, 256, false);
    if (!server.problem().empty()) {
        GTEST_SKIP() << server.problem();
    }
    TestSupport::ScopedEnvironment environment;
    environment.set("JACK_DEFAULT_SERVER", server.name());
    environment.set("JACK_NO_START_SERVER", "1");
    // An editor made now finds the server's device.
    program.reset();
    program = std::make_unique<AppTest::ProgramEditor>();
    makeSong(8);
    Qvk::Audio* audio = program->player().getAudio();
    const Orv::SArray<AudioDeviceInfo> devices = Qvk::Audio::GetAudioDevices(EAudioSystem_JACK);
    ASSERT_FALSE(devices.empty()) << "PortAudio lists no JACK output device";
    ASSERT_TRUE(audio->open(devices[0].index, 48000, 256));

    auto* window = openWav(m_dir.file("song.wav"));
    window->startExport();
    // While the exporter plays the project's synthesizers, the device does not.
    EXPECT_FALSE(audio->isOpened());
    runExport(window);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].title, "提示");
    EXPECT_TRUE(audio->isOpened());
    EXPECT_EQ(audio->getDeviceInfo().index, devices[0].index);
    EXPECT_EQ(audio->getFreq(), 48000);
    EXPECT_EQ(audio->getBufferSize(), 256);
    posted[0].result(1);
    pumpFrames(3);
    // The editor's sound client goes while its server still runs.
    audio->close();
    program.reset();
}

class MidiExportWindowTest : public ExportImportWindowsXServerTest {
protected:
    void SetUp() override {
        ExportImportWindowsXServerTest::SetUp();
        if (!started()) {
            return;
        }
        // Keys 60 to 64 a quarter apart on one channel transposed up by 2 that leaves 64 out of its range.
        program->project = program->editor->newProject(new FlaggingInstrument());
        Qvk::Project* project = program->project;
        ASSERT_NE(project, nullptr);
        m_track = project->getTracks()[0];
        Qvk::Channel* channel = project->getChannel(m_track->getChannelID());
        ASSERT_NE(channel, nullptr);
        channel->setTimbre(Qvk::Timbre("NoSuchBank", 0));
        int8_t range[128];
        std::fill(range, range + 128, int8_t{1});
        range[64] = 0;
        channel->setInheritRange(false);
        channel->setRange(range);
        channel->setTranspose(2);
        const auto ppq = static_cast<uint32_t>(project->getPPQ());
        for (uint8_t key = 60; key <= 64; ++key) {
            program->addNotes(m_track, {AppTest::ProgramEditor::Note((key - 60u) * ppq, ppq / 2, key)});
        }
        project->reorder();
    }
    // The keys of the written file's note-ons, as midicsv reads them.
    std::vector<int> writtenKeys(const std::string& path) {
        const std::string midicsv = TestSupport::FindTool("midicsv");
        if (midicsv.empty()) {
            ADD_FAILURE() << "midicsv (Debian package midicsv) is needed";
            return {};
        }
        std::vector<int> keys;
        std::istringstream lines(Output({midicsv, path}, m_dir));
        for (std::string line; std::getline(lines, line);) {
            int track = 0, tick = 0, channel = 0, key = 0, velocity = 0;
            if (std::sscanf(line.c_str(), "%d, %d, Note_on_c, %d, %d, %d", &track, &tick, &channel, &key, &velocity) ==
                    5 &&
                velocity > 0) {
                keys.push_back(key);
            }
        }
        return keys;
    }
};

TEST_F(MidiExportWindowTest, DefaultsWriteFlaggedNotesTransposedAndAllOffWritesOnlyCleanNotes) {
    Qvk::UIMidiExportWindow::ConstructArgs args = Qvk::UIMidiExportWindow::MakeConstructArgs();
    args.outputPath = U8String(m_dir.file("defaults.mid").c_str());
    auto* window = open<MidiExportProbe>(args, SVec2(300.0f, 200.0f));
    SWidgetRef<SAbstractWindow> ref(window);
    EXPECT_STREQ(window->getTitle().data(), "Midi导出");
    EXPECT_EQ(geometry(), "300x200");
    picture(window, "MidiExportWindow.png");
    clickOn(window->getExportButton());
    EXPECT_TRUE(pumpUntil([&] { return Gone(ref); }));
    EXPECT_TRUE(posted.empty());
    // 61 overlapped and 63 (overlapped and too close) stay out; 62 too close and 64 out of range go in.
    EXPECT_EQ(writtenKeys(m_dir.file("defaults.mid")), (std::vector<int>{62, 64, 66}));

    args = Qvk::UIMidiExportWindow::MakeConstructArgs();
    args.outputPath = U8String(m_dir.file("clean.mid").c_str());
    window = open<MidiExportProbe>(args, SVec2(300.0f, 200.0f));
    ref = window;
    for (Orv::SCheckBox* box : {window->getTransposeBox(), window->getTooCloseBox(), window->getOutOfRangeBox()}) {
        // On its box, at the left: the row is wider than the box and its text.
        const SRectF rect = box->getGeometry().getPixelRect();
        clickAt(xid, static_cast<int>(rect.left) + 8, static_cast<int>((rect.top + rect.bottom) / 2.0f));
        EXPECT_FALSE(box->isChecked());
    }
    EXPECT_FALSE(window->getOverlappedBox()->isChecked());
    clickOn(window->getExportButton());
    EXPECT_TRUE(pumpUntil([&] { return Gone(ref); }));
    EXPECT_EQ(writtenKeys(m_dir.file("clean.mid")), (std::vector<int>{60}));
}

TEST_F(MidiExportWindowTest, UnwritableFolderSaysFileWriteFailedAndCloses) {
    std::ofstream(m_dir.file("plain.txt")) << "not a folder";
    Qvk::UIMidiExportWindow::ConstructArgs args = Qvk::UIMidiExportWindow::MakeConstructArgs();
    args.outputPath = U8String((m_dir.file("plain.txt") + "/song.mid").c_str());
    auto* window = open<MidiExportProbe>(args, SVec2(300.0f, 200.0f));
    const SWidgetRef<SAbstractWindow> ref(window);
    window->exportFile();
    EXPECT_TRUE(pumpUntil([&] { return Gone(ref); }));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].title, "写入文件失败!");
    EXPECT_EQ(posted[0].text, "file write failed!");
    EXPECT_EQ(posted[0].icon, 2);
}

class MidiImportWindowTest : public ExportImportWindowsXServerTest {
protected:
    void SetUp() override {
        ExportImportWindowsXServerTest::SetUp();
        if (!started()) {
            return;
        }
        use(new RangeInstrument(false));
    }
    void use(Qvk::Instrument* instrument) {
        program->project = program->editor->newProject(instrument);
        ASSERT_NE(program->project, nullptr);
    }
    std::string write(const std::string& name, const Bytes& bytes) {
        return TestSupport::WriteSmf(m_dir.file(name), bytes);
    }
    MidiImportProbe* openFor(const std::string& path) {
        Qvk::UIMidiImportWindow::ConstructArgs args = Qvk::UIMidiImportWindow::MakeConstructArgs();
        args.midiPath = U8String(path.c_str());
        return open<MidiImportProbe>(args, SVec2(450.0f, 300.0f));
    }
    std::vector<int> keys() const {
        std::vector<int> all;
        for (const Qvk::Track* track : program->project->getTracks()) {
            for (Qvk::Track::Event* event : track->getEvents()) {
                if (const auto* note = dynamic_cast<const Qvk::Track::NoteEvent*>(event)) {
                    all.push_back(note->getKey().number());
                }
            }
        }
        return all;
    }
};

TEST_F(MidiImportWindowTest, EnterImportsWithTheDefaultsAndOneUndoTakesItAllBack) {
    const std::string path = write("two.mid", Smf({{60, 62}, {64}}));
    const size_t tracksBefore = program->project->getTracks().size();
    auto* window = openFor(path);
    const SWidgetRef<SAbstractWindow> ref(window);
    EXPECT_STREQ(window->getTitle().data(), "Midi导入");
    EXPECT_EQ(geometry(), "450x300");
    EXPECT_STREQ(window->getSchemeBox()->getSelectedOption()->name.data(), "自动匹配最佳值");
    EXPECT_TRUE(Collapsed(window->getTransposeBox()));
    EXPECT_STREQ(window->getSchemeLabel()->getText().data(),
                 "*自动寻找覆盖工程配置中的音域范围最广的移调值；如果不存在超出音域的音符不会做任何处理");
    EXPECT_TRUE(window->getOverwriteBox()->isChecked());
    EXPECT_FALSE(window->getTimeMarkersBox()->isChecked());
    EXPECT_FALSE(window->getMergeTracksBox()->isChecked());
    EXPECT_FALSE(window->getAssignChannelsBox()->isChecked());
    EXPECT_FALSE(Enabled(window->getAssignChannelsBox())) << "the instrument does not allow it";
    picture(window, "MidiImportWindow.png");

    s_server->xdotool({"windowactivate", "--sync", xid});
    // SDL sends keys to the window it has seen take the focus.
    ASSERT_TRUE(pumpUntil([&] { return TestSupport::HasKeyboardFocus(xid); }));
    ASSERT_TRUE(s_server->pressKeys({"--window", xid, "Return"}));
    EXPECT_TRUE(pumpUntil([&] { return Gone(ref); }));
    EXPECT_TRUE(posted.empty()) << posted.front().title << " " << posted.front().text;
    // Overwritten: the two tracks of the file, unmerged, in place of the project's own.
    EXPECT_EQ(program->project->getTracks().size(), 2u);
    EXPECT_EQ(keys(), (std::vector<int>{60, 62, 64}));

    ASSERT_TRUE(program->editor->undo());
    EXPECT_EQ(program->project->getTracks().size(), tracksBefore);
    EXPECT_TRUE(keys().empty());
}

TEST_F(MidiImportWindowTest, AutomaticTranspositionIsToldWithItsSign) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"up an octave", {48, 60}, {"已应用移调：+12"}},
        {"down five", {65, 77}, {"已应用移调：-5"}},
        {"in range", {60, 64}, {}},
    };
    for (const Case& c : cases) {
        posted.clear();
        auto* window = openFor(write(std::string(c.name) + ".mid", Smf({c.keys})));
        const SWidgetRef<SAbstractWindow> ref(window);
        EXPECT_TRUE(window->importFile().success()) << c.name;
        EXPECT_TRUE(pumpUntil([&] { return Gone(ref); })) << c.name;
        std::vector<std::string> texts;
        for (const Posted& message : posted) {
            EXPECT_EQ(message.title, "提示") << c.name;
            EXPECT_EQ(message.icon, 0) << c.name;
            texts.push_back(message.text);
        }
        EXPECT_EQ(texts, c.messages) << c.name;
    }
}

TEST_F(MidiImportWindowTest, CustomSchemeShowsItsBoxAndAFarShiftKeepsKeysInRange) {
    auto* window = openFor(write("far.mid", Smf({{48, 60}})));
    Orv::SSpinBox* box = window->getTransposeBox();
    EXPECT_EQ(box->getMinimumValue(), -999);
    EXPECT_EQ(box->getMaximumValue(), 999);
    window->getSchemeBox()->setSelectedId(0);
    window->applyScheme();
    EXPECT_STREQ(window->getSchemeLabel()->getText().data(), "自定义移调：");
    EXPECT_FALSE(Collapsed(box));
    picture(window, "MidiImportWindow_Custom.png");
    window->getSchemeBox()->setSelectedId(1);
    window->applyScheme();
    EXPECT_TRUE(Collapsed(box));

    // A custom shift far past the keys: every note kept at the top key, and nothing told about it as a
    // transposition (only the automatic scheme says what it applied).
    window->getSchemeBox()->setSelectedId(0);
    window->applyScheme();
    box->setValue(5000);
    EXPECT_EQ(box->getValue(), 999);
    EXPECT_TRUE(window->importFile().success());
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(keys(), (std::vector<int>{127, 127}));
}

TEST_F(MidiImportWindowTest, MissingFileSaysImportFailedAndLeavesTheProject) {
    auto* window = openFor(m_dir.file("missing.mid"));
    const SWidgetRef<SAbstractWindow> ref(window);
    EXPECT_FALSE(window->importFile().success());
    EXPECT_TRUE(pumpUntil([&] { return Gone(ref); }));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].title, "导入失败!");
    EXPECT_EQ(posted[0].text, "MID文件打开失败！");
    EXPECT_EQ(posted[0].icon, 2);
}

TEST_F(MidiImportWindowTest, AssignChannelsFollowsTheInstrument) {
    use(new RangeInstrument(true));
    auto* window = openFor(write("one.mid", Smf({{60}})));
    EXPECT_TRUE(Enabled(window->getAssignChannelsBox()));
}

} // namespace
