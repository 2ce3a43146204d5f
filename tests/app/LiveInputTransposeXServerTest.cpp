// The running application's live MIDI input plays the keys as the piano roll names them: with the key names
// shown transposed (tonic note names and a temporary transposition), a key from the MIDI keyboard is
// shifted back by the same amount, on the MIDI driver's own thread; without a project nothing is shifted.

#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/pianoroll/UIMidiView.h"
#include "app/shell/Application.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/player/MidiInput.h"
#include "qvkeditor/player/Player.h"
#include "tests/app/ApplicationXServerFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class LiveInputTransposeXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    // One note-on or note-off from the MIDI driver's thread.
    void sendFromDriver(uint8_t status, uint8_t key, uint8_t velocity) {
        Qvk::MidiInput* input = m_app->getEditor()->getMidiInput();
        std::thread driver([&] { input->receiveShortMessage(status, key, velocity); });
        driver.join();
    }
    bool pressed(int key) const {
        for (const Qvk::MidiKey held : m_app->getEditor()->getPlayer()->getPressedNotes()) {
            if (held.number() == key) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(LiveInputTransposeXServerTest, KeysFromTheMidiKeyboardAreShiftedBackByTheDisplayTranspose) {
    ASSERT_TRUE(startToMainWindow());
    ASSERT_NE(m_app->getEditor()->getMidiInput(), nullptr);
    Qvk::Player* player = m_app->getEditor()->getPlayer();

    // Without a project editor the input adds nothing.
    tickFrames(2);
    EXPECT_EQ(Qvk::UIMidiView::LiveInputTranspose(), 0);

    ASSERT_NE(m_app->getEditor()->newProjectFromInstrumnetClass(
                  Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass()),
              nullptr);
    ASSERT_TRUE(pumpUntil([&] {
        Qvk::UIProjectEditor* editor = m_app->getMainWindow()->getProjectEditor();
        return editor != nullptr && editor->getMidiPanel() != nullptr;
    }));
    Qvk::UIMidiView* view = m_app->getMainWindow()->getProjectEditor()->getMidiPanel()->getMidiView();
    m_app->getUserConfig().tonicNoteName = true;
    player->setTempTranspose(3);
    const int display = view->getDisplayTranspose();
    ASSERT_NE(display, 0);
    ASSERT_TRUE(pumpUntil([&] { return Qvk::UIMidiView::LiveInputTranspose() == -display; }));

    // Key 72 from the keyboard sounds as the key the piano roll names 72.
    const int expected = 72 - display;
    ASSERT_GE(expected, 0);
    sendFromDriver(0x90, 72, 100);
    EXPECT_TRUE(pressed(expected)) << "key " << expected;
    EXPECT_FALSE(pressed(72));
    sendFromDriver(0x80, 72, 0);
    EXPECT_FALSE(pressed(expected));

    // The display transpose off: the keys come through as they are.
    m_app->getUserConfig().tonicNoteName = false;
    ASSERT_TRUE(pumpUntil([&] { return Qvk::UIMidiView::LiveInputTranspose() == 0; }));
    sendFromDriver(0x90, 72, 100);
    EXPECT_TRUE(pressed(72));
    sendFromDriver(0x80, 72, 0);
    player->setTempTranspose(0);
}

} // namespace
