/*
 * Builds the track column: a vertical list of UITrack rows and a drag layer, both in one box, with
 * the add button after that box inside a vertical scroll box. rebuildTracks tears every row down
 * and makes one per arranged track, keeping note-miniature caches only for tracks still in the
 * project. The add button and the two context-menu entries act through AppHost's editor; the menu
 * entries wrap their steps in one command batch.
 */
#include "app/tracks/UITrackPanel.h"

#include "app/services/AppHost.h"
#include "app/services/AppResourceManager.h"
#include "app/tracks/CMD_MergeTracks.h"
#include "app/tracks/TrackSelection.h"
#include "app/tracks/UITrack.h"
#include "app/ui/UiParts.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/style/SScrollBox_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SPointerEvent.h"
#include "qvkeditor/commands/CMD_NewTrack.h"
#include "qvkeditor/commands/CMD_RemoveTrack.h"
#include "qvkeditor/commands/CMD_UnselectAllNote.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

#include <set>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UITrackPanel, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UITrackPanel) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

} // namespace

UITrackPanel::ConstructArgs::ConstructArgs() {
    style = Orv::SStyleAdaper(new Orv::SControlWidget_Style());
}

UITrackPanel::UITrackPanel() {
    m_context_menu = Orv::SMenu(Orv::U8String("Menu"));
    // Binds each menu entry to a plain function of the panel; the callback holds only this
    // pointer, so a click after the panel is destroyed is dropped.
    const auto item = [this](const char* label, void (*action)(UITrackPanel*)) {
        m_context_menu.Append(
            Orv::SMenu::Button(Orv::U8String(label))
                .Bind_Click(Orv::SMenuElement::ClickCallback(this, [action](UITrackPanel* panel, Orv::SMenuElement*) {
                    if (!panel->isDestroyed()) {
                        action(panel);
                    }
                })));
    };
    item("删除选中的轨道", [](UITrackPanel* panel) { panel->deleteSelectedTracks(); });
    item("合并选中的轨道", [](UITrackPanel* panel) { panel->mergeSelectedTracks(); });
}

UITrackPanel::~UITrackPanel() = default;

UITrackPanel::ConstructArgs UITrackPanel::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UITrackPanel::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UITrackPanel::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SControlWidget::onConstruct(args);
    // Args of any other type leave m_editor null.
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_editor = own->editor;
    }
    Orv::SStackBox::ConstructArgs listArgs = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(listArgs).Margin(Orv::SRectF(4.0f, 0.0f, 0.0f, 0.0f), false);
    m_track_list = Make<Orv::SVerticalBox>(listArgs);
    Orv::SBox::ConstructArgs dragArgs = Orv::SBox::MakeConstructArgs();
    m_drag_layer = Make<Orv::SBox>(dragArgs);
    Orv::SBox::ConstructArgs stackArgs = Orv::SBox::MakeConstructArgs();
    // The list is added before the drag layer; rebuildTracks empties both.
    stackArgs[m_track_list];
    stackArgs[m_drag_layer];

    Orv::SSvgIcon::ConstructArgs iconArgs = Orv::SSvgIcon::MakeConstructArgs();
    StyleOf<Orv::SSvgIcon_Style>(iconArgs)
        .Svg(LoadResourceSvg("resources/icon_addition.svg"), false)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false);
    Orv::SButtonBox::ConstructArgs addArgs = Orv::SButtonBox::MakeConstructArgs();
    StyleOf<Orv::SButtonBox_Style>(addArgs)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .BackgroundColor(UiParts::ChartColor("Button.Background", "#4A4D57"), false)
        .Width(50.0f, false)
        .Height(20.0f, false)
        .HAlign(Orv::EHAlign::Center, false)
        .Margin(Orv::SRectF(4.0f, 0.0f, 0.0f, 0.0f), false);
    // The hover colour is set only when the button args carry a hover state of the button style
    // type.
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(addArgs.getState(Orv::U8String("hover")))) {
        hover->BackgroundColor(UiParts::ChartColor("Button.HoverBackground", "#5B5F6A"), true);
    }
    addArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UITrackPanel* panel, const Orv::SPointerEvent&) { panel->newTrack(); }));
    addArgs[Make<Orv::SSvgIcon>(iconArgs)];
    m_add_button = Make<Orv::SButtonBox>(addArgs);

    Orv::SScrollBox::ConstructArgs scrollArgs = Orv::SScrollBox::MakeConstructArgs();
    // The toolkit's drag scrolling takes the right button, which opens the context menu here.
    scrollArgs.ScrollDirection(Orv::SScrollBox::ScrollVertical).DragScroll(false);
    StyleOf<Orv::SScrollBox_Style>(scrollArgs)
        .Margin(Orv::SRectF(-8.0f, 0.0f, 0.0f, 0.0f), false)
        .Visibility(Orv::EVisibility::HitTestInvisibleSelf, false);
    scrollArgs[Make<Orv::SBox>(stackArgs)];
    scrollArgs[m_add_button];
    addWidget(Make<Orv::SScrollBox>(scrollArgs));
}

std::shared_ptr<UIMidiThumbnail::Cache> UITrackPanel::getThumbnailCache(uint32_t trackId) {
    // operator[] adds an empty entry on the first request for an id, which is then filled, so
    // later calls for the same id share one cache until rebuildTracks prunes it.
    std::shared_ptr<UIMidiThumbnail::Cache>& cache = m_thumbnail_caches[trackId];
    if (cache == nullptr) {
        cache = UIMidiThumbnail::MakeCache();
    }
    return cache;
}

void UITrackPanel::rebuildTracks() {
    // Counted even when there is no project to build from.
    ++m_rebuild_count;
    // A row being dragged sits in the drag layer: it goes back first and its drag ends without arranging.
    for (Orv::SWidget* child : Orv::SArray<Orv::SWidget*>(m_drag_layer->getChildren())) {
        if (auto* row = dynamic_cast<UITrack*>(child)) {
            row->cancelDrag();
        }
    }
    for (Orv::SWidget* child : Orv::SArray<Orv::SWidget*>(m_drag_layer->getChildren())) {
        child->destroyAll(false);
    }
    for (Orv::SWidget* child : Orv::SArray<Orv::SWidget*>(m_track_list->getChildren())) {
        child->destroyAll(false);
    }
    // The placeholder sat in the list just emptied, so only a null pointer is kept.
    m_drag_placeholder = nullptr;
    // The drag layer's margin goes back to zero for the next drag.
    m_drag_layer->getStyle()->setMargin(Orv::SRectF(0.0f));

    const Project* project = AppHost::Get().getProject();
    // Ids of the tracks rows are made for; with no project it stays empty and every cache is
    // dropped below.
    std::set<uint32_t> present;
    if (project != nullptr) {
        for (Track* track : project->getArrangedTracks()) {
            present.insert(track->getId());
            UITrack::ConstructArgs args = UITrack::MakeConstructArgs();
            // Each row is 42 units tall with a 4-unit bottom margin, a pitch of 46 units down the
            // list.
            StyleOf<Orv::SControlWidget_Style>(args)
                .VAlign(Orv::EVAlign::Top, false)
                .Height(42.0f, false)
                .Margin(Orv::SRectF(0.0f, 0.0f, 0.0f, 4.0f), false);
            args.panel = this;
            args.track = track;
            m_track_list->addWidget(Make<UITrack>(args));
        }
    }
    // Caches of tracks that left the project go; one that comes back starts over.
    std::erase_if(m_thumbnail_caches, [&](const auto& entry) { return !present.contains(entry.first); });
}

UITrack* UITrackPanel::getTrackItem(int index) const {
    // Negative and past-the-end indexes both give null, e.g. index 5 in a list of five rows.
    if (index < 0 || index >= m_track_list->getChildren().size()) {
        return nullptr;
    }
    auto* row = dynamic_cast<UITrack*>(m_track_list->getChild(static_cast<unsigned int>(index)));
    // A child that is not a UITrack, such as a drag placeholder in the list, or a destroyed row
    // not yet removed also reads as null.
    return row != nullptr && !row->isDestroyed() ? row : nullptr;
}

// Counts every child of the list, a placeholder included, so getTrackItem can return null for an
// index below this count.
int UITrackPanel::getTrackItemCount() const {
    return m_track_list->getChildren().size();
}

Orv::SEventReply UITrackPanel::onMouseDown(const Orv::SPointerEvent& event) {
    // The base handler runs first and its reply is dropped; the panel always answers with an empty
    // reply.
    Orv::SControlWidget::onMouseDown(event);
    if (event.m_button == Orv::EMouseButton::Right) {
        Orv::SGuiApplication* application = Orv::SGuiApplication::Get();
        Orv::SAbstractWindow* root = getRootWindow();
        if (application != nullptr && root != nullptr) {
            // The menu opens at the root window's position plus the pointer's client position.
            application->popupMenu(root->getPosition() + event.m_client_position, &m_context_menu, root,
                                   Orv::SVec2(0.0f, 0.0f), static_cast<Orv::EWindowPopupDirection>(1));
        }
    }
    return {};
}

void UITrackPanel::newTrack() {
    Editor* editor = AppHost::Get().getEditor();
    if (editor == nullptr || editor->getProject() == nullptr) {
        return;
    }
    // The result is read as CMD_NewTrack's return value; any other type, or one without a track,
    // ends here before the settings below.
    const CommandResult result = editor->executeCommand(CMD_NewTrack(), true);
    auto* value = dynamic_cast<CMD_NewTrack::RetrunValue*>(result.get());
    if (value == nullptr || value->track == nullptr) {
        return;
    }
    // Plain settings, not commands: undoing the new track takes it away whole.
    value->track->setColorId(7);
    // Without a channel in the project the track keeps whatever channel the command gave it.
    if (const Channel* first = editor->getProject()->getFirstChannel()) {
        value->track->setChannelID(first->getId());
    }
}

void UITrackPanel::deleteSelectedTracks() {
    Editor* editor = AppHost::Get().getEditor();
    if (editor == nullptr || editor->getProject() == nullptr) {
        return;
    }
    // The batch, closed at the end, joins the note unselect, every removal and the final selection
    // into one undo step.
    editor->beginCommandBatch();
    editor->executeCommand(CMD_UnselectAllNote(), true);
    // Last selected first, so that the undo selects them again in their order.
    const Orv::SArray<Track*> selected = editor->getSelectedTracks();
    // Walks the copy taken before any removal, from the end back to index 0.
    for (int i = selected.size() - 1; i >= 0; --i) {
        Track* track = selected[static_cast<unsigned int>(i)];
        // Only a track still marked selected is unselected before its removal.
        if (track->isSelected()) {
            SetTrackSelected(*editor, track, false);
        }
        editor->executeCommand(CMD_RemoveTrack(track), true);
    }
    // After the removals the first track of getTracks (not the arranged list) is selected; with
    // none left, nothing is.
    const Orv::SArray<Track*> tracks = editor->getProject()->getTracks();
    if (!tracks.empty()) {
        SetTrackSelected(*editor, tracks[0], true);
    }
    editor->endCommandBatch();
}

void UITrackPanel::mergeSelectedTracks() {
    Editor* editor = AppHost::Get().getEditor();
    // An empty selection returns before any batch is opened, so nothing reaches the undo history.
    if (editor == nullptr || editor->getProject() == nullptr || editor->getSelectedTracks().empty()) {
        return;
    }
    editor->beginCommandBatch();
    editor->executeCommand(CMD_UnselectAllNote(), true);
    // The edit track receives the merge and is left out of the tracks merged into it: with three
    // selected, the edit track among them, the other two merge into it.
    Track* target = editor->getEditTrack();
    const Orv::SArray<Track*> selected = editor->getSelectedTracks();
    Orv::SArray<Track*> others;
    for (Track* track : selected) {
        if (track != target) {
            others.append(track);
        }
    }
    // The selection is cleared before the merge and only the target is selected after it, so the
    // target alone ends up selected.
    UnselectSelectedTracks(*editor);
    editor->executeCommand(CMD_MergeTracks(target, others), true);
    SetTrackSelected(*editor, target, true);
    editor->endCommandBatch();
}

} // namespace Qvk
