#pragma once

#include "orvgui/controls/SWindow.h"
#include "orvgui/xml/SWidgetRef.h"

namespace Orv {
class SBorder;
class SButton;
class SCheckBox;
class SDoubleSpinBox;
class SRadioBox;
class SSpinBox;
class SVerticalBox;
} // namespace Orv

namespace Qvk {

// The custom scale window ("缩放"): asks for a time-scaling factor, either a multiple with 2 decimals (6 in
// high-precision mode) or a fraction of two whole numbers, and on "确定" scales the piano roll's notes
// with it as one undoable command (NoteScaling), then closes. A refused factor (0, or notes pushed past
// the last tick) is told to the user and the window stays open. The close button applies nothing. Made by
// the class factory as "UIScaleWindow". GUI thread only.
class UIScaleWindow : public Orv::SWindow {
    ORV_REFLECT_BODY(UIScaleWindow);

public:
    class ConstructArgs;

    UIScaleWindow();
    ~UIScaleWindow() override;
    // Default arguments with the window's look.
    static ConstructArgs MakeConstructArgs();
    Orv::SAbstractConstructArgs* newConstructArgs() override;

    // The factor "确定" applies, in single precision: numerator / denominator in fraction mode, else the
    // shown multiple box's value.
    float getFactor() const;
    // What "确定" does.
    void applyScale();

    Orv::SRadioBox* getMultipleModeBox() const { return m_multiple_mode; }
    Orv::SRadioBox* getFractionModeBox() const { return m_fraction_mode; }
    Orv::SVerticalBox* getMultiplePanel() const { return m_multiple_panel; }
    Orv::SBorder* getFractionPanel() const { return m_fraction_panel; }
    Orv::SDoubleSpinBox* getMultipleBox() const { return m_multiple_box; }
    Orv::SDoubleSpinBox* getPreciseMultipleBox() const { return m_precise_multiple_box; }
    Orv::SSpinBox* getNumeratorBox() const { return m_numerator; }
    Orv::SSpinBox* getDenominatorBox() const { return m_denominator; }
    Orv::SCheckBox* getHighPrecisionBox() const { return m_high_precision; }
    Orv::SButton* getOkButton() const { return m_ok_button; }

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    // The parent window takes the keyboard focus back.
    void onDestruct() override;
    // Closes without applying.
    void onCloseButtonClick() override;

private:
    void onModeChosen(bool fraction);
    void onHighPrecisionChanged(bool precise);

    Orv::SVerticalBox* m_multiple_panel = nullptr; // widgets: owned by the widget tree
    Orv::SDoubleSpinBox* m_multiple_box = nullptr;
    Orv::SDoubleSpinBox* m_precise_multiple_box = nullptr;
    Orv::SWidgetRef<Orv::SWidget> m_edit_view; // repainted after a scale; may be gone
    Orv::SBorder* m_fraction_panel = nullptr;
    Orv::SRadioBox* m_fraction_mode = nullptr;
    Orv::SSpinBox* m_numerator = nullptr;
    Orv::SSpinBox* m_denominator = nullptr;
    Orv::SCheckBox* m_high_precision = nullptr;
    Orv::SRadioBox* m_multiple_mode = nullptr;
    Orv::SButton* m_ok_button = nullptr;
    Orv::SWidgetRef<Orv::SAbstractWindow> m_parent;
};

class UIScaleWindow::ConstructArgs : public Orv::SWindow::ConstructArgs {
public:
    // Title "缩放", the chart's window background, no maximise or minimise box, the program's icon.
    void construct() override;

    Orv::SWidget* editView = nullptr; // the piano-roll view whose notes are scaled
};

} // namespace Qvk
