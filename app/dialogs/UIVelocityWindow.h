#pragma once

#include "orvgui/controls/SWindow.h"
#include "orvgui/xml/SWidgetRef.h"

#include <cstdint>

namespace Orv {
class SButton;
class SComboBox;
class SSpinBox;
} // namespace Orv

namespace Qvk {

// The custom velocity window ("力度设置"): one fixed velocity in percent ("固定值") or a random one
// within a range ("范围内随机") for each note. "确定", Enter or space applies it to the piano roll's notes
// (NoteVelocity) as one undoable command and closes. The mode and the values are remembered for the
// program's run: the mode as soon as it is chosen, the values of the applied mode when applied. The close
// button applies and remembers nothing more. Made by the class factory as "UIVelocityWindow". GUI thread
// only.
class UIVelocityWindow : public Orv::SWindow {
    ORV_REFLECT_BODY(UIVelocityWindow);

public:
    class ConstructArgs;

    // What every velocity window of this run starts from.
    struct Remembered {
        int8_t mode = 0; // 0 fixed value, 1 random in range
        int32_t fixedValue = 80;
        int32_t lowerBound = 75;
        int32_t upperBound = 80;
    };
    static Remembered& GetRemembered();

    UIVelocityWindow();
    ~UIVelocityWindow() override;
    static ConstructArgs MakeConstructArgs();
    Orv::SAbstractConstructArgs* newConstructArgs() override;

    // What "确定" does.
    void applyVelocity();
    // Shows the panel of the remembered mode and selects it in the mode box.
    void updateModeView();

    Orv::SComboBox* getModeBox() const { return m_mode_box; }
    Orv::SBox* getFixedPanel() const { return m_fixed_panel; }
    Orv::SBox* getRangePanel() const { return m_range_panel; }
    Orv::SSpinBox* getFixedValueBox() const { return m_fixed_value_box; }
    Orv::SSpinBox* getLowerBoundBox() const { return m_lower_bound_box; }
    Orv::SSpinBox* getUpperBoundBox() const { return m_upper_bound_box; }
    Orv::SButton* getOkButton() const { return m_ok_button; }

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onDestruct() override;
    // Keeps the keyboard focus in the window, so that Enter and space reach it.
    void onTick(float seconds) override;
    Orv::SEventReply onKeyDown(const Orv::SKeyboardEvent& event) override;
    void onCloseButtonClick() override;

private:
    void onModeChosen(unsigned int item);

    Orv::SBox* m_fixed_panel = nullptr; // widgets: owned by the widget tree
    Orv::SSpinBox* m_fixed_value_box = nullptr;
    Orv::SBox* m_range_panel = nullptr;
    Orv::SSpinBox* m_lower_bound_box = nullptr;
    Orv::SSpinBox* m_upper_bound_box = nullptr;
    Orv::SWidgetRef<Orv::SWidget> m_edit_view; // repainted after applying; may be gone
    Orv::SComboBox* m_mode_box = nullptr;
    Orv::SButton* m_ok_button = nullptr;
    Orv::SWidgetRef<Orv::SAbstractWindow> m_parent;
    bool m_applied = false;
};

class UIVelocityWindow::ConstructArgs : public Orv::SWindow::ConstructArgs {
public:
    // Focusable, title "力度设置", the chart's window background, no maximise or minimise box, the icon.
    void construct() override;

    Orv::SWidget* editView = nullptr; // the piano-roll view whose notes change
};

} // namespace Qvk
