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
#include "orvgui/xml/SWidgetBuilder.h"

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
    // The window's update pass as a frame runs it: layout, then every widget's layout-updated step.
    void update() { SGuiContextProbe::updateWindow(window().context()); }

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
    ASSERT_NO_FATAL_FAILURE(ControlsTest::ExpectRegisteredUnderParents({
        {"SAbstractTextEdit", "SBorder"},
        {"STextEditBox", "SAbstractTextEdit"},
        {"STextEdit", "STextEditBox"},
        {"SRichTextEditBox", "SAbstractTextEdit"},
        {"SAbstractTextEdit_Style", "SBorder_Style"},
        {"STextEditBox_Style", "SAbstractTextEdit_Style"},
        {"STextEdit_Style", "STextEditBox_Style"},
        {"SRichTextEditBox_Style", "SAbstractTextEdit_Style"},
    }));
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

TEST_F(TextEdit, TypedTextGoesInAndEnterConfirmsItOnceWithoutALineBreak) {
    std::vector<std::string> confirmed;
    Box* made = edit(SVec2(200, 20), [&](STextEditBox::ConstructArgs& args) {
        args.m_text_confirmed = [&](const U8String& text) { confirmed.push_back(text.data()); };
    });
    made->focus(true);
    made->type(u"ab中\U0001F600");
    EXPECT_EQ(made->getText(), U8String("ab中\U0001F600")) << "a surrogate pair arrives as two units";
    EXPECT_EQ(made->getCaretPosition(), 4u);
    EXPECT_TRUE(confirmed.empty());

    // The Enter key, then the carriage return that the same key types.
    made->key(SKey::Enter);
    made->type(u"\r");
    EXPECT_EQ(confirmed, std::vector<std::string>{"ab中\U0001F600"});
    EXPECT_EQ(made->getText(), U8String("ab中\U0001F600")) << "a single-line box takes no line break";

    made->setText(U8String("set"));
    EXPECT_EQ(confirmed.size(), 1u) << "setText never reports";
    EXPECT_EQ(made->getText(), U8String("set"));

    // The focus leaving the control reports the text again.
    application().setFocus(nullptr, false);
    EXPECT_EQ(confirmed, (std::vector<std::string>{"ab中\U0001F600", "set"}));
}

TEST_F(TextEdit, AMultiLineBoxTakesTheLineBreakAndStillConfirms) {
    int confirmations = 0;
    Box* made = edit(SVec2(200, 40), [&](STextEditBox::ConstructArgs& args) {
        args.m_text = U8String("one");
        args.m_text_confirmed = [&](const U8String&) { ++confirmations; };
        static_cast<STextEditBox_Style*>(args.style.get())->MultiLine(true, true);
    });
    made->focus(true);
    made->setCaretPosition(3);
    made->key(SKey::Enter);
    made->type(u"\rtwo");
    EXPECT_EQ(made->getText(), U8String("one\ntwo"));
    EXPECT_EQ(confirmations, 1);
}

TEST_F(TextEdit, TheFilterAndTheSingleLineRuleHoldForTypedAndPastedText) {
    struct Case {
        const char* what;
        bool multiLine;
        bool digitsOnly;
        std::u16string typed;
        const char* pasted;
        const char* text;
    };
    const Case cases[] = {
        {"no filter lets every character in", false, false, u"a1", "b\r\n2\n", "a1b2"},
        {"a filter stops only the characters it rejects", false, true, u"a1b2", "3x\n4", "1234"},
        {"a multi-line box keeps pasted line feeds, never carriage returns", true, false, u"", "x\r\ny", "x\ny"},
        {"tabs pass, other control characters do not", false, false, u"\t\x01", "", "\t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Box* made = edit(SVec2(200, 40), [&](STextEditBox::ConstructArgs& args) {
            static_cast<STextEditBox_Style*>(args.style.get())->MultiLine(c.multiLine, true);
        });
        if (c.digitsOnly) {
            made->setFilter([](char16_t unit) { return unit >= u'0' && unit <= u'9'; });
        }
        made->type(c.typed);
        if (*c.pasted != '\0') {
            // Rich data on the clipboard too: a text edit box pastes only the plain text.
            ASSERT_TRUE(STextClipboard::WriteClipboard(
                U8String(c.pasted), U8String("<document><p><span weight=\"bold\">RICH</span></p></document>")));
            made->getEditBlock()->paste();
        }
        EXPECT_EQ(made->getText(), U8String(c.text));
    }
}

TEST_F(TextEdit, TheHintShowsInItsColourWhileTheTextIsEmpty) {
    Box* made = edit(SVec2(100, 20), [](STextEditBox::ConstructArgs& args) {
        args.m_hint_text = U8String("search");
        static_cast<STextEditBox_Style*>(args.style.get())->HintTextColor(SColorF(0.0f, 1.0f, 0.0f, 1.0f), true);
    });
    const auto blocks = [&]() {
        RecordingGraphics graphics;
        made->onPaint(&graphics);
        std::vector<ControlsTest::Drawn> drawn;
        for (const ControlsTest::Drawn& d : graphics.drawn) {
            if (d.op == "drawTextBlock") {
                drawn.push_back(d);
            }
        }
        return drawn;
    };
    std::vector<ControlsTest::Drawn> drawn = blocks();
    ASSERT_EQ(drawn.size(), 2u) << "the text, then the hint";
    EXPECT_EQ(drawn[0].block, made->getEditBlock());
    EXPECT_NE(drawn[1].block, made->getEditBlock());
    EXPECT_EQ(drawn[1].position, drawn[0].position);

    made->focus(true);
    EXPECT_EQ(blocks().size(), 2u) << "the hint shows behind the caret too";
    made->type(u"x");
    EXPECT_EQ(blocks().size(), 1u) << "one character hides it";
    made->key(SKey::Backspace);
    EXPECT_EQ(made->getText(), U8String(""));
    EXPECT_EQ(blocks().size(), 2u) << "deleting it shows the hint again";
}

TEST_F(TextEdit, AMaskCharacterHidesTheTextAndDisablesCopyAndCut) {
    Box* made = edit(SVec2(100, 20), [](STextEditBox::ConstructArgs& args) { args.m_text = U8String("secret"); });
    const uint32_t plainWidth = static_cast<uint32_t>(made->getEditBlock()->getBound().width);
    made->setMaskChar(u'中');
    // Six wide mask characters in place of six narrow letters; the text itself stays.
    EXPECT_EQ(static_cast<uint32_t>(made->getEditBlock()->getBound().width), plainWidth * 2);
    EXPECT_EQ(made->getText(), U8String("secret"));

    const auto flags = [&](Box* box) {
        box->onMouseUp(Pointer(box, SVec2(2, 2), EMouseButton::Right));
        SMenu& menu = box->getContextMenu();
        std::string out;
        for (const char* id : {"copy", "cut", "paste", "select-all"}) {
            out += menu.getElementById(U8String(id))->m_Disable ? '-' : '+';
        }
        return out;
    };
    EXPECT_EQ(flags(made), "--++") << "copy and cut disabled";
    made->setMaskChar(0);
    EXPECT_EQ(flags(made), "++++");
    made->getStyle()->setReadOnly(true);
    relayout(made);
    EXPECT_EQ(flags(made), "+--+") << "cut and paste disabled in a read-only box";
}

TEST_F(TextEdit, TheContextMenuHoldsCopyCutPasteAndSelectAll) {
    Box* made = box("text");
    const SArray<SMenuElement>& items = made->getContextMenu().m_Children;
    ASSERT_EQ(items.size(), 5);
    const struct {
        const char* name;
        const char* id;
        const char* description;
    } expected[] = {{"复制", "copy", "Ctrl+C"},
                    {"剪切", "cut", "Ctrl+X"},
                    {"粘贴", "paste", "Ctrl+V"},
                    {"", "", ""},
                    {"全选", "select-all", "Ctrl+A"}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const SMenuElement& item = items[static_cast<unsigned>(i)];
        EXPECT_EQ(item.m_Type, i == 3 ? EMenuElementType::DividingLine : EMenuElementType::Button);
        EXPECT_EQ(item.m_Name, U8String(expected[i].name));
        EXPECT_EQ(item.m_ID, U8String(expected[i].id));
        EXPECT_EQ(item.m_Description, U8String(expected[i].description));
    }
    // The entries act on the block.
    SMenuElement* all = made->getContextMenu().getElementById(U8String("select-all"));
    all->m_OnClick(all);
    EXPECT_EQ(made->getEditBlock()->getSelectedRange().m_begin, 0u);
    EXPECT_EQ(made->getEditBlock()->getSelectedRange().m_end, 4u);
    SMenuElement* cut = made->getContextMenu().getElementById(U8String("cut"));
    cut->m_OnClick(cut);
    EXPECT_EQ(made->getText(), U8String(""));
    SMenuElement* paste = made->getContextMenu().getElementById(U8String("paste"));
    paste->m_OnClick(paste);
    paste->m_OnClick(paste);
    EXPECT_EQ(made->getText(), U8String("texttext"));
}

TEST_F(TextEdit, TheCaretBlinksFourTimesAfterEachRestartThenStaysOn) {
    Box* made = box("abc");
    const auto caretLines = [&]() {
        RecordingGraphics graphics;
        made->onPaint(&graphics);
        int lines = 0;
        for (const ControlsTest::Drawn& d : graphics.drawn) {
            lines += d.op == "drawLine" ? 1 : 0;
        }
        return lines;
    };
    EXPECT_EQ(caretLines(), 0) << "no caret without the focus";
    made->focus(true);
    EXPECT_EQ(caretLines(), 1);

    // Phases of 0.7 s: hidden while the count of changes is odd, on for good after 8 changes (5.6 s).
    std::string phases;
    for (int frame = 0; frame < 100; ++frame) {
        made->onTick(0.1f);
        if (frame % 10 == 9) {
            phases += caretLines() == 1 ? '+' : '-';
        }
    }
    EXPECT_EQ(made->getCaretBlinkCount(), SAbstractTextEdit::CaretBlinkCount);
    EXPECT_EQ(phases.substr(phases.size() - 3), "+++") << phases;
    EXPECT_NE(phases.find('-'), std::string::npos) << phases;
    RecordingGraphics graphics;
    made->onPaint(&graphics);
    for (const ControlsTest::Drawn& d : graphics.drawn) {
        if (d.op == "drawLine") {
            EXPECT_EQ(d.color, SColorChart::DeRef(GuiTest::Chart().m_TextEditCaret));
            EXPECT_FLOAT_EQ(d.thickness, 1.0f);
            EXPECT_EQ(d.align, EStrokeAlign::Center);
        }
    }

    // Typing restarts it.
    made->type(u"d");
    EXPECT_EQ(made->getCaretBlinkCount(), 0);
    application().setFocus(nullptr, false);
    EXPECT_EQ(caretLines(), 0);
}

TEST_F(TextEdit, TheBlinkCountsEveryPhaseChangeAtItsPeriod) {
    Box* made = box("abc");
    made->focus(true);
    made->onTick(0.69f);
    EXPECT_EQ(made->getCaretBlinkCount(), 0);
    made->onTick(0.02f);
    EXPECT_EQ(made->getCaretBlinkCount(), 1) << "past 0.7 s";
    EXPECT_FALSE(made->isCaretShown());
    made->onTick(0.71f);
    EXPECT_EQ(made->getCaretBlinkCount(), 2);
    EXPECT_TRUE(made->isCaretShown());
    made->onFocus();
    EXPECT_EQ(made->getCaretBlinkCount(), 0) << "the focus restarts it";
}

TEST_F(TextEdit, WheelScrollingStaysWithinTheOverflow) {
    Box* made = edit(SVec2(60, 20), [](STextEditBox::ConstructArgs& args) {
        args.m_text = U8String("1\n2\n3\n4\n5\n6");
        static_cast<STextEditBox_Style*>(args.style.get())->MultiLine(true, true);
    });
    const float overflow = made->getDesiredSize().y - 20.0f;
    ASSERT_GT(overflow, 40.0f);
    SPointerEvent wheel = Pointer(made, SVec2(5, 5));
    wheel.m_wheel = SVec2(0.0f, -1.0f);
    made->onMouseWheel(wheel);
    EXPECT_EQ(made->getScrollPosition(), SVec2(0.0f, std::min(50.0f, overflow)));
    made->onMouseWheel(wheel);
    made->onMouseWheel(wheel);
    EXPECT_EQ(made->getScrollPosition(), SVec2(0.0f, overflow)) << "never past the end";
    EXPECT_EQ(made->getOffset(), SVec2(0.0f, -overflow));
    wheel.m_wheel = SVec2(0.0f, 5.0f);
    made->onMouseWheel(wheel);
    EXPECT_EQ(made->getScrollPosition(), SVec2(0.0f, 0.0f)) << "never before the start";

    Box* fits = box("short");
    wheel = Pointer(fits, SVec2(5, 5));
    wheel.m_wheel = SVec2(0.0f, -1.0f);
    fits->onMouseWheel(wheel);
    EXPECT_EQ(fits->getScrollPosition(), SVec2(0.0f, 0.0f)) << "content that fits stays put";
}

TEST_F(TextEdit, TypingPastTheRightEdgeKeepsTheCaretInView) {
    Box* made = edit(SVec2(60, 20), [](STextEditBox::ConstructArgs&) {});
    made->focus(true);
    made->type(u"abcdefghijklmnop"); // 16 letters of 6: 96 wide in 60
    update();
    const SVec2 scroll = made->getScrollPosition();
    EXPECT_FLOAT_EQ(scroll.x, 96.0f - 60.0f) << "the caret at the end sits on the right edge";
    EXPECT_FLOAT_EQ(scroll.y, 0.0f) << "a non-wrapping edit never scrolls vertically by the caret";
    made->setCaretPosition(1);
    made->key(SKey::Left);
    update();
    EXPECT_FLOAT_EQ(made->getScrollPosition().x, 0.0f) << "back at the start";
}

TEST_F(TextEdit, TextIsAlignedInsideTheArrangedBox) {
    const struct {
        ETextHAlign h;
        ETextVAlign v;
        SVec2 offset;
    } cases[] = {
        {ETextHAlign::Left, ETextVAlign::Top, SVec2(0, 0)},
        {ETextHAlign::Center, ETextVAlign::Center, SVec2(41, 14.5f)},
        {ETextHAlign::Right, ETextVAlign::Bottom, SVec2(82, 29)},
    };
    for (const auto& c : cases) {
        Box* made = edit(SVec2(100, 40), [&](STextEditBox::ConstructArgs& args) {
            args.m_text = U8String("abc");
            static_cast<STextEditBox_Style*>(args.style.get())->TextHAlign(c.h, true).TextVAlign(c.v, true);
        });
        EXPECT_EQ(made->getDesiredSize(), SVec2(18, 11));
        EXPECT_EQ(made->getOffset(), c.offset);
    }
}

TEST_F(TextEdit, AFramedEditSwitchesToItsActiveStateWhileFocused) {
    Edit* made = edit<Edit>(SVec2(100, 24), [](STextEdit::ConstructArgs& args) { args.m_text = U8String("x"); });
    EXPECT_EQ(made->getStyle()->getBorder(), SRectF(1.0f));
    EXPECT_EQ(made->getStyle()->getPadding(), SRectF(4.0f, 2.0f, 4.0f, 2.0f));
    EXPECT_EQ(made->getOffset(), SVec2(4.0f, 2.0f)) << "padding only: the border is inside it";
    made->focus(true);
    EXPECT_EQ(made->getCurrentState(), U8String("active"));
    application().setFocus(nullptr, false);
    EXPECT_EQ(made->getCurrentState(), U8String("normal"));
}

TEST_F(TextEdit, ARichBoxReadsAndWritesItsDocument) {
    Rich* made = edit<Rich>(SVec2(200, 60), [](SRichTextEditBox::ConstructArgs& args) {
        args.m_document = U8String("<doc><p><span weight=\"bold\">bold</span><span> plain</span></p></doc>");
    });
    const std::string document = made->getDocument().data();
    EXPECT_NE(document.find("<document>"), std::string::npos) << document;
    EXPECT_NE(document.find("<span weight=\"bold\">bold</span>"), std::string::npos) << document;
    EXPECT_TRUE(made->getEditBlock()->isAutoWarp());
    EXPECT_FALSE(made->getEditBlock()->getReadOnly());

    // The brush onto the selection.
    made->getEditBlock()->selectAll();
    made->getBrush().m_italic = 1;
    made->fillStyle(STextEditBlock::FillStyle::Italic);
    EXPECT_TRUE(made->hasStyle(STextEditBlock::FillStyle::Italic));
    EXPECT_NE(std::string(made->getDocument().data()).find("italic"), std::string::npos);

    // Rich clipboard data keeps its styles in a rich box.
    made->getEditBlock()->selectAll();
    ASSERT_TRUE(STextClipboard::WriteClipboard(
        U8String("RICH"), U8String("<document><p><span weight=\"bold\">RICH</span></p></document>")));
    made->getEditBlock()->paste();
    EXPECT_NE(std::string(made->getDocument().data()).find("<span weight=\"bold\">RICH</span>"), std::string::npos)
        << made->getDocument().data();
}

TEST_F(TextEdit, WidgetXmlGivesTheTextAndTheDocument) {
    SWidget* plain = SWidgetBuilder::Parse(
        U8String("<STextEdit id=\"name\" hint-text=\"你的名字\" read-only=\"true\">typed text</STextEdit>"), nullptr);
    ASSERT_NE(plain, nullptr);
    auto* edit = dynamic_cast<STextEdit*>(plain);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->getText(), U8String("typed text"));
    EXPECT_EQ(edit->getHintText(), U8String("你的名字"));
    EXPECT_EQ(edit->getIDName(), U8String("name"));
    plain->destroyAll(true);

    // The element itself is the document: its children are paragraphs, its attributes stay with the widget.
    SWidget* rich =
        SWidgetBuilder::Parse(U8String("<SRichTextEditBox id=\"notice\" class=\"page\">"
                                       "<p><span color=\"White\">first</span></p>"
                                       "<p align=\"center\"><span href=\"https://example.org\">link</span></p>"
                                       "</SRichTextEditBox>"),
                              nullptr);
    ASSERT_NE(rich, nullptr);
    auto* box = dynamic_cast<SRichTextEditBox*>(rich);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->getChildren().empty()) << "no child widgets are built from the paragraphs";
    EXPECT_EQ(box->getIDName(), U8String("notice"));
    ASSERT_EQ(box->getEditBlock()->getParagraphsRef().size(), 2);
    const std::string document = box->getDocument().data();
    EXPECT_NE(document.find("first"), std::string::npos) << document;
    EXPECT_NE(document.find("href=\"https://example.org\""), std::string::npos) << document;
    EXPECT_EQ(document.find("notice"), std::string::npos) << "the widget's attributes are not text: " << document;
    EXPECT_EQ(document.find("page"), std::string::npos) << document;
    rich->destroyAll(true);
}

TEST_F(TextEdit, DraggingASelectionPastAnEdgeScrollsTheText) {
    Box* made = box("abcdefghijklmnopqrstuvwxyz"); // 156 wide in 100
    made->focus(true);
    made->onMouseDown(Pointer(made, SVec2(2, 5)));
    made->onTick(0.016f);
    update();
    EXPECT_FLOAT_EQ(made->getScrollPosition().x, 0.0f) << "a press inside moves nothing";

    // The pointer leaves on the right while the press holds it: each tick extends the selection to the
    // letter under the pointer, and the view follows the caret there.
    SPointerEvent beyond = Pointer(made, SVec2(130, 5));
    made->onMouseMove(beyond);
    made->onTick(0.016f);
    update();
    const float scrolled = made->getScrollPosition().x;
    EXPECT_GT(scrolled, 20.0f);
    EXPECT_LE(scrolled, 56.0f);
    EXPECT_GT(made->getEditBlock()->getSelectedRange().m_end, 16u);
    made->onMouseUp(Pointer(made, SVec2(130, 5)));
}

} // namespace
