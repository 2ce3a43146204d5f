#pragma once

#include "app/services/MessageQueue.h"
#include "orvgui/controls/SWindow.h"

#include <cstdint>

namespace Orv {
class SButton;
class SSvgIcon;
class STextEditBox;
} // namespace Orv

namespace Qvk {

// The program's message box: the icon of its kind, the read-only text, a dividing line and one of eight
// fixed rows of buttons. A button (or Enter or Space for the default button) takes the message off the
// application's queue, shows the next one, reports the button's place in the row to the result delegate
// and destroys the window. The title-bar close button takes the message off the queue and shows the next
// one without reporting anything (unless the message makes a close count as its first button). Made only
// by the message queue, by class name. GUI thread only.
class UIMessageWindow : public Orv::SWindow {
    ORV_REFLECT_BODY(UIMessageWindow);

public:
    class ConstructArgs;

    UIMessageWindow();
    ~UIMessageWindow() override;
    // Default arguments: focusable, auto-size, no maximise or minimise button, the small program icon.
    static ConstructArgs MakeConstructArgs();

    // The button texts of a set (0 to 7) for an icon kind, left to right; none for another set.
    static Orv::SArray<Orv::U8String> ButtonTexts(int32_t buttonSet, int32_t iconKind);
    // The width (units) of each button of a set.
    static float ButtonWidth(int32_t buttonSet);

    int32_t getDefaultButton() const { return m_default_button; }
    const Orv::U8String& getText() const { return m_text; }
    int32_t getIconKind() const { return m_icon_kind; }
    int32_t getButtonSet() const { return m_button_set; }
    // The row's buttons, left to right, and the one Enter and Space press (null without buttons).
    const Orv::SArray<Orv::SButton*>& getButtons() const { return m_buttons; }
    Orv::SButton* getFramedButton() const;
    Orv::SSvgIcon* getIcon() const { return m_icon; }
    Orv::STextEditBox* getTextBox() const { return m_text_box; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    // Enter and Space press the default button.
    Orv::SEventReply onKeyDown(const Orv::SKeyboardEvent& event) override;
    // Takes the keyboard focus when nothing in the window holds it, so that Enter and Space reach it.
    void onTick(float seconds) override;
    void onCloseButtonClick() override;

private:
    void buildContent();
    // A press of the button at `index`: the message goes, the next one shows, the delegate hears `index`,
    // the window goes.
    void answer(int index);
    // The message goes and the next one shows; false when the window has answered already.
    bool finishMessage();

    int32_t m_default_button = 0;
    Orv::U8String m_text;
    int32_t m_icon_kind = 0;
    int32_t m_button_set = 0;
    MessageDelegate m_result_delegate;
    int32_t m_close_result = -1; // what the close button reports; -1: nothing
    bool m_answered = false;
    Orv::SArray<Orv::SButton*> m_buttons;
    Orv::SSvgIcon* m_icon = nullptr;
    Orv::STextEditBox* m_text_box = nullptr;
};

class UIMessageWindow::ConstructArgs : public Orv::SWindow::ConstructArgs {
public:
    // Makes the window focusable and gives it auto-size, no maximise or minimise button and the icon.
    void construct() override;

    Orv::U8String m_text;
    int32_t m_icon_kind = 0;
    int32_t m_button_set = 0;
    int32_t m_default_button = 0;
    MessageDelegate m_result_delegate;
    // The button index a close with the title-bar button reports; -1 reports nothing.
    int32_t m_close_result = -1;
};

} // namespace Qvk
