#include "orvapp/image/SImage.h"
#include "orvapp/platform/PlatformClipboard.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvapp/richtext/STextBlock.h"
#include "orvapp/richtext/STextBlock_Serializable.h"
#include "orvapp/richtext/STextClipboard.h"
#include "orvcore/image/SBitmap.h"
#include "orvcore/string/SUtf8.h"
#include "tests/orvapp/RichTextEditTestSupport.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Orv::PlatformClipboard;
using Orv::STextBlock;
using Orv::STextClipboard;
using Orv::U8String;
using RichTextEditTesting::EditBlock;

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A block laid out by hand: tag, n little-endian, then the payload as given.
std::vector<uint8_t> Block(const std::string& tag, uint32_t n, const std::string& payload) {
    std::vector<uint8_t> block = Bytes(tag);
    for (int i = 0; i < 4; ++i) {
        block.push_back(static_cast<uint8_t>(n >> (8 * i)));
    }
    block.insert(block.end(), payload.begin(), payload.end());
    return block;
}

TEST(RichClipboard, TheBlockIsTagLengthAndXmlWithItsTerminator) {
    const U8String xml("<document><p><span>a\\sb</span></p></document>");
    const std::vector<uint8_t> block = STextClipboard::EncodeBlock(xml);

    ASSERT_EQ(block.size(), 17u + xml.size());
    EXPECT_EQ(std::string(block.begin(), block.begin() + 13), "ORV_RICH_TEXT");
    const uint32_t n = xml.size(); // bytes of the XML and its zero
    EXPECT_EQ(block[13], n & 0xFF);
    EXPECT_EQ(block[14], (n >> 8) & 0xFF);
    EXPECT_EQ(block[15], 0);
    EXPECT_EQ(block[16], 0);
    EXPECT_EQ(std::memcmp(block.data() + 17, xml.data(), n), 0);
    EXPECT_EQ(block.back(), 0);

    U8String back;
    ASSERT_TRUE(STextClipboard::DecodeBlock(block.data(), block.size(), &back));
    EXPECT_EQ(back, xml);
}

TEST(RichClipboard, BlocksAreReadWithinTheBytesReceived) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ours;
        const char* xml; // when ours
    };
    // A length that claims more than arrived must not be believed; the windows writer's spare bytes after
    // 17 + n are ignored.
    const Case cases[] = {
        {"empty", {}, false, ""},
        {"tag only", Bytes("ORV_RICH_TEXT"), false, ""},
        {"header cut short", Bytes("ORV_RICH_TEXT\x05\x00"), false, ""},
        {"other tag", Block("QVK_NOTES_DATA", 3, "<a/"), false, ""},
        {"lower-case tag", Block("orv_rich_text", 4, "<a/>"), false, ""},
        {"length zero", Block("ORV_RICH_TEXT", 0, "<a/>"), false, ""},
        {"length beyond the bytes", Block("ORV_RICH_TEXT", 6, std::string("<a/>\0", 5)), false, ""},
        {"huge length", Block("ORV_RICH_TEXT", 0xFFFFFFFFu, std::string("<a/>\0", 5)), false, ""},
        {"exact fit", Block("ORV_RICH_TEXT", 5, std::string("<a/>\0", 5)), true, "<a/>"},
        {"no terminator", Block("ORV_RICH_TEXT", 4, "<a/>"), true, "<a/>"},
        {"stops at the first zero", Block("ORV_RICH_TEXT", 9, std::string("<a/>\0<b/>", 9)), true, "<a/>"},
        {"spare bytes after n", Block("ORV_RICH_TEXT", 5, std::string("<a/>\0junkjunk", 13)), true, "<a/>"},
        {"header and empty text", Block("ORV_RICH_TEXT", 1, std::string("\0", 1)), true, ""},
    };
    for (const Case& c : cases) {
        U8String xml("untouched");
        EXPECT_EQ(STextClipboard::DecodeBlock(c.bytes.data(), c.bytes.size(), &xml), c.ours) << c.name;
        if (c.ours) {
            EXPECT_EQ(std::string(xml.data()), c.xml) << c.name;
        }
    }
}

// Without a display the clipboard is this program's own store (SDL video does not run in this test).
TEST(RichClipboard, ReadingPrefersOurBlockAndFallsBackToTheText) {
    PlatformClipboard& clipboard = PlatformClipboard::Get();
    ASSERT_FALSE(clipboard.usesX11());

    ASSERT_TRUE(STextClipboard::WriteClipboard(U8String("abcd"), U8String("<document/>")));
    STextClipboard::ClipboardContent rich = STextClipboard::ReadClipboard(false);
    EXPECT_EQ(rich.m_kind, STextClipboard::RichXml);
    EXPECT_EQ(rich.m_text, U8String("<document/>"));
    // A field without rich editing takes the text although the block is there.
    STextClipboard::ClipboardContent plain = STextClipboard::ReadClipboard(true);
    EXPECT_EQ(plain.m_kind, STextClipboard::PlainText);
    EXPECT_EQ(plain.m_text, U8String("abcd"));

    // A block under our name that is not ours no longer hides the text.
    const std::vector<std::vector<uint8_t>> foreign = {
        Block("QVK_NOTES_DATA", 5, std::string("<a/>\0", 5)),
        Block("ORV_RICH_TEXT", 500, "<a/>"),
        {},
    };
    for (const std::vector<uint8_t>& block : foreign) {
        ASSERT_TRUE(clipboard.write("the text", {{STextClipboard::FormatName, block}}));
        const STextClipboard::ClipboardContent content = STextClipboard::ReadClipboard(false);
        EXPECT_EQ(content.m_kind, STextClipboard::PlainText);
        EXPECT_EQ(content.m_text, U8String("the text"));
    }

    // Text alone (another program's copy): plain text whatever the field allows.
    ASSERT_TRUE(clipboard.write("only text", {}));
    EXPECT_EQ(STextClipboard::ReadClipboard(false).m_kind, STextClipboard::PlainText);
    EXPECT_FALSE(clipboard.readFormat(STextClipboard::FormatName).has_value());
}

TEST(RichClipboard, PastedTextKeepsWhatTheFieldTakes) {
    const STextClipboard::Filter noDigits = [](char16_t c) { return c < u'0' || c > u'9'; };
    const STextClipboard::Filter bmpOnly = [](char16_t c) { return c < 0xD800 || c > 0xDFFF; };
    struct Case {
        const char* name;
        std::string text;
        STextClipboard::Filter filter;
        bool multiLine;
        std::string expected;
    };
    const Case cases[] = {
        {"CR LF into a multi-line field", "one\r\ntwo\r\n", nullptr, true, "one\ntwo\n"},
        {"CR LF into a single line", "one\r\ntwo\r\n", nullptr, false, "onetwo"},
        {"lone CR", "a\rb", nullptr, true, "ab"},
        {"tabs stay", "a\tb", nullptr, false, "a\tb"},
        {"filter", "a1b22c", noDigits, true, "abc"},
        {"filter and lines", "1\r\n2x", noDigits, false, "x"},
        {"Chinese passes", "中文1", noDigits, true, "中文"},
        {"a pair goes to the filter unit by unit",
         "a\xF0\x9D\x84\x9E"
         "b",
         bmpOnly, true, "ab"},
        {"a pair the filter takes",
         "a\xF0\x9D\x84\x9E"
         "b",
         noDigits, true,
         "a\xF0\x9D\x84\x9E"
         "b"},
        {"bytes that are no UTF-8",
         "a\xFF"
         "b",
         nullptr, true,
         "a\xEF\xBF\xBD"
         "b"},
        {"empty", "", noDigits, false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(STextClipboard::FilterText(U8String(c.text.c_str()), c.filter, c.multiLine).data()),
                  c.expected)
            << c.name;
    }
}

TEST(RichClipboard, PastedRichSpansPassTheSameFilterAndImagesStay) {
    Orv::SArray<STextBlock::Paragraph*> paragraphs;
    STextBlock::Paragraph* first = STextBlock::Paragraph::Create();
    first->addNode(STextBlock::Span::Create(U8String("ab12\r\ncd")));
    first->addNode(STextBlock::Image::Create(nullptr));
    STextBlock::Paragraph* second = STextBlock::Paragraph::Create();
    second->addNode(STextBlock::Span::Create(U8String("345")));
    paragraphs.append(first);
    paragraphs.append(second);

    STextClipboard::FilterParagraphs(
        paragraphs, [](char16_t c) { return c < u'0' || c > u'9'; }, false);

    EXPECT_EQ(static_cast<STextBlock::Span*>(first->getNode(0))->getText(), U8String("abcd"));
    EXPECT_EQ(first->getNode(1)->getType(), STextBlock::Node::ImageNode);
    // Emptied spans stay for the caller's clean-up to drop.
    EXPECT_EQ(static_cast<STextBlock::Span*>(second->getNode(0))->getText(), U8String(""));
    for (STextBlock::Paragraph* paragraph : paragraphs) {
        STextBlock::Paragraph::destroy(paragraph);
    }
}

// The edit blocks' operations, whatever another test installed.
class RichClipboardEdit : public testing::Test {
protected:
    void SetUp() override { Orv::STextEditBlock::SetClipboardOperations(STextClipboard::Operations()); }

    static void putText(const std::string& text) { ASSERT_TRUE(PlatformClipboard::Get().write(text, {})); }
    static std::string clipboardText() { return PlatformClipboard::Get().readText().value_or("<none>"); }
    static std::string clipboardXml() {
        const auto block = PlatformClipboard::Get().readFormat(STextClipboard::FormatName);
        U8String xml;
        return block && STextClipboard::DecodeBlock(block->data(), block->size(), &xml) ? xml.data() : "<none>";
    }
};

TEST_F(RichClipboardEdit, CopyPutsTheJoinedTextAndTheReversedXml) {
    // "ab|cd" lays out as a0 b1 break2 c3 d4 end5.
    EditBlock block("ab|cd");
    block.setReadOnly(true); // read-only blocks still copy
    block.getParagraph(1)->setAlign(Orv::ETextAlign::Right);
    block.span(1, 0)->setItalic(true);
    block.relayout();
    block.select(0, 5);
    block.copy();
    EXPECT_EQ(clipboardText(), "abcd");
    // The second paragraph comes first, with its alignment and style.
    const std::string xml = clipboardXml();
    const size_t second = xml.find("<p align=\"right\">");
    const size_t first = xml.find("<span>ab</span>");
    ASSERT_NE(second, std::string::npos) << xml;
    ASSERT_NE(first, std::string::npos) << xml;
    EXPECT_LT(second, first);
    EXPECT_NE(xml.find("<span italic=\"yes\">cd</span>"), std::string::npos) << xml;

    // Part of a span: only the selected characters.
    block.select(1, 4);
    block.copy();
    EXPECT_EQ(clipboardText(), "bc");
}

TEST_F(RichClipboardEdit, AMaskedBlockCopiesNothingAndCutOnlyRemoves) {
    putText("before");
    EditBlock block("secret");
    block.setMaskChar(u'*');
    block.relayout();
    block.select(0, 3);
    block.copy();
    EXPECT_EQ(clipboardText(), "before");
    block.cut();
    EXPECT_EQ(clipboardText(), "before");
    EXPECT_EQ(block.describe(), "ret");
    EXPECT_EQ(block.getCaretPosition(), 0u);
    EXPECT_EQ(block.selection(), std::make_pair(0u, 0u));
}

TEST_F(RichClipboardEdit, ReadOnlyBlocksRefuseCutAndPaste) {
    putText("xyz");
    EditBlock block("abc");
    block.setReadOnly(true);
    block.select(0, 2);
    block.cut();
    block.paste();
    EXPECT_EQ(block.describe(), "abc");
    EXPECT_EQ(clipboardText(), "xyz");
}

TEST_F(RichClipboardEdit, PastedPlainTextFollowsTheFieldsLinesAndFilter) {
    struct Case {
        const char* name;
        bool multiLine;
        bool noDigits;
        const char* expected;
        uint32_t caret;
    };
    const Case cases[] = {
        {"multi-line keeps line feeds", true, false, "a1\nb2\nc", 6},
        {"single line drops them", false, false, "a1b2c", 4},
        {"filter and single line", false, true, "abc", 2},
    };
    for (const Case& c : cases) {
        putText("1\r\nb2\r\n");
        EditBlock block("ac");
        block.setMultiLine(c.multiLine);
        if (c.noDigits) {
            block.setFilter([](char16_t u) { return u < u'0' || u > u'9'; });
        }
        block.place(1, 1);
        block.resetCounts();
        block.paste();
        EXPECT_EQ(block.describe(), c.expected) << c.name;
        EXPECT_EQ(block.getCaretPosition(), c.caret) << c.name;
        EXPECT_EQ(block.selection(), std::make_pair(1u, 1u)) << c.name;
        EXPECT_EQ(block.invalidations, 1) << c.name;
        EXPECT_EQ(block.caretChanges, 0) << c.name;
    }
}

TEST_F(RichClipboardEdit, PasteReplacesTheSelection) {
    putText("XY");
    EditBlock block("abcd");
    block.place(1, 3);
    block.paste();
    EXPECT_EQ(block.describe(), "aXYd");
    EXPECT_EQ(block.selection(), std::make_pair(1u, 1u)); // empty where the pasted text begins
    EXPECT_EQ(block.getCaretPosition(), 3u);              // after it
}

TEST_F(RichClipboardEdit, RichCopyAndPasteKeepsOrderAndStyles) {
    EditBlock source("ab/cd|ef");
    source.span(0, 1)->setWeight(Orv::ETextWeight::Bold);
    source.span(1, 0)->setSize(20);
    source.relayout();
    source.select(1, 6); // b, cd, break, e
    source.copy();
    EXPECT_EQ(clipboardText(), "bcde");

    EditBlock target("XY|Z");
    target.place(1, 1);
    target.paste();
    // Everything lands in the paragraph at the caret, in the copied order, with its styles.
    EXPECT_EQ(target.describe(), "X/b/cd/e/Y|Z");
    EXPECT_EQ(target.span(0, 2)->getStyle().m_weight, Orv::ETextWeight::Bold);
    EXPECT_EQ(target.span(0, 3)->getStyle().m_size, 20);
    EXPECT_EQ(target.span(0, 1)->getStyle().m_weight, Orv::ETextWeight::Normal);
    EXPECT_EQ(target.getCaretPosition(), 5u);

    // Without rich editing the same clipboard pastes its text.
    EditBlock plain("XY");
    plain.setRichEdit(false);
    plain.place(1, 1);
    plain.paste();
    EXPECT_EQ(plain.describe(), "XbcdeY");
}

TEST_F(RichClipboardEdit, RichPasteAtTheEndOrABreakAppendsToTheParagraphBefore) {
    EditBlock source("pq");
    source.span(0, 0)->setItalic(true);
    source.relayout();
    source.select(0, 2);
    source.copy();

    // "ab|cd": a0 b1 break2 c3 d4 end5.
    EditBlock atEnd("ab|cd");
    atEnd.place(5, 5);
    atEnd.paste();
    EXPECT_EQ(atEnd.describe(), "ab|cd/pq");
    EXPECT_EQ(atEnd.getCaretPosition(), 7u);

    EditBlock atBreak("ab|cd");
    atBreak.place(2, 2);
    atBreak.paste();
    EXPECT_EQ(atBreak.describe(), "ab/pq|cd");
    EXPECT_TRUE(atBreak.span(0, 1)->getStyle().m_italic);

    EditBlock empty;
    empty.place(0, 0);
    empty.paste();
    EXPECT_EQ(empty.describe(), "pq");
    EXPECT_EQ(empty.getCaretPosition(), 2u);
}

TEST_F(RichClipboardEdit, PastedRichTextPassesTheFilterAndTheLineRule) {
    EditBlock source("a1\nb2");
    source.span(0, 0)->setItalic(true);
    source.relayout();
    source.select(0, 5);
    source.copy();

    EditBlock field("xy");
    field.setMultiLine(false);
    field.setFilter([](char16_t u) { return u < u'0' || u > u'9'; });
    field.place(1, 1);
    field.paste();
    EXPECT_EQ(field.describe(), "x/ab/y");
    EXPECT_TRUE(field.span(0, 1)->getStyle().m_italic);
    EXPECT_EQ(field.getCaretPosition(), 3u);
}

TEST_F(RichClipboardEdit, ABlockThatIsNotOursPastesTheText) {
    for (const std::vector<uint8_t>& block :
         {Block("QVK_NOTES_DATA", 5, std::string("<a/>\0", 5)), Block("ORV_RICH_TEXT", 99, "<document/>")}) {
        ASSERT_TRUE(PlatformClipboard::Get().write("text", {{STextClipboard::FormatName, block}}));
        EditBlock field("[]");
        field.place(1, 1);
        field.paste();
        EXPECT_EQ(field.describe(), "[text]");
    }
    // Our block with XML that does not read pastes nothing, as before.
    ASSERT_TRUE(STextClipboard::WriteClipboard(U8String("text"), U8String("<document><p>")));
    EditBlock field("[]");
    field.place(1, 1);
    field.paste();
    EXPECT_EQ(field.describe(), "[]");
}

// Pasted images load only names the program holds and names inside its resources folder; an image that
// does not load is dropped, and the caret counts only what arrived.
TEST_F(RichClipboardEdit, PastedImagesLoadOnlyAllowedNames) {
    RichTextEditTesting::Keyboard application; // a running application with its resource manager
    TestSupport::TempDir folder;
    Orv::SBitmap pixels(nullptr, 4, 4);
    pixels.fillColor(Orv::SColor::Red);
    const std::string held = folder.file("held.png");
    const std::string other = folder.file("other.png");
    ASSERT_TRUE(pixels.writeToFile(U8String(held.c_str())));
    ASSERT_TRUE(pixels.writeToFile(U8String(other.c_str())));
    ASSERT_NE(Orv::SApplication::GetResourceManager()->loadImage(U8String(held.c_str())), nullptr);

    const std::string xml = "<document><p><span>a</span><img src=\"" + other + "\"/><img src=\"" + held +
                            "\"/><img src=\"../../" + other + "\"/><span>b</span></p></document>";
    // Written the way copy writes it: nodes reversed.
    Orv::SArray<STextBlock::Paragraph*> paragraphs;
    ASSERT_TRUE(Orv::STextBlock_Serializable(&paragraphs, nullptr).deserialize(U8String(xml.c_str())));
    const U8String reversed = Orv::STextBlock_Serializable(&paragraphs, nullptr).serialize(true);
    for (STextBlock::Paragraph* paragraph : paragraphs) {
        STextBlock::Paragraph::destroy(paragraph);
    }
    ASSERT_TRUE(STextClipboard::WriteClipboard(U8String("ab"), reversed));

    EditBlock field("[]");
    field.place(1, 1);
    field.paste();
    EXPECT_EQ(field.describe(), "[/a/#/b/]");
    const auto* image = static_cast<const STextBlock::Image*>(field.getParagraph(0)->getNode(2));
    EXPECT_EQ(image->getImage(), Orv::SApplication::GetResourceManager()->loadImage(U8String(held.c_str())));
    EXPECT_EQ(field.getCaretPosition(), 4u);
}

TEST_F(RichClipboardEdit, ControlKeysCopyCutAndPaste) {
    RichTextEditTesting::Keyboard keyboard;
    EditBlock block("hello");
    block.place(0, 2);
    {
        RichTextEditTesting::Held control(keyboard, SDL_SCANCODE_LCTRL);
        block.keyDown(Orv::SKey(0x43)); // C
        EXPECT_EQ(clipboardText(), "he");
        block.keyDown(Orv::SKey(0x58)); // X
        EXPECT_EQ(block.describe(), "llo");
        block.place(3, 3);
        block.keyDown(Orv::SKey(0x56)); // V
    }
    EXPECT_EQ(block.describe(), "llo/he"); // a rich paste: the copied span stays a span
    // Without Control the letters do nothing here.
    block.keyDown(Orv::SKey(0x56));
    EXPECT_EQ(block.describe(), "llo/he");
}

// Text from other programs arrives as bytes; whatever they hold, the block keeps well-formed UTF-8 and
// copies only that back out, as plain text and inside the rich block.
TEST_F(RichClipboardEdit, IllFormedPastedTextComesBackOutAsValidUtf8) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::string pasted;
        std::string copied;
    };
    const Case cases[] = {
        {"well-formed", "x\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", "x\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"},
        {"encoded surrogate",
         "a\xED\xA0\x80"
         "b",
         "a" + fffd + fffd + fffd + "b"},
        {"surrogate pair as two sequences", "\xED\xA0\xBD\xED\xB8\x80", fffd + fffd + fffd + fffd + fffd + fffd},
        {"overlong slash", "\xC0\xAF", fffd + fffd},
        {"past U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
        {"six-byte form", "\xFC\x84\x80\x80\x80\x80", fffd + fffd + fffd + fffd + fffd + fffd},
        {"stray continuation and cut short", "\x80z\xE4\xB8", fffd + "z" + fffd},
    };
    for (const Case& c : cases) {
        for (const bool rich : {false, true}) {
            putText(c.pasted);
            EditBlock block("");
            block.setRichEdit(rich);
            block.paste();
            block.selectAll();
            block.copy();
            const std::string text = clipboardText();
            EXPECT_EQ(text, c.copied) << c.name;
            EXPECT_TRUE(Orv::SUtf8::IsValid(text.data(), text.size())) << c.name;
            const std::string xml = clipboardXml();
            EXPECT_TRUE(Orv::SUtf8::IsValid(xml.data(), xml.size())) << c.name;
            EXPECT_NE(xml.find(c.copied), std::string::npos) << c.name << ": " << xml;
        }
    }
}

// A rich block from another program may carry ill-formed bytes or a character reference to a surrogate.
TEST_F(RichClipboardEdit, IllFormedRichTextIsReadAsValidUtf8) {
    const std::string xml = "<document><p><span href=\"h\xC0\xAF\">a&#xD800;b\xED\xBF\xBF</span></p></document>";
    const std::vector<uint8_t> block = STextClipboard::EncodeBlock(U8String(xml.c_str()));
    ASSERT_TRUE(PlatformClipboard::Get().write("plain", {{STextClipboard::FormatName, block}}));
    EditBlock edit("");
    edit.paste();
    ASSERT_NE(edit.span(0, 0), nullptr);
    const U8String text = edit.span(0, 0)->getText();
    const U8String href = edit.span(0, 0)->getHRef();
    EXPECT_TRUE(Orv::SUtf8::IsValid(text.data(), text.size() - 1)) << text.data();
    EXPECT_EQ(std::string(text.data()), "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                                        "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(std::string(href.data()), "h\xEF\xBF\xBD\xEF\xBF\xBD");
}

} // namespace
