// The audio export window's texts on a private X server: a WAV export counts its percentage to the end
// without the MP3 encoding pass's "Encoding...", and the bit rate shown is the one the MP3 will have at the
// sample rate chosen (22050 Hz carries at most 160 kbit/s).

#include "ProgramEditor.h"
#include "ProgramFolder.h"
#include "app/dialogs/UIAudioExportWindow.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SComboBoxOption.h"
#include "orvgui/style/SAbstractWindow_Style.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkeditor/export/AudioExporter.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/orvgui/GuiXServerFixture.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Orv::SAbstractWindow;
using Orv::SVec2;
using Orv::U8String;

// Counts the message boxes any LabelProbe posts; it is global and outlives each fixture, so SetUp
// sets it back to 0, and the WAV test takes a count above 0 as the export having reached its
// closing message.
int g_messages = 0;

// postMessage is overridden without calling the base, so the export window's message is counted
// instead of opening a box on the X server.
class LabelProbe : public Qvk::UIAudioExportWindow {
protected:
    void postMessage(const U8String&, const U8String&, int32_t, int32_t, const MessageDelegate&,
                     SAbstractWindow*) override {
        ++g_messages;
    }
};

class AudioExportLabelsXServerTest : public GuiXServerFixture {
protected:
    AudioExportLabelsXServerTest() : GuiXServerFixture(GuiStart::Initialised) {}

    void SetUp() override {
        GuiXServerFixture::SetUp();
        // When the fixture did not start, SetUp stops here: no program or notes are built and
        // g_messages keeps its old value.
        if (!started()) {
            return;
        }
        program = std::make_unique<AppTest::ProgramEditor>();
        Qvk::Track* track = program->newTrack(48, 84);
        const auto ppq = static_cast<uint32_t>(program->project->getPPQ());
        // quarter takes 0, 2, 4 and 6, so four notes each one quarter (ppq ticks) long with 60 as
        // third argument; with a ppq of 96 they start at ticks 0, 192, 384 and 576.
        for (uint32_t quarter = 0; quarter < 8; quarter += 2) {
            program->addNotes(track, {AppTest::ProgramEditor::Note(quarter * ppq, ppq, 60)});
        }
        g_messages = 0;
    }
    void TearDown() override {
        // The window may already be destroyed; the static_cast holds because m_window is only ever
        // set by open() to a LabelProbe. Waiting for the exporter to go Idle first keeps the
        // window from closing while an export still runs.
        if (SAbstractWindow* window = m_window.get(); window != nullptr && !window->isDestroyed()) {
            auto* audio = static_cast<Qvk::UIAudioExportWindow*>(window);
            pumpUntil([&] { return audio->getExporter()->getState() == Qvk::AudioExporter::Idle; }, 300.0);
            window->close();
            window->destroyAll(false);
        }
        GuiXServerFixture::TearDown();
        program.reset();
    }

    // The MP3 window gets the larger size; showMapped returns the X window id that clickOn later
    // needs, kept in m_xid.
    LabelProbe* open(Qvk::UIAudioExportWindow::Format format, const std::string& path) {
        Qvk::UIAudioExportWindow::ConstructArgs args = Qvk::UIAudioExportWindow::MakeConstructArgs();
        args.outputPath = U8String(path.c_str());
        args.format = format;
        args.size = format == Qvk::UIAudioExportWindow::Mp3 ? SVec2(340.0f, 240.0f) : SVec2(300.0f, 200.0f);
        args.position = SVec2(80.0f, 80.0f);
        Orv::ControlParts::StyleOf<Orv::SAbstractWindow_Style>(args).AutoSize(false, true);
        auto* window = new LabelProbe();
        window->construct(&args);
        m_window = Orv::SWidgetRef<SAbstractWindow>(window);
        m_xid = showMapped(window);
        return window;
    }
    void clickOn(Orv::SWidget* widget) {
        const Orv::SRectF rect = widget->getGeometry().getPixelRect();
        // A zero-width rectangle means the widget has not been laid out, and the click would miss;
        // e.g. a rect of 10 to 50 by 20 to 40 is clicked at (30, 30).
        ASSERT_GT(rect.right - rect.left, 0.0f);
        clickAt(m_xid, static_cast<int>((rect.left + rect.right) / 2.0f),
                static_cast<int>((rect.top + rect.bottom) / 2.0f));
    }

    AppTest::ScopedProgramFolder m_folder;
    std::unique_ptr<AppTest::ProgramEditor> program;
    Orv::SWidgetRef<SAbstractWindow> m_window;
    std::string m_xid;
    TestSupport::TempDir m_dir;
};

TEST_F(AudioExportLabelsXServerTest, AWavExportNeverShowsTheEncodingPass) {
    LabelProbe* window = open(Qvk::UIAudioExportWindow::Wav, m_dir.file("song.wav"));
    clickOn(window->getStartButton());
    ASSERT_NE(window->getExporter()->getState(), Qvk::AudioExporter::Idle) << "the click started no export";
    std::set<std::string> labels;
    // The label is sampled on every pump, so a short-lived "Encoding..." text between progress
    // steps is still caught.
    ASSERT_TRUE(pumpUntil(
        [&] {
            labels.insert(window->getProgressLabel()->getText().data());
            return g_messages > 0;
        },
        300.0));
    // One more sample after the message counts the text left at the very end.
    labels.insert(window->getProgressLabel()->getText().data());
    for (const std::string& label : labels) {
        EXPECT_EQ(label.find("Encoding"), std::string::npos) << label;
    }
    EXPECT_STREQ(window->getProgressLabel()->getText().data(), "100%");
}

TEST_F(AudioExportLabelsXServerTest, TheBitRateShownIsTheOneTheFileGetsAtTheChosenSampleRate) {
    LabelProbe* window = open(Qvk::UIAudioExportWindow::Mp3, m_dir.file("song.mp3"));
    EXPECT_STREQ(window->getBitrateLabel()->getText().data(), "192kbps");
    window->getSampleRateBox()->setSelectedId(0); // 22050 Hz
    // The label is polled rather than read at once after the selection changes; on failure the
    // stream shows the text it was left at.
    ASSERT_TRUE(pumpUntil([&] { return std::string(window->getBitrateLabel()->getText().data()) == "160kbps"; }))
        << window->getBitrateLabel()->getText().data();
    window->getSampleRateBox()->setSelectedId(2); // 48000 Hz
    ASSERT_TRUE(pumpUntil([&] { return std::string(window->getBitrateLabel()->getText().data()) == "192kbps"; }));

    struct Case {
        int32_t chosen, sampleRate, written;
    };
    // Only 22050 Hz lowers the rate, and only to 160: 192 and 320 become 160, while 32 and 160
    // pass unchanged, as does any choice at 44100 or 48000 Hz.
    for (const Case c : {Case{32, 44100, 32}, Case{320, 48000, 320}, Case{160, 22050, 160}, Case{192, 22050, 160},
                         Case{320, 22050, 160}, Case{32, 22050, 32}}) {
        EXPECT_EQ(Qvk::UIAudioExportWindow::WrittenBitrate(c.chosen, c.sampleRate), c.written)
            << c.chosen << " kbit/s at " << c.sampleRate << " Hz";
    }
}

} // namespace
