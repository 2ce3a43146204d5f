/*
 * Builds menu windows and submenus from a menu's element tree, and opens the top one for the
 * application. popupMenu turns an SMenu into arguments, picks the window class, builds the window
 * and hands it to popupWindow. Each window holds a pointer to the top-level element list, an index
 * path into the tree and the menu's alive flag. getElements walks that path again on every call,
 * and the rows and lines built in onConstruct find their elements through it. popupSubmenu opens
 * one child window per level, with the path extended by the entered row's index. onLostFocus tears
 * a window down and unlinks it from the application or from its parent menu.
 */
#include "orvgui/controls/SMenuWindow.h"

#include "orvcore/log/SConsole.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/SMenuButton.h"
#include "orvgui/controls/SMenuDividingLine.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/menu/SMenu.h"
#include "orvgui/menu/SMenuElement.h"
#include "orvgui/style/SMenuButton_Style.h"
#include "orvgui/style/SMenuWindow_Style.h"
#include "orvgui/widget/SConstructArgsDefaults.h"
#include "orvgui/widget/SGuiApplication.h"

#include <cassert>
#include <climits>

namespace Orv {

ORV_REFLECT_CLASS(SMenuWindow, SPopupWindow);
// The scroll box is reached from style sheets and field paths through the window.
ORV_REFLECT_FIELDS(SMenuWindow) {
    ORV_FIELD(w_scroll_box, 0, nullptr, "w-scroll-box");
}

namespace {

// Deeper than any menu a person can follow; a longer path is a menu that contains itself.
constexpr int kMaxDepth = 64;

} // namespace

// Rows are SMenuButton by default; another class set here lets onConstruct build a different row
// class.
SMenuWindow::ConstructArgs::ConstructArgs() : buttonClass(SMenuButton::StaticClass()) {
    style = SStyleAdaper(new SMenuWindow_Style());
}

// The base defaults come first, then the window is made not focusable and the menu window defaults
// override the base ones.
void SMenuWindow::ConstructArgs::construct() {
    SPopupWindow::ConstructArgs::construct();
    focusable = false;
    SConstructArgsDefaults::SetupMenuWindow(*this);
}

SMenuWindow::SMenuWindow() = default;

SMenuWindow::~SMenuWindow() = default;

SMenuWindow::ConstructArgs SMenuWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

SMenuWindow_Style* SMenuWindow::getStyle() const {
    return dynamic_cast<SMenuWindow_Style*>(getStyleRaw());
}

SMenuWindow_Style* SMenuWindow::getState(const U8String& name) {
    return dynamic_cast<SMenuWindow_Style*>(getStateRaw(name));
}

SStyle* SMenuWindow::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SMenuWindow_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SMenuWindow_Style>(source);
}

SAbstractConstructArgs* SMenuWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// Null once the menu's alive flag is false, or when any index on the path is outside its list.
// Example: the path {2, 0} leads to the children of element 2, then to the children of that list's
// element 0. An empty path gives the top list.
SArray<SMenuElement>* SMenuWindow::getElements() const {
    if (m_menu_alive != nullptr && !*m_menu_alive) {
        return nullptr;
    }
    SArray<SMenuElement>* list = m_elements;
    for (const int index : m_element_path) {
        if (list == nullptr || index < 0 || index >= list->size()) {
            return nullptr;
        }
        list = &(*list)[static_cast<unsigned>(index)].m_Children;
    }
    return list;
}

SMenuElement* SMenuWindow::getElement(int index) const {
    SArray<SMenuElement>* list = getElements();
    if (list == nullptr || index < 0 || index >= list->size()) {
        return nullptr;
    }
    return &(*list)[static_cast<unsigned>(index)];
}

SMenuWindow* SMenuWindow::getSubmenu() const {
    return dynamic_cast<SMenuWindow*>(getSubwindow());
}

// Stops after kMaxDepth steps, so a chain of parents that loops still ends.
SMenuWindow* SMenuWindow::getTopMenuWindow() {
    SMenuWindow* top = this;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        auto* parent = dynamic_cast<SMenuWindow*>(top->getParentWindow());
        if (parent == nullptr) {
            break;
        }
        top = parent;
    }
    return top;
}

// The scroll box's absolute position inside the window. popupSubmenu subtracts it so that the
// submenu's first row lines up with the entered row.
SVec2 SMenuWindow::getContentOffset() const {
    return w_scroll_box != nullptr ? w_scroll_box->getGeometry().getAbsolutePosition() : SVec2(0.0f, 0.0f);
}

void SMenuWindow::onConstruct(SAbstractConstructArgs* args) {
    SPopupWindow::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        // Arguments of another class leave the window with no element list, so it gets its scroll
        // box and an empty row list but no rows.
        m_elements = own->elements;
        m_element_path = own->elementPath;
        m_menu_alive = own->menuAlive;
        m_element_height = own->elementHeight;
        m_has_icon = own->hasIcon;
        m_button_class = own->buttonClass;
    }

    SStackBox::ConstructArgs listArgs = SVerticalBox::MakeConstructArgs();
    m_row_list = dynamic_cast<SVerticalBox*>(SVerticalBox::StaticClass()->newInstance());
    m_row_list->construct(&listArgs);
    SScrollBox::ConstructArgs scrollArgs = SScrollBox::MakeConstructArgs();
    if (auto* style = dynamic_cast<SWidget_Style*>(scrollArgs.style.get())) {
        style->Margin(SRectF(0.0f, 2.0f, 0.0f, 2.0f), false);
    }
    w_scroll_box = dynamic_cast<SScrollBox*>(SScrollBox::StaticClass()->newInstance());
    w_scroll_box->construct(&scrollArgs);
    w_scroll_box->addWidget(m_row_list);
    addWidget(w_scroll_box, INT_MAX);

    // Rows are built only for the list the path leads to now; a dead menu or a broken path leaves
    // the window empty.
    const SArray<SMenuElement>* elements = getElements();
    if (elements == nullptr) {
        return;
    }
    // Elements that are neither buttons nor dividing lines get no widget, but every row still
    // carries its index into the full list.
    for (int index = 0; index < elements->size(); ++index) {
        const SMenuElement& element = (*elements)[static_cast<unsigned>(index)];
        if (element.m_Type == EMenuElementType::Button) {
            SMenuButton::ConstructArgs rowArgs = SMenuButton::MakeConstructArgs();
            rowArgs.elementIndex = index;
            rowArgs.menuWindow = this;
            if (auto* style = dynamic_cast<SWidget_Style*>(rowArgs.style.get())) {
                // A disabled element gives a row that is built and shown but not enabled.
                style->Enabled(!element.m_Disable, false);
            }
            SMenuButton* row = nullptr;
            // An object from the factory that is not an SMenuButton is handed back to its class,
            // and a plain SMenuButton is made in its place.
            if (m_button_class != nullptr) {
                SDynamicObject* made = m_button_class->newInstance();
                row = dynamic_cast<SMenuButton*>(made);
                if (row == nullptr && made != nullptr) {
                    m_button_class->release(made); // not a row class
                }
            }
            if (row == nullptr) {
                row = new SMenuButton();
            }
            row->construct(&rowArgs);
            m_row_list->addWidget(row);
        } else if (element.m_Type == EMenuElementType::DividingLine) {
            SMenuDividingLine::ConstructArgs lineArgs = SMenuDividingLine::MakeConstructArgs();
            lineArgs.menuWindow = this;
            auto* line = new SMenuDividingLine();
            line->construct(&lineArgs);
            m_row_list->addWidget(line);
        }
    }
}

void SMenuWindow::onDestruct() {
    // Skips the pop-up window's: a menu gives no focus back.
    SWindow::onDestruct();
}

void SMenuWindow::onLostFocus() {
    // The pop-up window handles the loss first; if that destroyed this window, nothing more runs
    // here.
    SPopupWindow::onLostFocus();
    if (isDestroyed()) {
        return;
    }
    // Neither the application nor a parent menu may keep pointing at a window that goes.
    SGuiApplication* application = SGuiApplication::Get();
    // For the window the application has open, closing the pop-up through the application does all
    // the work, and the steps below are skipped.
    if (application != nullptr && application->getPopupedWindow() == this) {
        application->closePopupWindow();
        return;
    }
    // For a submenu, the parent drops its link and unpins its current row, so the next entry into
    // that row opens the submenu again.
    if (auto* parent = dynamic_cast<SMenuWindow*>(getParentWindow());
        parent != nullptr && parent->getSubwindow() == this) {
        parent->setSubwindow(nullptr);
        if (parent->m_current_row != nullptr) {
            parent->m_current_row->setState(U8String("normal"), true, false);
            parent->m_current_row = nullptr;
        }
    }
    // Then this window's own submenus are destroyed, followed by the window itself.
    destroyAllSubwindow();
    destroyAll(false);
}

void SMenuWindow::popupSubmenu(SMenuButton* row) {
    // Entering the current row again does nothing, so its open submenu stays open.
    if (row == m_current_row) {
        return;
    }
    if (m_current_row != nullptr) {
        m_current_row->setState(U8String("normal"), true, false);
    }
    // Any open submenu closes even when the new row has none, so entering a leaf row closes a
    // sibling's submenu.
    destroyAllSubwindow();
    m_current_row = row;
    const SMenuElement* element = row != nullptr ? row->getElement() : nullptr;
    // The path length bounds the depth: once a window is 64 levels deep, no deeper submenu opens.
    if (element == nullptr || element->m_Children.empty() || m_element_path.size() >= kMaxDepth) {
        return;
    }

    float width = element->m_NextLevelWidth;
    // A width of zero falls back to the top window's style width.
    if (width == 0.0f) {
        width = getTopMenuWindow()->getStyle()->getWidth();
    }
    ConstructArgs args = MakeConstructArgs();
    args.elementHeight = m_element_height;
    args.hasIcon = m_has_icon;
    // The child shares the top list, the alive flag and the row settings; only its path grows.
    // Example: entering row 3 of a window with path {1} opens a window with path {1, 3}.
    args.elements = m_elements;
    args.elementPath = m_element_path;
    args.elementPath.append(row->getElementIndex());
    args.menuAlive = m_menu_alive;
    args.parentWindow = this;
    if (auto* style = dynamic_cast<SMenuWindow_Style*>(args.style.get())) {
        style->Width(width, false);
        // The submenu is built hidden and becomes visible only once it has been placed below.
        style->Visibility(EVisibility::Hidden, false);
    }
    if (auto* appearing = dynamic_cast<SMenuWindow_Style*>(args.getState(U8String("non-init")))) {
        // Submenus slide in from the left, not from above.
        appearing->RenderTransform_Translation(SVec3(-5.0f, 0.0f, 0.0f), false);
    }
    auto* submenu = new SMenuWindow();
    submenu->construct(&args);
    setSubwindow(submenu);
    // It is shown without activation, then laid out so that its content offset is known when the
    // position is worked out.
    submenu->show(EWindowShowMode::NoActivate);
    submenu->invalidate(EInvalidFlag::Layout, true);

    const SGeometry& rowGeometry = row->getGeometry();
    // The submenu's content starts at the row's right edge, level with the row. Example: window at
    // (100, 50), row at (4, 30) and 150 wide, content offset (4, 2): the submenu goes to (250,
    // 78).
    const SVec2 position = getPosition() + rowGeometry.getAbsolutePosition() + SVec2(rowGeometry.getSize().x, 0.0f) -
                           submenu->getContentOffset();
    submenu->setPosition(position);
    submenu->getStyle()->setVisibility(EVisibility::Visible);
    submenu->invalidate(EInvalidFlag::Paint);
    // The entered row stays pinned in hover while its submenu is open; the next popupSubmenu or
    // the submenu's onLostFocus returns it to normal.
    row->setState(U8String("hover"), true, false);
}

// Declared by the GUI application, defined beside the menu window it opens.
void SGuiApplication::popupMenu(const SVec2& position, SMenu* menu, SAbstractWindow* parent, const SVec2& anchorSize,
                                EWindowPopupDirection direction, const SArray<SControlWidget*>& ignoredWidgets) {
    // Any open pop-up closes first, so a null menu only closes.
    closePopupWindow();
    if (menu == nullptr) {
        return;
    }
    // A class name is stored into m_MenuWindowClass when it names a descendant of SMenuWindow.
    // Otherwise a warning is logged, and any class set earlier stays in use.
    if (!menu->m_MenuWindowClassName.empty()) {
        SClass* named = SClassFactory::GetClass(menu->m_MenuWindowClassName.data());
        if (named != nullptr && named->isDescendantOf(SMenuWindow::StaticClass())) {
            menu->m_MenuWindowClass = named;
        } else {
            SConsole::Get()->log(
                U8String::Format("SGuiApplication::popupMenu: \"%s\" is not a valid menu window class!",
                                 menu->m_MenuWindowClassName.data()),
                ELogType::Warning);
        }
    }
    SMenuWindow::ConstructArgs args = SMenuWindow::MakeConstructArgs();
    args.hasIcon = menu->m_HasIcon;
    args.elementHeight = menu->m_ElementHeight;
    args.elements = &menu->m_Children;
    // Every window of the chain gets this flag, and getElements returns null once it is false.
    args.menuAlive = menu->getAliveFlag();
    args.ignoreOutOfFocusWidgets = ignoredWidgets;
    args.closeDelegate = menu->m_OnClose;
    args.autoClose = menu->m_AutoClose;
    args.parentWindow = parent;
    if (auto* style = dynamic_cast<SMenuWindow_Style*>(args.style.get())) {
        // m_TopPopup sets one of the four background margins to 0; otherwise all four are 4.
        style->BackgroundMargin(SRectF(4.0f, menu->m_TopPopup ? 0.0f : 4.0f, 4.0f, 4.0f), true);
        style->Width(menu->m_Width, true);
    }
    SMenuWindow* window = nullptr;
    // A factory object that is not an SMenuWindow is handed back to its class, and a plain
    // SMenuWindow is used instead.
    if (SClass* windowClass = menu->m_MenuWindowClass; windowClass != nullptr) {
        SDynamicObject* made = windowClass->newInstance();
        window = dynamic_cast<SMenuWindow*>(made);
        if (window == nullptr && made != nullptr) {
            windowClass->release(made); // not a menu window class
        }
    }
    if (window == nullptr) {
        window = new SMenuWindow();
    }
    window->construct(&args);
    // popupWindow places the window using the anchor size and direction given by the caller.
    popupWindow(window, position, anchorSize, direction);
}

} // namespace Orv
