/*
 * Builds the main window and keeps it in step with the open project and the player. onConstruct
 * builds the widget tree once: a self-drawn title bar (icon, menu bar, file name with an example
 * badge, generate button, window buttons and a transport row) over a content host, with a tip
 * overlay and a count-in overlay laid above it, and hooks the editor's project-changed callback to
 * onProjectChanged. onProjectChanged empties the content host and fills it with a project editor
 * when a project is open, or with a fresh UIInitPanel when none is. onTick polls the project and
 * player every frame and touches a widget only when its cached m_shown_* value differs. onDestruct
 * unhooks the callbacks, and dropped project or MIDI files are opened or imported.
 */
#include "app/mainwindow/UIMainWindow.h"

#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/ImportMidiFile.h"
#include "app/mainwindow/MainWindowParts.h"
#include "app/mainwindow/UIInitPanel.h"
#include "app/mainwindow/UIMainWindow_Style.h"
#include "app/mainwindow/UITipBox.h"
#include "app/services/AppHost.h"
#include "app/services/AppResourceManager.h"
#include "app/services/ProgramHost.h"
#include "app/services/QvkColorChart.h"
#include "app/ui/UIDividingLine.h"
#include "app/ui/UiParts.h"
#include "app/welcome/UIFirstWelcomePanel.h"
#include "app/widgets/UIProgressBar.h"
#include "app/widgets/UITimeSignature.h"
#include "orvapp/application/SApplication.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SAppWindowHitArea.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SComboBoxOption.h"
#include "orvgui/controls/SEffectView.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SMenuBar.h"
#include "orvgui/controls/SSilder.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/STextEditBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/menu/SMenu.h"
#include "orvgui/resource/SEmbeddedResources.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SComboBox_Style.h"
#include "orvgui/style/SEffectView_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SSilder_Style.h"
#include "orvgui/style/SSpinBox_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/style/STextEditBox_Style.h"
#include "orvgui/style/StyleDefaults.h"
#include "orvgui/widget/SLabel.h"
#include "qvkcore/util/Util.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/Instrument_PaperStripMusicBox.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"

#include <cstdio>

namespace Qvk {

// Registers the window with reflection, with SWindow as its base and no reflected fields of its
// own.
ORV_REFLECT_CLASS_RECORD(UIMainWindow, Orv::SWindow);
ORV_REFLECT_FIELDS(UIMainWindow) {}

using namespace MainWindowParts;

namespace {

// Built once and given as the class name of the generate button.
const Orv::U8String NoProjectDisable(NoProjectDisableClass);

// Reads one glyph from the style's embedded resources through a pointer to member; when
// StyleEmbeddedResources yields null the result is null, and the window button then gets an icon
// with no image.
Orv::SSvgImage* EmbeddedGlyph(Orv::SSvgImage* Orv::SEmbeddedResources::*member) {
    const Orv::SEmbeddedResources* resources = Orv::StyleEmbeddedResources();
    return resources != nullptr ? resources->*member : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Construction arguments and style

UIMainWindow::ConstructArgs::ConstructArgs() {
    // Each main window starts from its own style type, so getStyle's downcast succeeds unless
    // newStyle is later handed something else.
    style = Orv::SStyleAdaper(new UIMainWindow_Style());
}

// The base class is constructed first, so the defaults set next override what it set.
void UIMainWindow::ConstructArgs::construct() {
    Orv::SWindow::ConstructArgs::construct();
    setupDefaultStyle();
}

// When the style is not an SWindow_Style, only the title is set and the window icon, minimum size
// and file-drop flag keep their defaults.
void UIMainWindow::ConstructArgs::setupDefaultStyle() {
    title = Orv::U8String("Quavertonwick");
    auto* windowStyle = dynamic_cast<Orv::SWindow_Style*>(style.get());
    if (windowStyle == nullptr) {
        return;
    }
    windowStyle->SvgIcon(LoadResourceSvg("resources/icon_window_logo_2.svg"), true);
    // The window cannot be made smaller than 1000 by 500.
    windowStyle->MinWindowSize(Orv::SVec2(1000.0f, 500.0f), true);
    windowStyle->AllowFileDrop(true, true);
}

UIMainWindow::UIMainWindow() = default;

UIMainWindow::~UIMainWindow() = default;

// Returns arguments already constructed, ready for ControlParts::Make.
UIMainWindow::ConstructArgs UIMainWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

// Null when the style is not a UIMainWindow_Style; buildTopRow checks for this before reading the
// icon.
UIMainWindow_Style* UIMainWindow::getStyle() const {
    return dynamic_cast<UIMainWindow_Style*>(getStyleRaw());
}

Orv::SAbstractConstructArgs* UIMainWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// A source of this window's own style type is copied whole; any other source yields a default
// UIMainWindow_Style, into which an SWindow_Style source's window part is copied with both title
// heights set to 0, because the window draws its own title bar in buildTitleBar.
Orv::SStyle* UIMainWindow::newStyle(Orv::SStyle* source) {
    if (const auto* own = dynamic_cast<const UIMainWindow_Style*>(source)) {
        return adoptStyle(new UIMainWindow_Style(*own));
    }
    auto* style = new UIMainWindow_Style();
    if (const auto* window = dynamic_cast<const Orv::SWindow_Style*>(source)) {
        // Assigns through the base reference, so only the SWindow_Style part is copied and the
        // UIMainWindow_Style fields keep their defaults.
        static_cast<Orv::SWindow_Style&>(*style) = *window;
        style->setTitleHeight(0.0f);
        style->setMaximizeTitleHeight(0.0f);
    }
    return adoptStyle(style);
}

// ---------------------------------------------------------------------------------------------------------
// Construction

void UIMainWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    // The base window is constructed before any child widget is built or added.
    Orv::SWindow::onConstruct(args);
    // The delegate is bound to this window, so onDestruct must clear it before the window goes
    // away.
    if (Editor* editor = AppHost::Get().getEditor()) {
        editor->setProjectChangedCallBack(
            Orv::SDelegate<void(Project*)>(this, [](UIMainWindow* window, Project*) { window->onProjectChanged(); }));
    }
    listenToRecordings();

    // The root layout is a vertical stack: the title bar first, then the content host, which fills
    // the rest.
    Orv::SStackBox::ConstructArgs layoutArgs = Orv::SVerticalBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SStackBox_Style>(layoutArgs).Fill(true, false);
    Orv::SBox::ConstructArgs hostArgs = Orv::SBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SBox_Style>(hostArgs).Fill(true, false);
    // The content host must exist before onProjectChanged runs, because that method empties and
    // refills it.
    m_content_host = Orv::ControlParts::Make<Orv::SBox>(hostArgs);
    layoutArgs[buildTitleBar()];
    layoutArgs[m_content_host];
    m_root_layout = Orv::ControlParts::Make<Orv::SVerticalBox>(layoutArgs);

    // Children are added in this order so each later one lies over the earlier ones, just as the
    // welcome panel added last lies over everything.
    Orv::SBox::ConstructArgs rootArgs = Orv::SBox::MakeConstructArgs();
    rootArgs[m_root_layout];
    auto* root = Orv::ControlParts::Make<Orv::SBox>(rootArgs);
    // buildOverlays returns the tip overlay but also creates m_count_in_overlay, so it must be
    // called before the next line reads that member.
    root->addWidget(buildOverlays());
    root->addWidget(m_count_in_overlay);
    addWidget(root);

    // These run only after the whole tree exists, since onProjectChanged fills the content host
    // and sets transport widgets built inside buildTitleBar.
    updateHelpBadges();
    onProjectChanged();
    updateMenuEnabling();
    updateToggleButtons();
    updateVolumeIcon();

    // The first start's welcome lies over everything.
    if (ProgramHost* application = ProgramHost::Get();
        application != nullptr && application->getUsageInfo().isFirstWelcome()) {
        UIFirstWelcomePanel::ConstructArgs welcomeArgs = UIFirstWelcomePanel::MakeConstructArgs();
        root->addWidget(Orv::ControlParts::Make<UIFirstWelcomePanel>(welcomeArgs));
    }
}

// A 38-pixel bar holding the top row and a full-width transport row, wrapped in a window hit area.
Orv::SWidget* UIMainWindow::buildTitleBar() {
    Orv::SBox::ConstructArgs barArgs = Orv::SBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SBox_Style>(barArgs).Height(38.0f, false);
    Orv::SBox::ConstructArgs transportRowArgs = Orv::SBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SBox_Style>(transportRowArgs).Fill(true, false);
    transportRowArgs[buildTransportBar()];
    barArgs[buildTopRow()];
    barArgs[Orv::ControlParts::Make<Orv::SBox>(transportRowArgs)];

    // The whole bar moves the window, except where a control takes the pointer.
    Orv::SAppWindowHitArea::ConstructArgs captionArgs = Orv::SAppWindowHitArea::MakeConstructArgs();
    // Caption kind: dragging the bar drags the native window.
    captionArgs.kind = static_cast<int>(Orv::SAppWindow::HitArea::Caption);
    captionArgs.targetWindow = this;
    captionArgs[Orv::ControlParts::Make<Orv::SBox>(barArgs)];
    return Orv::ControlParts::Make<Orv::SAppWindowHitArea>(captionArgs);
}

// Lays out, from left to right, the window icon, menu bar, file name with example badge, a filler
// that takes the spare width, the generate button and the window buttons.
Orv::SWidget* UIMainWindow::buildTopRow() {
    Orv::SSvgIcon::ConstructArgs iconArgs = Orv::SSvgIcon::MakeConstructArgs();
    // With no UIMainWindow_Style the icon is built with a null image instead of failing.
    Orv::ControlParts::StyleOf<Orv::SSvgIcon_Style>(iconArgs)
        .Svg(getStyle() != nullptr ? getStyle()->getSvgIcon() : nullptr, false)
        .VAlign(Orv::EVAlign::Center, false)
        .Width(20.0f, false)
        .Height(20.0f, false)
        .Margin(Orv::SRectF(8.0f, 0.0f, 5.0f, 2.0f), false);
    Orv::SWidget* windowIcon = Orv::ControlParts::Make<Orv::SSvgIcon>(iconArgs);

    m_menu_bar = buildMenuBar();

    Orv::STextEditBox::ConstructArgs nameArgs = Orv::STextEditBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::STextEditBox_Style>(nameArgs)
        .ReadOnly(true, false)
        .VAlign(Orv::EVAlign::Center, false);
    m_file_name_box = Orv::ControlParts::Make<Orv::STextEditBox>(nameArgs);

    Orv::SLabel::ConstructArgs badgeLabelArgs = Orv::SLabel::MakeConstructArgs();
    badgeLabelArgs.Text(Orv::U8String("示例"));
    Orv::ControlParts::StyleOf<Orv::SLabel_Style>(badgeLabelArgs).FontSize(11, false);
    // The badge starts collapsed; onTick shows it only while the open project is an example
    // project, and a click opens the example projects window.
    Orv::SButtonBox::ConstructArgs badgeArgs = Orv::SButtonBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(badgeArgs)
        .BorderRadius(Orv::SRectCornerF(2.0f), false)
        .VAlign(Orv::EVAlign::Center, false)
        .Visibility(Orv::EVisibility::Collapsed, false);
    badgeArgs.MouseClick([](const Orv::SPointerEvent&) {
        if (ProgramHost* application = ProgramHost::Get()) {
            application->showExampleProjectsWindow();
        }
    });
    badgeArgs[Orv::ControlParts::Make<Orv::SLabel>(badgeLabelArgs)];
    m_example_badge = Orv::ControlParts::Make<Orv::SButtonBox>(badgeArgs);

    Orv::SStackBox::ConstructArgs nameRowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SStackBox_Style>(nameRowArgs)
        .VAlign(Orv::EVAlign::Center, false)
        .Margin(Orv::SRectF(10.0f, 0.0f, 0.0f, 0.0f), false);
    nameRowArgs[m_file_name_box];
    nameRowArgs[m_example_badge];

    Orv::SBox::ConstructArgs fillerArgs = Orv::SBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SBox_Style>(fillerArgs).Fill(true, false);

    // Generate starts disabled and carries the NoProjectDisable class name.
    Orv::SButtonBox::ConstructArgs generateArgs = TransportButtonTemplate();
    generateArgs.className = NoProjectDisable;
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(generateArgs).Enabled(false, false);
    generateArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UIMainWindow* window, const Orv::SPointerEvent&) { window->generate(); }));
    generateArgs[UiParts::MakeIcon("resources/icon_export.svg", {.margin = Orv::SRectF(10.0f, 0.0f, 10.0f, 0.0f)})];
    m_generate_button = Orv::ControlParts::Make<Orv::SButtonBox>(generateArgs);
    m_generate_button->setToolTip(Orv::U8String("生成"));

    Orv::SStackBox::ConstructArgs rowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    rowArgs[windowIcon];
    rowArgs[m_menu_bar];
    rowArgs[Orv::ControlParts::Make<Orv::SHorizontalBox>(nameRowArgs)];
    rowArgs[Orv::ControlParts::Make<Orv::SBox>(fillerArgs)];
    rowArgs[m_generate_button];
    rowArgs[buildWindowButtons()];
    return Orv::ControlParts::Make<Orv::SHorizontalBox>(rowArgs);
}

Orv::SWidget* UIMainWindow::buildWindowButtons() {
    // Builds one title-bar button from a glyph and a member function to call on click; only the
    // close button gets a red hover background (alpha 0.3) and a red press background (alpha 0.2).
    const auto make = [this](Orv::SSvgImage* glyph, void (UIMainWindow::*action)(), bool close) {
        Orv::SButtonBox::ConstructArgs args = TransportButtonTemplate();
        Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(args).Padding(Orv::SRectF(15.0f), false);
        if (close) {
            // A state that is missing or not a button style is skipped, leaving that state's
            // colour unchanged.
            if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(args.getState(Orv::U8String("hover")))) {
                hover->BackgroundColor(Orv::SColorF(1.0f, 0.0f, 0.0f, 0.3f), true);
            }
            if (auto* press = dynamic_cast<Orv::SButtonBox_Style*>(args.getState(Orv::U8String("press")))) {
                press->BackgroundColor(Orv::SColorF(1.0f, 0.0f, 0.0f, 0.2f), true);
            }
        }
        // The member-function pointer is captured by value and called on the window the delegate
        // is bound to.
        args.MouseClick(Orv::SButtonBox::ClickDelegate(
            this, [action](UIMainWindow* window, const Orv::SPointerEvent&) { (window->*action)(); }));
        Orv::SSvgIcon::ConstructArgs iconArgs = Orv::SSvgIcon::MakeConstructArgs();
        Orv::ControlParts::StyleOf<Orv::SSvgIcon_Style>(iconArgs)
            .Svg(glyph, false)
            .HAlign(Orv::EHAlign::Center, false)
            .VAlign(Orv::EVAlign::Center, false);
        args[Orv::ControlParts::Make<Orv::SSvgIcon>(iconArgs)];
        return Orv::ControlParts::Make<Orv::SButtonBox>(args);
    };
    m_minimize_button =
        make(EmbeddedGlyph(&Orv::SEmbeddedResources::m_WindowMinimizeIcon), &UIMainWindow::requestMinimize, false);
    m_maximize_button = make(EmbeddedGlyph(&Orv::SEmbeddedResources::m_WindowMaximizeIcon),
                             &UIMainWindow::requestMaximizeOrRestore, false);
    m_close_button =
        make(EmbeddedGlyph(&Orv::SEmbeddedResources::m_WindowCloseIcon), &UIMainWindow::requestClose, true);
    Orv::SStackBox::ConstructArgs rowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    rowArgs[m_minimize_button];
    rowArgs[m_maximize_button];
    rowArgs[m_close_button];
    return Orv::ControlParts::Make<Orv::SHorizontalBox>(rowArgs);
}

// Tips stack in a column aligned to the bottom of a 200-pixel band centred at the top of the
// window; the band is hit-test invisible, so pointer input falls through to the widgets below it.
Orv::SWidget* UIMainWindow::buildOverlays() {
    Orv::SStackBox::ConstructArgs tipAreaArgs = Orv::SVerticalBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SStackBox_Style>(tipAreaArgs).VAlign(Orv::EVAlign::Bottom, false);
    m_tip_area = Orv::ControlParts::Make<Orv::SVerticalBox>(tipAreaArgs);
    Orv::SBox::ConstructArgs tipOverlayArgs = Orv::SBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SBox_Style>(tipOverlayArgs)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Top, false)
        .Height(200.0f, false)
        .VClamp(Orv::EClamp::NoClamp, false)
        .Visibility(Orv::EVisibility::HitTestInvisible, false);
    tipOverlayArgs[m_tip_area];
    Orv::SWidget* tipOverlay = Orv::ControlParts::Make<Orv::SBox>(tipOverlayArgs);

    // The count-in overlay is a row of labels on a blurred reddish panel clipped to 15-pixel
    // corners; it starts collapsed and is stored in m_count_in_overlay for onConstruct to add,
    // since only the tip overlay is returned.
    Orv::SStackBox::ConstructArgs labelsArgs = Orv::SHorizontalBox::MakeConstructArgs();
    m_count_in_labels = Orv::ControlParts::Make<Orv::SHorizontalBox>(labelsArgs);
    Orv::SEffectView::ConstructArgs effectArgs = Orv::SEffectView::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SEffectView_Style>(effectArgs)
        .Blur(0.3f, false)
        .BackgroundColor(Orv::SColorF(1.0f, 0.42f, 0.41f, 0.6f), false)
        .Padding(Orv::SRectF(20.0f, 0.0f, 20.0f, 0.0f), false);
    effectArgs[m_count_in_labels];
    Orv::SBox::ConstructArgs countInArgs = Orv::SBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SBox_Style>(countInArgs)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false)
        .Clip(Orv::EClipType::ClipToBounds, false)
        .ClipRadius(Orv::SRectCornerF(15.0f), false)
        .Visibility(Orv::EVisibility::Collapsed, false);
    countInArgs[Orv::ControlParts::Make<Orv::SEffectView>(effectArgs)];
    m_count_in_overlay = Orv::ControlParts::Make<Orv::SBox>(countInArgs);
    return tipOverlay;
}

void UIMainWindow::onDestruct() {
    // The editor outlives the window: it must not call back into it.
    if (Editor* editor = AppHost::Get().getEditor()) {
        editor->setProjectChangedCallBack({});
    }
    // The player's confirm-recording callback is emptied too, before the base class tears the
    // window down.
    if (Player* player = AppHost::Get().getPlayer()) {
        player->setConfirmRecordingCallBack({});
    }
    Orv::SWindow::onDestruct();
}

// ---------------------------------------------------------------------------------------------------------
// Project change, title and tips

UIProjectEditor* UIMainWindow::getProjectEditor() const {
    // m_project_editor may point at an editor already destroyed with its host; such an editor is
    // reported as null.
    UIProjectEditor* editor = m_project_editor.get();
    return editor != nullptr && !editor->isDestroyed() ? editor : nullptr;
}

// Loops on the first child until the host has none, so it relies on destroyAll removing that child
// from the host's children; otherwise the loop would never end.
void UIMainWindow::onProjectChanged() {
    while (!m_content_host->getChildren().empty()) {
        m_content_host->getChildren()[0]->destroyAll(false);
    }
    // Cleared before rebuilding, so getProjectEditor returns null while no editor exists.
    m_project_editor = nullptr;
    ProgramHost* application = ProgramHost::Get();
    if (application != nullptr) {
        // The project setting window is closed on every project change, including when a project
        // is closed.
        application->closeProjectSettingWindow();
    }
    if (const Project* project = AppHost::Get().getProject()) {
        // The scale box is shown only when the project's instrument is a paper-strip music box;
        // for any other instrument it is collapsed.
        const bool paperStrip = dynamic_cast<const Instrument_PaperStripMusicBox*>(project->getInstrument()) != nullptr;
        m_scale_combo_box->getStyle()->setVisibility(paperStrip ? Orv::EVisibility::Visible
                                                                : Orv::EVisibility::Collapsed);
        m_bpm_spin_box->setValue(static_cast<int32_t>(project->getBpm()));
        m_time_signature_view->setBeatsPerBar(project->getBeatsPerBar());
        m_time_signature_view->setBeatUnit(project->getStepsPerBar());
        m_time_signature_view->updateSelection();
        UIProjectEditor::ConstructArgs editorArgs = UIProjectEditor::MakeConstructArgs();
        editorArgs.mainWindow = this;
        auto* editor = Orv::ControlParts::Make<UIProjectEditor>(editorArgs);
        m_project_editor = editor;
        m_content_host->addWidget(editor);
    } else {
        // With no project open, a new start panel is built on each change, linked back to this
        // window.
        UIInitPanel::ConstructArgs panelArgs = UIInitPanel::MakeConstructArgs();
        panelArgs.ownerWindow = this;
        m_content_host->addWidget(Orv::ControlParts::Make<UIInitPanel>(panelArgs));
    }
    // Menu enabling is refreshed after either branch, since it depends on whether a project is
    // open.
    updateMenuEnabling();
    invalidate(Orv::EInvalidFlag::Paint | Orv::EInvalidFlag::Layout);
    focus(false);
}

void UIMainWindow::updateWindowTitle() {
    const ProgramHost* application = ProgramHost::Get();
    setTitle(TitleFor(application != nullptr ? application->getCurrentProjectPath() : Orv::U8String()));
}

// An empty path gives the bare program name; otherwise the file name, as ExtractFileNameFromPath
// returns it, is followed by " - " and the program name.
Orv::U8String UIMainWindow::TitleFor(const Orv::U8String& projectPath) {
    if (projectPath.empty()) {
        return Orv::U8String("Quavertonwick");
    }
    return Util::ExtractFileNameFromPath(projectPath, true) + Orv::U8String(" - Quavertonwick");
}

// Scale is stored times 100000: 150000 gives "1.50x" and 125000 gives "1.25x".
Orv::U8String UIMainWindow::ScaleLabel(int32_t scale) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.2fx", static_cast<double>(scale) / 100000.0);
    return Orv::U8String(text);
}

// Adds a tip box to the tip column; its kind and duration are passed on to UITipBox unchanged.
void UIMainWindow::showTip(const Orv::U8String& text, int32_t kind, float duration) {
    UITipBox::ConstructArgs args = UITipBox::MakeConstructArgs();
    args.text = text;
    args.kind = kind;
    args.duration = duration;
    Orv::ControlParts::StyleOf<Orv::SBorder_Style>(args).HAlign(Orv::EHAlign::Center, false);
    m_tip_area->addWidget(Orv::ControlParts::Make<UITipBox>(args));
}

// ---------------------------------------------------------------------------------------------------------
// Per-frame refresh

void UIMainWindow::refreshFileName() {
    const ProgramHost* application = ProgramHost::Get();
    const Orv::U8String path = application != nullptr ? application->getCurrentProjectPath() : Orv::U8String();
    const Project* project = AppHost::Get().getProject();
    if (path.empty()) {
        m_file_name_box->setText(Orv::U8String());
        return;
    }
    Orv::U8String shown = Util::ExtractFileNameFromPath(path, true);
    if (project != nullptr && project->isModified()) {
        shown = shown + Orv::U8String("*");
    }
    m_file_name_box->setText(shown);
}

// Every block below compares the live value with the cached m_shown_* copy and calls setters only
// on a change, so a steady state costs no invalidation.
void UIMainWindow::onTick(float seconds) {
    Orv::SWindow::onTick(seconds);
    ProgramHost* application = ProgramHost::Get();
    Project* project = AppHost::Get().getProject();
    Player* player = AppHost::Get().getPlayer();

    // The example badge is visible only while the open project is an example.
    const bool example = project != nullptr && project->isExampleProject();
    SetVisible(m_example_badge, example);

    // The slider and icon follow the player's volume whenever it changes, whatever changed it.
    if (player != nullptr && player->getVolume() != m_shown_volume) {
        m_shown_volume = player->getVolume();
        m_volume_slider->setValue(m_shown_volume);
        updateVolumeIcon();
    }

    // With no application the cached path is compared with itself, so the name box is left as it
    // is.
    const Orv::U8String& path = application != nullptr ? application->getCurrentProjectPath() : m_shown_project_path;
    if (path != m_shown_project_path) {
        m_shown_project_path = path;
        refreshFileName();
        m_file_name_box->setToolTip(path);
    }
    // The modified flag is tracked on its own because it adds or removes the "*" without any
    // change of path.
    if (project != nullptr && project->isModified() != m_shown_modified) {
        m_shown_modified = project->isModified();
        refreshFileName();
    }
    FitTitleBar(m_file_name_box, m_transport_bar, m_menu_bar, m_generate_button);

    if (player != nullptr) {
        const bool playing = player->isPlaying();
        // On a change of play state, the play button's state and icon are switched; starting
        // rebuilds the count-in labels and stopping runs followPlayCursorAfterStop.
        if (playing != m_shown_playing) {
            m_shown_playing = playing;
            const Orv::U8String state(playing ? "playing" : "normal");
            m_play_button->setState(Orv::U8String(playing ? "hover" : "normal"), false, false);
            m_play_icon->setState(state, false, false);
            m_play_icon->getStyle()->setSvg(
                LoadResourceSvg(playing ? "resources/icon_sequencer_pause.svg" : "resources/icon_sequencer_play.svg"));
            if (playing) {
                buildCountInLabels();
            } else {
                followPlayCursorAfterStop();
            }
            invalidate(Orv::EInvalidFlag::Paint | Orv::EInvalidFlag::Layout);
        }
        // One blink per beat: taking the flag clears it, so a beat is neither lost nor counted twice.
        if (player->takeBeatFlag()) {
            // Each taken beat flips between the two metronome frames, so the icon alternates once
            // per beat.
            m_metronome_frame_2 = !m_metronome_frame_2;
            m_metronome_icon->getStyle()->setSvg(
                LoadResourceSvg(m_metronome_frame_2 ? "resources/icon_sequencer_metronome_frame_2.svg"
                                                    : "resources/icon_sequencer_metronome_frame_1.svg"));
        }
    }

    if (project != nullptr) {
        const auto bpm = static_cast<int32_t>(project->getBpm());
        if (bpm != m_shown_bpm) {
            m_shown_bpm = bpm;
            m_bpm_spin_box->setValue(bpm);
        }
        // The four preset scales select combo entries 0 to 3; any other value is written as text,
        // for example 125000 shows "1.25x".
        const auto scale = static_cast<float>(project->getScale());
        if (scale != m_shown_scale) {
            m_shown_scale = scale;
            switch (project->getScale()) {
            case 50000:
                m_scale_combo_box->setSelectedId(0);
                break;
            case 100000:
                m_scale_combo_box->setSelectedId(1);
                break;
            case 150000:
                m_scale_combo_box->setSelectedId(2);
                break;
            case 200000:
                m_scale_combo_box->setSelectedId(3);
                break;
            default:
                m_scale_combo_box->getText()->setText(ScaleLabel(project->getScale()));
                break;
            }
        }
    }

    // Counting in means the player is playing with recording enabled but has not yet started
    // recording.
    const bool countingIn =
        player != nullptr && player->isPlaying() && player->isRecordEnabled() && !player->isRecording();
    if (countingIn) {
        // Visibility is written only when it differs, so the overlay is not invalidated every
        // frame.
        if (m_count_in_overlay->getStyle()->getVisibility() != Orv::EVisibility::HitTestInvisible) {
            m_count_in_overlay->getStyle()->setVisibility(Orv::EVisibility::HitTestInvisible);
        }
        // The ready count is 1-based: a count of 2 lights the label at index 1 and dims the rest
        // to half alpha; a count of 0 lights none.
        const int current = player->getReadyBearCount() - 1;
        const Orv::SArray<Orv::SWidget*>& labels = m_count_in_labels->getChildren();
        for (int i = 0; i < labels.size(); ++i) {
            if (auto* label = dynamic_cast<Orv::SLabel*>(labels[static_cast<unsigned>(i)])) {
                const Orv::SColorF colour(1.0f, 1.0f, 1.0f, i == current ? 1.0f : 0.5f);
                if (label->getStyle()->getColor() != colour) {
                    label->getStyle()->setColor(colour);
                }
            }
        }
    } else if (m_count_in_overlay->getStyle()->getVisibility() != Orv::EVisibility::Collapsed) {
        m_count_in_overlay->getStyle()->setVisibility(Orv::EVisibility::Collapsed);
    }

    if (project != nullptr && player != nullptr) {
        // Progress is the player time divided by the time of the project's end tick, for example
        // 30 s of 120 s gives 0.25; an end tick of 0 gives 0 and avoids a division by zero.
        const uint32_t endTick = project->getEndTick(false);
        const float fraction =
            endTick == 0 ? 0.0f
                         : static_cast<float>(player->getTime() / player->tickToTime(static_cast<double>(endTick)));
        if (fraction != m_progress_bar->getProgress()) {
            m_progress_bar->setProgress(fraction);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Dropped files, closing, saving

void UIMainWindow::onNativeWindowDropFiles(const Orv::SArray<Orv::SWindowMessageHandler::DrapFile>& files) {
    // Only the first dropped item is used; directories and empty drops are ignored.
    if (files.empty() || files[0].is_directory != 0) {
        return;
    }
    const Orv::U8String path = files[0].path;
    const Orv::U8String extension = Util::ExtractFileExtensionNameFromPath(path);
    ProgramHost* application = ProgramHost::Get();
    // The path is captured by value because the open runs later, from the save notice; the
    // callback ignores the ExecType it gets.
    if (extension == Orv::U8String("qvp") || extension == Orv::U8String("viza")) {
        m_save_notice.show([path](SaveNotice::ExecType) {
            if (ProgramHost* app = ProgramHost::Get()) {
                app->openProject(path, false);
            }
        });
    } else if (extension == Orv::U8String("mid")) {
        if (AppHost::Get().getProject() != nullptr) {
            ImportMidiFile(this, path);
        } else if (application != nullptr) {
            application->showMessage(Orv::U8String("提示"), Orv::U8String("需要新建工程后才能导入MID"), 1, 0);
        }
    }
    // A window manager may refuse to hand the focus over (focus-stealing prevention).
    if (Orv::SAppWindow* native = getAppWindow()) {
        native->activate();
    }
}

} // namespace Qvk
