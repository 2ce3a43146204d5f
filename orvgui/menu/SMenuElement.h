#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/math/SColorF.h"
#include "orvcore/reflect/SDynamicObject.h"
#include "orvcore/reflect/SReflectBody.h"
#include "orvcore/string/U8String.h"
#include "orvgui/style/StyleEnums.h"

#include "orvgui/widget/SDelegate.h"

namespace Orv {

class SSvgImage;

// One entry of a menu: a button row or a dividing line, with a submenu of further entries when it has
// children. A plain value: copies copy the whole subtree and the click callback. The menu window
// (SMenuWindow) shows it; the reflected fields let readers fill it by name. User-interface thread only.
class SMenuElement : public SDynamicObject {
    ORV_REFLECT_BODY(SMenuElement);

public:
    using ClickCallback = SDelegate<void(SMenuElement*)>;

    // A Button with empty texts; elements made by class name or by a reflected reader start here.
    SMenuElement();
    SMenuElement(EMenuElementType type, const U8String& name, const SArray<SMenuElement>& children);
    SMenuElement(const SMenuElement& other);
    SMenuElement& operator=(const SMenuElement& other);
    ~SMenuElement() override;

    // Fluent builders: each sets one member and returns the element.
    SMenuElement& Append(const SMenuElement& element); // appends a copy
    SMenuElement& Badge(bool value);
    SMenuElement& Bind_Click(const ClickCallback& callback);
    SMenuElement& Class(const U8String& names); // class names separated by blanks
    SMenuElement& Description(const U8String& text);
    SMenuElement& Disable(bool value);
    SMenuElement& ID(const U8String& id);
    SMenuElement& Icon(SSvgImage* icon); // not owned
    SMenuElement& IconColor(const SColorF& color);
    SMenuElement& Name(const U8String& name);
    SMenuElement& NextLevelWidth(float width); // layout units

    // True when this element or any element below it has its badge set.
    bool hasBadge() const;
    // The class names, split at blanks.
    SArray<U8String> getClassesName() const;

    EMenuElementType m_Type = EMenuElementType::Button;
    U8String m_Name;
    U8String m_ID;
    U8String m_ClassName;
    U8String m_Description;
    SSvgImage* m_SvgIcon = nullptr; // not owned
    SColorF m_IconColor;            // the chart's "Icon" entry when made
    bool m_Disable = false;
    bool m_Badge = false;
    float m_NextLevelWidth = 0.0f; // width of the submenu, layout units
    SArray<SMenuElement> m_Children;
    ClickCallback m_OnClick;
};

} // namespace Orv
