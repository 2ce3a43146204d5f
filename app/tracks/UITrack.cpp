/*
 * Draws and drives one row of the track list: a colour stripe, a miniature, an editable name, an
 * edit-track marker, a channel tab, a mute dot and a colour button. The widget tree is built once
 * in buildTree and repainted from the track in refresh. The row hands its track RowCallback
 * objects so that config and selection changes repaint it, and every read of the track goes
 * through getTrack, which rechecks the project by id. Pointer events pick a selection mode and
 * drag the row through a drag layer with a placeholder gap; the drop is recorded as one arrange
 * command. Destruction undoes drag state, closes the colour pop-up and takes back its own
 * callbacks.
 */
#include "app/tracks/UITrack.h"

#include "app/services/AppHost.h"
#include "app/services/AppResourceManager.h"
#include "app/services/ModifierKeys.h"
#include "app/services/QvkColorChart.h"
#include "app/tracks/SelectedNotesMove.h"
#include "app/tracks/TrackSelection.h"
#include "app/tracks/UIColorSelectWindow.h"
#include "app/tracks/UITrackChannelSelectBox.h"
#include "app/tracks/UITrackPanel.h"
#include "app/widgets/UIMidiThumbnail.h"
#include "orvcore/input/SKey.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/STextEditBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SAbstractWindow_Style.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SComboBox_Style.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/style/STextEditBox_Style.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SPointerEvent.h"
#include "qvkeditor/commands/CMD_SetTrackConfig.h"
#include "qvkeditor/commands/CMD_SetTrackName.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

#include <functional>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UITrack, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UITrack) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

const Orv::U8String Hover("hover");
const Orv::U8String Normal("normal");

// The callbacks a row gives its track. Named, so that a row can tell its own from a newer row's: it
// reaches the row only while that is alive and not destroyed (a track outlives its rows).
struct RowCallback {
    // A widget reference only: it does not keep the row alive.
    Orv::SWidgetRef<UITrack> row;
    // Compared only by address, in onDestruct, to tell whether the track still holds this row's
    // callback.
    const UITrack* owner = nullptr;

    // The track calls this when its config or selection changes. A row that is gone or destroyed
    // turns the call into a no-op.
    void operator()() const {
        UITrack* alive = row.get();
        if (alive != nullptr && !alive->isDestroyed()) {
            alive->refresh();
        }
    }
};

// Every command from the row goes through here. With no editor the command is not run.
void Execute(Command* command) {
    if (AppHost::Get().getEditor() != nullptr) {
        AppHost::Get().getEditor()->executeCommandPtr(command, true);
    }
}

// Each call records one mute command, and clickMute sends one per track inside a single batch.
void SetMute(Orv::SArray<CMD_SetTrackConfig::Info> infos) {
    Execute(new CMD_SetTrackConfig(std::move(infos), CMD_SetTrackConfig::Mute));
}

// Removes the border before building, for the row parts that draw only a background.
Orv::SBorder* PlainBorder(Orv::SBorder::ConstructArgs& args) {
    StyleOf<Orv::SBorder_Style>(args).Border(Orv::SRectF(0.0f), false);
    return Make<Orv::SBorder>(args);
}

} // namespace

UITrack::ConstructArgs::ConstructArgs() {
    style = Orv::SStyleAdaper(new Orv::SControlWidget_Style());
}

void UITrack::ConstructArgs::construct() {
    Orv::SControlWidget::ConstructArgs::construct();
    StyleOf<Orv::SControlWidget_Style>(*this).VAlign(Orv::EVAlign::Top, false);
}

UITrack::UITrack() = default;

UITrack::~UITrack() = default;

UITrack::ConstructArgs UITrack::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UITrack::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

Track* UITrack::getTrack() const {
    // A destroyed row reads no track, even while the project still holds it.
    if (m_track == nullptr || isDestroyed()) {
        return nullptr;
    }
    // By id first: the pointer is read only while the project still holds that very track.
    const Project* project = AppHost::Get().getProject();
    // For example, if the track under m_track_id was deleted, or the id now maps to another
    // object, the comparison fails and null comes back.
    return project != nullptr && project->getTrack(m_track_id) == m_track ? m_track : nullptr;
}

UIColorSelectWindow* UITrack::getColorWindow() const {
    UIColorSelectWindow* window = m_color_window.get();
    return window != nullptr && !window->isDestroyed() ? window : nullptr;
}

void UITrack::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SControlWidget::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        // Track and panel come only from this class's own arguments. Otherwise both stay null, and
        // the row builds its tree but refresh paints nothing.
        m_track = own->track;
        m_panel = own->panel;
    }
    if (m_track != nullptr) {
        // The id is kept so that getTrack can check the project before it trusts m_track.
        m_track_id = m_track->getId();
        // One callback object serves both hooks. Its owner field later tells onDestruct whether
        // the track still holds this row's callback or a newer row's.
        const RowCallback callback{Orv::SWidgetRef<UITrack>(this), this};
        m_track->setConfigChangedCallBack(callback);
        m_track->setSelectedCallBack(callback);
    }
    // The tree comes first, because refresh writes into the widgets that buildTree creates.
    buildTree();
    refresh();
}

void UITrack::buildTree() {
    Orv::SBorder::ConstructArgs stripeArgs = Orv::SBorder::MakeConstructArgs();
    // A stripe 4 wide that refresh paints in the track colour.
    StyleOf<Orv::SBorder_Style>(stripeArgs).Width(4.0f, false);
    m_color_stripe = PlainBorder(stripeArgs);

    UIMidiThumbnail* thumbnail = makeMiniature();
    makeName();
    makeEditTrackMarker();
    Orv::SHorizontalBox* channelTab = makeChannelTab();
    makeMuteButton();
    makeColorButton();

    Orv::SBorder::ConstructArgs hoverArgs = Orv::SBorder::MakeConstructArgs();
    StyleOf<Orv::SBorder_Style>(hoverArgs).Border(Orv::SRectF(0.0f), false);
    // In the hover state the row brightens by a 5% white overlay; updateHoverState switches
    // between "hover" and "normal".
    if (auto* hover = dynamic_cast<Orv::SBorder_Style*>(hoverArgs.getState(Hover))) {
        hover->BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.05f), true);
    }
    hoverArgs[thumbnail];
    hoverArgs[m_name_edit];
    hoverArgs[m_edit_track_marker];
    hoverArgs[channelTab];
    hoverArgs[m_mute_button];
    hoverArgs[m_color_button];
    m_hover_box = Make<Orv::SBorder>(hoverArgs);

    Orv::SBorder::ConstructArgs bodyArgs = Orv::SBorder::MakeConstructArgs();
    StyleOf<Orv::SBorder_Style>(bodyArgs)
        .PaddingSize(Orv::EPaddingSize::NoBorder, false)
        .BackgroundColor(Orv::SColorF("#292B31"), false)
        .Fill(true, false);
    // The body holds the hover box, and refresh sets the body colour from the selection.
    bodyArgs[m_hover_box];
    m_row_background = PlainBorder(bodyArgs);

    Orv::SStackBox::ConstructArgs rowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    // The row's outer box clips the stripe and the body to its bounds, with two of its corners
    // rounded.
    StyleOf<Orv::SStackBox_Style>(rowArgs)
        .Clip(Orv::EClipType::ClipToBounds, false)
        .ClipRadius(Orv::SRectCornerF(4.0f, 0.0f, 4.0f, 0.0f), false);
    rowArgs[m_color_stripe];
    rowArgs[m_row_background];
    addWidget(Make<Orv::SHorizontalBox>(rowArgs));
}

// 1. The miniature.
UIMidiThumbnail* UITrack::makeMiniature() {
    UIMidiThumbnail::ConstructArgs thumbnailArgs = UIMidiThumbnail::MakeConstructArgs();
    thumbnailArgs.track = m_track;
    if (m_panel != nullptr && m_track != nullptr) {
        // The cache is looked up in the panel by track id; without a panel or a track the
        // thumbnail gets none.
        thumbnailArgs.cache = m_panel->getThumbnailCache(m_track->getId());
    }
    StyleOf<Orv::SBorder_Style>(thumbnailArgs).Border(Orv::SRectF(0.0f), false).Margin(Orv::SRectF(5.0f), false);
    return Make<UIMidiThumbnail>(thumbnailArgs);
}

// 2. The name.
void UITrack::makeName() {
    Orv::STextEditBox::ConstructArgs nameArgs = Orv::STextEditBox::MakeConstructArgs();
    StyleOf<Orv::STextEditBox_Style>(nameArgs)
        .FontSize(12, false)
        .Padding(Orv::SRectF(5.0f, 5.0f, 5.0f, 0.0f), false)
        .HAlign(Orv::EHAlign::Left, false)
        .VAlign(Orv::EVAlign::Top, false);
    // Confirming the edit calls commitName, which records a rename only when the text differs.
    nameArgs.m_text_confirmed = Orv::STextEditBox::TextConfirmedDelegate(
        this, [](UITrack* row, const Orv::U8String& text) { row->commitName(text); });
    m_name_edit = Make<Orv::STextEditBox>(nameArgs);
}

// 3. The edit-track marker.
void UITrack::makeEditTrackMarker() {
    Orv::SBorder::ConstructArgs gradientArgs = Orv::SBorder::MakeConstructArgs();
    StyleOf<Orv::SBorder_Style>(gradientArgs)
        .BackgroundImage(LoadResourceImage("resources/texture_gradient_h_r.png"), false)
        .BackgroundImageTint(true, false)
        .BackgroundRepeat(Orv::EBackgroundRepeat::NoRepeat, false)
        .BackgroundSize(Orv::SBackgroundSize(Orv::SBackgroundSize::Fill), false)
        .Margin(Orv::SRectF(0.0f, 0.0f, -30.0f, 0.0f), false);
    m_marker_gradient = PlainBorder(gradientArgs);
    Orv::SBorder::ConstructArgs lineArgs = Orv::SBorder::MakeConstructArgs();
    StyleOf<Orv::SBorder_Style>(lineArgs)
        .HAlign(Orv::EHAlign::Right, false)
        .VAlign(Orv::EVAlign::Fill, false)
        .Width(1.0f, false);
    m_marker_line = PlainBorder(lineArgs);
    Orv::SBox::ConstructArgs markerArgs = Orv::SBox::MakeConstructArgs();
    // Collapsed until onTick sees this row's track become the edit track.
    StyleOf<Orv::SBox_Style>(markerArgs)
        .HAlign(Orv::EHAlign::Right, false)
        .VAlign(Orv::EVAlign::Fill, false)
        .Width(25.0f, false)
        .Visibility(Orv::EVisibility::Collapsed, false);
    markerArgs[m_marker_gradient];
    markerArgs[m_marker_line];
    m_edit_track_marker = Make<Orv::SBox>(markerArgs);
}

// 4. The channel tab: the link icon and the channel box, in the row's lower right corner.
Orv::SHorizontalBox* UITrack::makeChannelTab() {
    Orv::SComboBox::ConstructArgs comboArgs = Orv::SComboBox::MakeConstructArgs();
    StyleOf<Orv::SComboBox_Style>(comboArgs)
        .Border(Orv::SRectF(0.0f), false)
        .BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.0f), false)
        .Padding(Orv::SRectF(2.0f, 0.0f, 2.0f, 0.0f), false)
        .VAlign(Orv::EVAlign::Center, false)
        .Fill(true, false);
    // Hover and press share one look: no border and a 20% white background.
    for (const char* state : {"hover", "press"}) {
        if (auto* look = dynamic_cast<Orv::SBorder_Style*>(comboArgs.getState(Orv::U8String(state)))) {
            look->Border(Orv::SRectF(0.0f), true).BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.2f), true);
        }
    }
    comboArgs.m_popup_width = 80.0f;
    StyleOf<Orv::SLabel_Style>(comboArgs.m_text_args)
        .FontSize(10, false)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false)
        .Margin(Orv::SRectF(0.0f, -1.0f, 0.0f, 0.0f), false);
    // The combo's icon is collapsed, leaving only the channel text.
    StyleOf<Orv::SSvgIcon_Style>(comboArgs.m_svg_icon_args).Visibility(Orv::EVisibility::Collapsed, false);
    comboArgs.m_selected =
        Orv::SComboBox::SelectedDelegate(this, [](UITrack* row, unsigned int index) { row->chooseChannel(index); });
    // Created through the reflection class, then constructed with the prepared combo arguments.
    auto* box = dynamic_cast<UITrackChannelSelectBox*>(UITrackChannelSelectBox::StaticClass()->newInstance());
    box->construct(&comboArgs);
    m_channel_select_box = box;

    Orv::SSvgIcon::ConstructArgs linkArgs = Orv::SSvgIcon::MakeConstructArgs();
    StyleOf<Orv::SSvgIcon_Style>(linkArgs)
        .Svg(LoadResourceSvg("resources/icon_track_link_channel.svg"), false)
        .Color(Orv::SColorF(0.43f, 1.0f, 0.86f), false)
        .Margin(Orv::SRectF(3.0f), false);
    Orv::SStackBox::ConstructArgs tabRowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    tabRowArgs[Make<Orv::SSvgIcon>(linkArgs)];
    tabRowArgs[m_channel_select_box];
    Orv::SBorder::ConstructArgs tabArgs = Orv::SBorder::MakeConstructArgs();
    StyleOf<Orv::SBorder_Style>(tabArgs)
        .BackgroundColor(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.1f), false)
        .BorderRadius(Orv::SRectCornerF(4.0f, 0.0f, 0.0f, 0.0f), false)
        .Padding(Orv::SRectF(4.0f, 0.0f, 4.0f, 0.0f), false);
    tabArgs[Make<Orv::SHorizontalBox>(tabRowArgs)];
    Orv::SStackBox::ConstructArgs channelTabArgs = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(channelTabArgs)
        .VAlign(Orv::EVAlign::Bottom, false)
        .HAlign(Orv::EHAlign::Right, false)
        .Height(17.0f, false);
    // The tab sits at the row's bottom right at height 17.
    channelTabArgs[PlainBorder(tabArgs)];
    return Make<Orv::SHorizontalBox>(channelTabArgs);
}

// 5. The mute button.
void UITrack::makeMuteButton() {
    Orv::SBorder::ConstructArgs dotArgs = Orv::SBorder::MakeConstructArgs();
    // A radius of 100 on a 6 by 6 box makes a circle. HitTestInvisible lets a click on the dot
    // reach the mute button that holds it.
    StyleOf<Orv::SBorder_Style>(dotArgs)
        .BorderRadius(Orv::SRectCornerF(100.0f), false)
        .BorderColor(Orv::SColorF(0.5f, 0.5f, 0.5f), false)
        .Width(6.0f, false)
        .Height(6.0f, false)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false)
        .Margin(Orv::SRectF(5.0f), false)
        .Visibility(Orv::EVisibility::HitTestInvisible, false);
    m_mute_dot = PlainBorder(dotArgs);
    Orv::SButtonBox::ConstructArgs muteArgs = Orv::SButtonBox::MakeConstructArgs();
    StyleOf<Orv::SButtonBox_Style>(muteArgs)
        .Cursor(Orv::EWidgetCursor::Hand, false)
        .HAlign(Orv::EHAlign::Left, false)
        .VAlign(Orv::EVAlign::Bottom, false);
    muteArgs.MouseClick(
        Orv::SButtonBox::ClickDelegate(this, [](UITrack* row, const Orv::SPointerEvent&) { row->clickMute(); }));
    muteArgs[m_mute_dot];
    m_mute_button = Make<Orv::SButtonBox>(muteArgs);
}

// 6. The colour button.
void UITrack::makeColorButton() {
    Orv::SButtonBox::ConstructArgs colorArgs = Orv::SButtonBox::MakeConstructArgs();
    // Collapsed at first; updateHoverState shows it while the pointer is over the row.
    StyleOf<Orv::SButtonBox_Style>(colorArgs)
        .BorderRadius(Orv::SRectCornerF(2.0f), false)
        .Border(Orv::SRectF(0.0f), false)
        .Width(12.0f, false)
        .Height(7.0f, false)
        .Margin(Orv::SRectF(17.0f, 0.0f, 0.0f, 5.0f), false)
        .HAlign(Orv::EHAlign::Left, false)
        .VAlign(Orv::EVAlign::Bottom, false)
        .Visibility(Orv::EVisibility::Collapsed, false);
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(colorArgs.getState(Hover))) {
        hover->Border(Orv::SRectF(1.0f), true).BorderColor(Orv::SColorF::White, true);
    }
    colorArgs.MouseClick(
        Orv::SButtonBox::ClickDelegate(this, [](UITrack* row, const Orv::SPointerEvent&) { row->openColorWindow(); }));
    m_color_button = Make<Orv::SButtonBox>(colorArgs);
}

void UITrack::refresh() {
    // Nothing is painted for a track that is gone or for a destroyed row.
    const Track* track = getTrack();
    if (track == nullptr) {
        return;
    }
    // One colour drives the marker, stripe and button. The mute dot turns gray while the track is
    // muted.
    const Orv::SColorF colour = GetTrackColor(track->getColorId());
    m_marker_gradient->getStyle()->setBackgroundColor(colour);
    m_marker_line->getStyle()->setBackgroundColor(colour);
    m_color_stripe->getStyle()->setBackgroundColor(colour);
    m_color_button->getStyle()->setBackgroundColor(colour);
    m_mute_dot->getStyle()->setBackgroundColor(track->isMute() ? Orv::SColorF::Gray : colour);
    // An empty name shows UnnamedText in the field, while the track keeps its empty name.
    m_name_edit->setText(track->getName().empty() ? Orv::U8String(UnnamedText) : track->getName());
    // The options are refilled before the selection, so the track's channel is among them.
    m_channel_select_box->refillOptions();
    m_channel_select_box->selectChannel(static_cast<int32_t>(track->getChannelID()));
    // Selected rows get the lighter background.
    m_row_background->getStyle()->setBackgroundColor(Orv::SColorF(track->isSelected() ? "#3C4353" : "#292B31"));
}

void UITrack::updateHoverState() {
    Track* track = getTrack();
    const bool over = isMouseEnter();
    if (track != nullptr) {
        // The hover is mirrored on the track itself.
        track->setHovered(over);
    }
    if (m_hover_box != nullptr) {
        m_hover_box->setState(over ? Hover : Normal, false, false);
    }
    // Leaving hides the colour button only while no pop-up of this row is open. Otherwise
    // onColorWindowClosed hides it when the pop-up closes.
    if (over) {
        m_color_button->getStyle()->setVisibility(Orv::EVisibility::Visible);
    } else if (getColorWindow() == nullptr) {
        m_color_button->getStyle()->setVisibility(Orv::EVisibility::Hidden);
    }
}

void UITrack::onMouseEnter() {
    // Entering and leaving both go through updateHoverState, which reads the state from
    // isMouseEnter.
    Orv::SControlWidget::onMouseEnter();
    updateHoverState();
}

void UITrack::onMouseLeave() {
    Orv::SControlWidget::onMouseLeave();
    updateHoverState();
}

void UITrack::onTick(float seconds) {
    Orv::SControlWidget::onTick(seconds);
    // Pointers compared only: the row never reads a track through the editor here.
    const Track* editTrack =
        AppHost::Get().getEditor() != nullptr ? AppHost::Get().getEditor()->getEditTrack() : nullptr;
    const bool isEditTrack = m_track != nullptr && editTrack == m_track;
    // Runs every tick but acts only when the edit-track status changes. A row whose track stays
    // the edit track is left untouched.
    if (isEditTrack == m_shown_as_edit_track) {
        return;
    }
    m_shown_as_edit_track = isEditTrack;
    // The marker shows only for the edit track while that track is selected, and it lets the
    // pointer through to the row.
    const bool shown = isEditTrack && m_track->isSelected();
    m_edit_track_marker->getStyle()->setVisibility(shown ? Orv::EVisibility::HitTestInvisible
                                                         : Orv::EVisibility::Collapsed);
}

// --- Selection ---------------------------------------------------------------------------------------------

void UITrack::select(int32_t mode) {
    Editor* editor = AppHost::Get().getEditor();
    Track* track = getTrack();
    if (editor == nullptr || track == nullptr) {
        return;
    }
    // lastSelected means this track is the only one selected. With one selected track, an Alone or
    // Toggle click on it changes nothing, so a click never empties the selection.
    const Orv::SArray<Track*>& selected = editor->getSelectedTracks();
    // The selection never becomes empty through a click.
    const bool lastSelected = track->isSelected() && selected.size() < 2;
    if (mode == Alone) {
        if (lastSelected) {
            return;
        }
        // The batch makes the note move, the unselecting and the new selection one undo step.
        editor->beginCommandBatch();
        // Holding Tab moves the selected notes into this track first. This runs before the
        // unselecting, so if the clicked track is itself selected, no notes move.
        if (IsKeyDown(Orv::SKey::Tab)) {
            MoveSelectedNotesToTrack(*editor, track);
        }
        // The edit track stays through the unselecting.
        UnselectSelectedTracks(*editor);
        // This track is selected again even when it was among those just unselected.
        SetTrackSelected(*editor, track, true);
        editor->endCommandBatch();
        return;
    }
    editor->beginCommandBatch();
    if (mode == Toggle) {
        if (!lastSelected) {
            SetTrackSelected(*editor, track, !track->isSelected());
        }
        editor->endCommandBatch();
        return;
    }
    // Range: from the last selected row in list order (this one aside) towards this one.
    const int count = m_panel != nullptr ? m_panel->getTrackItemCount() : 0;
    int self = -1;
    int anchor = -1;
    // anchor ends as the highest index of another selected row. For example, with rows 1 and 5
    // selected, a click on row 3 gives anchor 5, self 3 and step -1, so rows 4 and 3 are visited.
    for (int i = 0; i < count; ++i) {
        UITrack* row = m_panel->getTrackItem(i);
        if (row == this) {
            self = i;
        } else if (row != nullptr && row->getTrack() != nullptr && row->getTrack()->isSelected()) {
            anchor = i;
        }
    }
    if (anchor >= 0 && self >= 0) {
        const int step = self > anchor ? 1 : -1;
        // The loop skips the anchor and includes this row. Rows already selected are left alone,
        // so a range click never unselects anything.
        for (int i = anchor + step; i != self + step; i += step) {
            UITrack* row = m_panel->getTrackItem(i);
            Track* visited = row != nullptr ? row->getTrack() : nullptr;
            if (visited != nullptr && !visited->isSelected()) {
                SetTrackSelected(*editor, visited, true);
            }
        }
    }
    editor->endCommandBatch();
}

// --- Pointer -----------------------------------------------------------------------------------------------

Orv::SEventReply UITrack::onMouseDown(const Orv::SPointerEvent& event) {
    Orv::SControlWidget::onMouseDown(event);
    if (event.m_button != Orv::EMouseButton::Left) {
        return {}; // the panel's context menu
    }
    // Range wins when both modifiers are held.
    int32_t mode = Alone;
    if (IsKeyDown(ModifierKeys::SelectTrackRange)) {
        mode = Range;
    } else if (IsKeyDown(ModifierKeys::ToggleTrack)) {
        mode = Toggle;
    }
    select(mode);
    // The local position keeps the row's offset to the pointer during a drag. The client position
    // is the point that DragTolerance is measured from.
    m_press_local_pos = event.m_position;
    m_press_pos = event.m_client_position;
    m_pressed = true;
    Orv::SEventReply reply;
    // Capturing keeps move and up events coming to this row after the pointer leaves it.
    reply.m_capture = this;
    reply.m_handled = true;
    return reply;
}

Orv::SEventReply UITrack::onMouseMove(const Orv::SPointerEvent& event) {
    Orv::SControlWidget::onMouseMove(event);
    // A drag starts once the pointer leaves the press point by more than DragTolerance. beginDrag
    // can refuse when the row is not directly in the list; m_dragging then stays false and the
    // moves go unhandled.
    if (m_pressed && !m_dragging && !event.m_client_position.equals(m_press_pos, DragTolerance)) {
        beginDrag();
    }
    if (!m_dragging) {
        return {};
    }
    dragTo(event);
    Orv::SEventReply reply;
    reply.m_handled = true;
    return reply;
}

Orv::SEventReply UITrack::onMouseUp(const Orv::SPointerEvent& event) {
    Orv::SControlWidget::onMouseUp(event);
    const bool wasPressed = m_pressed;
    // The press is cleared before endDrag, whose arrange command rebuilds the panel and destroys
    // this row.
    m_pressed = false;
    if (m_dragging) {
        endDrag(true);
    }
    Orv::SEventReply reply;
    // Capture is released only if this row took it in onMouseDown.
    reply.m_release_capture = wasPressed;
    return reply;
}

void UITrack::beginDrag() {
    Orv::SVerticalBox* list = m_panel != nullptr ? m_panel->getTrackList() : nullptr;
    // Only a row that sits directly in the panel's list can be dragged.
    if (list == nullptr || getParent() != list) {
        return;
    }
    // Index, height and margin are read before removeFromParent, while the row still holds its
    // place.
    m_placeholder_index = getIndexFromParent();
    const float height = getGeometry().getSize().y;
    const Orv::SRectF margin = getStyle()->getMargin();
    removeFromParent();
    // The row moves into the drag layer, and an empty box of the same height and margin keeps its
    // gap in the list.
    m_panel->getDragLayer()->addWidget(this);
    Orv::SBox::ConstructArgs gapArgs = Orv::SBox::MakeConstructArgs();
    StyleOf<Orv::SBox_Style>(gapArgs).Height(height, false).Margin(margin, false);
    Orv::SBox* placeholder = Make<Orv::SBox>(gapArgs);
    list->addWidget(placeholder, m_placeholder_index);
    m_panel->setDragPlaceholder(placeholder);
    // Set while the row is dragged; endDrag clears it.
    getStyle()->setPopup(true);
    m_dragging = true;
}

void UITrack::dragTo(const Orv::SPointerEvent& event) {
    Orv::SVerticalBox* list = m_panel->getTrackList();
    Orv::SBox* placeholder = m_panel->getDragPlaceholder();
    // Where the row's top-left corner lies in the list while it follows the pointer.
    const Orv::SVec2 p = event.m_client_position - list->getGeometry().getAbsolutePosition() - m_press_local_pos;
    if (placeholder != nullptr) {
        int target = -1;
        // The target is the child whose span, from its top to its bottom plus its bottom margin,
        // contains p.y plus half that child's height; the last match wins. For example, with
        // children 40 high at tops 0 and 44, margin 4, and p.y 30: 50 lies within 44..88, so the
        // target is 1.
        for (int i = 0; i < list->getChildren().size(); ++i) {
            const Orv::SWidget* child = list->getChild(static_cast<unsigned int>(i));
            const float top = child->getGeometry().getLocalPosition().y;
            const float height = child->getGeometry().getSize().y;
            const float y = p.y + height * 0.5f;
            const float bottomMargin = child->getStyle() != nullptr ? child->getStyle()->getMargin().bottom : 0.0f;
            if (top < y && y < top + height + bottomMargin) {
                target = i;
            }
        }
        // Moving the placeholder shifts the other rows, so the gap shows where the row will land.
        if (target != -1 && target != m_placeholder_index) {
            placeholder->removeFromParent();
            list->addWidget(placeholder, target);
            m_placeholder_index = target;
        }
    }
    // Level with the list's left edge, so that the row moves only up and down.
    m_panel->getDragLayer()->getStyle()->setMargin(Orv::SRectF(list->getStyle()->getMargin().left, p.y, 0.0f, 0.0f));
}

void UITrack::endDrag(bool arrange) {
    // Cleared first, so that a later cancel or destruct does not end the drag twice.
    m_dragging = false;
    Orv::SVerticalBox* list = m_panel->getTrackList();
    if (Orv::SBox* placeholder = m_panel->getDragPlaceholder()) {
        // The placeholder is destroyed, and the row goes back in at the placeholder's last index.
        placeholder->destroyAll(false);
        m_panel->setDragPlaceholder(nullptr);
    }
    removeFromParent();
    list->addWidget(this, m_placeholder_index);
    getStyle()->setPopup(false);
    m_panel->getDragLayer()->getStyle()->setMargin(Orv::SRectF(0.0f));
    // cancelDrag passes false: the row returns to the list, but no order is recorded.
    if (!arrange) {
        return;
    }
    // Each track's arrange value is its child index in the list. The index counts every child, so
    // a non-row child at index 0 would make the first track 1.
    Orv::SArray<CMD_SetTrackConfig::Info> infos;
    int index = 0;
    for (Orv::SWidget* child : list->getChildren()) {
        auto* row = dynamic_cast<UITrack*>(child);
        Track* track = row != nullptr ? row->getTrack() : nullptr;
        if (track != nullptr) {
            infos.append(CMD_SetTrackConfig::Info{track, index});
        }
        ++index;
    }
    // The command fires the tracks-changed callback: the panel rebuilds and this row goes.
    Execute(new CMD_SetTrackConfig(std::move(infos), CMD_SetTrackConfig::ArrangeId));
}

void UITrack::cancelDrag() {
    m_pressed = false;
    // endDrag reads the panel's list, so nothing is undone without a panel.
    if (m_dragging && m_panel != nullptr) {
        endDrag(false);
    }
}

// --- Row controls ------------------------------------------------------------------------------------------

void UITrack::commitName(const Orv::U8String& text) {
    Track* track = getTrack();
    if (track == nullptr) {
        return;
    }
    // Unchanged text records nothing, but the field is still reset. For example, a field cleared
    // to empty shows UnnamedText again.
    if (text != track->getName()) {
        Execute(new CMD_SetTrackName(track, text));
    }
    m_name_edit->setText(text.empty() ? Orv::U8String(UnnamedText) : text);
}

void UITrack::clickMute() {
    Track* track = getTrack();
    Project* project = AppHost::Get().getProject();
    if (track == nullptr || project == nullptr) {
        return;
    }
    // Left Control, Shift or Alt turns the click into solo.
    const bool solo =
        IsKeyDown(Orv::SKey::LeftControl) || IsKeyDown(Orv::SKey::LeftShift) || IsKeyDown(Orv::SKey::LeftAlt);
    if (!solo) {
        // A plain click flips this track: 1 mutes and 0 unmutes.
        SetMute({CMD_SetTrackConfig::Info{track, track->isMute() ? 0 : 1}});
        return;
    }
    // anyMuted tells whether any other track is muted. If one is, solo unmutes every track.
    // Otherwise it mutes all the others and unmutes this one. For example, with A, B and C
    // playing, solo on A mutes B and C, and a second solo on A unmutes them.
    Orv::SArray<Track*> others;
    bool anyMuted = false;
    for (Track* other : project->getTracks()) {
        if (other != track) {
            others.append(other);
            anyMuted = anyMuted || other->isMute();
        }
    }
    // One batch, so the whole solo is a single undo step.
    AppHost::Get().getEditor()->beginCommandBatch();
    SetMute({CMD_SetTrackConfig::Info{track, 0}});
    for (Track* other : others) {
        SetMute({CMD_SetTrackConfig::Info{other, anyMuted ? 0 : 1}});
    }
    AppHost::Get().getEditor()->endCommandBatch();
    // Every row of the panel redoes its hover state, which also rewrites its track's hovered flag.
    if (m_panel != nullptr) {
        for (int i = 0; i < m_panel->getTrackItemCount(); ++i) {
            if (UITrack* row = m_panel->getTrackItem(i)) {
                row->updateHoverState();
            }
        }
    }
}

void UITrack::chooseChannel(unsigned int index) {
    Track* track = getTrack();
    const Orv::SArray<Orv::SComboBoxOption>& options = m_channel_select_box->getOptions();
    // Indices past the option list are ignored.
    if (track == nullptr || index >= static_cast<unsigned int>(options.size())) {
        return;
    }
    // The channel id is the option's value, not its index.
    const int32_t channelId = options[index].value.toInt32();
    Execute(new CMD_SetTrackConfig({CMD_SetTrackConfig::Info{track, channelId}}, CMD_SetTrackConfig::ChannelId));
    // The keyboard shortcuts work again at once.
    if (Orv::SAbstractWindow* window = getRootWindow()) {
        window->focus(false);
    }
}

void UITrack::openColorWindow() {
    Orv::SGuiApplication* application = Orv::SGuiApplication::Get();
    Orv::SAbstractWindow* root = getRootWindow();
    if (application == nullptr || root == nullptr || getTrack() == nullptr) {
        return;
    }
    UIColorSelectWindow::ConstructArgs args = UIColorSelectWindow::MakeConstructArgs();
    // A fixed size of 95 by 92, with auto sizing off.
    args.size = Orv::SVec2(95.0f, 92.0f);
    StyleOf<Orv::SAbstractWindow_Style>(args).AutoSize(false, false);
    // The row is the owner, so pick can reach the track and the window's onDestruct can report
    // back.
    args.ownerRow = this;
    args.parentWindow = root;
    UIColorSelectWindow* window = Make<UIColorSelectWindow>(args);
    // Stored before the pop-up opens, so onColorWindowClosed can tell this window from an older
    // one.
    m_color_window = window;
    const Orv::SGeometry& button = m_color_button->getGeometry();
    // The point is the button's bottom-right corner, 4 further right, in the coordinates of the
    // root's position. For example, a 12 by 7 button at absolute (20, 50) in a root at (100, 200)
    // gives (136, 257), and the window's top-right corner is placed there.
    const Orv::SVec2 point =
        root->getPosition() + button.getAbsolutePosition() + Orv::SVec2(button.getSize().x + 4.0f, button.getSize().y);
    application->popupWindow(window, point, Orv::EWindowPopupOrigin::TopRight);
}

void UITrack::onColorWindowClosed(const UIColorSelectWindow* window) {
    // A window replaced by a newer one of this row closes after the new one was stored.
    if (m_color_window.get() != window) {
        return;
    }
    // Cleared before the destroyed check, so a destroyed row still drops its reference.
    m_color_window = nullptr;
    if (isDestroyed()) {
        return;
    }
    // Hover changes that came while the pop-up was open are applied now: the button stays visible
    // only if the pointer is still over the row.
    const bool over = isMouseEnter();
    if (Track* track = getTrack()) {
        track->setHovered(over);
    }
    m_color_button->getStyle()->setVisibility(over ? Orv::EVisibility::Visible : Orv::EVisibility::Hidden);
}

void UITrack::onDestruct() {
    // The panel cancels a drag before it rebuilds; on any other way out the gap goes with the row.
    if (m_dragging && m_panel != nullptr) {
        if (Orv::SBox* placeholder = m_panel->getDragPlaceholder()) {
            placeholder->destroyAll(false);
            m_panel->setDragPlaceholder(nullptr);
        }
        m_panel->getDragLayer()->getStyle()->setMargin(Orv::SRectF(0.0f));
    }
    // Reset whether or not a drag was running.
    m_dragging = false;
    m_pressed = false;
    // The pop-up is cut from the row first, so its own onDestruct no longer calls back into this
    // row.
    if (UIColorSelectWindow* window = getColorWindow()) {
        m_color_window = nullptr;
        window->forgetOwnerRow();
        Orv::SGuiApplication* application = Orv::SGuiApplication::Get();
        // Closed through the application while it is the shown pop-up, otherwise destroyed
        // directly.
        if (application != nullptr && application->getPopupedWindow() == window) {
            application->closePopupWindow();
        } else {
            window->destroyAll(false);
        }
    }
    // Only a track the open project still holds is read, and only callbacks that are still this row's
    // are taken back (a newer row of the track may have set its own).
    if (Track* track = getTrack()) {
        // Null when the track holds some other callable or none at all.
        const auto* callback = track->getSelectedCallBack().target<RowCallback>();
        if (callback != nullptr && callback->owner == this) {
            track->setConfigChangedCallBack({});
            track->setSelectedCallBack({});
        }
        // The track is no longer hovered through this row.
        track->setHovered(false);
    }
    Orv::SControlWidget::onDestruct();
}

} // namespace Qvk
