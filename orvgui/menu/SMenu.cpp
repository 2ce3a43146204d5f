/*
 * Holds a menu description: a name, display settings, a close callback, a menu window class and a
 * tree of elements. The fields are registered with reflection under string names. The setters only
 * store a value and return the menu, so calls chain, as in
 * `SMenu("File").Width(200).Append(SMenu::Button("Open"))`. Both lookups share one stack walk over
 * the element tree, so they see elements in the same order.
 */
#include "orvgui/menu/SMenu.h"

#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SReflect.h"

#include <vector>

namespace Orv {

ORV_REFLECT_CLASS(SMenu, SDynamicObject);
ORV_REFLECT_FIELDS(SMenu) {
    field(&SMenu::m_Type, "type");
    field(&SMenu::m_Name, "name");
    field(&SMenu::m_ID, "id");
    field(&SMenu::m_TopPopup, "top_popup");
    field(&SMenu::m_HasIcon, "has_icon");
    field(&SMenu::m_ElementHeight, "element_height");
    field(&SMenu::m_Width, "width");
    field(&SMenu::m_AutoClose, "auto_close", 0, nullptr, "auto-close");
    field(&SMenu::m_Children, "children");
    field(&SMenu::m_MenuWindowClassName, "menu_window_class_escape_name", 0, nullptr, "menu-window-class");
}

namespace {

// Visits the tree from a stack: the last top-level element first, and an element's children (last
// child first) before the elements listed ahead of it. Lookups rely on this order. Stops when `visit`
// returns true.
template <typename Visit> void WalkFromStack(SArray<SMenuElement>& elements, Visit visit) {
    // Pointers go straight into the element arrays, which the walk never changes. Example: with
    // top-level A and B, where A has children A1 and A2, the visit order is B, A, A2, A1.
    std::vector<SMenuElement*> stack;
    for (SMenuElement& element : elements) {
        stack.push_back(&element);
    }
    while (!stack.empty()) {
        SMenuElement* element = stack.back();
        stack.pop_back();
        // Returning here skips every element still on the stack and all unvisited children.
        if (visit(element)) {
            return;
        }
        for (SMenuElement& child : element->m_Children) {
            stack.push_back(&child);
        }
    }
}

} // namespace

SMenu::SMenu() : SMenu(U8String("Menu")) {}

// The menu window's class comes from the factory, so the records need not see the window.
SMenu::SMenu(const U8String& name) : m_Name(name) {
    // Asks the factory for the class named "SMenuWindow" through the out-pointer and ignores the
    // returned flag.
    SClassFactory::IsClassExist("SMenuWindow", &m_MenuWindowClass);
}

SMenu::SMenu(const SMenu& other) = default;

SMenu& SMenu::operator=(const SMenu& other) = default;

SMenu::~SMenu() = default;

SMenuElement SMenu::Button(const U8String& name) {
    return SMenuElement(EMenuElementType::Button, name, SArray<SMenuElement>());
}

SMenuElement SMenu::DividingLine() {
    return SMenuElement(EMenuElementType::DividingLine, U8String(), SArray<SMenuElement>());
}

SMenu& SMenu::Append(const SMenuElement& element) {
    m_Children.append(element);
    return *this;
}

SMenu& SMenu::AutoClose(bool value) {
    m_AutoClose = value;
    return *this;
}

SMenu& SMenu::BindClose(const CloseCallback& callback) {
    m_OnClose = callback;
    return *this;
}

SMenu& SMenu::ElementHeight(float height) {
    m_ElementHeight = height;
    return *this;
}

SMenu& SMenu::HasIcon(bool value) {
    m_HasIcon = value;
    return *this;
}

SMenu& SMenu::ID(const U8String& id) {
    m_ID = id;
    return *this;
}

SMenu& SMenu::MenuWindowClass(SClass* windowClass) {
    m_MenuWindowClass = windowClass;
    return *this;
}

SMenu& SMenu::TopPopup(float value) {
    // Any nonzero value turns the flag on, so 0.5 gives true; only 0.0 and -0.0 give false.
    m_TopPopup = value != 0.0f;
    return *this;
}

SMenu& SMenu::Width(float width) {
    m_Width = width;
    return *this;
}

SMenuElement* SMenu::getElementById(const U8String& id) {
    SMenuElement* found = nullptr;
    // Returns the first match in walk order, or null if no element has the id. When ids repeat,
    // the later top-level subtree wins.
    WalkFromStack(m_Children, [&](SMenuElement* element) {
        if (element->m_ID == id) {
            found = element;
            return true;
        }
        return false;
    });
    return found;
}

SArray<SMenuElement*> SMenu::getElementsByClass(const U8String& name) {
    SArray<SMenuElement*> found;
    WalkFromStack(m_Children, [&](SMenuElement* element) {
        // The break adds an element only once, even when it lists the same class twice.
        for (const U8String& className : element->getClassesName()) {
            if (className == name) {
                found.append(element);
                break;
            }
        }
        // Never stops early, so every element in the tree is checked.
        return false;
    });
    return found;
}

} // namespace Orv
