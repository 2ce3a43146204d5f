#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/string/U8String.h"
#include "orvgui/controls/SWindow.h"

#include <cstdint>

namespace Orv {
class SButtonBox;
class SCheckBox;
class SComboBox;
class SField;
class SLabel;
class SScrollBox;
class STextEdit;
class SVerticalBox;
} // namespace Orv

namespace Qvk {

class Project;
class UIAttributeObject;

// The project settings dialog ("工程设置"): tabs on the left for "信息" (title, subtitle, remarks and whether
// they show when the project opens) and "乐器配置" (the instrument class, among those it may switch to, and
// the instrument's own settings, read-only for a preset). Every change goes into the open project at once
// and marks it modified; closing changes nothing. Built from the project open when it opens; it acts only
// on that project and is closed when the project is replaced. Made by the class factory as
// "UIProjectSettingWindow". GUI thread only.
class UIProjectSettingWindow : public Orv::SWindow {
    ORV_REFLECT_BODY(UIProjectSettingWindow);

public:
    class ConstructArgs;

    // One page: its tab and its content, which lies in the page area only while the page is selected and
    // is otherwise held here.
    struct Page {
        Orv::U8String name;
        Orv::SButtonBox* tabButton = nullptr;
        Orv::SWidget* content = nullptr;
    };

    // What the three text edits store.
    enum class Text : int8_t { Title, Subtitle, Remarks };

    UIProjectSettingWindow();
    ~UIProjectSettingWindow() override;
    // Default arguments: focusable, the dialog's title and icon.
    static ConstructArgs MakeConstructArgs();

    Orv::SAbstractConstructArgs* newConstructArgs() override;

    // Marks the page's tab selected (the others normal) and shows its content.
    void selectPage(const Page& page);
    // The open project while it is the one the window was built for; else null.
    Project* getProject() const;
    // What confirming an edit does: a changed text is stored (a non-empty one also checks "打开时显示").
    void applyText(Text which, const Orv::U8String& text);
    // What choosing the instrument combo's option `index` does: the project switches to that class.
    void switchInstrument(unsigned int index);
    // What a changed field of the instrument does: a timbre updates the channels; the project is modified.
    void onInstrumentFieldChanged(Orv::SField* field);

    const Orv::SArray<Page>& getPages() const { return m_pages; }
    // The page whose content is shown; null before the first selection.
    const Page* getSelectedPage() const;
    Orv::SScrollBox* getPageArea() const { return m_page_area; }
    Orv::SCheckBox* getShowOnOpenBox() const { return m_show_on_open_box; }
    UIAttributeObject* getPropertyEditor() const { return m_property_editor; }
    Orv::SLabel* getPresetNotice() const { return m_preset_notice; }
    Orv::SComboBox* getInstrumentCombo() const { return m_instrument_combo; }
    Orv::STextEdit* getTextEdit(Text which) const;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    // Lets the property editor go of the instrument, destroys the page not shown and gives the keyboard
    // focus back to the parent window.
    void onDestruct() override;
    void onCloseButtonClick() override;

private:
    Orv::SWidget* buildInfoPage(const Project& project);
    Orv::SWidget* buildInstrumentPage(const Project& project);
    void buildFrame();
    void fillInstrumentCombo(const Project& project);
    // The editor on for an instrument that is not a preset, the notice shown for one that is.
    void updatePresetState(const Project& project);

    Orv::SArray<Page> m_pages;
    Orv::SVerticalBox* m_tab_column = nullptr; // widgets: owned by the tree or by their page
    Orv::SScrollBox* m_page_area = nullptr;
    Orv::SCheckBox* m_show_on_open_box = nullptr;
    UIAttributeObject* m_property_editor = nullptr;
    Orv::SLabel* m_preset_notice = nullptr;
    Orv::SComboBox* m_instrument_combo = nullptr;
    Orv::STextEdit* m_title_edit = nullptr;
    Orv::STextEdit* m_subtitle_edit = nullptr;
    Orv::STextEdit* m_remarks_edit = nullptr;
    Project* m_project = nullptr; // only compared with the open project, never followed on its own
};

class UIProjectSettingWindow::ConstructArgs : public Orv::SWindow::ConstructArgs {
public:
    void construct() override;
};

} // namespace Qvk
