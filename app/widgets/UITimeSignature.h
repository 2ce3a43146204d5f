#pragma once

#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SDelegate.h"
#include "qvkeditor/project/ENoteType.h"

#include <cstdint>

namespace Orv {
class SComboBox;
}

namespace Qvk {

// A time signature as two compact drop-down lists with a slash between them: beats per bar (1 to 24) and
// the note value of one beat (1, 2, 4, 8 or 16). Every user choice is reported at once through the change
// delegate; the picker writes nothing to the project. Setting values from code never reports.
// GUI thread only.
class UITimeSignature : public Orv::SBorder {
    ORV_REFLECT_BODY(UITimeSignature);

public:
    class ConstructArgs;
    using ChangedDelegate = Orv::SDelegate<void(int16_t, ENoteType)>;

    UITimeSignature();
    UITimeSignature(const UITimeSignature&) = delete;
    UITimeSignature& operator=(const UITimeSignature&) = delete;
    ~UITimeSignature() override;
    static ConstructArgs MakeConstructArgs();

    int16_t getBeatsPerBar() const { return m_beats_per_bar; }
    ENoteType getBeatUnit() const { return m_beat_unit; }
    // These only store; call updateSelection to show the new values.
    void setBeatsPerBar(int16_t beats) { m_beats_per_bar = beats; }
    void setBeatUnit(ENoteType unit) { m_beat_unit = unit; }
    // Shows the stored values in the lists without reporting them. Beats outside 1..24 show "1"; units 16
    // to 128 show "16"; any other unit leaves the unit list as it is. The members keep what was stored.
    void updateSelection();

    Orv::SComboBox* getBeatsList() const { return m_beats_list; }
    Orv::SComboBox* getUnitList() const { return m_unit_list; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;

private:
    void onBeatsChosen(unsigned int item);
    void onUnitChosen(unsigned int item);

    int16_t m_beats_per_bar = 4;
    ENoteType m_beat_unit = ENoteType::Quarter;
    Orv::SComboBox* m_beats_list = nullptr; // owned by the widget tree
    Orv::SComboBox* m_unit_list = nullptr;  // owned by the widget tree
    ChangedDelegate m_changed;
};

class UITimeSignature::ConstructArgs : public Orv::SBorder::ConstructArgs {
public:
    // Runs the look hook at once.
    ConstructArgs();
    // No border, corners of 2, the chart's "Button.Background".
    void construct() override;

    ChangedDelegate changed;
    int16_t beatsPerBar = 4;
    ENoteType beatUnit = ENoteType::Quarter;
};

} // namespace Qvk
