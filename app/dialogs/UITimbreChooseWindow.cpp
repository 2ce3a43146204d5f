/*
 * Builds the timbre chooser window. The construct arguments get the chooser's default look through
 * WindowLook, and onConstruct copies the preselected sound font, preset index and chosen handler
 * out of them into the window. choose stores a pick as the current selection before firing the
 * handler, so a handler that reads getSoundFont or getPresetIndex already sees the new pick.
 */
#include "app/dialogs/UITimbreChooseWindow.h"

#include "app/dialogs/DialogLook.h"
#include "app/ui/WindowLook.h"
#include "orvcore/reflect/SReflect.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UITimbreChooseWindow, Orv::SWindow);
ORV_REFLECT_FIELDS(UITimbreChooseWindow) {}

// The base defaults are set first and the named look is applied over them.
void UITimbreChooseWindow::ConstructArgs::construct() {
    Orv::SWindow::ConstructArgs::construct();
    setupDefaultStyle();
}

void UITimbreChooseWindow::ConstructArgs::setupDefaultStyle() {
    WindowLook::Apply("UITimbreChooseWindow", *this);
}

UITimbreChooseWindow::UITimbreChooseWindow() = default;

UITimbreChooseWindow::~UITimbreChooseWindow() = default;

UITimbreChooseWindow::ConstructArgs UITimbreChooseWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

// Returned on the heap with construct already run; the caller owns it and must delete it.
Orv::SAbstractConstructArgs* UITimbreChooseWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UITimbreChooseWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SWindow::onConstruct(args);
    // Arguments of any other type leave the defaults: an empty sound font, preset 0 and no
    // handler.
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_sound_font = own->soundFont;
        m_preset_index = own->presetIndex;
        m_chosen = own->chosen;
    }
    // FIXME: the list of sound fonts and their presets; the window only carries the selection so far.
}

void UITimbreChooseWindow::choose(const SoundFontRef& soundFont, int presetIndex) {
    m_sound_font = soundFont;
    m_preset_index = presetIndex;
    Orv::FireDelegate(m_chosen, soundFont, presetIndex);
}

void UITimbreChooseWindow::onCloseButtonClick() {
    DialogLook::CloseDialog(*this);
}

} // namespace Qvk
