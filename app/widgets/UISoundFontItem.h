#pragma once

#include "orvgui/widget/SBorder.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkeditor/synth/SoundFontRef.h"

namespace Orv {
class SLabel;
}

namespace Qvk {

class UITimbreChooseWindow;

// One row of the timbre chooser's sound-font list: the file name without folder and extension, the size
// in megabytes ("1.50mb") and a dividing line. A press selects its font in the chooser. Made by the class
// factory as "UISoundFontItem". GUI thread only.
class UISoundFontItem : public Orv::SBorder {
    ORV_REFLECT_BODY(UISoundFontItem);

public:
    class ConstructArgs;

    UISoundFontItem();
    ~UISoundFontItem() override;
    static ConstructArgs MakeConstructArgs();
    Orv::SAbstractConstructArgs* newConstructArgs() override;

    // The texts of the two labels for a font file.
    static Orv::U8String NameText(const Orv::U8String& source);
    static Orv::U8String SizeText(uint32_t bytes);

    const SoundFontRef& getSoundFont() const { return m_sound_font; }
    UITimbreChooseWindow* getOwner() const { return m_owner.get(); }
    Orv::SLabel* getNameLabel() const { return m_name_label; }
    Orv::SLabel* getSizeLabel() const { return m_size_label; }

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    Orv::SEventReply onMouseDown(const Orv::SPointerEvent& event) override;

private:
    SoundFontRef m_sound_font;
    Orv::SWidgetRef<UITimbreChooseWindow> m_owner;
    Orv::SLabel* m_name_label = nullptr; // widgets: owned by the widget tree
    Orv::SLabel* m_size_label = nullptr;
};

class UISoundFontItem::ConstructArgs : public Orv::SBorder::ConstructArgs {
public:
    // The chooser's row look.
    void construct() override;

    SoundFontRef soundFont;
    UITimbreChooseWindow* owner = nullptr; // not owned
};

} // namespace Qvk
