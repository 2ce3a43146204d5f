/*
 * Builds and runs the transpose pop-up. onConstruct marks the key written C4 sounds as on the
 * fixed instrument alone, puts a wide MIDI keyboard in a horizontal scroll box inside a fixed-size
 * box, and highlights the key it sounds as with the player's temporary transposition. A key press
 * reaches pickKey through the keyboard's delegate. pickKey asks SoundingKey to set the temporary
 * transposition, highlights the result and refreshes the owning panel. onTick closes the window
 * once that panel is gone, and scrolls the keyboard once, on the first tick that finds a fixed
 * instrument.
 */
#include "app/editor/UITransposeSettingWindow.h"

#include "app/editor/SoundingKey.h"
#include "app/editor/UITonalitySettingPanel.h"
#include "app/services/AppHost.h"
#include "app/widgets/UIMidiKeyboard.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/style/SScrollBox_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/widget/SGuiApplication.h"
#include "qvkeditor/instrument/FixedInstrument.h"
#include "qvkeditor/player/Player.h"

#include <array>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UITransposeSettingWindow, Orv::SPopupWindow);
ORV_REFLECT_FIELDS(UITransposeSettingWindow) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

// The keyboard's x at the first frame: the octaves around C4 in view.
constexpr float FirstScroll = 400.0f;

int InstrumentTranspose() {
    // Without a fixed instrument in the project, the instrument's own shift counts as 0.
    const FixedInstrument* fixed = SoundingKey::ProjectFixedInstrument();
    return fixed != nullptr ? fixed->getTranspose() : 0;
}

// The key as the keyboard marks it: -1 for none outside the MIDI keys.
int KeyOrNone(int key) {
    // For example 60 stays 60, while 130 or -3 become -1.
    return key >= 0 && key < UIMidiKeyboard::KeyCount ? key : -1;
}

} // namespace

UITransposeSettingWindow::UITransposeSettingWindow() = default;

UITransposeSettingWindow::~UITransposeSettingWindow() = default;

UITransposeSettingWindow::ConstructArgs UITransposeSettingWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UITransposeSettingWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UITransposeSettingWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SPopupWindow::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_owner = own->owner;
    }
    const int instrumentTranspose = InstrumentTranspose();
    // The instrument's own C4 is the one marked key.
    std::array<int8_t, UIMidiKeyboard::KeyCount> mask{};
    // When that key falls outside the MIDI keys nothing is marked, and the mask stays all zero.
    if (const int own = KeyOrNone(SoundingKey::OfWrittenC(instrumentTranspose, 0)); own >= 0) {
        mask[static_cast<size_t>(own)] = 1;
    }
    UIMidiKeyboard::ConstructArgs keyboardArgs = UIMidiKeyboard::MakeConstructArgs();
    keyboardArgs.marks = mask.data();
    keyboardArgs.keyDelegate =
        UIMidiKeyboard::KeyDelegate(this, [](UITransposeSettingWindow* window, int key, float, bool pressed) {
            // Only the press picks a key; the release of the same click does nothing.
            if (pressed) {
                window->pickKey(key);
            }
        });
    // The keyboard is 1300 wide inside a 500-wide box, so the scroll box has room to scroll
    // horizontally.
    StyleOf<Orv::SControlWidget_Style>(keyboardArgs).Width(1300.0f, false);
    m_keyboard = Make<UIMidiKeyboard>(keyboardArgs);

    Orv::SScrollBox::ConstructArgs scrollArgs = Orv::SScrollBox::MakeConstructArgs();
    scrollArgs.ScrollDirection(Orv::SScrollBox::ScrollHorizontal);
    StyleOf<Orv::SScrollBox_Style>(scrollArgs)
        .Clip(Orv::EClipType::ClipToBounds, false)
        .ClipRadius(Orv::SRectCornerF(4.0f), false)
        .Fill(true, false);
    scrollArgs[m_keyboard];
    m_keyboard_scroll = Make<Orv::SScrollBox>(scrollArgs);

    Orv::SStackBox::ConstructArgs boxArgs = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(boxArgs).Width(500.0f, false).Height(120.0f, false).Margin(Orv::SRectF(4.0f), false);
    boxArgs[m_keyboard_scroll];
    addWidget(Make<Orv::SVerticalBox>(boxArgs));

    // With no player the temporary transposition counts as 0.
    const Player* player = AppHost::Get().getPlayer();
    m_keyboard->highlightedKey =
        KeyOrNone(SoundingKey::OfWrittenC(instrumentTranspose, player != nullptr ? player->getTempTranspose() : 0));
    // The field is set directly, so a repaint is asked for here.
    m_keyboard->invalidate(Orv::EInvalidFlag::Paint, false);
}

void UITransposeSettingWindow::pickKey(int key) {
    Player* player = AppHost::Get().getPlayer();
    if (player == nullptr || key < 0 || key >= UIMidiKeyboard::KeyCount) {
        return;
    }
    const int instrumentTranspose = InstrumentTranspose();
    // The requested shift takes the instrument's own shift and written C away from the clicked
    // key: with the instrument at -2 and the key 3 above WrittenC, it is 3 - (-2) = 5.
    const int temp =
        SoundingKey::SetTempTranspose(*player, instrumentTranspose, key - instrumentTranspose - SoundingKey::WrittenC);
    // The highlight follows the value SetTempTranspose returns, not the clicked key.
    m_keyboard->highlightedKey = KeyOrNone(SoundingKey::OfWrittenC(instrumentTranspose, temp));
    m_keyboard->invalidate(Orv::EInvalidFlag::Paint, false);
    // The panel reference may be empty or name a destroyed panel; only a live one is refreshed.
    if (UITonalitySettingPanel* owner = m_owner.get(); owner != nullptr && !owner->isDestroyed()) {
        owner->refresh();
    }
}

void UITransposeSettingWindow::onTick(float seconds) {
    Orv::SPopupWindow::onTick(seconds);
    // The base tick may have destroyed the window; nothing more runs then.
    if (isDestroyed()) {
        return;
    }
    UITonalitySettingPanel* owner = m_owner.get();
    if (owner == nullptr || owner->isDestroyed()) {
        // The panel went with its project: the window has nothing left to set.
        Orv::SGuiApplication* application = Orv::SGuiApplication::Get();
        // When it is the application's current pop-up the application closes it; otherwise the
        // window closes itself.
        if (application != nullptr && application->getPopupedWindow() == static_cast<Orv::SAbstractPopup*>(this)) {
            application->closePopupWindow();
        } else {
            close();
        }
        return;
    }
    // Until a fixed instrument is found the flag stays set, so the scroll is tried again on later
    // ticks.
    if (m_first_tick && SoundingKey::ProjectFixedInstrument() != nullptr) {
        m_keyboard_scroll->setScrollPosition(Orv::SVec2(FirstScroll, 0.0f), false);
        m_first_tick = false;
    }
}

} // namespace Qvk
