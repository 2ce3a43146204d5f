// The text edits without a display: style defaults and registration, the edit block kept in step with the
// style, typing, keys, Enter and focus loss reporting the text, the filter and the single-line rule for
// typed and pasted text, the hint, the mask character, the caret blink and the context menu's flags.
// Glyph measures are fixed (Latin 6 and CJK 12 pixels wide at the default 12 pixels, lines 11 high).

#include "tests/orvgui/ControlsTestSupport.h"
#include "tests/orvgui/RecordingGraphics.h"
#include "tests/support/FixedGlyphSource.h"

#include "orvapp/platform/PlatformApplication.h"
#include "orvapp/richtext/STextClipboard.h"
#include "orvapp/richtext/STextEditBlock.h"
#include "orvapp/richtext/STextLayouter.h"
#include "orvapp/text/SFontCollection.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvgui/controls/SRichTextEditBox.h"
#include "orvgui/controls/STextEdit.h"
#include "orvgui/controls/STextEditBox.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SRichTextEditBox_Style.h"
#include "orvgui/style/STextEditBox_Style.h"
#include "orvgui/style/STextEdit_Style.h"
#include "orvgui/widget/SKeyboardEvent.h"
#include "orvgui/widget/SPointerEvent.h"

#include <SDL2/SDL.h>

#include <string>
#include <vector>

using namespace Orv;
using ControlsTest::RecordingGraphics;

namespace {

// Opens the protected hooks the GUI context calls.
template <typename Base> class Opened : public Base {
public:
    using Base::getOffset;
    using Base::getScrollPosition;
    using Base::onFocus;
    using Base::onKeyChar;
    using Base::onKeyDown;
    using Base::onLostDescendantFocus;
    using Base::onLostFocus;
    using Base::onMouseDown;
    using Base::onMouseMove;
    using Base::onMouseUp;
    using Base::onMouseWheel;
    using Base::onPaint;
    using Base::onTick;

    void useGlyphs(STextGlyphSource* source) { this->getEditBlock()->getLayouter()->setGlyphSource(source); }
    void type(const std::u16string& text) {
        for (const char16_t unit : text) {
            SKeyboardEvent event;
            event.m_character = unit;
            onKeyChar(event);
        }
    }
    void key(SKey key) {
        SKeyboardEvent event;
        event.m_key = key;
        onKeyDown(event);
    }
};
using Box = Opened<STextEditBox>;
using Edit = Opened<STextEdit>;
using Rich = Opened<SRichTextEditBox>;

SPointerEvent Pointer(SControlWidget* widget, SVec2 at, EMouseButton button = EMouseButton::Left) {
    SPointerEvent event;
    event.m_widget = widget;
    event.m_button = button;
    event.m_position = at;
    event.m_client_position = widget->getGeometry().getAbsolutePosition() + at;
    return event;
}

class TextEdit : public ControlsTest::Fixture {
protected:
    // A text edit box laid out at `size`; `setup` adjusts its arguments first.
    template <typename W = Box, typename Setup> W* edit(SVec2 size, Setup setup) {
        auto args = W::MakeConstructArgs();
        setup(args);
        W* made = make<W>(args);
        made->useGlyphs(&glyphs);
        layout(made, size);
        return made;
    }
    Box* box(const char* text = "") {
        return edit(SVec2(100, 20), [&](STextEditBox::ConstructArgs& args) { args.m_text = U8String(text); });
    }
    void relayout(SWidget* widget) { layout(widget, widget->getGeometry().getSize()); }

    // The key-state table of the running application, fed as SDL would.
    static void keyState(SDL_Scancode scancode, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.scancode = scancode;
        PlatformApplication::Get()->dispatch(event);
    }

    TestSupport::FixedGlyphSource glyphs;
};

TEST_F(TextEdit, ClassesAreRegisteredUnderTheirParents) {
    const struct {
        const char* name;
        const char* parent;
    } classes[] = {
        {"SAbstractTextEdit", "SBorder"},
        {"STextEditBox", "SAbstractTextEdit"},
        {"STextEdit", "STextEditBox"},
        {"SRichTextEditBox", "SAbstractTextEdit"},
        {"SAbstractTextEdit_Style", "SBorder_Style"},
        {"STextEditBox_Style", "SAbstractTextEdit_Style"},
        {"STextEdit_Style", "STextEditBox_Style"},
        {"SRichTextEditBox_Style", "SAbstractTextEdit_Style"},
    };
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name);
        SClass* record = SClassFactory::GetClass(c.name);
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->getParent(), nullptr);
        EXPECT_STREQ(record->getParent()->getName(), c.parent);
        SDynamicObject* object = record->newInstance();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->getClass(), record);
        EXPECT_TRUE(record->release(object));
    }
}

TEST_F(TextEdit, StyleDefaultsGiveABareBoxAndAFramedEdit) {
    STextEditBox_Style box;
    EXPECT_EQ(box.getBorder(), SRectF(0.0f));
    EXPECT_FALSE(box.getAutoWarp()) << "a text edit box does not wrap";
    EXPECT_FALSE(box.getReadOnly());
    EXPECT_FALSE(box.getMultiLine());
    EXPECT_TRUE(box.getAllowMenu());
    EXPECT_EQ(box.getCursor(), EWidgetCursor::TextEdit);
    EXPECT_EQ(box.getClip(), EClipType::ClipToBounds);
    EXPECT_EQ(box.getFontSize(), SFontCollection::GetDefautFontSize());
    EXPECT_EQ(box.getColor(), GuiTest::Chart().m_Text);
    EXPECT_EQ(box.getHintTextColor(), GuiTest::Chart().m_TextEditHintText);
    EXPECT_EQ(box.getCaretColor(), GuiTest::Chart().m_TextEditCaret);
    EXPECT_EQ(box.getSelectedColor(), GuiTest::Chart().m_TextEditSelected);
    EXPECT_EQ(box.getTextHAlign(), ETextHAlign::Left);
    EXPECT_EQ(box.getTextVAlign(), ETextVAlign::Top);
    // Defaults are recorded without the mark, so style sheets may override them.
    for (const char* field : {"m_Border", "m_Cursor", "m_Clip", "m_AutoWarp"}) {
        EXPECT_FALSE(box.isPropertyModified(field, false).modified) << field;
    }

    SRichTextEditBox_Style rich;
    EXPECT_TRUE(rich.getAutoWarp()) << "the rich box wraps";
    EXPECT_FALSE(rich.getReadOnly());

    STextEdit_Style edit;
    EXPECT_EQ(edit.getBorder(), SRectF(1.0f));
    EXPECT_EQ(edit.getBorderRadius(), SRectCornerF(2.0f));
    EXPECT_EQ(edit.getPadding(), SRectF(4.0f, 2.0f, 4.0f, 2.0f));
    EXPECT_EQ(edit.getPaddingSize(), EPaddingSize::NoBorder);
    EXPECT_EQ(edit.getBorderColor(), GuiTest::Chart().m_TextEditBorder);
    EXPECT_EQ(edit.getBackgroundColor(), GuiTest::Chart().m_TextEditBackground);
    EXPECT_FALSE(edit.getAutoWarp());

    // The framed edit's "active" state eases the border to the active colour.
    STextEdit::ConstructArgs args = STextEdit::MakeConstructArgs();
    EXPECT_TRUE(args.focusable);
    auto* active = dynamic_cast<STextEdit_Style*>(args.getState(U8String("active")));
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->getBorderColor(), GuiTest::Chart().m_TextEditActiveBorder);
    ASSERT_EQ(active->getTransitionList().size(), 1);
    EXPECT_EQ(active->getTransitionList().m_propertys[0].m_property, U8String("border-color"));
    EXPECT_FLOAT_EQ(active->getTransitionList().m_propertys[0].m_duration, 0.4f);
    EXPECT_EQ(active->getTransitionList().m_propertys[0].m_timing_function, EEasingFunction::EaseOutCubic);
    EXPECT_TRUE(STextEditBox::MakeConstructArgs().focusable);
    EXPECT_TRUE(SRichTextEditBox::MakeConstructArgs().focusable);
}

TEST_F(TextEdit, TheBlockFollowsTheStyleAndTheArguments) {
    Box* made = edit(SVec2(100, 20), [](STextEditBox::ConstructArgs& args) {
        args.m_text = U8String("abc");
        args.m_hint_text = U8String("hint");
        args.m_mask_char = u'*';
        auto* style = static_cast<STextEditBox_Style*>(args.style.get());
        style->FontSize(20, true).Color(SColorF(1.0f, 0.0f, 0.0f, 1.0f), true).ReadOnly(true, true);
        style->Padding(SRectF(3.0f, 1.0f, 2.0f, 4.0f), true);
    });
    EXPECT_EQ(made->getText(), U8String("abc"));
    EXPECT_EQ(made->getHintText(), U8String("hint"));
    STextEditBlock* block = made->getEditBlock();
    EXPECT_EQ(block->getMaskChar(), u'*');
    EXPECT_TRUE(block->getReadOnly());
    EXPECT_FALSE(block->isAutoWarp());
    EXPECT_EQ(block->getMinimumFontSize(), 20);
    const auto* span = static_cast<const STextBlock::Span*>(block->getParagraph(0)->getNode(0));
    EXPECT_EQ(span->getSize(), 20);
    EXPECT_EQ(span->getColor(), SColor(255, 0, 0, 255));
    // The block's box is the arranged size less the padding; the desired size its bound plus the padding.
    EXPECT_EQ(block->getSize(), SSize(95, 15));
    EXPECT_EQ(made->getDesiredSize(), SVec2(static_cast<float>(block->getBound().width) + 5.0f,
                                            static_cast<float>(block->getBound().height) + 5.0f));
    EXPECT_EQ(made->getOffset(), SVec2(3.0f, 1.0f));
}

} // namespace
