#pragma once

#include "app/generator/UIDrawingView.h"

#include <memory>
#include <vector>

namespace Orv {
class SScrollBar;
class STextBlock;
} // namespace Orv

namespace Qvk {

class Generator_PDFProgram;

// The page preview of a PDF generator program: the open project's pages one below the other, each centred
// on the view's middle and labelled "第n张" above its top-left corner, on a dark background. Reads the pages
// again on every paint and owns nothing of them. The owner panel's scroll bars follow every frame.
// GUI thread only.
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

    float pageGap = 10.0f; // content units

protected:
    void onTick(float seconds) override;
    void onRender() override;
    // Content x = 0 on the view's horizontal middle.
    Orv::SVec2 getCenterOffset() override;

private:
    struct Label {
        std::unique_ptr<Orv::STextBlock> block;
        Orv::SVec2 size; // layout units
    };
    // The "第n张" label above the page at the drawing origin, laid out once per number, face and scale.
    void drawPageLabel(int number);

    std::vector<Label> m_labels; // by page number - 1
    Orv::U8String m_label_family;
    float m_label_scale = 0.0f;
};

} // namespace Qvk
