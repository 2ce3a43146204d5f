/*
 * Builds and inspects menu entries. The reflected fields let a reader fill an element by name, and
 * each fluent setter stores one member and returns the element so calls chain. hasBadge searches
 * the subtree depth first, and getClassesName splits m_ClassName into names. Children are held by
 * value in m_Children, so a whole submenu moves with its parent.
 */
#include "orvgui/menu/SMenuElement.h"

#include "orvcore/log/SConsole.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/StyleDefaults.h"

#include <string>
#include <vector>

namespace Orv {

ORV_REFLECT_CLASS(SMenuElement, SDynamicObject);
// The three compound names also pass a dashed spelling as the fifth argument; the single-word
// names pass none.
ORV_REFLECT_FIELDS(SMenuElement) {
    field(&SMenuElement::m_Type, "type");
    field(&SMenuElement::m_Name, "name");
    field(&SMenuElement::m_ID, "id");
    field(&SMenuElement::m_ClassName, "class_name", 0, nullptr, "class-name");
    field(&SMenuElement::m_Description, "description");
    field(&SMenuElement::m_SvgIcon, "svg_icon", 0, nullptr, "svg-icon");
    field(&SMenuElement::m_IconColor, "icon_color", 0, nullptr, "icon-color");
    field(&SMenuElement::m_Disable, "disable");
    field(&SMenuElement::m_Children, "children");
}

// m_IconColor starts from the chart's Icon entry, the one member the header's in-class defaults
// leave unset.
SMenuElement::SMenuElement() : m_IconColor(ChartRef(&SColorChart::m_Icon)) {}

SMenuElement::SMenuElement(EMenuElementType type, const U8String& name, const SArray<SMenuElement>& children)
    : m_Type(type), m_Name(name), m_IconColor(ChartRef(&SColorChart::m_Icon)), m_Children(children) {}

SMenuElement::SMenuElement(const SMenuElement& other) = default;

SMenuElement& SMenuElement::operator=(const SMenuElement& other) = default;

SMenuElement::~SMenuElement() = default;

// Growing m_Children may move its elements, so SMenuElement pointers taken into this array earlier
// stop being valid.
SMenuElement& SMenuElement::Append(const SMenuElement& element) {
    m_Children.append(element);
    return *this;
}

SMenuElement& SMenuElement::Badge(bool value) {
    m_Badge = value;
    return *this;
}

SMenuElement& SMenuElement::Bind_Click(const ClickCallback& callback) {
    m_OnClick = callback;
    return *this;
}

SMenuElement& SMenuElement::Class(const U8String& names) {
    m_ClassName = names;
    return *this;
}

SMenuElement& SMenuElement::Description(const U8String& text) {
    m_Description = text;
    return *this;
}

SMenuElement& SMenuElement::Disable(bool value) {
    m_Disable = value;
    return *this;
}

SMenuElement& SMenuElement::ID(const U8String& id) {
    m_ID = id;
    return *this;
}

SMenuElement& SMenuElement::Icon(SSvgImage* icon) {
    m_SvgIcon = icon;
    return *this;
}

SMenuElement& SMenuElement::IconColor(const SColorF& color) {
    m_IconColor = color;
    return *this;
}

SMenuElement& SMenuElement::Name(const U8String& name) {
    m_Name = name;
    return *this;
}

SMenuElement& SMenuElement::NextLevelWidth(float width) {
    m_NextLevelWidth = width;
    return *this;
}

// Stops at the first element found with its badge. It checks this element before its children, and
// each child's whole subtree before the next child; a leaf costs one test.
bool SMenuElement::hasBadge() const {
    if (m_Badge) {
        return true;
    }
    for (const SMenuElement& child : m_Children) {
        if (child.hasBadge()) {
            return true;
        }
    }
    return false;
}

SArray<U8String> SMenuElement::getClassesName() const {
    // Only a space separates names; other characters outside [A-Za-z0-9_-] are dropped, so "a,b" reads
    // as "ab". Name characters are ASCII, so walking bytes skips multi-byte UTF-8 characters whole.
    std::vector<std::string> parts;
    // True at the start and after each blank, so the first kept character after it opens a new
    // entry and parts.back() below always exists.
    bool startsName = true;
    for (const char* text = m_ClassName.data(); *text != '\0'; ++text) {
        const char c = *text;
        if (c == ' ') {
            startsName = true;
            continue;
        }
        const bool digit = c >= '0' && c <= '9';
        const bool nameChar = digit || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_';
        if (!nameChar) {
            continue;
        }
        if (startsName) {
            parts.emplace_back();
            startsName = false;
            // Only the first kept character of a name is checked, and the name is kept anyway.
            // "menu  item-1 9x" gives menu, item-1 and 9x and logs one warning for 9, while "-9"
            // logs nothing.
            if (digit) {
                SConsole::Get()->log(U8String::Format("SMenuElement class name: \"%c\" starts with a number!", c),
                                     ELogType::Warning);
            }
        }
        parts.back().push_back(c);
    }
    // A text with no name characters, empty included, gives an empty array.
    SArray<U8String> names;
    for (const std::string& part : parts) {
        names.append(U8String(part.c_str()));
    }
    return names;
}

} // namespace Orv
