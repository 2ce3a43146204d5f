/*
 * Declares the style every widget carries: size, margin, padding, alignment, clamping and fill for
 * layout, and visibility, enabling, clipping, opacity, overlay colour, render transform,
 * perspective, z order and popup for drawing. Each property lives in one protected field that all
 * its accessors share. The component accessors (Margin_Left, Padding_Top, RenderTransform_Scale
 * and the rest) reach single parts of the compound fields m_Margin, m_Padding and
 * m_RenderTransform, so a whole-value getter and its component getters always read the same
 * storage. clone and assignment are the hooks through which SStyle copies a style without knowing
 * its class.
 */
#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/geometry/SRectCornerF.h"
#include "orvcore/geometry/SRectF.h"
#include "orvcore/math/SColorF.h"
#include "orvcore/math/SRotator.h"
#include "orvcore/math/SVec2.h"
#include "orvcore/math/SVec3.h"
#include "orvgui/style/SRenderTransform.h"
#include "orvgui/style/SStyle.h"
#include "orvgui/style/STransitionProperty.h"
#include "orvgui/style/StyleEnums.h"

#include <cstdint>

namespace Orv {

// Layout and visual properties every widget has.
class SWidget_Style : public SStyle {
    ORV_REFLECT_BODY(SWidget_Style);

public:
    // Width and height meaning "not set": the widget is measured instead.
    static constexpr float SizeNotSet = 1.17549435e-38f; // the smallest positive normal float

    SWidget_Style();
    // Copies every member, the owner widget and the property marks included.
    SWidget_Style(const SWidget_Style& other);
    SWidget_Style& operator=(const SWidget_Style& other);
    ~SWidget_Style() override;

    // Per property: the fluent setter (marks the property with `modified`, stores, returns the style),
    // the plain setter (pins the property, ends its transition, stores, invalidates the owner) and the getter.
    SWidget_Style& Margin(SRectF value, bool modified);
    void setMargin(SRectF value);
    SRectF getMargin() const { return m_Margin; }
    SWidget_Style& Padding(SRectF value, bool modified);
    void setPadding(SRectF value);
    SRectF getPadding() const { return m_Padding; }
    SWidget_Style& HAlign(EHAlign value, bool modified);
    void setHAlign(EHAlign value);
    EHAlign getHAlign() const { return m_HAlign; }
    SWidget_Style& VAlign(EVAlign value, bool modified);
    void setVAlign(EVAlign value);
    EVAlign getVAlign() const { return m_VAlign; }
    SWidget_Style& HClamp(EClamp value, bool modified);
    void setHClamp(EClamp value);
    EClamp getHClamp() const { return m_HClamp; }
    SWidget_Style& VClamp(EClamp value, bool modified);
    void setVClamp(EClamp value);
    EClamp getVClamp() const { return m_VClamp; }
    SWidget_Style& Width(float value, bool modified);
    void setWidth(float value);
    // Returns SizeNotSet when no width is set. Because SizeNotSet is positive and not zero, a
    // width of 0 stays a genuine zero width, distinct from "not set".
    float getWidth() const { return m_Width; }
    SWidget_Style& Height(float value, bool modified);
    void setHeight(float value);
    // The same sentinel rule as getWidth applies.
    float getHeight() const { return m_Height; }
    SWidget_Style& DefaultDesiredSize(SVec2 value, bool modified);
    void setDefaultDesiredSize(SVec2 value);
    SVec2 getDefaultDesiredSize() const { return m_DefaultDesiredSize; }
    SWidget_Style& FillRatio(float value, bool modified);
    void setFillRatio(float value);
    float getFillRatio() const { return m_FillRatio; }
    SWidget_Style& Fill(bool value, bool modified);
    void setFill(bool value);
    bool getFill() const { return m_Fill; }
    SWidget_Style& Visibility(EVisibility value, bool modified);
    void setVisibility(EVisibility value);
    EVisibility getVisibility() const { return m_Visibility; }
    SWidget_Style& Enabled(bool value, bool modified);
    void setEnabled(bool value);
    bool getEnabled() const { return m_Enabled; }
    SWidget_Style& Clip(EClipType value, bool modified);
    void setClip(EClipType value);
    EClipType getClip() const { return m_Clip; }
    SWidget_Style& ClipRadius(SRectCornerF value, bool modified);
    void setClipRadius(SRectCornerF value);
    SRectCornerF getClipRadius() const { return m_ClipRadius; }
    SWidget_Style& ClipMargin(SRectF value, bool modified);
    void setClipMargin(SRectF value);
    SRectF getClipMargin() const { return m_ClipMargin; }
    SWidget_Style& CullingTest(bool value, bool modified);
    void setCullingTest(bool value);
    bool getCullingTest() const { return m_CullingTest; }
    SWidget_Style& Opacity(float value, bool modified);
    void setOpacity(float value);
    float getOpacity() const { return m_Opacity; }
    SWidget_Style& OverlayColor(SColorF value, bool modified);
    void setOverlayColor(SColorF value);
    SColorF getOverlayColor() const { return m_OverlayColor; }
    SWidget_Style& RenderTransform(SRenderTransform value, bool modified);
    void setRenderTransform(SRenderTransform value);
    // Returns a copy of the whole transform, while the component getters below read the same field
    // in place.
    SRenderTransform getRenderTransform() const { return m_RenderTransform; }
    SWidget_Style& Perspective(float value, bool modified);
    void setPerspective(float value);
    float getPerspective() const { return m_Perspective; }
    SWidget_Style& PerspectiveOrigin(SVec2 value, bool modified);
    void setPerspectiveOrigin(SVec2 value);
    SVec2 getPerspectiveOrigin() const { return m_PerspectiveOrigin; }
    SWidget_Style& ZOrder(int16_t value, bool modified);
    void setZOrder(int16_t value);
    // A signed 16-bit value, so z orders range from -32768 to 32767.
    int16_t getZOrder() const { return m_ZOrder; }
    SWidget_Style& Popup(bool value, bool modified);
    void setPopup(bool value);
    bool getPopup() const { return m_Popup; }
    SWidget_Style& Margin_Left(float value, bool modified);
    void setMargin_Left(float value);
    // Reads the left side straight from m_Margin, so it always matches getMargin().left.
    float getMargin_Left() const { return m_Margin.left; }
    SWidget_Style& Margin_Top(float value, bool modified);
    void setMargin_Top(float value);
    float getMargin_Top() const { return m_Margin.top; }
    SWidget_Style& Margin_Right(float value, bool modified);
    void setMargin_Right(float value);
    float getMargin_Right() const { return m_Margin.right; }
    SWidget_Style& Margin_Bottom(float value, bool modified);
    void setMargin_Bottom(float value);
    float getMargin_Bottom() const { return m_Margin.bottom; }
    SWidget_Style& Padding_Left(float value, bool modified);
    void setPadding_Left(float value);
    float getPadding_Left() const { return m_Padding.left; }
    SWidget_Style& Padding_Top(float value, bool modified);
    void setPadding_Top(float value);
    float getPadding_Top() const { return m_Padding.top; }
    SWidget_Style& Padding_Right(float value, bool modified);
    void setPadding_Right(float value);
    float getPadding_Right() const { return m_Padding.right; }
    SWidget_Style& Padding_Bottom(float value, bool modified);
    void setPadding_Bottom(float value);
    float getPadding_Bottom() const { return m_Padding.bottom; }
    SWidget_Style& RenderTransform_Translation(const SVec3& value, bool modified);
    void setRenderTransform_Translation(const SVec3& value);
    // Returns a reference into m_RenderTransform rather than a copy. It stays valid only while
    // this style lives, and it shows later writes to the translation.
    const SVec3& getRenderTransform_Translation() const { return m_RenderTransform.m_translation; }
    SWidget_Style& RenderTransform_Rotation(const SRotator& value, bool modified);
    void setRenderTransform_Rotation(const SRotator& value);
    const SRotator& getRenderTransform_Rotation() const { return m_RenderTransform.m_rotation; }
    SWidget_Style& RenderTransform_Scale(const SVec3& value, bool modified);
    void setRenderTransform_Scale(const SVec3& value);
    const SVec3& getRenderTransform_Scale() const { return m_RenderTransform.m_scale; }
    SWidget_Style& RenderTransform_Pivot(const SVec3& value, bool modified);
    void setRenderTransform_Pivot(const SVec3& value);
    const SVec3& getRenderTransform_Pivot() const { return m_RenderTransform.m_pivot; }
    // The transition list (kept by SStyle): raises the list's modified flag instead of a mark;
    // stops nothing and invalidates nothing.
    SWidget_Style& Transition(const SArray<STransitionProperty>& list, bool modified);
    void setTransition(const SArray<STransitionProperty>& list);

protected:
    // Overrides SStyle's copy hooks. Other style classes, such as SWindow_Style, override them
    // too, so a copy keeps its most-derived class and every field.
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;

private:
    void Visibility_SetFunc(EVisibility value);

protected:
    // Holds SizeNotSet as well as real widths, so code reading it must test for the sentinel
    // before using it as a size.
    float m_Width;
    float m_Height;
    SRectF m_Padding;
    SVec2 m_DefaultDesiredSize;
    // Its left, top, right and bottom members are what the Margin_ component getters read, and
    // m_Padding is read the same way by the Padding_ getters.
    SRectF m_Margin;
    EHAlign m_HAlign;
    EVAlign m_VAlign;
    EClamp m_HClamp;
    EClamp m_VClamp;
    float m_Opacity;
    SColorF m_OverlayColor;
    float m_Perspective;
    SVec2 m_PerspectiveOrigin;
    bool m_Fill;
    float m_FillRatio;
    bool m_Enabled;
    bool m_CullingTest;
    EClipType m_Clip;
    SRectCornerF m_ClipRadius;
    SRectF m_ClipMargin;
    int16_t m_ZOrder;
    bool m_Popup;
    // Can hold ChildrenOnly, HitTestInvisible and HitTestInvisibleSelf. These have no reflected
    // item or style word, so only code, not a style sheet, can put them here.
    EVisibility m_Visibility;
    // Its translation, rotation, scale and pivot are the members m_translation, m_rotation,
    // m_scale and m_pivot, which the RenderTransform_ getters reach directly.
    SRenderTransform m_RenderTransform;
};

} // namespace Orv
