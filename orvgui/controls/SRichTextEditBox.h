#pragma once

#include "orvapp/richtext/STextEditBlock.h"
#include "orvcore/string/U8String.h"
#include "orvgui/controls/SAbstractTextEdit.h"

#include <cstdint>

namespace Orv {

class SRichTextEditBox_Style;

// The text edit over a rich document: paragraphs of styled spans and images, set and read as rich-text
// XML, whose owner can restyle the selected text. It pastes the rich clipboard format as well as plain
// text and always accepts line breaks. Links in it open through the abstract edit's link handling.
// GUI thread only.
class SRichTextEditBox : public SAbstractTextEdit {
    ORV_REFLECT_BODY(SRichTextEditBox);

public:
    class ConstructArgs;

    SRichTextEditBox();
    // Default arguments: a default SRichTextEditBox_Style, focusable, an empty document.
    static ConstructArgs MakeConstructArgs();
    ~SRichTextEditBox() override;

    SRichTextEditBox_Style* getStyle() const;
    SRichTextEditBox_Style* getState(const U8String& name);

    // The block reads the rich-text XML, replacing its content; false (and an empty block) when it does not
    // parse.
    bool setDocument(const U8String& xml);
    // The block's content as rich-text XML (root element "document").
    U8String getDocument() const;

    // Forwarded to the edit block: the brush's flagged attributes onto the selection, whether the selection
    // has them, and font-size steps.
    void fillStyle(STextEditBlock::FillStyle flags);
    bool hasStyle(STextEditBlock::FillStyle flags);
    void increaseFontSize(uint16_t step);
    void decreaseFontSize(uint16_t step);

    SAbstractConstructArgs* newConstructArgs() override;

protected:
    // The abstract edit's construction, then the arguments' document.
    void onConstruct(SAbstractConstructArgs* args) override;
    void onArrange(SArray<SWidget*>& children) override;
    SVec2 onMeasure(SArray<SWidget*>& children) override;
    // Keeps the block in step with the style and the arranged size.
    void updateInfo();

private:
    SStyle* newStyle(SStyle* source) override;
    // The element itself, renamed "document" and without its attributes, becomes the document.
    bool onProcessXMLChildren(tinyxml2::XMLElement* element) override;
};

class SRichTextEditBox::ConstructArgs : public SAbstractTextEdit::ConstructArgs {
public:
    // The main style is a default SRichTextEditBox_Style; focusable.
    ConstructArgs();

    U8String m_document;
};

} // namespace Orv
