/*
 * Exercises the editing operations of STextEditBlock through the EditBlock helper, which builds a
 * block from a compact notation and prints it back with describe(). In the notation, as the cases
 * show, "/" separates nodes, "|" separates paragraphs and "#" is an image node. Positions count
 * one per character, one per paragraph break and one per image, plus a final end position. Most
 * tests are tables: each case builds a fresh block, applies one operation and compares the
 * described structure or span attributes with expected values. The last test mixes every operation
 * with key and mouse input, relays out after each step and checks with Consistent that every
 * pointer still names a live node.
 */
#include "orvapp/richtext/STextEditBlock.h"
#include "orvapp/richtext/STextLayouter.h"
#include "tests/orvapp/RichTextEditTestSupport.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using Orv::STextEditBlock;
using RichTextEditTesting::EditBlock;
using FillStyle = STextEditBlock::FillStyle;
using Span = Orv::STextBlock::Span;

// A 10 x 20 picture for '#' nodes.
struct EditPicture {
    // Every test declares the picture before its blocks, so it is destroyed only after every block
    // that shows it.
    EditPicture() { image.resize(10, 20); }
    Orv::SImage image;
};

// Records as "text:begin-end" for nodes and "^paragraph" for breaks, joined by commas.
std::string Records(const EditBlock& block, uint32_t begin, uint32_t end) {
    // Builds one comma-separated entry per range record. For "ab/cd|ef" from 0 to 7 the result is
    // "ab:0-2,cd:0-2,^1,ef:0-2", with the offsets counted inside each node.
    std::string out;
    for (const STextEditBlock::RangeInfo& record : block.getRangeInfos(begin, end)) {
        if (!out.empty()) {
            out += ',';
        }
        // A record without a node stands for a paragraph break and prints only the paragraph index
        // it carries.
        if (record.m_node == nullptr) {
            out += "^" + std::to_string(record.m_paragraph);
            continue;
        }
        // Span records print their text. Any other node type prints '#', which matches the
        // notation for images.
        if (record.m_node->m_type == Orv::STextBlock::Node::SpanNode) {
            out += static_cast<const Span*>(record.m_node)->getTextRef().data();
        } else {
            out += '#';
        }
        out += ":" + std::to_string(record.m_begin) + "-" + std::to_string(record.m_end);
    }
    return out;
}

// Covers ranges that fall inside nodes, ranges that cross breaks, empty ranges, ranges past the
// end and ranges at images. For "ab/cd|ef" from 1 to 3 the range covers b (offset 1-2 of "ab") and
// c (offset 0-1 of "cd").
TEST(RichTextEditOps, RangeRecordsCoverNodesAndBreaks) {
    EditPicture picture;
    struct Case {
        const char* notation;
        uint32_t begin, end;
        const char* records;
    };
    // "ab/cd|ef" lays out as a0 b1 c2 d3 break4 e5 f6 end7.
    const Case cases[] = {
        {"ab/cd|ef", 1, 3, "ab:1-2,cd:0-1"},
        {"ab/cd|ef", 0, 7, "ab:0-2,cd:0-2,^1,ef:0-2"},
        {"ab/cd|ef", 3, 5, "cd:1-2,^1"}, // ends on the break: that record is last
        {"ab/cd|ef", 2, 2, ""},
        {"ab/cd|ef", 7, 8, "ef:2-3"}, // Delete at the end: beyond the text, so it removes nothing
        {"ab/cd|ef", 0, 9, ""},       // past n
        {"ab/#", 2, 3, "#:0-1"},
        {"ab/#", 3, 4, ""}, // the end entry names the image but is not its character
        {"ab|#|cd", 1, 6, "ab:1-2,^1,#:0-0,^2,cd:0-1"},
    };
    // A fresh block per case keeps one case's edits from reaching the next.
    for (const Case& c : cases) {
        EditBlock block(c.notation, &picture.image);
        EXPECT_EQ(Records(block, c.begin, c.end), c.records) << c.notation << " " << c.begin << "-" << c.end;
    }
}

TEST(RichTextEditOps, ReversedRangeLogsAndGivesNothing) {
    EditBlock block("abcdef");
    std::string records = "unset";
    // CapturedLog runs the lambda and returns what was logged meanwhile. The test expects an empty
    // result together with an error naming getRangeInfos.
    const std::string log = TestSupport::CapturedLog([&]() { records = Records(block, 5, 3); });
    EXPECT_EQ(records, "");
    EXPECT_NE(log.find("STextEditBlock::getRangeInfos: begin > end"), std::string::npos) << log;
    EXPECT_NE(log.find("Error"), std::string::npos) << log;
}

TEST(RichTextEditOps, InsertedTextJoinsTheNodeBeforeOrStartsASpan) {
    EditPicture picture;
    struct Case {
        const char* notation;
        uint32_t position;
        const char* after;
    };
    // In "ab|cd" the positions are a0 b1 break2 c3 d4 end5. Position 2 therefore appends to the
    // first paragraph, and position 3 prepends to the second.
    const Case cases[] = {
        {"ab|cd", 0, "Xab|cd"},
        {"ab|cd", 1, "aXb|cd"},
        {"ab|cd", 2, "abX|cd"}, // at the break: the end of the first paragraph
        {"ab|cd", 3, "ab|Xcd"}, // a paragraph's first position stays in that paragraph
        {"ab|cd", 5, "ab|cdX"},
        {"ab|cd", 9, "ab|cdX"},      // past the end counts as the end
        {"ab/cd", 2, "abX/cd"},      // the start of a span after a span: the earlier span's style
        {"ab/#", 3, "ab/#/X"},       // the end after an image: a new span
        {"#/ab", 0, "X/#/ab"},       // before an image
        {"ab|#/cd", 3, "ab|X/#/cd"}, // an image that starts a paragraph
        {"", 0, "X"},                // no paragraph yet
    };
    for (const Case& c : cases) {
        EditBlock block(c.notation, &picture.image);
        // The expected result is true for every case, including positions past the end and a block
        // without a paragraph.
        EXPECT_TRUE(block.insertText("X", c.position)) << c.notation << " @" << c.position;
        EXPECT_EQ(block.describe(), c.after) << c.notation << " @" << c.position;
    }
}

TEST(RichTextEditOps, TextAfterAnImageStartsANewSpanAndSaysSo) {
    EditPicture picture;
    EditBlock block("ab/#/cd", &picture.image);
    bool inserted = false;
    // Inserting at 3, right after the image, cannot join the image node, so a new span is expected
    // between it and "cd".
    const std::string log = TestSupport::CapturedLog([&]() { inserted = block.insertText("X", 3); });
    EXPECT_TRUE(inserted);
    EXPECT_EQ(block.describe(), "ab/#/X/cd");
    // The message is matched verbatim, trailing spaces included, so any edit to the logged text
    // must be copied here.
    EXPECT_NE(log.find("需要添加到上一个node，但是上一个node不是span,已经新建Span  "), std::string::npos) << log;
    // A new span has default styles; text added to a span takes its style.
    block.relayout();
    EXPECT_EQ(block.span(0, 2)->getStyle(), Orv::STextBlock::TextStyle());
}

TEST(RichTextEditOps, TypingIntoAParagraphWithoutNodesStartsASpan) {
    EditBlock block;
    // A paragraph with no nodes still gives one position, the end, which is why count() is
    // expected to be 1.
    block.addParagraph(Orv::STextBlock::Paragraph::Create());
    block.relayout();
    ASSERT_EQ(block.count(), 1u);
    EXPECT_TRUE(block.insertText("X", 0));
    EXPECT_EQ(block.describe(), "X");
}

TEST(RichTextEditOps, InsertionTakesTheStyleOfTheSpanItJoins) {
    EditBlock block("ab/cd");
    block.span(0, 0)->setItalic(true);
    block.relayout();
    // Position 2 is the end of "ab", so "X" joins that span and takes on its italic. "cd" stays
    // upright.
    ASSERT_TRUE(block.insertText("X", 2));
    EXPECT_EQ(block.describe(), "abX/cd");
    EXPECT_TRUE(block.span(0, 0)->getItalic());
    EXPECT_FALSE(block.span(0, 1)->getItalic());
}

TEST(RichTextEditOps, RemovingJoinsParagraphsAndDropsWhatEmptied) {
    EditPicture picture;
    struct Case {
        const char* what;
        const char* notation;
        uint32_t begin, end;
        const char* after;
    };
    // For "abc|def|ghi" the positions are a0 b1 c2 break3 d4 e5 f6 break7 g8 h9 i10. Removing 1 to
    // 10 leaves "a" and "i", which end up in one paragraph as two spans.
    const Case cases[] = {
        {"break before a line feed", "ab|cd\nef", 2, 3, "ab/cd|\nef"},
        {"break of a paragraph without line feed", "ab|cd", 2, 3, "ab/cd"},
        {"break before a leading line feed", "ab|\ncd", 2, 3, "ab/\ncd"},
        {"middle of 1 to middle of 3", "abc|def|ghi", 1, 10, "a/i"},
        {"from the start across a break", "ab|cd", 0, 4, "d"},
        {"a whole span", "ab/cd/ef", 2, 4, "ab/ef"},
        {"an image", "ab/#/cd", 2, 3, "ab/cd"},
        {"Delete at the end after an image", "ab/#", 3, 4, "ab/#"},
        {"Delete at the end after text", "ab", 2, 3, "ab"},
        {"everything", "ab|cd", 0, 5, ""},
        {"several nodes before the line feed", "ab|c/d\ne", 2, 3, "ab/c/d|\ne"},
    };
    for (const Case& c : cases) {
        // The shared picture is passed even when the notation has no image.
        EditBlock block(c.notation, &picture.image);
        block.removeRange(c.begin, c.end);
        EXPECT_EQ(block.describe(), c.after) << c.what;
    }
}

TEST(RichTextEditOps, CleaningDestroysTheHoveredLinkAndForgetsIt) {
    EditBlock block("ab/link/cd");
    // Only the middle span is a link, so only it can become the hovered span.
    block.span(0, 1)->setHRef("https://example.org");
    block.relayout();
    // At size 12 each character is 6 wide, so "link" spans x 12 to 36 and x 15 lands on its first
    // letter.
    block.mouseMove(Orv::SVec2(15.0f, 5.0f)); // over "link" (x 12 to 36)
    ASSERT_EQ(block.getHitSapn(), block.span(0, 1));
    // Positions 2 to 6 are exactly the four letters of "link". Removing them empties that span, so
    // the block must drop it and clear its hover pointer.
    block.removeRange(2, 6);
    EXPECT_EQ(block.describe(), "ab/cd");
    EXPECT_EQ(block.getHitSapn(), nullptr);
    // The layout still names the destroyed span: the block asks to be laid out before it is drawn.
    EXPECT_TRUE(block.needsRelayout());
}

TEST(RichTextEditOps, SplittingCutsSpansAtTheRangeEdges) {
    EditPicture picture;
    struct Case {
        const char* notation;
        uint32_t begin, end;
        std::vector<std::string> nodes; // what split returns
        const char* after;
    };
    // "abc/def" from 1 to 5 covers b, c, d and e, so both spans are cut and the two inner pieces
    // are returned. An empty range returns nothing and cuts nothing.
    const Case cases[] = {
        {"abcdef", 2, 4, {"cd"}, "ab/cd/ef"},   {"abc/def", 1, 5, {"bc", "de"}, "a/bc/de/f"},
        {"abcdef", 0, 6, {"abcdef"}, "abcdef"}, {"ab/#/cd", 1, 4, {"b", "#", "c"}, "a/b/#/c/d"},
        {"ab|cd", 1, 4, {"b", "c"}, "a/b|c/d"}, {"abcdef", 3, 3, {}, "abcdef"},
    };
    for (const Case& c : cases) {
        EditBlock block(c.notation, &picture.image);
        std::vector<std::string> nodes;
        // Nodes are turned into strings, using the same rule as Records, so the whole list can be
        // compared at once.
        for (const Orv::STextBlock::Node* node : block.split(c.begin, c.end)) {
            nodes.push_back(node->m_type == Orv::STextBlock::Node::SpanNode
                                ? static_cast<const Span*>(node)->getTextRef().data()
                                : "#");
        }
        EXPECT_EQ(nodes, c.nodes) << c.notation;
        EXPECT_EQ(block.describe(), c.after) << c.notation;
    }
}

TEST(RichTextEditOps, ASplitSpanKeepsItsStyleAndLinkAndMarksTheBlock) {
    EditBlock block("abcd");
    Span* span = block.span(0, 0);
    span->setItalic(true);
    span->setHRef("https://example.org");
    block.relayout();
    // Cutting at offset 0 or at the text length creates no node, returns the span itself and keeps
    // the layout valid.
    EXPECT_EQ(block.splitSpan(span, 0), span);
    EXPECT_EQ(block.splitSpan(span, 4), span);
    EXPECT_FALSE(block.needsRelayout());

    // A cut inside the span returns the new tail. The tail carries the head's italic and its link,
    // and the head keeps only "a", whose new hash forces a relayout.
    Span* tail = block.splitSpan(span, 1);
    EXPECT_EQ(block.describe(), "a/bcd");
    EXPECT_TRUE(block.needsRelayout()); // the shortened text has a new hash
    EXPECT_TRUE(tail->getItalic());
    EXPECT_TRUE(tail->isHyperlink());
    EXPECT_EQ(tail->getHRef(), Orv::U8String("https://example.org"));
    EXPECT_EQ(span->getTextHash(), Span::TextHash("a"));
}

TEST(RichTextEditOps, SplittingANodeAtAPositionGivesTheNodeThatBeginsThere) {
    EditPicture picture;
    EditBlock block("ab|cd/#", &picture.image);
    // a0 b1 break2 c3 d4 image5 end6
    EXPECT_EQ(block.splitNode(2), block.span(1, 0)); // a break is not cut
    EXPECT_EQ(block.splitNode(3), block.span(1, 0)); // already a node's start
    // The image already begins at 5, so no cut is needed there.
    EXPECT_EQ(block.splitNode(5), block.getParagraph(1)->getNode(1));
    // Cutting "cd" at 4 returns the new "d" span, which now sits at index 1 before the image.
    Orv::STextBlock::Node* tail = block.splitNode(4);
    EXPECT_EQ(block.describe(), "ab|c/d/#");
    EXPECT_EQ(tail, block.getParagraph(1)->getNode(1));
}

TEST(RichTextEditOps, MergingMovesTheNodesAndLeavesTheParagraphEmpty) {
    EditBlock block("ab|cd/ef|gh");
    // Merging moves every node of paragraph 1 into paragraph 0 and leaves paragraph 1 empty, which
    // shows as "||". Only clean() removes the empty paragraph.
    block.mergeParagraph(0, 1);
    EXPECT_EQ(block.describe(), "ab/cd/ef||gh");
    // Merging a paragraph into itself, or naming an index with no paragraph, is expected to change
    // nothing.
    block.mergeParagraph(2, 2); // a paragraph into itself changes nothing
    block.mergeParagraph(0, 7); // no such paragraph
    EXPECT_EQ(block.describe(), "ab/cd/ef||gh");
    block.clean();
    EXPECT_EQ(block.describe(), "ab/cd/ef|gh");
}

TEST(RichTextEditOps, FillingStylesCopiesTheFlaggedAttributesFromTheBrush) {
    Orv::STextBlock::TextStyle brush;
    brush.m_shadow_color = Orv::SColor(255, 0, 0, 255);
    brush.m_shadow_offset = Orv::SVec3(5.0f, 6.0f, 0.0f);
    brush.m_italic = 1;
    brush.m_size = 20;
    // The expectations show the defaults: a transparent shadow, offset (1,1,0), no italic and size
    // 12.
    const Orv::SVec3 defaultOffset(1.0f, 1.0f, 0.0f);
    struct Case {
        FillStyle flags;
        Orv::SColor shadow;
        Orv::SVec3 offset;
        bool italic;
        uint16_t size;
    };
    // Each case copies only the attributes its flags name. FillStyle(1) names none, yet the edges
    // of the selection are still cut, so "a/bc/d" holds for every case.
    const Case cases[] = {
        {FillStyle::ShadowColor, brush.m_shadow_color, defaultOffset, false, 12},
        {FillStyle::ShadowOffset, Orv::SColor::Transparent, brush.m_shadow_offset, false, 12},
        {FillStyle::ShadowColor | FillStyle::ShadowOffset, brush.m_shadow_color, brush.m_shadow_offset, false, 12},
        {FillStyle::Italic | FillStyle::Size, Orv::SColor::Transparent, defaultOffset, true, 20},
        {FillStyle(1), Orv::SColor::Transparent, defaultOffset, false, 12}, // names nothing
    };
    for (const Case& c : cases) {
        EditBlock block("abcd");
        block.setBrush(brush);
        block.select(1, 3);
        block.fillStyle(c.flags);
        // The flags are turned into an integer only so they can be printed in failure messages.
        const auto flags = static_cast<uint32_t>(c.flags);
        ASSERT_EQ(block.describe(), "a/bc/d") << flags;
        const Span* middle = block.span(0, 1);
        EXPECT_EQ(middle->getShadowColor(), c.shadow) << flags;
        EXPECT_EQ(middle->getShadowOffset(), c.offset) << flags;
        EXPECT_EQ(middle->getItalic(), c.italic) << flags;
        EXPECT_EQ(middle->getSize(), c.size) << flags;
        // The spans outside the selection must keep the default style whatever the brush holds.
        EXPECT_EQ(block.span(0, 0)->getStyle(), Orv::STextBlock::TextStyle()) << flags;
        EXPECT_EQ(block.span(0, 2)->getStyle(), Orv::STextBlock::TextStyle()) << flags;
    }
}

TEST(RichTextEditOps, FilledSizesAreLaidOutAtOnce) {
    EditBlock block("abcd");
    Orv::STextBlock::TextStyle brush;
    brush.m_size = 20;
    block.setBrush(brush);
    block.select(1, 3);
    // a stays at size 12 and 6 wide, so b starts at 6. b is now size 20 and 10 wide, so c starts
    // at 16 and d at 26. fillStyle relays out by itself, so no stale layout is left.
    block.fillStyle(FillStyle::Size);
    const auto& chars = block.getLayouter()->m_chars;
    EXPECT_EQ(chars[1].m_x, 6);
    EXPECT_EQ(chars[2].m_x, 16);
    EXPECT_EQ(chars[3].m_x, 26);
    EXPECT_FALSE(block.needsRelayout());
}

TEST(RichTextEditOps, HasStyleComparesWithTheDefaultsNotTheBrush) {
    Orv::STextBlock::TextStyle italicBrush;
    italicBrush.m_italic = 1;
    {
        EditBlock block("abcd");
        block.setBrush(italicBrush);
        block.select(1, 3);
        // No selected span differs from the default, so the answer is false even though the brush
        // is italic.
        EXPECT_FALSE(block.hasStyle(FillStyle::Italic));
        EXPECT_EQ(block.describe(), "a/bc/d"); // the edges are cut as a side effect
    }
    {
        EditBlock block("ab/cd");
        block.span(0, 1)->setItalic(true);
        block.relayout();
        block.select(1, 3);
        // Only c in the selection is italic, and that one span is enough for true.
        EXPECT_TRUE(block.hasStyle(FillStyle::Italic));
        EXPECT_FALSE(block.hasStyle(FillStyle::Underline | FillStyle::Size));
        // The default offset is (1,1,0), so a z of 2 alone counts as a difference.
        block.span(0, 1)->setShadow(Orv::SColor::Transparent, Orv::SVec3(1.0f, 1.0f, 2.0f));
        EXPECT_TRUE(block.hasStyle(FillStyle::ShadowOffset)); // z counts too
    }
}

TEST(RichTextEditOps, FontSizeStepsWrapUpAndStopAtOneDown) {
    struct Case {
        bool increase;
        uint16_t step;
        uint16_t size; // of the selected half after the step, from 12
    };
    // Every size starts at 12. Adding 4 gives 16. Taking 20 or 11 stops at 1, and taking 10 gives
    // 2. Adding 65530 gives 65542, which wraps in 16 bits to 6.
    const Case cases[] = {
        {true, 4, 16}, {false, 20, 1}, {false, 10, 2}, {false, 11, 1}, {true, 65530, 6},
    };
    for (const Case& c : cases) {
        EditBlock block("abcd");
        block.select(2, 4);
        if (c.increase) {
            block.increaseFontSize(c.step);
        } else {
            block.decreaseFontSize(c.step);
        }
        // Selecting 2 to 4 cuts "cd" off as its own span, so only that span is resized.
        ASSERT_EQ(block.describe(), "ab/cd");
        EXPECT_EQ(block.span(0, 1)->getSize(), c.size) << c.increase << " " << c.step;
        EXPECT_EQ(block.span(0, 0)->getSize(), 12);
        EXPECT_FALSE(block.needsRelayout());
    }
}

// The paragraphs' and nodes' back pointers, and the layout's nodes, all name what the block holds.
::testing::AssertionResult Consistent(const EditBlock& block) {
    // Collects every node reachable from the paragraphs, checking each back pointer on the way.
    // The layout and hover checks then test membership in this list.
    std::vector<const Orv::STextBlock::Node*> nodes;
    for (const Orv::STextBlock::Paragraph* paragraph : block.getParagraphsRef()) {
        if (paragraph->getBlock() != &block) {
            return ::testing::AssertionFailure() << "a paragraph names another block";
        }
        for (const Orv::STextBlock::Node* node : paragraph->getNodes()) {
            if (node->m_paragraph != paragraph) {
                return ::testing::AssertionFailure() << "a node names another paragraph";
            }
            nodes.push_back(node);
        }
    }
    // Layout entries without a node, such as breaks and the end, are skipped. Any other entry must
    // point to a node that is still held.
    for (const Orv::STextLayoutedChar& character : block.getLayouter()->m_chars) {
        if (character.m_node != nullptr && std::find(nodes.begin(), nodes.end(), character.m_node) == nodes.end()) {
            return ::testing::AssertionFailure() << "the layout names a node that is gone";
        }
    }
    if (block.getHitSapn() != nullptr && std::find(nodes.begin(), nodes.end(), block.getHitSapn()) == nodes.end()) {
        return ::testing::AssertionFailure() << "the hit span is gone";
    }
    return ::testing::AssertionSuccess();
}

// Long runs of random edits on small mixed documents (run under the sanitizers, this is where a dangling
// node or an index past a list shows).
TEST(RichTextEditOps, RandomEditsKeepTheStructureWhole) {
    EditPicture picture;
    const char* const notations[] = {"ab/cd|ef", "a\nb|#/c|d\ne/f", "#|#", "abc", "", "x/link/y|z"};
    // A fixed seed makes every run repeat the same edits, so a failing round and step can be
    // reproduced.
    std::mt19937 random(20261213);
    // pick(0) returns 0 rather than taking a remainder by zero, which matters for the empty
    // notation.
    auto pick = [&](uint32_t below) { return below == 0 ? 0u : static_cast<uint32_t>(random() % below); };
    // The edits can log errors, for example for reversed ranges. The log is captured and then
    // discarded.
    const std::string log = TestSupport::CapturedLog([&]() {
        for (int round = 0; round < 60; ++round) {
            const std::string notation = notations[pick(6)];
            EditBlock block(notation, &picture.image);
            // Only the notation with "link" gets a link on its middle span, so hover over a link
            // can occur in those rounds.
            if (notation.find("link") != std::string::npos) {
                block.span(0, 1)->setHRef("https://example.org");
                block.relayout();
            }
            for (int step = 0; step < 60; ++step) {
                const uint32_t n = block.count();
                // Positions run up to n + 1, one past the end, so out-of-range handling is
                // exercised as well.
                const uint32_t a = pick(n + 2);
                const uint32_t b = pick(n + 2);
                const uint32_t lo = std::min(a, b);
                const uint32_t hi = std::max(a, b);
                // Fourteen outcomes: 0 to 12 each pick one operation, and 13 goes to the font-size
                // steps.
                switch (pick(14)) {
                case 0:
                    // The literal holds six characters, a line feed, a carriage return and a tab
                    // among them, and pick(6) indexes only those.
                    block.keyChar(u"xY\n\r\t,"[pick(6)]);
                    break;
                case 1: {
                    const Orv::SKey keys[] = {Orv::SKey::Left, Orv::SKey::Right,     Orv::SKey::Up,
                                              Orv::SKey::Down, Orv::SKey::Backspace, Orv::SKey::Delete};
                    block.keyDown(keys[pick(6)]);
                    break;
                }
                case 2:
                    block.mouseDown(Orv::SVec2(static_cast<float>(pick(60)), static_cast<float>(pick(40))));
                    break;
                case 3:
                    block.mouseMove(Orv::SVec2(static_cast<float>(pick(60)), static_cast<float>(pick(40))));
                    block.tick(0.05f);
                    break;
                case 4:
                    block.mouseUp();
                    block.tick(0.5f);
                    break;
                case 5:
                    block.select(lo, hi);
                    block.setCaretPosition(hi);
                    break;
                case 6:
                    block.selectAll();
                    break;
                case 7:
                    block.insertText("pq", a);
                    break;
                case 8:
                    block.removeRange(lo, hi);
                    break;
                case 9:
                    block.split(lo, hi);
                    break;
                case 10:
                    block.splitNode(a);
                    break;
                case 11:
                    // Indexes up to 3 can name paragraphs that do not exist. clean() then removes
                    // any paragraph the merge left empty.
                    block.mergeParagraph(pick(4), pick(4));
                    block.clean();
                    break;
                case 12:
                    // The flag combinations include bits that name no attribute.
                    block.fillStyle(static_cast<FillStyle>(pick(2048)));
                    break;
                default:
                    if (pick(2) == 0) {
                        block.increaseFontSize(static_cast<uint16_t>(pick(8)));
                    } else {
                        block.decreaseFontSize(static_cast<uint16_t>(pick(8)));
                    }
                    break;
                }
                // Some operations leave the layout stale, so the block is laid out again before
                // the pointers are compared.
                block.relayout();
                ASSERT_TRUE(Consistent(block)) << "round " << round << " step " << step;
                (void)block.getCaretPaintInfo();
            }
        }
    });
    (void)log;
}

} // namespace
