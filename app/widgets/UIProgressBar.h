#pragma once

#include "orvgui/widget/SBox.h"

#include <cstdint>

namespace Qvk {

class UIProgressBar_Style;

// A flat horizontal progress bar: the background bar, and over it from the left a foreground bar as wide
// as the progress fraction, both with the style's corner radius and colours. The progress is not clamped:
// owners pass 0..1. It repaints only when the bar visibly changes. GUI thread only.
class UIProgressBar : public Orv::SBox {
    ORV_REFLECT_BODY(UIProgressBar);

public:
    class ConstructArgs;

    UIProgressBar();
    UIProgressBar(const UIProgressBar&) = delete;
    UIProgressBar& operator=(const UIProgressBar&) = delete;
    ~UIProgressBar() override;
    static ConstructArgs MakeConstructArgs();

    UIProgressBar_Style* getStyle() const;
    float getProgress() const { return m_progress; }
    // 0 empty, 1 full; asks for a repaint of the bar when its end moves by a device pixel or more, or when
    // it becomes empty or full.
    void setProgress(float progress);

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onPaint(Orv::SGraphics* graphics) override;

private:
    Orv::SStyle* newStyle(Orv::SStyle* source) override;
    // Whole device pixels of the foreground bar at `progress`; -1 for none.
    int64_t shownWidth(float progress) const;

    float m_progress = 0.0f;
};

class UIProgressBar::ConstructArgs : public Orv::SBox::ConstructArgs {
public:
    // The main style is a default UIProgressBar_Style.
    ConstructArgs();

    float progress = 0.0f;
};

} // namespace Qvk
