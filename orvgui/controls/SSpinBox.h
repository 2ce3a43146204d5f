#pragma once

#include "orvgui/controls/SAbstractSpinBox.h"
#include "orvgui/widget/SDelegate.h"

#include <cstdint>

namespace Orv {

class SSpinBox_Style;
template <class Box> class SSpinBoxFlow;

// The 32-bit integer spin box. The value always lies in [minimum, maximum] as the clamp of
// SSpinBoxNumber decides; the field takes digits, '+' and, while the minimum is negative, '-'. The value
// delegate is called on every step (also at a limit) and on every confirmation with a readable number;
// never by setValue or construction. GUI thread only.
class SSpinBox : public SAbstractSpinBox {
    ORV_REFLECT_BODY(SSpinBox);

public:
    class ConstructArgs;
    using ValueChangedDelegate = SDelegate<void(int32_t)>;

    SSpinBox();
    // Default arguments: a default SSpinBox_Style, value 0 in [0, 100], step 1, no delegate.
    static ConstructArgs MakeConstructArgs();
    ~SSpinBox() override;

    int32_t getValue() const { return m_value; }
    int32_t getMinimumValue() const { return m_minimum_value; }
    int32_t getMaximumValue() const { return m_maximum_value; }
    int32_t getSingleStep() const { return m_single_step; }

    // Clamps, stores and rewrites the text; calls no delegate.
    void setValue(int32_t value);
    // Store only: the value is clamped again, and the text rewritten, at the next step or confirmation.
    void setMinimumValue(int32_t minimum) { m_minimum_value = minimum; }
    void setMaximumValue(int32_t maximum) { m_maximum_value = maximum; }
    void setSingleStep(int32_t step) { m_single_step = step; }

    SSpinBox_Style* getStyle() const;
    SSpinBox_Style* getState(const U8String& name);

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
    friend class SSpinBoxFlow<SSpinBox>;

    SStyle* newStyle(SStyle* source) override;
    void updateText();

    ValueChangedDelegate m_value_changed;
    int32_t m_single_step = 1;
    int32_t m_maximum_value = 100;
    int32_t m_minimum_value = 0;
    int32_t m_value = 0;
};

class SSpinBox::ConstructArgs : public SAbstractSpinBox::ConstructArgs {
public:
    // The main style is a default SSpinBox_Style.
    ConstructArgs();

    ConstructArgs& ValueChanged(const ValueChangedDelegate& delegate) {
        m_value_changed = delegate;
        return *this;
    }

    int32_t m_value = 0;
    int32_t m_maximum_value = 100;
    int32_t m_minimum_value = 0;
    int32_t m_single_step = 1;
    ValueChangedDelegate m_value_changed;
};

} // namespace Orv
