/*
 * Builds the project settings dialog: a frame of tab column, dividing line and scrollable page
 * area, then two pages made once from the project open at construction and recorded in m_pages. A
 * tab click moves its page's content into the page area while the other page's content waits,
 * parentless, in m_pages. The check box, text edits, instrument combo and property editor write
 * straight into the project, but only through getProject, which returns null once the host holds a
 * different project. Every handler holds a weak widget reference, so a delegate that outlives the
 * window does nothing, and onDestruct detaches the editor before destroying the hidden page.
 */
#include "app/dialogs/UIProjectSettingWindow.h"

#include "app/dialogs/InstrumentClassText.h"
#include "app/propertyeditor/UIAttributeObject.h"
#include "app/services/AppHost.h"
#include "app/services/ProgramHost.h"
#include "app/ui/DialogLook.h"
#include "app/ui/UIDividingLine.h"
#include "app/ui/WindowLook.h"
#include "orvcore/reflect/EFieldType.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SField.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SComboBoxOption.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/STextEdit.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SCheckBox_Style.h"
#include "orvgui/style/SComboBox_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SScrollBox_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/STextEdit_Style.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/widget/SPointerEvent.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/instrument/Timbre.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"

#include <climits>
#include <cstring>
#include <string_view>

namespace Qvk {

// Records the window for reflection with SWindow as parent and no reflected fields.
ORV_REFLECT_CLASS_RECORD(UIProjectSettingWindow, Orv::SWindow);
ORV_REFLECT_FIELDS(UIProjectSettingWindow) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

// State names that selectPage puts on the tab buttons; the "selected" state is also looked up on
// the tab prototype to give it its colour.
const Orv::U8String SettingSelectedState("selected");
const Orv::U8String SettingNormalState("normal");
// One margin shared by the check box row and each label-and-edit row, so they line up.
const Orv::SRectF RowMargin(4.0f, 2.0f, 4.0f, 2.0f);

// A project without an instrument counts as not preset, so the editor stays enabled and the notice
// hidden.
bool IsPreset(const Project& project) {
    return project.getInstrument() != nullptr && project.getInstrument()->isPreset();
}

// Null reads as the empty string, so SameText(nullptr, "") is true and SameText(nullptr, "a") is
// false.
bool SameText(const char* a, const char* b) {
    return (a == nullptr ? "" : a) == std::string_view(b == nullptr ? "" : b);
}

// Centred vertically so the label sits level with the control placed beside it.
Orv::SLabel* MakeSettingLabel(const char* text) {
    Orv::SLabel::ConstructArgs args = Orv::SLabel::MakeConstructArgs();
    args.Text(Orv::U8String(text));
    StyleOf<Orv::SLabel_Style>(args).VAlign(Orv::EVAlign::Center, false);
    return Make<Orv::SLabel>(args);
}

// Collapsed rather than hidden, so a hidden widget takes no room; layout and paint are both
// invalidated because the row's height changes.
void SetSettingShown(Orv::SWidget* widget, bool shown) {
    widget->getStyle()->setVisibility(shown ? Orv::EVisibility::Visible : Orv::EVisibility::Collapsed);
    widget->invalidate(Orv::EInvalidFlag::Layout | Orv::EInvalidFlag::Paint);
}

// A handler that calls `member` while the window lives: a control's delegate may outlast the window.
template <typename... A> auto Forward(UIProjectSettingWindow& window, void (UIProjectSettingWindow::*member)(A...)) {
    // The lambda takes the member's own parameter list, so it fits whatever delegate signature the
    // control expects, and holds only a weak reference to the window.
    return [target = Orv::SWidgetRef<UIProjectSettingWindow>(&window), member](A... values) {
        UIProjectSettingWindow* alive = target.get();
        // Both checks are needed: the reference may be null, or still point at a window already
        // being destroyed.
        if (alive != nullptr && !alive->isDestroyed()) {
            (alive->*member)(values...);
        }
    };
}

} // namespace

// Base defaults first, then the named window look, so the look's settings win.
void UIProjectSettingWindow::ConstructArgs::construct() {
    Orv::SWindow::ConstructArgs::construct();
    WindowLook::Apply("UIProjectSettingWindow", *this);
}

UIProjectSettingWindow::UIProjectSettingWindow() {
    m_pages.setGrowth(150);
}

UIProjectSettingWindow::~UIProjectSettingWindow() = default;

// Both ways of making arguments run construct(), so a window built either way starts from the same
// defaults and look.
UIProjectSettingWindow::ConstructArgs UIProjectSettingWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIProjectSettingWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// The base is constructed and the frame built before the project check, so even a window without a
// project has its layout; m_project is taken once here and later only compared.
void UIProjectSettingWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SWindow::onConstruct(args);
    m_project = AppHost::Get().getProject();
    buildFrame();
    if (m_project == nullptr) {
        return; // the opener shows no window without a project; this one stays empty
    }
    // Page order decides tab order and index: 0 is "信息", 1 is "乐器配置"; tabButton stays null until
    // the loop below sets it.
    m_pages.append(Page{Orv::U8String("信息"), nullptr, buildInfoPage(*m_project)});
    m_pages.append(Page{Orv::U8String("乐器配置"), nullptr, buildInstrumentPage(*m_project)});

    // One prototype, copied for each tab, gives every tab the same 80 by 30 size and the same
    // state colours.
    Orv::SButtonBox::ConstructArgs prototype = Orv::SButtonBox::MakeConstructArgs();
    StyleOf<Orv::SButtonBox_Style>(prototype).Width(80.0f, false).Height(30.0f, false);
    // dynamic_cast returns null when the prototype has no such state or a different style type,
    // and then that colour is simply not set.
    if (auto* selected = dynamic_cast<Orv::SButtonBox_Style*>(prototype.getState(SettingSelectedState))) {
        selected->BackgroundColor(Orv::SColorF(0.29f, 0.55f, 0.92f), true);
    }
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(prototype.getState(Orv::U8String("hover")))) {
        hover->BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.1f), true);
    }
    const Orv::SWidgetRef<UIProjectSettingWindow> self(this);
    for (Page& page : m_pages) {
        Orv::SButtonBox::ConstructArgs tabArgs = prototype;
        Orv::SLabel::ConstructArgs labelArgs = Orv::SLabel::MakeConstructArgs();
        labelArgs.Text(page.name);
        StyleOf<Orv::SLabel_Style>(labelArgs).HAlign(Orv::EHAlign::Center, false).VAlign(Orv::EVAlign::Center, false);
        tabArgs.PushChild(0)[Make<Orv::SLabel>(labelArgs)];
        // The handler finds its page at click time by matching the clicked widget against each
        // tabButton, so it holds no pointer or reference into m_pages.
        tabArgs.MouseClick(Orv::SButtonBox::ClickDelegate([self](const Orv::SPointerEvent& event) {
            UIProjectSettingWindow* window = self.get();
            if (window == nullptr || window->isDestroyed()) {
                return;
            }
            for (const Page& candidate : window->m_pages) {
                if (candidate.tabButton == event.m_widget) {
                    window->selectPage(candidate);
                    return;
                }
            }
        }));
        page.tabButton = Make<Orv::SButtonBox>(tabArgs);
        m_tab_column->addWidget(page.tabButton, INT_MAX, 0);
    }
    // Both pages exist here, so index 0 is valid; the info page shows first.
    selectPage(m_pages[0]);
}

// Lays out, left to right, the tab column, a faint dividing line and the page area.
void UIProjectSettingWindow::buildFrame() {
    Orv::SStackBox::ConstructArgs columnArgs = Orv::SVerticalBox::MakeConstructArgs();
    m_tab_column = Make<Orv::SVerticalBox>(columnArgs);

    UIDividingLine::ConstructArgs lineArgs = UIDividingLine::MakeConstructArgs();
    lineArgs.color = Orv::SColorF(1.0f, 1.0f, 1.0f, 0.1f);

    Orv::SScrollBox::ConstructArgs areaArgs = Orv::SScrollBox::MakeConstructArgs();
    // Fill makes the page area take the width the tab column and the line leave over.
    StyleOf<Orv::SScrollBox_Style>(areaArgs).Fill(true, false).Margin(Orv::SRectF(4.0f), false);
    m_page_area = Make<Orv::SScrollBox>(areaArgs);

    Orv::SStackBox::ConstructArgs frameArgs = Orv::SHorizontalBox::MakeConstructArgs();
    frameArgs.PushChild(0)[m_tab_column].PushChild(0)[Make<UIDividingLine>(lineArgs)].PushChild(0)[m_page_area];
    addWidget(Make<Orv::SHorizontalBox>(frameArgs), INT_MAX, 0);
}

// The check box starts from the project's flag; its handler goes through getProject, so a click
// after the project was replaced changes nothing.
Orv::SWidget* UIProjectSettingWindow::buildInfoPage(const Project& project) {
    Orv::SCheckBox::ConstructArgs boxArgs = Orv::SCheckBox::MakeConstructArgs();
    boxArgs.Text(Orv::U8String("打开时显示")).Checked(project.getShowInfoOnOpening());
    StyleOf<Orv::SCheckBox_Style>(boxArgs).Margin(RowMargin, false);
    m_show_on_open_box = Make<Orv::SCheckBox>(boxArgs);
    m_show_on_open_box->setCheckedEvent([self = Orv::SWidgetRef<UIProjectSettingWindow>(this)](bool checked) {
        UIProjectSettingWindow* window = self.get();
        Project* target = window != nullptr && !window->isDestroyed() ? window->getProject() : nullptr;
        if (target != nullptr) {
            target->setShowInfoOnOpening(checked);
        }
    });

    // Builds one label-and-edit row and writes the new edit into `edit`, which is how
    // m_title_edit, m_subtitle_edit and m_remarks_edit get set; `which` rides in the confirm
    // handler so applyText knows which text to store.
    const auto row = [this](const char* label, Text which, const Orv::U8String& text, bool multiLine,
                            Orv::STextEdit*& edit) {
        Orv::STextEdit::ConstructArgs editArgs = Orv::STextEdit::MakeConstructArgs();
        editArgs.m_text = text;
        // Only the remarks row is multi-line, and only it gets the hint text.
        if (multiLine) {
            editArgs.m_hint_text = Orv::U8String("支持多行");
        }
        // Text is applied when an edit is confirmed, not on each keystroke.
        editArgs.m_text_confirmed = [self = Orv::SWidgetRef<UIProjectSettingWindow>(this),
                                     which](const Orv::U8String& confirmed) {
            UIProjectSettingWindow* window = self.get();
            if (window != nullptr && !window->isDestroyed()) {
                window->applyText(which, confirmed);
            }
        };
        StyleOf<Orv::STextEdit_Style>(editArgs).MultiLine(multiLine, false).Fill(true, false);
        edit = Make<Orv::STextEdit>(editArgs);
        Orv::SStackBox::ConstructArgs rowArgs = Orv::SHorizontalBox::MakeConstructArgs();
        StyleOf<Orv::SStackBox_Style>(rowArgs).Margin(RowMargin, false);
        rowArgs.PushChild(0)[MakeSettingLabel(label)].PushChild(0)[edit];
        return Make<Orv::SHorizontalBox>(rowArgs);
    };

    Orv::SStackBox::ConstructArgs pageArgs = Orv::SVerticalBox::MakeConstructArgs();
    pageArgs.PushChild(0)[m_show_on_open_box]
        .PushChild(0)[row("标题：", Text::Title, project.getTitle(), false, m_title_edit)]
        .PushChild(0)[row("副标题：", Text::Subtitle, project.getSubtitle(), false, m_subtitle_edit)]
        .PushChild(0)[row("备注：", Text::Remarks, project.getComments(), true, m_remarks_edit)];
    return Make<Orv::SVerticalBox>(pageArgs);
}

Orv::SWidget* UIProjectSettingWindow::buildInstrumentPage(const Project& project) {
    Orv::SComboBox::ConstructArgs comboArgs = Orv::SComboBox::MakeConstructArgs();
    comboArgs.m_popup_width = 200.0f;
    // Forward keeps a selection that arrives after the window is gone from reaching it.
    comboArgs.m_selected = Forward(*this, &UIProjectSettingWindow::switchInstrument);
    m_instrument_combo = Make<Orv::SComboBox>(comboArgs);
    // The combo is filled here, before the editor exists; updatePresetState below has to wait
    // until both the editor and the notice are made, since it touches both.
    fillInstrumentCombo(project);

    Orv::SStackBox::ConstructArgs comboRowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    comboRowArgs.PushChild(0)[MakeSettingLabel("乐器：")].PushChild(0)[m_instrument_combo];

    UIAttributeObject::ConstructArgs editorArgs = UIAttributeObject::MakeConstructArgs();
    // The editor works on the project's instrument itself; each field edit is reported through
    // fieldChanged.
    editorArgs.object = project.getInstrument();
    editorArgs.fieldChanged = Forward(*this, &UIProjectSettingWindow::onInstrumentFieldChanged);
    m_property_editor = Make<UIAttributeObject>(editorArgs);

    Orv::SLabel::ConstructArgs noticeArgs = Orv::SLabel::MakeConstructArgs();
    noticeArgs.Text(Orv::U8String("*预设无法修改"));
    StyleOf<Orv::SLabel_Style>(noticeArgs).Margin(Orv::SRectF(5.0f), false);
    m_preset_notice = Make<Orv::SLabel>(noticeArgs);
    updatePresetState(project);

    Orv::SStackBox::ConstructArgs pageArgs = Orv::SVerticalBox::MakeConstructArgs();
    pageArgs.PushChild(0)[Make<Orv::SHorizontalBox>(comboRowArgs)].PushChild(0)[m_property_editor].PushChild(
        0)[m_preset_notice];
    return Make<Orv::SVerticalBox>(pageArgs);
}

// Each option's value is a class name, which switchInstrument looks up again. Example: the current
// class has flag "x" and the factory lists A (group, flag "x"), the current class (group, flag
// "x") and B (no group); the options are A and the current class, and selected becomes 1.
void UIProjectSettingWindow::fillInstrumentCombo(const Project& project) {
    m_instrument_combo->clearOptions();
    const Instrument* instrument = project.getInstrument();
    if (instrument == nullptr) {
        return;
    }
    Orv::SClass* current = instrument->getClass();
    const char* flag = current->getMetadata("switch_flag");
    // A class with no flag, or an empty one, offers no switch: one option, its own class, chosen
    // at index 0.
    if (flag == nullptr || *flag == '\0') {
        // Cannot be switched: the instrument's own class only.
        m_instrument_combo->addOption(
            Orv::SComboBoxOption(InstrumentChoiceText(*current), Orv::U8String(current->getName()), false));
        m_instrument_combo->setSelectedId(0);
        return;
    }
    unsigned int selected = 0;
    // Options follow the factory's class order. If the current class has no "group" it is not
    // listed, and selected stays 0.
    for (Orv::SClass* candidate : Orv::SClassFactory::GetClasses()) {
        if (candidate == nullptr || candidate->getMetadata("group") == nullptr ||
            !SameText(candidate->getMetadata("switch_flag"), flag)) {
            continue;
        }
        if (candidate == current) {
            // The size before this class is added is the index its option is about to get.
            selected = static_cast<unsigned int>(m_instrument_combo->getOptions().size());
        }
        m_instrument_combo->addOption(
            Orv::SComboBoxOption(InstrumentChoiceText(*candidate), Orv::U8String(candidate->getName()), false));
    }
    m_instrument_combo->setSelectedId(selected);
}

// Called at build time and after every switch, so the editor and the notice follow the instrument
// now held.
void UIProjectSettingWindow::updatePresetState(const Project& project) {
    const bool preset = IsPreset(project);
    m_property_editor->getStyle()->setEnabled(!preset);
    m_property_editor->invalidate(Orv::EInvalidFlag::Paint);
    SetSettingShown(m_preset_notice, preset);
}

// Pointers are compared only: a stale m_project is never followed, and after a replacement every
// write through this returns early.
Project* UIProjectSettingWindow::getProject() const {
    Project* project = AppHost::Get().getProject();
    return project != nullptr && project == m_project ? project : nullptr;
}

// An out-of-range enum value gets null.
Orv::STextEdit* UIProjectSettingWindow::getTextEdit(Text which) const {
    switch (which) {
    case Text::Title:
        return m_title_edit;
    case Text::Subtitle:
        return m_subtitle_edit;
    case Text::Remarks:
        return m_remarks_edit;
    }
    return nullptr;
}

void UIProjectSettingWindow::applyText(Text which, const Orv::U8String& text) {
    Project* project = getProject();
    if (project == nullptr) {
        return;
    }
    // Any value other than Title or Subtitle reads the remarks.
    const Orv::U8String stored = which == Text::Title      ? project->getTitle()
                                 : which == Text::Subtitle ? project->getSubtitle()
                                                           : project->getComments();
    // Leaving a field without editing it is no change.
    if (stored == text) {
        return;
    }
    // A non-empty text turns "打开时显示" on in both the box and the project; emptying a text stores ""
    // and leaves the flag as it was.
    if (!text.empty()) {
        m_show_on_open_box->setChecked(true);
        project->setShowInfoOnOpening(true);
    }
    switch (which) {
    case Text::Title:
        project->setTitle(text);
        break;
    case Text::Subtitle:
        project->setSubtitle(text);
        break;
    case Text::Remarks:
        project->setComments(text);
        break;
    }
    // Reached only when a text really changed, so confirming unchanged text never marks the
    // project.
    project->markModified();
}

// Order matters: the editor lets go of the old instrument, the class is switched under the player
// lock, then the editor takes the new instrument and the preset state is refreshed.
void UIProjectSettingWindow::switchInstrument(unsigned int index) {
    Project* project = getProject();
    const Orv::SArray<Orv::SComboBoxOption>& options = m_instrument_combo->getOptions();
    // Guards against an index past the options, including an empty combo.
    if (project == nullptr || index >= static_cast<unsigned int>(options.size())) {
        return;
    }
    Orv::SClass* instrumentClass = Orv::SClassFactory::GetClass(options[index].value.data());
    // The same class again would only trade the instrument for a fresh one and lose its settings.
    if (instrumentClass == nullptr ||
        (project->getInstrument() != nullptr && project->getInstrument()->getClass() == instrumentClass)) {
        return;
    }
    // The editor's rows hold addresses inside the instrument that is about to go.
    m_property_editor->setObject(nullptr);
    {
        // The project re-sorts its notes, which the player reads on its own thread.
        const PlayerLock lock(AppHost::Get().getPlayer());
        project->setInstrumentClass(instrumentClass);
    }
    m_property_editor->setObject(project->getInstrument());
    updatePresetState(*project);
    // When there is a host and a main frame, it is asked for a fresh layout and paint after the
    // switch.
    if (ProgramHost* application = ProgramHost::Get()) {
        if (Orv::SAbstractWindow* mainWindow = application->getMainFrame()) {
            mainWindow->invalidate(Orv::EInvalidFlag::Paint | Orv::EInvalidFlag::Layout);
        }
    }
}

// Only a field whose type is a class held by value, not by pointer, and descends from Timbre makes
// the channels refresh their timbre; IsClassExist fills fieldClass. Every field change, timbre or
// not, marks the project modified.
void UIProjectSettingWindow::onInstrumentFieldChanged(Orv::SField* field) {
    Project* project = getProject();
    if (project == nullptr || field == nullptr) {
        return;
    }
    const Orv::EFieldType& type = field->type();
    Orv::SClass* fieldClass = nullptr;
    if (type.type_id() == Orv::EFieldType::Class && !type.is_ptr() && type.type_name() != nullptr &&
        Orv::SClassFactory::IsClassExist(type.type_name(), &fieldClass) && fieldClass != nullptr &&
        fieldClass->isDescendantOf(Timbre::StaticClass())) {
        project->updateChannelsTimbre();
    }
    project->markModified();
}

// Only tabs are in the tab column, so every one becomes selected or normal. The content taken out
// of the page area stays in m_pages, and getSelectedPage and onDestruct tell shown from hidden by
// whether it has a parent.
void UIProjectSettingWindow::selectPage(const Page& page) {
    for (Orv::SWidget* tab : m_tab_column->getChildren()) {
        tab->setState(tab == page.tabButton ? SettingSelectedState : SettingNormalState, true, false);
    }
    m_page_area->clearChildren();
    if (page.content != nullptr) {
        m_page_area->addWidget(page.content, INT_MAX, 0);
    }
}

// The shown page is the first whose content has a parent; null before any selection, or when no
// pages were built for lack of a project.
const UIProjectSettingWindow::Page* UIProjectSettingWindow::getSelectedPage() const {
    for (const Page& page : m_pages) {
        if (page.content != nullptr && page.content->getParent() != nullptr) {
            return &page;
        }
    }
    return nullptr;
}

// The shown page goes with the window's tree; the hidden page has no parent, so it is destroyed
// here, unless it already has been.
void UIProjectSettingWindow::onDestruct() {
    // First: the instrument may be gone already (the project was replaced), and the rows must not write
    // into it as the tree takes the focus from them.
    if (m_property_editor != nullptr) {
        m_property_editor->setObject(nullptr);
    }
    for (Page& page : m_pages) {
        if (page.content != nullptr && page.content->getParent() == nullptr && !page.content->isDestroyed()) {
            page.content->destroyAll(false);
        }
    }
    // Focus goes back to the parent window before the base tears the window down.
    DialogLook::FocusParent(getParentWindow());
    Orv::SWindow::onDestruct();
}

// Every change is already in the project, so closing only dismisses the dialog.
void UIProjectSettingWindow::onCloseButtonClick() {
    DialogLook::CloseDialog(*this);
}

} // namespace Qvk
