/*
 * Builds the reverb panel from the effect's current values and refreshes its room picture each
 * frame. Each knob's delegate writes one effect setting through writeEffect. Only the high-cut
 * knob maps between its position and the stored cut, through HighCutCurve. The room view's half
 * size is the room size times 100, set at construction and again by onTick. onTick also turns the
 * view while the player plays and requests a repaint only then or when the size changed. Without a
 * reverb effect no widgets are made and onTick returns at once.
 */
#include "app/mixer/UIEffect_Reverb.h"

#include "app/mixer/UI3DBox.h"
#include "app/services/AppHost.h"
#include "app/ui/UiParts.h"
#include "app/widgets/UIKnob.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/effect/Effect_Reverb.h"
#include "qvkeditor/player/Player.h"

#include <cmath>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIEffect_Reverb, UIAbstractEffect);
ORV_REFLECT_FIELDS(UIEffect_Reverb) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

// The high-cut knob's curve: the lower half of its turn covers cuts up to 0.5^0.4.
constexpr float HighCutCurve = 2.5f;

// Square knobs: size sets both width and height, and the knob is centred vertically in its row.
UIKnob* MakeKnob(float value, float defaultValue, float size, const UIKnob::ValueChangedDelegate& changed) {
    UIKnob::ConstructArgs args = UIKnob::MakeConstructArgs();
    args.value = value;
    args.defaultValue = defaultValue;
    args.valueChanged = changed;
    StyleOf<Orv::SControlWidget_Style>(args).Width(size, false).Height(size, false).VAlign(Orv::EVAlign::Center, false);
    return Make<UIKnob>(args);
}

// Gives a caption 4 units of margin and centres it vertically, so it lines up with the knob beside
// it.
Orv::SLabel* Caption(Orv::SLabel* label) {
    label->getStyle()->setMargin(Orv::SRectF(4.0f));
    label->getStyle()->setVAlign(Orv::EVAlign::Center);
    return label;
}

// False when the host has no player, so the room view then stands still.
bool PlayerIsPlaying() {
    const Player* player = AppHost::Get().getPlayer();
    return player != nullptr && player->isPlaying();
}

} // namespace

UIEffect_Reverb::UIEffect_Reverb() = default;

UIEffect_Reverb::~UIEffect_Reverb() = default;

UIEffect_Reverb::ConstructArgs UIEffect_Reverb::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIEffect_Reverb::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIEffect_Reverb::onConstruct(Orv::SAbstractConstructArgs* args) {
    UIAbstractEffect::onConstruct(args);
    // With no reverb, m_room_view stays null, which onTick checks before touching it.
    auto* reverb = dynamic_cast<Effect_Reverb*>(m_effect);
    if (reverb == nullptr) {
        return;
    }
    // The second argument is each knob's default value: width 1, damping 0.7, room 0.75, strength
    // 0.2, dry 0.5.
    m_width_knob = MakeKnob(reverb->getWidth(), 1.0f, 25.0f,
                            Orv::SDelegate<void(float)>(this, [reverb](UIEffect_Reverb* self, float v) {
                                self->writeEffect([&] { reverb->setWidth(v); });
                            }));
    m_damping_knob = MakeKnob(reverb->getDamping(), 0.7f, 25.0f,
                              Orv::SDelegate<void(float)>(this, [reverb](UIEffect_Reverb* self, float v) {
                                  self->writeEffect([&] { reverb->setDamping(v); });
                              }));
    m_room_knob = MakeKnob(reverb->getRoomSize(), 0.75f, 25.0f,
                           Orv::SDelegate<void(float)>(this, [reverb](UIEffect_Reverb* self, float v) {
                               self->writeEffect([&] { reverb->setRoomSize(v); });
                           }));
    m_strength_knob = MakeKnob(reverb->getEffectMix(), 0.2f, 25.0f,
                               Orv::SDelegate<void(float)>(this, [reverb](UIEffect_Reverb* self, float v) {
                                   self->writeEffect([&] { reverb->setEffectMix(v); });
                               }));
    // The knob shows cut^2.5 and writes position^0.4 back. A stored cut of 0.5 sits at about
    // 0.177, which is also the default position, and moving the knob to 0.5 writes about 0.758.
    m_high_cut_knob = MakeKnob(std::pow(reverb->getHCut(), HighCutCurve), std::pow(0.5f, HighCutCurve), 18.0f,
                               Orv::SDelegate<void(float)>(this, [reverb](UIEffect_Reverb* self, float v) {
                                   self->writeEffect([&] { reverb->setHCut(std::pow(v, 1.0f / HighCutCurve)); });
                               }));
    // The two knobs inside the room area are 18 units across; the other four are 25.
    m_dry_knob = MakeKnob(reverb->getDry(), 0.5f, 18.0f,
                          Orv::SDelegate<void(float)>(this, [reverb](UIEffect_Reverb* self, float v) {
                              self->writeEffect([&] { reverb->setDry(v); });
                          }));

    // Children go into the row in list order, left to right.
    const auto row = [](std::initializer_list<Orv::SWidget*> children, const Orv::SRectF& margin) {
        Orv::SStackBox::ConstructArgs rowArgs = Orv::SHorizontalBox::MakeConstructArgs();
        // Top: over the room view the row stays at the area's top edge instead of centring its knobs on it.
        StyleOf<Orv::SStackBox_Style>(rowArgs).Margin(margin, false).VAlign(Orv::EVAlign::Top, false);
        for (Orv::SWidget* child : children) {
            rowArgs[child];
        }
        return Make<Orv::SHorizontalBox>(rowArgs);
    };

    Orv::SBox::ConstructArgs viewArgs = UI3DBox::MakeConstructArgs();
    StyleOf<Orv::SBox_Style>(viewArgs).Margin(Orv::SRectF(0.0f, 10.0f, 0.0f, 0.0f), false);
    m_room_view = Make<UI3DBox>(viewArgs);
    // A room size of 0.75 gives a half size of 75. onTick uses the same formula, so its equality
    // test finds no change until the room size itself moves.
    m_room_view->setHalfSize(reverb->getRoomSize() * 100.0f);

    Orv::SBorder::ConstructArgs roomArgs = Orv::SBorder::MakeConstructArgs();
    StyleOf<Orv::SBorder_Style>(roomArgs)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .BackgroundColor(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.5f), false)
        .Border(Orv::SRectF(0.0f), false)
        .Fill(true, false);
    roomArgs[m_room_view];
    // The dry and high-cut row shares the bordered area with the room view.
    roomArgs[row({Caption(UiParts::MakeLabel("DRY:", {.fontSize = 10})), m_dry_knob,
                  Caption(UiParts::MakeLabel("H.CUT:", {.fontSize = 10})), m_high_cut_knob},
                 Orv::SRectF(0.0f, 2.0f, 0.0f, 2.0f))];

    // Top to bottom: the room area, then strength and room, then damping and width.
    Orv::SStackBox::ConstructArgs rootArgs = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(rootArgs).Margin(Orv::SRectF(4.0f), false);
    rootArgs[Make<Orv::SBorder>(roomArgs)];
    rootArgs[row(
        {Caption(UiParts::MakeLabel("强度:")), m_strength_knob, Caption(UiParts::MakeLabel("空间:")), m_room_knob},
        Orv::SRectF(0.0f, 2.0f, 0.0f, 2.0f))];
    rootArgs[row(
        {Caption(UiParts::MakeLabel("阻尼:")), m_damping_knob, Caption(UiParts::MakeLabel("宽度:")), m_width_knob},
        Orv::SRectF(0.0f))];
    addWidget(Make<Orv::SVerticalBox>(rootArgs));
}

void UIEffect_Reverb::onTick(float seconds) {
    UIAbstractEffect::onTick(seconds);
    auto* reverb = dynamic_cast<Effect_Reverb*>(m_effect);
    // A panel on its way out may outlive its effect by a frame.
    if (reverb == nullptr || m_room_view == nullptr || isDestroyed()) {
        return;
    }
    // The same formula as at construction, so an unchanged room size compares equal.
    const float halfSize = reverb->getRoomSize() * 100.0f;
    const bool turning = PlayerIsPlaying();
    // When the size is unchanged and the player is stopped, there is no setter call and no
    // repaint.
    if (halfSize == m_room_view->getHalfSize() && !turning) {
        return;
    }
    m_room_view->setHalfSize(halfSize);
    if (turning) {
        // At 60 frames a second each frame adds about 0.083 degrees; the angle keeps growing here
        // without being wrapped.
        m_room_view->setAngle(m_room_view->getAngle() + seconds * TurnRate);
    }
    // The room changed its size or turns: the panel around it is painted again.
    invalidate(Orv::EInvalidFlag::Paint);
}

} // namespace Qvk
