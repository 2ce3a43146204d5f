#pragma once

#include "orvapp/richtext/STextBlock.h"
#include "orvcore/string/U8String.h"
#include "orvgui/widget/SWidget.h"

#include <memory>

namespace Orv {

class SLabel_Style;

// One line (or wrapped lines) of plain text in one font size and colour, with an optional drop shadow,
// aligned inside the label's box; text too wide for the box may be shortened with "..". The label keeps
// the text as set (getText) and lays out a working copy in its text block, which the overflow rule
// shortens at every arrange. GUI thread only.
class SLabel : public SWidget {
    ORV_REFLECT_BODY(SLabel);

public:
    class ConstructArgs;

    // Text "Label" in a block of one paragraph holding one span.
    SLabel();
    // Default arguments: a default SLabel_Style, text "Label".
    static ConstructArgs MakeConstructArgs();
    ~SLabel() override;

    // Stores the text and asks for layout and paint; the block takes it at the next measure or arrange.
    void setText(const U8String& text);
    // The text as set, never the shortened copy on show.
    const U8String& getText() const { return m_text; }

    SLabel_Style* getStyle() const;
    SLabel_Style* getState(const U8String& name);

    SAbstractConstructArgs* newConstructArgs() override;

protected:
    // The widget's construction, then the arguments' text.
    void onConstruct(SAbstractConstructArgs* args) override;
    void onPaint(SGraphics* graphics) override;
    // The text's shadow lies beside the text.
    float getPaintOverhang() const override;
    // Shortens the shown copy of an overflowing text by the style's text-overflow rule.
    void onArrange(SArray<SWidget*>& children) override;
    // The laid-out text's size in layout units.
    SVec2 onMeasure(SArray<SWidget*>& children) override;
    // A wrapping label is measured again once its width is known.
    bool isAfterMeasure() override;
    // Measured from its text although it has no children.
    bool isTopNeedMeasure() override;

    // Hands the whole text and the style (colour, shadow, font size, alignment, wrapping) and the arranged
    // size in pixels to the text block, and lets the block lay itself out again when anything changed.
    void updateInfo();
    // Where the block is drawn inside the label (layout units): the padding, and the vertical alignment
    // of the text within the arranged height.
    SVec2 getOffset();
    // The one span of the block.
    STextBlock::Span* getSpan() const;

private:
    SStyle* newStyle(SStyle* source) override;

    // The laid-out width of the shown text in layout units.
    float textWidth() const;
    // Puts the resolved colour and shadow of the style on the span.
    void applyColors();

    U8String m_text;
    std::unique_ptr<STextBlock> m_text_block;
};

class SLabel::ConstructArgs : public SWidget::ConstructArgs {
public:
    // The main style is a default SLabel_Style; the text is "Label".
    ConstructArgs();

    ConstructArgs& Text(const U8String& text) {
        m_text = text;
        return *this;
    }

    U8String m_text;
};

} // namespace Orv
