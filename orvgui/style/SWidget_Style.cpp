/*
 * Implements the widget style that the wrapping box style derives from. It registers layout and
 * visual fields under their style-sheet names, sets their defaults, and gives each field a fluent
 * and a plain setter, plus setters for single margin and padding sides, single render-transform
 * parts and the transition list. Fluent setters only record the mark and store; plain setters pin
 * the field, end a running transition on that path, store the value and invalidate the owner.
 * Visibility goes through Visibility_SetFunc, which can also invalidate the widget tree, and the
 * transition list keeps its own modified flag instead of a property mark.
 */
#include "orvgui/style/SWidget_Style.h"

#include "orvcore/reflect/SReflect.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SWidget_Style, SStyle);
ORV_REFLECT_FIELDS(SWidget_Style) {
    // Each entry gives the member, a 0, a category (layout or visual) and the style-sheet name; a
    // comma-separated string, as for the alignments and clamps, lists a long and a short name for
    // one field.
    ORV_FIELD(m_Margin, 0, "layout", "margin");
    ORV_FIELD(m_Padding, 0, "layout", "padding");
    ORV_FIELD(m_HAlign, 0, "layout", "horizontal-aligh,h-align");
    ORV_FIELD(m_VAlign, 0, "layout", "vertical-aligh,v-align");
    ORV_FIELD(m_HClamp, 0, "layout", "horizontal-clamp,h-clamp");
    ORV_FIELD(m_VClamp, 0, "layout", "vertical-clamp,v-clamp");
    ORV_FIELD(m_Width, 0, "layout", "width");
    ORV_FIELD(m_Height, 0, "layout", "height");
    ORV_FIELD(m_DefaultDesiredSize, 0, "layout", "default-desired-size");
    ORV_FIELD(m_FillRatio, 0, "layout", "fill-ratio");
    ORV_FIELD(m_Fill, 0, "layout", "fill");
    // Visibility, enable and the clip settings count as visual fields here, yet their plain
    // setters still request layout as well as paint.
    ORV_FIELD(m_Visibility, 0, "visual", "visibility");
    ORV_FIELD(m_Enabled, 0, "visual", "enable");
    ORV_FIELD(m_Clip, 0, "visual", "clip");
    ORV_FIELD(m_ClipRadius, 0, "visual", "clip-radius");
    ORV_FIELD(m_ClipMargin, 0, "visual", "clip-margin");
    ORV_FIELD(m_CullingTest, 0, "visual", "culling-test");
    ORV_FIELD(m_Opacity, 0, "visual", "opacity");
    ORV_FIELD(m_OverlayColor, 0, "visual", "overlay-color");
    ORV_FIELD(m_RenderTransform, 0, "visual", "transform");
    ORV_FIELD(m_Perspective, 0, "visual", "perspective");
    ORV_FIELD(m_PerspectiveOrigin, 0, "visual", "perspective-origin");
    ORV_FIELD(m_ZOrder, 0, "visual", "z-order");
    ORV_FIELD(m_Popup, 0, "visual", "popup");
}

// Width and Height start at SizeNotSet, so passing SizeNotSet to their setters later restores the
// unset state. The desired size starts at 32 by 32 and the perspective origin at (0.5, 0.5);
// margins, padding, clip margin and clip radius start at zero.
SWidget_Style::SWidget_Style()
    : m_Width(SizeNotSet), m_Height(SizeNotSet), m_Padding(SRectF(0.0f)), m_DefaultDesiredSize(SVec2(32.0f, 32.0f)),
      m_Margin(SRectF(0.0f)), m_HAlign(EHAlign::Fill), m_VAlign(EVAlign::Fill), m_HClamp(EClamp::PositionAndSize),
      m_VClamp(EClamp::PositionAndSize), m_Opacity(1.0f), m_OverlayColor(SColorF::White), m_Perspective(0.0f),
      m_PerspectiveOrigin(SVec2(0.5f, 0.5f)), m_Fill(false), m_FillRatio(1.0f), m_Enabled(true), m_CullingTest(true),
      m_Clip(EClipType::NoClip), m_ClipRadius(SRectCornerF(0.0f)), m_ClipMargin(SRectF(0.0f)), m_ZOrder(0),
      m_Popup(false), m_Visibility(EVisibility::Visible), m_RenderTransform(SRenderTransform()) {}

SWidget_Style::SWidget_Style(const SWidget_Style& other) = default;

SWidget_Style& SWidget_Style::operator=(const SWidget_Style& other) = default;

SWidget_Style::~SWidget_Style() = default;

// Allocates a full copy with new; SWarpBox_Style overrides this in the same way, so a clone keeps
// the class it was made from.
SStyle* SWidget_Style::clone() const {
    return new SWidget_Style(*this);
}

// Self-assignment and a null or mismatched source are no-ops in release builds, while the assert
// reports a mismatch in debug builds.
void SWidget_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SWidget_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

// Fluent setter: `modified` decides the mark, the third flag stays false, and nothing is
// invalidated, so a chain of these while constructing, as in STextEdit_Style, requests no redraw.
SWidget_Style& SWidget_Style::Margin(SRectF value, bool modified) {
    makePropertyModified("m_Margin", modified, false, false);
    m_Margin = value;
    return *this;
}

void SWidget_Style::setMargin(SRectF value) {
    // Plain setter: the mark is always set with the third flag true, any transition on m_Margin
    // ends before the store, and the owner is then invalidated.
    makePropertyModified("m_Margin", true, true, false);
    stopPropertyEasing("m_Margin", false);
    m_Margin = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::Padding(SRectF value, bool modified) {
    makePropertyModified("m_Padding", modified, false, false);
    m_Padding = value;
    return *this;
}

void SWidget_Style::setPadding(SRectF value) {
    makePropertyModified("m_Padding", true, true, false);
    stopPropertyEasing("m_Padding", false);
    m_Padding = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::HAlign(EHAlign value, bool modified) {
    makePropertyModified("m_HAlign", modified, false, false);
    m_HAlign = value;
    return *this;
}

// Like every plain setter except those for opacity, overlay colour, perspective and perspective
// origin, this one requests both layout and paint.
void SWidget_Style::setHAlign(EHAlign value) {
    makePropertyModified("m_HAlign", true, true, false);
    stopPropertyEasing("m_HAlign", false);
    m_HAlign = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::VAlign(EVAlign value, bool modified) {
    makePropertyModified("m_VAlign", modified, false, false);
    m_VAlign = value;
    return *this;
}

void SWidget_Style::setVAlign(EVAlign value) {
    makePropertyModified("m_VAlign", true, true, false);
    stopPropertyEasing("m_VAlign", false);
    m_VAlign = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::HClamp(EClamp value, bool modified) {
    makePropertyModified("m_HClamp", modified, false, false);
    m_HClamp = value;
    return *this;
}

void SWidget_Style::setHClamp(EClamp value) {
    makePropertyModified("m_HClamp", true, true, false);
    stopPropertyEasing("m_HClamp", false);
    m_HClamp = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::VClamp(EClamp value, bool modified) {
    makePropertyModified("m_VClamp", modified, false, false);
    m_VClamp = value;
    return *this;
}

void SWidget_Style::setVClamp(EClamp value) {
    makePropertyModified("m_VClamp", true, true, false);
    stopPropertyEasing("m_VClamp", false);
    m_VClamp = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::Width(float value, bool modified) {
    makePropertyModified("m_Width", modified, false, false);
    m_Width = value;
    return *this;
}

// Storing SizeNotSet here returns the width to the unset state it had after construction.
void SWidget_Style::setWidth(float value) {
    makePropertyModified("m_Width", true, true, false);
    stopPropertyEasing("m_Width", false);
    m_Width = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::Height(float value, bool modified) {
    makePropertyModified("m_Height", modified, false, false);
    m_Height = value;
    return *this;
}

void SWidget_Style::setHeight(float value) {
    makePropertyModified("m_Height", true, true, false);
    stopPropertyEasing("m_Height", false);
    m_Height = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::DefaultDesiredSize(SVec2 value, bool modified) {
    makePropertyModified("m_DefaultDesiredSize", modified, false, false);
    m_DefaultDesiredSize = value;
    return *this;
}

void SWidget_Style::setDefaultDesiredSize(SVec2 value) {
    makePropertyModified("m_DefaultDesiredSize", true, true, false);
    stopPropertyEasing("m_DefaultDesiredSize", false);
    m_DefaultDesiredSize = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::FillRatio(float value, bool modified) {
    makePropertyModified("m_FillRatio", modified, false, false);
    m_FillRatio = value;
    return *this;
}

// The ratio is stored as given, with no range check here; it starts at 1.
void SWidget_Style::setFillRatio(float value) {
    makePropertyModified("m_FillRatio", true, true, false);
    stopPropertyEasing("m_FillRatio", false);
    m_FillRatio = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::Fill(bool value, bool modified) {
    makePropertyModified("m_Fill", modified, false, false);
    m_Fill = value;
    return *this;
}

void SWidget_Style::setFill(bool value) {
    makePropertyModified("m_Fill", true, true, false);
    stopPropertyEasing("m_Fill", false);
    m_Fill = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

// Stores directly and, like the other fluent setters, invalidates nothing, even when entering or
// leaving Collapsed.
SWidget_Style& SWidget_Style::Visibility(EVisibility value, bool modified) {
    makePropertyModified("m_Visibility", modified, false, false);
    m_Visibility = value;
    return *this;
}

// Instead of the direct store and fixed flags of the other plain setters, Visibility_SetFunc
// stores the value and picks the flags from the old and new values.
void SWidget_Style::setVisibility(EVisibility value) {
    makePropertyModified("m_Visibility", true, true, false);
    stopPropertyEasing("m_Visibility", false);
    Visibility_SetFunc(value);
}

// Enabled starts true and is reflected under the name enable; its plain setter requests layout and
// paint like the layout fields.
SWidget_Style& SWidget_Style::Enabled(bool value, bool modified) {
    makePropertyModified("m_Enabled", modified, false, false);
    m_Enabled = value;
    return *this;
}

void SWidget_Style::setEnabled(bool value) {
    makePropertyModified("m_Enabled", true, true, false);
    stopPropertyEasing("m_Enabled", false);
    m_Enabled = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

// ClipRadius and ClipMargin are stored whatever m_Clip holds; with the default NoClip they sit at
// zero.
SWidget_Style& SWidget_Style::Clip(EClipType value, bool modified) {
    makePropertyModified("m_Clip", modified, false, false);
    m_Clip = value;
    return *this;
}

void SWidget_Style::setClip(EClipType value) {
    makePropertyModified("m_Clip", true, true, false);
    stopPropertyEasing("m_Clip", false);
    m_Clip = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::ClipRadius(SRectCornerF value, bool modified) {
    makePropertyModified("m_ClipRadius", modified, false, false);
    m_ClipRadius = value;
    return *this;
}

void SWidget_Style::setClipRadius(SRectCornerF value) {
    makePropertyModified("m_ClipRadius", true, true, false);
    stopPropertyEasing("m_ClipRadius", false);
    m_ClipRadius = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::ClipMargin(SRectF value, bool modified) {
    makePropertyModified("m_ClipMargin", modified, false, false);
    m_ClipMargin = value;
    return *this;
}

void SWidget_Style::setClipMargin(SRectF value) {
    makePropertyModified("m_ClipMargin", true, true, false);
    stopPropertyEasing("m_ClipMargin", false);
    m_ClipMargin = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::CullingTest(bool value, bool modified) {
    makePropertyModified("m_CullingTest", modified, false, false);
    m_CullingTest = value;
    return *this;
}

void SWidget_Style::setCullingTest(bool value) {
    makePropertyModified("m_CullingTest", true, true, false);
    stopPropertyEasing("m_CullingTest", false);
    m_CullingTest = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::Opacity(float value, bool modified) {
    makePropertyModified("m_Opacity", modified, false, false);
    m_Opacity = value;
    return *this;
}

// Requests paint alone, with no layout pass; the value is stored unclamped and starts at 1.
void SWidget_Style::setOpacity(float value) {
    makePropertyModified("m_Opacity", true, true, false);
    stopPropertyEasing("m_Opacity", false);
    m_Opacity = value;
    invalidate(EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::OverlayColor(SColorF value, bool modified) {
    makePropertyModified("m_OverlayColor", modified, false, false);
    m_OverlayColor = value;
    return *this;
}

// Paint only, as for opacity; the overlay starts white.
void SWidget_Style::setOverlayColor(SColorF value) {
    makePropertyModified("m_OverlayColor", true, true, false);
    stopPropertyEasing("m_OverlayColor", false);
    m_OverlayColor = value;
    invalidate(EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::RenderTransform(SRenderTransform value, bool modified) {
    makePropertyModified("m_RenderTransform", modified, false, false);
    m_RenderTransform = value;
    return *this;
}

void SWidget_Style::setRenderTransform(SRenderTransform value) {
    makePropertyModified("m_RenderTransform", true, true, false);
    stopPropertyEasing("m_RenderTransform", false);
    m_RenderTransform = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::Perspective(float value, bool modified) {
    makePropertyModified("m_Perspective", modified, false, false);
    m_Perspective = value;
    return *this;
}

// Paint only; perspective starts at 0.
void SWidget_Style::setPerspective(float value) {
    makePropertyModified("m_Perspective", true, true, false);
    stopPropertyEasing("m_Perspective", false);
    m_Perspective = value;
    invalidate(EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::PerspectiveOrigin(SVec2 value, bool modified) {
    makePropertyModified("m_PerspectiveOrigin", modified, false, false);
    m_PerspectiveOrigin = value;
    return *this;
}

// Paint only; the origin starts at (0.5, 0.5).
void SWidget_Style::setPerspectiveOrigin(SVec2 value) {
    makePropertyModified("m_PerspectiveOrigin", true, true, false);
    stopPropertyEasing("m_PerspectiveOrigin", false);
    m_PerspectiveOrigin = value;
    invalidate(EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::ZOrder(int16_t value, bool modified) {
    makePropertyModified("m_ZOrder", modified, false, false);
    m_ZOrder = value;
    return *this;
}

// int16_t limits the order to -32768 through 32767, so a wider argument is narrowed by the
// conversion at the call.
void SWidget_Style::setZOrder(int16_t value) {
    makePropertyModified("m_ZOrder", true, true, false);
    stopPropertyEasing("m_ZOrder", false);
    m_ZOrder = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::Popup(bool value, bool modified) {
    makePropertyModified("m_Popup", modified, false, false);
    m_Popup = value;
    return *this;
}

// Popup starts false; a change requests layout and paint but never the Tree flag that a collapse
// through Visibility_SetFunc adds.
void SWidget_Style::setPopup(bool value) {
    makePropertyModified("m_Popup", true, true, false);
    stopPropertyEasing("m_Popup", false);
    m_Popup = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

// The new value is stored before the comparison, so an unchanged value returns with the field
// written and nothing invalidated. Example: Visible to Collapsed gives Tree, Layout and Paint,
// while a switch between two values other than Collapsed gives Layout and Paint only.
void SWidget_Style::Visibility_SetFunc(EVisibility value) {
    const EVisibility old = m_Visibility;
    m_Visibility = value;
    if (old == value) {
        return;
    }
    // Entering or leaving Collapsed changes the widget list too.
    const bool collapsing = old == EVisibility::Collapsed || value == EVisibility::Collapsed;
    invalidate(collapsing ? (EInvalidFlag::Tree | EInvalidFlag::Layout | EInvalidFlag::Paint)
                          : (EInvalidFlag::Layout | EInvalidFlag::Paint));
}

// Sub-field setters pass a dotted path, and both makePropertyModified and stopPropertyEasing get
// true as their last flag, unlike the whole-field setters; the path names only the left side.
SWidget_Style& SWidget_Style::Margin_Left(float value, bool modified) {
    makePropertyModified("m_Margin.left", modified, false, true);
    m_Margin.left = value;
    return *this;
}

// Writes only the left side, so top, right and bottom keep their values.
void SWidget_Style::setMargin_Left(float value) {
    makePropertyModified("m_Margin.left", true, true, true);
    stopPropertyEasing("m_Margin.left", true);
    m_Margin.left = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::Margin_Top(float value, bool modified) {
    makePropertyModified("m_Margin.top", modified, false, true);
    m_Margin.top = value;
    return *this;
}

void SWidget_Style::setMargin_Top(float value) {
    makePropertyModified("m_Margin.top", true, true, true);
    stopPropertyEasing("m_Margin.top", true);
    m_Margin.top = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::Margin_Right(float value, bool modified) {
    makePropertyModified("m_Margin.right", modified, false, true);
    m_Margin.right = value;
    return *this;
}

void SWidget_Style::setMargin_Right(float value) {
    makePropertyModified("m_Margin.right", true, true, true);
    stopPropertyEasing("m_Margin.right", true);
    m_Margin.right = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::Margin_Bottom(float value, bool modified) {
    makePropertyModified("m_Margin.bottom", modified, false, true);
    m_Margin.bottom = value;
    return *this;
}

void SWidget_Style::setMargin_Bottom(float value) {
    makePropertyModified("m_Margin.bottom", true, true, true);
    stopPropertyEasing("m_Margin.bottom", true);
    m_Margin.bottom = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

// Padding sides follow the margin pattern, each side passing its own dotted path and writing only
// that member of m_Padding.
SWidget_Style& SWidget_Style::Padding_Left(float value, bool modified) {
    makePropertyModified("m_Padding.left", modified, false, true);
    m_Padding.left = value;
    return *this;
}

void SWidget_Style::setPadding_Left(float value) {
    makePropertyModified("m_Padding.left", true, true, true);
    stopPropertyEasing("m_Padding.left", true);
    m_Padding.left = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::Padding_Top(float value, bool modified) {
    makePropertyModified("m_Padding.top", modified, false, true);
    m_Padding.top = value;
    return *this;
}

void SWidget_Style::setPadding_Top(float value) {
    makePropertyModified("m_Padding.top", true, true, true);
    stopPropertyEasing("m_Padding.top", true);
    m_Padding.top = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::Padding_Right(float value, bool modified) {
    makePropertyModified("m_Padding.right", modified, false, true);
    m_Padding.right = value;
    return *this;
}

void SWidget_Style::setPadding_Right(float value) {
    makePropertyModified("m_Padding.right", true, true, true);
    stopPropertyEasing("m_Padding.right", true);
    m_Padding.right = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::Padding_Bottom(float value, bool modified) {
    makePropertyModified("m_Padding.bottom", modified, false, true);
    m_Padding.bottom = value;
    return *this;
}

void SWidget_Style::setPadding_Bottom(float value) {
    makePropertyModified("m_Padding.bottom", true, true, true);
    stopPropertyEasing("m_Padding.bottom", true);
    m_Padding.bottom = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

// Render-transform parts take const references and dotted paths to members of SRenderTransform, so
// translation, rotation, scale and pivot can each be set without replacing the others.
SWidget_Style& SWidget_Style::RenderTransform_Translation(const SVec3& value, bool modified) {
    makePropertyModified("m_RenderTransform.m_translation", modified, false, true);
    m_RenderTransform.m_translation = value;
    return *this;
}

void SWidget_Style::setRenderTransform_Translation(const SVec3& value) {
    makePropertyModified("m_RenderTransform.m_translation", true, true, true);
    stopPropertyEasing("m_RenderTransform.m_translation", true);
    m_RenderTransform.m_translation = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::RenderTransform_Rotation(const SRotator& value, bool modified) {
    makePropertyModified("m_RenderTransform.m_rotation", modified, false, true);
    m_RenderTransform.m_rotation = value;
    return *this;
}

void SWidget_Style::setRenderTransform_Rotation(const SRotator& value) {
    makePropertyModified("m_RenderTransform.m_rotation", true, true, true);
    stopPropertyEasing("m_RenderTransform.m_rotation", true);
    m_RenderTransform.m_rotation = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::RenderTransform_Scale(const SVec3& value, bool modified) {
    makePropertyModified("m_RenderTransform.m_scale", modified, false, true);
    m_RenderTransform.m_scale = value;
    return *this;
}

// Scale, like the other transform parts, requests layout as well as paint.
void SWidget_Style::setRenderTransform_Scale(const SVec3& value) {
    makePropertyModified("m_RenderTransform.m_scale", true, true, true);
    stopPropertyEasing("m_RenderTransform.m_scale", true);
    m_RenderTransform.m_scale = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWidget_Style& SWidget_Style::RenderTransform_Pivot(const SVec3& value, bool modified) {
    makePropertyModified("m_RenderTransform.m_pivot", modified, false, true);
    m_RenderTransform.m_pivot = value;
    return *this;
}

void SWidget_Style::setRenderTransform_Pivot(const SVec3& value) {
    makePropertyModified("m_RenderTransform.m_pivot", true, true, true);
    stopPropertyEasing("m_RenderTransform.m_pivot", true);
    m_RenderTransform.m_pivot = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

// The transition list has no property mark: `modified` true sets m_TransitionModified, while false
// leaves the flag as it was instead of clearing it. Either way the list is replaced by one built
// from the given entries, and nothing is invalidated.
SWidget_Style& SWidget_Style::Transition(const SArray<STransitionProperty>& list, bool modified) {
    if (modified) {
        m_TransitionModified = true;
    }
    m_Transition = STransitions(list);
    return *this;
}

// Always sets the flag and replaces the list, and unlike the other plain setters calls neither
// stopPropertyEasing nor invalidate.
void SWidget_Style::setTransition(const SArray<STransitionProperty>& list) {
    m_TransitionModified = true;
    m_Transition = STransitions(list);
}

} // namespace Orv
