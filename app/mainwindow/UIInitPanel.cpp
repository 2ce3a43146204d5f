/*
 * Builds the start panel. It has two tiles (new project; open by dialog or by a drop-down menu), a
 * scrolling list of recent projects that opens an entry on a double click, a footer with the
 * version line and two links, and a notice. Everything is built once in onConstruct. The recent
 * list is filled from the application's recent projects and emptied by clearHistory. A double
 * click only records the path, and onTick opens it on a later tick, because opening destroys the
 * panel. The drop-down pops up a UIOpenMenu under the button, with this panel as its owner panel.
 */
#include "app/mainwindow/UIInitPanel.h"

#include "app/dialogs/StartPanelParts.h"
#include "app/mainwindow/OpenProjectByDialog.h"
#include "app/mainwindow/UIOpenMenu.h"
#include "app/services/AppResourceManager.h"
#include "app/services/ProgramHost.h"
#include "app/services/ProjectTexts.h"
#include "app/ui/UIDividingLine.h"
#include "app/ui/UiParts.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/time/STime.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/STextEditBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/resource/SEmbeddedResources.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SPopupWindow_Style.h"
#include "orvgui/style/SScrollBox_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/style/STextEditBox_Style.h"
#include "orvgui/style/StyleDefaults.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/widget/SPointerEvent.h"
#include "qvkver/ApplicationVersion.h"
#include "qvkver/Version.h"

namespace Qvk {

// Registered for reflection as a subclass of SBox, with no reflected fields of its own.
ORV_REFLECT_CLASS_RECORD(UIInitPanel, Orv::SBox);
ORV_REFLECT_FIELDS(UIInitPanel) {}

namespace {

using namespace StartPanelParts;

// White at 10% alpha, shared as the background of both tiles.
const Orv::SColorF TileBackground(1.0f, 1.0f, 1.0f, 0.1f);

// Template A: the tiles and the drop-down button.
Orv::SButtonBox::ConstructArgs TileButtonTemplate() {
    return ButtonTemplate(4.0f, Orv::SColorF::Transparent, Orv::SColorF(1.0f, 1.0f, 1.0f, 0.2f));
}

// Template B: the recent entries and the clear-history button.
Orv::SButtonBox::ConstructArgs ListButtonTemplate() {
    return ButtonTemplate(2.0f, Orv::SColorF(1.0f, 1.0f, 1.0f, 0.0f), Orv::SColorF(1.0f, 1.0f, 1.0f, 0.1f));
}

// Only the opacity of the white line varies; singlePixel is passed through as it stands.
UIDividingLine* MakeLine(float alpha, bool singlePixel) {
    UIDividingLine::ConstructArgs args = UIDividingLine::MakeConstructArgs();
    args.color = Orv::SColorF(1.0f, 1.0f, 1.0f, alpha);
    args.singlePixel = singlePixel;
    return Orv::ControlParts::Make<UIDividingLine>(args);
}

// A box centred both ways around `child`.
Orv::SBox* Centred(Orv::SWidget* child, const Orv::SRectF& margin = Orv::SRectF(0.0f)) {
    Orv::SBox::ConstructArgs args = Orv::SBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SBox_Style>(args)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false)
        .Margin(margin, false);
    // Indexing the args with a widget adds that widget as a child, as everywhere in this file.
    args[child];
    return Orv::ControlParts::Make<Orv::SBox>(args);
}

Orv::STextEditBox* MakeReadOnlyText(const Orv::U8String& text) {
    Orv::STextEditBox::ConstructArgs args = Orv::STextEditBox::MakeConstructArgs();
    args.m_text = text;
    // Read-only text at font size 11, used for the notice, the version line and the footer's
    // separator.
    Orv::ControlParts::StyleOf<Orv::STextEditBox_Style>(args).FontSize(11, false).ReadOnly(true, false);
    return Orv::ControlParts::Make<Orv::STextEditBox>(args);
}

// The footer's links: a hand pointer, cyan on hover.
Orv::SButtonBox* MakeLink(const char* text, const Orv::SButtonBox::ClickDelegate& click) {
    Orv::SButtonBox::ConstructArgs args = Orv::SButtonBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(args)
        .Cursor(Orv::EWidgetCursor::Hand, false)
        .Margin(Orv::SRectF(8.0f, 0.0f, 8.0f, 0.0f), false);
    // The hover state tints the link with an aqua overlay when that state is a button style.
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(args.getState(Orv::U8String("hover")))) {
        hover->OverlayColor(Orv::SColorF::Aqua, true);
    }
    args[UiParts::MakeLabel(Orv::U8String(text), {.fontSize = 11, .margin = Orv::SRectF(0.0f)})];
    args.MouseClick(click);
    return Orv::ControlParts::Make<Orv::SButtonBox>(args);
}

} // namespace

UIInitPanel::ConstructArgs::ConstructArgs() {
    // By default the panel fills its parent.
    Orv::ControlParts::StyleOf<Orv::SBox_Style>(*this).Fill(true, false);
}

UIInitPanel::UIInitPanel() = default;

UIInitPanel::~UIInitPanel() = default;

// The args are constructed before they are returned, here and in newConstructArgs, which hands out
// a heap instance instead.
UIInitPanel::ConstructArgs UIInitPanel::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIInitPanel::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// When asked and the latest version equals 0.0.0, the latest part reads Error. When not asked,
// that part is left out. The line always ends with a bar.
Orv::U8String UIInitPanel::VersionLine(const Version& own, const Version& latest, bool asked) {
    Orv::U8String line("Quavertonwick  |  当前版本：");
    line += own.toString();
    if (asked) {
        line += Orv::U8String("  |  最新版本：");
        line += latest == Version(0, 0, 0) ? Orv::U8String("Error") : latest.toString();
    }
    line += Orv::U8String("  |");
    return line;
}

void UIInitPanel::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SBox::onConstruct(args);
    // Only this panel's own args carry an owner window; other args leave m_owner_window as it was.
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        m_owner_window = own->ownerWindow;
    }

    Orv::SStackBox::ConstructArgs columnArgs = Orv::SVerticalBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SStackBox_Style>(columnArgs)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false)
        .Margin(Orv::SRectF(10.0f), false);
    // The tiles sit above the recent section in a column centred both ways.
    columnArgs[buildTiles()];
    columnArgs[buildRecentSection()];

    Orv::STextEditBox* notice = MakeReadOnlyText(Orv::U8String(ProjectTexts::LegalNotice));
    // The notice sits at the bottom right of the root box, while the footer takes the bottom left.
    notice->getStyle()->setHAlign(Orv::EHAlign::Right);
    notice->getStyle()->setVAlign(Orv::EVAlign::Bottom);
    notice->getStyle()->setMargin(Orv::SRectF(10.0f, 0.0f, 10.0f, 10.0f));

    Orv::SBox::ConstructArgs rootArgs = Orv::SBox::MakeConstructArgs();
    rootArgs[Orv::ControlParts::Make<Orv::SVerticalBox>(columnArgs)];
    rootArgs[buildFooter()];
    rootArgs[notice];
    addWidget(Orv::ControlParts::Make<Orv::SBox>(rootArgs));

    // Filled only after buildRecentSection has made m_recent_list.
    fillRecentList();
}

Orv::SWidget* UIInitPanel::buildTiles() {
    // "新建": the new-project dialog.
    Orv::SButtonBox::ConstructArgs newArgs = TileButtonTemplate();
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(newArgs)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .BackgroundColor(TileBackground, false)
        .Width(120.0f, false)
        .Height(120.0f, false);
    Orv::SBox::ConstructArgs newIconBoxArgs = Orv::SBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SBox_Style>(newIconBoxArgs).Fill(true, false);
    newIconBoxArgs[UiParts::MakeIcon("resources/icon_new_project.svg")];
    Orv::SBox::ConstructArgs newLabelBoxArgs = Orv::SBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SBox_Style>(newLabelBoxArgs).Height(22.0f, false);
    newLabelBoxArgs[Centred(UiParts::MakeLabel(Orv::U8String("新建"), {.margin = Orv::SRectF(0.0f)}))];
    Orv::SStackBox::ConstructArgs newContentArgs = Orv::SVerticalBox::MakeConstructArgs();
    newContentArgs[Orv::ControlParts::Make<Orv::SBox>(newIconBoxArgs)];
    newContentArgs[MakeLine(0.1f, true)];
    newContentArgs[Orv::ControlParts::Make<Orv::SBox>(newLabelBoxArgs)];
    newArgs[Orv::ControlParts::Make<Orv::SVerticalBox>(newContentArgs)];
    // This click needs no panel state, so it is a plain lambda.
    newArgs.MouseClick([](const Orv::SPointerEvent&) {
        if (ProgramHost* application = ProgramHost::Get()) {
            application->showNewProjectWindow();
        }
    });
    m_new_tile = Orv::ControlParts::Make<Orv::SButtonBox>(newArgs);

    // "打开": the file dialog above, the drop-down open menu below.
    Orv::SButtonBox::ConstructArgs openArgs = TileButtonTemplate();
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(openArgs)
        .BorderRadius(Orv::SRectCornerF(4.0f, 4.0f, 0.0f, 0.0f), false)
        .Fill(true, false);
    openArgs[UiParts::MakeIcon("resources/icon_open_project.svg")];
    // The owner window is read from the panel at click time, not when the tile is built.
    openArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UIInitPanel* panel, const Orv::SPointerEvent&) { OpenProjectByDialog(panel->m_owner_window); }));
    m_open_tile_button = Orv::ControlParts::Make<Orv::SButtonBox>(openArgs);

    // The badge is built from the two menu keys; refreshOpenBadge collapses it once both are read.
    m_open_badge = MakeBadge(UIOpenMenu::AutoSaveKey, UIOpenMenu::ExamplesKey);
    Orv::SBox::ConstructArgs dropLabelArgs = Orv::SBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SBox_Style>(dropLabelArgs)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false);
    dropLabelArgs[UiParts::MakeLabel(Orv::U8String("打开"), {.margin = Orv::SRectF(0.0f)})];
    dropLabelArgs[m_open_badge];
    // Without embedded style resources the arrow icon gets null.
    const Orv::SEmbeddedResources* embedded = Orv::StyleEmbeddedResources();
    Orv::SButtonBox::ConstructArgs dropArgs = TileButtonTemplate();
    // Rounded only at the bottom, to match the open button's top-only rounding above the line.
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(dropArgs)
        .BorderRadius(Orv::SRectCornerF(0.0f, 0.0f, 4.0f, 4.0f), false)
        .Height(22.0f, false);
    dropArgs[Orv::ControlParts::Make<Orv::SBox>(dropLabelArgs)];
    dropArgs[UiParts::MakeIcon(embedded != nullptr ? embedded->m_DownArrowIcon : nullptr,
                               {.margin = Orv::SRectF(0.0f, 0.0f, 8.0f, 0.0f), .hAlign = Orv::EHAlign::Right})];
    dropArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UIInitPanel* panel, const Orv::SPointerEvent& event) { panel->popupOpenMenu(event); }));
    m_drop_down_button = Orv::ControlParts::Make<Orv::SButtonBox>(dropArgs);

    Orv::SStackBox::ConstructArgs openContentArgs = Orv::SVerticalBox::MakeConstructArgs();
    openContentArgs[m_open_tile_button];
    openContentArgs[MakeLine(0.1f, true)];
    openContentArgs[m_drop_down_button];
    // The open tile is a border box holding the button, a line and the drop-down, with a 10-unit
    // margin on its left, next to the new tile.
    Orv::SBorder::ConstructArgs openTileArgs;
    Orv::ControlParts::StyleOf<Orv::SBorder_Style>(openTileArgs)
        .Border(Orv::SRectF(0.0f), false)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .BackgroundColor(TileBackground, false)
        .Width(120.0f, false)
        .Height(120.0f, false)
        .Margin(Orv::SRectF(10.0f, 0.0f, 0.0f, 0.0f), false);
    openTileArgs[Orv::ControlParts::Make<Orv::SVerticalBox>(openContentArgs)];

    Orv::SStackBox::ConstructArgs rowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SStackBox_Style>(rowArgs)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false);
    rowArgs[m_new_tile];
    rowArgs[Orv::ControlParts::Make<Orv::SBorder>(openTileArgs)];
    return Orv::ControlParts::Make<Orv::SHorizontalBox>(rowArgs);
}

Orv::SWidget* UIInitPanel::buildRecentSection() {
    Orv::SLabel* header = UiParts::MakeLabel(Orv::U8String("最近使用："), {.margin = Orv::SRectF(4.0f)});
    // The filling header takes the row's spare width, leaving the clear button at the end.
    header->getStyle()->setFill(true);

    Orv::SButtonBox::ConstructArgs clearArgs = ListButtonTemplate();
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(clearArgs).Margin(Orv::SRectF(3.0f), false);
    clearArgs[UiParts::MakeLabel(Orv::U8String("清除历史记录"), {.margin = Orv::SRectF(5.0f, 1.0f, 5.0f, 1.0f)})];
    clearArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UIInitPanel* panel, const Orv::SPointerEvent&) { panel->clearHistory(); }));
    m_clear_history_button = Orv::ControlParts::Make<Orv::SButtonBox>(clearArgs);

    Orv::SStackBox::ConstructArgs headerRowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    headerRowArgs[header];
    headerRowArgs[m_clear_history_button];

    Orv::SStackBox::ConstructArgs listArgs = Orv::SVerticalBox::MakeConstructArgs();
    // Kept as a member so fillRecentList adds entries to it and clearHistory removes them.
    m_recent_list = Orv::ControlParts::Make<Orv::SVerticalBox>(listArgs);
    Orv::SScrollBox::ConstructArgs scrollArgs = Orv::SScrollBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SScrollBox_Style>(scrollArgs).Fill(true, false).Margin(Orv::SRectF(4.0f), false);
    scrollArgs[m_recent_list];

    Orv::SStackBox::ConstructArgs sectionArgs = Orv::SVerticalBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SStackBox_Style>(sectionArgs)
        .Margin(Orv::SRectF(0.0f, 25.0f, 0.0f, 0.0f), false)
        .Height(200.0f, false);
    sectionArgs[Orv::ControlParts::Make<Orv::SHorizontalBox>(headerRowArgs)];
    sectionArgs[MakeLine(0.2f, false)];
    sectionArgs[Orv::ControlParts::Make<Orv::SScrollBox>(scrollArgs)];
    return Orv::ControlParts::Make<Orv::SVerticalBox>(sectionArgs);
}

Orv::SWidget* UIInitPanel::buildFooter() {
    ProgramHost* application = ProgramHost::Get();
    // Read once: the launch check has stored its answer before any main window exists.
    const bool asked = application != nullptr && application->getWebService().getSettings().isOnline();
    // Read once when the footer is built, so later changes don't update the line.
    const Version latest = application != nullptr ? application->getLatestVersion() : Version();
    m_version_line = MakeReadOnlyText(VersionLine(ApplicationVersion::GetVersion(), latest, asked));

    m_web_site_link = MakeLink("官网", [](const Orv::SPointerEvent&) {
        ProgramHost* app = ProgramHost::Get();
        if (app == nullptr) {
            return;
        }
        // An empty address setting leaves the link without a target.
        const Orv::U8String site = app->getWebService().getSettings().webSite;
        // A non-empty address goes to shellExecute.
        if (!site.empty()) {
            app->shellExecute(site);
        }
    });
    m_update_log_link = MakeLink("更新日志", [](const Orv::SPointerEvent&) {
        if (ProgramHost* app = ProgramHost::Get()) {
            app->showUpdateLogWindow();
        }
    });

    Orv::SStackBox::ConstructArgs footerArgs = Orv::SHorizontalBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SStackBox_Style>(footerArgs)
        .HAlign(Orv::EHAlign::Left, false)
        .VAlign(Orv::EVAlign::Bottom, false)
        .Margin(Orv::SRectF(20.0f, 0.0f, 20.0f, 10.0f), false);
    footerArgs[m_version_line];
    footerArgs[m_web_site_link];
    footerArgs[MakeReadOnlyText(Orv::U8String("|"))];
    footerArgs[m_update_log_link];
    return Orv::ControlParts::Make<Orv::SHorizontalBox>(footerArgs);
}

void UIInitPanel::fillRecentList() {
    ProgramHost* application = ProgramHost::Get();
    if (application == nullptr) {
        return;
    }
    // One template is built and copied for each entry.
    const Orv::SButtonBox::ConstructArgs entryTemplate = ListButtonTemplate();
    for (const Orv::U8String& path : application->getRecentProjects()) {
        Orv::SButtonBox::ConstructArgs entryArgs = entryTemplate;
        // The path becomes the entry's id, which onRecentEntryClick reads back to know which
        // project was clicked.
        entryArgs.idName = path;
        // However long the path, the entry keeps to the row: the end gives way to an ellipsis.
        entryArgs[MakeRowLabel(path, Orv::SRectF(2.0f))];
        entryArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
            this, [](UIInitPanel* panel, const Orv::SPointerEvent& event) { panel->onRecentEntryClick(event); }));
        m_recent_list->addWidget(Orv::ControlParts::Make<Orv::SButtonBox>(entryArgs));
    }
}

void UIInitPanel::onTick(float seconds) {
    Orv::SBox::onTick(seconds);
    if (m_pending_open_path.empty()) {
        return;
    }
    // Opening rebuilds the work area, which destroys this panel: nothing of it is touched afterwards.
    const Orv::U8String path = m_pending_open_path;
    // Cleared before opening, so a later tick never opens the same path twice.
    m_pending_open_path = Orv::U8String();
    if (ProgramHost* application = ProgramHost::Get()) {
        application->openProject(path, false);
    }
}

void UIInitPanel::onRecentEntryClick(const Orv::SPointerEvent& event) {
    // A click event without a widget is ignored.
    if (event.m_widget != nullptr) {
        // Passes the time in microseconds, the same unit as DoubleClickMicroseconds.
        recentEntryClicked(event.m_widget->getIDName(), Orv::STime::Now().asMicroseconds());
    }
}

void UIInitPanel::recentEntryClicked(const Orv::U8String& path, int64_t now) {
    // Both clicks must be on the same entry: a quick click on a neighbour is a new first click.
    if (m_last_click_time != 0 && path == m_last_click_path && now - m_last_click_time < DoubleClickMicroseconds &&
        now >= m_last_click_time) {
        // Only recorded here; onTick does the opening.
        m_pending_open_path = path;
        // Reset, so a third quick click counts as a new first click and not as a second double
        // click.
        m_last_click_time = 0;
        m_last_click_path = Orv::U8String();
        return;
    }
    m_last_click_time = now;
    m_last_click_path = path;
}

void UIInitPanel::clearHistory() {
    if (ProgramHost* application = ProgramHost::Get()) {
        // Clears the application's list; the widgets are removed separately below.
        application->clearRecentProjects();
    }
    // Destroying an entry changes the children: work on a copy.
    const Orv::SArray<Orv::SWidget*> entries = m_recent_list->getChildren();
    for (Orv::SWidget* entry : entries) {
        entry->destroyAll(false);
    }
}

void UIInitPanel::refreshOpenBadge() {
    // This only collapses the badge; nothing here shows it again.
    if (IsRead(UIOpenMenu::AutoSaveKey) && IsRead(UIOpenMenu::ExamplesKey)) {
        m_open_badge->getStyle()->setVisibility(Orv::EVisibility::Collapsed);
    }
}

void UIInitPanel::popupOpenMenu(const Orv::SPointerEvent& event) {
    auto* application = Orv::SGuiApplication::Get();
    // Uses the clicked widget, or the stored drop-down button when the event carries none.
    Orv::SWidget* button = event.m_widget != nullptr ? static_cast<Orv::SWidget*>(event.m_widget) : m_drop_down_button;
    if (application == nullptr || button == nullptr) {
        return;
    }
    const Orv::SGeometry& geometry = button->getGeometry();

    UIOpenMenu::ConstructArgs args = UIOpenMenu::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SPopupWindow_Style>(args)
        .BackgroundMargin(Orv::SRectF(4.0f, 0.0f, 4.0f, 4.0f), false)
        .Resizable(false, false)
        .HAlign(Orv::EHAlign::Left, false)
        .VAlign(Orv::EVAlign::Top, false)
        .Width(geometry.getSize().x + 8.0f, false);
    args.ownerPanel = this;
    // Made through the reflected class; a failed cast means no menu is shown.
    auto* menu = dynamic_cast<UIOpenMenu*>(UIOpenMenu::StaticClass()->newInstance());
    if (menu == nullptr) {
        return;
    }
    menu->construct(&args);

    // The menu's 4-unit margin on the left puts its visible panel right under the button's left edge.
    Orv::SVec2 position = geometry.getAbsolutePosition() + Orv::SVec2(0.0f, geometry.getSize().y);
    if (Orv::SAbstractWindow* root = getRootWindow()) {
        // Adding the root window's position turns the window-relative position into the one passed
        // to popupWindow.
        position = position + root->getPosition();
    }
    position = position - Orv::SVec2(4.0f, 0.0f);
    application->popupWindow(menu, position, Orv::EWindowPopupOrigin::TopLeft);
}

} // namespace Qvk
