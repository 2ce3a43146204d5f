#pragma once

#include "orvgui/widget/SBorder.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkeditor/synth/SoundFont.h"

namespace Orv {
class SLabel;
}

namespace Qvk {

class UITimbreChooseWindow;

// One row of the timbre chooser's preset list, 20 high: bank, "-", program number, " ", name ("128-0
// Standard"). A press chooses the preset in the chooser. Made by the class factory as "UIPresetItem". GUI
// thread only.
class UIPresetItem : public Orv::SBorder {
    ORV_REFLECT_BODY(UIPresetItem);

public:
    class ConstructArgs;

    UIPresetItem();
    ~UIPresetItem() override;
    static ConstructArgs MakeConstructArgs();
    Orv::SAbstractConstructArgs* newConstructArgs() override;

    // The row's text for a preset.
    static Orv::U8String Text(const SoundFont::Preset& preset);

    const SoundFont::Preset& getPreset() const { return m_preset; }
    UITimbreChooseWindow* getOwner() const { return m_owner.get(); }
    Orv::SLabel* getLabel() const { return m_label; }

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    Orv::SEventReply onMouseDown(const Orv::SPointerEvent& event) override;

private:
    SoundFont::Preset m_preset;
    Orv::SWidgetRef<UITimbreChooseWindow> m_owner;
    Orv::SLabel* m_label = nullptr; // owned by the widget tree
};

class UIPresetItem::ConstructArgs : public Orv::SBorder::ConstructArgs {
public:
    // The chooser's row look.
    void construct() override;

    SoundFont::Preset preset;
    UITimbreChooseWindow* owner = nullptr; // not owned
};

} // namespace Qvk
