#pragma once

#include "app/dialogs/UITimeMarkerSettingWindow.h"

namespace Orv {
class SButton;
class SCheckBox;
class SSpinBox;
} // namespace Orv

namespace Qvk {

class UITimeSignature;

// The tempo and time-signature marker window ("BPM/节拍标记设置", "添加BPM/拍号标记" for a new marker):
// whether the marker sets the tempo and to what whole BPM (1 to 960), and whether it sets the time
// signature and to which. Each box is enabled exactly while its check box is checked and keeps its value
// when disabled. Made by the class factory as "UIBPMAndTimeSignatureSettingWindow". GUI thread only.
class UIBPMAndTimeSignatureSettingWindow : public UITimeMarkerSettingWindow {
    ORV_REFLECT_BODY(UIBPMAndTimeSignatureSettingWindow);

public:
    class ConstructArgs;

    // The BPM box's range: a tempo of 0 would stop time.
    static constexpr int32_t MinimumBpm = 1;
    static constexpr int32_t MaximumBpm = 960;

    UIBPMAndTimeSignatureSettingWindow();
    ~UIBPMAndTimeSignatureSettingWindow() override;
    static ConstructArgs MakeConstructArgs();
    Orv::SAbstractConstructArgs* newConstructArgs() override;

    // What "确定" does: a new marker, or the changed settings of the existing one, then repaints the view
    // and closes.
    void applyBPMAndTimeSignature();
    // The five settings as the controls hold them.
    Project::RawBPMAndTimeSignatureMarkerData getControlData() const;

    Orv::SCheckBox* getBpmCheckBox() const { return m_bpm_check_box; }
    Orv::SSpinBox* getBpmBox() const { return m_bpm_box; }
    Orv::SCheckBox* getTimeSignatureCheckBox() const { return m_time_signature_check_box; }
    UITimeSignature* getTimeSignature() const { return m_time_signature; }
    Orv::SButton* getOkButton() const { return m_ok_button; }

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;

private:
    Orv::SCheckBox* m_time_signature_check_box = nullptr; // widgets: owned by the widget tree
    Orv::SCheckBox* m_bpm_check_box = nullptr;
    Orv::SSpinBox* m_bpm_box = nullptr;
    UITimeSignature* m_time_signature = nullptr;
    Orv::SButton* m_ok_button = nullptr;
};

class UIBPMAndTimeSignatureSettingWindow::ConstructArgs : public UITimeMarkerSettingWindow::ConstructArgs {
public:
    // The base look and the title "BPM/节拍标记设置".
    void construct() override;
};

} // namespace Qvk
