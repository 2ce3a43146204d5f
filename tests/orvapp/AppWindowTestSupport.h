/*
 * Provides test doubles for the application's frame loop and windows. ClockedImpl replaces the
 * platform clock, sleeps and idle waits with a nanosecond counter that only the test moves, and
 * records each sleep deadline and wait limit so that timing can be checked without real time
 * passing. BareWindow fills in the window interface with no native window, so window-list and tick
 * logic can run headless. RecordingHandler turns each handler callback into one text line in a
 * shared log, so tests can compare the order of events across windows.
 */
#pragma once

// Stand-ins for the application tests: a platform half with a hand-set clock, a window without a system
// window, and a message handler that writes down what it hears.

#include "orvapp/window/SAppWindow.h"
#include "orvapp/window/SApplication_Impl.h"
#include "orvapp/window/SWindowMessageHandler.h"

#include <string>
#include <vector>

namespace OrvAppTesting {

// The frame step under a clock the test moves; sleeping moves the clock to the deadline.
class ClockedImpl : public Orv::SApplication_Impl {
public:
    // m_now is set before restartClock, so the clock already reads the chosen start; the default
    // 1000000 µs becomes 1000000000 ns.
    explicit ClockedImpl(int64_t startMicroseconds = 1000000) : SApplication_Impl(0, nullptr) {
        m_now = startMicroseconds * 1000;
        restartClock();
    }
    bool isKeydown(const Orv::SKey&) override { return false; }
    Orv::SPoint2F getMousePosition() override { return Orv::SPoint2F(0.0f); }
    void setMousePosition(const Orv::SPoint2F&) override {}
    float getDpi() override { return 1.0f * m_dpi_multiplier; }

    // The clock runs in nanoseconds and now() divides back with truncation, so 1500999 ns reads as
    // 1500 µs.
    void advance(int64_t microseconds) { m_now += microseconds * 1000; }
    int64_t now() const { return m_now / 1000; }
    std::vector<int64_t> sleeps; // deadlines in microseconds
    // The idle waits' limits in microseconds. A wait ends at its limit (the clock moves there), or after
    // `wokenAfter` microseconds when that is set (once), as a message or a wake-up would end it. With
    // `realWaits` the platform half's own wait runs instead (for Wake from another thread).
    std::vector<int64_t> waits;
    int64_t wokenAfter = -1;
    bool realWaits = false;

protected:
    int64_t readClockNanoseconds() override { return m_now; }
    // Jumping exactly to the deadline means the frame step never sees an oversleep, and the
    // recorded values are exact microsecond deadlines.
    void sleepUntilNanoseconds(int64_t deadline) override {
        sleeps.push_back(deadline / 1000);
        m_now = deadline;
    }
    // Each wait is recorded, including real ones, but a real wait leaves the hand-set clock where
    // it was. The return value is true when the wait was woken early and false when it ran to its
    // limit.
    bool waitForWork(int64_t timeoutMicroseconds) override {
        waits.push_back(timeoutMicroseconds);
        if (realWaits) {
            return SApplication_Impl::waitForWork(timeoutMicroseconds);
        }
        // wokenAfter is spent by one wait: with 200 set and a 16000 µs limit, the clock moves 200
        // µs and the call returns true. The next wait then runs the full 16000 µs and returns
        // false.
        if (wokenAfter >= 0) {
            m_now += wokenAfter * 1000;
            wokenAfter = -1;
            return true;
        }
        m_now += timeoutMicroseconds * 1000;
        return false;
    }

private:
    int64_t m_now = 0;
};

// A window with nothing behind it, for the list and tick rules.
class BareWindow : public Orv::SAppWindow {
public:
    BareWindow(const Orv::SWindowStyle* style, Orv::SWindowMessageHandler* handler)
        : SAppWindow("bare", nullptr, style, handler) {}
    // The window deletes itself, so it must be created with new, and the pointer must not be used
    // after destroy returns.
    bool destroy() override {
        delete this;
        return true;
    }
    void show(int) override {}
    void hide() override {}
    void close() override {}
    void setTitle(const Orv::U16String&) override {}
    Orv::U16String getTitle() override { return Orv::U16String(); }
    void setPosition(const Orv::SPoint2F&, bool) override {}
    void setSize(const Orv::SSizeF&, bool) override {}
    Orv::SPoint2F getPosition(bool) override { return Orv::SPoint2F(0.0f); }
    Orv::SSizeF getSize(bool) override { return Orv::SSizeF(0.0f, 0.0f); }
    Orv::SSize getClientPixelSize() override { return Orv::SSize(0, 0); }
    Orv::SRectF getBorderThickness() override { return Orv::SRectF(0.0f); }
    void maximize() override {}
    void minimize() override {}
    void restore() override {}
    void activate() override {}
    void showWithoutActivation() override {}
    bool isMinimized() override { return false; }
    bool isMaximized() override { return false; }
    bool isActive() override { return false; }
    bool isMouseInside() override { return false; }
    void* getNativeHandle() override { return nullptr; }
    void updateStyle() override {}
    void setCursor(int) override {}
};

// Writes every call as one line into `log` (shared, so several handlers can interleave).
class RecordingHandler : public Orv::SWindowMessageHandler {
public:
    // The log is held by reference, so it must outlive every handler that writes to it.
    explicit RecordingHandler(std::vector<std::string>& log, std::string name = "") : m_log(log), m_name(name) {}

    // onClose returns this flag, which lets a test refuse a close.
    bool allowClose = true;
    // Keeps copies of dropped files in arrival order, added to across every drop.
    std::vector<DrapFile> drops;

    void onBeginInitialize() override { put("beginInitialize"); }
    void onEndInitialize() override { put("endInitialize"); }
    void onMouseEnter(const Orv::SVec2& p) override { put("mouseEnter " + xy(p)); }
    void onMouseMove(const Orv::SVec2& p) override { put("mouseMove " + xy(p)); }
    void onMouseDown(Orv::EMouseButton b, const Orv::SVec2& p) override {
        put("mouseDown " + std::to_string(static_cast<int>(b)) + " " + xy(p));
    }
    void onMouseUp(Orv::EMouseButton b, const Orv::SVec2& p) override {
        put("mouseUp " + std::to_string(static_cast<int>(b)) + " " + xy(p));
    }
    void onMouseWheel(float step, const Orv::SVec2& p) override {
        // The cast truncates toward zero, so a step of 0.5 is logged as "wheel 0".
        put("wheel " + std::to_string(static_cast<int>(step)) + " " + xy(p));
    }
    void onMouseLeave() override { put("mouseLeave"); }
    void onNcMouseEnter(const Orv::SVec2& p) override { put("ncMouseEnter " + xy(p)); }
    void onNcMouseMove(const Orv::SVec2& p) override { put("ncMouseMove " + xy(p)); }
    void onNcMouseDown(Orv::EMouseButton b, const Orv::SVec2&) override {
        put("ncMouseDown " + std::to_string(static_cast<int>(b)));
    }
    void onNcMouseLeave() override { put("ncMouseLeave"); }
    void onKeyDown(const Orv::SKey& key) override { put("keyDown " + hex(key.getCode())); }
    void onKeyUp(const Orv::SKey& key) override { put("keyUp " + hex(key.getCode())); }
    // " flagged" is appended only when the flag is set, so an unflagged character ends right after
    // its code.
    void onKeyChar(char16_t c, bool flag) override { put("char " + hex(c) + (flag ? " flagged" : "")); }
    void onCreate() override { put("create"); }
    void onShow() override { put("show"); }
    void onHide() override { put("hide"); }
    void onMaximize(bool entering) override { put(std::string("maximize ") + (entering ? "1" : "0")); }
    void onMinimize(bool entering) override { put(std::string("minimize ") + (entering ? "1" : "0")); }
    void onSizeChanged(const Orv::SSizeF& u, const Orv::SSize& p) override {
        put("size " + num(u.width) + "x" + num(u.height) + " " + std::to_string(p.width) + "x" +
            std::to_string(p.height));
    }
    void onFocus() override { put("focus"); }
    void onLostFocus() override { put("lostFocus"); }
    void onDropFiles(const Orv::SArray<DrapFile>& files) override {
        put("drop " + std::to_string(files.size()));
        for (const DrapFile& file : files) {
            drops.push_back(file);
        }
    }
    bool onClose() override {
        put("close");
        return allowClose;
    }
    void onDestroy() override { put("destroy"); }
    void onTick(float delta) override { put("tick " + num(delta)); }

    // std::to_string prints six decimals, and the trailing zeros and then a bare dot are removed.
    // For example, 2.500000 becomes "2.5", 300.000000 becomes "300", and 0.000000 becomes "0." and
    // then "0".
    static std::string num(float v) {
        std::string text = std::to_string(v);
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.') {
            text.pop_back();
        }
        return text;
    }

private:
    // A named handler prefixes its lines, e.g. "tool: mouseUp 0 20,20", so several handlers can
    // share one log.
    void put(const std::string& line) { m_log.push_back(m_name.empty() ? line : m_name + ": " + line); }
    static std::string xy(const Orv::SVec2& p) { return num(p.x) + "," + num(p.y); }
    // Writes uppercase hex with a 0x prefix, so 65 becomes "0x41".
    static std::string hex(unsigned value) {
        char text[16];
        std::snprintf(text, sizeof(text), "0x%X", value);
        return text;
    }

    std::vector<std::string>& m_log;
    std::string m_name;
};

} // namespace OrvAppTesting
