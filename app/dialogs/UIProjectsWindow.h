#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/string/U8String.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/widget/SBorder.h"

#include <cstdint>

namespace Orv {
class SScrollBox;
class SLabel;
} // namespace Orv

namespace Qvk {

class UIProjectsWindow_ProjectItem;

// The list of auto-saved projects (mode 0, newest first) or of example projects (mode 1) to open with one
// click; any other mode lists nothing. The list is made once, when the window is built. Opening an entry
// closes the window; its close button destroys it. GUI thread only.
class UIProjectsWindow : public Orv::SWindow {
    ORV_REFLECT_BODY(UIProjectsWindow);

public:
    class ConstructArgs;

    // One entry as the window lists it.
    struct Entry {
        Orv::U8String title;
        Orv::U8String date; // auto-saves: last write, local time, "%Y-%m-%d %H:%M:%S"
        Orv::U8String path; // auto-saves: the file
        // Examples: the package's entry.
        Orv::U8String exampleName;
        Orv::U8String exampleTitle;
        uint32_t examplePosition = 0;
        uint32_t exampleSize = 0;
    };

    UIProjectsWindow();
    ~UIProjectsWindow() override;
    // Default arguments: focusable, the dialog's icon, no maximise or minimise button.
    static ConstructArgs MakeConstructArgs();

    // The "AutoSaved-" project files directly in `folder` (not hidden), newest first; files of the same
    // time in the reverse of the listing's order. A missing folder lists nothing.
    static Orv::SArray<Entry> ListAutoSaved(const Orv::U8String& folder);
    // The entries of the examples package at `package`, in package order; nothing when it cannot be read.
    static Orv::SArray<Entry> ListExamples(const Orv::U8String& package);

    // 0 auto-saved projects, 1 example projects.
    int32_t getMode() const { return m_mode; }
    const Orv::SArray<UIProjectsWindow_ProjectItem*>& getItems() const { return m_items; }
    Orv::SLabel* getNote() const { return m_note; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onCloseButtonClick() override;

private:
    int32_t m_mode = 1;
    Orv::SArray<UIProjectsWindow_ProjectItem*> m_items; // children, owned by the widget tree
    Orv::SLabel* m_note = nullptr;
};

class UIProjectsWindow::ConstructArgs : public Orv::SWindow::ConstructArgs {
public:
    void construct() override;

    int32_t m_mode = 1; // 0 auto-saved projects, 1 example projects
};

// One row of the projects window: an instrument icon, the title over the date, and "打开". GUI thread only.
class UIProjectsWindow_ProjectItem : public Orv::SBorder {
    ORV_REFLECT_BODY(UIProjectsWindow_ProjectItem);

public:
    class ConstructArgs;

    UIProjectsWindow_ProjectItem();
    ~UIProjectsWindow_ProjectItem() override;
    static ConstructArgs MakeConstructArgs();

    UIProjectsWindow* getWindow() const { return m_window; }
    const Orv::U8String& getTitle() const { return m_entry.title; }
    const Orv::U8String& getPath() const { return m_entry.path; }
    const Orv::U8String& getDate() const { return m_entry.date; }
    const Orv::U8String& getExampleName() const { return m_entry.exampleName; }
    Orv::SBorder* getOpenButton() const { return m_open_button; }
    Orv::SLabel* getTitleLabel() const { return m_title_label; }

    // What "打开" does: opens the auto-save (with the recovery notice when it opened) or the example, then
    // destroys the window (freed later, not during the click).
    void open();

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;

private:
    UIProjectsWindow* m_window = nullptr; // the window that lists the item
    UIProjectsWindow::Entry m_entry;
    Orv::SBorder* m_open_button = nullptr; // child, owned by the widget tree
    Orv::SLabel* m_title_label = nullptr;  // child, owned by the widget tree
};

class UIProjectsWindow_ProjectItem::ConstructArgs : public Orv::SBorder::ConstructArgs {
public:
    // No border, top margin 4, faint white background, corner radius 4.
    void construct() override;

    UIProjectsWindow::Entry entry;
    UIProjectsWindow* window = nullptr;
};

} // namespace Qvk
