#pragma once

#include "orvgui/controls/SPopupWindow.h"

namespace Orv {
class SButton;
class STextEdit;
} // namespace Orv

namespace Qvk {

// The name pop-up that saves the open project's drawing style as a preset. GUI thread only.
class UINewGeneratorStylePreset : public Orv::SPopupWindow {
    ORV_REFLECT_BODY(UINewGeneratorStylePreset);

public:
    class ConstructArgs;

    UINewGeneratorStylePreset();
    ~UINewGeneratorStylePreset() override;
    static ConstructArgs MakeConstructArgs();

    // The "确定" button: saves the style under the typed name (an existing preset of that name is
    // replaced) and closes the pop-up; a name that cannot name a file is refused with "无效名称", a failed
    // write with "写入文件失败！".
    void saveStylePreset();

    Orv::STextEdit* getNameEdit() const { return m_name_edit; }
    Orv::SButton* getOkButton() const { return m_ok_button; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;

private:
    Orv::STextEdit* m_name_edit = nullptr;
    Orv::SButton* m_ok_button = nullptr;
};

class UINewGeneratorStylePreset::ConstructArgs : public Orv::SPopupWindow::ConstructArgs {
public:
    // The pop-up's defaults, then focusable (the name is typed).
    void construct() override;
};

} // namespace Qvk
