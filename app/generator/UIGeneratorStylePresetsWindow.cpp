/*
 * Builds the style presets pop-up and defines GeneratorStyleContext::Current, the snapshot every
 * preset action in these files starts from. onConstruct places the reset button above an initially
 * empty vertical list, then adds one UIGeneratorStylePreset per file that
 * GeneratorStylePresets::List finds for the current instrument and style classes. Each entry gets
 * this window as its owner. The reset button and every entry end in styleChanged, which closes the
 * pop-up, then marks the panel dirty and the project modified.
 */
#include "app/generator/UIGeneratorStylePresetsWindow.h"

#include "app/generator/GeneratorStyleContext.h"
#include "app/generator/GeneratorStylePresets.h"
#include "app/generator/UIDrawingGeneratorPanel.h"
#include "app/generator/UIGeneratorStylePreset.h"
#include "app/services/AppHost.h"
#include "app/services/UserDataFolder.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/generator/GeneratorProgram.h"
#include "qvkeditor/generator/GeneratorStyle.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/project/Project.h"

#include <string>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIGeneratorStylePresetsWindow, Orv::SPopupWindow);
ORV_REFLECT_FIELDS(UIGeneratorStylePresetsWindow) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

} // namespace

// Gathered afresh on each call, so it reflects whichever project and program are current at that
// moment. It is valid only when the project, its instrument, the program and its style all exist.
GeneratorStyleContext GeneratorStyleContext::Current() {
    GeneratorStyleContext context;
    context.project = AppHost::Get().getProject();
    context.program = UIDrawingGeneratorPanel::CurrentProgram();
    context.style = context.program != nullptr ? context.program->getStyle() : nullptr;
    context.valid = context.project != nullptr && context.project->getInstrument() != nullptr &&
                    context.program != nullptr && context.style != nullptr;
    return context;
}

// Dereferences without checks, so it may only be called on a context whose valid flag is set; the
// same holds for styleClass.
const char* GeneratorStyleContext::instrumentClass() const {
    return project->getInstrument()->getClass()->getName();
}

const char* GeneratorStyleContext::styleClass() const {
    return style->getClass()->getName();
}

UIGeneratorStylePresetsWindow::UIGeneratorStylePresetsWindow() = default;

UIGeneratorStylePresetsWindow::~UIGeneratorStylePresetsWindow() = default;

UIGeneratorStylePresetsWindow::ConstructArgs UIGeneratorStylePresetsWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIGeneratorStylePresetsWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// Args of another type leave m_panel unset, so getPanel returns null and styleChanged marks no
// panel.
void UIGeneratorStylePresetsWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SPopupWindow::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_panel = own->panel;
    }
    Orv::SLabel::ConstructArgs resetLabelArgs = Orv::SLabel::MakeConstructArgs();
    resetLabelArgs.Text(Orv::U8String("恢复至默认值"));
    Orv::SButtonBox::ConstructArgs resetArgs = Orv::SButtonBox::MakeConstructArgs();
    StyleOf<Orv::SButtonBox_Style>(resetArgs)
        .BackgroundColor(Orv::SColorF::Transparent, false)
        .Border(Orv::SRectF(0.0f), false)
        .Padding(Orv::SRectF(2.0f), false);
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(resetArgs.getState(Orv::U8String("hover")))) {
        hover->BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.2f), true);
    }
    resetArgs.MouseClick(
        Orv::SButtonBox::ClickDelegate(this, [](UIGeneratorStylePresetsWindow* window, const Orv::SPointerEvent&) {
            window->resetStyleToDefaults();
        }));
    resetArgs[Make<Orv::SLabel>(resetLabelArgs)];

    // The list box is created empty and kept in m_list_box, so entries can be added after the
    // column has already taken it.
    Orv::SStackBox::ConstructArgs listArgs = Orv::SVerticalBox::MakeConstructArgs();
    m_list_box = Make<Orv::SVerticalBox>(listArgs);
    Orv::SStackBox::ConstructArgs columnArgs = Orv::SVerticalBox::MakeConstructArgs();
    columnArgs[Make<Orv::SButtonBox>(resetArgs)];
    columnArgs[m_list_box];
    addWidget(Make<Orv::SVerticalBox>(columnArgs));

    const std::string folder = GeneratorStylePresets::Folder();
    // With no presets folder the pop-up shows only the reset button.
    if (folder.empty()) {
        return;
    }
    UserDataFolder::Ensure(Orv::U8String(folder.c_str()));
    const GeneratorStyleContext context = GeneratorStyleContext::Current();
    // Without a valid context there are no class names to filter by, so no entries are listed; the
    // reset button remains.
    if (!context.valid) {
        return;
    }
    // Entries appear in the order List returns the paths.
    for (const std::string& path :
         GeneratorStylePresets::List(folder, context.instrumentClass(), context.styleClass())) {
        UIGeneratorStylePreset::ConstructArgs entryArgs = UIGeneratorStylePreset::MakeConstructArgs();
        entryArgs.path = Orv::U8String(path.c_str());
        entryArgs.owner = this;
        m_list_box->addWidget(Make<UIGeneratorStylePreset>(entryArgs));
    }
}

UIDrawingGeneratorPanel* UIGeneratorStylePresetsWindow::getPanel() const {
    // Returns null both for an unset reference and for a panel already destroyed.
    UIDrawingGeneratorPanel* panel = m_panel.get();
    return panel != nullptr && !panel->isDestroyed() ? panel : nullptr;
}

// An invalid context skips the reset, but the pop-up still closes and any open project is still
// marked modified.
void UIGeneratorStylePresetsWindow::resetStyleToDefaults() {
    const GeneratorStyleContext context = GeneratorStyleContext::Current();
    if (context.valid) {
        context.program->resetStyle();
    }
    styleChanged();
}

void UIGeneratorStylePresetsWindow::styleChanged() {
    // Closing destroys this window at the end of the frame; what follows uses only what outlives it.
    UIDrawingGeneratorPanel* panel = getPanel();
    if (Orv::SGuiApplication* application = Orv::SGuiApplication::Get()) {
        application->closePopupWindow();
    }
    // The panel pointer was read before the close, so it is still usable here even though this
    // window is going away.
    if (panel != nullptr) {
        panel->markDirty();
    }
    // The project is looked up again rather than taken from a context, so it is marked modified
    // even when no valid context existed.
    if (Project* project = AppHost::Get().getProject()) {
        project->markModified();
    }
}

} // namespace Qvk
