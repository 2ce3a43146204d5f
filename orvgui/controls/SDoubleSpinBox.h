#pragma once

#include "orvgui/controls/SAbstractSpinBox.h"
#include "orvgui/widget/SDelegate.h"

#include <cstdint>

namespace Orv {

class SDoubleSpinBox_Style;
template <class Box> class SSpinBoxFlow;

// The double-precision spin box, shown in fixed point with a set number of decimals. The value always lies
// in [minimum, maximum] as the clamp of SSpinBoxNumber decides (NaN becomes the maximum); the field takes
// digits, '+', '.' and, while the minimum is negative, '-'. The value delegate is called on every step (also
// at a limit) and on every confirmation with a readable number; never by setValue or construction.
// GUI thread only.
class SDoubleSpinBox : public SAbstractSpinBox {
    ORV_REFLECT_BODY(SDoubleSpinBox);

public:
    class ConstructArgs;
    using ValueChangedDelegate = SDelegate<void(double)>;

    SDoubleSpinBox();
    // Default arguments: a default SDoubleSpinBox_Style, value 0 in [0, 100], step 1, two decimals, no delegate.
    static ConstructArgs MakeConstructArgs();
    ~SDoubleSpinBox() override;

    double getValue() const { return m_value; }
    double getMinimumValue() const { return m_minimum_value; }
    double getMaximumValue() const { return m_maximum_value; }
    float getSingleStep() const { return m_single_step; }
    int16_t getDecimals() const { return m_decimals; }

    // Clamps, stores and rewrites the text; calls no delegate.
    void setValue(double value);
    // Store only: the value is clamped again, and the text rewritten, at the next step or confirmation.
    void setMinimumValue(double minimum) { m_minimum_value = minimum; }
    void setMaximumValue(double maximum) { m_maximum_value = maximum; }
    void setSingleStep(float step) { m_single_step = step; }

    SDoubleSpinBox_Style* getStyle() const;
    SDoubleSpinBox_Style* getState(const U8String& name);

    SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(SAbstractConstructArgs* args) override;
    // Widget XML sets the reflected fields after construction: clamp the value they give and show it.
    void onXmlConstruct() override;
    bool onCharFilter(char16_t unit) override;
    void onValueIncrement() override;
    void onValueDecrement() override;
    void confirmedValue(bool silent) override;

private:
    friend class SSpinBoxFlow<SDoubleSpinBox>;

    SStyle* newStyle(SStyle* source) override;
    void updateText();

    ValueChangedDelegate m_value_changed;
    int16_t m_decimals = 2; // digits after the point; a negative count writes none
    float m_single_step = 1.0f;
    double m_maximum_value = 100.0;
    double m_minimum_value = 0.0;
    double m_value = 0.0;
};

class SDoubleSpinBox::ConstructArgs : public SAbstractSpinBox::ConstructArgs {
public:
    // The main style is a default SDoubleSpinBox_Style.
    ConstructArgs();

    ConstructArgs& ValueChanged(const ValueChangedDelegate& delegate) {
        m_value_changed = delegate;
        return *this;
    }

    double m_value = 0.0;
    double m_maximum_value = 100.0;
    double m_minimum_value = 0.0;
    float m_single_step = 1.0f;
    int16_t m_decimals = 2;
    ValueChangedDelegate m_value_changed;
};

} // namespace Orv
