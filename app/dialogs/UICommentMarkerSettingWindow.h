#pragma once

#include "app/dialogs/UITimeMarkerSettingWindow.h"

namespace Orv {
class SButton;
class STextEdit;
} // namespace Orv

namespace Qvk {

// The comment marker window ("注释设置", "添加注释" for a new marker): a multi-line edit with the
// marker's text. "确定" adds the marker, or changes the text when it differs by any byte, and closes.
// Made by the class factory as "UICommentMarkerSettingWindow". GUI thread only.
class UICommentMarkerSettingWindow : public UITimeMarkerSettingWindow {
    ORV_REFLECT_BODY(UICommentMarkerSettingWindow);

public:
    class ConstructArgs;

    UICommentMarkerSettingWindow();
    ~UICommentMarkerSettingWindow() override;
    static ConstructArgs MakeConstructArgs();
    Orv::SAbstractConstructArgs* newConstructArgs() override;

    // What "确定" does.
    void applyComment();

    Orv::STextEdit* getTextEdit() const { return m_text_edit; }
    Orv::SButton* getOkButton() const { return m_ok_button; }

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;

private:
    Orv::STextEdit* m_text_edit = nullptr; // owned by the widget tree
    Orv::SButton* m_ok_button = nullptr;
};

class UICommentMarkerSettingWindow::ConstructArgs : public UITimeMarkerSettingWindow::ConstructArgs {
public:
    // The base look and the title "注释设置".
    void construct() override;
};

} // namespace Qvk
