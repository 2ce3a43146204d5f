#pragma once

#include "orvgui/controls/SButtonBox.h"
#include "orvgui/widget/SDelegate.h"

#include <cstdint>

namespace Orv {
class SBorder;
class SLabel;
} // namespace Orv

namespace Qvk {

// A small square button that shows one computer key by name. Once it has the keyboard focus (a click gives
// it), the next key pressed becomes its key: it is shown, reported through the delegate, and the focus goes
// back to the window. While the pointer is over it a small close button shows in its top-right corner;
// clicking that removes the catcher. Key codes are Windows virtual-key numbers, as key bindings store them.
// GUI thread only.
class UIKeyCatcher : public Orv::SButtonBox {
    ORV_REFLECT_BODY(UIKeyCatcher);

public:
    class ConstructArgs;
    // The new key code after each captured key.
    using KeyCapturedDelegate = Orv::SDelegate<void(uint8_t)>;

    UIKeyCatcher();
    UIKeyCatcher(const UIKeyCatcher&) = delete;
    UIKeyCatcher& operator=(const UIKeyCatcher&) = delete;
    ~UIKeyCatcher() override;
    static ConstructArgs MakeConstructArgs();

    uint8_t getKey() const { return m_key; }
    // Waiting for a key: between gaining and losing the keyboard focus.
    bool isCapturing() const { return m_capturing; }
    Orv::SButtonBox* getCloseButton() const { return m_close_button; }
    Orv::SLabel* getKeyLabel() const { return m_key_label; }
    Orv::SBorder* getFrame() const { return m_frame; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onMouseEnter() override;
    void onMouseLeave() override;
    Orv::SEventReply onKeyDown(const Orv::SKeyboardEvent& event) override;
    void onFocus() override;
    void onLostFocus() override;

private:
    void setFrameWidth(float width);

    Orv::SButtonBox* m_close_button = nullptr; // children, owned by the widget tree
    uint8_t m_key = 0;
    bool m_capturing = false;
    Orv::SLabel* m_key_label = nullptr;
    Orv::SBorder* m_frame = nullptr;
    KeyCapturedDelegate m_key_captured;
};

class UIKeyCatcher::ConstructArgs : public Orv::SButtonBox::ConstructArgs {
public:
    // Focusable; 40 x 40 with corner radius 4 on a translucent black, a little lighter in "hover".
    void construct() override;

    KeyCapturedDelegate keyCaptured;
    uint8_t key = 0; // 0: none
};

} // namespace Qvk
