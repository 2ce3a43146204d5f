// The timbre chooser on a private X server, opened as its callers open it (arguments by hand, the look
// routine, made through its class record) over three sound fonts: the General MIDI bank the program ships
// (Debian's TimGM6mb), a small bank of ten presets with real sample data and a bank the test writes with
// 128 presets, one of them in bank 128, its own INFO texts and exactly 1,500,000 bytes. Rows are pressed
// through the chooser's own GUI context; the caption area is dragged with the real pointer.

#include "app/services/ClassRegistration.h"
#include "app/services/QvkColorChart.h"
#include "app/widgets/UIPresetItem.h"
#include "app/widgets/UISoundFontItem.h"
#include "app/widgets/UITimbreChooseWindow.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/STextEditBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SWindow_Style.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/synth/SoundFont.h"
#include "qvkeditor/synth/SoundFontManager.h"
#include "tests/app/FrontWidget.h"
#include "tests/app/ProgramFolder.h"
#include "tests/app/QuietContext.h"
#include "tests/qvkeditor/SF2TestBank.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPng.h"

// After the toolkit: it brings in the X headers and their macros.
#include "tests/orvgui/GuiXServerFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Orv;
using Qvk::SoundFontRef;
using Qvk::UIPresetItem;
using Qvk::UISoundFontItem;
using Qvk::UITimbreChooseWindow;

namespace {

using SF2Test::Bytes;

const char* const GMBank = "GMBank";
const char* const DebianBank = "/usr/share/sounds/sf2/TimGM6mb.sf2";
const char* const TenBank = "TenPresets";
const char* const TinyBank = "TinyBank";
const char* const EmptyBank = "EmptyBank";
constexpr size_t TinySize = 1500000;

// A SoundFont 2 file of `bank` with the given INFO texts, its sample data padded with silence to
// `totalSize` bytes when that is larger. Every chunk is of even size, as RIFF wants.
Bytes BankFile(const SF2Test::Bank& bank, const std::vector<std::pair<std::string, std::string>>& info,
               size_t totalSize = 0) {
    SF2Test::RawBank raw = bank.raw();
    std::vector<Bytes> infoChunks{SF2Test::chunk("ifil", {2, 0, 4, 0})};
    for (const auto& [id, text] : info) {
        Bytes data(text.begin(), text.end());
        data.push_back(0);
        if (data.size() % 2 != 0) {
            data.push_back(0);
        }
        infoChunks.push_back(SF2Test::chunk(id, data));
    }
    const auto assemble = [&] {
        std::vector<Bytes> hydra;
        for (const auto& [id, data] : raw.pdta) {
            hydra.push_back(SF2Test::chunk(id, data));
        }
        return SF2Test::list("sfbk",
                             {SF2Test::list("INFO", infoChunks),
                              SF2Test::list("sdta", {SF2Test::chunk("smpl", raw.smpl)}), SF2Test::list("pdta", hydra)},
                             "RIFF");
    };
    Bytes file = assemble();
    if (totalSize > file.size()) {
        raw.smpl.resize(raw.smpl.size() + (totalSize - file.size()), 0);
        file = assemble();
    }
    return file;
}

// `count` presets playing one sine sample; the last one in bank 128 when asked.
SF2Test::Bank SineBank(int count, bool drumKitLast) {
    SF2Test::Bank bank;
    SF2Test::Sample sample;
    sample.data = SF2Test::sine(441.0, 4410);
    bank.samples.push_back(sample);
    bank.instruments.push_back({"sine", {SF2Test::Zone{{{53, 0}}}}});
    const SF2Test::Zone zone{{{41, 0}}};
    for (int i = 0; i < count; ++i) {
        const bool drums = drumKitLast && i == count - 1;
        bank.presets.push_back({drums ? "Standard Kit" : "Sine " + std::to_string(i),
                                static_cast<uint16_t>(drums ? 0 : i),
                                static_cast<uint16_t>(drums ? 128 : 0),
                                {zone}});
    }
    return bank;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

struct Report {
    std::string font; // its id name
    int index;
    bool operator==(const Report& other) const { return font == other.font && index == other.index; }
    friend std::ostream& operator<<(std::ostream& out, const Report& report) {
        return out << '(' << report.font << ", " << report.index << ')';
    }
};
using Reports = std::vector<Report>;

class TimbreChooseWindowXServerTest : public GuiXServerFixture {
protected:
    TimbreChooseWindowXServerTest() : GuiXServerFixture(GuiStart::Initialised) {}

    void SetUp() override {
        GuiXServerFixture::SetUp();
        if (!started()) {
            return;
        }
        m_frames = std::make_unique<AppTest::FrameCounter>();
        Qvk::RegisterProgramClasses();
        m_previous_chart = SColorChart::GetInUse();
        SColorChart::SetInUse(&m_chart);
        manager = Qvk::SoundFontManager::Get();
        ASSERT_NE(manager, nullptr);

        // Only the General MIDI bank stays for the test; the fonts taken away come back afterwards.
        for (const SoundFontRef& font : manager->getSoundFonts()) {
            m_taken.emplace_back(font->getSrc().data(), font->getIdName().data());
        }
        for (const auto& [src, name] : m_taken) {
            if (name != GMBank) {
                manager->unloadSoundFont(name.c_str());
            }
        }
        if (!manager->getSoundFont(GMBank)) {
            if (!std::filesystem::exists(DebianBank)) {
                TestSupport::SkipOrFail("timgm6mb-soundfont is needed for the General MIDI bank");
                return;
            }
            ASSERT_TRUE(manager->loadSoundFont(DebianBank, GMBank));
        }
        const std::string folder = m_files.path().string();
        ASSERT_NO_FATAL_FAILURE(
            WriteFile(folder + "/TenPresets.sf2", BankFile(SineBank(10, false), {{"INAM", "Ten presets"}})));
        ASSERT_NO_FATAL_FAILURE(WriteFile(folder + "/TinyBank.sf2", BankFile(SineBank(128, true),
                                                                             {{"INAM", "Tiny bank"},
                                                                              {"IENG", "Ada Engineer"},
                                                                              {"IPRD", "Quavertonwick tests"},
                                                                              {"ICOP", "Public domain"},
                                                                              {"ICMT", "音色测试 comment"}},
                                                                             TinySize)));
        ASSERT_NO_FATAL_FAILURE(
            WriteFile(folder + "/EmptyBank.sf2", BankFile(SineBank(0, false), {{"INAM", "Empty"}})));
        ASSERT_TRUE(manager->loadSoundFont((folder + "/TenPresets.sf2").c_str(), TenBank));
        ASSERT_TRUE(manager->loadSoundFont((folder + "/TinyBank.sf2").c_str(), TinyBank));
        ASSERT_EQ(manager->getSoundFont(TinyBank)->getSize(), TinySize);
    }

    void TearDown() override {
        closeWindows();
        if (manager != nullptr) {
            for (const char* name : {TenBank, TinyBank, EmptyBank}) {
                manager->unloadSoundFont(name);
            }
            for (const auto& [src, name] : m_taken) {
                if (!manager->getSoundFont(name.c_str())) {
                    manager->loadSoundFont(src.c_str(), name.c_str());
                }
            }
        }
        if (m_previous_chart != nullptr) {
            SColorChart::SetInUse(m_previous_chart);
        }
        GuiXServerFixture::TearDown();
    }

    // Opens a chooser as the callers do: arguments by hand with the look routine, made by class, shown.
    UITimbreChooseWindow* open(const char* font, int index, SWidget* opener = nullptr) {
        UITimbreChooseWindow::ConstructArgs args;
        args.setupDefaultStyle();
        args.size = SVec2(600.0f, 300.0f);
        args.position = SVec2(120.0f, 100.0f);
        args.soundFont = font != nullptr ? manager->getSoundFont(font) : SoundFontRef();
        args.presetIndex = index;
        args.opener = opener;
        args.chosen = UITimbreChooseWindow::ChosenDelegate([this](const SoundFontRef& chosen, int position) {
            reports.push_back({chosen ? chosen->getIdName().data() : "", position});
        });
        SClass* windowClass = SClassFactory::GetClass("UITimbreChooseWindow");
        EXPECT_NE(windowClass, nullptr);
        auto* window = dynamic_cast<UITimbreChooseWindow*>(windowClass->newInstance());
        EXPECT_NE(window, nullptr);
        window->construct(&args);
        m_opened.push_back(window);
        window->show(EWindowShowMode::Normal);
        xid = xidOf(window->getAppWindow());
        EXPECT_TRUE(pumpUntil([&] { return mapped(xid); })) << s_server->run({"xwininfo", "-id", xid});
        // Past the swing: the window's pose decides what lies under a point.
        EXPECT_TRUE(m_frames->pumpUntil(*m_app, 1, [&] { return AppTest::IsQuiet(window->getContext()); }))
            << "the window settles";
        return window;
    }
    // Moves the pointer onto a window point in two steps until `arrived` holds; whether it did. The move
    // is made again while it does not: the window manager may still hold the pointer from a window move it
    // is ending, and the steps it takes never reach the window.
    bool pointUntil(int x, int y, const std::function<bool()>& arrived) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            TestSupport::MoveInTwoSteps(*s_server, xid, x, y, [&] { takeInput(); });
            takeInput();
            if (pumpUntil(arrived, 1.0)) {
                return true;
            }
        }
        return false;
    }
    void closeWindows() {
        for (const SWidgetRef<UITimbreChooseWindow>& window : m_opened) {
            if (window.get() != nullptr && !window->isDestroyed()) {
                window->destroyAll(false);
            }
        }
        GuiXServerFixture::closeWindows();
    }

    // A left press and release on the middle of a row, through the chooser's GUI context, once the context
    // has the row under its pointer.
    void pressOn(UITimbreChooseWindow* window, SWidget* widget) {
        // The real pointer leaves the window first, so that no motion of its own comes in between.
        s_server->xdotool({"mousemove", "2", "2"});
        takeInput();
        SGuiContext* context = window->getContext();
        const SVec2 at = widget->getGeometry().getAbsolutePosition() + widget->getGeometry().getSize() * 0.5f;
        context->onMouseEnter(at - SVec2(0.0f, 1.0f));
        context->onMouseMove(at - SVec2(0.0f, 1.0f));
        tickFrames(1);
        ASSERT_TRUE(pumpUntil([&] {
            context->onMouseEnter(at);
            context->onMouseMove(at);
            return AppTest::FrontIsIn(context, widget);
        }));
        context->onMouseDown(EMouseButton::Left, at);
        tickFrames(1);
        context->onMouseUp(EMouseButton::Left, at);
        tickFrames(1);
    }
    static UISoundFontItem* Row(UITimbreChooseWindow* window, const char* name) {
        for (UISoundFontItem* item : window->getSoundFontItems()) {
            if (item->getSoundFont() && item->getSoundFont()->getIdName() == U8String(name)) {
                return item;
            }
        }
        return nullptr;
    }
    static bool Selected(const SWidget* item) { return item->getCurrentState() == U8String("selected"); }
    // The positions of the selected preset rows.
    static std::vector<int> SelectedPresets(UITimbreChooseWindow* window) {
        std::vector<int> selected;
        for (UIPresetItem* item : window->getPresetItems()) {
            if (Selected(item)) {
                selected.push_back(item->getPreset().getId());
            }
        }
        return selected;
    }
    static std::string Text(const STextEditBox* box) { return box->getText().data(); }
    void picture(UITimbreChooseWindow* window, const std::string& name) {
        EXPECT_TRUE(m_frames->pumpUntil(*m_app, 1, [&] { return AppTest::IsQuiet(window->getContext()); }))
            << "the window settles";
        window->getContext()->onTick(0.016f);
        const TestSupport::Picture shot = TestSupport::ReadBack(window->getContext()->getMainTarget());
        EXPECT_FALSE(shot.writePng(name).empty());
    }

    AppTest::ScopedProgramFolder m_folder;
    TestSupport::TempDir m_files;
    Qvk::QvkColorChart m_chart;
    SColorChart* m_previous_chart = nullptr;
    Qvk::SoundFontManager* manager = nullptr;
    std::vector<std::pair<std::string, std::string>> m_taken; // (source, name) of the fonts loaded before
    std::vector<SWidgetRef<UITimbreChooseWindow>> m_opened;
    Reports reports;
    std::string xid;
    std::unique_ptr<AppTest::FrameCounter> m_frames;
};

TEST_F(TimbreChooseWindowXServerTest, ListsTheFontsWithTheirPresetsAndInfoTexts) {
    UITimbreChooseWindow* window = open(TinyBank, 0);
    EXPECT_EQ(window->getTitle(), U8String("音色选择"));

    // One row per font in name order: file name without folder and extension, then the size in megabytes.
    const SArray<UISoundFontItem*> rows = window->getSoundFontItems();
    ASSERT_EQ(rows.size(), 3);
    const char* const names[] = {GMBank, TenBank, TinyBank};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(rows[static_cast<unsigned>(i)]->getNameLabel()->getText().data(), names[i]);
    }
    EXPECT_STREQ(Row(window, TinyBank)->getSizeLabel()->getText().data(), "1.50mb");

    // The owner's font is selected, its 128 presets listed ("bank-number name", the drum kit last) and
    // its INFO texts shown; the opening reports the asked position once.
    EXPECT_TRUE(Selected(Row(window, TinyBank)));
    EXPECT_FALSE(Selected(Row(window, GMBank)));
    const SArray<UIPresetItem*> presets = window->getPresetItems();
    ASSERT_EQ(presets.size(), 128);
    EXPECT_STREQ(presets[0]->getLabel()->getText().data(), "0-0 Sine 0");
    EXPECT_STREQ(presets[126]->getLabel()->getText().data(), "0-126 Sine 126");
    EXPECT_STREQ(presets[127]->getLabel()->getText().data(), "128-0 Standard Kit");
    EXPECT_EQ(presets[5]->getGeometry().getSize().y, 20.0f);
    EXPECT_EQ(Text(window->getNameBox()), "Tiny bank");
    EXPECT_EQ(Text(window->getEngineerBox()), "Ada Engineer");
    EXPECT_EQ(Text(window->getProductBox()), "Quavertonwick tests");
    EXPECT_EQ(Text(window->getCopyrightBox()), "Public domain");
    EXPECT_EQ(Text(window->getCommentBox()), "音色测试 comment");
    EXPECT_EQ(reports, (Reports{{TinyBank, 0}}));
    picture(window, "TimbreChooseWindow_TinyBank");

    // A font with a name only leaves the other four boxes empty.
    pressOn(window, Row(window, TenBank));
    EXPECT_TRUE(Selected(Row(window, TenBank)));
    EXPECT_FALSE(Selected(Row(window, TinyBank)));
    EXPECT_EQ(Text(window->getNameBox()), "Ten presets");
    for (const STextEditBox* box :
         {window->getEngineerBox(), window->getProductBox(), window->getCopyrightBox(), window->getCommentBox()}) {
        EXPECT_EQ(Text(box), "");
    }
    EXPECT_EQ(window->getPresetItems().size(), 10);

    // The General MIDI bank reads as Debian ships it.
    pressOn(window, Row(window, GMBank));
    const Qvk::SoundFont* gm = manager->getSoundFont(GMBank).get();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(window->getPresetItems().size(), gm->getPresets().size());
    EXPECT_EQ(window->getNameBox()->getText(), gm->getInfo().bankName);
    EXPECT_FALSE(Text(window->getNameBox()).empty());
    EXPECT_EQ(reports, (Reports{{TinyBank, 0}, {TenBank, 0}, {GMBank, 0}}));
    picture(window, "TimbreChooseWindow_GMBank");
}

TEST_F(TimbreChooseWindowXServerTest, TheAskedPositionIsClampedScrolledIntoTheMiddleAndKeptAcrossFonts) {
    for (const int asked : {200, -1, 50}) {
        SCOPED_TRACE(asked);
        reports.clear();
        UITimbreChooseWindow* window = open(TinyBank, asked);
        const int expected = asked == 50 ? 50 : 127;
        EXPECT_EQ(reports, (Reports{{TinyBank, expected}}));
        EXPECT_EQ(SelectedPresets(window), std::vector<int>{expected});
        EXPECT_EQ(window->getCurrentIndex(), asked) << "the index itself is left as asked";

        // After the first layout the selected row sits in the middle of the list's view.
        ASSERT_TRUE(pumpUntil([&] { return !window->isScrollPending(); }));
        EXPECT_TRUE(m_frames->pumpUntil(*m_app, 1, [&] { return AppTest::IsQuiet(window->getContext()); }))
            << "the window settles";
        const UIPresetItem* item = window->getPresetItems()[static_cast<unsigned>(expected)];
        const SScrollBox* list = window->getPresetList();
        const float viewTop = list->getView()->getGeometry().getAbsolutePosition().y;
        const float viewHeight = list->getView()->getGeometry().getSize().y;
        const float itemTop = item->getGeometry().getAbsolutePosition().y;
        EXPECT_GT(list->getScrollPosition().y, 0.0f);
        if (expected == 50) {
            EXPECT_NEAR(itemTop - viewTop, viewHeight * 0.5f, 1.0f);
        } else {
            // The last row cannot pass the middle: the list stops at its end.
            EXPECT_NEAR(list->getScrollPosition().y, list->getOverflowSize().y, 1.0f);
            EXPECT_LE(itemTop + 20.0f, viewTop + viewHeight + 1.0f);
        }
        if (asked == 50) {
            picture(window, "TimbreChooseWindow_Index50");
        }

        // A font with fewer presets gets its last one; back on the first, the asked position again.
        reports.clear();
        pressOn(window, Row(window, TenBank));
        pressOn(window, Row(window, TinyBank));
        EXPECT_EQ(reports, (Reports{{TenBank, 9}, {TinyBank, expected}}));
        EXPECT_EQ(SelectedPresets(window), std::vector<int>{expected});
        window->destroyAll(false);
        tickFrames(1); // the widgets go at the end of a frame
    }

    // A preset clicked becomes the current index, which the next font keeps.
    reports.clear();
    UITimbreChooseWindow* window = open(TinyBank, 50);
    pressOn(window, window->getPresetItems()[52]);
    EXPECT_EQ(SelectedPresets(window), std::vector<int>{52});
    EXPECT_EQ(window->getCurrentIndex(), 52);
    pressOn(window, Row(window, TenBank));
    pressOn(window, window->getPresetItems()[3]);
    pressOn(window, Row(window, TinyBank));
    EXPECT_EQ(reports, (Reports{{TinyBank, 50}, {TinyBank, 52}, {TenBank, 9}, {TenBank, 3}, {TinyBank, 3}}));
    EXPECT_EQ(SelectedPresets(window), std::vector<int>{3});
    EXPECT_EQ(window->getCurrentSoundFont(), manager->getSoundFont(TinyBank));
}

TEST_F(TimbreChooseWindowXServerTest, ReportsNothingWithoutAPositionToGiveOrAnyoneToTell) {
    // No font: nothing selected, nothing listed, nothing told.
    UITimbreChooseWindow* window = open(nullptr, 3);
    EXPECT_EQ(window->getPresetItems().size(), 0);
    for (UISoundFontItem* row : window->getSoundFontItems()) {
        EXPECT_FALSE(Selected(row));
    }
    EXPECT_EQ(Text(window->getNameBox()), "");
    EXPECT_TRUE(reports.empty());

    // A font without presets lists none and reports nothing, not a position in an empty list.
    ASSERT_TRUE(manager->loadSoundFont((m_files.path() / "EmptyBank.sf2").string().c_str(), EmptyBank));
    window->destroyAll(false);
    window = open(EmptyBank, 0);
    EXPECT_TRUE(Selected(Row(window, EmptyBank)));
    EXPECT_EQ(Text(window->getNameBox()), "Empty");
    EXPECT_EQ(window->getPresetItems().size(), 0);
    EXPECT_TRUE(reports.empty());

    // A font unloaded while listed takes its row away when pressed; nothing is told.
    pressOn(window, Row(window, TinyBank));
    ASSERT_EQ(reports.size(), 1u);
    manager->unloadSoundFont(TenBank);
    UISoundFontItem* gone = nullptr;
    for (UISoundFontItem* row : window->getSoundFontItems()) {
        if (!row->getSoundFont()) {
            gone = row;
        }
    }
    ASSERT_NE(gone, nullptr);
    pressOn(window, gone);
    EXPECT_EQ(window->getSoundFontItems().size(), 3);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(window->getCurrentSoundFont(), manager->getSoundFont(TinyBank));

    // A chooser opened for a widget stops telling once that widget has gone.
    SBox::ConstructArgs openerArgs = SBox::MakeConstructArgs();
    auto* opener = new SBox();
    opener->construct(&openerArgs);
    reports.clear();
    window = open(TinyBank, 4, opener);
    EXPECT_EQ(reports, (Reports{{TinyBank, 4}}));
    pressOn(window, window->getPresetItems()[6]);
    EXPECT_EQ(reports.size(), 2u);
    opener->destroyAll(false);
    pressOn(window, window->getPresetItems()[7]);
    pressOn(window, Row(window, GMBank));
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(window->getCurrentIndex(), 7) << "the chooser still works for itself";
}

TEST_F(TimbreChooseWindowXServerTest, EveryFreeAreaMovesTheWindowAndTheCloseButtonRemovesIt) {
    UITimbreChooseWindow* window = open(TinyBank, 0);
    SAppWindow* native = window->getAppWindow();
    const SRectF presets = window->getPresetList()->getGeometry().getPixelRect();
    const SRectF fonts = window->getSoundFontList()->getGeometry().getPixelRect();

    // The gaps beside the preset list belong to no control.
    const struct {
        const char* what;
        int x;
        int y;
    } spots[] = {
        {"the gap between the lists", static_cast<int>((fonts.right + presets.left) / 2.0f),
         static_cast<int>((presets.top + presets.bottom) / 2.0f)},
        {"the gap after the preset list", static_cast<int>(presets.right + 5.0f),
         static_cast<int>((presets.top + presets.bottom) / 2.0f)},
    };
    for (const auto& spot : spots) {
        SCOPED_TRACE(spot.what);
        const TestSupport::XWindowRect before = geometry(xid);
        ASSERT_TRUE(pointUntil(spot.x, spot.y, [&] { return native->getHitArea() == SAppWindow::HitArea::Caption; }))
            << "hit area " << static_cast<int>(native->getHitArea());
        s_server->xdotool({"mousedown", "1"});
        takeInput();
        // The manager takes the move over once it has heard of the press; a step before that moves only the
        // pointer, so steps go on until the window has come along far enough.
        const auto moved = [&] {
            const TestSupport::XWindowRect now = geometry(xid);
            return now.x >= before.x + 20 && now.y >= before.y + 10;
        };
        for (int step = 0; step < 8 && (step < 2 || !moved()); ++step) {
            s_server->xdotool({"mousemove_relative", "--", "15", "10"});
            takeInput();
        }
        s_server->xdotool({"mouseup", "1"});
        EXPECT_TRUE(pumpUntil([&] { return geometry(xid).x >= before.x + 20; })) << "the window did not move";
        EXPECT_GE(geometry(xid).y, before.y + 10);
    }

    // A row is a control: pressing it selects, it does not drag.
    UISoundFontItem* row = Row(window, TenBank);
    const SRectF rect = row->getGeometry().getPixelRect();
    EXPECT_TRUE(pointUntil(static_cast<int>((rect.left + rect.right) / 2.0f),
                           static_cast<int>((rect.top + rect.bottom) / 2.0f),
                           [&] { return native->getHitArea() == SAppWindow::HitArea::Client; }))
        << "hit area " << static_cast<int>(native->getHitArea());
    s_server->xdotool({"click", "1"});
    EXPECT_TRUE(pumpUntil([&] { return Selected(row); }));
    EXPECT_EQ(reports.back(), (Report{TenBank, 0}));

    // The title bar's close button takes the window away and tells nothing.
    const size_t told = reports.size();
    const SWidgetRef<UITimbreChooseWindow> closing(window);
    const SRectF close = window->getCloseButton()->getGeometry().getPixelRect();
    EXPECT_TRUE(pointUntil(static_cast<int>((close.left + close.right) / 2.0f),
                           static_cast<int>((close.top + close.bottom) / 2.0f),
                           [&] { return AppTest::FrontIsIn(window->getContext(), window->getCloseButton()); }));
    s_server->xdotool({"click", "1"});
    takeInput();
    EXPECT_TRUE(pumpUntil([&] { return closing.get() == nullptr || closing->isDestroyed(); }));
    EXPECT_EQ(reports.size(), told);
}

} // namespace
