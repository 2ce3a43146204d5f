// The main window's menus 文件, 编辑 and 帮助: their items, which of them need an open project, the refresh
// when a menu opens, and the help menu's "new" badges.

#include "app/dialogs/UIAudioExportWindow.h"
#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/HelpRequest.h"
#include "app/mainwindow/ImportMidiFile.h"
#include "app/mainwindow/MainWindowParts.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/pianoroll/UIEditMidiView.h"
#include "app/shell/Application.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SMenuBar.h"
#include "orvgui/menu/SMenu.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/project/Project.h"

namespace Qvk {

using namespace MainWindowParts;

namespace {

const Orv::U8String NoProjectDisable(NoProjectDisableClass);
// Items of the note editing view's operations (selection, transposition, scaling, velocity, quantisation).
const Orv::U8String NoteEditingClass("note_editing");

using Element = Orv::SMenuElement;
using Handler = void (UIMainWindow::*)();

Element Item(UIMainWindow* window, const char* label, Handler handler) {
    Element element = Orv::SMenu::Button(Orv::U8String(label));
    if (handler != nullptr) {
        element.Bind_Click(
            Element::ClickCallback(window, [handler](UIMainWindow* owner, Element*) { (owner->*handler)(); }));
    }
    return element;
}

// Whether the piano roll's note editing view exists to take the note operations.
// FIXME: the note editing view (selection, transposition, scaling, velocity, quantisation, the edit menu's
// refresh) is not built yet: until it is, its menu items stay disabled here and are bound to nothing. When
// it comes, this returns whether the project editor's MIDI panel has it, and NoteOperation() below binds
// each item to its call.
bool NoteEditingViewAvailable(const UIMainWindow&) {
    return false;
}

// An item of a note operation; `classes` besides the note editing mark.
Element NoteOperation(const char* label, const char* classes = "") {
    Element element = Orv::SMenu::Button(Orv::U8String(label));
    Orv::U8String names = NoteEditingClass;
    if (*classes != '\0') {
        names += Orv::U8String(" ") + Orv::U8String(classes);
    }
    element.Class(names).Disable(true);
    return element;
}

Orv::SMenu FileMenu(UIMainWindow* window) {
    Orv::SMenu menu(Orv::U8String("文件"));
    menu.ID(Orv::U8String("file")).Width(130.0f);
    menu.Append(Item(window, "新建", &UIMainWindow::newProject)
                    .Description(Orv::U8String("Ctrl+N"))
                    .Icon(LoadSvg("resources/icon_transpose.svg")));
    menu.Append(Item(window, "打开...", &UIMainWindow::openProjectByDialog).Description(Orv::U8String("Ctrl+O")));
    menu.Append(Item(window, "关闭", &UIMainWindow::closeProject).Class(NoProjectDisable));
    menu.Append(Orv::SMenu::DividingLine());
    menu.Append(
        Orv::SMenu::Button(Orv::U8String("保存"))
            .Description(Orv::U8String("Ctrl+S"))
            .Class(NoProjectDisable)
            .Bind_Click(Element::ClickCallback(window, [](UIMainWindow* owner, Element*) { owner->save(false); })));
    menu.Append(
        Orv::SMenu::Button(Orv::U8String("另存为..."))
            .Class(NoProjectDisable)
            .Bind_Click(Element::ClickCallback(window, [](UIMainWindow* owner, Element*) { owner->save(true); })));
    menu.Append(Orv::SMenu::DividingLine());
    menu.Append(Item(window, "生成...", &UIMainWindow::generate).Class(NoProjectDisable));
    menu.Append(Orv::SMenu::DividingLine());
    menu.Append(Orv::SMenu::Button(Orv::U8String("导入"))
                    .Class(NoProjectDisable)
                    .Append(Orv::SMenu::Button(Orv::U8String("mid"))
                                .Bind_Click(Element::ClickCallback(window, [](UIMainWindow* owner, Element*) {
                                    ImportMidiFile(owner, Orv::U8String());
                                }))));
    menu.Append(Orv::SMenu::Button(Orv::U8String("导出..."))
                    .Class(NoProjectDisable)
                    .Append(Item(window, "mid", &UIMainWindow::exportMidi))
                    .Append(Orv::SMenu::Button(Orv::U8String("mp3"))
                                .Bind_Click(Element::ClickCallback(window,
                                                                   [](UIMainWindow* owner, Element*) {
                                                                       owner->exportAudio(UIAudioExportWindow::Mp3);
                                                                   })))
                    .Append(Orv::SMenu::Button(Orv::U8String("wav"))
                                .Bind_Click(Element::ClickCallback(window,
                                                                   [](UIMainWindow* owner, Element*) {
                                                                       owner->exportAudio(UIAudioExportWindow::Wav);
                                                                   })))
                    .Append(Item(window, "旧版本viza", &UIMainWindow::exportViza).ID(Orv::U8String("export_viza"))));
    return menu;
}

Orv::SMenu EditMenu(UIMainWindow* window) {
    const auto undoRedo = [window](const char* label, const char* keys, bool undo) {
        return Orv::SMenu::Button(Orv::U8String(label))
            .Description(Orv::U8String(keys))
            .Class(NoProjectDisable)
            .Bind_Click(Element::ClickCallback(window, [undo](UIMainWindow* owner, Element*) {
                if (Editor* editor = TheEditor(); editor != nullptr && editor->getProject() != nullptr) {
                    // A gesture still holding notes ends first: the undo may remove them.
                    if (UIProjectEditor* projectEditor = owner->getProjectEditor()) {
                        if (UIMidiPanel* panel = projectEditor->getMidiPanel(); panel && panel->getEditView()) {
                            panel->getEditView()->cancelGesture();
                        }
                    }
                    if (undo) {
                        editor->undo();
                    } else {
                        editor->redo();
                    }
                }
                owner->invalidate(Orv::EInvalidFlag::Paint);
            }));
    };
    Orv::SMenu menu(Orv::U8String("编辑"));
    menu.ID(Orv::U8String("edit")).Width(130.0f);
    menu.Append(undoRedo("撤消", "Ctrl+Z", true));
    menu.Append(undoRedo("重做", "Ctrl+Y", false));
    menu.Append(Orv::SMenu::DividingLine());
    menu.Append(NoteOperation("选择", NoProjectDisableClass)
                    .Append(NoteOperation("全选").Description(Orv::U8String("Ctrl+A")).ID(Orv::U8String("selectall")))
                    .Append(NoteOperation("反选").ID(Orv::U8String("inverse_select")))
                    .Append(Orv::SMenu::DividingLine())
                    .Append(NoteOperation("时间线左侧音符").ID(Orv::U8String("selectall_left")))
                    .Append(NoteOperation("时间线右侧音符").ID(Orv::U8String("selectall_right")))
                    .Append(Orv::SMenu::DividingLine())
                    .Append(NoteOperation("过近连音").ID(Orv::U8String("selectall_nearly_notes")))
                    .Append(NoteOperation("重叠音符").ID(Orv::U8String("selectall_overlapped_notes")))
                    .Append(NoteOperation("域外音符").ID(Orv::U8String("selectall_overflow_notes"))));
    menu.Append(Orv::SMenu::DividingLine());
    menu.Append(NoteOperation("移调", "can_global_s no_project_disable")
                    .NextLevelWidth(150.0f)
                    .Append(NoteOperation("上移一个半音").Description(Orv::U8String("Shitf + ↑")))
                    .Append(NoteOperation("下移一个半音").Description(Orv::U8String("Shitf + ↓")))
                    .Append(NoteOperation("上移一个八度").Description(Orv::U8String("Ctrl + ↑")))
                    .Append(NoteOperation("下移一个八度").Description(Orv::U8String("Ctrl + ↓"))));
    menu.Append(NoteOperation("缩放", "can_global no_project_disable")
                    .Append(NoteOperation("0.5倍"))
                    .Append(NoteOperation("1.5倍"))
                    .Append(NoteOperation("2.0倍"))
                    .Append(NoteOperation("自定义")));
    menu.Append(NoteOperation("固定力度", "can_global_s no_project_disable")
                    .Append(NoteOperation("10%"))
                    .Append(NoteOperation("30%"))
                    .Append(NoteOperation("50%"))
                    .Append(NoteOperation("70%"))
                    .Append(NoteOperation("80%"))
                    .Append(NoteOperation("自定义")));
    menu.Append(NoteOperation("量化", "can_global_s no_project_disable"));
    menu.Append(Orv::SMenu::DividingLine());
    menu.Append(Orv::SMenu::Button(Orv::U8String("首选项")).Bind_Click([](Element*) {
        if (Application* application = Application::Get()) {
            application->showAppSettingWindow();
        }
    }));
    menu.Append(Orv::SMenu::Button(Orv::U8String("工程设置")).Class(NoProjectDisable).Bind_Click([](Element*) {
        if (Application* application = Application::Get()) {
            application->showProjectSettingWindow();
        }
    }));
    return menu;
}

// A help menu item that opens a window of the application and wears a badge until the usage record marks
// it as seen.
struct SeenOnce {
    const char* label;
    const char* id;
    const char* usageKey;
    void (Application::*open)();
};
constexpr SeenOnce ExampleProjects{"示例工程...", "help-examlpe-projects", "help-menu-examlpe-projects",
                                   &Application::showExampleProjectsWindow};
constexpr SeenOnce AutoSaved{"自动备份...", "help-auto-save", "help-menu-auto-save",
                             &Application::showAutoSavedProjectsWindow};
constexpr SeenOnce UpdateLog{"更新日志...", "help-update-log", "help-menu-update-log",
                             &Application::showUpdateLogWindow};
constexpr const SeenOnce* SeenOnceItems[] = {&ExampleProjects, &AutoSaved, &UpdateLog};

Element SeenOnceItem(const SeenOnce& item) {
    return Orv::SMenu::Button(Orv::U8String(item.label))
        .ID(Orv::U8String(item.id))
        .Bind_Click([open = item.open, key = Orv::U8String(item.usageKey)](Element* element) {
            Application* application = Application::Get();
            if (application == nullptr) {
                return;
            }
            (application->*open)();
            application->getUsageInfo().markAsRead(key);
            if (element != nullptr) {
                element->m_Badge = false;
            }
            // The menu window may hand over a copy of the item: the bar's own item follows the record.
            if (UIMainWindow* window = application->getMainWindow()) {
                window->updateHelpBadges();
            }
        });
}

Orv::SMenu HelpMenu(UIMainWindow* window) {
    Orv::SMenu menu(Orv::U8String("帮助"));
    menu.ID(Orv::U8String("help")).Width(130.0f);
    menu.Append(Item(window, "关于", &UIMainWindow::showAboutWindow));
    menu.Append(Item(window, "查看帮助...", &UIMainWindow::showHelp).ID(Orv::U8String("help-doc")));
    menu.Append(Orv::SMenu::DividingLine());
    menu.Append(SeenOnceItem(ExampleProjects));
    menu.Append(SeenOnceItem(AutoSaved));
    menu.Append(Orv::SMenu::DividingLine());
    menu.Append(SeenOnceItem(UpdateLog));
    menu.Append(Orv::SMenu::Button(Orv::U8String("辅助功能"))
                    .Append(Item(window, "虚拟摇杆", &UIMainWindow::showVirtualCrankWindow)));
    return menu;
}

} // namespace

Orv::SMenuBar* UIMainWindow::buildMenuBar() {
    Orv::SMenuBar::ConstructArgs args = Orv::SMenuBar::MakeConstructArgs();
    args.wrap = false;
    args.menus.append(FileMenu(this));
    args.menus.append(EditMenu(this));
    args.menus.append(HelpMenu(this));
    args.popupDelegate = Orv::SMenuBar::PopupDelegate(this, &UIMainWindow::onMenuPopup);
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(args.buttonTemplate).BorderRadius(Orv::SRectCornerF(2.0f), false);
    return Orv::ControlParts::Make<Orv::SMenuBar>(args);
}

void UIMainWindow::updateMenuEnabling() {
    const bool open = OpenProject() != nullptr;
    for (Orv::SWidget* widget : getWidgetsByStyleClass(NoProjectDisable)) {
        if (widget->getStyle()->getEnabled() != open) {
            widget->getStyle()->setEnabled(open);
        }
    }
    if (m_menu_bar == nullptr) {
        return;
    }
    const bool editing = open && NoteEditingViewAvailable(*this);
    for (Orv::SMenu& menu : m_menu_bar->getMenus()) {
        for (Orv::SMenuElement* element : menu.getElementsByClass(NoProjectDisable)) {
            element->m_Disable = !open;
        }
        for (Orv::SMenuElement* element : menu.getElementsByClass(NoteEditingClass)) {
            element->m_Disable = !editing;
        }
    }
}

void UIMainWindow::onMenuPopup(Orv::SMenu* menu) {
    if (menu == nullptr) {
        return;
    }
    if (Orv::SMenuElement* viza = menu->getElementById(Orv::U8String("export_viza"))) {
        // The old text format holds only the 30-note paper strip.
        const Project* project = OpenProject();
        viza->m_Disable = project != nullptr && dynamic_cast<const Instrument_Preset_PaperStripMusicBox_30Note*>(
                                                    project->getInstrument()) == nullptr;
    }
    // FIXME: on the edit menu the note editing view marks the can_global items for the selection and sets
    // its clipboard items, once it exists (see NoteEditingViewAvailable).
}

void UIMainWindow::updateHelpBadges() {
    Application* application = Application::Get();
    Orv::SMenu* help = m_menu_bar != nullptr ? m_menu_bar->getMenu(Orv::U8String("help")) : nullptr;
    if (application == nullptr || help == nullptr) {
        return;
    }
    const UsageInfo& usage = application->getUsageInfo();
    if (Orv::SMenuElement* doc = help->getElementById(Orv::U8String("help-doc"))) {
        const Orv::U8String& address = application->getHelpUrl();
        doc->m_Badge = IsAcceptableHelpAddress(address) && !usage.isMarkedAsRead(address);
    }
    for (const SeenOnce* item : SeenOnceItems) {
        if (Orv::SMenuElement* element = help->getElementById(Orv::U8String(item->id))) {
            element->m_Badge = !usage.isMarkedAsRead(Orv::U8String(item->usageKey));
        }
    }
}

} // namespace Qvk
