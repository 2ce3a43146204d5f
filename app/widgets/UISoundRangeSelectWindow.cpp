/*
 * Builds and runs the sound-range pop-up. onConstruct copies the range, the opening row's text
 * edit and the change delegate, and finds the project whose instrument owns the range. It then
 * lays out a horizontally scrolling keyboard, a count badge over its top-left corner and a hint
 * line below. Key presses play notes through the editor's player. Mark changes go to
 * onMarkChanged, which writes the range under the player lock, reorders the project, refreshes the
 * badge and the row text, and fires the delegate. isEditing gates every write, and onTick calls it
 * each frame so the window closes without input.
 */
#include "app/widgets/UISoundRangeSelectWindow.h"

#include "app/services/AppHost.h"
#include "app/widgets/UIMidiKeyboard.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/STextEdit.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SScrollBox_Style.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SBox.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SLabel.h"
#include "qvkcore/util/MidiKey.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/FixedInstrument.h"
#include "qvkeditor/instrument/SoundRange.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"

#include <cstring>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UISoundRangeSelectWindow, Orv::SPopupWindow);
ORV_REFLECT_FIELDS(UISoundRangeSelectWindow) {}

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

namespace {

constexpr float FirstScroll = 400.0f; // units: the keyboard opens around the middle keys

// Sums range.get over every keyboard key; the badge shows this sum at construction and after each
// mark change.
int Total(const SoundRange& range) {
    int total = 0;
    for (int key = 0; key < UIMidiKeyboard::KeyCount; ++key) {
        total += range.get(key);
    }
    return total;
}

} // namespace

UISoundRangeSelectWindow::UISoundRangeSelectWindow() = default;

UISoundRangeSelectWindow::~UISoundRangeSelectWindow() = default;

UISoundRangeSelectWindow::ConstructArgs UISoundRangeSelectWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UISoundRangeSelectWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UISoundRangeSelectWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SPopupWindow::onConstruct(args);
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        m_range = own->range;
        m_item = own->item;
        // Kept apart from m_item because the reference stops yielding the row once it dies.
        // Without this flag, a row that is gone would look like a window opened without any row.
        m_has_item = own->item != nullptr;
        m_changed = own->changed;
    }
    if (m_range != nullptr) {
        // A range of the open project's instrument goes with that instrument.
        FixedInstrument* owner = m_range->getOwner();
        // With no owning instrument, or an instrument without a project, m_project stays null and
        // isEditing skips the project check.
        m_project = owner != nullptr ? owner->getProject() : nullptr;
    }
    // Without a range, the badge shows 0 and the keyboard gets no marks.
    const int total = m_range != nullptr ? Total(*m_range) : 0;

    Orv::SLabel::ConstructArgs countArgs = Orv::SLabel::MakeConstructArgs();
    countArgs.Text(Orv::U8String::FromInt32(total));
    StyleOf<Orv::SLabel_Style>(countArgs)
        .FontSize(20, false)
        .Shadow(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.5f), false)
        .Margin(Orv::SRectF(4.0f), false);
    m_count_label = Make<Orv::SLabel>(countArgs);
    Orv::SBorder::ConstructArgs badgeArgs;
    StyleOf<Orv::SBorder_Style>(badgeArgs)
        .BackgroundColor(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.5f), false)
        .Border(Orv::SRectF(0.0f), false)
        .BorderRadius(Orv::SRectCornerF(0.0f, 0.0f, 4.0f, 4.0f), false)
        .HAlign(Orv::EHAlign::Left, false)
        .VAlign(Orv::EVAlign::Top, false)
        .Margin(Orv::SRectF(4.0f, 0.0f, 0.0f, 0.0f), false)
        // Drawn, but clicks go through to the keyboard underneath.
        .Visibility(Orv::EVisibility::HitTestInvisible, false);
    badgeArgs[m_count_label];
    auto* badge = Make<Orv::SBorder>(badgeArgs);

    UIMidiKeyboard::ConstructArgs keyboardArgs = UIMidiKeyboard::MakeConstructArgs();
    // The keyboard is handed the range's own storage as its marks.
    keyboardArgs.marks = m_range != nullptr ? m_range->data() : nullptr;
    keyboardArgs.keyDelegate =
        UIMidiKeyboard::KeyDelegate(this, [](UISoundRangeSelectWindow* window, int key, float velocity, bool pressed) {
            window->onKeyPlayed(key, velocity, pressed);
        });
    keyboardArgs.markDelegate = UIMidiKeyboard::MarkDelegate(
        this, [](UISoundRangeSelectWindow* window, int key, int8_t mark) { window->onMarkChanged(key, mark); });
    // The keyboard is 1200 wide inside an 800-wide root, so it scrolls. onTick moves the view to
    // FirstScroll on the first frame.
    StyleOf<Orv::SControlWidget_Style>(keyboardArgs).Width(1200.0f, false);
    m_keyboard = Make<UIMidiKeyboard>(keyboardArgs);

    Orv::SScrollBox::ConstructArgs scrollArgs = Orv::SScrollBox::MakeConstructArgs();
    scrollArgs.ScrollDirection(Orv::SScrollBox::ScrollHorizontal).OverlayScrollBar(true).DragScroll(true);
    StyleOf<Orv::SScrollBox_Style>(scrollArgs)
        .Clip(Orv::EClipType::ClipToBounds, false)
        .ClipRadius(Orv::SRectCornerF(4.0f), false);
    scrollArgs[m_keyboard];
    m_scroll_box = Make<Orv::SScrollBox>(scrollArgs);

    // The scroll box comes first and the badge after it; the badge's top-left alignment places it
    // over the keyboard's corner.
    Orv::SBox::ConstructArgs stackArgs;
    StyleOf<Orv::SWidget_Style>(stackArgs).Fill(true, false);
    stackArgs[m_scroll_box];
    stackArgs[badge];
    auto* stack = Make<Orv::SBox>(stackArgs);

    Orv::SLabel::ConstructArgs hintArgs = Orv::SLabel::MakeConstructArgs();
    hintArgs.Text(Orv::U8String("*按住Ctrl，并点击鼠标左键添加，右键移除"));
    StyleOf<Orv::SLabel_Style>(hintArgs).Fill(true, false).Margin(Orv::SRectF(0.0f, 0.0f, 0.0f, 4.0f), false);
    Orv::SStackBox::ConstructArgs hintRowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    hintRowArgs[Make<Orv::SLabel>(hintArgs)];
    auto* hintRow = Make<Orv::SHorizontalBox>(hintRowArgs);

    Orv::SStackBox::ConstructArgs rootArgs = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SWidget_Style>(rootArgs).Width(800.0f, false).Height(120.0f, false).Margin(Orv::SRectF(4.0f), false);
    rootArgs[stack];
    rootArgs[hintRow];
    addWidget(Make<Orv::SVerticalBox>(rootArgs));
}

bool UISoundRangeSelectWindow::isEditing() {
    if (m_range == nullptr) {
        return false;
    }
    // A window opened from a row stops editing once that row is gone. A window opened without a
    // row skips this check.
    if (m_has_item && (m_item.get() == nullptr || m_item->isDestroyed())) {
        letGo();
        return false;
    }
    if (m_project != nullptr) {
        // Only the live project is looked into: a project that was closed is never touched. A project or
        // instrument made anew at a freed one's address passes, but then the range is that live instrument's.
        const Editor* editor = AppHost::Get().getEditor();
        Project* open = editor != nullptr ? editor->getProject() : nullptr;
        auto* instrument = open == m_project ? dynamic_cast<FixedInstrument*>(open->getInstrument()) : nullptr;
        // Also lets go when the open project is another one, when its instrument is not a
        // FixedInstrument, or when its range is a different object.
        if (instrument == nullptr || &instrument->getRange() != m_range) {
            letGo();
            return false;
        }
    }
    return true;
}

void UISoundRangeSelectWindow::letGo() {
    // Cleared first, so every later isEditing call returns false at once, even when the window is
    // already destroyed and nothing is closed.
    m_range = nullptr;
    if (isDestroyed()) {
        return;
    }
    Orv::SGuiApplication* application = Orv::SGuiApplication::Get();
    // If this window is the application's current pop-up, the application closes it; otherwise the
    // window closes itself.
    if (application != nullptr && application->getPopupedWindow() == static_cast<Orv::SAbstractPopup*>(this)) {
        application->closePopupWindow();
    } else {
        close();
    }
}

void UISoundRangeSelectWindow::onTick(float seconds) {
    Orv::SPopupWindow::onTick(seconds);
    // Done only once, so the user's later scrolling is not undone on the following ticks.
    if (m_first_tick && m_scroll_box != nullptr) {
        m_scroll_box->setScrollPosition(Orv::SVec2(FirstScroll, 0.0f), false);
        m_first_tick = false;
    }
    if (m_range != nullptr) {
        isEditing(); // closes the window once the range has gone
    }
}

void UISoundRangeSelectWindow::onKeyPlayed(int key, float velocity, bool pressed) {
    // Keys outside 0..KeyCount-1 are ignored.
    if (key < 0 || key >= UIMidiKeyboard::KeyCount) {
        return;
    }
    Editor* editor = AppHost::Get().getEditor();
    Project* project = editor != nullptr ? editor->getProject() : nullptr;
    // Notes sound on the open project's first channel, even when the range belongs to no project.
    // Without a project, a channel or a player, nothing sounds.
    Channel* channel = project != nullptr ? project->getFirstChannel() : nullptr;
    Player* player = editor != nullptr ? editor->getPlayer() : nullptr;
    if (channel == nullptr || player == nullptr) {
        return;
    }
    const MidiKey midiKey(static_cast<uint8_t>(key));
    if (pressed) {
        player->pressKey(channel, midiKey, velocity, false);
    } else {
        player->releaseKey(channel, midiKey, false, true);
    }
}

void UISoundRangeSelectWindow::onMarkChanged(int key, int8_t mark) {
    // Writes happen only while isEditing holds; that call may itself close the window.
    if (key < 0 || key >= UIMidiKeyboard::KeyCount || !isEditing()) {
        return;
    }
    // Copies all counts, changes one key, then hands the whole array to setValue in a single
    // write. m_range->data() must hold at least KeyCount counts for this copy.
    int8_t counts[UIMidiKeyboard::KeyCount];
    std::memcpy(counts, m_range->data(), sizeof(counts));
    counts[key] = mark;
    {
        // The player reads the range and the notes' flags on the device thread.
        const PlayerLock lock(AppHost::Get().getPlayer());
        m_range->setValue(counts);
        // Only a range of the open project's instrument bears on its notes (a new project's instrument has none).
        if (Project* project = m_project != nullptr ? AppHost::Get().getProject() : nullptr) {
            // The project sorts its notes again and has its instrument check them against the new range.
            project->reorder();
        }
    }
    // Once written, the badge shows the new total, and the row's text edit gets the range's text
    // if that edit still lives.
    if (m_count_label != nullptr) {
        m_count_label->setText(Orv::U8String::FromInt32(Total(*m_range)));
    }
    if (Orv::STextEdit* edit = m_item.get(); edit != nullptr && !edit->isDestroyed()) {
        edit->setText(m_range->toString());
    }
    // Fired last, so listeners see the range, the badge and the row text already in step.
    Orv::FireDelegate(m_changed);
}

} // namespace Qvk
