#pragma once

#include "orvcore/math/SColorF.h"
#include "orvcore/math/SVec2.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/style/StyleEnums.h"

#include <cstdint>

namespace Orv {

// Style of windows: frame, shadow, window buttons and size limits. The members marked "not reflected"
// have accessors only: style sheets and the XML builder cannot reach them.
class SAbstractWindow_Style : public SControlWidget_Style {
    ORV_REFLECT_BODY(SAbstractWindow_Style);

public:
    SAbstractWindow_Style();
    // Copies every member, the owner widget and the property marks included.
    SAbstractWindow_Style(const SAbstractWindow_Style& other);
    SAbstractWindow_Style& operator=(const SAbstractWindow_Style& other);
    ~SAbstractWindow_Style() override;

    // Per property: the fluent setter (marks the property with `modified`, stores, returns the style),
    // the plain setter (pins the property, ends its transition, stores, invalidates the owner) and the getter.
    SAbstractWindow_Style& Shadow(EWindowShadowType value, bool modified);
    void setShadow(EWindowShadowType value);
    EWindowShadowType getShadow() const { return m_Shadow; }
    SAbstractWindow_Style& Frame(EWindowFrameType value, bool modified);
    void setFrame(EWindowFrameType value);
    EWindowFrameType getFrame() const { return m_Frame; }
    SAbstractWindow_Style& DisableOSWindowShowAnim(bool value, bool modified);
    void setDisableOSWindowShowAnim(bool value);
    bool getDisableOSWindowShowAnim() const { return m_DisableOSWindowShowAnim; }
    SAbstractWindow_Style& AllowMinimize(bool value, bool modified);
    void setAllowMinimize(bool value);
    bool getAllowMinimize() const { return m_AllowMinimize; }
    SAbstractWindow_Style& AllowMaximize(bool value, bool modified);
    void setAllowMaximize(bool value);
    bool getAllowMaximize() const { return m_AllowMaximize; }
    SAbstractWindow_Style& AllowClose(bool value, bool modified);
    void setAllowClose(bool value);
    bool getAllowClose() const { return m_AllowClose; }
    SAbstractWindow_Style& AllowFileDrop(bool value, bool modified);
    void setAllowFileDrop(bool value);
    bool getAllowFileDrop() const { return m_AllowFileDrop; }
    SAbstractWindow_Style& Resizable(bool value, bool modified);
    void setResizable(bool value);
    bool getResizable() const { return m_Resizable; }
    SAbstractWindow_Style& BackgroundColor(SColorF value, bool modified);
    void setBackgroundColor(SColorF value);
    SColorF getBackgroundColor() const { return m_BackgroundColor; }
    SAbstractWindow_Style& Topmost(bool value, bool modified);
    void setTopmost(bool value);
    bool getTopmost() const { return m_Topmost; }
    SAbstractWindow_Style& AutoSize(bool value, bool modified);
    void setAutoSize(bool value);
    bool getAutoSize() const { return m_AutoSize; }
    SAbstractWindow_Style& MinWindowSize(SVec2 value, bool modified);
    void setMinWindowSize(SVec2 value);
    SVec2 getMinWindowSize() const { return m_MinWindowSize; }
    SAbstractWindow_Style& MaxWindowSize(SVec2 value, bool modified);
    void setMaxWindowSize(SVec2 value);
    SVec2 getMaxWindowSize() const { return m_MaxWindowSize; }

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;

private:
    // The setters that bring the owner window's native window in line; defined with the window
    // (controls/SAbstractWindow.cpp).
    void Shadow_SetFunc(EWindowShadowType value);
    void Frame_SetFunc(EWindowFrameType value);
    void MinWindowSize_SetFunc(SVec2 value);
    void MaxWindowSize_SetFunc(SVec2 value);

protected:
    bool m_DisableOSWindowShowAnim;
    bool m_AllowMinimize;
    bool m_AllowMaximize;
    bool m_AllowClose;
    bool m_AllowFileDrop;
    bool m_Resizable;
    EWindowFrameType m_Frame;
    EWindowShadowType m_Shadow;
    SColorF m_BackgroundColor; // not reflected
    bool m_Topmost;            // not reflected
    bool m_AutoSize;           // not reflected
    SVec2 m_MinWindowSize;     // not reflected
    SVec2 m_MaxWindowSize;     // not reflected
};

} // namespace Orv
