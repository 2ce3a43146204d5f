/*
 * Builds the start panel's open menu as a pop-up column of three button entries, the first set
 * apart from the other two by a divider line. onConstruct takes the owner panel from its
 * arguments, copies one button template for every entry and binds each click to an open method
 * through a capture-free lambda that receives the menu. Each open method first runs its action,
 * then checks through an SWidgetRef that the menu still exists before touching members; the two
 * badge entries then go through markUsed, and all three finish with closeMenu.
 */
#include "app/mainwindow/UIOpenMenu.h"

#include "app/dialogs/StartPanelParts.h"
#include "app/mainwindow/OpenProjectByDialog.h"
#include "app/mainwindow/UIInitPanel.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/services/ProgramHost.h"
#include "app/ui/UIDividingLine.h"
#include "app/ui/UiParts.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SPopupWindow_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SAbstractPopup.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SLabel.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIOpenMenu, Orv::SPopupWindow);
ORV_REFLECT_FIELDS(UIOpenMenu) {}

namespace {

using namespace StartPanelParts;

// A box centred both ways with margin 4 holding the label and, over its right edge, the badge.
Orv::SBox* LabelWithBadge(const char* text, Orv::SSvgIcon* badge) {
    Orv::SBox::ConstructArgs args = Orv::SBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SBox_Style>(args)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false)
        .Margin(Orv::SRectF(4.0f), false);
    args[UiParts::MakeLabel(Orv::U8String(text), {.margin = Orv::SRectF(0.0f)})];
    args[badge];
    return Orv::ControlParts::Make<Orv::SBox>(args);
}

} // namespace

UIOpenMenu::UIOpenMenu() = default;

UIOpenMenu::~UIOpenMenu() = default;

// construct() fills the defaults before the caller sets ownerPanel on the returned copy.
UIOpenMenu::ConstructArgs UIOpenMenu::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

// The heap variant of MakeConstructArgs, with the same construct() call, for code that handles the
// arguments through the base pointer.
Orv::SAbstractConstructArgs* UIOpenMenu::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// Calls the base first; when the arguments are not this class's own, m_owner_panel stays empty and
// markUsed then skips the panel refresh.
void UIOpenMenu::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SPopupWindow::onConstruct(args);
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        m_owner_panel = own->ownerPanel;
    }

    // Each entry copies this template, so all three buttons share the same transparent base and
    // white 0.2-alpha colour.
    const Orv::SButtonBox::ConstructArgs entryTemplate =
        ButtonTemplate(0.0f, Orv::SColorF::Transparent, Orv::SColorF(1.0f, 1.0f, 1.0f, 0.2f));

    Orv::SButtonBox::ConstructArgs myProjectsArgs = entryTemplate;
    Orv::SLabel* myProjectsLabel = UiParts::MakeLabel(Orv::U8String("我的工程"), {.margin = Orv::SRectF(4.0f)});
    myProjectsLabel->getStyle()->setHAlign(Orv::EHAlign::Center);
    myProjectsArgs[myProjectsLabel];
    // The lambda captures nothing: the delegate hands back the bound menu pointer, through which
    // the entry calls its open method.
    myProjectsArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UIOpenMenu* menu, const Orv::SPointerEvent&) { menu->openMyProjects(); }));
    m_my_projects_button = Orv::ControlParts::Make<Orv::SButtonBox>(myProjectsArgs);

    // Separates the plain file-dialog entry from the two badged ones; the 4-unit margin keeps the
    // line off the column edges.
    UIDividingLine::ConstructArgs lineArgs = UIDividingLine::MakeConstructArgs();
    lineArgs.color = Orv::SColorF(1.0f, 1.0f, 1.0f, 0.2f);
    lineArgs.singlePixel = true;
    Orv::ControlParts::StyleOf<Orv::SBox_Style>(lineArgs).Margin(Orv::SRectF(4.0f), false);

    // The badge pointer is kept so markUsed can collapse this exact icon; MakeBadge gets the same
    // key that markUsed later marks as read.
    m_examples_badge = MakeBadge(ExamplesKey);
    Orv::SButtonBox::ConstructArgs examplesArgs = entryTemplate;
    examplesArgs[LabelWithBadge("示例工程", m_examples_badge)];
    examplesArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UIOpenMenu* menu, const Orv::SPointerEvent&) { menu->openExamples(); }));
    m_examples_button = Orv::ControlParts::Make<Orv::SButtonBox>(examplesArgs);

    m_auto_saved_badge = MakeBadge(AutoSaveKey);
    Orv::SButtonBox::ConstructArgs autoSavedArgs = entryTemplate;
    autoSavedArgs[LabelWithBadge("自动备份", m_auto_saved_badge)];
    autoSavedArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UIOpenMenu* menu, const Orv::SPointerEvent&) { menu->openAutoSaved(); }));
    m_auto_saved_button = Orv::ControlParts::Make<Orv::SButtonBox>(autoSavedArgs);

    Orv::SStackBox::ConstructArgs columnArgs = Orv::SVerticalBox::MakeConstructArgs();
    columnArgs[m_my_projects_button];
    columnArgs[Orv::ControlParts::Make<UIDividingLine>(lineArgs)];
    columnArgs[m_examples_button];
    columnArgs[m_auto_saved_button];
    addWidget(Orv::ControlParts::Make<Orv::SVerticalBox>(columnArgs));
}

// Three independent steps, each skipped on its own: no ProgramHost means no record, a null badge
// stays as is, and a panel that is gone or already destroyed gets no refresh.
void UIOpenMenu::markUsed(const char* key, Orv::SSvgIcon* badge) {
    if (ProgramHost* application = ProgramHost::Get()) {
        application->getUsageInfo().markAsRead(Orv::U8String(key));
    }
    if (badge != nullptr) {
        badge->getStyle()->setVisibility(Orv::EVisibility::Collapsed);
    }
    if (UIInitPanel* panel = m_owner_panel.get(); panel != nullptr && !panel->isDestroyed()) {
        panel->refreshOpenBadge();
    }
}

void UIOpenMenu::closeMenu() {
    Orv::SGuiApplication* application = Orv::SGuiApplication::Get();
    // Only closes when this menu is the current pop-up; if another pop-up has taken its place
    // meanwhile, that one stays open.
    if (application != nullptr && application->getPopupedWindow() == static_cast<Orv::SAbstractPopup*>(this)) {
        application->closePopupWindow();
    }
}

void UIOpenMenu::openMyProjects() {
    // Holds the menu while the dialog runs (other windows may close the open pop-up meanwhile).
    const Orv::SWidgetRef<UIOpenMenu> self(this);
    if (ProgramHost* application = ProgramHost::Get()) {
        OpenProjectByDialog(dynamic_cast<UIMainWindow*>(application->getMainFrame()));
    }
    // A null reference means the menu was destroyed during the dialog, so neither members nor
    // closeMenu may be touched.
    if (self.get() != nullptr) {
        closeMenu();
    }
}

void UIOpenMenu::openExamples() {
    // Holds the menu while the projects window opens (it may close the open pop-up).
    const Orv::SWidgetRef<UIOpenMenu> self(this);
    if (ProgramHost* application = ProgramHost::Get()) {
        application->showExampleProjectsWindow();
    }
    if (self.get() != nullptr) {
        markUsed(ExamplesKey, m_examples_badge);
        closeMenu();
    }
}

void UIOpenMenu::openAutoSaved() {
    // Same guard as openExamples: the auto-saved window may close this pop-up while it opens, and
    // the reference then reads null.
    const Orv::SWidgetRef<UIOpenMenu> self(this);
    if (ProgramHost* application = ProgramHost::Get()) {
        application->showAutoSavedProjectsWindow();
    }
    if (self.get() != nullptr) {
        markUsed(AutoSaveKey, m_auto_saved_badge);
        closeMenu();
    }
}

} // namespace Qvk
