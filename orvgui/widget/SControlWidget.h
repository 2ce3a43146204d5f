#pragma once

#include "orvgui/widget/SBox.h"
#include "orvgui/widget/SDelegate.h"
#include "orvgui/widget/SWidgetRefBase.h"

#include <map>
#include <memory>

namespace Orv {

class SControlWidget_Style;
struct SKeyboardEvent;
struct SPointerEvent;

// Base of the interactive widgets. The GUI context tells a control when the pointer enters or leaves it,
// when it becomes the front-most control, about presses, releases, moves, the wheel and keys; the GUI
// application tells it when it gains or loses the keyboard focus. Each notification fires the bound delegate
// first, then the virtual hook. A control also shows its tool-tip text after the pointer has rested on it
// for more than 0.8 s, and sets the window's pointer cursor from its style.
// GUI thread only.
class SControlWidget : public SBox {
    ORV_REFLECT_BODY(SControlWidget);

public:
    class ConstructArgs;
    using Delegate = SDelegate<void()>;
    using PointerDelegate = SDelegate<void(const SPointerEvent&)>;

    SControlWidget();
    // Default arguments: a default SControlWidget_Style, not focusable, no tool tip, no delegates.
    static ConstructArgs MakeConstructArgs();
    // Gives up the focus when it holds it (or is in the focus chain) and destroys the tool tip.
    ~SControlWidget() override;

    SControlWidget_Style* getStyle() const;
    SControlWidget_Style* getState(const U8String& name);

    // Asks the GUI application to move the keyboard focus here; force overrides the focusable rules.
    void focus(bool force) override;
    // This control has the focus.
    bool hasFocused() const;
    // This control is in the focus chain: it has the focus or a control below it has.
    bool hasFocusedDescendants() const;
    bool isFocusable() override { return m_focusable; }
    // While the pointer is over the control.
    bool isMouseEnter() const { return m_hover_time != 0.0f; }
    // Seconds: 0 while the pointer is away, 1.0 on entering or moving, growing by the frame time while it rests.
    float getHoverTime() const { return m_hover_time; }

    U8String getToolTip() const { return m_tool_tip; }
    // A tool tip already on screen keeps its old text.
    void setToolTip(const U8String& text) { m_tool_tip = text; }
    // The tool tip while one exists (built after the rest time, until the pointer leaves), else null.
    SWidget* getToolTipWidget() const { return m_tool_tip_widget.get(); }

    // Each stores a copy, replacing the earlier delegate.
    void setMouseEnter(const Delegate& delegate);
    void setMouseLeave(const Delegate& delegate);
    void setMouseFrontEnter(const Delegate& delegate);
    void setMouseFrontLeave(const Delegate& delegate);
    void setMouseDown(const PointerDelegate& delegate);
    void setMouseMove(const PointerDelegate& delegate);
    void setMouseUp(const PointerDelegate& delegate);
    void setMouseWheel(const PointerDelegate& delegate);
    void setFocus(const Delegate& delegate);
    void setLostFocus(const Delegate& delegate);
    void setDescendantFocus(const Delegate& delegate);
    void setLostDescendantFocus(const Delegate& delegate);

    // Whether any delegate storage exists (none until the first delegate is set).
    bool hasDelegateStorage() const;

    // The layer a window keeps for its pop-ups (tool tips go there); null for controls that are not windows.
    virtual SWidget* getPopupLayer();

    // Sets the pointer cursor of the native window under this control's root at once; nothing without one.
    void applyCursor(EWidgetCursor cursor);

    SAbstractConstructArgs* newConstructArgs() override;

protected:
    // The virtual hooks, called after the delegates. Every reply defaults to letting the event go on.
    virtual void onMouseEnter();
    virtual void onMouseFrontEnter();
    virtual SEventReply onMouseMove(const SPointerEvent& event);
    virtual SEventReply onMouseDown(const SPointerEvent& event);
    virtual SEventReply onMouseUp(const SPointerEvent& event);
    virtual SEventReply onMouseWheel(const SPointerEvent& event);
    virtual void onMouseLeave();
    virtual void onMouseFrontLeave();
    virtual SEventReply onKeyDown(const SKeyboardEvent& event);
    virtual SEventReply onKeyUp(const SKeyboardEvent& event);
    virtual SEventReply onKeyChar(const SKeyboardEvent& event);
    virtual void onDescendantFocus();
    virtual void onLostDescendantFocus();
    virtual void onFocus();
    virtual void onLostFocus();

    // The box's construction, then the bound delegates, the focusable flag and the tool-tip text.
    void onConstruct(SAbstractConstructArgs* args) override;
    // The focus, chain and hover frames while the application's control-frame debug switch is on.
    void onAfterPaint(SGraphics* graphics) override;
    // A control leaving the tree gives up the focus.
    void onRemoveFromParent() override;
    // Advances the hover time and builds, shows or removes the tool tip.
    void onTick(float seconds) override;
    bool isControlWidget() const override { return true; }

private:
    friend class SGuiApplication;
    friend struct SControlWidgetProbe; // tests send single notifications

    enum PointerKind : int8_t { Press = 0, Move = 1, Release = 2, Wheel = 3 };
    enum Slot : int {
        MouseEnter,
        MouseLeave,
        MouseFrontEnter,
        MouseFrontLeave,
        Focus,
        LostFocus,
        DescendantFocus,
        LostDescendantFocus,
        SlotCount
    };

    SStyle* newStyle(SStyle* source) override;

    void notifyMouseEnter(int order) override;
    void notifyMouseLeave(int order) override;
    void notifyMouseFrontEnter() override;
    void notifyMouseFrontLeave() override;
    SEventReply notifyMouseMove(const SPointerEvent& event) override;
    SEventReply notifyMouseDown(const SPointerEvent& event) override;
    SEventReply notifyMouseUp(const SPointerEvent& event) override;
    SEventReply notifyMouseWheel(const SPointerEvent& event) override;
    SEventReply notifyKeyDown(const SKeyboardEvent& event) override;
    SEventReply notifyKeyUp(const SKeyboardEvent& event) override;
    SEventReply notifyKeyChar(const SKeyboardEvent& event) override;
    void notifyFocus();
    void notifyLostFocus();
    void notifyDescendantFocus();
    void notifyLostDescendantFocus();

    void setDelegate(Slot slot, const Delegate& delegate);
    void fire(Slot slot) const;
    void setPointerDelegate(PointerKind kind, const PointerDelegate& delegate);
    void firePointer(PointerKind kind, const SPointerEvent& event) const;
    // Gives up the focus and the chain when this control holds either.
    void releaseFocus();
    void showToolTip();
    void destroyToolTip();
    EWidgetCursor styleCursor() const;

    // Created on first use, so controls that bind nothing carry no delegate storage.
    std::unique_ptr<std::map<int8_t, PointerDelegate>> m_pointer_delegates;
    std::unique_ptr<Delegate> m_delegates[SlotCount];
    U8String m_tool_tip;
    // Weak: the tool tip lives in the window's pop-up layer and may go with the window's tree first.
    SWidgetRefBase m_tool_tip_widget;
    float m_hover_time = 0.0f;
    bool m_focusable = false;
};

class SControlWidget::ConstructArgs : public SBox::ConstructArgs {
public:
    // The main style is a default SControlWidget_Style.
    ConstructArgs();

    bool focusable = false;
    U8String toolTip;
    Delegate mouseEnter;
    Delegate mouseLeave;
    Delegate mouseFrontEnter;
    Delegate mouseFrontLeave;
    PointerDelegate mouseMove;
    PointerDelegate mouseDown;
    PointerDelegate mouseUp;
    PointerDelegate mouseWheel;
    Delegate focus;
    Delegate lostFocus;
    Delegate descendantFocus;
    Delegate lostDescendantFocus;
};

} // namespace Orv
