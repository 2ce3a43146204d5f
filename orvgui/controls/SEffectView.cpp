#include "orvgui/controls/SEffectView.h"

#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SEffectView_Style.h"
#include "orvgui/widget/SGuiContext.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Orv {

ORV_REFLECT_CLASS(SEffectView, SBox);
ORV_REFLECT_FIELDS(SEffectView) {}

SEffectView::ConstructArgs::ConstructArgs() {
    style = SStyleAdaper(new SEffectView_Style());
}

SEffectView::SEffectView() = default;

SEffectView::ConstructArgs SEffectView::MakeConstructArgs() {
    return ConstructArgs();
}

SEffectView::~SEffectView() = default;

SEffectView_Style* SEffectView::getStyle() const {
    return dynamic_cast<SEffectView_Style*>(getStyleRaw());
}

SEffectView_Style* SEffectView::getState(const U8String& name) {
    return dynamic_cast<SEffectView_Style*>(getStateRaw(name));
}

SStyle* SEffectView::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SEffectView_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SEffectView_Style>(source);
}

SAbstractConstructArgs* SEffectView::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void SEffectView::onConstruct(SAbstractConstructArgs* args) {
    SBox::onConstruct(args);
}

SEffectView::BlurParams SEffectView::ComputeBlur(float blur, float opacity) {
    BlurParams params;
    const float d = blur * opacity;
    // NaN fails both tests and lands on 0, as a missing blur should.
    params.strength = d > 1.0f ? 1.0f : (d > 0.0f ? d : 0.0f);
    params.radius = static_cast<int>(params.strength * 64.0f);
    // Strong blurs work on a copy scaled down by up to 14.5, weak ones (below 0.1) at full size.
    params.downscale = std::max(params.strength - 0.1f, 0.0f) * 15.0f + 1.0f;
    params.sigma = params.strength * 30.0f;
    return params;
}

float SEffectView::getPaintOverhang() const {
    const SEffectView_Style* style = getStyle();
    return style != nullptr && style->getBlur() > 0.0f ? -1.0f : 0.0f;
}

float SEffectView::getBackdropReach() const {
    // The passes sample the radius around each pixel of the window's target (opacity only weakens the blur),
    // and the linear filter of the scaled copies one pixel more on either side.
    const SEffectView_Style* style = getStyle();
    return style != nullptr ? static_cast<float>(ComputeBlur(style->getBlur(), 1.0f).radius) + 2.0f : -1.0f;
}

void SEffectView::onPaint(SGraphics* graphics) {
    const SEffectView_Style* style = getStyle();
    if (graphics == nullptr || style == nullptr) {
        return;
    }
    const SGeometry& geometry = getGeometry();
    const SVec2 size = geometry.getSize();
    // A rotated or scaled view does not cover its pixel rectangle: it only gets its colour.
    const bool transformed = !(geometry.getRenderTransformMatrix() == SMatrix4x4::Identity());
    if (!transformed) {
        const BlurParams blur = ComputeBlur(style->getBlur(), getEffectiveColor().a);
        SRenderTarget* target = graphics->getRenderTarget();
        if (blur.strength > 0.0f && target != nullptr) {
            const SRectF pixels = geometry.getPixelRect();
            const SRectF region(std::max(pixels.left, 0.0f), std::max(pixels.top, 0.0f),
                                std::min(pixels.right, static_cast<float>(target->getWidth())),
                                std::min(pixels.bottom, static_cast<float>(target->getHeight())));
            if (region.right > region.left && region.bottom > region.top) {
                paintBlur(graphics, blur, region);
            }
        }
    }
    const SColorF background = SColorChart::DeRef(style->getBackgroundColor());
    if (background.a != 0.0f) {
        graphics->fillRect(SBrush(background), SVec3(0.0f, 0.0f, 0.0f), size);
    }
}

void SEffectView::paintBlur(SGraphics* graphics, const BlurParams& blur, const SRectF& region) {
    SAppWindow* native = graphics->getRootWindow();
    auto* context = native != nullptr ? dynamic_cast<SGuiContext*>(native->getMessageHandler()) : nullptr;
    SRenderTarget* window = graphics->getRenderTarget();
    SRenderTarget* a = context != nullptr ? context->getRenderTarget("EFFECT_A") : nullptr;
    SRenderTarget* b = context != nullptr ? context->getRenderTarget("EFFECT_B") : nullptr;
    if (a == nullptr || b == nullptr || window == nullptr) {
        return;
    }

    const float w = region.right - region.left;
    const float h = region.bottom - region.top;
    const auto r = static_cast<float>(blur.radius);
    const float s = blur.downscale;
    // The scaled-down copy in whole pixels, never below 2 x 2 so that tiny views still have texels to blur.
    const float smallW = std::max(std::round(w / s), 2.0f);
    const float smallH = std::max(std::round(h / s), 2.0f);
    const float tallH = std::max(h + 2.0f * r, 2.0f);

    const float savedDpi = graphics->getDpi();
    const SRect savedScissor = graphics->getScissor();
    // A frame that redraws part of the window limits every scissor to that part in the window's pixels; the
    // scratch targets are laid out otherwise, so the limit holds only for the draw back into the window.
    const SRect savedLimit = graphics->getScissorLimit();
    graphics->setScissorLimit(SRect(0, 0, -1, -1));
    STexture* savedMask = graphics->getMaskTexture();
    const SEffect savedEffect = graphics->getEffect();
    const SVec3 savedOffset = graphics->getPositionOffset();
    const SMatrix4x4 savedModel = graphics->getModelMatrix();
    const SMatrix4x4 savedProjection = graphics->getProjectionMatrix();

    // Pixel-exact blits: one unit per pixel, nothing clipped, no mask, no tint.
    graphics->setDpi(1.0f);
    graphics->setScissor(SRect(0, 0, -1, -1));
    graphics->setPositionOffset(SVec3(0.0f, 0.0f, 0.0f));
    graphics->setMaskTexture(nullptr);
    graphics->setEffect(SEffect());
    graphics->setModelMatrix(SMatrix4x4::Identity());
    // Draws go to `target` with one unit per pixel of it, whatever projection the tree above uses.
    const auto drawInto = [graphics](SRenderTarget* target) {
        graphics->setRenderTarget(target);
        graphics->setProjectionMatrix(
            SMatrix4x4::OrthographicOffCenterLH(0.0f, 0.0f, static_cast<float>(target->getWidth()),
                                                -static_cast<float>(target->getHeight()), 0.0f, 65536.0f));
    };

    STextureRenderParams params;
    params.m_post_processing.m_blur_enable = true;
    params.m_post_processing.m_blur_radius = blur.radius;
    params.m_post_processing.m_blur_sigma = blur.sigma;

    // Horizontal pass: the region with r rows more above and below (the vertical pass needs them), squeezed
    // horizontally, centred in A.
    const float left = std::floor((static_cast<float>(a->getWidth()) - smallW) * 0.5f);
    const float top = std::floor((static_cast<float>(a->getHeight()) - tallH) * 0.5f);
    // Only where the passes read (and a texel more each side for the filter): a clear of a target of the window's
    // size is most of a small view's cost on a software rasteriser.
    const auto clearAround = [graphics](const SColorF& colour, float l, float t, float r2, float b2) {
        graphics->setScissor(SRect(static_cast<int32_t>(std::floor(l)) - 2, static_cast<int32_t>(std::floor(t)) - 2,
                                   static_cast<int32_t>(std::ceil(r2)) + 2, static_cast<int32_t>(std::ceil(b2)) + 2));
        graphics->clear(colour);
        graphics->setScissor(SRect(0, 0, -1, -1));
    };
    drawInto(a);
    clearAround(SColorF::White, left, top, left + smallW, top + tallH);
    params.m_post_processing.m_blur_dir = 0;
    graphics->drawTexture(window, SRectF(left, top, left + smallW, top + tallH), SColorF::White,
                          SRectF(region.left, region.top - r, region.right, region.bottom + r), params);

    // Vertical pass: the part of A that corresponds to the region, squeezed vertically into B's corner.
    drawInto(b);
    clearAround(SColorF::Transparent, 0.0f, 0.0f, smallW, smallH);
    params.m_post_processing.m_blur_dir = 1;
    const float middleTop = top + r;
    graphics->drawTexture(a, SRectF(0.0f, 0.0f, smallW, smallH), SColorF::White,
                          SRectF(left, std::round(middleTop), left + smallW, std::round(middleTop + h)), params);

    // Back over the region, stretched; the half-texel inset keeps the filter off B's empty rest.
    graphics->setScissorLimit(savedLimit);
    graphics->setScissor(savedScissor);
    graphics->setMaskTexture(savedMask);
    drawInto(window);
    graphics->drawTexture(b, SRectF(region.left, region.top, region.right, region.bottom), SColorF::White,
                          SRectF(0.5f, 0.5f, smallW - 0.5f, smallH - 0.5f), STextureRenderParams());

    graphics->setEffect(savedEffect);
    graphics->setDpi(savedDpi);
    graphics->setPositionOffset(savedOffset);
    graphics->setModelMatrix(savedModel);
    graphics->setProjectionMatrix(savedProjection);
}

} // namespace Orv
