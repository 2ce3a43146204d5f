/*
 * Shows one effect as a box in a channel panel's effects row. The top is a header with an enable
 * switch, the name, a mix knob and a handle; below it is the effect class's own editor panel. The
 * switch, the knob and the context menu write straight to the effect or ask the panel to remove
 * it. A left press on the header, followed by a move past DragThreshold, lifts the box into the
 * panel's drag layer and leaves a same-sized placeholder in the row. The placeholder follows the
 * pointer while dragging. On release the box takes the placeholder's index and the panel moves the
 * effect there. The effects row, the drag layer and the placeholder all belong to the panel and
 * are shared with every box.
 */
#include "app/mixer/UIEffectBox.h"
#include "orvcore/reflect/SClass.h"

#include "app/mixer/UIChannelPanel.h"
#include "app/mixer/UIEffect_Compressor.h"
#include "app/mixer/UIEffect_Equalizer.h"
#include "app/mixer/UIEffect_Limiter.h"
#include "app/mixer/UIEffect_Reverb.h"
#include "app/services/AppResourceManager.h"
#include "app/widgets/UIKnob.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SEffectView.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/style/SEffectView_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/widget/SPointerEvent.h"
#include "qvkeditor/effect/Effect.h"
#include "qvkeditor/effect/Effect_Compressor.h"
#include "qvkeditor/effect/Effect_Equalizer.h"
#include "qvkeditor/effect/Effect_Limiter.h"
#include "qvkeditor/effect/Effect_Reverb.h"

#include <cmath>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIEffectBox, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UIEffectBox) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

// State names set on the header when a press starts and when it ends; the switch's hover state is
// styled under the same name.
const Orv::U8String EffectBoxHover("hover");
const Orv::U8String Normal("normal");

// The enable icon's colour: aqua when the effect is on, white when it is off.
Orv::SColorF EnabledColour(bool enabled) {
    return enabled ? Orv::SColorF::Aqua : Orv::SColorF::White;
}

// The editor panel of the effect's class, made by the class factory; null for a class without one (the
// chorus).
UIAbstractEffect* MakeEditorPanel(Effect* effect) {
    // The first class that matches wins. A null effect, or a class not listed here, leaves
    // panelClass null, so the box shows no editor.
    Orv::SClass* panelClass = nullptr;
    if (dynamic_cast<Effect_Reverb*>(effect) != nullptr) {
        panelClass = UIEffect_Reverb::StaticClass();
    } else if (dynamic_cast<Effect_Equalizer*>(effect) != nullptr) {
        panelClass = UIEffect_Equalizer::StaticClass();
    } else if (dynamic_cast<Effect_Compressor*>(effect) != nullptr) {
        panelClass = UIEffect_Compressor::StaticClass();
    } else if (dynamic_cast<Effect_Limiter*>(effect) != nullptr) {
        panelClass = UIEffect_Limiter::StaticClass();
    }
    // If the factory gives something that is not a UIAbstractEffect, the result is also null.
    auto* panel = panelClass != nullptr ? dynamic_cast<UIAbstractEffect*>(panelClass->newInstance()) : nullptr;
    if (panel == nullptr) {
        return nullptr;
    }
    // The effect is passed in only when the panel's arguments are UIAbstractEffect's own. The
    // arguments are deleted once construct has used them.
    Orv::SAbstractConstructArgs* args = panel->newConstructArgs();
    if (auto* own = dynamic_cast<UIAbstractEffect::ConstructArgs*>(args)) {
        own->effect = effect;
    }
    panel->construct(args);
    delete args;
    return panel;
}

} // namespace

UIEffectBox::ConstructArgs::ConstructArgs() {
    // Each box starts with a style of its own.
    style = Orv::SStyleAdaper(new Orv::SControlWidget_Style());
}

// The menu is built once for each box. Its single entry does nothing when there is no panel or the
// box has been destroyed.
UIEffectBox::UIEffectBox() {
    m_context_menu = Orv::SMenu(Orv::U8String("Menu"));
    m_context_menu.Append(
        Orv::SMenu::Button(Orv::U8String("删除"))
            .Bind_Click(Orv::SMenuElement::ClickCallback(this, [](UIEffectBox* box, Orv::SMenuElement*) {
                if (box->m_panel != nullptr && !box->isDestroyed()) {
                    box->m_panel->removeEffect(box->m_effect);
                }
            })));
}

UIEffectBox::~UIEffectBox() = default;

UIEffectBox::ConstructArgs UIEffectBox::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIEffectBox::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIEffectBox::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SControlWidget::onConstruct(args);
    // Arguments of any other type leave the panel and effect null. The box then shows an empty
    // name, a mix of 1, no editor, and a switch that does nothing.
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_panel = own->panel;
        m_effect = own->effect;
    }
    const bool enabled = m_effect != nullptr && m_effect->isEnabled();

    Orv::SSvgIcon::ConstructArgs iconArgs = Orv::SSvgIcon::MakeConstructArgs();
    StyleOf<Orv::SSvgIcon_Style>(iconArgs)
        .Svg(LoadResourceSvg("resources/icon_effect_enabled.svg"), false)
        .Color(EnabledColour(enabled), false)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false)
        .Margin(Orv::SRectF(2.0f), false);
    m_enable_icon = Make<Orv::SSvgIcon>(iconArgs);
    Orv::SButtonBox::ConstructArgs switchArgs = Orv::SButtonBox::MakeConstructArgs();
    StyleOf<Orv::SButtonBox_Style>(switchArgs)
        .BackgroundColor(Orv::SColorF::Transparent, false)
        .VAlign(Orv::EVAlign::Center, false)
        .Margin(Orv::SRectF(4.0f, 0.0f, 0.0f, 0.0f), false);
    // On hover the switch becomes a round, translucent white spot.
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(switchArgs.getState(EffectBoxHover))) {
        hover->BorderRadius(Orv::SRectCornerF(100.0f), true)
            .BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.3f), true);
    }
    switchArgs.MouseClick(
        Orv::SButtonBox::ClickDelegate(this, [](UIEffectBox* box, const Orv::SPointerEvent&) { box->toggleEffect(); }));
    switchArgs[m_enable_icon];
    m_enable_switch = Make<Orv::SButtonBox>(switchArgs);

    Orv::SLabel::ConstructArgs nameArgs = Orv::SLabel::MakeConstructArgs();
    nameArgs.Text(m_effect != nullptr ? m_effect->getDisplayName() : Orv::U8String());
    StyleOf<Orv::SLabel_Style>(nameArgs)
        .VAlign(Orv::EVAlign::Center, false)
        .Margin(Orv::SRectF(4.0f, 0.0f, 0.0f, 0.0f), false);

    Orv::SBox::ConstructArgs fillArgs = Orv::SBox::MakeConstructArgs();
    StyleOf<Orv::SBox_Style>(fillArgs).Fill(true, false);

    UIKnob::ConstructArgs knobArgs = UIKnob::MakeConstructArgs();
    // The knob starts at the effect's mix. A double reset brings it back to 1.
    knobArgs.value = m_effect != nullptr ? m_effect->getMix() : 1.0f;
    knobArgs.defaultValue = 1.0f; // "重置": fully processed, as a new effect starts
    // Each change writes the mix and marks the effect modified. Without an effect nothing is
    // written.
    knobArgs.valueChanged = UIKnob::ValueChangedDelegate(this, [](UIEffectBox* box, float value) {
        if (box->m_effect != nullptr) {
            box->m_effect->setMix(value);
            box->m_effect->markModified();
        }
    });
    StyleOf<Orv::SControlWidget_Style>(knobArgs)
        .Width(18.0f, false)
        .Height(18.0f, false)
        .VAlign(Orv::EVAlign::Center, false);
    m_mix_knob = Make<UIKnob>(knobArgs);

    Orv::SSvgIcon::ConstructArgs handleArgs = Orv::SSvgIcon::MakeConstructArgs();
    StyleOf<Orv::SSvgIcon_Style>(handleArgs)
        .Svg(LoadResourceSvg("resources/icon_effect_right_move.svg"), false)
        .Margin(Orv::SRectF(4.0f, 0.0f, 4.0f, 0.0f), false);

    Orv::SStackBox::ConstructArgs rowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(rowArgs).VAlign(Orv::EVAlign::Center, false);
    // The filler box takes the free width, which pushes the knob and the handle to the right end
    // of the header.
    rowArgs[m_enable_switch];
    rowArgs[Make<Orv::SLabel>(nameArgs)];
    rowArgs[Make<Orv::SBox>(fillArgs)];
    rowArgs[m_mix_knob];
    rowArgs[Make<Orv::SSvgIcon>(handleArgs)];

    Orv::SBorder::ConstructArgs headerArgs = Orv::SBorder::MakeConstructArgs();
    StyleOf<Orv::SBorder_Style>(headerArgs)
        .Border(Orv::SRectF(0.0f), false)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .BackgroundColor(Orv::SColorF(0.0f, 0.0f, 0.0f), false)
        .Padding(Orv::SRectF(2.0f), false)
        .Height(22.0f, false);
    // The header goes dark grey on hover. It is also the only area where a left press can start a
    // drag.
    if (auto* hover = dynamic_cast<Orv::SBorder_Style*>(headerArgs.getState(EffectBoxHover))) {
        hover->BackgroundColor(Orv::SColorF(0.1f, 0.1f, 0.1f), true);
    }
    headerArgs[Make<Orv::SHorizontalBox>(rowArgs)];
    m_header = Make<Orv::SBorder>(headerArgs);

    Orv::SBox::ConstructArgs hostArgs = Orv::SBox::MakeConstructArgs();
    StyleOf<Orv::SBox_Style>(hostArgs).Fill(true, false);
    // The host fills the height left under the header; the editor panel is added only when one
    // exists.
    m_panel_host = Make<Orv::SBox>(hostArgs);
    m_editor_panel = MakeEditorPanel(m_effect);
    if (m_editor_panel != nullptr) {
        m_panel_host->addWidget(m_editor_panel);
    }

    Orv::SStackBox::ConstructArgs columnArgs = Orv::SVerticalBox::MakeConstructArgs();
    columnArgs[m_header];
    columnArgs[m_panel_host];
    Orv::SBorder::ConstructArgs frameArgs = Orv::SBorder::MakeConstructArgs();
    StyleOf<Orv::SBorder_Style>(frameArgs)
        .Border(Orv::SRectF(0.0f), false)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .BackgroundColor(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.2f), false);
    frameArgs[Make<Orv::SVerticalBox>(columnArgs)];

    Orv::SEffectView::ConstructArgs viewArgs = Orv::SEffectView::MakeConstructArgs();
    StyleOf<Orv::SEffectView_Style>(viewArgs).Blur(0.0f, false);
    viewArgs[Make<Orv::SBorder>(frameArgs)];
    // The effect view starts with no blur. beginDrag sets the blur to 0.5 and endDrag clears it
    // again.
    m_effect_view = Make<Orv::SEffectView>(viewArgs);
    addWidget(m_effect_view);
}

void UIEffectBox::toggleEffect() {
    if (m_effect == nullptr) {
        return;
    }
    // The effect is marked modified before its flag flips. The icon is then recoloured from the
    // new state.
    m_effect->markModified();
    m_effect->setEnabled(!m_effect->isEnabled());
    m_enable_icon->getStyle()->setColor(EnabledColour(m_effect->isEnabled()));
}

Orv::SEventReply UIEffectBox::onMouseDown(const Orv::SPointerEvent& event) {
    Orv::SControlWidget::onMouseDown(event);
    Orv::SEventReply reply;
    if (event.m_button == Orv::EMouseButton::Left) {
        // A left press outside the header is ignored. Inside it, the pointer's position in the box
        // and in the client area are both kept, and the mouse is captured so moves and the release
        // come back to this box.
        if (m_header == nullptr || !m_header->isMouseEnter()) {
            return reply;
        }
        m_pressed = true;
        m_grab_offset = event.m_position;
        m_press_position = event.m_client_position;
        m_header->setState(EffectBoxHover, false, false);
        reply.m_capture = this;
        return reply;
    }
    // The menu opens at the box's top-left corner in screen terms (window position plus the box's
    // absolute position), and only while no left press is held.
    if (event.m_button == Orv::EMouseButton::Right && !m_pressed) {
        Orv::SGuiApplication* application = Orv::SGuiApplication::Get();
        Orv::SAbstractWindow* window = getRootWindow();
        if (application != nullptr && window != nullptr) {
            application->popupMenu(window->getPosition() + getGeometry().getAbsolutePosition(), &m_context_menu, window,
                                   Orv::SVec2(0.0f, 0.0f), Orv::EWindowPopupDirection::BelowLeft);
        }
        reply.m_handled = true;
    }
    return reply;
}

Orv::SEventReply UIEffectBox::onMouseMove(const Orv::SPointerEvent& event) {
    Orv::SControlWidget::onMouseMove(event);
    if (m_pressed && !m_dragging) {
        const Orv::SVec2 moved = event.m_client_position - m_press_position;
        // The drag starts once the pointer is more than DragThreshold from the press point on
        // either axis. If beginDrag refuses, m_dragging stays false and every later move tries
        // again.
        if (std::fabs(moved.x) > DragThreshold || std::fabs(moved.y) > DragThreshold) {
            beginDrag();
        }
    }
    if (m_dragging) {
        dragTo(event);
        Orv::SEventReply reply;
        reply.m_handled = true;
        return reply;
    }
    return {};
}

Orv::SEventReply UIEffectBox::onMouseUp(const Orv::SPointerEvent& event) {
    Orv::SControlWidget::onMouseUp(event);
    if (event.m_button != Orv::EMouseButton::Left) {
        return {};
    }
    // Capture is released only when this box started the press. A press that never became a drag
    // just returns the header to normal.
    const bool wasPressed = m_pressed;
    m_pressed = false;
    if (m_dragging) {
        endDrag();
    } else if (wasPressed && m_header != nullptr) {
        m_header->setState(Normal, false, false);
    }
    Orv::SEventReply reply;
    reply.m_release_capture = wasPressed;
    return reply;
}

void UIEffectBox::beginDrag() {
    Orv::SHorizontalBox* row = m_panel != nullptr ? m_panel->getEffectsRow() : nullptr;
    // Only a box sitting directly in the panel's effects row can be dragged.
    if (row == nullptr || getParent() != row) {
        return;
    }
    // The index, size and margin are read before the box leaves the row. The placeholder reuses
    // them, so the row keeps its layout.
    m_drag_index = getIndexFromParent();
    const Orv::SVec2 size = getGeometry().getSize();
    const Orv::SRectF margin = getStyle()->getMargin();
    removeFromParent();
    // In the drag layer, as a popup, the box is drawn above the row and can be moved freely.
    m_panel->getDragLayer()->addWidget(this);
    getStyle()->setPopup(true);
    m_effect_view->getStyle()->setBlur(0.5f);

    Orv::SBox::ConstructArgs gapArgs = Orv::SBox::MakeConstructArgs();
    StyleOf<Orv::SBox_Style>(gapArgs).Width(size.x, false).Margin(margin, false);
    Orv::SBox* placeholder = Make<Orv::SBox>(gapArgs);
    row->addWidget(placeholder, m_drag_index);
    m_panel->setDropPlaceholder(placeholder);
    m_dragging = true;
}

void UIEffectBox::dragTo(const Orv::SPointerEvent& event) {
    Orv::SHorizontalBox* row = m_panel->getEffectsRow();
    Orv::SBox* placeholder = m_panel->getDropPlaceholder();
    // The drag layer's left margin places the box so that the grabbed point stays under the
    // pointer, measured from the panel root's left edge.
    const float x =
        event.m_client_position.x - m_panel->getRoot()->getGeometry().getAbsolutePosition().x - m_grab_offset.x;
    m_panel->getDragLayer()->getStyle()->setMargin(Orv::SRectF(x, 0.0f, 0.0f, 0.0f));
    if (placeholder == nullptr) {
        return;
    }
    // The centre of the dragged box in the row's frame.
    const float centre = event.m_client_position.x - row->getGeometry().getAbsolutePosition().x - m_grab_offset.x +
                         getGeometry().getSize().x * 0.5f;
    const float gapX = placeholder->getGeometry().getLocalPosition().x;
    // A child qualifies when the dragged centre has crossed its middle toward the gap. Children
    // left of the gap must have their middle right of the centre; the gap itself and children
    // right of it must have their middle left of the centre. The last child that qualifies wins.
    // Example: widths 100 at x 0/100/200 with the gap at 100. A centre of 260 passes the middle of
    // child 2 (250), so the index is 2. A centre of 40 is left of child 0's middle (50), so the
    // index is 0. A centre of 140 qualifies nowhere, giving -1 and no move.
    int index = -1;
    for (int i = 0; i < row->getChildren().size(); ++i) {
        const Orv::SWidget* child = row->getChild(static_cast<unsigned int>(i));
        const float x0 = child->getGeometry().getLocalPosition().x;
        const float middle = x0 + child->getGeometry().getSize().x * 0.5f;
        const bool qualifies = gapX > x0 ? middle > centre : centre > middle;
        if (qualifies) {
            index = i;
        }
    }
    // m_drag_index always follows the placeholder's index, and endDrag drops the box there.
    if (index != -1 && index != m_drag_index) {
        placeholder->removeFromParent();
        row->addWidget(placeholder, index);
        m_drag_index = index;
    }
}

void UIEffectBox::endDrag() {
    m_dragging = false;
    m_header->setState(Normal, false, false);
    m_effect_view->getStyle()->setBlur(0.0f);
    // The placeholder is destroyed before the box goes back, so the row holds only effect boxes
    // again when the box is reinserted at m_drag_index.
    if (Orv::SBox* placeholder = m_panel->getDropPlaceholder()) {
        placeholder->destroyAll(false);
        m_panel->setDropPlaceholder(nullptr);
    }
    removeFromParent();
    m_panel->getEffectsRow()->addWidget(this, m_drag_index);
    getStyle()->setPopup(false);
    m_panel->getDragLayer()->getStyle()->setMargin(Orv::SRectF(0.0f));
    // The widget moves first and the model follows at the same index. The limiter check comes
    // last, once the new order is in place.
    m_panel->moveEffect(m_effect, m_drag_index);
    m_panel->checkLimiterPosition();
}

} // namespace Qvk
