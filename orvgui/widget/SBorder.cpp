/*
 * Paints the panel widget and works out its padding. newConstructArgs and MakeConstructArgs start
 * from a default SBorder_Style. onComputePadding adds the border widths to the style's padding, so
 * SBox's measuring and arranging keep children inside the border. onPaint draws in order: the
 * background image or the plain or rounded fill, then the border. LayoutBackgroundImage is the
 * pure calculation behind the image: draw size, alignment offset, source rectangle and sampler
 * settings.
 */
#include "orvgui/widget/SBorder.h"

#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "orvapp/image/SImage.h"
#include "orvapp/renderer/STexture.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SColorChart.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SBorder, SControlWidget);
ORV_REFLECT_FIELDS(SBorder) {}

SBorder::ConstructArgs::ConstructArgs() {
    style = SStyleAdaper(new SBorder_Style());
}

SBorder::SBorder() = default;

SBorder::ConstructArgs SBorder::MakeConstructArgs() {
    return ConstructArgs();
}

SBorder::~SBorder() = default;

SBorder_Style* SBorder::getStyle() const {
    return dynamic_cast<SBorder_Style*>(getStyleRaw());
}

SBorder_Style* SBorder::getState(const U8String& name) {
    return dynamic_cast<SBorder_Style*>(getStateRaw(name));
}

SStyle* SBorder::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SBorder_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    // The assert only checks in debug builds; makeOwnStyle builds the widget's own SBorder_Style
    // from source.
    return makeOwnStyle<SBorder_Style>(source);
}

SAbstractConstructArgs* SBorder::newConstructArgs() {
    auto* args = new ConstructArgs();
    // The construct hook runs before the arguments are returned, so callers get arguments that are
    // already filled in.
    args->construct();
    return args;
}

SRectF SBorder::onComputePadding() {
    const SBorder_Style* style = getStyle();
    if (style == nullptr) {
        // With no SBorder_Style, the padding falls back to the plain box's rule.
        return SBox::onComputePadding();
    }
    const SRectF padding = style->getPadding();
    if (style->getPaddingSize() == EPaddingSize::NoBorder) {
        return padding;
    }
    const SRectF border = style->getBorder();
    // For example, a padding of 4 on each side with border widths (2, 1, 2, 1) gives (6, 5, 6, 5).
    return SRectF(padding.left + border.left, padding.top + border.top, padding.right + border.right,
                  padding.bottom + border.bottom);
}

namespace {

using Sampler = STextureRenderParams::Sampler;

// One axis of the draw size before the aspect corrections: the area for Fill, Contain and Cover, the
// texture's own length for Auto, else the given pixels.
float AxisLength(int32_t value, float area, float texture) {
    switch (value) {
    case SBackgroundSize::Fill:
    case SBackgroundSize::Contain:
    case SBackgroundSize::Cover:
        return area;
    case SBackgroundSize::Auto:
        return texture;
    default:
        return static_cast<float>(value);
    }
}

// Only the two address modes are written. Box keeps whatever modes the sampler already had,
// because Box images are drawn as nine slices and not through these modes.
void AddressModes(EBackgroundRepeat repeat, Sampler& sampler) {
    int32_t x = sampler.m_x_address_mode;
    int32_t y = sampler.m_y_address_mode;
    switch (repeat) {
    case EBackgroundRepeat::NoRepeat:
        x = y = Sampler::ClampColor;
        break;
    case EBackgroundRepeat::Repeat:
        x = y = Sampler::Repeat;
        break;
    case EBackgroundRepeat::RepeatX:
        x = Sampler::Repeat;
        y = Sampler::ClampColor;
        break;
    case EBackgroundRepeat::RepeatY:
        x = Sampler::ClampColor;
        y = Sampler::Repeat;
        break;
    case EBackgroundRepeat::Mirror:
        x = y = Sampler::Mirror;
        break;
    case EBackgroundRepeat::MirrorX:
        x = Sampler::Mirror;
        y = Sampler::ClampColor;
        break;
    case EBackgroundRepeat::MirrorY:
        x = Sampler::ClampColor;
        y = Sampler::Mirror;
        break;
    case EBackgroundRepeat::Box:
        break;
    }
    sampler.m_x_address_mode = x;
    sampler.m_y_address_mode = y;
}

// Any one rounded corner is enough for the rounded fill and outline paths.
bool IsCurved(const SRectCornerF& r) {
    return r.top_left != 0.0f || r.top_right != 0.0f || r.bottom_left != 0.0f || r.bottom_right != 0.0f;
}

} // namespace

SBorder::BackgroundImageLayout SBorder::LayoutBackgroundImage(const SBorder_Style& style, SVec2 inner, SVec2 texture,
                                                              SVec2 bitmap, const SColorF& background) {
    BackgroundImageLayout layout;
    const SBackgroundSize size = style.getBackgroundSize();
    const float iw = texture.x;
    const float ih = texture.y;
    // Each axis starts from AxisLength; the branches below then correct one axis from the other to
    // keep the texture's aspect.
    float w = AxisLength(size.width, inner.x, iw);
    float h = AxisLength(size.height, inner.y, ih);
    if (iw > 0.0f && ih > 0.0f) {
        if (size.width >= 1 && size.height == SBackgroundSize::Auto) {
            // A pixel width with an Auto height scales the height: a 40x20 texture at width 80
            // gives a height of 20 / 40 * 80 = 40.
            h = ih / iw * w;
        } else if (size.width == SBackgroundSize::Auto && size.height >= 1) {
            w = iw / ih * h;
        } else if ((size.width == SBackgroundSize::Cover && size.height == SBackgroundSize::Cover) ||
                   (size.width == SBackgroundSize::Contain && size.height == SBackgroundSize::Contain)) {
            // Fit the height first; Cover then grows to the width when that is wider, Contain shrinks to
            // it when the image would overflow it.
            w = iw / ih * inner.y;
            h = inner.y;
            const bool cover = size.width == SBackgroundSize::Cover;
            // For example, with an inner area of 200x100 and a 50x50 texture, fitting the height
            // gives 100x100. Cover sees 200 > 100 and switches to 200x200. Contain keeps 100x100,
            // because 100 is not wider than 200.
            if (cover ? inner.x > w : w > inner.x) {
                w = inner.x;
                h = ih / iw * inner.x;
            }
        }
    }
    layout.drawSize = SVec2(w, h);

    // The offset starts at (0, 0), so Left, Top and every other alignment leave the copy at the
    // top-left corner.
    switch (style.getBackgroundHAlign()) {
    case EHAlign::Right:
        layout.offset.x = inner.x - w;
        break;
    case EHAlign::Center:
        layout.offset.x = inner.x * 0.5f - w * 0.5f;
        break;
    default:
        break;
    }
    switch (style.getBackgroundVAlign()) {
    case EVAlign::Bottom:
        layout.offset.y = inner.y - h;
        break;
    case EVAlign::Center:
        layout.offset.y = inner.y * 0.5f - h * 0.5f;
        break;
    default:
        break;
    }

    // A zero draw size (a size of 0 pixels) or an empty area leaves the source undefined: nothing is drawn.
    if (!(w > 0.0f && h > 0.0f && inner.x > 0.0f && inner.y > 0.0f && iw > 0.0f && ih > 0.0f && bitmap.x > 0.0f &&
          bitmap.y > 0.0f)) {
        return layout;
    }
    layout.visible = true;
    // The source covers the part of the texture that fills the inner area at the draw size. With
    // an inner area of 200x100, a draw size of 200x200 and a 50x50 texture, this is (0, 0, 50,
    // 25).
    layout.source = SRectF(0.0f, 0.0f, iw * inner.x / w, ih * inner.y / h);
    // The alignment offset becomes a texture-coordinate shift. In the example above, centred
    // vertically, offset.y is 50 - 100 = -50, and with a 50-pixel bitmap the shift is -(25 / 50) *
    // (-50 / 100) = 0.25. Sampling then starts a quarter of the way down, showing the middle of
    // the image.
    layout.params.m_uv_offset = SVec2(-(layout.source.right / bitmap.x) * (layout.offset.x / inner.x),
                                      -(layout.source.bottom / bitmap.y) * (layout.offset.y / inner.y));
    layout.params.m_sampler.m_clamp_color = background;
    layout.params.m_sampler.m_filter = Sampler::Linear;
    AddressModes(style.getBackgroundRepeat(), layout.params.m_sampler);
    return layout;
}

void SBorder::onPaint(SGraphics* graphics) {
    const SBorder_Style* style = getStyle();
    if (graphics == nullptr || style == nullptr) {
        return;
    }
    const SColorF background = SColorChart::DeRef(style->getBackgroundColor());
    const SColorF borderColor = SColorChart::DeRef(style->getBorderColor());
    const SRectF border = style->getBorder();
    const SRectCornerF radius = style->getBorderRadius();
    const bool curved = IsCurved(radius);
    const SVec2 size = getGeometry().getSize();
    const SVec2 inner(size.x - border.left - border.right, size.y - border.top - border.bottom);

    if (SImage* image = style->getBackgroundImage()) {
        // An image replaces the background fill; the colour only shows through the clamp colour.
        if (STexture* texture = image->getTexture()) {
            const BackgroundImageLayout layout = LayoutBackgroundImage(
                *style, inner, SVec2(static_cast<float>(texture->getWidth()), static_cast<float>(texture->getHeight())),
                SVec2(static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight())), background);
            // With the tint flag set, the resolved background colour tints the image; otherwise it
            // is drawn untinted with white.
            const SColorF tint = style->getBackgroundImageTint() ? background : SColorF::White;
            if (style->getBackgroundRepeat() == EBackgroundRepeat::Box) {
                if (layout.visible) {
                    // Box spreads the texture over the whole widget as nine slices, with the
                    // border widths as the slice insets, instead of drawing it into the inner
                    // area.
                    graphics->drawTexture9Slice(texture, SVec3(0.0f, 0.0f, 0.0f), size, tint, border, layout.source);
                }
            } else if (layout.visible) {
                graphics->drawTexture(texture, SVec3(border.left, border.top, 0.0f), inner, tint, layout.source,
                                      layout.params);
            }
        }
    } else if (background.a != 0.0f) {
        if (!curved) {
            graphics->fillRect(SBrush(background), SVec3(border.left, border.top, 0.0f), inner);
        } else {
            // Under an opaque border the fill reaches half-way under the stroke, so that no seam shows
            // between the rounded fill and the outline.
            const float l = border.left;
            SVec3 position(border.left, border.top, 0.0f);
            SVec2 fillSize = inner;
            // Only a fully opaque border gets the overlap. The left width is used on all sides:
            // with l = 2 the fill starts at (border.left - 1, border.top - 1), is 2 larger on each
            // axis, and the radii shrink by 2.
            if (borderColor.a == 1.0f) {
                position = SVec3(position.x - l / 2.0f, position.y - l / 2.0f, 0.0f);
                fillSize = fillSize + SVec2(l, l);
            }
            graphics->fillRoundRect(SBrush(background), position, fillSize, radius - SRectCornerF(l));
        }
    }

    // Sides of 0.1 or less count as absent.
    const bool noSides = border.top <= 0.1f && border.right <= 0.1f && border.bottom <= 0.1f;
    // Nothing is stroked when there are no sides, or when only the left side is present and its
    // colour is fully transparent.
    if (noSides && (border.left <= 0.1f || borderColor.a == 0.0f)) {
        return;
    }
    // For example, a 10-wide widget with left and right widths of 6 each has no inner area left,
    // so it is filled with the border colour (rounded when curved).
    if (border.left + border.right > size.x || border.top + border.bottom > size.y) {
        // Sides wider than the widget: the border colour covers all of it.
        if (curved) {
            graphics->fillRoundRect(SBrush(borderColor), SVec3(0.0f, 0.0f, 0.0f), size, radius);
        } else {
            graphics->fillRect(SBrush(borderColor), SVec3(0.0f, 0.0f, 0.0f), size);
        }
        return;
    }
    // The border widths are passed with each draw call below. Inside alignment keeps the outline
    // within the widget's own rectangle.
    const SPen pen(borderColor, 1.0f, EStrokeAlign::Inside, ECapStyle::Flat);
    if (curved) {
        graphics->drawRoundRect(pen, SVec3(0.0f, 0.0f, 0.0f), size, radius, border);
    } else {
        graphics->drawRect(pen, SVec3(0.0f, 0.0f, 0.0f), size, border);
    }
}

} // namespace Orv
