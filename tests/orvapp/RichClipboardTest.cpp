#include "orvapp/platform/PlatformClipboard.h"
#include "orvapp/richtext/STextBlock.h"
#include "orvapp/richtext/STextClipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Orv::PlatformClipboard;
using Orv::STextBlock;
using Orv::STextClipboard;
using Orv::U8String;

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

    ASSERT_TRUE(STextClipboard::Write(U8String("abcd"), U8String("<document/>")));
    STextClipboard::ClipboardContent rich = STextClipboard::Read(false);
    EXPECT_EQ(rich.m_kind, STextClipboard::RichXml);
    EXPECT_EQ(rich.m_text, U8String("<document/>"));
    // A field without rich editing takes the text although the block is there.
    STextClipboard::ClipboardContent plain = STextClipboard::Read(true);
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
        const STextClipboard::ClipboardContent content = STextClipboard::Read(false);
        EXPECT_EQ(content.m_kind, STextClipboard::PlainText);
        EXPECT_EQ(content.m_text, U8String("the text"));
    }

    // Text alone (another program's copy): plain text whatever the field allows.
    ASSERT_TRUE(clipboard.write("only text", {}));
    EXPECT_EQ(STextClipboard::Read(false).m_kind, STextClipboard::PlainText);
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

} // namespace
