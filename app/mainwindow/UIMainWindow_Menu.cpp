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
#include "app/services/AppHost.h"
#include "app/services/AppResourceManager.h"
#include "app/services/ProgramHost.h"
#include "app/tracks/NoteVelocity.h"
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

const Orv::U8String MenuNoProjectDisable(NoProjectDisableClass);

using Element = Orv::SMenuElement;
using Handler = void (UIMainWindow::*)();

// Builds a button with the given label. A non-null handler is bound as a click that calls that
// member function on the owner window given to the callback. A null handler leaves the button with
// no click binding.
Element Item(UIMainWindow* window, const char* label, Handler handler) {
    Element element = Orv::SMenu::Button(Orv::U8String(label));
    if (handler != nullptr) {
        element.Bind_Click(
            Element::ClickCallback(window, [handler](UIMainWindow* owner, Element*) { (owner->*handler)(); }));
    }
    return element;
}

// The note editing view of the open project's MIDI panel, or null.
UIEditMidiView* EditView(const UIMainWindow& window) {
    // Each link in the chain may be missing, and the first null one makes the result null. Callers
    // therefore test only the returned view.
    UIProjectEditor* projectEditor = window.getProjectEditor();
    UIMidiPanel* panel = projectEditor != nullptr ? projectEditor->getMidiPanel() : nullptr;
    return panel != nullptr ? panel->getEditView() : nullptr;
}

// An item running a note operation on the note editing view; nothing without one.
template <typename F> Element NoteOperation(UIMainWindow* window, const char* label, F operation) {
    // The view is looked up when the item is clicked, not when the menu is built, so the item acts
    // on whatever project is open at that moment. With no project editor, no MIDI panel or no edit
    // view, the click does nothing.
    return Orv::SMenu::Button(Orv::U8String(label))
        .Bind_Click(Element::ClickCallback(window, [operation](UIMainWindow* owner, Element*) {
            if (UIEditMidiView* view = EditView(*owner)) {
                operation(*view);
            }
        }));
}

Orv::SMenu FileMenu(UIMainWindow* window) {
    // The 文件 menu holds project life-cycle items. Each item that needs an open project carries
    // MenuNoProjectDisable, so updateMenuEnabling greys it while nothing is open.
    Orv::SMenu menu(Orv::U8String("文件"));
    menu.ID(Orv::U8String("file")).Width(130.0f);
    menu.Append(Item(window, "新建", &UIMainWindow::newProject)
                    .Description(Orv::U8String("Ctrl+N"))
                    .Icon(LoadResourceSvg("resources/icon_transpose.svg")));
    menu.Append(Item(window, "打开...", &UIMainWindow::openProjectByDialog).Description(Orv::U8String("Ctrl+O")));
    menu.Append(Item(window, "关闭", &UIMainWindow::closeProject).Class(MenuNoProjectDisable));
    menu.Append(Orv::SMenu::DividingLine());
    // 保存 and 另存为... call the same save method. The bool argument, false here and true for the
    // second item, is the only difference between them.
    menu.Append(
        Orv::SMenu::Button(Orv::U8String("保存"))
            .Description(Orv::U8String("Ctrl+S"))
            .Class(MenuNoProjectDisable)
            .Bind_Click(Element::ClickCallback(window, [](UIMainWindow* owner, Element*) { owner->save(false); })));
    menu.Append(
        Orv::SMenu::Button(Orv::U8String("另存为..."))
            .Class(MenuNoProjectDisable)
            .Bind_Click(Element::ClickCallback(window, [](UIMainWindow* owner, Element*) { owner->save(true); })));
    menu.Append(Orv::SMenu::DividingLine());
    menu.Append(Item(window, "生成...", &UIMainWindow::generate).Class(MenuNoProjectDisable));
    menu.Append(Orv::SMenu::DividingLine());
    menu.Append(Orv::SMenu::Button(Orv::U8String("导入"))
                    .Class(MenuNoProjectDisable)
                    .Append(Orv::SMenu::Button(Orv::U8String("mid"))
                                .Bind_Click(Element::ClickCallback(window, [](UIMainWindow* owner, Element*) {
                                    ImportMidiFile(owner, Orv::U8String());
                                }))));
    // The export parent needs a project. mid goes through exportMidi, while mp3 and wav share
    // exportAudio with a format constant. The viza entry gets the ID export_viza, which
    // onMenuPopup looks up on every popup to set its disabled flag.
    menu.Append(Orv::SMenu::Button(Orv::U8String("导出..."))
                    .Class(MenuNoProjectDisable)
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
    // Builds the undo or redo item. The editor and its project are checked at click time. The
    // repaint at the end runs whether or not anything was undone or redone.
    const auto undoRedo = [window](const char* label, const char* keys, bool undo) {
        return Orv::SMenu::Button(Orv::U8String(label))
            .Description(Orv::U8String(keys))
            .Class(MenuNoProjectDisable)
            .Bind_Click(Element::ClickCallback(window, [undo](UIMainWindow* owner, Element*) {
                // With no editor or no project both steps are skipped, but the owner is still
                // invalidated for painting.
                if (Editor* editor = AppHost::Get().getEditor(); editor != nullptr && editor->getProject() != nullptr) {
                    // A gesture still holding notes ends first: the undo may remove them.
                    if (UIProjectEditor* projectEditor = owner->getProjectEditor()) {
                        if (UIMidiPanel* panel = projectEditor->getMidiPanel(); panel && panel->getEditView()) {
                            // Cancelling comes before undo or redo, so the command never removes
                            // notes that a drag in the view still refers to.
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
    // Builds a selection item. type and kind are passed unchanged to selectNotes, and id becomes
    // the element's ID. The last three items share type 4 and differ only in kind.
    const auto select = [window](const char* label, const char* id, int32_t type, uint8_t kind) {
        return NoteOperation(window, label, [type, kind](UIEditMidiView& view) { view.selectNotes(type, kind); })
            .ID(Orv::U8String(id));
    };
    menu.Append(Orv::SMenu::Button(Orv::U8String("选择"))
                    .Class(MenuNoProjectDisable)
                    .Append(select("全选", "selectall", 0, 0).Description(Orv::U8String("Ctrl+A")))
                    .Append(select("反选", "inverse_select", 1, 0))
                    .Append(Orv::SMenu::DividingLine())
                    .Append(select("时间线左侧音符", "selectall_left", 2, 0))
                    .Append(select("时间线右侧音符", "selectall_right", 3, 0))
                    .Append(Orv::SMenu::DividingLine())
                    .Append(select("过近连音", "selectall_nearly_notes", 4, 2))
                    .Append(select("重叠音符", "selectall_overlapped_notes", 4, 1))
                    .Append(select("域外音符", "selectall_overflow_notes", 4, 4)));
    menu.Append(Orv::SMenu::DividingLine());
    // Builds a transpose item that calls quickMove with a direction and an amount. The semitone
    // entries pass 1 and the octave entries pass 12. The key hint goes into the description text
    // only and binds no shortcut.
    const auto move = [window](const char* label, const char* keys, UIEditMidiView::TransposeDir dir, int32_t amount) {
        return NoteOperation(window, label, [dir, amount](UIEditMidiView& view) { view.quickMove(dir, amount); })
            .Description(Orv::U8String(keys));
    };
    // NextLevelWidth widens this submenu to 150, while the menu itself is 130, to fit the labels
    // with their key hints.
    menu.Append(Orv::SMenu::Button(Orv::U8String("移调"))
                    .Class(Orv::U8String("can_global_s no_project_disable"))
                    .NextLevelWidth(150.0f)
                    .Append(move("上移一个半音", "Shitf + ↑", UIEditMidiView::Up, 1))
                    .Append(move("下移一个半音", "Shitf + ↓", UIEditMidiView::Down, 1))
                    .Append(move("上移一个八度", "Ctrl + ↑", UIEditMidiView::Up, 12))
                    .Append(move("下移一个八度", "Ctrl + ↓", UIEditMidiView::Down, 12)));
    // Builds a scale item that passes factor straight to scaleNotes. The fixed entries are 0.5,
    // 1.5 and 2.0; 自定义 opens the view's scale window instead.
    const auto scale = [window](const char* label, float factor) {
        return NoteOperation(window, label, [factor](UIEditMidiView& view) { view.scaleNotes(factor); });
    };
    menu.Append(Orv::SMenu::Button(Orv::U8String("缩放"))
                    .Class(Orv::U8String("can_global no_project_disable"))
                    .Append(scale("0.5倍", 0.5f))
                    .Append(scale("1.5倍", 1.5f))
                    .Append(scale("2.0倍", 2.0f))
                    .Append(NoteOperation(window, "自定义", [](UIEditMidiView& view) { view.openScaleWindow(); })));
    // Builds a fixed-velocity item. The fraction, from 0.1 for 10% to 0.8 for 80%, is passed to
    // setNotesVelocity together with NoteVelocity::FixedMarker.
    const auto fixed = [window](const char* label, float velocity) {
        return NoteOperation(window, label, [velocity](UIEditMidiView& view) {
            view.setNotesVelocity(velocity, NoteVelocity::FixedMarker);
        });
    };
    menu.Append(Orv::SMenu::Button(Orv::U8String("固定力度"))
                    .Class(Orv::U8String("can_global_s no_project_disable"))
                    .Append(fixed("10%", 0.1f))
                    .Append(fixed("30%", 0.3f))
                    .Append(fixed("50%", 0.5f))
                    .Append(fixed("70%", 0.7f))
                    .Append(fixed("80%", 0.8f))
                    .Append(NoteOperation(window, "自定义", [](UIEditMidiView& view) { view.openVelocityWindow(); })));
    menu.Append(NoteOperation(window, "量化", [](UIEditMidiView& view) {
                    view.quantizeNotes();
                }).Class(Orv::U8String("can_global_s no_project_disable")));
    menu.Append(Orv::SMenu::DividingLine());
    // This click takes only the element, because it needs just the global ProgramHost. It carries
    // no no-project class, so 首选项 stays enabled without a project.
    menu.Append(Orv::SMenu::Button(Orv::U8String("首选项")).Bind_Click([](Element*) {
        if (ProgramHost* application = ProgramHost::Get()) {
            application->showAppSettingWindow();
        }
    }));
    // 工程设置 needs an open project and is greyed otherwise. It still checks that the host exists
    // before opening the window.
    menu.Append(Orv::SMenu::Button(Orv::U8String("工程设置")).Class(MenuNoProjectDisable).Bind_Click([](Element*) {
        if (ProgramHost* application = ProgramHost::Get()) {
            application->showProjectSettingWindow();
        }
    }));
    return menu;
}

// A help menu item that opens a window of the application and wears a badge until the usage record marks
// it as seen.
struct SeenOnce {
    // Text shown on the menu button.
    const char* label;
    // Element ID set on the button, which updateHelpBadges looks up to set the badge.
    const char* id;
    // Key written to the usage record on click and tested to decide whether the badge shows.
    const char* usageKey;
    // ProgramHost member called to open the window.
    void (ProgramHost::*open)();
};
constexpr SeenOnce ExampleProjects{"示例工程...", "help-examlpe-projects", "help-menu-examlpe-projects",
                                   &ProgramHost::showExampleProjectsWindow};
constexpr SeenOnce AutoSaved{"自动备份...", "help-auto-save", "help-menu-auto-save",
                             &ProgramHost::showAutoSavedProjectsWindow};
constexpr SeenOnce UpdateLog{"更新日志...", "help-update-log", "help-menu-update-log",
                             &ProgramHost::showUpdateLogWindow};
// updateHelpBadges walks this list. A seen-once item appended in HelpMenu but left out of this
// list never has its badge refreshed.
constexpr const SeenOnce* SeenOnceItems[] = {&ExampleProjects, &AutoSaved, &UpdateLog};

Element SeenOnceItem(const SeenOnce& item) {
    // The callback captures the member pointer and a U8String copy of the key, so it does not
    // refer back to the SeenOnce object. With no ProgramHost the click does nothing. Otherwise it
    // opens the window, marks the key read, clears the clicked element's badge and then recomputes
    // every badge in the bar.
    return Orv::SMenu::Button(Orv::U8String(item.label))
        .ID(Orv::U8String(item.id))
        .Bind_Click([open = item.open, key = Orv::U8String(item.usageKey)](Element* element) {
            ProgramHost* application = ProgramHost::Get();
            if (application == nullptr) {
                return;
            }
            (application->*open)();
            application->getUsageInfo().markAsRead(key);
            if (element != nullptr) {
                element->m_Badge = false;
            }
            // The menu window may hand over a copy of the item: the bar's own item follows the record.
            if (auto* window = dynamic_cast<UIMainWindow*>(application->getMainFrame())) {
                window->updateHelpBadges();
            }
        });
}

Orv::SMenu HelpMenu(UIMainWindow* window) {
    // Badges are not set here. updateHelpBadges computes them from the usage record. The IDs
    // help-doc and the SeenOnce ids are what it searches for.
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
    // The menus appear in append order: 文件, 编辑, 帮助. onMenuPopup is called each time one of them
    // opens, which keeps the state that depends on the project current.
    Orv::SMenuBar::ConstructArgs args = Orv::SMenuBar::MakeConstructArgs();
    args.wrap = false;
    args.menus.append(FileMenu(this));
    args.menus.append(EditMenu(this));
    args.menus.append(HelpMenu(this));
    args.popupDelegate = Orv::SMenuBar::PopupDelegate(this, &UIMainWindow::onMenuPopup);
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(args.buttonTemplate).BorderRadius(Orv::SRectCornerF(2.0f), false);
    return Orv::ControlParts::Make<Orv::SMenuBar>(args);
}

// Makes two passes with the same class and the same open flag. One covers widgets found by style
// class, such as the transport bar, and runs even before the menu bar exists. The other covers
// menu elements in each menu of the bar.
void UIMainWindow::updateMenuEnabling() {
    const bool open = AppHost::Get().getProject() != nullptr;
    for (Orv::SWidget* widget : getWidgetsByStyleClass(MenuNoProjectDisable)) {
        // The enabled state is written only when it differs from the current one.
        if (widget->getStyle()->getEnabled() != open) {
            widget->getStyle()->setEnabled(open);
        }
    }
    // The bar may not be built yet. The widget pass above has already been applied.
    if (m_menu_bar == nullptr) {
        return;
    }
    for (Orv::SMenu& menu : m_menu_bar->getMenus()) {
        for (Orv::SMenuElement* element : menu.getElementsByClass(MenuNoProjectDisable)) {
            element->m_Disable = !open;
        }
    }
}

void UIMainWindow::onMenuPopup(Orv::SMenu* menu) {
    if (menu == nullptr) {
        return;
    }
    if (Orv::SMenuElement* viza = menu->getElementById(Orv::U8String("export_viza"))) {
        // The old text format holds only the 30-note paper strip.
        const Project* project = AppHost::Get().getProject();
        // Disabled only when a project is open and its instrument is not the 30-note paper-strip
        // preset. With no project the flag is false, leaving the item to the parent's no-project
        // greying.
        viza->m_Disable = project != nullptr && dynamic_cast<const Instrument_Preset_PaperStripMusicBox_30Note*>(
                                                    project->getInstrument()) == nullptr;
    }
    // Only the 编辑 menu is handed to the edit view for its own refresh. Other menus get nothing
    // more here.
    if (menu->m_ID == Orv::U8String("edit")) {
        if (UIEditMidiView* view = EditView(*this)) {
            view->updateEditMenu(menu);
        }
    }
}

// Returns without change when there is no host or no help menu. The help-doc badge is keyed by the
// help URL itself, while each seen-once item is keyed by its usageKey.
void UIMainWindow::updateHelpBadges() {
    ProgramHost* application = ProgramHost::Get();
    Orv::SMenu* help = m_menu_bar != nullptr ? m_menu_bar->getMenu(Orv::U8String("help")) : nullptr;
    if (application == nullptr || help == nullptr) {
        return;
    }
    const UsageInfo& usage = application->getUsageInfo();
    if (Orv::SMenuElement* doc = help->getElementById(Orv::U8String("help-doc"))) {
        const Orv::U8String& address = application->getHelpUrl();
        // The badge shows only for an address that IsAcceptableHelpAddress accepts and that has
        // not yet been marked read. For example, once a new URL is opened and marked, the badge
        // goes away.
        doc->m_Badge = IsAcceptableHelpAddress(address) && !usage.isMarkedAsRead(address);
    }
    for (const SeenOnce* item : SeenOnceItems) {
        if (Orv::SMenuElement* element = help->getElementById(Orv::U8String(item->id))) {
            element->m_Badge = !usage.isMarkedAsRead(Orv::U8String(item->usageKey));
        }
    }
}

} // namespace Qvk
