/*
 * Builds and runs the drawing-generator panel for the open project. On the left sit a presets row
 * and two attribute editors, one for the current program and one for its style. Next comes a
 * draggable splitter, then a preview column with a program combo, a status line, a save button
 * and, for PDF programs, a preview view with scroll bars. onConstruct builds the widget tree once
 * and then fills it for the current program. Each tick after that compares the program's serial
 * with the last one seen, rebuilding on a change, and regenerates when m_dirty has been set by an
 * edit or by the pointer entering the panel. The status line shows the hint text unless a
 * value-held message is set.
 */
#include "app/generator/UIDrawingGeneratorPanel.h"

#include "app/dialogs/DialogParts.h"
#include "app/generator/UIPDFDrawingView.h"
#include "app/platform/RevealFile.h"
#include "app/propertyeditor/UIAttributeObject.h"
#include "app/services/AppHost.h"
#include "app/services/AppResourceManager.h"
#include "app/services/ProgramHost.h"
#include "app/ui/UIDividingLine.h"
#include "app/ui/UiParts.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SScrollBar.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/EInvalidFlag.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SComboBox_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SScrollBar_Style.h"
#include "orvgui/style/SScrollBox_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SBox.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/widget/SPointerEvent.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/generator/DrawingGenerator.h"
#include "qvkeditor/generator/GS_PaperStripMusicBox_Style.h"
#include "qvkeditor/generator/GeneratorProgram.h"
#include "qvkeditor/generator/GeneratorStyle.h"
#include "qvkeditor/generator/Generator_PDFProgram.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/instrument/Instrument_PaperStripMusicBox.h"
#include "qvkeditor/project/Project.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIDrawingGeneratorPanel, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UIDrawingGeneratorPanel) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

const Orv::SColorF FrameColor("#313239");
const Orv::SColorF StatusColor("#FFB040");
// Shown in the status label whenever no status message is set; setStatus falls back to it for an
// empty text.
constexpr const char* HintText = "按住Ctrl+鼠标滚轮可缩放画布";

Orv::SColorF Grey(float value) {
    return Orv::SColorF(value, value, value, 1.0f);
}

// The named style state of the args, such as "hover". It is null when the args have no such state
// or it is of another style type, so callers test it before use.
template <typename S> S* StateOf(Orv::SAbstractConstructArgs& args, const char* name) {
    return dynamic_cast<S*>(args.getState(Orv::U8String(name)));
}

Orv::SLabel* MakeCentredLabel(const char* text, const Orv::SRectF& margin) {
    Orv::SLabel::ConstructArgs args = Orv::SLabel::MakeConstructArgs();
    args.Text(Orv::U8String(text));
    StyleOf<Orv::SLabel_Style>(args).VAlign(Orv::EVAlign::Center, false).Margin(margin, false);
    return Make<Orv::SLabel>(args);
}

// Both bars start collapsed and only forward their scroll ratio through `scroll`.
Orv::SScrollBar* MakeScrollBar(bool vertical, const Orv::SScrollBar::ScrollDelegate& scroll) {
    Orv::SScrollBar::ConstructArgs args = Orv::SScrollBar::MakeConstructArgs();
    args.Vertical(vertical).Scroll(scroll);
    StyleOf<Orv::SScrollBar_Style>(args)
        .Margin(Orv::SRectF(2.0f), false)
        .Visibility(Orv::EVisibility::Collapsed, false);
    return Make<Orv::SScrollBar>(args);
}

} // namespace

UIDrawingGeneratorPanel::UIDrawingGeneratorPanel() = default;

UIDrawingGeneratorPanel::~UIDrawingGeneratorPanel() = default;

UIDrawingGeneratorPanel::ConstructArgs UIDrawingGeneratorPanel::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

// Calls construct() as MakeConstructArgs does, so args made on the heap start from the same
// defaults.
Orv::SAbstractConstructArgs* UIDrawingGeneratorPanel::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// Null at whichever link is missing: no project, no instrument or no drawing generator.
DrawingGenerator* UIDrawingGeneratorPanel::CurrentGenerator() {
    Project* project = AppHost::Get().getProject();
    Instrument* instrument = project != nullptr ? project->getInstrument() : nullptr;
    return instrument != nullptr ? instrument->getDrawingGenerator() : nullptr;
}

GeneratorProgram* UIDrawingGeneratorPanel::CurrentProgram() {
    DrawingGenerator* generator = CurrentGenerator();
    return generator != nullptr ? generator->getCurrentProgram() : nullptr;
}

void UIDrawingGeneratorPanel::onConstruct(Orv::SAbstractConstructArgs* args) {
    // The tree has to exist before rebuildForProgram, which fills the preview holder, the combo
    // and both editors. The serial is recorded first so that the first onTick does not rebuild a
    // second time.
    Orv::SControlWidget::onConstruct(args);
    buildTree();
    const GeneratorProgram* program = CurrentProgram();
    m_last_program_serial = program != nullptr ? program->getSerial() : 0;
    rebuildForProgram();
}

void UIDrawingGeneratorPanel::buildTree() {
    // buildSplitter stores m_splitter instead of returning it, so it must run before rootArgs uses
    // it; the three calls give the left-to-right order.
    Orv::SVerticalBox* sidebar = buildSidebar();
    buildSplitter();
    Orv::SVerticalBox* preview = buildPreviewColumn();

    Orv::SStackBox::ConstructArgs rootArgs = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(rootArgs).Fill(true, false).Margin(Orv::SRectF(4.0f), false);
    rootArgs[sidebar];
    rootArgs[m_splitter];
    rootArgs[preview];
    addWidget(Make<Orv::SHorizontalBox>(rootArgs));
}

// Sidebar: the presets row, then the two editors in a scrolled frame.
Orv::SVerticalBox* UIDrawingGeneratorPanel::buildSidebar() {
    Orv::SLabel::ConstructArgs presetsLabelArgs = Orv::SLabel::MakeConstructArgs();
    presetsLabelArgs.Text(Orv::U8String("样式预设"));
    StyleOf<Orv::SLabel_Style>(presetsLabelArgs)
        .VAlign(Orv::EVAlign::Center, false)
        .Margin(Orv::SRectF(4.0f, 0.0f, 4.0f, 0.0f), false);
    Orv::SButtonBox::ConstructArgs presetsArgs = Orv::SButtonBox::MakeConstructArgs();
    StyleOf<Orv::SButtonBox_Style>(presetsArgs)
        .BackgroundColor(Grey(0.1f), false)
        .Border(Orv::SRectF(0.0f), false)
        .BorderRadius(Orv::SRectCornerF(2.0f, 0.0f, 2.0f, 0.0f), false)
        .Fill(true, false);
    if (auto* hover = StateOf<Orv::SButtonBox_Style>(presetsArgs, "hover")) {
        hover->BackgroundColor(Grey(0.15f), true);
    }
    // The click delegate is bound to this panel, and the lambda receives it as `panel`.
    presetsArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UIDrawingGeneratorPanel* panel, const Orv::SPointerEvent&) { panel->showStylePresets(); }));
    presetsArgs[Make<Orv::SLabel>(presetsLabelArgs)];
    m_presets_button = Make<Orv::SButtonBox>(presetsArgs);

    Orv::SButtonBox::ConstructArgs newPresetArgs = Orv::SButtonBox::MakeConstructArgs();
    StyleOf<Orv::SButtonBox_Style>(newPresetArgs)
        .BackgroundColor(Grey(0.3f), false)
        .Border(Orv::SRectF(0.0f), false)
        .BorderRadius(Orv::SRectCornerF(0.0f, 2.0f, 0.0f, 2.0f), false)
        .Width(20.0f, false);
    if (auto* hover = StateOf<Orv::SButtonBox_Style>(newPresetArgs, "hover")) {
        hover->BackgroundColor(Grey(0.4f), true);
    }
    newPresetArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UIDrawingGeneratorPanel* panel, const Orv::SPointerEvent&) { panel->showNewStylePreset(); }));
    newPresetArgs[UiParts::MakeIcon("resources/icon_addition.svg", {.hAlign = std::nullopt, .vAlign = std::nullopt})];
    m_new_preset_button = Make<Orv::SButtonBox>(newPresetArgs);

    Orv::SStackBox::ConstructArgs presetsRowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(presetsRowArgs)
        .Height(20.0f, false)
        .VAlign(Orv::EVAlign::Center, false)
        .Margin(Orv::SRectF(0.0f), false);
    presetsRowArgs[m_presets_button];
    presetsRowArgs[m_new_preset_button];
    Orv::SBox::ConstructArgs presetsBarArgs = Orv::SBox::MakeConstructArgs();
    StyleOf<Orv::SBox_Style>(presetsBarArgs).Height(28.0f, false);
    presetsBarArgs[Make<Orv::SHorizontalBox>(presetsRowArgs)];

    // Both editors share these two delegates, so an edit in either one goes through
    // onPropertyChanged.
    const UIAttributeObject::FieldChangedDelegate changed(
        this, [](UIDrawingGeneratorPanel* panel, Orv::SField* field) { panel->onPropertyChanged(field); });
    const UIAttributeObject::ValueHeldDelegate held(this,
                                                    [](UIDrawingGeneratorPanel* panel, const Orv::U8String& text) {
                                                        // The frame of this held message is recorded so that
                                                        // onPropertyChanged, arriving in the same frame,
                                                        // does not clear it again.
                                                        panel->setStatus(text);
                                                        panel->m_status_frame = panel->m_frame;
                                                    });
    UIAttributeObject::ConstructArgs programEditorArgs = UIAttributeObject::MakeConstructArgs();
    programEditorArgs.fieldChanged = changed;
    programEditorArgs.valueHeld = held;
    StyleOf<Orv::SControlWidget_Style>(programEditorArgs).Margin(Orv::SRectF(3.0f), false);
    m_program_editor = Make<UIAttributeObject>(programEditorArgs);
    UIAttributeObject::ConstructArgs styleEditorArgs = UIAttributeObject::MakeConstructArgs();
    styleEditorArgs.fieldChanged = changed;
    styleEditorArgs.valueHeld = held;
    StyleOf<Orv::SControlWidget_Style>(styleEditorArgs).Margin(Orv::SRectF(3.0f), false);
    m_style_editor = Make<UIAttributeObject>(styleEditorArgs);
    UIDividingLine::ConstructArgs lineArgs = UIDividingLine::MakeConstructArgs();
    lineArgs.color = Orv::SColorF(1.0f, 1.0f, 1.0f, 0.2f);

    Orv::SStackBox::ConstructArgs editorsArgs = Orv::SVerticalBox::MakeConstructArgs();
    editorsArgs[m_program_editor];
    editorsArgs[Make<UIDividingLine>(lineArgs)];
    editorsArgs[m_style_editor];
    Orv::SScrollBox::ConstructArgs scrollArgs;
    scrollArgs.construct();
    // Only vertical scrolling, with the bar drawn over the content, and scrolling by dragging
    // allowed.
    scrollArgs.ScrollDirection(Orv::SScrollBox::ScrollVertical).OverlayScrollBar(true).DragScroll(true);
    StyleOf<Orv::SScrollBox_Style>(scrollArgs).Fill(true, false).Margin(Orv::SRectF(1.0f), false);
    scrollArgs[Make<Orv::SVerticalBox>(editorsArgs)];

    Orv::SBorder::ConstructArgs sidebarArgs = Orv::SBorder::MakeConstructArgs();
    StyleOf<Orv::SBorder_Style>(sidebarArgs)
        .BackgroundColor(FrameColor, false)
        .Border(Orv::SRectF(0.0f), false)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .Width(250.0f, false)
        .Clip(Orv::EClipType::ClipToBounds, false)
        .Fill(true, false);
    sidebarArgs[Make<Orv::SScrollBox>(scrollArgs)];
    m_sidebar_frame = Make<Orv::SBorder>(sidebarArgs);

    Orv::SStackBox::ConstructArgs sidebarColumnArgs = Orv::SVerticalBox::MakeConstructArgs();
    sidebarColumnArgs[Make<Orv::SBox>(presetsBarArgs)];
    sidebarColumnArgs[m_sidebar_frame];
    return Make<Orv::SVerticalBox>(sidebarColumnArgs);
}

// Splitter between the sidebar and the preview.
void UIDrawingGeneratorPanel::buildSplitter() {
    Orv::SButtonBox::ConstructArgs splitterArgs = Orv::SButtonBox::MakeConstructArgs();
    StyleOf<Orv::SButtonBox_Style>(splitterArgs)
        .BackgroundColor(Orv::SColorF::Transparent, false)
        .Border(Orv::SRectF(0.0f), false)
        .Cursor(Orv::EWidgetCursor::SizeLeftRight, false)
        .Width(5.0f, false);
    if (auto* hover = StateOf<Orv::SButtonBox_Style>(splitterArgs, "hover")) {
        hover->BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.2f), true);
    }
    splitterArgs.mouseDown =
        Orv::SControlWidget::PointerDelegate(this, [](UIDrawingGeneratorPanel* panel, const Orv::SPointerEvent& event) {
            if (event.m_button != Orv::EMouseButton::Left) {
                return;
            }
            // The offset keeps the gap between the pointer and the sidebar edge during the drag. A
            // press at x = 260 on a 250-wide sidebar gives an offset of 10, and a move to x = 300
            // asks for width 290.
            panel->m_drag_offset = event.m_client_position.x - panel->m_sidebar_frame->getStyle()->getWidth();
            panel->m_splitter_dragging = true;
        });
    splitterArgs.mouseMove =
        Orv::SControlWidget::PointerDelegate(this, [](UIDrawingGeneratorPanel* panel, const Orv::SPointerEvent& event) {
            if (panel->m_splitter_dragging) {
                // Moves are ignored unless a left-button press started a drag.
                panel->setSidebarWidth(event.m_client_position.x - panel->m_drag_offset);
            }
        });
    splitterArgs.mouseUp = Orv::SControlWidget::PointerDelegate(
        this, [](UIDrawingGeneratorPanel* panel, const Orv::SPointerEvent&) { panel->m_splitter_dragging = false; });
    m_splitter = Make<Orv::SButtonBox>(splitterArgs);
}

// Preview column: the tool bar, then the framed preview with its scroll bars.
Orv::SVerticalBox* UIDrawingGeneratorPanel::buildPreviewColumn() {
    Orv::SComboBox::ConstructArgs comboArgs = Orv::SComboBox::MakeConstructArgs();
    StyleOf<Orv::SComboBox_Style>(comboArgs).Width(80.0f, false).VAlign(Orv::EVAlign::Center, false);
    comboArgs.m_selected = Orv::SComboBox::SelectedDelegate(
        this, [](UIDrawingGeneratorPanel* panel, unsigned int index) { panel->selectProgramOption(index); });
    m_program_combo = Make<Orv::SComboBox>(comboArgs);

    Orv::SLabel::ConstructArgs hintArgs = Orv::SLabel::MakeConstructArgs();
    hintArgs.Text(Orv::U8String(HintText));
    StyleOf<Orv::SLabel_Style>(hintArgs).HAlign(Orv::EHAlign::Center, false).VAlign(Orv::EVAlign::Center, false);
    Orv::SBox::ConstructArgs hintBoxArgs = Orv::SBox::MakeConstructArgs();
    StyleOf<Orv::SBox_Style>(hintBoxArgs).Fill(true, false);
    m_status = Make<Orv::SLabel>(hintArgs);
    // The label's starting colour is saved so that setStatus can bring it back after showing a
    // status in StatusColor.
    m_hint_color = m_status->getStyle()->getColor();
    hintBoxArgs[m_status];

    Orv::SStackBox::ConstructArgs saveContentArgs = Orv::SHorizontalBox::MakeConstructArgs();
    saveContentArgs[UiParts::MakeIcon("resources/icon_save.svg", {.hAlign = std::nullopt, .vAlign = std::nullopt})];
    saveContentArgs[MakeCentredLabel("保存", Orv::SRectF(4.0f, 0.0f, 0.0f, 0.0f))];
    Orv::SButtonBox::ConstructArgs saveArgs = Orv::SButtonBox::MakeConstructArgs();
    StyleOf<Orv::SButtonBox_Style>(saveArgs).Margin(Orv::SRectF(0.0f, 0.0f, 8.0f, 0.0f), false);
    if (auto* hover = StateOf<Orv::SButtonBox_Style>(saveArgs, "hover")) {
        hover->OverlayColor(Orv::SColorF::Aqua, true);
    }
    saveArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UIDrawingGeneratorPanel* panel, const Orv::SPointerEvent&) { panel->saveOutput(); }));
    saveArgs[Make<Orv::SHorizontalBox>(saveContentArgs)];
    m_save_button = Make<Orv::SButtonBox>(saveArgs);

    Orv::SStackBox::ConstructArgs toolbarArgs = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(toolbarArgs).Height(28.0f, false);
    toolbarArgs[MakeCentredLabel("类型：", Orv::SRectF(4.0f, 0.0f, 0.0f, 0.0f))];
    toolbarArgs[m_program_combo];
    toolbarArgs[Make<Orv::SBox>(hintBoxArgs)];
    toolbarArgs[m_save_button];

    Orv::SBox::ConstructArgs holderArgs = Orv::SBox::MakeConstructArgs();
    // Stays empty until rebuildForProgram adds a PDF preview view to it.
    m_preview_holder = Make<Orv::SBox>(holderArgs);
    // Why the program drew nothing (a value that cannot be printed), over the empty preview: a paragraph as wide
    // as the preview, its lines centred (a label sized to its text would wrap at no width at all).
    Orv::SLabel::ConstructArgs noticeArgs = Orv::SLabel::MakeConstructArgs();
    StyleOf<Orv::SLabel_Style>(noticeArgs)
        .AutoWarp(true, false)
        .TextHAlign(Orv::ETextHAlign::Center, false)
        .HAlign(Orv::EHAlign::Fill, false)
        .VAlign(Orv::EVAlign::Center, false)
        .Margin(Orv::SRectF(16.0f), false)
        .Visibility(Orv::EVisibility::Collapsed, false);
    m_notice = Make<Orv::SLabel>(noticeArgs);
    Orv::SBox::ConstructArgs overlayArgs = Orv::SBox::MakeConstructArgs();
    StyleOf<Orv::SBox_Style>(overlayArgs).Fill(true, false);
    // The notice is stacked over the holder in the same box, so it covers the preview area while
    // it is shown.
    overlayArgs[m_preview_holder];
    overlayArgs[m_notice];

    m_vertical_bar =
        MakeScrollBar(true, Orv::SScrollBar::ScrollDelegate(this, [](UIDrawingGeneratorPanel* panel, float ratio) {
                          // Scroll ratios are dropped while no preview view exists, for example
                          // when the program is not a PDF program.
                          if (panel->m_preview_view != nullptr) {
                              panel->m_preview_view->scrollToVerticalRatio(ratio);
                          }
                      }));
    m_horizontal_bar =
        MakeScrollBar(false, Orv::SScrollBar::ScrollDelegate(this, [](UIDrawingGeneratorPanel* panel, float ratio) {
                          if (panel->m_preview_view != nullptr) {
                              panel->m_preview_view->scrollToHorizontalRatio(ratio);
                          }
                      }));
    Orv::SStackBox::ConstructArgs previewColumnArgs = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(previewColumnArgs).Fill(true, false);
    previewColumnArgs[Make<Orv::SBox>(overlayArgs)];
    previewColumnArgs[m_horizontal_bar];
    Orv::SStackBox::ConstructArgs previewRowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    previewRowArgs[Make<Orv::SVerticalBox>(previewColumnArgs)];
    previewRowArgs[m_vertical_bar];
    Orv::SBorder::ConstructArgs frameArgs = Orv::SBorder::MakeConstructArgs();
    StyleOf<Orv::SBorder_Style>(frameArgs)
        .BackgroundColor(FrameColor, false)
        .Border(Orv::SRectF(0.0f), false)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .Clip(Orv::EClipType::ClipToBounds, false)
        .Fill(true, false);
    frameArgs[Make<Orv::SHorizontalBox>(previewRowArgs)];

    Orv::SStackBox::ConstructArgs previewArgs = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(previewArgs).Fill(true, false);
    previewArgs[Make<Orv::SHorizontalBox>(toolbarArgs)];
    previewArgs[Make<Orv::SBorder>(frameArgs)];
    return Make<Orv::SVerticalBox>(previewArgs);
}

void UIDrawingGeneratorPanel::rebuildForProgram() {
    // Every widget in the holder is destroyed, so m_preview_view, which was one of them, is reset
    // just below.
    const Orv::SArray<Orv::SWidget*> children = m_preview_holder->getChildren();
    for (Orv::SWidget* child : children) {
        child->destroyAll(false);
    }
    m_program_combo->clearOptions();
    m_preview_view = nullptr;

    DrawingGenerator* generator = CurrentGenerator();
    if (generator == nullptr) {
        m_program_editor->setObject(nullptr);
        m_style_editor->setObject(nullptr);
        // The program list holds "None" alone.
        m_program_combo->addOption(Orv::SComboBoxOption(Orv::U8String("None"), Orv::U8String("-1"), false));
        m_program_combo->setSelectedId(0);
        updateNotice();
        return;
    }
    GeneratorProgram* program = generator->getCurrentProgram();
    if (program != nullptr) {
        // Only PDF programs get a preview view; the others still regenerate but show nothing in
        // the holder.
        if (program->getClass()->isDescendantOf(Generator_PDFProgram::StaticClass())) {
            UIPDFDrawingView::ConstructArgs viewArgs = UIPDFDrawingView::MakeConstructArgs();
            viewArgs.ownerPanel = this;
            m_preview_view = Make<UIPDFDrawingView>(viewArgs);
            m_preview_holder->addWidget(m_preview_view);
        }
        // Runs while the new view is already in place, so the first redraw and the notice cover
        // the new program.
        regenerate();
        m_program_editor->setObject(program);
        m_style_editor->setObject(program->getStyle());
    } else {
        m_program_editor->setObject(nullptr);
        m_style_editor->setObject(nullptr);
        updateNotice();
    }

    // Option 0 is "None" with value "-1", and program i sits at index i + 1 with value i. With
    // programs [A, B] and B current, matched is 1 and index 2 is selected.
    m_program_combo->addOption(Orv::SComboBoxOption(Orv::U8String("None"), Orv::U8String("-1"), false));
    int matched = -1;
    const Orv::SArray<GeneratorProgram*>& programs = generator->getPrograms();
    for (int i = 0; i < programs.size(); ++i) {
        GeneratorProgram* listed = programs[static_cast<unsigned>(i)];
        m_program_combo->addOption(Orv::SComboBoxOption(listed->getDisplayName(), Orv::U8String::FromInt32(i), false));
        if (listed == program) {
            matched = i;
        }
    }
    // A current program not found in the list, or no program at all, selects "None".
    m_program_combo->setSelectedId(matched < 0 ? 0u : static_cast<unsigned>(matched + 1));
}

void UIDrawingGeneratorPanel::regenerate() {
    if (DrawingGenerator* generator = CurrentGenerator()) {
        // Runs the generator first, then redraws the view and updates the notice from the fresh
        // result.
        generator->generator();
    }
    if (m_preview_view != nullptr) {
        m_preview_view->redraw();
    }
    updateNotice();
}

void UIDrawingGeneratorPanel::updateNotice() {
    // The notice comes only from a current PDF program; otherwise it is empty and the label is
    // collapsed.
    const Generator_PDFProgram* program = UIPDFDrawingView::CurrentPdfProgram();
    const Orv::U8String notice = program != nullptr ? program->getNotice() : Orv::U8String();
    // Text and visibility are written only when they differ from what is shown.
    if (m_notice->getText() != notice) {
        m_notice->setText(notice);
    }
    // HitTestInvisible shows the notice while letting pointer input reach the preview below.
    const Orv::EVisibility wanted = notice.empty() ? Orv::EVisibility::Collapsed : Orv::EVisibility::HitTestInvisible;
    if (m_notice->getStyle()->getVisibility() != wanted) {
        m_notice->getStyle()->setVisibility(wanted);
    }
}

void UIDrawingGeneratorPanel::setStatus(const Orv::U8String& text) {
    // An empty text brings back the hint in its saved colour; any other text is shown in
    // StatusColor. The colour is set only when the shown text changes.
    const Orv::U8String shown = text.empty() ? Orv::U8String(HintText) : text;
    if (m_status->getText() != shown) {
        m_status->setText(shown);
        m_status->getStyle()->setColor(text.empty() ? m_hint_color : StatusColor);
    }
}

void UIDrawingGeneratorPanel::onTick(float) {
    // m_frame counts ticks; it tells a status set during this frame apart from an older one.
    ++m_frame;
    const GeneratorProgram* program = CurrentProgram();
    const uint64_t serial = program != nullptr ? program->getSerial() : 0;
    // A change of serial, including to or from 0 when there is no program, means the program was
    // switched or replaced, so the panel is rebuilt.
    if (serial != m_last_program_serial) {
        m_last_program_serial = serial;
        rebuildForProgram();
    }
    regenerateIfDirty();
}

void UIDrawingGeneratorPanel::regenerateIfDirty() {
    // The flag is cleared only after the regeneration and the paint request, so one tick covers
    // every edit made since the last one.
    if (m_dirty) {
        regenerate();
        invalidate(Orv::EInvalidFlag::Paint);
        m_dirty = false;
    }
}

void UIDrawingGeneratorPanel::onMouseEnter() {
    Orv::SControlWidget::onMouseEnter();
    // The next tick regenerates once the pointer comes back over the panel.
    m_dirty = true;
}

void UIDrawingGeneratorPanel::selectProgramOption(unsigned int index) {
    DrawingGenerator* generator = CurrentGenerator();
    const Orv::SArray<Orv::SComboBoxOption>& options = m_program_combo->getOptions();
    // An index past the options, or a missing generator, does nothing.
    if (generator == nullptr || index >= static_cast<unsigned>(options.size())) {
        return;
    }
    // The option's value rather than its index is passed on: "None" gives -1, and option i + 1
    // gives program i.
    generator->setProgram(options[index].value.toInt32());
}

void UIDrawingGeneratorPanel::onPropertyChanged(Orv::SField*) {
    // The paper-strip style holds its lengths to what prints (a hole of 0 mm would be invisible): the row
    // shows the held value at once, and the status line says what it became.
    Orv::U8String status;
    GeneratorProgram* const program = CurrentProgram();
    // Only a paper-strip style holds values; for any other style, status stays empty.
    auto* const style = program != nullptr ? dynamic_cast<GS_PaperStripMusicBox_Style*>(program->getStyle()) : nullptr;
    if (style != nullptr) {
        const Project* const project = AppHost::Get().getProject();
        const auto* const box =
            project != nullptr ? dynamic_cast<const Instrument_PaperStripMusicBox*>(project->getInstrument()) : nullptr;
        // The ratchet spacing is 0 when the instrument is not a paper-strip music box, and
        // holdValues gets that 0.
        const float pitch = box != nullptr ? box->getRatchetSpacing() : 0.0f;
        const std::vector<GS_PaperStripMusicBox_Style::HeldValue> changes =
            style->holdValues(GS_PaperStripMusicBox_Style::Bounds::Both, pitch);
        for (const GS_PaperStripMusicBox_Style::HeldValue& change : changes) {
            // Shortest form of the value, as the user would type it ("0.1mm", "4mm").
            char before[32];
            char after[32];
            std::snprintf(before, sizeof before, "%g", change.before);
            std::snprintf(after, sizeof after, "%g", change.after);
            Orv::LogWarning(Orv::U8String("generator: ") + change.key + Orv::U8String(" held from ") +
                            Orv::U8String(before) + Orv::U8String(" to ") + Orv::U8String(after));
            // An unchanged value counts as raised. For example, a value held from 0 to 0.1 prints
            // as "0" and "0.1" and counts as raised.
            const bool raised = !(change.after < change.before);
            const Orv::U8String line =
                UIAttributeObject::HeldText(GS_PaperStripMusicBox_Style::DisplayName(change.key.data()), raised,
                                            Orv::U8String(after) + Orv::U8String("mm"));
            // Several held values are joined into one status line with a full-width semicolon.
            status = status.empty() ? line : status + Orv::U8String("；") + line;
        }
        if (!changes.empty()) {
            // The editor rows are refreshed only when something was held, so they show the new
            // values at once.
            m_style_editor->refreshRows();
        }
    }
    if (!status.empty()) {
        setStatus(status);
    } else if (m_status_frame != m_frame) {
        setStatus(Orv::U8String());
    }
    // The preview is regenerated on the next tick, not at once, so several edits within one frame
    // cost one run.
    m_dirty = true;
    if (Project* project = AppHost::Get().getProject()) {
        project->markModified();
    }
}

void UIDrawingGeneratorPanel::setSidebarWidth(float width) {
    // The clamp applies to splitter drags as well, so the sidebar stays within MinSidebarWidth and
    // MaxSidebarWidth.
    m_sidebar_frame->getStyle()->setWidth(std::clamp(width, MinSidebarWidth, MaxSidebarWidth));
}

void UIDrawingGeneratorPanel::saveOutput() {
    ProgramHost* application = ProgramHost::Get();
    DrawingGenerator* generator = CurrentGenerator();
    GeneratorProgram* program = CurrentProgram();
    if (application == nullptr || generator == nullptr || program == nullptr) {
        return;
    }
    const Orv::U8String suffix = program->getSuffix();
    // With suffix "pdf", the filter reads "pdf文件(*.pdf)|*.pdf|".
    const Orv::U8String filter =
        suffix + Orv::U8String("文件(*.") + suffix + Orv::U8String(")|*.") + suffix + Orv::U8String("|");
    const Orv::U8String path =
        application->saveFileDialog(Orv::U8String("保存"), filter, suffix, application->getProjectDisplayName());
    if (path.empty()) {
        return;
    }
    // A setting changed since the last run: what is written is what the settings now say.
    regenerateIfDirty();
    if (!generator->save(path)) {
        // A drawing with nothing to print says why, as the preview does; anything else is a failed write.
        const Generator_PDFProgram* pages = UIPDFDrawingView::CurrentPdfProgram();
        // Says why when the PDF program has a notice; any other failure is reported as a failed
        // write.
        const Orv::U8String text = pages != nullptr && !pages->getNotice().empty()
                                       ? Orv::U8String("没有可保存的页面：") + pages->getNotice()
                                       : Orv::U8String("写入文件失败！");
        updateNotice();
        DialogParts::ShowMessage(Orv::U8String("错误"), text, 2, 0, MessageDelegate(), nullptr);
        return;
    }
    // A weak reference, because the dialog's callback can run after the panel is destroyed;
    // revealing then goes straight to RevealFile.
    const Orv::SWidgetRef<UIDrawingGeneratorPanel> self(this);
    DialogParts::ShowMessage(Orv::U8String("提示"), Orv::U8String("保存成功！\n要打开文件所在位置吗？"), 0, 2,
                             MessageDelegate([self, path](int button) {
                                 // Only button 0 reveals the file; any other button closes the
                                 // dialog without action.
                                 if (button != 0) {
                                     return;
                                 }
                                 UIDrawingGeneratorPanel* panel = self.get();
                                 if (panel != nullptr && !panel->isDestroyed()) {
                                     panel->revealFile(path);
                                 } else {
                                     RevealFile::Reveal(std::string(path.data()));
                                 }
                             }),
                             nullptr);
}

void UIDrawingGeneratorPanel::revealFile(const Orv::U8String& path) {
    RevealFile::Reveal(std::string(path.data()));
}

} // namespace Qvk
