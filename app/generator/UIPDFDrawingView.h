#pragma once

#include "app/generator/UIDrawingView.h"
#include "orvcore/geometry/SRect.h"

#include <memory>
#include <vector>

namespace Orv {
class SRenderTarget;
class SScrollBar;
class STextBlock;
} // namespace Orv

namespace Qvk {

class Generator_PDFProgram;

// The page preview of a PDF generator program: the open project's pages one below the other, each centred
// on the view's middle and labelled "第n张" above its top-left corner, on a dark background. Reads the pages
// again on every paint and owns nothing of them. The owner panel's scroll bars follow every frame.
//
// Every change is drawn into its own target, which holds the background too, opaque but for a narrow column at
// either side, so that it reaches the window as plain pixel copies. A wheel notch (any change of the vertical offset
// alone, by whole pixels) moves the target's rows and paints only those that came into view. GUI thread only.
class UIPDFDrawingView : public UIDrawingView {
    ORV_REFLECT_BODY(UIPDFDrawingView);

public:
    UIPDFDrawingView();
    ~UIPDFDrawingView() override;

    // The open project's current program when it is a PDF program, else null.
    static Generator_PDFProgram* CurrentPdfProgram();

    // Content size in view pixels: a gap above the first page, after every page and on either side of the
    // widest page, times the zoom; (0, 0) without a PDF program.
    Orv::SVec2 getPagesSize();
    // Pages size minus the view size (negative where the content is smaller).
    Orv::SVec2 getScrollRange();
    // Shows, sizes and moves the bars for the current content, offset and size; a bar whose content fits is
    // collapsed. Either may be null.
    void syncScrollBars(Orv::SScrollBar* vertical, Orv::SScrollBar* horizontal);

    void scrollToVerticalRatio(float ratio) override;
    void scrollToHorizontalRatio(float ratio) override;
    // Vertical range [-R.y, 0], horizontal [-R.x / 2, R.x / 2] (the content is centred); 0 on an axis whose
    // content fits. True when a vertical or horizontal overrun was corrected.
    bool clampOffset(Orv::SVec2& value) override;

    Orv::SAbstractConstructArgs* newConstructArgs() override;

    // Draws the whole target afresh, or, at the tick after a vertical scroll, moves its rows and draws the new ones.
    void redraw() override;

    float pageGap = 10.0f; // content units
    // Under the pages, as the panel's frame around the view; columns of this many layout units (plus a pixel) at
    // either side are left to what lies under the view, where that frame has its rounded corners.
    Orv::SColorF background = Orv::SColorF("#313239");
    float backgroundCornerRadius = 4.0f;

protected:
    void onTick(float seconds) override;
    void onRender() override;
    void onPaint(Orv::SGraphics* painter) override;
    // Content x = 0 on the view's horizontal middle.
    Orv::SVec2 getCenterOffset() override;

private:
    struct Label {
        std::unique_ptr<Orv::STextBlock> block;
        Orv::SVec2 size; // layout units
    };
    // The "第n张" label above the page at the drawing origin, laid out once per number, face and scale.
    void drawPageLabel(int number);

    // What the own target was last drawn for.
    struct Drawn {
        bool valid = false;
        Orv::SVec2 offset;
        Orv::SVec2 zoom;
        Orv::SVec2 size; // layout units
        float scale = 0.0f;
        float pageGap = 0.0f;
        Orv::SColorF background;
        unsigned width = 0; // target pixels
        unsigned height = 0;
        const void* program = nullptr;
        const void* firstPage = nullptr;
        int pages = 0;
    };
    Drawn drawnNow() const;
    // Whether the target, drawn as m_drawn, becomes the current picture by moving its rows: nothing but the
    // vertical offset changed, by whole pixels (none included), less than the target's height.
    bool canScrollTarget() const;
    // Moves the rows by the offset's change and paints the uncovered band; false, and nothing done, when it cannot.
    bool scrollTarget();
    // Width of the side columns in target pixels.
    int32_t sideColumns() const;
    // The background over `region` (own target pixels) but the side columns, which are emptied.
    void paintBackground(const Orv::SRect& region);
    // The target onto the painter's render target at `x`, `y`: the opaque part as a plain copy, the sides drawn.
    void copyOut(Orv::SGraphics* painter, int32_t x, int32_t y);
    // Whether the masks the clipping ancestors draw (each its box with rounded corners; a window's frame has one)
    // let every pixel of `pixels` (window pixels) through whole, so that a copy there gives what a draw under them
    // would. False under an ancestor's transform.
    bool masksLeaveWhole(const Orv::SRect& pixels) const;

    std::vector<Label> m_labels; // by page number - 1
    Orv::U8String m_label_family;
    float m_label_scale = 0.0f;
    Drawn m_drawn;
    bool m_scroll_pending = false;           // the tick's redraw may move the rows
    bool m_fill_background = false;          // the running paint goes into the own target, whole
    Orv::SRenderTarget* m_scratch = nullptr; // rows on their way; owned
};

} // namespace Qvk
