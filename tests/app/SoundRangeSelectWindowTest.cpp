// The sound range pop-up: the badge with the range's total and its changes, the row's text kept in step,
// the keyboard scrolled on the first frame only, keys played on the open project's first channel (heard on
// a JACK dummy device) and nothing without a project, changes kept after closing, and the range let go
// when the row or the project goes first (run under AddressSanitizer, a write after that is a fault).

#include "app/services/ClassRegistration.h"
#include "tests/app/LeftControlKey.h"
#include "tests/orvgui/WindowFixture.h"

#include "app/services/AppHost.h"
#include "app/widgets/UIMidiKeyboard.h"
#include "app/widgets/UISoundRangeSelectWindow.h"
#include "orvapp/platform/PlatformApplication.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/STextEdit.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkeditor/audio/Audio.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/FreeInstrument.h"
#include "qvkeditor/instrument/Instrument_PaperStripMusicBox.h"
#include "qvkeditor/instrument/SoundRange.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"
#include "tests/qvkeditor/JackTestServer.h"
#include "tests/support/Wait.h"

#include <SDL2/SDL.h>
#include <gmock/gmock.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

using namespace Orv;

namespace {

// The player's held keys.
std::vector<int> pressed(const Qvk::Player* player) {
    std::vector<int> keys;
    for (const Qvk::MidiKey& key : player->getPressedNotes()) {
        keys.push_back(key.number());
    }
    return keys;
}

// The keyboard is 1200 units wide: x of the middle of white key `white` (0 = C) of an octave; LowY is in the
// lower half of the white keys, under the black ones.
float WhiteKeyX(int octave, int white) {
    const float octaveWidth = 1200.0f / 11.0f;
    return octave * octaveWidth + (white + 0.5f) * octaveWidth / 7.0f;
}
constexpr float LowY = 90.0f;

class SoundRangeWindow : public GuiTest::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        SWindow::ConstructArgs ownerArgs = SWindow::MakeConstructArgs();
        ownerArgs.position = SVec2(20.0f, 20.0f);
        ownerArgs.size = SVec2(300.0f, 100.0f);
        owner = make<SWindow>(ownerArgs);
        owner->show();
        STextEdit::ConstructArgs editArgs = STextEdit::MakeConstructArgs();
        row = new STextEdit();
        row->construct(&editArgs);
        owner->addWidget(row);
    }
    // The program's editor, made when a test needs it (its player starts PortAudio, which looks for JACK).
    void startEditor() {
        editor = std::make_unique<Qvk::Editor>();
        engineHost.setEditor(editor.get());
    }
    void TearDown() override {
        if (PlatformApplication::Get() != nullptr) {
            AppTest::SetLeftControl(false);
            // Closed as the application closes a pop-up, before the fixture destroys the windows.
            application().closePopupWindow();
        }
        WindowFixture::TearDown();
        engineHost.setEditor(nullptr);
        editor.reset();
    }

    // Opens the pop-up for `range` under the row, shown, laid out and past its first frames.
    Qvk::UISoundRangeSelectWindow* open(Qvk::SoundRange* range, STextEdit* item) {
        Qvk::UISoundRangeSelectWindow::ConstructArgs args = Qvk::UISoundRangeSelectWindow::MakeConstructArgs();
        args.range = range;
        args.item = item;
        // Not one of the fixture's windows: the pop-up goes when it closes, as the application closes it.
        popup = new Qvk::UISoundRangeSelectWindow();
        popup->construct(&args);
        popupRef = popup;
        application().popupWindow(popup, SVec2(40.0f, 60.0f), SVec2(200.0f, 20.0f), EWindowPopupDirection::BelowLeft);
        frames(3);
        return popup;
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            if (Qvk::UISoundRangeSelectWindow* shown = popupRef.get(); shown != nullptr && !shown->isDestroyed()) {
                shown->getContext()->onTick(0.016f);
            }
        }
    }
    bool popupOpen() {
        Qvk::UISoundRangeSelectWindow* shown = popupRef.get();
        return shown != nullptr && !shown->isDestroyed() && application().getPopupedWindow() == shown;
    }
    // The pop-up's window point of a keyboard point.
    SVec2 onKeyboard(float x, float y) const {
        return popup->getKeyboard()->getGeometry().getAbsolutePosition() + SVec2(x, y);
    }
    void hover(SVec2 at) {
        SGuiContext* context = popup->getContext();
        context->onMouseEnter(at - SVec2(0.0f, 1.0f));
        context->onMouseMove(at - SVec2(0.0f, 1.0f));
        frames(1);
        context->onMouseMove(at);
        frames(2);
    }
    void down(SVec2 at, EMouseButton button = EMouseButton::Left) { popup->getContext()->onMouseDown(button, at); }
    void up(SVec2 at, EMouseButton button = EMouseButton::Left) { popup->getContext()->onMouseUp(button, at); }
    void click(SVec2 at, EMouseButton button = EMouseButton::Left) {
        hover(at);
        down(at, button);
        frames(1);
        up(at, button);
        frames(1);
    }
    void ctrlClick(SVec2 at, EMouseButton button = EMouseButton::Left) {
        AppTest::SetLeftControl(true);
        click(at, button);
        AppTest::SetLeftControl(false);
    }
    std::string badge() const { return popup->getCountLabel()->getText().data(); }

    SWindow* owner = nullptr;
    STextEdit* row = nullptr;
    Qvk::UISoundRangeSelectWindow* popup = nullptr; // the last opened; see popupRef before using it after a close
    SWidgetRef<Qvk::UISoundRangeSelectWindow> popupRef;
    Qvk::AppHost engineHost; // serves the editor below to the windows
    std::unique_ptr<Qvk::Editor> editor;
};

bool hasLabel(SWidget* widget, const char* text) {
    if (auto* label = dynamic_cast<SLabel*>(widget); label != nullptr && label->getText() == U8String(text)) {
        return true;
    }
    for (SWidget* child : widget->getChildren()) {
        if (hasLabel(child, text)) {
            return true;
        }
    }
    return false;
}

// Counts 2 on C4 and 1 on D4, E4 and G4: 5 in all.
Qvk::SoundRange FiveRange() {
    int8_t counts[128] = {};
    counts[60] = 2;
    counts[62] = 1;
    counts[64] = 1;
    counts[67] = 1;
    return Qvk::SoundRange(counts);
}

TEST_F(SoundRangeWindow, BadgeShowsTheTotalAndFollowsEveryChange) {
    Qvk::SoundRange range = FiveRange();
    open(&range, row);
    EXPECT_EQ(badge(), "5");
    EXPECT_EQ(popup->getKeyboard()->marks[60], 2);
    EXPECT_EQ(popup->getKeyboard()->markMode, 1);
    EXPECT_EQ(popup->getKeyboard()->getGeometry().getSize().x, 1200.0f);
    EXPECT_TRUE(hasLabel(popup, "*按住Ctrl，并点击鼠标左键添加，右键移除")) << "the hint";

    struct Case {
        int key;
        float x;
        EMouseButton button;
        int count;
        const char* total;
    };
    const Case cases[] = {
        {64, WhiteKeyX(5, 2), EMouseButton::Left, 2, "6"},  // E4 1 -> 2
        {65, WhiteKeyX(5, 3), EMouseButton::Right, 0, "6"}, // F4 stays 0
        {60, WhiteKeyX(5, 0), EMouseButton::Right, 1, "5"}, // C4 2 -> 1
        {62, WhiteKeyX(5, 1), EMouseButton::Right, 0, "4"}, // D4 1 -> 0
    };
    for (const Case& c : cases) {
        ctrlClick(onKeyboard(c.x, LowY), c.button);
        EXPECT_EQ(range.get(c.key), c.count) << c.key;
        EXPECT_EQ(badge(), c.total) << c.key;
        EXPECT_EQ(row->getText(), range.toString()) << "the row's text follows";
    }
    EXPECT_EQ(range.toString(), Orv::U8String("60,64:2,67"));

    // The grey keys past 127 mark key 127 and nothing beyond the range's 128 entries.
    ctrlClick(onKeyboard(WhiteKeyX(10, 6), LowY)); // B9
    EXPECT_EQ(range.get(127), 1);
    EXPECT_EQ(badge(), "5");
    EXPECT_EQ(range.toString(), Orv::U8String("60,64:2,67,127"));

    // A count of 16 stays 16 and the badge still shows the total.
    int8_t counts[128] = {};
    counts[60] = 16;
    range.setValue(counts);
    popup->getKeyboard()->marks[60] = 16;
    ctrlClick(onKeyboard(WhiteKeyX(5, 0), LowY));
    EXPECT_EQ(range.get(60), 16);
    EXPECT_EQ(badge(), "16");
}

TEST_F(SoundRangeWindow, ScrollsOnTheFirstFrameOnly) {
    Qvk::SoundRange range = FiveRange();
    open(&range, row);
    EXPECT_EQ(popup->getScrollBox()->getScrollPosition(), SVec2(400.0f, 0.0f));
    popup->getScrollBox()->setScrollPosition(SVec2(100.0f, 0.0f), false);
    frames(3);
    EXPECT_EQ(popup->getScrollBox()->getScrollPosition(), SVec2(100.0f, 0.0f));
}

TEST_F(SoundRangeWindow, ClosingKeepsEveryChange) {
    Qvk::SoundRange range = FiveRange();
    open(&range, row);
    ctrlClick(onKeyboard(WhiteKeyX(6, 0), LowY)); // C5
    ctrlClick(onKeyboard(WhiteKeyX(6, 0), LowY));
    ctrlClick(onKeyboard(WhiteKeyX(5, 4), LowY), EMouseButton::Right); // G4 off
    application().closePopupWindow();
    application().cleanDeprecatedWidgets();
    EXPECT_EQ(range.toString(), Orv::U8String("60:2,62,64,72:2"));
    EXPECT_EQ(row->getText(), range.toString());
}

TEST_F(SoundRangeWindow, WithoutAProjectKeysSoundNothingAndMarksStillWork) {
    startEditor();
    Qvk::SoundRange range = FiveRange();
    open(&range, row);
    click(onKeyboard(WhiteKeyX(5, 0), LowY));
    ctrlClick(onKeyboard(WhiteKeyX(5, 1), LowY));
    EXPECT_TRUE(editor->getPlayer()->getPressedNotes().empty());
    EXPECT_EQ(range.get(62), 2);

    engineHost.setEditor(nullptr); // no editor at all
    hover(onKeyboard(WhiteKeyX(5, 0), LowY));
    down(onKeyboard(WhiteKeyX(5, 0), LowY));
    frames(1);
    up(onKeyboard(WhiteKeyX(5, 0), LowY));
    ctrlClick(onKeyboard(WhiteKeyX(5, 1), LowY));
    EXPECT_EQ(range.get(62), 3);
    EXPECT_EQ(badge(), "7");
    EXPECT_TRUE(popupOpen());
}

TEST_F(SoundRangeWindow, KeysPastTheLastReachThePlayerAsTheLast) {
    startEditor();
    ASSERT_NE(editor->newProject(new Qvk::Instrument_PaperStripMusicBox()), nullptr);
    Qvk::SoundRange range = FiveRange();
    open(&range, row);
    const SVec2 a9 = onKeyboard(WhiteKeyX(10, 5), LowY);
    hover(a9);
    down(a9);
    frames(1);
    EXPECT_EQ(pressed(editor->getPlayer()), std::vector<int>{127});
    up(a9);
    frames(1);
    EXPECT_TRUE(pressed(editor->getPlayer()).empty());
}

TEST_F(SoundRangeWindow, ReplacingTheProjectOrItsInstrumentLetsTheRangeGo) {
    startEditor();
    Qvk::Project* project = editor->newProject(new Qvk::Instrument_PaperStripMusicBox());
    ASSERT_NE(project, nullptr);
    auto* instrument = dynamic_cast<Qvk::FixedInstrument*>(project->getInstrument());
    ASSERT_NE(instrument, nullptr);
    open(&instrument->getRange(), row);
    const SVec2 d4 = onKeyboard(WhiteKeyX(5, 1), LowY);
    const int8_t before = instrument->getRange().get(62);
    ctrlClick(d4);
    EXPECT_EQ(instrument->getRange().get(62), before + 1) << "the project's own range is edited";

    // A Ctrl press is under way when the project is replaced; its release comes before the next frame.
    AppTest::SetLeftControl(true);
    hover(d4);
    down(d4);
    frames(1);
    editor->newProject(new Qvk::Instrument_PaperStripMusicBox()); // frees the old instrument and its range
    up(d4);                                                       // a write now would be a use after free
    AppTest::SetLeftControl(false);
    EXPECT_FALSE(popup->isEditing());
    EXPECT_FALSE(popupOpen()) << "the pop-up closed";
    application().cleanDeprecatedWidgets();

    // The project stays but its instrument is switched: the old one and its range are freed.
    Qvk::Project* second = editor->getProject();
    open(&dynamic_cast<Qvk::FixedInstrument*>(second->getInstrument())->getRange(), row);
    AppTest::SetLeftControl(true);
    hover(d4);
    down(d4);
    frames(1);
    second->setInstrumentClass(Qvk::Instrument_PaperStripMusicBox::StaticClass());
    up(d4);
    AppTest::SetLeftControl(false);
    EXPECT_FALSE(popupOpen());
    application().cleanDeprecatedWidgets();

    // Found on a frame instead: the pop-up closes without a click.
    open(&dynamic_cast<Qvk::FixedInstrument*>(second->getInstrument())->getRange(), row);
    ASSERT_TRUE(popupOpen());
    editor->closePorject();
    frames(1);
    EXPECT_FALSE(popupOpen());
}

TEST_F(SoundRangeWindow, RebuildingTheRowLetsTheRangeGo) {
    Qvk::SoundRange range = FiveRange();
    open(&range, row);
    const SVec2 d4 = onKeyboard(WhiteKeyX(5, 1), LowY);
    AppTest::SetLeftControl(true);
    hover(d4);
    down(d4);
    frames(1);
    row->destroyAll(false); // the row goes; its range may go with the edited object
    up(d4);
    AppTest::SetLeftControl(false);
    EXPECT_EQ(range.get(62), 1) << "nothing written after the row went";
    EXPECT_FALSE(popupOpen());
    application().cleanDeprecatedWidgets();
    row = nullptr;
}

TEST_F(SoundRangeWindow, MadeByName) {
    Qvk::RegisterProgramClasses();
    SClass* windowClass = SClassFactory::GetClass("UISoundRangeSelectWindow");
    ASSERT_NE(windowClass, nullptr);
    auto* window = dynamic_cast<Qvk::UISoundRangeSelectWindow*>(windowClass->newInstance());
    ASSERT_NE(window, nullptr);
    SAbstractConstructArgs* args = window->newConstructArgs();
    window->construct(args);
    delete args;
    EXPECT_EQ(window->getCountLabel()->getText(), U8String("0"));
    EXPECT_FALSE(window->isEditing());
    window->destroyAll(false);
    application().cleanDeprecatedWidgets();
}

TEST_F(SoundRangeWindow, KeysSoundOnTheFirstChannelOfAJackDevice) {
    QvkTesting::JackTestServer server("qvk-range-" + std::to_string(getpid()), 44100, 64, true);
    if (!server.problem().empty()) {
        GTEST_SKIP() << server.problem();
    }
    TestSupport::ScopedEnvironment environment;
    environment.set("JACK_DEFAULT_SERVER", server.name());
    environment.set("JACK_NO_START_SERVER", "1");
    startEditor();
    Qvk::Project* project = editor->newProject(new Qvk::Instrument_PaperStripMusicBox());
    ASSERT_NE(project, nullptr);
    ASSERT_NE(project->getFirstChannel(), nullptr);
    Qvk::Player* player = editor->getPlayer();
    const SArray<AudioDeviceInfo> devices = Qvk::Audio::GetAudioDevices(EAudioSystem_JACK);
    ASSERT_FALSE(devices.empty()) << "PortAudio lists no JACK output device";
    ASSERT_TRUE(player->getAudio()->open(devices[0].index, 44100, 64));
    player->getMainVoltageLeft().exchange(0.0f);

    Qvk::SoundRange range = FiveRange();
    open(&range, row);
    const SVec2 c4 = onKeyboard(WhiteKeyX(5, 0), LowY);
    hover(c4);
    down(c4);
    frames(1);
    EXPECT_EQ(pressed(player), std::vector<int>{60});
    EXPECT_TRUE(TestSupport::YieldUntil([&] { return player->getMainVoltageLeft().load() > 0.001f; }, 10))
        << "the device plays the key";
    up(c4);
    frames(1);
    EXPECT_TRUE(player->getPressedNotes().empty());

    // Past the last MIDI key the keyboard gives 127: nothing beyond reaches the player.
    const SVec2 a9 = onKeyboard(WhiteKeyX(10, 5), LowY);
    hover(a9);
    down(a9);
    frames(1);
    EXPECT_EQ(pressed(player), std::vector<int>{127});
    up(a9);
    frames(1);
    application().closePopupWindow();
    player->reset();
    player->getAudio()->close();
    // PortAudio leaves JACK while the server still runs.
    engineHost.setEditor(nullptr);
    editor.reset();
}

} // namespace
