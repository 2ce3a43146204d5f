#pragma once

#include "orvgui/controls/SWindow.h"
#include "orvgui/widget/SDelegate.h"
#include "qvkeditor/synth/SoundFontRef.h"

#include <cstdint>

namespace Qvk {

// The timbre chooser: offers the presets of the sound fonts and reports the one the user picks to its
// handler (sound font, preset index), preselecting the timbre it was given. Closing it destroys it.
// GUI thread only.
class UITimbreChooseWindow : public Orv::SWindow {
    ORV_REFLECT_BODY(UITimbreChooseWindow);

public:
    class ConstructArgs;
    using ChosenDelegate = Orv::SDelegate<void(const SoundFontRef&, int)>;

    UITimbreChooseWindow();
    ~UITimbreChooseWindow() override;
    static ConstructArgs MakeConstructArgs();

    const SoundFontRef& getSoundFont() const { return m_sound_font; }
    int getPresetIndex() const { return m_preset_index; }
    // What picking a preset does: remembers it as the selection and reports it to the handler.
    void choose(const SoundFontRef& soundFont, int presetIndex);

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onCloseButtonClick() override;

private:
    SoundFontRef m_sound_font;
    int m_preset_index = 0;
    ChosenDelegate m_chosen;
};

class UITimbreChooseWindow::ConstructArgs : public Orv::SWindow::ConstructArgs {
public:
    void construct() override;
    // The chooser's look: title "音色选择", the chart's window background, resizable, no minimise box, the
    // icon and the opening swing.
    void setupDefaultStyle();

    SoundFontRef soundFont; // the preselection
    int presetIndex = 0;
    ChosenDelegate chosen;
};

} // namespace Qvk
