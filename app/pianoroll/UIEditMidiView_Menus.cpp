// The note editing view's context menus (notes, the time band, a marker flag) and the refresh of a menu's
// clipboard items and "acts on every note" marks before it opens.

#include "app/pianoroll/NoteClipboard.h"
#include "app/pianoroll/UIEditMidiView.h"
#include "app/services/AppHost.h"
#include "app/tracks/NoteVelocity.h"
#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/menu/SMenu.h"
#include "orvgui/style/EInvalidFlag.h"
#include "orvgui/widget/SGuiApplication.h"
#include "qvkeditor/commands/CMD_NewEndMarker.h"
#include "qvkeditor/commands/CMD_RemoveTimeMarker.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"

namespace Qvk {

namespace {

using Element = Orv::SMenuElement;

// What every note operation item falls back to when the selection is too small.
constexpr char GlobalDescription[] = "(全局)  ";

Element Button(const char* label) {
    return Orv::SMenu::Button(Orv::U8String(label));
}

// Wraps an action as a click handler bound to the view, and the callback hands the owning view to
// the action by reference. The action is copied into the callback, so values it captured (type,
// kind, factor, velocity) are fixed when the menu is built.
template <typename F> Element Item(UIEditMidiView* view, const char* label, F action) {
    return Button(label).Bind_Click(
        Element::ClickCallback(view, [action](UIEditMidiView* owner, Element*) { action(*owner); }));
}

// Whether `marker` is still one of the open project's markers (an undo may have taken it).
bool IsLiveMarker(const Project::TimeMarker* marker) {
    const Project* project = AppHost::Get().getProject();
    if (project == nullptr || marker == nullptr) {
        return false;
    }
    // Only pointers are compared, so a marker counts as live exactly while the project still lists
    // that same object; nothing about it is read before the match.
    for (const Project::TimeMarker* each : project->getTimeMakers()) {
        if (each == marker) {
            return true;
        }
    }
    return false;
}

} // namespace

// Each call makes all three menus anew and replaces the old ones, so items appended by an earlier
// call are dropped rather than doubled.
void UIEditMidiView::buildMenus() {
    noteMenu = std::make_unique<Orv::SMenu>(Orv::U8String("Menu"));
    bandMenu = std::make_unique<Orv::SMenu>(Orv::U8String("Menu"));
    markerMenu = std::make_unique<Orv::SMenu>(Orv::U8String("Menu"));

    Orv::SMenu& notes = *noteMenu;
    notes.Width(150.0f);
    // The editing keys work again as soon as the menu is gone.
    notes.BindClose(Orv::SMenu::CloseCallback(this, [](UIEditMidiView* owner) { owner->focus(false); }));
    // The IDs copy, cut, paste and delete are what updateEditMenu looks up to enable or disable
    // these items, so renaming one here leaves that item always enabled.
    notes.Append(Item(this, "复制", [](UIEditMidiView& v) { v.copy(); })
                     .Description(Orv::U8String("Ctrl+C"))
                     .ID(Orv::U8String("copy")));
    notes.Append(Item(this, "剪切", [](UIEditMidiView& v) { v.cut(); })
                     .Description(Orv::U8String("Ctrl+X"))
                     .ID(Orv::U8String("cut")));
    notes.Append(Item(this, "粘贴", [](UIEditMidiView& v) { v.pasteAtPlayTick(); })
                     .Description(Orv::U8String("Ctrl+V"))
                     .ID(Orv::U8String("paste")));
    notes.Append(Item(this, "删除", [](UIEditMidiView& v) { v.deleteSelectedNotes(); })
                     .Description(Orv::U8String("D"))
                     .ID(Orv::U8String("delete")));
    notes.Append(Orv::SMenu::DividingLine());

    Element select = Button("选择");
    // The type picks the branch in selectNotes (0 all, 1 inverse, 2 at or before the play tick, 3
    // at or after it, 4 by issue flag), and kind is the flag that only type 4 reads, here 2, 1 or
    // 4.
    const auto selection = [this](const char* label, const char* id, int32_t type, uint8_t kind) {
        return Item(this, label, [type, kind](UIEditMidiView& v) { v.selectNotes(type, kind); }).ID(Orv::U8String(id));
    };
    select.Append(selection("全选", "selectall", 0, 0).Description(Orv::U8String("Ctrl+A")));
    select.Append(selection("反选", "inverse_select", 1, 0));
    select.Append(Orv::SMenu::DividingLine());
    select.Append(selection("时间线左侧音符", "selectall_left", 2, 0));
    select.Append(selection("时间线右侧音符", "selectall_right", 3, 0));
    select.Append(Orv::SMenu::DividingLine());
    select.Append(selection("过近连音", "selectall_nearly_notes", 4, 2));
    select.Append(selection("重叠音符", "selectall_overlapped_notes", 4, 1));
    select.Append(selection("域外音符", "selectall_overflow_notes", 4, 4));
    notes.Append(select);
    notes.Append(Orv::SMenu::DividingLine());

    // A move of 1 is a semitone and 12 an octave; quickMove cancels the whole move if any moved
    // key would leave 0..127 or, with a selection, land on a hidden key.
    const auto move = [this](const char* label, const char* keys, TransposeDir dir, int32_t amount) {
        return Item(this, label, [dir, amount](UIEditMidiView& v) { v.quickMove(dir, amount); })
            .Description(Orv::U8String(keys));
    };
    // The can_global_s class makes updateEditMenu show the global mark on this item only when no
    // note is selected; the scale submenu below uses can_global, which is marked at one selected
    // note or fewer.
    notes.Append(Button("移调")
                     .Class(Orv::U8String("can_global_s"))
                     .NextLevelWidth(150.0f)
                     .Append(move("上移一个半音", "Shitf + ↑", Up, 1))
                     .Append(move("下移一个半音", "Shitf + ↓", Down, 1))
                     .Append(move("上移一个八度", "Ctrl + ↑", Up, 12))
                     .Append(move("下移一个八度", "Ctrl + ↓", Down, 12)));

    const auto scale = [this](const char* label, float factor) {
        return Item(this, label, [factor](UIEditMidiView& v) { v.scaleNotes(factor); });
    };
    notes.Append(Button("缩放")
                     .Class(Orv::U8String("can_global"))
                     .Append(scale("0.5倍", 0.5f))
                     .Append(scale("1.5倍", 1.5f))
                     .Append(scale("2.0倍", 2.0f))
                     .Append(Item(this, "自定义", [](UIEditMidiView& v) { v.openScaleWindow(); })));

    // The fixed items pass NoteVelocity::FixedMarker as the upper bound, which setNotesVelocity
    // leaves unclamped; the random items pass a real 0..1 range such as 0.65 to 0.7.
    const auto fixed = [this](const char* label, float velocity) {
        return Item(this, label,
                    [velocity](UIEditMidiView& v) { v.setNotesVelocity(velocity, NoteVelocity::FixedMarker); });
    };
    const auto random = [this](const char* label, float low, float high) {
        return Item(this, label, [low, high](UIEditMidiView& v) { v.setNotesVelocity(low, high); })
            .Description(Orv::U8String("随机"));
    };
    notes.Append(Button("固定力度")
                     .Class(Orv::U8String("can_global_s"))
                     .Append(fixed("10%", 0.1f))
                     .Append(fixed("30%", 0.3f))
                     .Append(fixed("50%", 0.5f))
                     .Append(fixed("70%", 0.7f))
                     .Append(fixed("80%", 0.8f))
                     .Append(Orv::SMenu::DividingLine())
                     .Append(random("65 ~ 70%", 0.65f, 0.7f))
                     .Append(random("75 ~ 80%", 0.75f, 0.8f))
                     .Append(Orv::SMenu::DividingLine())
                     .Append(Item(this, "自定义", [](UIEditMidiView& v) { v.openVelocityWindow(); })));
    notes.Append(Item(this, "量化", [](UIEditMidiView& v) { v.quantizeNotes(); }).Class(Orv::U8String("can_global_s")));

    bandMenu->Append(
        Button("添加标记")
            .Append(Item(this, "BPM/节拍标记", [](UIEditMidiView& v) { v.openMarkerSettingWindow(1, true); }))
            .Append(Item(this, "注释", [](UIEditMidiView& v) { v.openMarkerSettingWindow(2, true); }))
            .Append(Item(this, "结束标记", [](UIEditMidiView& v) {
                // The end marker goes at the snapped tick under the pointer. A snapped tick of
                // zero or below becomes 0 before the cast to unsigned, so -12.5 yields 0 and 960.0
                // yields 960.
                if (Editor* editor = AppHost::Get().getEditor(); editor != nullptr && editor->getProject() != nullptr) {
                    const float tick = v.snapTick(v.pointerContent.x, 0);
                    const unsigned int end = tick > 0.0f ? static_cast<unsigned int>(tick) : 0u;
                    editor->executeCommand(CMD_NewEndMarker(end), true);
                }
                // Repaints even when no project is open, so the band always redraws after the menu
                // closes.
                v.invalidate(Orv::EInvalidFlag::Paint, false);
            })));

    markerMenu->Append(Item(this, "设置", [](UIEditMidiView& v) {
                           // pressMarker may name a marker that an undo took after the menu
                           // opened, so it is checked against the project before anything reads
                           // its type.
                           Project::TimeMarker* marker = v.pressMarker;
                           if (IsLiveMarker(marker)) {
                               v.openMarkerSettingWindow(static_cast<int32_t>(marker->getType()), false);
                           }
                       }).ID(Orv::U8String("setting")));
    markerMenu->Append(Item(this, "删除", [](UIEditMidiView& v) {
        Project::TimeMarker* marker = v.pressMarker;
        // The same liveness check keeps the remove command from receiving a marker that the
        // project no longer holds.
        if (Editor* editor = AppHost::Get().getEditor(); editor != nullptr && IsLiveMarker(marker)) {
            editor->executeCommand(CMD_RemoveTimeMarker(marker), true);
        }
        v.invalidate(Orv::EInvalidFlag::Paint, false);
    }));
}

void UIEditMidiView::updateEditMenu(Orv::SMenu* menu) {
    const Editor* editor = AppHost::Get().getEditor();
    if (menu == nullptr || editor == nullptr) {
        return;
    }
    // The count is taken from the editor's selection as it stands, so the items below reflect the
    // selection at the moment the menu opens.
    const int selected = editor->getSelectedNotes().size();
    for (const char* id : {"copy", "cut", "delete"}) {
        if (Orv::SMenuElement* element = menu->getElementById(Orv::U8String(id))) {
            // With nothing selected, copy, cut and delete are greyed out; any selection re-enables
            // all three.
            element->m_Disable = selected == 0;
        }
    }
    if (Orv::SMenuElement* paste = menu->getElementById(Orv::U8String("paste"))) {
        Orv::SArray<Track::RawNoteData> records;
        // The clipboard is read on every refresh, so the paste item tracks whatever was copied
        // since the last popup.
        PasteNotesFromClipboard(records);
        // Notes that would not fit at the play cursor paste as nothing: the item says so before.
        const Player* player = editor->getPlayer();
        paste->m_Disable =
            records.size() == 0 || !NoteClipboard::PlaceAt(records, player != nullptr ? player->getTick() : 0u);
    }
    // Descriptions are rewritten on every call, so a global mark from an earlier popup is cleared
    // once enough notes are selected: here the mark shows at zero or one selected note, and for
    // can_global_s only at zero.
    for (Orv::SMenuElement* element : menu->getElementsByClass(Orv::U8String("can_global"))) {
        element->m_Description = Orv::U8String(selected <= 1 ? GlobalDescription : "");
    }
    for (Orv::SMenuElement* element : menu->getElementsByClass(Orv::U8String("can_global_s"))) {
        element->m_Description = Orv::U8String(selected == 0 ? GlobalDescription : "");
    }
}

// The position is taken relative to this view. It is shifted by the view's place in its window and
// then by the window's own position. Example: view at (100, 40), window at (300, 200), click at
// (10, 5) pops up at (410, 245). Without an application or a root window, nothing opens.
void UIEditMidiView::popupMenuAt(Orv::SMenu& menu, Orv::SVec2 position) {
    Orv::SGuiApplication* application = Orv::SGuiApplication::Get();
    Orv::SAbstractWindow* root = getRootWindow();
    if (application != nullptr && root != nullptr) {
        const Orv::SVec2 inWindow = getGeometry().getAbsolutePosition() + position;
        application->popupMenu(root->getPosition() + inWindow, &menu, root, Orv::SVec2(0.0f, 0.0f),
                               static_cast<Orv::EWindowPopupDirection>(0));
    }
}

} // namespace Qvk
