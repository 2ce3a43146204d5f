/*
 * Builds the projects dialog and its rows. On construction the window reads its mode from its
 * construct arguments. It then lists either the auto-saved project files in the host's folder or
 * the entries of the shipped examples package, and adds one row item per entry to a scroll box
 * above a note label. Each row keeps its own copy of its entry and a pointer back to the window.
 * Its open button calls open(), which asks the program host to open the file or the example,
 * depending on the window's mode, and then destroys the window; the list is never refreshed after
 * construction.
 */
#include "app/dialogs/UIProjectsWindow.h"

#include "app/dialogs/StartPanelParts.h"
#include "app/services/AppResourceManager.h"
#include "app/services/AutoSaver.h"
#include "app/services/ExampleProjectsPkgReader.h"
#include "app/services/ProgramHost.h"
#include "app/ui/DialogLook.h"
#include "orvapp/application/SApplication.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvcore/io/SFile.h"
#include "orvcore/platform/PlatformTime.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/string/U16String.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/style/SWindow_Style.h"
#include "orvgui/widget/SBox.h"
#include "orvgui/widget/SLabel.h"
#include "qvkcore/util/Util.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIProjectsWindow, Orv::SWindow);
ORV_REFLECT_FIELDS(UIProjectsWindow) {}
ORV_REFLECT_CLASS_RECORD(UIProjectsWindow_ProjectItem, Orv::SBorder);
ORV_REFLECT_FIELDS(UIProjectsWindow_ProjectItem) {}

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

namespace {

// The mark is matched anywhere in the file name, not only as a prefix, because the check below
// uses strstr.
const char* const AutoSavedMark = "AutoSaved-";
const char* const ExamplesNote = "Tip: 打开示例工程后，可以点击工程名称后面的 [示例] "
                                 "标致，可以快速再次打开示例工程列表窗口快速查看其他示例工程";
const char* const RecoveryNotice = "当前工程为自动备份工程，目前处于临时恢复状态，请及时保存！";

// When the platform conversion fails, the row shows an empty date instead of a formatted one. The
// 64-byte buffer easily holds the 19 characters the pattern produces.
Orv::U8String LocalTimeText(int64_t seconds) {
    std::tm local{};
    if (!Orv::PlatformTime::LocalTime(seconds, local)) {
        return Orv::U8String();
    }
    char text[64] = {};
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
    return Orv::U8String(text);
}

// The shipped examples package, found beside the program as the other run-time data.
Orv::U8String ExamplesPackagePath() {
    // When there is no application, or its resource manager is not an AppResourceManager, the
    // relative default path is returned unresolved.
    const Orv::U8String relative(ExampleProjectsPkgReader::DefaultPath);
    Orv::SApplication* application = Orv::SApplication::Get();
    auto* resources =
        application != nullptr ? dynamic_cast<AppResourceManager*>(application->getResourceManager()) : nullptr;
    return resources != nullptr ? resources->resolve(relative) : relative;
}

// Shared by a row's title and date labels; only the text and the outer margin differ between them.
Orv::SLabel::ConstructArgs LabelArgs(const Orv::U8String& text, const Orv::SRectF& margin) {
    Orv::SLabel::ConstructArgs args = Orv::SLabel::MakeConstructArgs();
    args.Text(text);
    StyleOf<Orv::SLabel_Style>(args).Margin(margin, false);
    return args;
}

} // namespace

// ---- window ---------------------------------------------------------------------------------------------

void UIProjectsWindow::ConstructArgs::construct() {
    // The base defaults are set first so that the dialog look below overrides them. The icon and
    // button settings run only when the style really is an SWindow_Style.
    Orv::SWindow::ConstructArgs::construct();
    DialogLook::MakeFocusable(*this);
    if (auto* window = dynamic_cast<Orv::SWindow_Style*>(style.get())) {
        DialogLook::SetWindowIcon(*window);
        DialogLook::NoMaximizeOrMinimize(*window);
    }
}

UIProjectsWindow::UIProjectsWindow() = default;

UIProjectsWindow::~UIProjectsWindow() = default;

UIProjectsWindow::ConstructArgs UIProjectsWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

// Both factories call construct(), so arguments built by value and those the framework requests
// here start with the same defaults.
Orv::SAbstractConstructArgs* UIProjectsWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

Orv::SArray<UIProjectsWindow::Entry> UIProjectsWindow::ListAutoSaved(const Orv::U8String& folder) {
    Orv::SArray<Entry> entries;
    // An empty folder string, as when the host has no auto-save path, returns before any file
    // search is made.
    if (folder.empty()) {
        return entries;
    }
    Orv::U16String wide;
    wide.fromString(folder);
    // Lists the folder's files with the "qvp" filter; the name check below then keeps only the
    // auto-saves.
    const Orv::SArray<Orv::SFileInfo> files =
        Orv::SFile::FindFiles(wide, false, Orv::U16String(u"qvp"), Orv::U16String(), false, false);
    // Holds pointers into files, which lives until the function returns, so the sort below moves
    // pointers rather than file records.
    std::vector<const Orv::SFileInfo*> saved;
    for (const Orv::SFileInfo& file : files) {
        if (std::strstr(file.name.toString().data(), AutoSavedMark) != nullptr) {
            saved.push_back(&file);
        }
    }
    // Newest first; files of one time in the reverse of the listing's order.
    std::reverse(saved.begin(), saved.end());
    // Reversing first and then sorting stably is what puts files of equal time in reverse listing
    // order. For example, a listing A(5), B(7), C(5) becomes C, B, A after the reverse and B, C, A
    // after the sort.
    std::stable_sort(saved.begin(), saved.end(),
                     [](const Orv::SFileInfo* a, const Orv::SFileInfo* b) { return a->writeTime > b->writeTime; });
    for (const Orv::SFileInfo* file : saved) {
        Entry entry;
        entry.path = file->path.toString();
        // The full path is kept for open(), the title is the name part of that path, and the date
        // is formatted from the write time.
        entry.title = Util::ExtractFileNameFromPath(entry.path, false);
        entry.date = LocalTimeText(file->writeTime);
        entries.append(entry);
    }
    return entries;
}

Orv::SArray<UIProjectsWindow::Entry> UIProjectsWindow::ListExamples(const Orv::U8String& package) {
    Orv::SArray<Entry> entries;
    // Each file's offset and size are copied so that open() can rebuild the reader's File record
    // without reading the package again. Both title and exampleTitle take the display text.
    const ExampleProjectsPkgReader reader(package);
    for (const ExampleProjectsPkgReader::File& file : reader.getFiles()) {
        Entry entry;
        entry.title = file.displayText;
        entry.exampleName = file.name;
        entry.exampleTitle = file.displayText;
        entry.examplePosition = file.dataOffset;
        entry.exampleSize = file.dataSize;
        entries.append(entry);
    }
    return entries;
}

void UIProjectsWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SWindow::onConstruct(args);
    // Arguments of another type leave m_mode at its member default of 1, so the window then lists
    // examples.
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_mode = own->m_mode;
    }
    // For mode 0 the note states how many copies the auto-saver keeps, taken from
    // AutoSaver::KeptCopies. Every other mode, including those that list nothing, gets the
    // examples tip.
    const Orv::U8String note =
        m_mode == 0 ? Orv::U8String::Format("*自动备份最多储存%d个工程\n意外退出未保存的工程可以在此处找回",
                                            AutoSaver::KeptCopies)
                    : Orv::U8String(ExamplesNote);

    // The rows go into this scroll box, which sits above the note in the column.
    Orv::SScrollBox::ConstructArgs scrollArgs = Orv::SScrollBox::MakeConstructArgs();
    scrollArgs.OverlayScrollBar(false);
    StyleOf<Orv::SWidget_Style>(scrollArgs).Fill(true, false);
    auto* scroll = Make<Orv::SScrollBox>(scrollArgs);

    Orv::SLabel::ConstructArgs noteArgs = Orv::SLabel::MakeConstructArgs();
    noteArgs.Text(note);
    StyleOf<Orv::SLabel_Style>(noteArgs).Color(Orv::SColorF(0.63f, 1.0f, 0.0f, 1.0f), false).AutoWarp(true, false);
    m_note = Make<Orv::SLabel>(noteArgs);

    Orv::SStackBox::ConstructArgs columnArgs = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SWidget_Style>(columnArgs).Margin(Orv::SRectF(4.0f), false);
    columnArgs[scroll];
    columnArgs[m_note];
    addWidget(Make<Orv::SVerticalBox>(columnArgs));

    Orv::SArray<Entry> entries;
    // Entries are gathered only after the layout exists, because each row is added to the scroll
    // box built above. Without a program host, mode 0 lists nothing, and modes other than 0 and 1
    // also list nothing.
    if (m_mode == 0) {
        ProgramHost* application = ProgramHost::Get();
        if (application != nullptr) {
            entries = ListAutoSaved(application->getAutoSavedPath());
        }
    } else if (m_mode == 1) {
        entries = ListExamples(ExamplesPackagePath());
    }
    for (const Entry& entry : entries) {
        UIProjectsWindow_ProjectItem::ConstructArgs itemArgs = UIProjectsWindow_ProjectItem::MakeConstructArgs();
        itemArgs.entry = entry;
        // The back pointer lets the row read the window's mode and destroy the window once the row
        // is opened.
        itemArgs.window = this;
        auto* item = Make<UIProjectsWindow_ProjectItem>(itemArgs);
        // m_items keeps the rows in listing order for getItems().
        m_items.append(item);
        scroll->addWidget(item);
    }
}

void UIProjectsWindow::onCloseButtonClick() {
    DialogLook::CloseDialog(*this);
}

// ---- item -----------------------------------------------------------------------------------------------

void UIProjectsWindow_ProjectItem::ConstructArgs::construct() {
    Orv::SBorder::ConstructArgs::construct();
    auto& style = StyleOf<Orv::SBorder_Style>(*this);
    style.Border(Orv::SRectF(0.0f), false)
        .BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.05f), false)
        .BorderRadius(Orv::SRectCornerF(4.0f), false);
    style.Margin(Orv::SRectF(0.0f, 4.0f, 0.0f, 0.0f), false);
}

UIProjectsWindow_ProjectItem::UIProjectsWindow_ProjectItem() = default;

UIProjectsWindow_ProjectItem::~UIProjectsWindow_ProjectItem() = default;

UIProjectsWindow_ProjectItem::ConstructArgs UIProjectsWindow_ProjectItem::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIProjectsWindow_ProjectItem::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIProjectsWindow_ProjectItem::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SBorder::onConstruct(args);
    // Without its own arguments, the row keeps a null window and an empty entry, so open() opens
    // nothing and has no window to close.
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_window = own->window;
        m_entry = own->entry;
    }

    Orv::SSvgIcon::ConstructArgs iconArgs = Orv::SSvgIcon::MakeConstructArgs();
    auto& iconStyle = StyleOf<Orv::SSvgIcon_Style>(iconArgs);
    iconStyle.Width(30.0f, false)
        .Height(40.0f, false)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false);
    // Without an application or a resource manager, the icon is built with no SVG but keeps its 30
    // by 40 size in the row.
    if (Orv::SApplication* application = Orv::SApplication::Get();
        application != nullptr && application->getResourceManager() != nullptr) {
        iconStyle.Svg(
            application->getResourceManager()->loadSvg(Orv::U8String("resources/icon_default_instrument.svg")), false);
    }
    Orv::SBox::ConstructArgs iconBoxArgs = Orv::SBox::MakeConstructArgs();
    StyleOf<Orv::SWidget_Style>(iconBoxArgs).Margin(Orv::SRectF(8.0f), false);
    iconBoxArgs[Make<Orv::SSvgIcon>(iconArgs)];

    // One line, shortened with an ellipsis to the row: a long file name would otherwise wrap past the row.
    const Orv::U8String title =
        m_entry.title.len() > StartPanelParts::MaxRowCharacters
            ? m_entry.title.substring(0, StartPanelParts::MaxRowCharacters) + Orv::U8String("..")
            : m_entry.title;
    // Titles longer than StartPanelParts::MaxRowCharacters are cut to that many characters plus
    // "..". The label's ellipsis overflow then acts only on titles that still exceed the row
    // width.
    Orv::SLabel::ConstructArgs titleArgs = LabelArgs(title, Orv::SRectF(4.0f, 10.0f, 0.0f, 4.0f));
    StyleOf<Orv::SLabel_Style>(titleArgs).TextOverflow(Orv::ETextOverflow::Ellipsis, false).Fill(true, false);
    // ListExamples never sets a date, so example rows show an empty date label.
    Orv::SLabel::ConstructArgs dateArgs = LabelArgs(m_entry.date, Orv::SRectF(4.0f, 0.0f, 0.0f, 10.0f));
    StyleOf<Orv::SLabel_Style>(dateArgs).FontSize(10, false);
    Orv::SStackBox::ConstructArgs textArgs = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SWidget_Style>(textArgs).Fill(true, false).Margin(Orv::SRectF(0.0f, 0.0f, 8.0f, 0.0f), false);
    m_title_label = Make<Orv::SLabel>(titleArgs);
    textArgs[m_title_label];
    textArgs[Make<Orv::SLabel>(dateArgs)];

    Orv::SLabel::ConstructArgs openLabelArgs = Orv::SLabel::MakeConstructArgs();
    openLabelArgs.Text(Orv::U8String("打开"));
    StyleOf<Orv::SLabel_Style>(openLabelArgs)
        .Margin(Orv::SRectF(10.0f, 0.0f, 10.0f, 0.0f), false)
        .VAlign(Orv::EVAlign::Center, false);
    Orv::SButtonBox::ConstructArgs openArgs = Orv::SButtonBox::MakeConstructArgs();
    StyleOf<Orv::SButtonBox_Style>(openArgs)
        .BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.1f), false)
        .BorderRadius(Orv::SRectCornerF(0.0f, 4.0f, 0.0f, 4.0f), false);
    // The hover colour is set only when the arguments carry a "hover" state of the button-box
    // style. Otherwise, hovering keeps the normal background.
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(openArgs.getState(Orv::U8String("hover")))) {
        hover->BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.2f), false);
    }
    // The click handler calls this row's open(); the button is added to this row's own widget tree
    // below.
    openArgs.m_mouse_click = [this](const Orv::SPointerEvent&) { open(); };
    openArgs[Make<Orv::SLabel>(openLabelArgs)];
    m_open_button = Make<Orv::SButtonBox>(openArgs);

    Orv::SStackBox::ConstructArgs rowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SWidget_Style>(rowArgs).Margin(Orv::SRectF(2.0f, 0.0f, 2.0f, 0.0f), false);
    rowArgs[Make<Orv::SBox>(iconBoxArgs)];
    rowArgs[Make<Orv::SVerticalBox>(textArgs)];
    rowArgs[m_open_button];
    addWidget(Make<Orv::SHorizontalBox>(rowArgs));
}

void UIProjectsWindow_ProjectItem::open() {
    UIProjectsWindow* window = m_window;
    ProgramHost* application = ProgramHost::Get();
    if (application != nullptr && window != nullptr) {
        // Mode 0 rows carry a file path. Every other mode is treated as an example, whose fields
        // were filled in by ListExamples.
        if (window->getMode() == 0) {
            // The notice belongs to a recovered project: after a failed open only the failure shows.
            if (application->openProject(m_entry.path, true)) {
                application->showMessage(Orv::U8String("提示"), Orv::U8String(RecoveryNotice), 0, 0);
            }
        } else {
            // Rebuilds the package record, so openExampleProject receives the same name, display
            // text, offset and size that the reader reported.
            ExampleProjectsPkgReader::File entry;
            entry.name = m_entry.exampleName;
            entry.displayText = m_entry.exampleTitle;
            entry.dataOffset = m_entry.examplePosition;
            entry.dataSize = m_entry.exampleSize;
            application->openExampleProject(entry);
        }
    }
    // This step also runs when there is no program host or the open fails, so the window closes
    // after any click that has a window. A window that is already destroyed is skipped.
    if (window != nullptr && !window->isDestroyed()) {
        window->destroyAll(false);
    }
}

} // namespace Qvk
