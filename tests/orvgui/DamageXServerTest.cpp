// Frames that redraw and present only the damaged part of a real window (Xvfb with openbox, Mesa's GLX): after
// every change, and after another window was moved over the window and away again, both the main target and the
// window's pixels on the X server equal what a full repaint of the same state gives.

#include "tests/orvgui/GuiXServerFixture.h"

#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/widget/SGuiContext.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Orv;

namespace {

// Fills its area with one colour, with a white column at `column` when set (a play cursor).
class XDamageTile : public SWidget {
public:
    SColorF fill = SColorF(1.0f, 0.0f, 0.0f, 1.0f);
    float column = -1.0f;

    void moveColumn(float x) {
        const float height = getGeometry().getSize().y;
        invalidateRect(SRectF(column - 1.0f, 0.0f, column + 2.0f, height));
        column = x;
        invalidateRect(SRectF(column - 1.0f, 0.0f, column + 2.0f, height));
    }

protected:
    void onPaint(SGraphics* graphics) override {
        const SVec2 size = getGeometry().getSize();
        graphics->fillRect(SBrush(fill), SRectF(0.0f, 0.0f, size.x, size.y));
        if (column >= 0.0f) {
            graphics->fillRect(SBrush(SColorF(1.0f, 1.0f, 1.0f, 1.0f)), SRectF(column, 0.0f, column + 1.0f, size.y));
        }
    }
};

// The pixels of an X window as the server holds them (RGB, row by row).
struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;
};

WindowPixels GrabWindow(const std::string& xid) {
    WindowPixels pixels;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return pixels;
    }
    const Window window = static_cast<Window>(std::strtoul(xid.c_str(), nullptr, 0));
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) != 0) {
        XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image != nullptr) {
            pixels.width = attributes.width;
            pixels.height = attributes.height;
            pixels.rgb.reserve(static_cast<size_t>(pixels.width) * pixels.height);
            for (int y = 0; y < pixels.height; ++y) {
                for (int x = 0; x < pixels.width; ++x) {
                    pixels.rgb.push_back(static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFFu));
                }
            }
            XDestroyImage(image);
        }
    }
    XCloseDisplay(display);
    return pixels;
}

void WriteWindowPng(const WindowPixels& pixels, const std::string& name) {
    std::vector<uint8_t> rgba;
    rgba.reserve(pixels.rgb.size() * 4);
    for (uint32_t p : pixels.rgb) {
        rgba.push_back(static_cast<uint8_t>(p >> 16));
        rgba.push_back(static_cast<uint8_t>(p >> 8));
        rgba.push_back(static_cast<uint8_t>(p));
        rgba.push_back(255);
    }
    TestSupport::WritePng(name, static_cast<unsigned>(pixels.width), static_cast<unsigned>(pixels.height), rgba.data());
}

class DamageXServerTest : public GuiXServerFixture {
protected:
    DamageXServerTest() : GuiXServerFixture(GuiStart::Initialised, {"xdotool"}) {}

    XDamageTile* tile(SWidget* parent, SRectF rect, SColorF fill) {
        auto* made = new XDamageTile();
        made->fill = fill;
        SWidget::ConstructArgs args;
        made->construct(&args);
        parent->addWidget(made);
        made->setPosition(SVec2(rect.left, rect.top));
        made->setSize(SVec2(rect.right, rect.bottom));
        return made;
    }

    // After the frames of a change: the main target and the window's pixels against a full repaint of the same
    // state. `partial`: the frame that showed the change redrew only a part of the window.
    void check(SWindow* window, const std::string& xid, const std::string& name, bool partial) {
        SCOPED_TRACE(name);
        SGuiContext* context = window->getContext();
        settleInput();
        if (partial) {
            EXPECT_GT(context->getPartialFrames(), m_partial) << "no frame redrew only a part";
        }
        m_partial = context->getPartialFrames();
        const TestSupport::Picture drawn = TestSupport::ReadBack(context->getMainTarget());
        const WindowPixels shown = GrabWindow(xid);
        EXPECT_FALSE(drawn.writePng("DamageXServer_" + name).empty());
        WriteWindowPng(shown, "DamageXServer_" + name + "_Window");

        const uint64_t frames = context->getPaintedFrames();
        context->markDirty(EInvalidFlag::Paint);
        ASSERT_TRUE(pumpUntil([&] { return context->getPaintedFrames() > frames; })) << "no full repaint";
        settleInput();
        const TestSupport::Picture whole = TestSupport::ReadBack(context->getMainTarget());
        const WindowPixels wholeShown = GrabWindow(xid);
        m_partial = context->getPartialFrames();

        int targetDiffers = 0;
        for (unsigned y = 0; y < drawn.height; ++y) {
            for (unsigned x = 0; x < drawn.width; ++x) {
                targetDiffers += !(drawn.at(x, y) == whole.at(x, y));
            }
        }
        EXPECT_EQ(targetDiffers, 0) << "main target pixels differ from a full repaint";
        ASSERT_EQ(shown.rgb.size(), wholeShown.rgb.size());
        int windowDiffers = 0;
        for (size_t i = 0; i < shown.rgb.size(); ++i) {
            windowDiffers += shown.rgb[i] != wholeShown.rgb[i];
        }
        EXPECT_EQ(windowDiffers, 0) << "window pixels differ from a full repaint";
        if (targetDiffers != 0 || windowDiffers != 0) {
            whole.writePng("DamageXServer_" + name + "_Whole");
            WriteWindowPng(wholeShown, "DamageXServer_" + name + "_WholeWindow");
        }
    }

    uint64_t m_partial = 0;
};

TEST_F(DamageXServerTest, TheWindowShowsWhatAFullRepaintShowsAfterEveryChange) {
    SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
    args.title = U8String("Quavertonwick damage");
    args.position = SVec2(100.0f, 100.0f);
    args.size = SVec2(400.0f, 300.0f);
    SWindow* window = make<SWindow>(args);
    // A plain widget fills the window's content and keeps its children where they are put.
    auto* canvas = new SWidget();
    SWidget::ConstructArgs canvasArgs;
    canvas->construct(&canvasArgs);
    window->addWidget(canvas);
    XDamageTile* a = tile(canvas, SRectF(20, 20, 80, 60), SColorF(1, 0, 0, 1));
    XDamageTile* strip = tile(canvas, SRectF(20, 100, 300, 30), SColorF(0, 0, 0.5f, 1));
    strip->column = 40.0f;
    const std::string xid = showMapped(window);
    ASSERT_FALSE(xid.empty());

    SWindow::ConstructArgs otherArgs = SWindow::MakeConstructArgs();
    otherArgs.title = U8String("Quavertonwick cover");
    otherArgs.position = SVec2(600.0f, 450.0f);
    otherArgs.size = SVec2(200.0f, 150.0f);
    SWindow* other = make<SWindow>(otherArgs);
    auto* otherCanvas = new SWidget();
    otherCanvas->construct(&canvasArgs);
    other->addWidget(otherCanvas);
    tile(otherCanvas, SRectF(10, 10, 100, 60), SColorF(0, 1, 0, 1));
    const std::string otherXid = showMapped(other);
    ASSERT_FALSE(otherXid.empty());
    check(window, xid, "Shown", false);

    a->fill = SColorF(0, 0, 1, 1);
    a->invalidate(EInvalidFlag::Paint);
    check(window, xid, "Colour", false); // the manager's focus changes may repaint the whole window meanwhile

    // The column alone, presented as two small rectangles.
    strip->moveColumn(200.0f);
    check(window, xid, "Column", true);

    // Another window over this one and away again: the uncovered part is drawn again.
    s_server->xdotool({"windowraise", otherXid});
    s_server->xdotool({"windowmove", otherXid, "150", "150"});
    settleInput();
    strip->moveColumn(120.0f); // a change while covered
    settleInput();
    s_server->xdotool({"windowmove", otherXid, "700", "500"});
    check(window, xid, "Uncovered", false);

    a->setPosition(SVec2(40, 30));
    a->invalidate(EInvalidFlag::Layout);
    check(window, xid, "Moved", false);
}

} // namespace
