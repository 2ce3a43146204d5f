// The drawing generator window in the running application on the private X server (fresh data folder, no
// sound device, file dialogs answered by the test): "生成..." opens one window and raises it again, a closed
// one reopens at its size centred over the main window, the 30-note strip shows in the preview, Ctrl and the
// wheel zoom it, the splitter stops at its limits, and saving writes the PDF of the preview and answers the
// user (the file manager is a stand-in on PATH).

#include "app/dialogs/UIMessageWindow.h"
#include "app/editor/UIProjectEditor.h"
#include "app/generator/UIDrawingGeneratorPanel.h"
#include "app/generator/UIDrawingGeneratorWindow.h"
#include "app/generator/UIGeneratorStylePreset.h"
#include "app/generator/UIGeneratorStylePresetsWindow.h"
#include "app/generator/UINewGeneratorStylePreset.h"
#include "app/generator/UIPDFDrawingView.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/platform/RevealFile.h"
#include "app/propertyeditor/UIAttributeObject.h"
#include "app/propertyeditor/UIAttributeWidget.h"
#include "app/services/WindowPlacement.h"
#include "app/shell/Application.h"
#include "app/ui/DialogLook.h"
#include "orvapp/renderer/SRenderStatistics.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/input/SKey.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SField.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SDoubleSpinBox.h"
#include "orvgui/controls/SMenuBar.h"
#include "orvgui/controls/SScrollBar.h"
#include "orvgui/controls/STextEdit.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/menu/SMenu.h"
#include "orvgui/style/EInvalidFlag.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SScrollBar_Style.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/generator/DrawingGenerator.h"
#include "qvkeditor/generator/GS_PaperStripMusicBox_Style.h"
#include "qvkeditor/generator/GeneratorStyle.h"
#include "qvkeditor/generator/Generator_PDFProgram.h"
#include "qvkeditor/instrument/FixedInstrument.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/app/AttributeRows.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Outcome = Qvk::FileDialog::Result::Outcome;
using Qvk::UIDrawingGeneratorPanel;
using Qvk::UIDrawingGeneratorWindow;

// Dark pixels of a binary PGM (P5, 8 bits) as pdftoppm -gray writes it; -1 when it does not read as one.
int DarkPixelsOfPgm(const std::string& path) {
    // Reads the whole file, then parses the P5 header with stream extraction: magic, width, height
    // and maximum. Only 8-bit files with a maximum of exactly 255 count. Each of the width ×
    // height bytes after the header is one pixel, and a byte below 128 counts as dark. For
    // example, a 2 × 2 image with bytes 0, 200, 127, 128 gives 2. A missing header field, a
    // non-positive size or a file that ends early gives -1, so a page that was never written
    // cannot pass as blank.
    std::istringstream in(TestSupport::ReadWholeFile(path));
    std::string magic;
    int width = 0;
    int height = 0;
    int maximum = 0;
    in >> magic >> width >> height >> maximum;
    // Consumes the single whitespace byte that ends the header. Without this, that byte would be
    // read as the first pixel and every later pixel would shift by one.
    in.get();
    if (magic != "P5" || width <= 0 || height <= 0 || maximum != 255) {
        return -1;
    }
    int dark = 0;
    for (int i = 0; i < width * height; ++i) {
        const int value = in.get();
        if (value < 0) {
            return -1;
        }
        // The threshold is the midpoint of 0..255, so any grey darker than half counts, such as
        // anti-aliased hole edges at 20 dpi.
        dark += value < 128 ? 1 : 0;
    }
    return dark;
}

// Every test builds its own Application through start(), so the helpers below rely on m_app being
// set by that call first. The base constructor is given the names of the three command-line tools
// that the tests later run through s_server->run.
class DrawingGeneratorXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    DrawingGeneratorXServerTest() : ApplicationXServerFixture({"pdfinfo", "pdftoppm", "import"}) {}

    // Order matters here. The file dialog runner is installed before any pumping, so no save in a
    // test ever reaches a real dialog. The first-welcome flag is cleared, but the first-use
    // warning may still appear, so the loop below answers it.
    void start() {
        m_app = std::make_unique<Qvk::Application>();
        m_app->getUsageInfo().setFirstWelcome(false);
        // Each request is recorded in m_dialogs. Answers are taken first-in first-out from
        // m_dialog_answers. For example, answerDialog("") followed by answerDialog(pdf) makes the
        // first save cancel and the second choose pdf. With an empty queue, the runner returns a
        // default-constructed Result.
        m_app->setFileDialogRunner([this](const Qvk::FileDialog::Request& request) {
            m_dialogs.push_back(request);
            Qvk::FileDialog::Result result;
            if (!m_dialog_answers.empty()) {
                result = m_dialog_answers.front();
                m_dialog_answers.erase(m_dialog_answers.begin());
            }
            return result;
        });
        // On each turn, the warning with this title gets Return once it is mapped. The loop only
        // ends once the main window itself is mapped, so a warning that never shows does not block
        // the start.
        ASSERT_TRUE(pumpUntil([&] {
            if (message() != nullptr && message()->getTitle() == Orv::U8String("警告：初次使用-开启前详阅") &&
                message()->getAppWindow() != nullptr && mapped(xidOf(message()->getAppWindow()))) {
                key(xidOf(message()->getAppWindow()), "Return");
            }
            Qvk::UIMainWindow* main = window();
            return main != nullptr && main->getAppWindow() != nullptr && mapped(xidOf(main->getAppWindow()));
        }));
        ASSERT_TRUE(caughtUp(window()));
        // The splash fades out over the window once it has handed on.
        ASSERT_TRUE(pumpUntil([&] { return m_app->getLaunchWindow() == nullptr; }));
    }

    Qvk::UIMainWindow* window() const { return m_app->getMainWindow(); }
    Qvk::Editor* editor() const { return m_app->getEditor(); }
    Qvk::Project* project() const { return editor()->getProject(); }
    // Creates the folder on every call; create_directories does nothing when it already exists.
    // The folder sits under the test's home, so each test starts with an empty one.
    std::string work() const {
        const std::string folder = m_home->path().string() + "/work";
        std::filesystem::create_directories(folder);
        return folder;
    }
    // Runs a fixed number of loop turns with no condition. It is used where the tests need "a
    // frame or two later" rather than a state to wait for.
    void pumpFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            m_app->pump();
        }
    }
    // An empty path queues a cancel; anything else queues a chosen path. The answer must be queued
    // before the save that asks, because the runner only reads the queue when the dialog is
    // requested.
    void answerDialog(const std::string& path) {
        Qvk::FileDialog::Result result;
        result.outcome = path.empty() ? Outcome::Cancelled : Outcome::Chosen;
        result.path = path;
        m_dialog_answers.push_back(result);
    }
    // The wait's result is ignored on purpose. If no message maps, this returns an empty string,
    // so the caller's EXPECT_EQ fails with both texts shown instead of crashing on a null message.
    std::string shownMessage() {
        pumpUntil([&] {
            return message() != nullptr && message()->getAppWindow() != nullptr &&
                   mapped(xidOf(message()->getAppWindow()));
        });
        return message() != nullptr ? message()->getText().data() : "";
    }
    void press(int index) {
        // This is a fatal assertion inside a void helper, so callers wrap press() in
        // ASSERT_NO_FATAL_FAILURE to stop the test when it fails.
        ASSERT_TRUE(pressMessageButton(index)) << "the message did not take the press";
        pumpFrames(2);
    }
    // A new 30-note project with `notes` eighth notes climbing through the box's keys.
    void newStrip(int notes) {
        // Closing the current project first lets the editor create a fresh one. The current path
        // is cleared so the project has no file behind it.
        m_app->closeProject();
        ASSERT_NE(
            editor()->newProjectFromInstrumnetClass(Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass()),
            nullptr);
        m_app->setCurrentProjectPath(Orv::U8String());
        auto* box = dynamic_cast<Qvk::FixedInstrument*>(project()->getInstrument());
        ASSERT_NE(box, nullptr);
        std::vector<uint32_t> keys;
        // Scans all 128 MIDI keys and keeps those the box's range marks non-zero, in ascending
        // order; the 30-note preset must yield exactly 30.
        for (int key = 0; key < 128; ++key) {
            if (box->getRange().get(key) != 0) {
                keys.push_back(static_cast<uint32_t>(key));
            }
        }
        ASSERT_EQ(keys.size(), 30u);
        Qvk::Track* track = project()->getArrangedTracks()[0];
        // Notes are spaced an eighth apart, half a beat in ticks, and the pitch cycles through the
        // keys by index. For example, with a PPQ of 480 the step is 240, and note i = 30 wraps
        // back to keys[0] at tick 7200.
        const int eighth = project()->getPPQ() / 2;
        for (int i = 0; i < notes; ++i) {
            track->addEvent(new Qvk::Track::NoteEvent(keys[static_cast<size_t>(i) % keys.size()], i * eighth, 0));
        }
        // Called once, after all events are added, and then two frames let the program react to
        // the new project.
        project()->reorder();
        pumpFrames(2);
    }
    void clickGenerate() {
        // Invokes the menu entry's bound callback directly with the element, as a click on it
        // would. FAIL returns from this helper, so callers must wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        Orv::SMenu* file = window()->getMenuBar()->getMenu(Orv::U8String("file"));
        ASSERT_NE(file, nullptr);
        for (Orv::SMenuElement& element : file->m_Children) {
            if (element.m_Name == Orv::U8String("生成...")) {
                ASSERT_TRUE(element.m_OnClick.isBound());
                element.m_OnClick(&element);
                pumpFrames(2);
                return;
            }
        }
        FAIL() << "no 生成... entry";
    }
    UIDrawingGeneratorWindow* generatorWindow() const {
        Qvk::UIProjectEditor* projectEditor = window()->getProjectEditor();
        // Null both when there is no project editor and when no generator window is open; the
        // close check in the first test relies on this.
        return projectEditor != nullptr ? projectEditor->getDrawingGeneratorWindow() : nullptr;
    }
    // Opens (or raises) the generator and waits until it is on screen and laid out.
    UIDrawingGeneratorWindow* openGenerator() {
        clickGenerate();
        UIDrawingGeneratorWindow* opened = nullptr;
        pumpUntil([&] {
            opened = generatorWindow();
            return opened != nullptr && opened->getAppWindow() != nullptr && mapped(xidOf(opened->getAppWindow())) &&
                   opened->getPanel()->getGeometry().getSize().x > 0.0f;
        });
        if (opened != nullptr) {
            EXPECT_TRUE(caughtUp(opened));
        }
        return opened;
    }
    // Converts to SVec2 so that the size compares with EXPECT_EQ against an SVec2 literal.
    static Orv::SVec2 ClientSize(UIDrawingGeneratorWindow* generator) {
        const Orv::SSizeF size = generator->getAppWindow()->getSize(true);
        return Orv::SVec2(size.width, size.height);
    }
    // Sends a pointer gesture to the panel's window at window positions, a frame after each step.
    void pointer(UIDrawingGeneratorWindow* generator, const std::function<void(Orv::SGuiContext&)>& gesture) {
        gesture(*generator->getContext());
        pumpFrames(2);
    }
    // The view's part of what the window shows (the context's main target), in pixels.
    static TestSupport::Picture ShownView(UIDrawingGeneratorWindow* generator, Qvk::UICanvas* view) {
        const TestSupport::Picture window = TestSupport::ReadBack(generator->getContext()->getMainTarget());
        const float scale = view->getGeometry().getLayoutScale();
        const Orv::SVec2 at = view->getGeometry().getAbsolutePosition() * scale;
        const Orv::SVec2 size = view->getGeometry().getSize() * scale;
        TestSupport::Picture part;
        part.width = static_cast<unsigned>(size.x);
        part.height = static_cast<unsigned>(size.y);
        part.rgba.reserve(static_cast<size_t>(part.width) * part.height * 4);
        for (unsigned y = 0; y < part.height; ++y) {
            for (unsigned x = 0; x < part.width; ++x) {
                const TestSupport::Rgba pixel =
                    window.at(static_cast<unsigned>(at.x) + x, static_cast<unsigned>(at.y) + y);
                part.rgba.insert(part.rgba.end(), {pixel.r, pixel.g, pixel.b, pixel.a});
            }
        }
        return part;
    }
    // Returns the centre in the same logical, unscaled coordinates that the context's pointer
    // events take.
    static Orv::SVec2 Middle(Orv::SWidget* widget) {
        return widget->getGeometry().getAbsolutePosition() + widget->getGeometry().getSize() * 0.5f;
    }
    // Clicks into `edit` of the generator window, selects its text and types `text` and Return with the X
    // keyboard.
    void typeInto(UIDrawingGeneratorWindow* generator, Orv::STextEditBox* edit, const char* text) {
        const std::string xid = xidOf(generator->getAppWindow());
        // The window is activated with --sync first, so that the typed keys go to this window and
        // not to the main one.
        s_server->xdotool({"windowactivate", "--sync", xid});
        ASSERT_NO_FATAL_FAILURE(click(edit));
        ASSERT_TRUE(pumpUntil([&] { return edit->hasFocused(); }));
        // Ctrl+A selects the existing text so the typed text replaces it. Typing uses a 30 ms
        // delay between keys, and Return commits the value so the field is applied.
        pressKeys({"--window", xid, "ctrl+a"});
        s_server->xdotool({"type", "--window", xid, "--delay", "30", text});
        settleInput();
        key(xid, "Return");
        pumpFrames(3);
    }

    // Every dialog request, in the order it was asked; the tests read it back to check the save
    // dialog's fields.
    std::vector<Qvk::FileDialog::Request> m_dialogs;
    // Answers waiting to be handed out, used first-in first-out by the runner that start()
    // installs.
    std::vector<Qvk::FileDialog::Result> m_dialog_answers;
};

TEST_F(DrawingGeneratorXServerTest, GenerateOpensOneWindowRaisesItAndReopensItCentred) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(newStrip(30));
    UIDrawingGeneratorWindow* first = openGenerator();
    ASSERT_NE(first, nullptr);
    // The first opening must have a 1000 × 720 client area and sit, within a pixel, where
    // GetCenteredWindowPosition places that size over the main window.
    EXPECT_EQ(ClientSize(first), Orv::SVec2(1000.0f, 720.0f));
    const Orv::SVec2 centred = Qvk::GetCenteredWindowPosition(Orv::SVec2(1000.0f, 720.0f), window());
    EXPECT_NEAR(first->getPosition().x, centred.x, 1.0f);
    EXPECT_NEAR(first->getPosition().y, centred.y, 1.0f);
    EXPECT_STREQ(first->getTitle().data(), "生成");

    // The panel shows the strip: the program list and the pages of the 30 notes.
    UIDrawingGeneratorPanel* panel = first->getPanel();
    // The program list holds exactly "None" and "PDF", and id 1 (PDF) is selected for a 30-note
    // strip.
    ASSERT_EQ(panel->getProgramCombo()->getOptions().size(), 2);
    EXPECT_STREQ(panel->getProgramCombo()->getOptions()[0].name.data(), "None");
    EXPECT_STREQ(panel->getProgramCombo()->getOptions()[1].name.data(), "PDF");
    EXPECT_EQ(panel->getProgramCombo()->getSelectedId(), 1u);
    Qvk::UIPDFDrawingView* view = panel->getPreviewView();
    ASSERT_NE(view, nullptr);
    const Qvk::Generator_PDFProgram* pdf = Qvk::UIPDFDrawingView::CurrentPdfProgram();
    ASSERT_NE(pdf, nullptr);
    ASSERT_GE(pdf->getPages().size(), 1);
    // A view target wider than 100 pixels means the view has been sized and drawn, so the readback
    // below is not of an empty target.
    ASSERT_TRUE(pumpUntil([&] { return view->getRenderTarget()->getWidth() > 100; }));
    pumpFrames(2);
    const TestSupport::Picture preview = ShownView(first, view);
    EXPECT_FALSE(preview.writePng("DrawingGeneratorXServerTest_Preview").empty());
    // White means all three channels are above 240; dark means opaque and all channels below 100.
    // For example, on an 800 × 600 view, more than 120000 white pixels are needed for the sheet.
    int white = 0;
    int dark = 0;
    for (unsigned y = 0; y < preview.height; ++y) {
        for (unsigned x = 0; x < preview.width; ++x) {
            const TestSupport::Rgba pixel = preview.at(x, y);
            white += pixel.r > 240 && pixel.g > 240 && pixel.b > 240 ? 1 : 0;
            dark += pixel.a > 200 && pixel.r < 100 && pixel.g < 100 && pixel.b < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(white, static_cast<int>(preview.width * preview.height / 4)) << "the sheet";
    EXPECT_GT(dark, 100) << "holes and lines on it";
    // The screenshot is kept only as test output; its result is not checked.
    s_server->run({"import", "-window", xidOf(first->getAppWindow()),
                   "png32:" + (TestSupport::TestOutputDir() / "DrawingGeneratorXServerTest_Window.png").string()});

    // A wheel notch moves the rows of the view's own target and draws those that came into view: the window shows
    // what drawing the whole view afresh shows.
    const Orv::SVec2 inView = Middle(view);
    // Entering and moving first puts the pointer over the view, so the wheel event below goes to
    // it.
    pointer(first, [&](Orv::SGuiContext& context) {
        context.onMouseEnter(inView);
        context.onMouseMove(inView);
    });
    // Counts renderer copies from here on, to tell a scroll that copies rows apart from one that
    // redraws the whole view.
    const uint64_t copiesBefore = Orv::SRenderer::GetStatistics().copies;
    first->getContext()->onMouseWheel(-1.0f, inView);
    // The wheel is handled synchronously: one notch down moves the offset by exactly 100 before
    // any frame runs.
    ASSERT_EQ(view->offset.y, -100.0f);
    // A turn of the loop may take a queued event instead of drawing: wait for the frame that shows the notch.
    ASSERT_TRUE(pumpUntil([&] { return !view->isDirty(); }));
    pumpFrames(1);
    // Two copies move the rows; the third puts the view into the window, under the window's rounded mask, whose
    // corners lie far from it.
    EXPECT_GE(Orv::SRenderer::GetStatistics().copies, copiesBefore + 3) << "the rows moved, the view copied out";
    const TestSupport::Picture direct = ShownView(first, view);
    EXPECT_FALSE(direct.writePng("DrawingGeneratorXServerTest_PreviewScrolled").empty());
    // Compares each pixel exactly, skipping 8 columns at each side. For example, on a view 600
    // pixels wide, columns 8 through 591 are compared. It returns the number of pixels that
    // differ, so 0 means the window shows the view's own pixels.
    const auto showsOwnTarget = [&](const TestSupport::Picture& shown) {
        // Between the side columns the window holds the view's own pixels.
        const TestSupport::Picture own = TestSupport::ReadBack(view->getRenderTarget());
        const unsigned width = std::min(shown.width, own.width);
        const unsigned height = std::min(shown.height, own.height);
        int unlike = 0;
        for (unsigned y = 0; y < height; ++y) {
            for (unsigned x = 8; x + 8 < width; ++x) {
                unlike += shown.at(x, y) == own.at(x, y) ? 0 : 1;
            }
        }
        return unlike;
    };
    EXPECT_EQ(showsOwnTarget(direct), 0) << "pixels where the window differs from the view's target";
    // Forces a full redraw at the same offset. The scrolled picture, built from moved rows, must
    // then match it within 2 per channel.
    view->redraw();
    view->invalidate(Orv::EInvalidFlag::Paint, false);
    pumpFrames(2);
    const TestSupport::Picture copied = ShownView(first, view);
    EXPECT_FALSE(copied.writePng("DrawingGeneratorXServerTest_PreviewScrolledDrawnAfresh").empty());
    ASSERT_EQ(direct.width, copied.width);
    ASSERT_EQ(direct.height, copied.height);
    int moved = 0;
    int different = 0;
    for (unsigned y = 0; y < direct.height; ++y) {
        for (unsigned x = 0; x < direct.width; ++x) {
            different += TestSupport::Near(direct.at(x, y), copied.at(x, y), 2) ? 0 : 1;
            // Compared with the unscrolled preview, the scrolled one must differ in more than 1000
            // pixels, so the scroll really showed something else.
            moved += TestSupport::Near(direct.at(x, y), preview.at(x, y), 2) ? 0 : 1;
        }
    }
    EXPECT_EQ(different, 0) << "pixels that differ between the scrolled and the freshly drawn picture";
    EXPECT_GT(moved, 1000) << "the pages moved up";

    // A mask that reaches into the view (the preview's frame clipped with rounded corners, its edge on the view's)
    // may hide some of its pixels: the view is drawn through it, not copied.
    Orv::SWidget* frame = view->getParent();
    // Climbs to the nearest ancestor that clips. Giving it a 12-pixel rounded radius puts a mask
    // edge on the view's edge.
    while (frame != nullptr && frame->getStyle()->getClip() == Orv::EClipType::NoClip) {
        frame = frame->getParent();
    }
    ASSERT_NE(frame, nullptr);
    frame->getStyle()->setClipRadius(Orv::SRectCornerF(12.0f));
    first->getContext()->markDirty(Orv::EInvalidFlag::Paint);
    pumpFrames(2);
    const uint64_t maskedBefore = Orv::SRenderer::GetStatistics().copies;
    first->getContext()->onMouseWheel(-1.0f, inView);
    ASSERT_TRUE(pumpUntil([&] { return !view->isDirty(); }));
    pumpFrames(1);
    // Exactly two copies now, against at least three above: the rows still move, but the view
    // reaches the window by drawing through the mask, not by a third copy.
    EXPECT_EQ(Orv::SRenderer::GetStatistics().copies - maskedBefore, 2u) << "the rows moved, the view drawn";
    const TestSupport::Picture masked = ShownView(first, view);
    EXPECT_FALSE(masked.writePng("DrawingGeneratorXServerTest_PreviewUnderRoundedFrame").empty());
    // Some pixels must differ (the rounded corners), but fewer than three rows' worth. This bounds
    // the loss to the corners and the edge rows.
    const int cut = showsOwnTarget(masked);
    EXPECT_GT(cut, 0) << "the corners cut round";
    EXPECT_LT(cut, static_cast<int>(3 * masked.width)) << "pixels cut beyond the corners and the edge rows";
    // The radius goes back to 0 and is repainted, so the checks that follow see the frame
    // unclipped.
    frame->getStyle()->setClipRadius(Orv::SRectCornerF(0.0f));
    first->getContext()->markDirty(Orv::EInvalidFlag::Paint);
    pumpFrames(2);

    // "生成..." again raises the same window; a maximized one stays maximized.
    first->getAppWindow()->maximize();
    // The maximized state must be reached before asking again. Then "生成..." must return the same
    // object, leave one window open, and after three frames still be maximized.
    ASSERT_TRUE(pumpUntil([&] { return first->getAppWindow()->isMaximized(); }));
    EXPECT_EQ(openGenerator(), first);
    EXPECT_EQ(openWindows<UIDrawingGeneratorWindow>().size(), 1u);
    tickFrames(3);
    EXPECT_TRUE(first->getAppWindow()->isMaximized());

    // Closed, it opens anew at 1000 x 720, centred again.
    Qvk::DialogLook::CloseDialog(*first);
    ASSERT_TRUE(
        pumpUntil([&] { return generatorWindow() == nullptr && openWindows<UIDrawingGeneratorWindow>().empty(); }));
    UIDrawingGeneratorWindow* second = openGenerator();
    ASSERT_NE(second, nullptr);
    // The new window must not inherit the maximized state and returns to the same centred spot.
    // The main window has not moved, so centred still holds.
    EXPECT_FALSE(second->getAppWindow()->isMaximized());
    EXPECT_EQ(ClientSize(second), Orv::SVec2(1000.0f, 720.0f));
    EXPECT_NEAR(second->getPosition().x, centred.x, 1.0f);
    EXPECT_NEAR(second->getPosition().y, centred.y, 1.0f);
}

TEST_F(DrawingGeneratorXServerTest, CtrlWheelZoomsThePreviewAndTheSplitterStopsAtItsLimits) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(newStrip(30));
    UIDrawingGeneratorWindow* generator = openGenerator();
    ASSERT_NE(generator, nullptr);
    UIDrawingGeneratorPanel* panel = generator->getPanel();
    Qvk::UIPDFDrawingView* view = panel->getPreviewView();
    ASSERT_NE(view, nullptr);
    const Orv::SVec2 inView = Middle(view);

    // The wheel alone scrolls; with Ctrl held (a real key press) it zooms.
    pointer(generator, [&](Orv::SGuiContext& context) {
        context.onMouseEnter(inView);
        context.onMouseMove(inView);
    });
    // Without Ctrl, a notch scrolls by 100 and leaves the zoom at its starting value of 3.
    pointer(generator, [&](Orv::SGuiContext& context) { context.onMouseWheel(-1.0f, inView); });
    EXPECT_EQ(view->offset.y, -100.0f);
    EXPECT_EQ(view->zoom, Orv::SVec2(3.0f, 3.0f));
    const std::string xid = xidOf(generator->getAppWindow());
    s_server->xdotool({"windowactivate", "--sync", xid});
    // A real key press through X. The wait confirms the program's key state before the Ctrl-wheel
    // is sent.
    s_server->xdotool({"keydown", "--window", xid, "ctrl"});
    ASSERT_TRUE(pumpUntil([&] { return m_app->isKeydown(Orv::SKey::LeftControl); }));
    pointer(generator, [&](Orv::SGuiContext& context) { context.onMouseWheel(1.0f, inView); });
    // One notch up with Ctrl turns a zoom of 3 into 3.3.
    EXPECT_FLOAT_EQ(view->zoom.x, 3.3f);
    // Near the limits (a frame redraws the whole view, so the way there is skipped): 15 and 0.5 hold.
    view->zoomAt(Orv::SVec2(14.5f, 14.5f), inView);
    for (int notch = 0; notch < 2; ++notch) {
        // From 14.5, the first notch already reaches the limit and the second must hold it at 15.
        // The same happens at 0.55 going down to 0.5.
        pointer(generator, [&](Orv::SGuiContext& context) { context.onMouseWheel(1.0f, inView); });
    }
    EXPECT_EQ(view->zoom, Orv::SVec2(15.0f, 15.0f));
    view->zoomAt(Orv::SVec2(0.55f, 0.55f), inView);
    for (int notch = 0; notch < 2; ++notch) {
        pointer(generator, [&](Orv::SGuiContext& context) { context.onMouseWheel(-1.0f, inView); });
    }
    EXPECT_EQ(view->zoom, Orv::SVec2(0.5f, 0.5f));
    // Ctrl is released and the release is confirmed, so later pointer gestures are not read as
    // Ctrl-held.
    s_server->xdotool({"keyup", "--window", xid, "ctrl"});
    ASSERT_TRUE(pumpUntil([&] { return !m_app->isKeydown(Orv::SKey::LeftControl); }));
    // All of it fits at 0.5: both bars collapse.
    pumpFrames(2);
    EXPECT_EQ(panel->getVerticalScrollBar()->getStyle()->getVisibility(), Orv::EVisibility::Collapsed);
    EXPECT_EQ(panel->getHorizontalScrollBar()->getStyle()->getVisibility(), Orv::EVisibility::Collapsed);

    // The splitter drags the sidebar's edge, held to 150 and 400.
    Orv::SWidget* splitter = panel->getSplitter();
    // The grip is recomputed before each drag, because the splitter moves with the sidebar. Press,
    // move and release each get their own two frames. The lambda returns the sidebar's styled
    // width after the drag.
    const auto drag = [&](float by) {
        const Orv::SVec2 grip = Middle(splitter);
        const float to = grip.x + by;
        pointer(generator, [&](Orv::SGuiContext& context) {
            context.onMouseMove(grip);
            context.onMouseDown(Orv::EMouseButton::Left, grip);
        });
        pointer(generator, [&](Orv::SGuiContext& context) { context.onMouseMove(Orv::SVec2(to, grip.y)); });
        pointer(generator,
                [&](Orv::SGuiContext& context) { context.onMouseUp(Orv::EMouseButton::Left, Orv::SVec2(to, grip.y)); });
        return panel->getSidebarFrame()->getStyle()->getWidth();
    };
    // The sidebar starts at 250. Then 250 + 60 = 310; 310 - 400 would be -90, held at 150; 150 +
    // 20 = 170; 170 + 600 = 770, held at 400.
    EXPECT_NEAR(drag(60.0f), 310.0f, 0.1f);
    EXPECT_NEAR(drag(-400.0f), 150.0f, 0.1f);
    EXPECT_NEAR(drag(20.0f), 170.0f, 0.1f);
    EXPECT_NEAR(drag(600.0f), 400.0f, 0.1f);
}

TEST_F(DrawingGeneratorXServerTest, SaveWritesThePreviewAsPdfAndAnswersTheUser) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(newStrip(30));
    // The title set here is expected back as the save dialog's defaultName.
    project()->setTitle(Orv::U8String("Climb"));
    UIDrawingGeneratorWindow* generator = openGenerator();
    ASSERT_NE(generator, nullptr);
    UIDrawingGeneratorPanel* panel = generator->getPanel();

    // A stand-in file manager that logs each call, one line a call.
    const std::string bin = work() + "/bin";
    std::filesystem::create_directories(bin);
    const std::string calls = work() + "/calls";
    for (const char* tool : {"dbus-send", "xdg-open"}) {
        const std::string path = bin + "/" + tool;
        std::ofstream(path) << "#!/bin/sh\necho \"" << tool << " $*\" >> '" << calls << "'\nexit 0\n";
        chmod(path.c_str(), 0755);
    }
    TestSupport::ScopedEnvironment environment;
    environment.set("PATH", bin + ":" + std::string(std::getenv("PATH")));
    // The session bus address names a path that does not exist.
    environment.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");

    // Cancelled: the dialog was asked as it should be, and nothing is said.
    answerDialog("");
    panel->saveOutput();
    pumpFrames(3);
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].kind, Qvk::FileDialog::Request::Kind::Save);
    EXPECT_EQ(m_dialogs[0].title, "保存");
    ASSERT_EQ(m_dialogs[0].filters.size(), 1u);
    EXPECT_EQ(m_dialogs[0].filters[0].description, "pdf文件(*.pdf)");
    EXPECT_EQ(m_dialogs[0].filters[0].pattern, "*.pdf");
    EXPECT_EQ(m_dialogs[0].defaultExtension, "pdf");
    EXPECT_EQ(m_dialogs[0].defaultName, "Climb");
    EXPECT_EQ(message(), nullptr);

    // Saved right after an edit, before a frame: the file and the preview both have the edit (one page
    // sized to the whole strip).
    Qvk::GeneratorProgram* program = UIDrawingGeneratorPanel::CurrentProgram();
    ASSERT_NE(program, nullptr);
    Qvk::GeneratorStyle* style = program->getStyle();
    ASSERT_NE(style, nullptr);
    Orv::SField* autoSize = nullptr;
    // Looks up the style's "auto_size" field by reflection. Its bool is written through getAddr,
    // and the style editor is told of the change, as an edit in the panel would.
    for (Orv::SField* field : style->getClass()->getFields()) {
        if (std::string(field->getName()) == "auto_size") {
            autoSize = field;
        }
    }
    ASSERT_NE(autoSize, nullptr);
    *static_cast<bool*>(autoSize->getAddr(style)) = true;
    panel->getStyleEditor()->notifyFieldChanged(autoSize);
    const std::string pdf = work() + "/strip.pdf";
    answerDialog(pdf);
    // The save follows the edit with no frame in between. This checks that the save uses the
    // edited style, not the last preview.
    panel->saveOutput();
    EXPECT_EQ(shownMessage(), "保存成功！\n要打开文件所在位置吗？");
    EXPECT_STREQ(message()->getTitle().data(), "提示");
    EXPECT_EQ(message()->getIconKind(), 0);
    // Button index 1 is the second button ("否"); index 0 is "是".
    ASSERT_NO_FATAL_FAILURE(press(1)); // 否
    const Qvk::Generator_PDFProgram* pages = Qvk::UIPDFDrawingView::CurrentPdfProgram();
    ASSERT_NE(pages, nullptr);
    const int pageCount = pages->getPages().size();
    EXPECT_EQ(pageCount, 1);

    // pdfinfo reads the preview's pages and sizes (mm x 72 / 25.4 points).
    const std::string info = s_server->run({"pdfinfo", "-f", "1", "-l", std::to_string(pageCount), pdf});
    const size_t pagesAt = info.find("Pages:");
    ASSERT_NE(pagesAt, std::string::npos) << info;
    EXPECT_EQ(std::atoi(info.c_str() + pagesAt + 6), pageCount) << info;
    for (int i = 0; i < pageCount; ++i) {
        const Orv::SVec2 size = pages->getPages()[static_cast<unsigned>(i)]->size;
        const std::string number = " " + std::to_string(i + 1) + " size: ";
        const size_t at = info.find(number);
        ASSERT_NE(at, std::string::npos) << info;
        double width = 0.0;
        double height = 0.0;
        ASSERT_EQ(std::sscanf(info.c_str() + at + number.size(), "%lf x %lf", &width, &height), 2) << info;
        EXPECT_NEAR(width, size.x * 72.0 / 25.4, 0.01) << i;
        EXPECT_NEAR(height, size.y * 72.0 / 25.4, 0.01) << i;
    }
    // Page 1 is not blank.
    const std::string raster = work() + "/page";
    // pdftoppm chooses the output name's suffix itself. So the folder is scanned for a file whose
    // name starts with "page" (rfind at 0 is a prefix test).
    s_server->run({"pdftoppm", "-r", "20", "-f", "1", "-l", "1", "-gray", pdf, raster});
    std::string pgm;
    for (const auto& entry : std::filesystem::directory_iterator(work())) {
        if (entry.path().filename().string().rfind("page", 0) == 0) {
            pgm = entry.path().string();
        }
    }
    ASSERT_FALSE(pgm.empty()) << "pdftoppm wrote no page";
    EXPECT_GT(DarkPixelsOfPgm(pgm), 50);

    // "是" shows the file in the file manager; the "否" before asked nothing.
    const std::string second = work() + "/again.pdf";
    answerDialog(second);
    panel->saveOutput();
    EXPECT_EQ(shownMessage(), "保存成功！\n要打开文件所在位置吗？");
    ASSERT_NO_FATAL_FAILURE(press(0));
    // Waits for the first logged line, since the tool runs apart from the test. The log must hold
    // the second file's URI and not the first one's, so the earlier "否" launched nothing.
    ASSERT_TRUE(pumpUntil([&] { return TestSupport::ReadWholeFile(calls).find('\n') != std::string::npos; }));
    const std::string logged = TestSupport::ReadWholeFile(calls);
    EXPECT_EQ(logged.find(Qvk::RevealFile::FileUri(pdf)), std::string::npos) << logged;
    EXPECT_NE(logged.find(Qvk::RevealFile::FileUri(second)), std::string::npos) << logged;

    // A path that cannot be written: the error, and the panel stays as it was.
    answerDialog(work() + "/missing/folder/x.pdf");
    panel->saveOutput();
    EXPECT_EQ(shownMessage(), "写入文件失败！");
    EXPECT_STREQ(message()->getTitle().data(), "错误");
    EXPECT_EQ(message()->getIconKind(), 2);
    ASSERT_NO_FATAL_FAILURE(press(0));
    EXPECT_NE(panel->getPreviewView(), nullptr);
}

TEST_F(DrawingGeneratorXServerTest, StylePresetsAreSavedListedAppliedResetAndDeletedFromThePanel) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(newStrip(10));
    UIDrawingGeneratorWindow* generator = openGenerator();
    ASSERT_NE(generator, nullptr);
    UIDrawingGeneratorPanel* panel = generator->getPanel();
    auto* style =
        dynamic_cast<Qvk::GS_PaperStripMusicBox_Style*>(UIDrawingGeneratorPanel::CurrentProgram()->getStyle());
    ASSERT_NE(style, nullptr);
    // The folder where the presets are expected, under the test's data folder.
    const std::string folder = dataFolder() + "/GeneratorStylePresets";
    const auto popup = [&]() { return m_app->getPopupedWindow(); };
    // Opens the name pop-up and sets the name directly, not by typing. It returns null if the
    // pop-up that opens is not a name pop-up.
    const auto namePopup = [&](const char* name) -> Qvk::UINewGeneratorStylePreset* {
        panel->showNewStylePreset();
        pumpFrames(2);
        auto* shown = dynamic_cast<Qvk::UINewGeneratorStylePreset*>(popup());
        if (shown != nullptr) {
            shown->getNameEdit()->setText(Orv::U8String(name));
        }
        return shown;
    };

    // Names that cannot name a file are refused; "../Config" leaves the preferences alone.
    const std::string config = dataFolder() + "/Config.json";
    const std::string configBefore = TestSupport::ReadWholeFile(config);
    for (const char* bad : {"", "../Config", " spaced "}) {
        SCOPED_TRACE(bad);
        Qvk::UINewGeneratorStylePreset* names = namePopup(bad);
        ASSERT_NE(names, nullptr);
        names->saveStylePreset();
        EXPECT_EQ(shownMessage(), "无效名称");
        EXPECT_STREQ(message()->getTitle().data(), "提示");
        EXPECT_EQ(message()->getIconKind(), 1);
        ASSERT_NO_FATAL_FAILURE(press(0));
        EXPECT_EQ(popup(), nullptr) << "the name pop-up closes";
    }
    EXPECT_EQ(TestSupport::ReadWholeFile(config), configBefore);

    // Saved under a good name.
    style->note_size = 3.0f;
    Qvk::UINewGeneratorStylePreset* names = namePopup("big holes");
    ASSERT_NE(names, nullptr);
    names->saveStylePreset();
    pumpFrames(2);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(message(), nullptr);
    ASSERT_TRUE(std::filesystem::exists(folder + "/big holes.json"));

    // A write that fails says so.
    std::filesystem::create_directories(folder + "/taken.json/inside");
    names = namePopup("taken");
    ASSERT_NE(names, nullptr);
    names->saveStylePreset();
    EXPECT_EQ(shownMessage(), "写入文件失败！");
    ASSERT_NO_FATAL_FAILURE(press(0));

    // Listed, and applied with a click: fields the preset leaves out go back to their defaults.
    const auto presetsPopup = [&]() -> Qvk::UIGeneratorStylePresetsWindow* {
        panel->showStylePresets();
        pumpFrames(2);
        return dynamic_cast<Qvk::UIGeneratorStylePresetsWindow*>(popup());
    };
    // Skips destroyed children, because a deleted entry can remain among the list box's children
    // until a frame removes it.
    const auto entries = [](Qvk::UIGeneratorStylePresetsWindow* presets) {
        std::vector<Qvk::UIGeneratorStylePreset*> found;
        for (Orv::SWidget* child : presets->getListBox()->getChildren()) {
            if (auto* entry = dynamic_cast<Qvk::UIGeneratorStylePreset*>(child);
                entry != nullptr && !entry->isDestroyed()) {
                found.push_back(entry);
            }
        }
        return found;
    };
    Qvk::UIGeneratorStylePresetsWindow* presets = presetsPopup();
    ASSERT_NE(presets, nullptr);
    std::vector<Qvk::UIGeneratorStylePreset*> listed = entries(presets);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(std::string(listed[0]->getPath().data()), folder + "/big holes.json");
    // The delete cross shows while the pointer is over the row.
    EXPECT_EQ(listed[0]->getDeleteButton()->getStyle()->getVisibility(), Orv::EVisibility::Hidden);
    ASSERT_TRUE(pumpUntil([&] { return listed[0]->getRow()->getGeometry().getSize().x > 0.0f; }));
    const Orv::SVec2 overRow = Middle(listed[0]->getRow());
    presets->getContext()->onMouseEnter(overRow);
    presets->getContext()->onMouseMove(overRow);
    // The hover state settles over frames; a fast build can look before it has.
    EXPECT_TRUE(pumpUntil(
        [&] { return listed[0]->getDeleteButton()->getStyle()->getVisibility() == Orv::EVisibility::Visible; }));
    const std::string shot = (TestSupport::TestOutputDir() / "DrawingGeneratorXServerTest_Presets.png").string();
    s_server->run({"import", "-window", "root", "png32:" + shot});

    // The live style is changed away from the preset, and the modified flag is cleared. Loading
    // must then restore 3, reset auto_size, mark the project modified, and leave the panel dirty
    // until a frame regenerates it.
    style->note_size = 5.0f;
    style->auto_size = true;
    project()->clearModified();
    listed[0]->loadStylePreset();
    EXPECT_EQ(style->note_size, 3.0f);
    EXPECT_FALSE(style->auto_size);
    EXPECT_TRUE(project()->isModified());
    EXPECT_TRUE(panel->isDirty());
    pumpFrames(2);
    // Loading also closes the presets pop-up.
    EXPECT_EQ(popup(), nullptr);
    EXPECT_FALSE(panel->isDirty()) << "generated again";

    // "恢复至默认值".
    presets = presetsPopup();
    ASSERT_NE(presets, nullptr);
    project()->clearModified();
    // Resetting brings the note size back to its default of 2.25 and counts as a change to the
    // project.
    presets->resetStyleToDefaults();
    EXPECT_EQ(style->note_size, 2.25f);
    EXPECT_TRUE(project()->isModified());
    pumpFrames(2);

    // Deleting takes the file and the entry at once; the pop-up stays.
    presets = presetsPopup();
    ASSERT_NE(presets, nullptr);
    listed = entries(presets);
    ASSERT_EQ(listed.size(), 1u);
    // The file goes at once. The list entry only disappears after frames, while the same pop-up
    // stays open.
    listed[0]->deleteStylePreset();
    EXPECT_FALSE(std::filesystem::exists(folder + "/big holes.json"));
    pumpFrames(2);
    EXPECT_TRUE(entries(presets).empty());
    EXPECT_EQ(popup(), presets);
}

TEST_F(DrawingGeneratorXServerTest, TypedValuesShowWhatTheyBecameAndAStripThatCannotPrintSaysWhy) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(newStrip(30));
    UIDrawingGeneratorWindow* generator = openGenerator();
    ASSERT_NE(generator, nullptr);
    UIDrawingGeneratorPanel* panel = generator->getPanel();
    auto* style =
        dynamic_cast<Qvk::GS_PaperStripMusicBox_Style*>(UIDrawingGeneratorPanel::CurrentProgram()->getStyle());
    ASSERT_NE(style, nullptr);
    // The status line's text before any edit. A value taken as typed must bring exactly this text
    // back.
    const std::string hint = panel->getStatusLine()->getText().data();

    // A hole of 0 mm would print nothing: the row reads what is used at once, the status line says so.
    auto* noteSize = TestSupport::RowBox<Orv::SDoubleSpinBox>(panel->getStyleEditor(), "note_size");
    ASSERT_NE(noteSize, nullptr);
    ASSERT_NO_FATAL_FAILURE(typeInto(generator, noteSize->getTextEdit(), "0"));
    // Typing 0 is raised to 0.1 mm. The box shows "0.10mm" and the status line tells the user.
    EXPECT_FLOAT_EQ(style->note_size, 0.1f);
    EXPECT_STREQ(noteSize->getTextEdit()->getText().data(), "0.10mm");
    EXPECT_STREQ(panel->getStatusLine()->getText().data(), "音符大小已提高到0.1mm");
    s_server->run({"import", "-window", xidOf(generator->getAppWindow()),
                   "png32:" + (TestSupport::TestOutputDir() / "DrawingGeneratorXServerTest_Held.png").string()});

    // An exponent is read as the number it is; the box's own limit and then the box's key pitch lower it.
    ASSERT_NO_FATAL_FAILURE(typeInto(generator, noteSize->getTextEdit(), "1e308"));
    // 1e308 is read as a number, then held first by the box's own limit and then by the pitch
    // rule: 2 × 2 mm = 4 mm.
    EXPECT_FLOAT_EQ(style->note_size, 4.0f) << "twice the 30-note box's 2 mm pitch, never 1308";
    EXPECT_STREQ(noteSize->getTextEdit()->getText().data(), "4.00mm");
    EXPECT_STREQ(panel->getStatusLine()->getText().data(), "音符大小已降低到4mm");
    // "2.5E0" is 2.5 and within all limits, so the status returns to the saved text and the notice
    // stays collapsed.
    ASSERT_NO_FATAL_FAILURE(typeInto(generator, noteSize->getTextEdit(), "2.5E0"));
    EXPECT_FLOAT_EQ(style->note_size, 2.5f);
    EXPECT_STREQ(panel->getStatusLine()->getText().data(), hint.c_str()) << "a value taken as typed says nothing";
    EXPECT_TRUE(panel->getNotice()->getStyle()->getVisibility() == Orv::EVisibility::Collapsed);

    // Margins of a metre above and below each piece cannot print on A4: the preview says which value to change,
    // as a centred paragraph, in place of the pages.
    auto* pieceMargin = TestSupport::RowBox<Orv::SDoubleSpinBox>(panel->getStyleEditor(), "strip_top_bottom_margin");
    ASSERT_NE(pieceMargin, nullptr);
    // A 1000 mm margin cannot fit on A4. Once the regeneration is done, the notice must name the
    // problem, must not show the raw field name, and must replace the pages.
    ASSERT_NO_FATAL_FAILURE(typeInto(generator, pieceMargin->getTextEdit(), "1000"));
    ASSERT_TRUE(pumpUntil([&] { return !panel->isDirty(); }));
    pumpFrames(3);
    Orv::SLabel* notice = panel->getNotice();
    const std::string text = notice->getText().data();
    EXPECT_EQ(text.rfind("上下边距超出纸张", 0), 0u) << text;
    EXPECT_EQ(text.find("strip_"), std::string::npos) << text;
    EXPECT_NE(notice->getStyle()->getVisibility(), Orv::EVisibility::Collapsed);
    EXPECT_TRUE(Qvk::UIPDFDrawingView::CurrentPdfProgram()->getPages().empty());
    const Orv::SVec2 noticeSize = notice->getGeometry().getSize();
    const Orv::SVec2 previewSize = panel->getPreviewHolder()->getGeometry().getSize();
    // The notice must be wider than half the preview and under 80 units tall, so it reads as a
    // paragraph and not as a narrow column.
    EXPECT_GT(noticeSize.x, previewSize.x * 0.5f) << "a paragraph as wide as the preview";
    EXPECT_LT(notice->getDesiredSize().y, 80.0f) << "a line or two, not a column of characters";
    s_server->run({"import", "-window", xidOf(generator->getAppWindow()),
                   "png32:" + (TestSupport::TestOutputDir() / "DrawingGeneratorXServerTest_Notice.png").string()});

    // Saving says the same and writes nothing.
    const std::string pdf = work() + "/refused.pdf";
    answerDialog(pdf);
    // With no pages, saving shows the notice's text after a fixed prefix, and the chosen file is
    // never created.
    panel->saveOutput();
    EXPECT_EQ(shownMessage(), "没有可保存的页面：" + text);
    ASSERT_NO_FATAL_FAILURE(press(0));
    EXPECT_FALSE(std::filesystem::exists(pdf));

    // Back within the page: the pages return and the notice goes.
    ASSERT_NO_FATAL_FAILURE(typeInto(generator, pieceMargin->getTextEdit(), "8"));
    ASSERT_TRUE(pumpUntil([&] { return !panel->isDirty(); }));
    pumpFrames(2);
    EXPECT_FALSE(Qvk::UIPDFDrawingView::CurrentPdfProgram()->getPages().empty());
    EXPECT_EQ(notice->getStyle()->getVisibility(), Orv::EVisibility::Collapsed);
}

TEST_F(DrawingGeneratorXServerTest, PresetNamesThatAreNoPlainFileNamesAreRefusedWhenTyped) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(newStrip(4));
    UIDrawingGeneratorWindow* generator = openGenerator();
    ASSERT_NE(generator, nullptr);
    UIDrawingGeneratorPanel* panel = generator->getPanel();
    const std::string folder = dataFolder() + "/GeneratorStylePresets";
    // Each bad name is typed through X into the name field of a freshly opened pop-up and then
    // confirmed with OK. The names are "..", a slash, a backslash, and leading spaces.
    for (const char* bad : {"..", "a/b", "a\\b", "  lead"}) {
        SCOPED_TRACE(bad);
        ASSERT_NO_FATAL_FAILURE(click(panel->getNewPresetButton()));
        Qvk::UINewGeneratorStylePreset* names = nullptr;
        // The name field must have a width, not just the pop-up be mapped, or the click below
        // could miss it.
        ASSERT_TRUE(pumpUntil([&] {
            names = dynamic_cast<Qvk::UINewGeneratorStylePreset*>(m_app->getPopupedWindow());
            return names != nullptr && names->getAppWindow() != nullptr && mapped(xidOf(names->getAppWindow())) &&
                   names->getNameEdit()->getGeometry().getSize().x > 0.0f;
        }));
        ASSERT_NO_FATAL_FAILURE(click(names->getNameEdit()));
        ASSERT_TRUE(pumpUntil([&] { return names->getNameEdit()->hasFocused(); }));
        const std::string xid = xidOf(names->getAppWindow());
        s_server->xdotool({"type", "--window", xid, "--delay", "30", bad});
        // Waits until the field holds exactly the typed text, so that OK is pressed on that name
        // and not on part of it.
        ASSERT_TRUE(pumpUntil([&] { return std::string(names->getNameEdit()->getText().data()) == bad; }))
            << names->getNameEdit()->getText().data();
        ASSERT_NO_FATAL_FAILURE(click(names->getOkButton()));
        EXPECT_EQ(shownMessage(), "无效名称");
        ASSERT_NO_FATAL_FAILURE(press(0));
    }
    std::error_code error;
    // The presets folder may never have been created. If it exists it must be empty; a failing
    // is_empty counts as not empty.
    EXPECT_TRUE(!std::filesystem::exists(folder) || std::filesystem::is_empty(folder, error)) << "nothing written";
}

} // namespace
