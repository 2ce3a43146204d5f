/*
 * Builds the dialog that adds or edits a comment marker, on top of the shared time-marker window.
 * onConstruct fills a multi-line text edit with the live marker's text and adds an OK button that
 * calls applyComment through a weak self-reference. applyComment adds a marker at the window's
 * tick through the editor, or sets the existing marker's text when it differs byte for byte. In
 * every case it then destroys the window.
 */
#include "app/dialogs/UICommentMarkerSettingWindow.h"

#include "app/services/AppHost.h"
#include "app/ui/WindowLook.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/STextEdit.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SSpinBox_Style.h"
#include "orvgui/style/STextEdit_Style.h"
#include "orvgui/style/SWidget_Style.h"
#include "qvkeditor/commands/CMD_NewCommentMarker.h"
#include "qvkeditor/commands/CMD_SetCommentMarkerData.h"
#include "qvkeditor/editor/Editor.h"

#include <cstring>

namespace Qvk {

// The reflection parent is the toolkit's window, as for every dialog of the program.
ORV_REFLECT_CLASS_RECORD(UICommentMarkerSettingWindow, Orv::SWindow);
ORV_REFLECT_FIELDS(UICommentMarkerSettingWindow) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

// The key looked up in the window-look table to find this window's title.
constexpr const char* MarkerWindowClassName = "UICommentMarkerSettingWindow";

// Compares raw bytes, checking sizes first so memcmp never reads past the shorter string: "ab" and
// "abc" differ on size alone. Text that looks the same but is encoded differently counts as
// changed.
bool SameBytes(const Orv::U8String& a, const Orv::U8String& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace

void UICommentMarkerSettingWindow::ConstructArgs::construct() {
    UITimeMarkerSettingWindow::ConstructArgs::construct();
    // The title changes only when the look table has a row with a title; otherwise the base
    // class's title stays.
    if (const WindowLook::Row* row = WindowLook::Find(MarkerWindowClassName); row != nullptr && row->title != nullptr) {
        title = Orv::U8String(row->title);
    }
}

UICommentMarkerSettingWindow::UICommentMarkerSettingWindow() = default;

UICommentMarkerSettingWindow::~UICommentMarkerSettingWindow() = default;

UICommentMarkerSettingWindow::ConstructArgs UICommentMarkerSettingWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UICommentMarkerSettingWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UICommentMarkerSettingWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    UITimeMarkerSettingWindow::onConstruct(args);
    // Runs after construct, so a new marker's window shows this title instead of the table's.
    if (isNew()) {
        setTitle(Orv::U8String("添加注释"));
    }
    Orv::STextEdit::ConstructArgs editArgs = Orv::STextEdit::MakeConstructArgs();
    // With no live comment marker, the edit keeps the default text from its construct arguments.
    if (const auto* marker =
            static_cast<const Project::CommentMarker*>(liveMarker(Project::TimeMarker::Type::Comment))) {
        editArgs.m_text = marker->getText();
    }
    StyleOf<Orv::STextEdit_Style>(editArgs).MultiLine(true, true).Fill(true, true);
    m_text_edit = Make<Orv::STextEdit>(editArgs);

    // Weak self-reference: a click arriving after the window is destroyed does nothing.
    const Orv::SWidgetRef<UICommentMarkerSettingWindow> self(this);
    Orv::SButton::ConstructArgs okArgs = Orv::SButton::MakeConstructArgs();
    okArgs.Text(Orv::U8String("确定"));
    okArgs.MouseClick(Orv::SButton::ClickDelegate([self](const Orv::SPointerEvent&) {
        if (self.get() != nullptr) {
            self->applyComment();
        }
    }));
    StyleOf<Orv::SWidget_Style>(okArgs).Margin(Orv::SRectF(2.0f), true);
    m_ok_button = Make<Orv::SButton>(okArgs);

    Orv::SStackBox::ConstructArgs column = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SWidget_Style>(column).Margin(Orv::SRectF(10.0f), true);
    column.PushChild(0)[m_text_edit].PushChild(0)[m_ok_button];
    addWidget(Make<Orv::SVerticalBox>(column));
}

void UICommentMarkerSettingWindow::applyComment() {
    const Orv::U8String text = m_text_edit->getText();
    // With no open project nothing is applied, but the window still closes.
    if (AppHost::Get().getProject() != nullptr) {
        if (isNew()) {
            AppHost::Get().getEditor()->executeCommandPtr(new CMD_NewCommentMarker(getTick(), text), true);
        } else if (auto* marker =
                       static_cast<Project::CommentMarker*>(liveMarker(Project::TimeMarker::Type::Comment))) {
            // Identical text sends no command. A marker that is no longer live is skipped by the
            // branch above.
            if (!SameBytes(text, marker->getText())) {
                AppHost::Get().getEditor()->executeCommandPtr(new CMD_SetCommentMarkerData(marker, text), true);
            }
        }
    }
    // Reached on every path, so OK always closes the window.
    destroyAll(false);
}

} // namespace Qvk
