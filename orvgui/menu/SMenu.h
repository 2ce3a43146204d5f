#pragma once

#include "orvgui/menu/SMenuElement.h"

#include "orvgui/widget/SDelegate.h"

#include <memory>

namespace Orv {

class SClass;

// A whole menu: its elements and how its window looks and behaves. A plain value handed to
// SGuiApplication::popupMenu, which reads it when the menu pops up and keeps a reference to its
// elements, so the menu outlives its window. User-interface thread only.
class SMenu : public SDynamicObject {
    ORV_REFLECT_BODY(SMenu);

public:
    using CloseCallback = SDelegate<void()>;

    // A menu named "Menu".
    SMenu();
    explicit SMenu(const U8String& name);
    SMenu(const SMenu& other);
    SMenu& operator=(const SMenu& other);
    ~SMenu() override;

    // A Button element with that name and no children.
    static SMenuElement Button(const U8String& name);
    // A DividingLine element with an empty name and no children.
    static SMenuElement DividingLine();

    // Fluent builders: each sets one member and returns the menu.
    SMenu& Append(const SMenuElement& element); // appends a copy
    SMenu& AutoClose(bool value);
    SMenu& BindClose(const CloseCallback& callback);
    SMenu& ElementHeight(float height); // layout units
    SMenu& HasIcon(bool value);
    SMenu& ID(const U8String& id);
    SMenu& MenuWindowClass(SClass* windowClass);
    SMenu& TopPopup(float value); // on when not 0
    SMenu& Width(float width);    // layout units

    // The first element of the tree (depth first, in order) with that id, or null. The pointers these
    // return point into the menu's arrays and stay valid until the arrays change.
    SMenuElement* getElementById(const U8String& id);
    // Every element of the tree whose class names contain `name`, depth first, in order.
    SArray<SMenuElement*> getElementsByClass(const U8String& name);

    // True while this menu lives, false from its destruction on: menu windows hold it to notice that the
    // menu they show is gone (a menu moved by a growing array counts as gone). A copy has its own flag.
    std::shared_ptr<const bool> getAliveFlag() const { return m_alive.flag; }

    SClass* m_MenuWindowClass = nullptr; // SMenuWindow's class when registered
    U8String m_MenuWindowClassName;      // replaces the class above when it names a menu window class
    U8String m_Name;
    U8String m_ID;
    bool m_HasIcon = false;
    bool m_TopPopup = false;
    float m_ElementHeight = 18.0f; // row height, layout units
    float m_Width = 120.0f;        // window width, layout units
    bool m_AutoClose = true;
    EMenuType m_Type = EMenuType::Menu;
    SArray<SMenuElement> m_Children;
    CloseCallback m_OnClose;

private:
    struct AliveFlag {
        AliveFlag() = default;
        AliveFlag(const AliveFlag&) {}
        AliveFlag& operator=(const AliveFlag&) { return *this; }
        ~AliveFlag() { *flag = false; }
        std::shared_ptr<bool> flag = std::make_shared<bool>(true);
    };
    AliveFlag m_alive;
};

} // namespace Orv
