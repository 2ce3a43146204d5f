#pragma once

#include "orvcore/string/U8String.h"
#include "orvgui/widget/SControlWidget.h"

#include <cstdint>
#include <memory>

namespace Orv {
class STextBlock;
}

namespace Qvk {

class UIMainWindow;

// The transport bar's clock: the player's time as minutes and seconds in large light text followed by
// hundredths in smaller text ("1:05" ":07"), exactly as large as its text. It is also a scrub control:
// dragging it sideways moves the play position, DragRange units of travel for the project's whole length,
// pausing playback for the drag. Without an open project it shows "0:00" ":00" and a drag does nothing.
// GUI thread only; reaches the player through the program's editor.
class UITimeView : public Orv::SControlWidget {
    ORV_REFLECT_BODY(UITimeView);

public:
    class ConstructArgs;

    // The two texts of the clock.
    struct ClockText {
        Orv::U8String minutesSeconds; // "1:05": minutes without a leading zero, seconds with
        Orv::U8String hundredths;     // ":07": truncated, never rounded
    };

    // Units of pointer travel that cover the project's full length.
    static constexpr float DragRange = 600.0f;

    UITimeView();
    UITimeView(const UITimeView&) = delete;
    UITimeView& operator=(const UITimeView&) = delete;
    // Ends a drag still going on, so the player is not left believing the timeline is held.
    ~UITimeView() override;
    static ConstructArgs MakeConstructArgs();

    // Seconds as the clock counts them: taken to single precision, times 1,000,000, truncated.
    static int64_t ToMicroseconds(double seconds);
    static ClockText FormatClock(int64_t microseconds);

    ClockText getShownText() const;
    bool isDragging() const { return m_dragging; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onPaint(Orv::SGraphics* graphics) override;
    // The text block's bounds: the widget is as large as its text.
    Orv::SVec2 onMeasure(Orv::SArray<Orv::SWidget*>& children) override;
    // Follows the player's time, once per frame.
    void onTick(float seconds) override;
    bool isTopNeedMeasure() override { return true; }
    Orv::SEventReply onMouseMove(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseDown(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseUp(const Orv::SPointerEvent& event) override;

private:
    void showMicroseconds(int64_t microseconds);
    // After a drag: the piano roll shows the play cursor and takes the keyboard focus.
    void revealPlayCursor();

    UIMainWindow* m_main_window = nullptr; // not owned; the window that holds the transport bar
    bool m_was_playing = false;            // at the press
    float m_last_x = 0.0f;                 // window units
    bool m_dragging = false;
    double m_shown_time = 0.0; // seconds
    int64_t m_shown_microseconds = 0;
    std::unique_ptr<Orv::STextBlock> m_text_block;
};

class UITimeView::ConstructArgs : public Orv::SControlWidget::ConstructArgs {
public:
    // The left-right resize cursor.
    void construct() override;

    UIMainWindow* mainWindow = nullptr;
};

} // namespace Qvk
