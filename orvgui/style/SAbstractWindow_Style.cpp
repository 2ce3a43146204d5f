/*
 * Defines the window style: which system buttons and frame a window shows, its shadow, file drop,
 * resizing, background, topmost, auto size and size limits. Each property has a fluent setter that
 * marks and stores, and a plain setter that pins the mark and ends the property's transition
 * before storing. Most plain setters then ask for layout and paint. Shadow, frame and the two size
 * limits instead call a per-property _SetFunc hook before the store and invalidate nothing here,
 * and the show-animation switch passes no dirty bits.
 */
#include "orvgui/style/SAbstractWindow_Style.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/StyleDefaults.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SAbstractWindow_Style, SControlWidget_Style);
// Eight properties can be read by style-sheet name; background colour, topmost, auto size and the
// size limits are set in code only.
ORV_REFLECT_FIELDS(SAbstractWindow_Style) {
    ORV_FIELD(m_Shadow, 0, "", "shadow");
    ORV_FIELD(m_Frame, 0, "", "frame");
    ORV_FIELD(m_DisableOSWindowShowAnim, 0, "", "disable-os-window-show-anim");
    ORV_FIELD(m_AllowMinimize, 0, "", "minimize-button");
    ORV_FIELD(m_AllowMaximize, 0, "", "maximize-button");
    ORV_FIELD(m_AllowClose, 0, "", "close-button");
    ORV_FIELD(m_AllowFileDrop, 0, "", "allow-file-drop");
    ORV_FIELD(m_Resizable, 0, "", "resizable");
}

// Background takes the chart's window colour; the minimum size starts at 150 by 35 and the maximum
// at 0 by 0.
SAbstractWindow_Style::SAbstractWindow_Style()
    : m_DisableOSWindowShowAnim(false), m_AllowMinimize(true), m_AllowMaximize(true), m_AllowClose(true),
      m_AllowFileDrop(false), m_Resizable(true), m_Frame(EWindowFrameType::Classic),
      m_Shadow(EWindowShadowType::Classic), m_BackgroundColor(ChartRef(&SColorChart::m_WindowBackground)),
      m_Topmost(false), m_AutoSize(false), m_MinWindowSize(SVec2(150.0f, 35.0f)), m_MaxWindowSize(SVec2(0.0f, 0.0f)) {}

SAbstractWindow_Style::SAbstractWindow_Style(const SAbstractWindow_Style& other) = default;

SAbstractWindow_Style& SAbstractWindow_Style::operator=(const SAbstractWindow_Style& other) = default;

SAbstractWindow_Style::~SAbstractWindow_Style() = default;

// A heap copy of this exact class, marks and owner included, for copying through an SStyle
// pointer.
SStyle* SAbstractWindow_Style::clone() const {
    return new SAbstractWindow_Style(*this);
}

// A source of another class fails the assert in debug builds and is ignored otherwise; assigning a
// style to itself is skipped.
void SAbstractWindow_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SAbstractWindow_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

// Stores the shadow without the hook that setShadow calls, so nothing beyond the member and its
// mark changes here.
SAbstractWindow_Style& SAbstractWindow_Style::Shadow(EWindowShadowType value, bool modified) {
    makePropertyModified("m_Shadow", modified, false, false);
    m_Shadow = value;
    return *this;
}

// The hook runs while m_Shadow still holds the old value, so it sees old and new together; moving
// the store above it would hand the hook the new value twice.
void SAbstractWindow_Style::setShadow(EWindowShadowType value) {
    makePropertyModified("m_Shadow", true, true, false);
    stopPropertyEasing("m_Shadow", false);
    Shadow_SetFunc(value);
    m_Shadow = value;
}

SAbstractWindow_Style& SAbstractWindow_Style::Frame(EWindowFrameType value, bool modified) {
    makePropertyModified("m_Frame", modified, false, false);
    m_Frame = value;
    return *this;
}

// Same order as setShadow: the hook sees the old m_Frame, and no invalidate follows here.
void SAbstractWindow_Style::setFrame(EWindowFrameType value) {
    makePropertyModified("m_Frame", true, true, false);
    stopPropertyEasing("m_Frame", false);
    Frame_SetFunc(value);
    m_Frame = value;
}

SAbstractWindow_Style& SAbstractWindow_Style::DisableOSWindowShowAnim(bool value, bool modified) {
    makePropertyModified("m_DisableOSWindowShowAnim", modified, false, false);
    m_DisableOSWindowShowAnim = value;
    return *this;
}

// EInvalidFlag::None carries no dirty bit, so this switch asks for no update pass.
void SAbstractWindow_Style::setDisableOSWindowShowAnim(bool value) {
    makePropertyModified("m_DisableOSWindowShowAnim", true, true, false);
    stopPropertyEasing("m_DisableOSWindowShowAnim", false);
    m_DisableOSWindowShowAnim = value;
    invalidate(EInvalidFlag::None);
}

SAbstractWindow_Style& SAbstractWindow_Style::AllowMinimize(bool value, bool modified) {
    makePropertyModified("m_AllowMinimize", modified, false, false);
    m_AllowMinimize = value;
    return *this;
}

// Each of the three button switches asks for layout and paint.
void SAbstractWindow_Style::setAllowMinimize(bool value) {
    makePropertyModified("m_AllowMinimize", true, true, false);
    stopPropertyEasing("m_AllowMinimize", false);
    m_AllowMinimize = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SAbstractWindow_Style& SAbstractWindow_Style::AllowMaximize(bool value, bool modified) {
    makePropertyModified("m_AllowMaximize", modified, false, false);
    m_AllowMaximize = value;
    return *this;
}

void SAbstractWindow_Style::setAllowMaximize(bool value) {
    makePropertyModified("m_AllowMaximize", true, true, false);
    stopPropertyEasing("m_AllowMaximize", false);
    m_AllowMaximize = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SAbstractWindow_Style& SAbstractWindow_Style::AllowClose(bool value, bool modified) {
    makePropertyModified("m_AllowClose", modified, false, false);
    m_AllowClose = value;
    return *this;
}

void SAbstractWindow_Style::setAllowClose(bool value) {
    makePropertyModified("m_AllowClose", true, true, false);
    stopPropertyEasing("m_AllowClose", false);
    m_AllowClose = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SAbstractWindow_Style& SAbstractWindow_Style::AllowFileDrop(bool value, bool modified) {
    makePropertyModified("m_AllowFileDrop", modified, false, false);
    m_AllowFileDrop = value;
    return *this;
}

// Same order as the button switches: mark, stop the transition, store, then invalidate layout and
// paint.
void SAbstractWindow_Style::setAllowFileDrop(bool value) {
    makePropertyModified("m_AllowFileDrop", true, true, false);
    stopPropertyEasing("m_AllowFileDrop", false);
    m_AllowFileDrop = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SAbstractWindow_Style& SAbstractWindow_Style::Resizable(bool value, bool modified) {
    makePropertyModified("m_Resizable", modified, false, false);
    m_Resizable = value;
    return *this;
}

void SAbstractWindow_Style::setResizable(bool value) {
    makePropertyModified("m_Resizable", true, true, false);
    stopPropertyEasing("m_Resizable", false);
    m_Resizable = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SAbstractWindow_Style& SAbstractWindow_Style::BackgroundColor(SColorF value, bool modified) {
    makePropertyModified("m_BackgroundColor", modified, false, false);
    m_BackgroundColor = value;
    return *this;
}

// Unlike the text-edit colours, the background colour asks for layout as well as paint.
void SAbstractWindow_Style::setBackgroundColor(SColorF value) {
    makePropertyModified("m_BackgroundColor", true, true, false);
    stopPropertyEasing("m_BackgroundColor", false);
    m_BackgroundColor = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SAbstractWindow_Style& SAbstractWindow_Style::Topmost(bool value, bool modified) {
    makePropertyModified("m_Topmost", modified, false, false);
    m_Topmost = value;
    return *this;
}

void SAbstractWindow_Style::setTopmost(bool value) {
    makePropertyModified("m_Topmost", true, true, false);
    stopPropertyEasing("m_Topmost", false);
    m_Topmost = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SAbstractWindow_Style& SAbstractWindow_Style::AutoSize(bool value, bool modified) {
    makePropertyModified("m_AutoSize", modified, false, false);
    m_AutoSize = value;
    return *this;
}

// Auto size also asks for layout and paint after the store.
void SAbstractWindow_Style::setAutoSize(bool value) {
    makePropertyModified("m_AutoSize", true, true, false);
    stopPropertyEasing("m_AutoSize", false);
    m_AutoSize = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SAbstractWindow_Style& SAbstractWindow_Style::MinWindowSize(SVec2 value, bool modified) {
    makePropertyModified("m_MinWindowSize", modified, false, false);
    m_MinWindowSize = value;
    return *this;
}

// Like shadow and frame, the minimum size goes through a hook that still sees the old
// m_MinWindowSize, and nothing is invalidated here.
void SAbstractWindow_Style::setMinWindowSize(SVec2 value) {
    makePropertyModified("m_MinWindowSize", true, true, false);
    stopPropertyEasing("m_MinWindowSize", false);
    MinWindowSize_SetFunc(value);
    m_MinWindowSize = value;
}

SAbstractWindow_Style& SAbstractWindow_Style::MaxWindowSize(SVec2 value, bool modified) {
    makePropertyModified("m_MaxWindowSize", modified, false, false);
    m_MaxWindowSize = value;
    return *this;
}

// The maximum works the same way: the hook gets the new value while m_MaxWindowSize still holds
// the previous one.
void SAbstractWindow_Style::setMaxWindowSize(SVec2 value) {
    makePropertyModified("m_MaxWindowSize", true, true, false);
    stopPropertyEasing("m_MaxWindowSize", false);
    MaxWindowSize_SetFunc(value);
    m_MaxWindowSize = value;
}

} // namespace Orv
