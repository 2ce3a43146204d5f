#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/string/U8String.h"
#include "orvgui/controls/SWindow.h"

#include <cstdint>

namespace Orv {
class SButton;
class SButtonBox;
class SHorizontalBox;
class SLabel;
class SScrollBox;
class STextEdit;
class SWarpBox;
} // namespace Orv

namespace Qvk {

class Instrument;
class Project;
class UIAttributeObject;
class UIInstrumentItem;

// The new-project dialog ("新建工程"): the engine's instrument classes that carry a "group" as tiles on two
// tab pages ("预设" and "自定义", each in "sort-id" order, then by class name), the chosen custom instrument's
// settings in a side panel, and a title, subtitle and remarks. "创建", Enter or Space replaces the open
// project with a new one for the chosen tile; the new project starts without unsaved changes. Made by the
// class factory as "UINewProjectWindow". GUI thread only.
class UINewProjectWindow : public Orv::SWindow {
    ORV_REFLECT_BODY(UINewProjectWindow);

public:
    class ConstructArgs;

    // One tab page and its tiles. The item box lies in the page area only while its page is current and is
    // otherwise held here.
    struct Page {
        Orv::U8String title;
        Orv::U8String id; // "preset" or "custom", matched against the classes' "group"
        Orv::SButtonBox* tabButton = nullptr;
        Orv::SWarpBox* itemBox = nullptr;
        UIInstrumentItem* defaultItem = nullptr; // the first tile; null for a page without tiles
    };

    UINewProjectWindow();
    ~UINewProjectWindow() override;
    // Default arguments: focusable, the dialog's title and icon.
    static ConstructArgs MakeConstructArgs();

    Orv::SAbstractConstructArgs* newConstructArgs() override;

    // Marks the page's tab, shows its tiles and chooses its first tile (a custom instrument of the page left
    // goes).
    void selectPage(Page* page);
    // Hands `instrument` (taken over; null for none) to the property editor in place of the one held, which
    // is deleted, and shows the side panel only while there is one.
    void setCustomInstrument(Instrument* instrument);
    // Frames the chosen tile of the current page and no other.
    void updateItemBorders();
    // Replaces the open project with a new one for the chosen tile, with the three texts, and closes the
    // window. Asks to save first when the open project has unsaved changes made after the window opened;
    // "取消" there keeps the project and the window.
    void createProject();

    void setSelectedItem(UIInstrumentItem* item) { m_selected_item = item; }
    UIInstrumentItem* getSelectedItem() const { return m_selected_item; }
    Orv::SHorizontalBox* getSidePanel() const { return m_side_panel; }
    UIAttributeObject* getPropertyEditor() const { return m_property_editor; }
    Instrument* getCustomInstrument() const { return m_custom_instrument; }
    Orv::STextEdit* getTitleEdit() const { return m_title_edit; }
    Orv::STextEdit* getSubtitleEdit() const { return m_subtitle_edit; }
    Orv::STextEdit* getRemarksEdit() const { return m_remarks_edit; }
    const Orv::SArray<Page*>& getPages() const { return m_pages; }
    Orv::SScrollBox* getPageArea() const { return m_page_area; }
    Page* getCurrentPage() const { return m_current_page; }
    Orv::SButton* getCreateButton() const { return m_create_button; }
    // The line under the instrument's rows that says what a held value became; collapsed when empty.
    Orv::SLabel* getHeldLabel() const { return m_held_label; }
    // Shows `text` there for HeldShownSeconds (empty hides it).
    void showHeld(const Orv::U8String& text);
    static constexpr float HeldShownSeconds = 4.0f;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    // Deletes a custom instrument still held and the tiles of the pages not shown, then gives the keyboard
    // focus back to the parent window.
    void onDestruct() override;
    // Holds the keyboard focus while nothing inside does, so that Enter and Space reach the window.
    void onTick(float seconds) override;
    // Enter or Space creates; every key stops here.
    Orv::SEventReply onKeyDown(const Orv::SKeyboardEvent& event) override;
    // Closes without creating anything.
    void onCloseButtonClick() override;

private:
    // The tiles of every listed instrument class, on their pages.
    void buildTiles();
    Orv::SWidget* buildForm();
    Orv::SWidget* buildMiddle();
    void buildTabs();
    // Whether "创建" has to ask before the open project goes.
    bool needsSavePrompt() const;
    // What "创建" does once nothing (more) needs saving.
    void replaceProject();

    UIInstrumentItem* m_selected_item = nullptr; // widgets: owned by the tree or by their page's item box
    Orv::SHorizontalBox* m_side_panel = nullptr;
    UIAttributeObject* m_property_editor = nullptr;
    Instrument* m_custom_instrument = nullptr; // owned until it goes to the editor
    Orv::STextEdit* m_title_edit = nullptr;
    Orv::STextEdit* m_subtitle_edit = nullptr;
    Orv::STextEdit* m_remarks_edit = nullptr;
    Orv::SArray<Page*> m_pages; // owned
    Orv::SHorizontalBox* m_tab_row = nullptr;
    Orv::SScrollBox* m_page_area = nullptr;
    Page* m_current_page = nullptr;
    Orv::SButton* m_create_button = nullptr;
    Orv::SLabel* m_held_label = nullptr;
    float m_held_seconds = 0.0f; // left until the held line goes
    // The project open when the window opened and whether it had unsaved changes then (the user was asked
    // before the window opened); only compared with the open project, never followed.
    const Project* m_opened_project = nullptr;
    bool m_modified_at_open = false;
};

class UINewProjectWindow::ConstructArgs : public Orv::SWindow::ConstructArgs {
public:
    void construct() override;
};

} // namespace Qvk
