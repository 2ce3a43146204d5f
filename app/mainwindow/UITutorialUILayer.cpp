/*
 * Paints the current tutorial step's frames and captions. onTick invalidates the paint on every
 * tick so the frames can move. onPaint draws a rounded aqua frame around each highlighted widget,
 * set outside it by FrameInset of the step's elapsed time. It then lays out each caption into a
 * new text block and places it relative to its target widget (kind 1) or to the layer over a dark
 * plate (kind 0). Automatic pixel alignment is turned off for the paint and restored at the end.
 */
#include "app/mainwindow/UITutorialUILayer.h"

#include "app/mainwindow/TutorialTargets.h"
#include "app/services/Tutorial.h"
#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "orvapp/richtext/STextBlock.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/stylesheet/SEasing.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UITutorialUILayer, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UITutorialUILayer) {}

namespace {

constexpr uint16_t CaptionFontSize = 15;
constexpr float PlateMargin = 10.0f; // units around a kind-0 caption's text

// A caption's text laid out at the layer's scale.
std::unique_ptr<Orv::STextBlock> LayOut(const Orv::U8String& text, float scale) {
    // A new block is built for each caption on every paint and freed when the caller's unique_ptr
    // goes out of scope; nothing is cached between frames.
    auto block = std::make_unique<Orv::STextBlock>();
    Orv::STextBlock::Paragraph* paragraph = Orv::STextBlock::Paragraph::Create();
    paragraph->setAlign(Orv::ETextAlign::Center);
    Orv::STextBlock::Span* span = Orv::STextBlock::Span::Create(text);
    span->setSize(CaptionFontSize);
    span->setColor(Orv::SColor(255, 255, 255));
    paragraph->addNode(span);
    block->addParagraph(paragraph);
    // The block is laid out with the layout scale as its dpi, so its bound comes back scaled and
    // SizeOf divides by the same scale.
    block->setDpi(scale);
    block->setSize(Orv::SSize(0, 0)); // no limit: one line per paragraph
    block->relayout();
    return block;
}

// The block's size in units.
Orv::SVec2 SizeOf(const Orv::STextBlock& block, float scale) {
    const Orv::SSize bound = block.getBound();
    // For example, a bound of 300×40 at scale 2 gives 150×20 units.
    return Orv::SVec2(static_cast<float>(bound.width), static_cast<float>(bound.height)) / Orv::SVec2(scale);
}

} // namespace

UITutorialUILayer::UITutorialUILayer() = default;

UITutorialUILayer::~UITutorialUILayer() = default;

UITutorialUILayer::ConstructArgs UITutorialUILayer::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UITutorialUILayer::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

float UITutorialUILayer::FrameInset(float seconds) {
    // EaseOutQuint of an input past 1 leaves [0,1], and the clamp holds it at 1. At 0 s the inset
    // is trunc(100) - 0 = 100. From 1 s onwards it is trunc(4) - 2·sin(2t), which swings between 2
    // and 6. trunc moves the closing part in whole units.
    const float eased = std::clamp(Orv::SEasing::EaseOutQuint(seconds), 0.0f, 1.0f);
    return std::trunc(100.0f - 96.0f * eased) - 2.0f * std::sin(2.0f * seconds);
}

void UITutorialUILayer::onTick(float seconds) {
    Orv::SControlWidget::onTick(seconds);
    invalidate(Orv::EInvalidFlag::Paint); // the frames move every frame
}

void UITutorialUILayer::onPaint(Orv::SGraphics* graphics) {
    Orv::SControlWidget::onPaint(graphics);
    Tutorial::Step* step = GTutorial != nullptr ? GTutorial->getCurrentStep() : nullptr;
    if (step == nullptr) {
        return;
    }
    // The caller's setting is saved here and restored at the end. The early return above comes
    // before it is changed, so any later early return must restore it too.
    const bool aligned = graphics->isAutoPixelAlignment();
    graphics->setAutoPixelAlignment(false);

    const float inset = FrameInset(step->elapsedTime);
    const Orv::SPen framePen(Orv::SColorF(0.0f, 1.0f, 1.0f, 1.0f), 1.0f, Orv::EStrokeAlign::Center,
                             Orv::ECapStyle::Flat);
    for (const Orv::U8String& id : step->highlightedWidgets) {
        if (const Orv::SWidget* widget = TutorialTargets::Find(*this, id)) {
            const Orv::SRectF rect = TutorialTargets::RectIn(*this, *widget);
            // The frame grows by the inset on every side: the origin moves by -inset and the size
            // by 2·inset.
            graphics->drawRoundRect(framePen, Orv::SVec3(rect.left - inset, rect.top - inset, 0.0f),
                                    Orv::SVec2(rect.right + 2.0f * inset, rect.bottom + 2.0f * inset),
                                    Orv::SRectCornerF(4.0f), Orv::SRectF(2.0f));
        }
    }

    // A zero or negative layout scale falls back to 1, so SizeOf never divides by zero.
    const float scale = getGeometry().getLayoutScale() > 0.0f ? getGeometry().getLayoutScale() : 1.0f;
    const Orv::SVec2 layerSize = getGeometry().getSize();
    for (const Tutorial::Caption& caption : step->captions) {
        // Kind 1 is placed relative to a target widget; captions of kinds other than 0 and 1 draw
        // nothing.
        if (caption.kind == 1) {
            const Orv::SWidget* target = TutorialTargets::Find(*this, caption.target);
            // Captions whose target widget isn't found are skipped for this frame.
            if (target == nullptr) {
                continue;
            }
            const Orv::SRectF rect = TutorialTargets::RectIn(*this, *target);
            // The anchor is a fraction of the target's rect. For example, a rect at (100,50) with
            // size 80×20 and anchor (0.5,1) gives the point (140,70).
            const Orv::SVec2 point =
                Orv::SVec2(rect.left, rect.top) + Orv::SVec2(rect.right, rect.bottom) * caption.anchor;
            std::unique_ptr<Orv::STextBlock> block = LayOut(caption.text, scale);
            // The pivot picks which point of the text sits on the anchor point. Continuing the
            // example, a 60×16 text with pivot (0.5,0) is drawn at (110,70), top centre on the
            // point.
            const Orv::SVec2 at = point - SizeOf(*block, scale) * caption.pivot;
            graphics->drawTextBlock(block.get(), Orv::SVec3(at.x, at.y, 0.0f), false);
        } else if (caption.kind == 0) {
            std::unique_ptr<Orv::STextBlock> block = LayOut(caption.text, scale);
            const Orv::SVec2 size = SizeOf(*block, scale);
            // Here the anchor is a fraction of the layer's size. For example, a 1000×600 layer,
            // anchor (0.5,0.9), a 200×20 text and pivot (0.5,1) give (400,520).
            const Orv::SVec2 at = layerSize * caption.anchor - size * caption.pivot;
            // The plate extends PlateMargin beyond the text on every side, and its corner radius
            // equals that margin.
            graphics->fillRoundRect(Orv::SBrush(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.5f)),
                                    Orv::SVec3(at.x - PlateMargin, at.y - PlateMargin, 0.0f),
                                    size + Orv::SVec2(2.0f * PlateMargin), Orv::SRectCornerF(PlateMargin));
            graphics->drawTextBlock(block.get(), Orv::SVec3(at.x, at.y, 0.0f), false);
        }
    }
    graphics->setAutoPixelAlignment(aligned);
}

} // namespace Qvk
