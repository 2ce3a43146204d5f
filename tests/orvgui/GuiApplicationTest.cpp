// The GUI application: what init starts and the destructor undoes, the font colour following the chart, the
// application style sheet, opening and closing pop-ups, and the start-up fonts (in a fresh process each, since
// fonts and fontconfig are process-wide).

#include "orvapp/renderer/SRenderer.h"
#include "orvapp/text/SFontCollection.h"
#include "orvcore/math/SColorF.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/stylesheet/SStylePropertyManager.h"
#include "orvgui/widget/SAbstractPopup.h"
#include "orvgui/widget/SApplicationStyleSheet.h"
#include "orvgui/widget/SControlWidget.h"
#include "orvgui/widget/SGuiApplication.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

using namespace Orv;
using TestSupport::CapturedLog;

namespace {

// Exposes the frame hook.
class TestApplication : public SGuiApplication {
public:
    using SGuiApplication::onTick;
};

TEST(GuiApplication, InitStartsWhatWidgetsNeedAndTheEndUndoesIt) {
    TestSupport::KeepGLDriverLoaded();
    SColorChart* chart = nullptr;
    {
        // Subclassing only exposes onTick, so the test can drive one frame by hand.
        TestApplication application;
        EXPECT_EQ(application.getColorChart(), nullptr) << "no chart before init";
        // A null chart argument makes init supply a chart of its own, which the following checks
        // find through the instance getter, the static getter and SColorChart::GetInUse.
        application.init(SRenderer::OpenGL, nullptr);
        TestSupport::PinLoadedLibraries();
        chart = application.getColorChart();
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(&SGuiApplication::GetColorChart(), chart);
        EXPECT_EQ(SColorChart::GetInUse(), chart) << "references resolve against the application's chart";
        EXPECT_TRUE(SRenderer::IsInit());
        EXPECT_NE(application.getEmbeddedResuouces(), nullptr);
        ASSERT_NE(SGuiApplication::GetStylePropertyManager(), nullptr);
        EXPECT_EQ(SStylePropertyManager::Get(), SGuiApplication::GetStylePropertyManager());
        EXPECT_NE(SGuiApplication::GetStylePropertyManager()->getPropertyHandler(SColorF::StaticClass()), nullptr);
        // Right after init the default font colour is an opaque dark grey, before any frame has
        // run.
        EXPECT_EQ(SFontCollection::GetDefautFontColor(), SColorF(0.2f, 0.2f, 0.2f, 1.0f).toColor());

        // A changed chart reaches the font colour on the next frame.
        chart->setColor("Text", SColorF::Red);
        // One 16 ms tick passes the chart's new Text colour on to the font collection; the check
        // after it depends on this frame.
        application.onTick(0.016f);
        EXPECT_EQ(SFontCollection::GetDefautFontColor(), SColorF::Red.toColor());
    }
    // Leaving the scope ran the destructor: the in-use chart, the application instance and the
    // renderer are all cleared again.
    EXPECT_EQ(SColorChart::GetInUse(), nullptr);
    EXPECT_EQ(SGuiApplication::Get(), nullptr);
    EXPECT_FALSE(SRenderer::IsInit());

    // A chart the caller passes stays the caller's.
    SColorChart own;
    {
        SGuiApplication application;
        application.init(SRenderer::OpenGL, &own);
        EXPECT_EQ(application.getColorChart(), &own);
    }
    // Looking up "Text" by name still gives the member's own entry, so the application neither
    // deleted nor altered a chart it was handed.
    EXPECT_EQ(own.getColorRefFromName("Text"), own.m_Text) << "still alive and whole";
}

// setStyleSheet returns whether the text parsed, and the sheet object follows that result.
TEST(GuiApplication, TheStyleSheetIsKeptOnlyWhileItsTextParses) {
    SGuiApplication application;
    EXPECT_TRUE(application.setStyleSheet(U8String("SWidget { opacity: 0.5; }")));
    EXPECT_NE(application.getStyleSheetObject(), nullptr);
    EXPECT_EQ(SApplicationStyleSheet::Get(), application.getStyleSheetObject());
    // The text is cut off inside a declaration, so parsing fails; the sheet set just before is
    // dropped rather than kept.
    EXPECT_FALSE(application.setStyleSheet(U8String("SWidget { opacity: ")));
    EXPECT_EQ(application.getStyleSheetObject(), nullptr) << "a text that does not parse drops the sheet";
    EXPECT_TRUE(application.setStyleSheet(U8String("SWidget { opacity: 0.5; }")));
    // An empty text also returns false and leaves no sheet.
    EXPECT_FALSE(application.setStyleSheet(U8String("")));
    EXPECT_EQ(application.getStyleSheetObject(), nullptr) << "an empty text removes the sheet";
}

// A pop-up without a native window: it records what the application asks of it.
class FakePopup : public SControlWidget, public SAbstractPopup {
public:
    // Built with default construct arguments; the size given here matches getPopupNativeSize,
    // which the placement arithmetic uses.
    FakePopup() {
        SControlWidget::ConstructArgs args;
        construct(&args);
        setSize(SVec2(200.0f, 100.0f));
    }
    int shown = 0;
    int closed = 0;
    // (-1, -1) stays until the application calls setPopupPosition.
    SVec2 position = SVec2(-1.0f, -1.0f);
    // Runs inside close, so a test can open another pop-up while the application is still closing
    // this one.
    std::function<void()> onClose;

    SControlWidget* getPopupWidget() override { return this; }
    void showPopup() override { ++shown; }
    SVec2 getPopupNativeSize() override { return SVec2(200.0f, 100.0f); }
    void setPopupPosition(const SVec2& place) override { position = place; }
    void close() override {
        ++closed;
        if (onClose) {
            onClose();
        }
    }
    // Reporting auto-close lets the application close this pop-up by itself.
    bool isAutoClose() const override { return true; }
    SAbstractPopup* getSubwindow() const override { return nullptr; }
    const SArray<SControlWidget*>& getIgnoreOutOfFocusWidgets() const override { return m_ignored; }

private:
    SArray<SControlWidget*> m_ignored;
};

TEST(GuiApplication, OpeningAPopupClosesTheOpenOneAndPlacesItsCorner) {
    SGuiApplication application;
    FakePopup first;
    FakePopup second;
    FakePopup third;
    // A BottomRight origin puts the pop-up's bottom-right corner at the point: (500, 400) minus
    // the size (200, 100) gives a top-left corner of (300, 300).
    application.popupWindow(&first, SVec2(500.0f, 400.0f), EWindowPopupOrigin::BottomRight);
    EXPECT_EQ(application.getPopupedWindow(), &first);
    EXPECT_EQ(first.shown, 1);
    EXPECT_EQ(first.position, SVec2(300.0f, 300.0f)) << "not clamped to any monitor";
    EXPECT_EQ(first.getStyle()->getVisibility(), EVisibility::Visible);

    // Closing the first opens the third from its close callback: the second is not opened then.
    first.onClose = [&] { application.popupWindow(&third, SVec2(0.0f, 0.0f), EWindowPopupOrigin::TopLeft); };
    // Opening the second pop-up first closes the open one; first's callback opens third during
    // that close, so third becomes the open pop-up and second is never shown.
    application.popupWindow(&second, SVec2(10.0f, 10.0f), EWindowPopupOrigin::TopLeft);
    EXPECT_EQ(first.closed, 1);
    EXPECT_EQ(application.getPopupedWindow(), &third);
    EXPECT_EQ(second.shown, 0);

    application.closePopupWindow();
    EXPECT_EQ(third.closed, 1);
    EXPECT_EQ(application.getPopupedWindow(), nullptr);
    // With no pop-up open, a second close call is a no-op, so third's close count stays at 1.
    application.closePopupWindow();
    EXPECT_EQ(third.closed, 1) << "nothing open, nothing closed";
}

// Runs `body` in a fresh copy of this test program (fonts and fontconfig are process-wide) inside an empty
// working folder with a fontconfig that knows no fonts; the child's exit code says whether `body` held.
void InFreshProcess(const std::function<bool(const std::filesystem::path& folder)>& body) {
    // The "threadsafe" death-test style runs the child as a fresh execution of the test binary, so
    // it starts with no fonts and no fontconfig state loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child must exit with code 0; the empty pattern accepts any stderr output.
    EXPECT_EXIT(
        {
            TestSupport::TempDir folder;
            std::ofstream(folder.file("fonts.conf")) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
            setenv("FONTCONFIG_FILE", folder.file("fonts.conf").c_str(), 1);
            const bool held = chdir(folder.path().c_str()) == 0 && body(folder.path());
            std::_Exit(held ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(GuiApplicationFonts, WithoutAnyFontStartUpLogsTheMessageOnceAndRunsOn) {
    InFreshProcess([](const std::filesystem::path&) {
        SGuiApplication application;
        // CapturedLog returns the log text written while init runs.
        const std::string log = CapturedLog([&] { application.init(SRenderer::OpenGL, nullptr); });
        const std::string message = "No common fonts found available! Please try to add a font file to the root "
                                    "directory and name it \"def_font.ttf\"";
        // A second search that starts just past the first match must fail, so the message appears
        // exactly once.
        const size_t first = log.find(message);
        // stderr goes unchecked, so printing the log only helps when reading a failure.
        std::fprintf(stderr, "%s\n", log.c_str());
        return first != std::string::npos && log.find(message, first + 1) == std::string::npos &&
               SFontCollection::GetFonts().empty() && application.getColorChart() != nullptr;
    });
}

TEST(GuiApplicationFonts, ADefaultFontInTheWorkingFolderIsTheOnlyFontAdded) {
    // Asked in the parent, which still has the host fontconfig, for a sans-serif file that covers
    // zh-cn.
    const std::string system = TestSupport::ToolOutput({"fc-match", "-f", "%{file}", "sans-serif:lang=zh-cn"});
    // Skips when the host has no such font, or reports a path that does not exist.
    if (system.empty() || !std::filesystem::exists(system)) {
        GTEST_SKIP() << "fc-match finds no system font to copy";
    }
    InFreshProcess([&](const std::filesystem::path& folder) {
        // The copy gets the name that the no-font message asks for and lands in the child's
        // working folder.
        std::filesystem::copy_file(system, folder / "def_font.ttf");
        SGuiApplication application;
        const std::string log = CapturedLog([&] { application.init(SRenderer::OpenGL, nullptr); });
        // Exactly one font is loaded, and the no-font message is never logged.
        return SFontCollection::GetFonts().size() == 1 && log.find("No common fonts") == std::string::npos;
    });
}

} // namespace
