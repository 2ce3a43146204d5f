#pragma once

#include "orvcore/string/U8String.h"
#include "orvgui/controls/SAbstractTextEdit.h"
#include "orvgui/widget/SDelegate.h"

#include <cstdint>

namespace Orv {

class STextEditBox_Style;

// The plain-text edit control: one run of text in one font size and colour, optionally multi-line and
// wrapping, a hint text shown while it is empty, an optional mask character, and one delegate that reports
// the text when the user confirms it (Enter) or the focus leaves the control. All its text lives in the
// first span of the block's first paragraph; pasting takes only plain text. GUI thread only.
class STextEditBox : public SAbstractTextEdit {
    ORV_REFLECT_BODY(STextEditBox);

public:
    class ConstructArgs;
    // Called with the text on Enter and when the focus leaves the control.
    using TextConfirmedDelegate = SDelegate<void(const U8String&)>;

    // Plain-text mode: pasting takes only the clipboard's text.
    STextEditBox();
    // Default arguments: a default STextEditBox_Style, focusable, empty text and hint, no mask character.
    static ConstructArgs MakeConstructArgs();
    ~STextEditBox() override;

    STextEditBox_Style* getStyle() const;
    STextEditBox_Style* getState(const U8String& name);

    // Replaces the text, clears the selection and lays the block out again; never calls the delegate.
    void setText(const U8String& text);
    U8String getText() const;
    // The caret index in characters.
    uint32_t getCaretPosition() const;
    // Moves the caret to the index and collapses the selection onto it.
    void setCaretPosition(uint32_t position);
    // Every character but line feed is shown as `mask` (0: none); lays the block out again.
    void setMaskChar(char16_t mask);
    const U8String& getHintText() const { return m_hint_text; }

    SAbstractConstructArgs* newConstructArgs() override;

protected:
    // The one span of the text, made when missing.
    STextBlock::Span* getSpan();
    // Keeps the block in step with the style (colour, font size, multi-line, read-only, wrap, size, scale)
    // and lets it lay itself out again when anything changed.
    void updateInfo();

    // The abstract edit's construction, then hint, delegate, text and mask character from the arguments.
    void onConstruct(SAbstractConstructArgs* args) override;
    // The edit, then the hint text while the text is empty.
    void onPaint(SGraphics* graphics) override;
    void onArrange(SArray<SWidget*>& children) override;
    SVec2 onMeasure(SArray<SWidget*>& children) override;
    // The block's key rules, then the delegate on Enter.
    SEventReply onKeyDown(const SKeyboardEvent& event) override;
    // The focus left the control and its descendants: the delegate with the text.
    void onLostDescendantFocus() override;

    U8String m_hint_text;
    TextConfirmedDelegate m_text_confirmed;

private:
    SStyle* newStyle(SStyle* source) override;
    // The element's text content becomes the text.
    bool onProcessXMLChildren(tinyxml2::XMLElement* element) override;
};

class STextEditBox::ConstructArgs : public SAbstractTextEdit::ConstructArgs {
public:
    // The main style is a default STextEditBox_Style; focusable.
    ConstructArgs();

    U8String m_text;
    U8String m_hint_text;
    char16_t m_mask_char = 0;
    TextConfirmedDelegate m_text_confirmed;
};

} // namespace Orv
