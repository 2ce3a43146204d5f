#include "orvapp/richtext/STextEditBlock.h"
#include "orvapp/richtext/STextLayouter.h"
#include "tests/orvapp/RichTextEditTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using Orv::SKey;
using Orv::STextEditBlock;
using Orv::SVec2;
using RichTextEditTesting::EditBlock;
using RichTextEditTesting::Held;
using RichTextEditTesting::Keyboard;
using Range = std::pair<uint32_t, uint32_t>;

// ---- hit test and caret ----

TEST(RichTextEdit, HitTestFindsTheCharacterWhoseMiddleIsRightOfThePointer) {
    struct Case {
        const char* what;
        const char* notation;
        SVec2 position; // widget units
        uint32_t hit;
        bool wrap = false;
        float dpi = 1.0f;
    };
    // "abc|de": a0 b1 c2 break3 on the line 0..11, d4 e5 end6 on the line 11..22; Latin glyphs 6 wide.
    const Case cases[] = {
        {"left half of a", "abc|de", {2.9f, 5.0f}, 0},
        {"right half of a", "abc|de", {3.5f, 5.0f}, 1},
        {"right of the first line: before its break", "abc|de", {100.0f, 5.0f}, 3},
        {"above the first line", "abc|de", {-50.0f, -50.0f}, 0},
        {"second line", "abc|de", {7.0f, 15.0f}, 5},
        {"below the last line: its end", "abc|de", {100.0f, 500.0f}, 6},
        {"right of a line ending in a line feed", "ab\ncd", {100.0f, 5.0f}, 2},
        {"right of a wrapped line: the next line's start", "abcd", {100.0f, 5.0f}, 2, true},
        {"left half of a tab's room (6 to 48)", "a\tb", {20.0f, 5.0f}, 1},
        {"right half of a tab's room", "a\tb", {30.0f, 5.0f}, 2},
        {"pixel scale 2: glyphs 12 pixels wide", "abc", {3.5f, 5.0f}, 1, false, 2.0f},
        {"pixel scale 2, left half", "abc", {2.9f, 5.0f}, 0, false, 2.0f},
    };
    for (const Case& c : cases) {
        EditBlock block(c.notation);
        block.setDpi(c.dpi);
        block.setAutoWarp(c.wrap);
        block.setSize(Orv::SSize(12, 100));
        block.relayout();
        EXPECT_EQ(block.hitTest(c.position), c.hit) << c.what;
    }
    EditBlock empty;
    EXPECT_EQ(empty.hitTest(SVec2(5.0f, 5.0f)), 0u); // never laid out
}

TEST(RichTextEdit, ATabInACentredLineIsHitByItsWholeRoom) {
    // "a\tb" is 54 wide; centred in 200 it moves by 73: the tab takes 79 to 121, b starts at 121.
    EditBlock block("a\tb");
    block.getParagraph(0)->setAlign(Orv::ETextAlign::Center);
    block.setSize(Orv::SSize(200, 100));
    block.relayout();
    EXPECT_EQ(block.hitTest(SVec2(95.0f, 5.0f)), 1u);
    EXPECT_EQ(block.hitTest(SVec2(105.0f, 5.0f)), 2u);
}

TEST(RichTextEdit, CaretStandsBeforeItsCharacterForTheHeightOfItsLine) {
    struct Case {
        uint32_t caret;
        float x, top, bottom;
    };
    // "ab|cd": a0 b1 break2 | c3 d4 end5, lines 11 tall.
    const Case cases[] = {
        {0, 0.0f, 0.0f, 11.0f},   {2, 12.0f, 0.0f, 11.0f},   {4, 6.0f, 11.0f, 22.0f},
        {5, 12.0f, 11.0f, 22.0f}, {99, 12.0f, 11.0f, 22.0f}, // past the end: the end entry plus its (empty) advance
    };
    EditBlock block("ab|cd");
    for (const Case& c : cases) {
        block.setCaretPosition(c.caret);
        const STextEditBlock::Caret caret = block.getCaretPaintInfo();
        EXPECT_FLOAT_EQ(caret.m_top.x, c.x) << c.caret;
        EXPECT_FLOAT_EQ(caret.m_bottom.x, c.x) << c.caret;
        EXPECT_FLOAT_EQ(caret.m_top.y, c.top) << c.caret;
        EXPECT_FLOAT_EQ(caret.m_bottom.y, c.bottom) << c.caret;
    }
    EditBlock empty;
    const STextEditBlock::Caret none = empty.getCaretPaintInfo();
    EXPECT_FLOAT_EQ(none.m_top.x, 0.0f);
    EXPECT_FLOAT_EQ(none.m_bottom.y, 0.0f);
}

TEST(RichTextEdit, CaretBeforeAnImageStandsAtTheImage) {
    Orv::SImage picture;
    picture.resize(10, 20);
    EditBlock block("ab/#", &picture);
    block.setCaretPosition(2);
    const STextEditBlock::Caret caret = block.getCaretPaintInfo();
    EXPECT_FLOAT_EQ(caret.m_top.x, 13.0f); // pen 12 + bearing 1
    EXPECT_FLOAT_EQ(caret.m_bottom.y, 22.0f);
}

// ---- pointer ----

TEST(RichTextEdit, ASecondPressSoonAndCloseSelectsTheWordAroundTheCaret) {
    struct Case {
        const char* what;
        const char* notation;
        SVec2 press;
        float delay;  // seconds ticked between the presses
        float offset; // how far the second press is from the first, on both axes
        Range selection;
        uint32_t caret;
    };
    const Case cases[] = {
        {"word after a comma", "foo,bar", {30.0f, 5.0f}, 0.1f, 0.5f, {4, 7}, 7},
        {"word before a space", "a b", {1.0f, 5.0f}, 0.1f, 0.5f, {0, 1}, 1},
        {"full-width comma separates", "甲，乙", {25.0f, 5.0f}, 0.1f, 0.5f, {2, 3}, 3},
        {"across a paragraph break", "x ab|cd ef", {16.0f, 5.0f}, 0.1f, 0.5f, {2, 7}, 7},
        {"too late: a new press", "foo,bar", {30.0f, 5.0f}, 0.3f, 0.5f, {5, 5}, 5},
        {"too far: a new press", "foo,bar", {30.0f, 5.0f}, 0.1f, 2.0f, {5, 5}, 5},
    };
    for (const Case& c : cases) {
        EditBlock block(c.notation);
        block.mouseDown(c.press);
        block.mouseUp();
        block.tick(c.delay);
        block.mouseDown(SVec2(c.press.x + c.offset, c.press.y + c.offset));
        EXPECT_EQ(block.selection(), c.selection) << c.what;
        EXPECT_EQ(block.getCaretPosition(), c.caret) << c.what;
        // The first press set the anchor; a word selection leaves it.
        const uint32_t firstHit = block.hitTest(c.press);
        if (c.delay < 0.2f && c.offset <= 1.0f) {
            EXPECT_EQ(block.anchor(), firstHit) << c.what;
        }
    }
}

TEST(RichTextEdit, APressPlacesCaretAndAnchorAndADragExtendsFromTheAnchor) {
    EditBlock block("abc|de");
    block.mouseDown(SVec2(7.0f, 5.0f)); // before b
    EXPECT_EQ(block.getCaretPosition(), 1u);
    EXPECT_EQ(block.anchor(), 1u);
    EXPECT_EQ(block.selection(), Range(1, 1));
    EXPECT_TRUE(block.pressed());
    EXPECT_EQ(block.invalidations, 1);

    block.resetCounts();
    block.mouseMove(SVec2(7.0f, 15.0f));     // before e, on the second line
    EXPECT_EQ(block.getCaretPosition(), 1u); // a move only records the pointer
    block.tick(0.016f);
    EXPECT_EQ(block.getCaretPosition(), 5u);
    EXPECT_EQ(block.selection(), Range(1, 5));
    EXPECT_EQ(block.caretChanges, 1);
    EXPECT_EQ(block.invalidations, 1);
    EXPECT_EQ(block.getLayouter()->m_selection_rects.size(), 2); // laid out with the new selection

    block.mouseUp();
    block.resetCounts();
    block.mouseMove(SVec2(0.0f, 0.0f));
    block.tick(0.016f);
    EXPECT_EQ(block.selection(), Range(1, 5));
    EXPECT_EQ(block.caretChanges, 0);
}

TEST(RichTextEdit, TheLinkUnderThePointerIsReportedAndRepaintedOnChange) {
    EditBlock block("ab/link/cd");
    block.span(0, 1)->setHRef("https://example.org");
    block.relayout();
    block.mouseMove(SVec2(15.0f, 5.0f));
    EXPECT_EQ(block.getHitSapn(), block.span(0, 1));
    EXPECT_EQ(block.invalidations, 1);
    block.mouseMove(SVec2(20.0f, 6.0f));
    EXPECT_EQ(block.invalidations, 1); // same link: no repaint
    block.mouseMove(SVec2(40.0f, 6.0f));
    EXPECT_EQ(block.getHitSapn(), nullptr);
    EXPECT_EQ(block.invalidations, 2);

    block.setDpi(2.0f);
    block.relayout();
    block.mouseMove(SVec2(15.0f, 5.0f)); // 30 pixels: the link runs from 24 to 72 at scale 2
    EXPECT_EQ(block.getHitSapn(), block.span(0, 1));

    // New content destroys the span: the block forgets it.
    block.deserialize("<document><p><span>x</span></p></document>");
    EXPECT_EQ(block.getHitSapn(), nullptr);
    block.clear();
    block.build("ab/link", nullptr);
    block.span(0, 1)->setHRef("https://example.org");
    block.relayout();
    block.mouseMove(SVec2(15.0f, 5.0f));
    ASSERT_NE(block.getHitSapn(), nullptr);
    block.clear();
    EXPECT_EQ(block.getHitSapn(), nullptr);
}

// ---- typed characters ----

TEST(RichTextEdit, TypedCharactersFollowTheBlocksRules) {
    struct Case {
        const char* what;
        std::u16string typed;
        const char* after;
        uint32_t caret;
        int notifications; // caret callbacks
        bool readOnly = false;
        bool multiLine = true;
        bool digitsOnlyRefused = false;
        Range selection = {1, 1};
    };
    // "ab" with the caret (and anchor) at 1.
    const Case cases[] = {
        {"a letter", u"X", "aXb", 2, 1},
        {"read-only refuses", u"X", "ab", 1, 0, true},
        {"carriage return becomes a line feed", u"\r", "a\nb", 2, 1},
        {"carriage return in a single-line block", u"\r", "ab", 1, 0, false, false},
        {"line feed in a single-line block", u"\n", "ab", 1, 0, false, false},
        {"tab", u"\t", "a\tb", 2, 1},
        {"other control characters insert nothing", u"\x07", "ab", 1, 1},
        {"filtered", u"5", "ab", 1, 0, false, true, true},
        {"passes the filter", u"X", "aXb", 2, 1, false, true, true},
        {"replaces the selection", u"X", "X", 1, 1, false, true, false, {0, 2}},
        {"a surrogate pair is one character", u"\U0001F600",
         "a\xF0\x9F\x98\x80"
         "b",
         2, 1},
        {"a lone second half is dropped", std::u16string(1, char16_t(0xDE00)), "ab", 1, 0},
    };
    for (const Case& c : cases) {
        EditBlock block("ab");
        block.place(1, 1);
        block.select(c.selection.first, c.selection.second);
        block.setReadOnly(c.readOnly);
        block.setMultiLine(c.multiLine);
        if (c.digitsOnlyRefused) {
            block.setFilter([](char16_t ch) { return ch < u'0' || ch > u'9'; });
        }
        for (const char16_t unit : c.typed) {
            block.keyChar(unit);
        }
        EXPECT_EQ(block.describe(), c.after) << c.what;
        EXPECT_EQ(block.getCaretPosition(), c.caret) << c.what;
        EXPECT_EQ(block.caretChanges, c.notifications) << c.what;
        EXPECT_EQ(block.invalidations, c.notifications) << c.what;
        EXPECT_EQ(block.anchor(), 1u) << c.what; // typing never moves the anchor
        if (c.notifications > 0 && std::string(c.after) != "ab") {
            EXPECT_EQ(block.selection(), Range(c.caret, c.caret)) << c.what;
        }
    }
}

TEST(RichTextEdit, TypingIntoAnEmptyBlockStartsTheText) {
    EditBlock block;
    block.setCaretPosition(0);
    block.keyChar(u'x');
    block.keyChar(u'y');
    EXPECT_EQ(block.describe(), "xy");
    EXPECT_EQ(block.getCaretPosition(), 2u);
    EXPECT_EQ(block.count(), 3u);
}

// ---- keys with modifiers: the left Control and Shift keys from the application's key-state table ----

class RichTextEditKeys : public testing::Test {
protected:
    Keyboard keyboard;
};

TEST_F(RichTextEditKeys, OnlyTheLeftControlKeyStopsTyping) {
    EditBlock block("ab");
    block.place(1, 1);
    {
        Held control(keyboard, SDL_SCANCODE_LCTRL);
        block.keyChar(u'X');
    }
    EXPECT_EQ(block.describe(), "ab");
    EXPECT_EQ(block.invalidations, 0);
    {
        Held control(keyboard, SDL_SCANCODE_RCTRL);
        block.keyChar(u'X');
    }
    EXPECT_EQ(block.describe(), "aXb");
}

TEST_F(RichTextEditKeys, ArrowKeysMoveTheCaretAndShiftExtendsFromTheAnchor) {
    struct Case {
        const char* what;
        const char* notation;
        SKey key;
        bool shift;
        uint32_t anchor, caret; // before; the selection runs between them
        uint32_t newCaret, newAnchor;
        Range selection;
        int notifications; // caret callbacks and repaints, each
    };
    // "abc|de": a0 b1 c2 break3 (line 0) d4 e5 end6 (line 1); the last position is 6.
    const Case cases[] = {
        {"left", "abc|de", SKey::Left, false, 2, 2, 1, 1, {1, 1}, 1},
        {"left collapses a selection at its begin", "abc|de", SKey::Left, false, 3, 1, 1, 1, {1, 1}, 1},
        {"left at 0 stays but notifies", "abc|de", SKey::Left, false, 0, 0, 0, 0, {0, 0}, 1},
        {"right", "abc|de", SKey::Right, false, 2, 2, 3, 3, {3, 3}, 1},
        {"right collapses a selection at its end", "abc|de", SKey::Right, false, 1, 3, 3, 3, {3, 3}, 1},
        {"right at the end stays", "abc|de", SKey::Right, false, 6, 6, 6, 6, {6, 6}, 1},
        {"shift left", "abc|de", SKey::Left, true, 3, 3, 2, 3, {2, 3}, 1},
        {"shift right past the anchor", "abc|de", SKey::Right, true, 3, 2, 3, 3, {3, 3}, 1},
        {"shift right at the end stays but notifies", "abc|de", SKey::Right, true, 6, 6, 6, 6, {6, 6}, 1},
        {"up keeps the column", "abc|de", SKey::Up, false, 5, 5, 1, 1, {1, 1}, 1},
        {"up on the first line does nothing", "abc|de", SKey::Up, false, 1, 1, 1, 1, {1, 1}, 0},
        {"down", "abc|de", SKey::Down, false, 1, 1, 5, 5, {1 + 4, 1 + 4}, 1},
        {"down from the break to the line's end", "abc|de", SKey::Down, false, 3, 3, 6, 6, {6, 6}, 1},
        {"down on the last line does nothing", "abc|de", SKey::Down, false, 5, 5, 5, 5, {5, 5}, 0},
        {"shift down extends", "abc|de", SKey::Down, true, 1, 1, 5, 1, {1, 5}, 1},
        {"down from column 10 onto a shorter line", "abcdefghijkl|abc", SKey::Down, false, 10, 10, 16, 16, {16, 16}, 1},
        {"X without control does nothing", "abc|de", SKey::X, false, 2, 2, 2, 2, {2, 2}, 0},
        {"other keys do nothing", "abc|de", SKey::F5, false, 2, 2, 2, 2, {2, 2}, 0},
    };
    for (const Case& c : cases) {
        EditBlock block(c.notation);
        block.place(c.anchor, c.caret);
        if (c.shift) {
            Held shift(keyboard, SDL_SCANCODE_LSHIFT);
            block.keyDown(c.key);
        } else {
            block.keyDown(c.key);
        }
        EXPECT_EQ(block.getCaretPosition(), c.newCaret) << c.what;
        EXPECT_EQ(block.anchor(), c.newAnchor) << c.what;
        EXPECT_EQ(block.selection(), c.selection) << c.what;
        EXPECT_EQ(block.caretChanges, c.notifications) << c.what;
        EXPECT_EQ(block.invalidations, c.notifications) << c.what;
    }
}

TEST_F(RichTextEditKeys, TheRightShiftKeyDoesNotExtend) {
    EditBlock block("abc");
    block.place(1, 1);
    {
        Held shift(keyboard, SDL_SCANCODE_RSHIFT);
        block.keyDown(SKey::Right);
    }
    EXPECT_EQ(block.selection(), Range(2, 2));
    EXPECT_EQ(block.anchor(), 2u);
}

TEST_F(RichTextEditKeys, ShiftPressExtendsFromTheAnchorAndTypingLeavesTheAnchor) {
    EditBlock block("abc|de");
    block.mouseDown(SVec2(0.0f, 0.0f));
    block.mouseUp();
    block.keyChar(u'x');
    block.keyChar(u'y');
    EXPECT_EQ(block.describe(), "xyabc|de");
    {
        Held shift(keyboard, SDL_SCANCODE_LSHIFT);
        block.keyDown(SKey::Left);
    }
    EXPECT_EQ(block.selection(), Range(0, 1));

    block.tick(1.0f); // no double click
    {
        Held shift(keyboard, SDL_SCANCODE_LSHIFT);
        block.mouseDown(SVec2(7.0f, 15.0f)); // before e on the second line: 7
    }
    block.mouseUp();
    EXPECT_EQ(block.getCaretPosition(), 7u);
    EXPECT_EQ(block.selection(), Range(0, 7));
    EXPECT_EQ(block.anchor(), 0u);
}

TEST_F(RichTextEditKeys, BackspaceAndDeleteRemoveTheSelectionOrOneCharacter) {
    struct Case {
        const char* what;
        SKey key;
        uint32_t anchor, caret;
        const char* after;
        uint32_t newCaret;
        int notifications;
        bool readOnly = false;
    };
    // "abc|de": a0 b1 c2 break3 d4 e5 end6.
    const Case cases[] = {
        {"backspace removes the selection", SKey::Backspace, 1, 3, "a|de", 1, 1},
        {"delete removes the selection", SKey::Delete, 3, 1, "a|de", 1, 1},
        {"backspace at a paragraph's start joins it to the one before", SKey::Backspace, 4, 4, "abc/de", 3, 1},
        {"delete before the break joins too", SKey::Delete, 3, 3, "abc/de", 3, 1},
        {"delete", SKey::Delete, 0, 0, "bc|de", 0, 1},
        {"delete at the end removes nothing but notifies", SKey::Delete, 6, 6, "abc|de", 6, 1},
        {"backspace at 0 removes nothing but notifies", SKey::Backspace, 0, 0, "abc|de", 0, 1},
        {"read-only: nothing, not even a notification", SKey::Backspace, 2, 2, "abc|de", 2, 0, true},
    };
    for (const Case& c : cases) {
        EditBlock block("abc|de");
        block.place(c.anchor, c.caret);
        block.setReadOnly(c.readOnly);
        block.keyDown(c.key);
        EXPECT_EQ(block.describe(), c.after) << c.what;
        EXPECT_EQ(block.getCaretPosition(), c.newCaret) << c.what;
        EXPECT_EQ(block.caretChanges, c.notifications) << c.what;
        EXPECT_EQ(block.invalidations, c.notifications) << c.what;
        if (!c.readOnly) {
            EXPECT_EQ(block.selection(), Range(c.newCaret, c.newCaret)) << c.what;
        }
        EXPECT_EQ(block.anchor(), c.anchor) << c.what; // deleting never moves the anchor
    }
}

TEST_F(RichTextEditKeys, KeysAreIgnoredWhileThePointerIsDown) {
    EditBlock block("abc");
    block.mouseDown(SVec2(0.0f, 0.0f));
    block.keyDown(SKey::Right);
    block.keyDown(SKey::Delete);
    EXPECT_EQ(block.getCaretPosition(), 0u);
    EXPECT_EQ(block.describe(), "abc");
}

// What the installed clipboard operations were asked to do.
std::string& ClipboardCalls() {
    static std::string calls;
    return calls;
}

TEST_F(RichTextEditKeys, ControlLettersReachTheClipboardAndSelectAll) {
    const STextEditBlock::ClipboardOperations saved = STextEditBlock::GetClipboardOperations();
    STextEditBlock::ClipboardOperations recording;
    recording.copy = [](STextEditBlock&) { ClipboardCalls() += 'C'; };
    recording.cut = [](STextEditBlock&) { ClipboardCalls() += 'X'; };
    recording.paste = [](STextEditBlock&) { ClipboardCalls() += 'V'; };
    STextEditBlock::SetClipboardOperations(recording);
    ClipboardCalls().clear();

    EditBlock block("abc|de");
    block.place(1, 1);
    for (const SKey key : {SKey::C, SKey::X, SKey::V}) {
        block.keyDown(key); // without Control: nothing
    }
    EXPECT_EQ(ClipboardCalls(), "");
    {
        Held control(keyboard, SDL_SCANCODE_LCTRL);
        for (const SKey key : {SKey::C, SKey::X, SKey::V}) {
            block.keyDown(key);
        }
        block.keyDown(SKey::A);
    }
    EXPECT_EQ(ClipboardCalls(), "CXV");
    EXPECT_EQ(block.selection(), Range(0, 6));
    EXPECT_EQ(block.getCaretPosition(), 6u);
    EXPECT_EQ(block.anchor(), 1u);

    STextEditBlock::SetClipboardOperations(saved);
}

TEST(RichTextEdit, WithoutClipboardOperationsCopyCutAndPasteDoNothing) {
    const STextEditBlock::ClipboardOperations saved = STextEditBlock::GetClipboardOperations();
    STextEditBlock::SetClipboardOperations({});
    EditBlock block("abc");
    block.select(0, 2);
    block.copy();
    block.cut();
    block.paste();
    EXPECT_EQ(block.describe(), "abc");
    EXPECT_EQ(block.selection(), Range(0, 2));
    STextEditBlock::SetClipboardOperations(saved);
}

// ---- selection commands ----

TEST(RichTextEdit, SelectAllAndUnselectAll) {
    EditBlock block("abc|de");
    block.place(2, 2);
    block.selectAll();
    EXPECT_EQ(block.selection(), Range(0, 6));
    EXPECT_EQ(block.getCaretPosition(), 6u);
    EXPECT_EQ(block.anchor(), 2u);
    EXPECT_EQ(block.invalidations, 1);
    EXPECT_EQ(block.getLayouter()->m_selection_rects.size(), 2);

    block.setCaretPosition(99);
    block.unselectAll();
    EXPECT_EQ(block.getCaretPosition(), 6u);
    EXPECT_EQ(block.selection(), Range(6, 6));
    EXPECT_EQ(block.getLayouter()->m_selection_rects.size(), 0);
    EXPECT_EQ(block.invalidations, 2);
}

} // namespace
