/*
 * Builds the project's information card: title, optional subtitle, comments and instrument info,
 * each in a read-only text box. The boxes sit on a blurred white layer, clipped to rounded
 * corners, with a close button over it. onConstruct makes the boxes and keeps pointers to them.
 * refresh fills them from the project open in AppHost and collapses an empty subtitle or info box.
 * onTick compares the instrument's display text every tick and calls refresh only when it differs.
 * The mouse handlers capture the pointer on press and release it on release.
 */
#include "app/editor/UIInfoPanel.h"

#include "app/editor/UIProjectEditor.h"
#include "app/services/AppHost.h"
#include "app/services/ProgramHost.h"
#include "orvapp/application/SApplication.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SEffectView.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/STextEditBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SEffectView_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/style/STextEditBox_Style.h"
#include "orvgui/widget/SPointerEvent.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/project/Project.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIInfoPanel, Orv::SBorder);
ORV_REFLECT_FIELDS(UIInfoPanel) {}

namespace {

// An empty string stands for no project or no instrument. refresh treats it as nothing to show,
// and onTick compares against it like any other text.
Orv::U8String InstrumentInfo(const Project* project) {
    const Instrument* instrument = project != nullptr ? project->getInstrument() : nullptr;
    return instrument != nullptr ? instrument->getDisplayInfo() : Orv::U8String();
}

// A fontSize of 0 keeps the style's default size. multiLine turns on both several lines and word
// wrapping.
Orv::STextEditBox* MakeTextBox(uint16_t fontSize, const Orv::SRectF& margin, bool multiLine) {
    Orv::STextEditBox::ConstructArgs args = Orv::STextEditBox::MakeConstructArgs();
    auto& style = Orv::ControlParts::StyleOf<Orv::STextEditBox_Style>(args);
    style.Color(Orv::SColorF::Black, false).MultiLine(multiLine, false);
    if (fontSize != 0) {
        style.FontSize(fontSize, false);
    }
    style.ReadOnly(true, false).AutoWarp(multiLine, false);
    style.Margin(margin, false);
    return Orv::ControlParts::Make<Orv::STextEditBox>(args);
}

// The card's look, applied both in the constructor and by setupDefaultStyle: no border width,
// 8-unit rounded corners and a width of 400 units.
void SetupLook(Orv::SAbstractConstructArgs& args) {
    Orv::ControlParts::StyleOf<Orv::SBorder_Style>(args)
        .Border(Orv::SRectF(0.0f), false)
        .BorderColor(Orv::SColorF(0.5f, 0.5f, 0.5f, 1.0f), false)
        .BorderRadius(Orv::SRectCornerF(8.0f), false)
        .Width(400.0f, false);
}

} // namespace

UIInfoPanel::ConstructArgs::ConstructArgs() {
    SetupLook(*this);
}

// The base construct() runs before the look is applied again, so the card's look is what the
// arguments end with.
void UIInfoPanel::ConstructArgs::construct() {
    Orv::SBorder::ConstructArgs::construct();
    setupDefaultStyle();
}

void UIInfoPanel::ConstructArgs::setupDefaultStyle() {
    SetupLook(*this);
}

UIInfoPanel::UIInfoPanel() = default;

UIInfoPanel::~UIInfoPanel() = default;

UIInfoPanel::ConstructArgs UIInfoPanel::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIInfoPanel::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIInfoPanel::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SBorder::onConstruct(args);
    // Arguments of any other type leave m_editor null.
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_editor = own->editor;
    }
    const Project* project = AppHost::Get().getProject();

    m_title_box = MakeTextBox(20, Orv::SRectF(4.0f, 0.0f, 4.0f, 4.0f), false);
    m_subtitle_box = MakeTextBox(12, Orv::SRectF(4.0f, 0.0f, 4.0f, 4.0f), false);
    // Decided here so the first layout does not show an empty subtitle line; refresh below decides
    // again from the same project.
    if (project == nullptr || project->getSubtitle().empty()) {
        m_subtitle_box->getStyle()->setVisibility(Orv::EVisibility::Collapsed);
    }
    m_comments_box = MakeTextBox(12, Orv::SRectF(4.0f), true);
    m_instrument_info_box = MakeTextBox(0, Orv::SRectF(4.0f), false);

    // The comments box is wrapped in its own padded box set to fill.
    Orv::SBox::ConstructArgs commentsArgs = Orv::SBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SBox_Style>(commentsArgs)
        .Fill(true, false)
        .Padding(Orv::SRectF(10.0f, 2.0f, 10.0f, 2.0f), false);
    commentsArgs[m_comments_box];
    Orv::SWidget* comments = Orv::ControlParts::Make<Orv::SBox>(commentsArgs);

    // The column holds, in order, the title, the subtitle, the comments and the instrument info.
    Orv::SStackBox::ConstructArgs columnArgs = Orv::SVerticalBox::MakeConstructArgs();
    columnArgs[m_title_box];
    columnArgs[m_subtitle_box];
    columnArgs[comments];
    columnArgs[m_instrument_info_box];
    Orv::SWidget* column = Orv::ControlParts::Make<Orv::SVerticalBox>(columnArgs);

    Orv::SEffectView::ConstructArgs effectArgs = Orv::SEffectView::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SEffectView_Style>(effectArgs)
        .Blur(0.3f, false)
        .BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.8f), false)
        .Padding(Orv::SRectF(12.0f), false);
    effectArgs[column];
    Orv::SWidget* effect = Orv::ControlParts::Make<Orv::SEffectView>(effectArgs);

    Orv::SSvgIcon::ConstructArgs iconArgs = Orv::SSvgIcon::MakeConstructArgs();
    Orv::SSvgImage* closeImage = nullptr;
    if (Orv::SApplication* application = Orv::SApplication::Get();
        application != nullptr && application->getResourceManager() != nullptr) {
        closeImage = application->getResourceManager()->loadSvg(Orv::U8String("resources/icon_close_dark.svg"));
    }
    Orv::ControlParts::StyleOf<Orv::SSvgIcon_Style>(iconArgs).Svg(closeImage, false);
    Orv::SButtonBox::ConstructArgs closeArgs = Orv::SButtonBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(closeArgs)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .OverlayColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.5f), false)
        .HAlign(Orv::EHAlign::Right, false)
        .VAlign(Orv::EVAlign::Top, false)
        .Margin(Orv::SRectF(5.0f), false);
    // On hover the close button's overlay turns light red; the step is skipped when the state is
    // not a button-box style.
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(closeArgs.getState(Orv::U8String("hover")))) {
        hover->OverlayColor(Orv::SColorF("#ff9c9c"), true);
    }
    // Closing only sets the panel's "hidden" state; the card and its boxes are neither removed nor
    // destroyed here.
    closeArgs.MouseClick(Orv::SButtonBox::ClickDelegate(this, [](UIInfoPanel* panel, const Orv::SPointerEvent&) {
        panel->setState(Orv::U8String("hidden"), true, false);
    }));
    closeArgs[Orv::ControlParts::Make<Orv::SSvgIcon>(iconArgs)];
    Orv::SWidget* closeButton = Orv::ControlParts::Make<Orv::SButtonBox>(closeArgs);

    // The clip corners (7) are one unit tighter than the card's 8. Both the effect layer and the
    // close button are children of the clip box, with the button added after the layer.
    Orv::SBox::ConstructArgs clipArgs = Orv::SBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SBox_Style>(clipArgs)
        .Clip(Orv::EClipType::ClipToBounds, false)
        .ClipRadius(Orv::SRectCornerF(7.0f), false);
    clipArgs[effect];
    clipArgs[closeButton];
    addWidget(Orv::ControlParts::Make<Orv::SBox>(clipArgs));

    // The boxes are filled at once from the open project rather than waiting for the first
    // instrument change.
    refresh();
}

void UIInfoPanel::refresh() {
    const Project* project = AppHost::Get().getProject();
    // A null title box means onConstruct has not built the boxes yet. With no project, every box
    // keeps its current text.
    if (project == nullptr || m_title_box == nullptr) {
        return;
    }
    const Orv::U8String title = project->getTitle();
    const Orv::U8String subtitle = project->getSubtitle();
    // An empty title shows "未命名标题" in its place.
    m_title_box->setText(title.empty() ? Orv::U8String("未命名标题") : title);
    m_subtitle_box->setText(subtitle);
    m_comments_box->setText(project->getComments());
    // Visibility is set on every call, so a subtitle that later becomes empty collapses again, and
    // one that is filled in shows again.
    m_subtitle_box->getStyle()->setVisibility(subtitle.empty() ? Orv::EVisibility::Collapsed
                                                               : Orv::EVisibility::Visible);
    const Orv::U8String info = InstrumentInfo(project);
    m_instrument_info_box->getStyle()->setVisibility(info.empty() ? Orv::EVisibility::Collapsed
                                                                  : Orv::EVisibility::Visible);
    m_instrument_info_box->setText(info);
}

// When the instrument's display text changes, for example on a switch of instrument, refresh runs
// once. That refresh also re-reads the title, subtitle and comments; otherwise those change only
// on an outside call to refresh.
void UIInfoPanel::onTick(float seconds) {
    Orv::SBorder::onTick(seconds);
    const Orv::U8String info = InstrumentInfo(AppHost::Get().getProject());
    if (info != m_instrument_info_text) {
        m_instrument_info_text = info;
        refresh();
    }
}

// The press is marked handled and captured by this panel, so the following pointer events come to
// the card until mouse up.
Orv::SEventReply UIInfoPanel::onMouseDown(const Orv::SPointerEvent& event) {
    Orv::SBorder::onMouseDown(event);
    Orv::SEventReply reply;
    reply.m_capture = this;
    reply.m_handled = true;
    return reply;
}

// Releases the capture taken on mouse down.
Orv::SEventReply UIInfoPanel::onMouseUp(const Orv::SPointerEvent& event) {
    Orv::SBorder::onMouseUp(event);
    Orv::SEventReply reply;
    reply.m_release_capture = true;
    return reply;
}

} // namespace Qvk
