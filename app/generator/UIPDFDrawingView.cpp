/*
 * Paints the current PDF program's pages, stacked vertically, into the view's own render target
 * and keeps the owner panel's scroll bars in step with them. On each tick, canScrollTarget
 * compares a drawnNow snapshot against m_drawn to decide whether the pending change is only a
 * whole-pixel vertical move. If it is, redraw moves the target's rows through a scratch target and
 * paints only the band that was uncovered. Otherwise redraw repaints the whole target, filling it
 * with the background first. onPaint then either leaves the target to the base paint or copies it
 * out itself: a plain pixel copy between the side columns and pixel-copy draws inside them.
 * m_drawn is refreshed after every full or scrolled draw, and m_scroll_pending is set only for the
 * length of one redraw call.
 */
#include "app/generator/UIPDFDrawingView.h"

#include "app/generator/UIDrawingGeneratorPanel.h"
#include "app/services/AppHost.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/renderer/STextureRenderParams.h"
#include "orvapp/richtext/STextBlock.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/SScrollBar.h"
#include "orvgui/style/SScrollBar_Style.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SGeometry.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/generator/DrawingGenerator.h"
#include "qvkeditor/generator/Generator_PDFProgram.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/project/Project.h"

#include <algorithm>
#include <cmath>

namespace Qvk {

ORV_REFLECT_CLASS(UIPDFDrawingView, UIDrawingView)
ORV_REFLECT_FIELDS(UIPDFDrawingView) {}

namespace {

// Changes the style only when the visibility differs, so the per-tick sync does not set the same
// visibility every frame.
void Show(Orv::SScrollBar* bar, bool shown) {
    const Orv::EVisibility wanted = shown ? Orv::EVisibility::Visible : Orv::EVisibility::Collapsed;
    if (bar->getStyle()->getVisibility() != wanted) {
        bar->getStyle()->setVisibility(wanted);
    }
}

// Sets the value only when it differs, because syncScrollBars runs on every tick.
void SetValue(Orv::SScrollBar* bar, float value) {
    if (bar->getValue() != value) {
        bar->setValue(value);
    }
}

} // namespace

UIPDFDrawingView::UIPDFDrawingView() {
    // Every change is drawn into the own target (moved rows for a scroll), which reaches the window as plain copies:
    // cheaper than painting the pages into the window and again into the target once the changes stop.
    paintDirectWhileChanging = false;
}

// m_scratch exists only once scrollTarget has moved rows, and this view owns it.
UIPDFDrawingView::~UIPDFDrawingView() {
    if (m_scratch != nullptr) {
        m_scratch->destroy();
    }
}

Orv::SAbstractConstructArgs* UIPDFDrawingView::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// Follows editor, project, instrument, generator and current program, returning null at the first
// missing link. It also returns null when the program's reflected class is neither
// Generator_PDFProgram nor derived from it. That class check is what makes the static_cast valid.
Generator_PDFProgram* UIPDFDrawingView::CurrentPdfProgram() {
    const Editor* editor = AppHost::Get().getEditor();
    Project* project = editor != nullptr ? editor->getProject() : nullptr;
    Instrument* instrument = project != nullptr ? project->getInstrument() : nullptr;
    DrawingGenerator* generator = instrument != nullptr ? instrument->getDrawingGenerator() : nullptr;
    GeneratorProgram* program = generator != nullptr ? generator->getCurrentProgram() : nullptr;
    if (program == nullptr || !program->getClass()->isDescendantOf(Generator_PDFProgram::StaticClass())) {
        return nullptr;
    }
    return static_cast<Generator_PDFProgram*>(program);
}

// Height starts at one gap, and each page adds a gap plus its own height. Example: pages of
// 100×140 and 120×80 with pageGap 10 and zoom (1,1) give height 10+150+90 = 250 and width 2·10+120
// = 140.
Orv::SVec2 UIPDFDrawingView::getPagesSize() {
    const Generator_PDFProgram* program = CurrentPdfProgram();
    if (program == nullptr) {
        return Orv::SVec2(0.0f, 0.0f);
    }
    float height = pageGap;
    float width = 0.0f;
    for (const Generator_PDFProgram::Page* page : program->getPages()) {
        height += pageGap + page->size.y;
        width = std::max(width, page->size.x);
    }
    return Orv::SVec2(2.0f * pageGap + width, height) * zoom;
}

// Positive on an axis where the pages overflow the view; the scroll bars and the ratio scrolls
// scale by it.
Orv::SVec2 UIPDFDrawingView::getScrollRange() {
    return getPagesSize() - getViewSize();
}

// Rounded so that content x = 0 lands on a whole pixel; for example, a view 301 wide gives 151.
Orv::SVec2 UIPDFDrawingView::getCenterOffset() {
    return Orv::SVec2(std::round(getViewSize().x * 0.5f), 0.0f);
}

// On an axis whose content fits, the offset is forced to 0 without counting as a change. An x
// correction returns true at once, after any y correction has already been applied. Example:
// content 140×250 in a 100×200 view gives a range of (40,50), so y is kept in [-50,0] and x in
// [-20,20].
bool UIPDFDrawingView::clampOffset(Orv::SVec2& value) {
    const Orv::SVec2 content = getPagesSize();
    const Orv::SVec2 view = getViewSize();
    const Orv::SVec2 range = content - view;
    bool changed = false;
    if (content.y > view.y) {
        if (value.y > 0.0f) {
            value.y = 0.0f;
            changed = true;
        } else if (value.y < -range.y) {
            value.y = -range.y;
            changed = true;
        }
    } else {
        value.y = 0.0f;
    }
    if (content.x > view.x) {
        if (value.x > range.x / 2.0f) {
            value.x = range.x / 2.0f;
            return true;
        }
        if (value.x < -range.x / 2.0f) {
            value.x = -range.x / 2.0f;
            return true;
        }
    } else {
        value.x = 0.0f;
    }
    return changed;
}

// Ratio 0 is the top and 1 the bottom; with range.y 50, ratio 0.4 gives offset.y -20.
void UIPDFDrawingView::scrollToVerticalRatio(float ratio) {
    setOffset(Orv::SVec2(offset.x, -getScrollRange().y * ratio));
}

// Ratio 0.5 is centred. With range.x 40, ratio 0 gives x 20 (the left edge shown) and ratio 1
// gives x -20.
void UIPDFDrawingView::scrollToHorizontalRatio(float ratio) {
    setOffset(Orv::SVec2((ratio - 0.5f) * -getScrollRange().x, offset.y));
}

// The thumb size is the visible fraction, 1 - range/content. The value maps offset.y from
// 0..-range.y to 0..1, and offset.x from range/2..-range/2 to 0..1, which inverts the scrollTo
// ratios. Example: content 250 in a view of 200 gives percentage 0.8, and offset.y -25 gives value
// 0.5.
void UIPDFDrawingView::syncScrollBars(Orv::SScrollBar* vertical, Orv::SScrollBar* horizontal) {
    const Orv::SVec2 content = getPagesSize();
    const Orv::SVec2 range = content - getViewSize();
    if (vertical != nullptr) {
        Show(vertical, range.y > 0.0f);
        if (range.y > 0.0f) {
            vertical->setPercentage(1.0f - range.y / content.y);
            SetValue(vertical, -offset.y / range.y);
        }
    }
    if (horizontal != nullptr) {
        Show(horizontal, range.x > 0.0f);
        if (range.x > 0.0f) {
            horizontal->setPercentage(1.0f - range.x / content.x);
            SetValue(horizontal, 0.5f - offset.x / range.x);
        }
    }
}

void UIPDFDrawingView::onTick(float seconds) {
    // The canvas's tick redraws a changed view; a change the target can follow by moving its rows moves them.
    m_scroll_pending = isDirty() && canScrollTarget();
    // m_scroll_pending holds only around the base tick, so only a redraw made from it tries
    // scrollTarget first; any other redraw repaints in full.
    UIDrawingView::onTick(seconds);
    m_scroll_pending = false;
    // Synced after the tick, so the bars show the offset that was just drawn.
    if (UIDrawingGeneratorPanel* panel = getOwnerPanel()) {
        syncScrollBars(panel->getVerticalScrollBar(), panel->getHorizontalScrollBar());
    }
}

// Snapshot of everything the target's pixels depend on. Without a render target it stays invalid,
// and canScrollTarget then refuses. Program and first page are kept as identity pointers only, so
// that a different program or a replaced first page is noticed.
UIPDFDrawingView::Drawn UIPDFDrawingView::drawnNow() const {
    Drawn drawn;
    const Orv::SRenderTarget* target = getRenderTarget();
    if (target == nullptr) {
        return drawn;
    }
    drawn.valid = true;
    drawn.offset = offset;
    drawn.zoom = zoom;
    drawn.pageGap = pageGap;
    drawn.background = background;
    drawn.size = getViewSize();
    drawn.scale = layoutScale();
    drawn.width = target->getWidth();
    drawn.height = target->getHeight();
    const Generator_PDFProgram* program = CurrentPdfProgram();
    drawn.program = program;
    if (program != nullptr) {
        drawn.pages = program->getPages().size();
        drawn.firstPage = drawn.pages > 0 ? program->getPages()[0] : nullptr;
    }
    return drawn;
}

bool UIPDFDrawingView::canScrollTarget() const {
    // Rows are moved only over a target filled with an opaque background; redraw fills the
    // background only in that case. A stale target needs a whole redraw.
    if (!m_drawn.valid || isTargetStale() || !(background.a >= 1.0f)) {
        return false;
    }
    const Drawn now = drawnNow();
    // Any difference other than offset.y (zoom, size, scale, gap, colour, target dimensions,
    // horizontal offset, program or pages) means moved rows would not match a fresh draw.
    if (!now.valid || now.zoom != m_drawn.zoom || now.size != m_drawn.size || now.scale != m_drawn.scale ||
        now.pageGap != m_drawn.pageGap || now.background != m_drawn.background || now.width != m_drawn.width ||
        now.height != m_drawn.height || now.offset.x != m_drawn.offset.x || now.program != m_drawn.program ||
        now.firstPage != m_drawn.firstPage || now.pages != m_drawn.pages) {
        return false;
    }
    // Whole pixels only: the moved rows must be what drawing them afresh would give. No move at all leaves the
    // target as it is.
    const float shift = (now.offset.y - m_drawn.offset.y) * now.scale;
    // Example: an offset.y change of -3.5 at scale 2 gives a shift of -7, which is accepted; at
    // scale 1.5 it gives -5.25, which is refused. A shift as large as the height would leave no
    // rows to keep.
    return std::fabs(shift - std::round(shift)) < 1e-3f && std::fabs(shift) < static_cast<float>(now.height);
}

// The corner radius in pixels, rounded up, plus one; radius 4 at scale 1.5 gives ceil(6)+1 = 7. It
// is capped at half the target width so the two columns never overlap.
int32_t UIPDFDrawingView::sideColumns() const {
    const Orv::SRenderTarget* target = getRenderTarget();
    const int32_t wanted = static_cast<int32_t>(std::ceil(std::max(0.0f, backgroundCornerRadius) * layoutScale())) + 1;
    return target != nullptr ? std::min(wanted, static_cast<int32_t>(target->getWidth()) / 2) : wanted;
}

// Clears each part under a scissor cut to the region. The full-target part comes first, so the
// side columns' transparent clears overwrite it. The caller's scissor is restored afterwards.
void UIPDFDrawingView::paintBackground(const Orv::SRect& region) {
    Orv::SGraphics* const g = graphics();
    const Orv::SRenderTarget* target = getRenderTarget();
    if (g == nullptr || target == nullptr) {
        return;
    }
    const auto width = static_cast<int32_t>(target->getWidth());
    const auto height = static_cast<int32_t>(target->getHeight());
    const int32_t c = sideColumns();
    const Orv::SRect saved = g->getScissor();
    // The region, then the side columns in it emptied: they stay empty top to bottom, whatever rows move. (A clear
    // of a whole target is the cheap kind on a software rasteriser, one of a part costs as much as a fill.)
    const struct {
        Orv::SRect rect;
        Orv::SColorF colour;
    } parts[3] = {{Orv::SRect(0, 0, width, height), background},
                  {Orv::SRect(0, 0, c, height), Orv::SColorF::Transparent},
                  {Orv::SRect(width - c, 0, width, height), Orv::SColorF::Transparent}};
    for (const auto& part : parts) {
        const Orv::SRect clipped(std::max(part.rect.left, region.left), std::max(part.rect.top, region.top),
                                 std::min(part.rect.right, region.right), std::min(part.rect.bottom, region.bottom));
        // A part lying outside the region is skipped.
        if (clipped.right > clipped.left && clipped.bottom > clipped.top) {
            g->setScissor(clipped);
            g->clear(part.colour);
        }
    }
    g->setScissor(saved);
}

// During a tick that may scroll, moving the rows is tried first; if scrollTarget declines, the
// full path below runs.
void UIPDFDrawingView::redraw() {
    if (m_scroll_pending && scrollTarget()) {
        return;
    }
    // onRender reads this flag to fill the target; it is reset afterwards so that renders outside
    // this call do not fill.
    m_fill_background = background.a >= 1.0f;
    UIDrawingView::redraw();
    m_fill_background = false;
    // Records what the target now shows, for the next canScrollTarget.
    m_drawn = drawnNow();
}

bool UIPDFDrawingView::scrollTarget() {
    Orv::SRenderTarget* const target = getRenderTarget();
    Orv::SGraphics* const g = graphics();
    // Checked here too, so any caller gets false with the target untouched.
    if (target == nullptr || g == nullptr || !canScrollTarget()) {
        return false;
    }
    // This is the same product canScrollTarget already found to be within 1e-3 of a whole number.
    // A negative shift means the content moved up, and new rows appear at the bottom. A shift of 0
    // succeeds without touching the target.
    const auto shift = static_cast<int32_t>(std::lround((offset.y - m_drawn.offset.y) * layoutScale()));
    if (shift == 0) {
        return true;
    }
    const unsigned width = target->getWidth();
    const unsigned height = target->getHeight();
    // Kept at the view target's size: created on first use and resized when that size changes. A
    // failed creation falls back to the full redraw.
    if (m_scratch == nullptr) {
        m_scratch = Orv::SRenderer::CreateRenderTarget(width, height);
    } else if (m_scratch->getWidth() != width || m_scratch->getHeight() != height) {
        m_scratch->resize(Orv::SSize(static_cast<int32_t>(width), static_cast<int32_t>(height)));
    }
    if (m_scratch == nullptr) {
        return false;
    }
    const auto w = static_cast<int32_t>(width);
    const auto h = static_cast<int32_t>(height);
    g->begin();
    g->setDpi(layoutScale());
    // A copy inside one target may overlap itself: the rows go through the scratch target.
    g->setRenderTarget(m_scratch);
    g->copyTarget(target, Orv::SRect(0, 0, w, h), 0, 0);
    g->setRenderTarget(target);
    // Example with h 200: a shift of -7 copies rows 7..200 to 0..193 and repaints 193..200; a
    // shift of 7 copies rows 0..193 to 7..200 and repaints 0..7.
    Orv::SRect band;
    if (shift < 0) {
        g->copyTarget(m_scratch, Orv::SRect(0, -shift, w, h), 0, 0);
        band = Orv::SRect(0, h + shift, w, h);
    } else {
        g->copyTarget(m_scratch, Orv::SRect(0, 0, w, h - shift), 0, shift);
        band = Orv::SRect(0, 0, w, shift);
    }
    // The band as a whole redraw paints it; the content's own clipping keeps inside the scissor.
    g->setScissor(band);
    paintBackground(band);
    const float scale = layoutScale();
    // The band's rows are converted to layout units (pixels divided by scale) for the paint.
    setPaintRows(static_cast<float>(band.top) / scale, static_cast<float>(band.bottom) / scale);
    paintInto(g);
    clearPaintRows();
    g->setScissor(Orv::SRect(0, 0, -1, -1));
    g->end();
    g->present();
    // The moved target now stands for the current offset.
    m_drawn = drawnNow();
    return true;
}

void UIPDFDrawingView::onPaint(Orv::SGraphics* painter) {
    Orv::SRenderTarget* const target = getRenderTarget();
    // Plain copies replace pixels: only onto a render target, with nothing between the texels and the pixels.
    const Orv::SEffect& effect = painter != nullptr ? painter->getEffect() : Orv::SEffect();
    const Orv::SEffect plain;
    const float scale = layoutScale();
    const Orv::SVec2 at = getGeometry().getAbsolutePosition();
    // The view's window position in whole pixels; the mask test and the copy's destination use the
    // same values.
    const auto x = static_cast<int32_t>(std::roundf(at.x * scale));
    const auto y = static_cast<int32_t>(std::roundf(at.y * scale));
    // A copy replaces only what a blended draw would give when all of these hold: drawing into a
    // render target, in world space, with no model transform and no colour effect, over an opaque
    // background, with no mask cutting into the copied area between the side columns.
    const bool copyable =
        painter != nullptr && target != nullptr && usesRenderTarget() && painter->getRenderTarget() != nullptr &&
        !painter->getScreenSpace() && painter->getModelMatrix() == Orv::SMatrix4x4::Identity() &&
        effect.m_brightness == plain.m_brightness && effect.m_contrast == plain.m_contrast &&
        effect.m_saturation == plain.m_saturation && effect.m_gamma == plain.m_gamma &&
        effect.m_overlay_color == plain.m_overlay_color && background.a >= 1.0f &&
        (painter->getMaskTexture() == nullptr ||
         masksLeaveWhole(Orv::SRect(x + sideColumns(), y, x + static_cast<int32_t>(target->getWidth()) - sideColumns(),
                                    y + static_cast<int32_t>(target->getHeight()))));
    // A change no tick has drawn yet (one made between the frame's tick and its paint) is drawn now; the tick
    // after finds the target up to date.
    if (painter != nullptr && isDirty()) {
        m_scroll_pending = canScrollTarget();
        redraw();
        m_scroll_pending = false;
    }
    // Without the plain copy, the base class paints the target in its own way.
    if (!copyable) {
        UIDrawingView::onPaint(painter);
        return;
    }
    // UIDrawingView's paint is bypassed here; the target reaches the painter through copyOut
    // instead.
    Orv::SControlWidget::onPaint(painter);
    // A stale target is redrawn whole before it is copied.
    if (isTargetStale()) {
        redraw();
    }
    copyOut(painter, x, y);
}

// Walks every ancestor, and only clipping ones count. A rectangular clip acts as a scissor, which
// cuts the copy the same way. A mask or a rounded clip passes only pixels lying a pixel inside its
// box and outside its corner squares.
bool UIPDFDrawingView::masksLeaveWhole(const Orv::SRect& pixels) const {
    for (const Orv::SWidget* widget = getParent(); widget != nullptr; widget = widget->getParent()) {
        const Orv::SWidget_Style* style = widget->getStyle();
        if (style == nullptr || style->getClip() == Orv::EClipType::NoClip) {
            continue;
        }
        const Orv::SGeometry& geometry = widget->getGeometry();
        // Under any transform, the box's pixel rect no longer describes the mask, so the copy is
        // refused.
        if (!(geometry.getRenderTransformMatrix() == Orv::SGeometry::SharedIdentity())) {
            return false;
        }
        const Orv::SRectCornerF radii = style->getClipRadius();
        // The largest of the four radii is used for every corner.
        const float radius = std::max({std::fabs(radii.top_left), std::fabs(radii.top_right),
                                       std::fabs(radii.bottom_left), std::fabs(radii.bottom_right)});
        if (style->getClip() != Orv::EClipType::Mask && radius == 0.0f) {
            continue; // clipped by the scissor, which holds the copy as well
        }
        // Whole pixels inside the box, a pixel in from its edges (where the shape's anti-aliased rim may fall) ...
        const Orv::SRectF box = geometry.getPixelRect();
        const auto left = static_cast<int32_t>(std::ceil(box.left)) + 1;
        const auto top = static_cast<int32_t>(std::ceil(box.top)) + 1;
        const auto right = static_cast<int32_t>(std::floor(box.right)) - 1;
        const auto bottom = static_cast<int32_t>(std::floor(box.bottom)) - 1;
        if (pixels.left < left || pixels.top < top || pixels.right > right || pixels.bottom > bottom) {
            return false;
        }
        // ... and clear of the rounded corners' squares.
        const auto corner = static_cast<int32_t>(std::ceil(radius * geometry.getLayoutScale()));
        if (corner > 0) {
            const bool nearLeft = pixels.left < left + corner;
            const bool nearRight = pixels.right > right - corner;
            const bool nearTop = pixels.top < top + corner;
            const bool nearBottom = pixels.bottom > bottom - corner;
            if ((nearLeft || nearRight) && (nearTop || nearBottom)) {
                return false;
            }
        }
    }
    return true;
}

// The target must exist, which the copyable check in onPaint ensures. The middle goes to (x + c,
// y) as a plain copy.
void UIPDFDrawingView::copyOut(Orv::SGraphics* painter, int32_t x, int32_t y) {
    Orv::SRenderTarget* const target = getRenderTarget();
    const auto w = static_cast<int32_t>(target->getWidth());
    const auto h = static_cast<int32_t>(target->getHeight());
    const int32_t c = sideColumns();
    // Opaque between the side columns: a copy gives the pixels a blended draw would.
    if (w > 2 * c) {
        painter->copyTarget(target, Orv::SRect(c, 0, w - c, h), x + c, y);
    }
    // The side columns over what lies under the view, as the whole target's draw would put them.
    const Orv::SVec3 savedOffset = painter->getPositionOffset();
    const float savedDpi = painter->getDpi();
    const bool aligned = painter->isAutoPixelAlignment();
    // The side columns are drawn in raw window pixels (no position offset, DPI 1, no auto
    // alignment), so the source rect maps pixel for pixel. The painter's settings are restored
    // afterwards.
    painter->setAutoPixelAlignment(false);
    painter->setPositionOffset(Orv::SVec3(0.0f, 0.0f, 0.0f));
    painter->setDpi(1.0f);
    // Left column at 0, right column at w - c; with c at zero, nothing is drawn.
    for (const int32_t left : {0, w - c}) {
        if (c > 0) {
            painter->drawTexture(
                target, Orv::SVec3(static_cast<float>(x + left), static_cast<float>(y), 0.0f),
                Orv::SVec2(static_cast<float>(c), static_cast<float>(h)), Orv::SColorF::White,
                Orv::SRectF(static_cast<float>(left), 0.0f, static_cast<float>(left + c), static_cast<float>(h)),
                Orv::STextureRenderParams::PixelCopy());
        }
    }
    painter->setAutoPixelAlignment(aligned);
    painter->setDpi(savedDpi);
    painter->setPositionOffset(savedOffset);
}

// Labels are cached per page number and dropped when the scale or font family changes, because
// both affect their layout. A number below 1 only refreshes that cache key.
void UIPDFDrawingView::drawPageLabel(int number) {
    const float scale = layoutScale();
    if (scale != m_label_scale || fontFamily != m_label_family) {
        m_labels.clear();
        m_label_scale = scale;
        m_label_family = fontFamily;
    }
    if (number < 1) {
        return;
    }
    const auto index = static_cast<size_t>(number - 1);
    if (m_labels.size() <= index) {
        // The cache grows to the highest number drawn, and each entry is laid out on first use.
        m_labels.resize(index + 1);
    }
    Label& label = m_labels[index];
    if (label.block == nullptr) {
        // As the canvas's text operation lays out a one-line text of fixed on-screen size.
        label.block = std::make_unique<Orv::STextBlock>();
        Orv::STextBlock::Paragraph* paragraph = Orv::STextBlock::Paragraph::Create();
        Orv::STextBlock::Span* span = Orv::STextBlock::Span::Create(Orv::U8String::Format("第%d张", number));
        span->setColor(Orv::SColorF::White.toColor());
        if (!fontFamily.empty()) {
            span->setFont(fontFamily);
        }
        span->setSize(12);
        paragraph->addNode(span);
        label.block->addParagraph(paragraph);
        label.block->setDpi(scale);
        label.block->setSize(Orv::SSize(0, 0));
        label.block->relayout();
        const Orv::SSize bound = label.block->getBound();
        // Stored in layout units: the bound in pixels divided by the scale.
        label.size = Orv::SVec2(static_cast<float>(bound.width) / scale, static_cast<float>(bound.height) / scale);
    }
    // Its bottom-left corner on the page's top-left corner, on whole pixels.
    Orv::SGraphics* const g = graphics();
    const bool aligned = g->isAutoPixelAlignment();
    g->setAutoPixelAlignment(true);
    // The page's top-left in view coordinates: drawOrigin scaled by zoom, plus offset and the
    // centre offset. The label's height is subtracted so that its bottom sits on that point.
    const Orv::SVec2 anchor = Orv::SVec2(drawOrigin.x * zoom.x, drawOrigin.y * zoom.y) + offset + centerOffset;
    drawTextBlockAt(label.block.get(), Orv::SVec3(anchor.x, anchor.y - label.size.y, 0.0f));
    g->setAutoPixelAlignment(aligned);
}

void UIPDFDrawingView::onRender() {
    if (m_fill_background) {
        // The oversized region is cut to the target's own bounds inside paintBackground.
        paintBackground(Orv::SRect(0, 0, 1 << 30, 1 << 30));
    }
    const Generator_PDFProgram* program = CurrentPdfProgram();
    if (program == nullptr) {
        return;
    }
    const Orv::SVec2 view = getViewSize();
    float y = pageGap;
    int number = 1;
    for (const Generator_PDFProgram::Page* page : program->getPages()) {
        // The page's top-left in content units, centred on x = 0 and rounded to a whole unit.
        // drawPageLabel reads it, and it is reset to zero after the loop.
        drawOrigin = Orv::SVec2(-std::round(page->size.x * 0.5f), y);
        // The page with its label (about 20 pixels above it) wholly above or below the view is skipped.
        const Orv::SVec2 top = mapToView(drawOrigin);
        const Orv::SVec2 bottom = mapToView(drawOrigin + page->size);
        if (bottom.y >= 0.0f && top.y - 24.0f <= view.y) {
            drawPageLabel(number);
            // A page that starts with an opaque background over its whole area (the strip's pages do) has the
            // inside of the white paper cleared once, by that background.
            const auto* background = page->getShapes().empty()
                                         ? nullptr
                                         : dynamic_cast<const GeneratorGraph::Shape_Rect*>(page->getShapes()[0]);
            const bool covered = background != nullptr && background->filled && background->color.a >= 1.0f &&
                                 background->position == Orv::SVec2(0.0f, 0.0f) && background->size == page->size;
            // covered tells the fill that the first shape will paint the whole page opaque.
            fillRectOpaqueFast(Orv::SColorF::White, Orv::SVec3(0.0f, 0.0f, 0.0f), page->size, covered);
            for (const GeneratorGraph::Shape* shape : page->getShapes()) {
                drawShape(*shape, false);
            }
            // Debug shapes are drawn last, on top of the page's own shapes.
            for (const GeneratorGraph::Shape* shape : page->getDebugShapes()) {
                drawShape(*shape, true);
            }
        }
        // y advances for skipped pages too, so later pages keep their places.
        y += pageGap + page->size.y;
        ++number;
    }
    drawOrigin = Orv::SVec2(0.0f, 0.0f);
}

} // namespace Qvk
