#pragma once

#include "orvgui/controls/SPopupWindow.h"
#include "orvgui/widget/SDelegate.h"
#include "orvgui/xml/SWidgetRef.h"

#include <cstdint>

namespace Orv {
class SLabel;
class SScrollBox;
class STextEdit;
} // namespace Orv

namespace Qvk {

class Project;
class SoundRange;
class UIMidiKeyboard;

// The pop-up in which the user marks the keys of a sound range on a piano keyboard (Ctrl with the left
// button adds, with the right removes). It edits the range in place while open, keeps the text of the row
// that opened it in step, and plays each pressed key on the open project's first channel. A badge shows
// the range's total, the sum of the counts of all keys.
//
// The range is the field storage of an object this window does not own. The window writes into it only
// while the row that opened it lives and, for a range of a project's instrument, while that instrument is
// still the open project's; when either goes first the window closes and writes nothing more.
// GUI thread only.
class UISoundRangeSelectWindow : public Orv::SPopupWindow {
    ORV_REFLECT_BODY(UISoundRangeSelectWindow);

public:
    class ConstructArgs;

    UISoundRangeSelectWindow();
    UISoundRangeSelectWindow(const UISoundRangeSelectWindow&) = delete;
    UISoundRangeSelectWindow& operator=(const UISoundRangeSelectWindow&) = delete;
    ~UISoundRangeSelectWindow() override;
    static ConstructArgs MakeConstructArgs();

    Orv::SScrollBox* getScrollBox() const { return m_scroll_box; }
    Orv::SLabel* getCountLabel() const { return m_count_label; }
    UIMidiKeyboard* getKeyboard() const { return m_keyboard; }
    // The range is still there to write into (see the class comment); false once the window let go of it.
    bool isEditing();

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onTick(float seconds) override;

private:
    void onKeyPlayed(int key, float velocity, bool pressed);
    void onMarkChanged(int key, int8_t mark);
    // Drops the range and closes the window when what keeps the range alive has gone.
    void letGo();

    Orv::SWidgetRef<Orv::STextEdit> m_item;
    Orv::SScrollBox* m_scroll_box = nullptr; // children, owned by the widget tree
    bool m_first_tick = true;
    SoundRange* m_range = nullptr; // not owned; null once the window let go of it
    Orv::SLabel* m_count_label = nullptr;
    UIMidiKeyboard* m_keyboard = nullptr;
    bool m_has_item = false;
    Orv::SDelegate<void()> m_changed;
    // The project whose instrument holds the range, or null for a range outside a project.
    Project* m_project = nullptr;
};

class UISoundRangeSelectWindow::ConstructArgs : public Orv::SPopupWindow::ConstructArgs {
public:
    // The edited range: the field storage inside the edited object.
    SoundRange* range = nullptr;
    // The text edit of the row item that opened the window: it shows the range's text after every change,
    // and the window writes into the range only while it lives. Null: a window without a row, which
    // writes while open.
    Orv::STextEdit* item = nullptr;
    // After every write into the range, so that the row's editor can report it.
    Orv::SDelegate<void()> changed;
};

} // namespace Qvk
