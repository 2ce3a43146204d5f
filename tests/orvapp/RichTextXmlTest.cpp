#include "orvapp/image/SImage.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvapp/richtext/STextBlock.h"
#include "orvapp/richtext/STextBlock_Serializable.h"
#include "orvapp/richtext/STextLayouter.h"
#include "orvapp/richtext/STextServices.h"
#include "orvcore/error/SException.h"
#include "orvcore/image/SBitmap.h"
#include "tests/support/FixedGlyphSource.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Orv::STextBlock;
using Orv::STextBlock_Serializable;
using Orv::U8String;
using Paragraph = STextBlock::Paragraph;
using Span = STextBlock::Span;
using Image = STextBlock::Image;

std::string RichDocument(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<document>" + body + "</document>";
}

struct Reader {
    STextBlock block;
    TestSupport::FixedGlyphSource glyphs;

    Reader() { block.getLayouter()->setGlyphSource(&glyphs); }
    bool read(const std::string& xml) { return block.deserialize(U8String(xml.c_str())); }
    Paragraph* paragraph(int index) const { return block.getParagraph(index); }
    Span* span(int p, uint32_t n = 0) const { return static_cast<Span*>(block.getParagraph(p)->getNode(n)); }
};

TEST(RichTextXml, SpanTextsAreTrimmedAndUnescaped) {
    struct Case {
        const char* element_text;
        const char* text;
    };
    const Case cases[] = {
        {"a\\sb", "a b"},
        {"\n        Hello\n    ", "Hello"}, // the indentation an editor leaves
        {"\n\nLead", "Lead"},               // all white space before the text is layout, however many lines
        {"\n  \n\t\\sLead", " Lead"},       // an escape after the layout is text
        {"\\s\\sx", "  x"},                 // escaped spaces are never trimmed
        {"x\\q", "x"},                      // an unknown escape is dropped with its backslash
        {"\\t\\n\\\\", "\t\n\\"},
        {"  a b  ", "a b"},
        {"a\n", "a"},
        {"a\n\n", "a\n"}, // at most one trailing line feed goes
        {"x\\s  ", "x "}, // an escape beyond the trimmed end still counts
        {"\t\n\t\xE4\xB8\xAD\xE6\x96\x87\n", "\xE4\xB8\xAD\xE6\x96\x87"},
        {"", ""},
        {"\\", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(STextBlock_Serializable::DecodeSpanText(c.element_text), U8String(c.text))
            << "element text: " << c.element_text;
    }
    EXPECT_EQ(STextBlock_Serializable::DecodeSpanText(nullptr), U8String());
}

TEST(RichTextXml, SpanTextsRoundTripThroughEscapes) {
    const char* texts[] = {"a b",
                           "<tag> & \"quotes\" 'apos'",
                           "  lead and trail  ",
                           "\ttab\nline\\back\\s",
                           "\xE4\xB8\xAD\xE6\x96\x87 mixed \xF0\x9F\x98\x80",
                           "\n",
                           " ",
                           "carriage\r\nreturn\r"};
    for (const char* text : texts) {
        Reader writer;
        Paragraph* paragraph = Paragraph::Create();
        writer.block.addParagraph(paragraph);
        paragraph->addNode(Span::Create(text));
        const U8String xml = writer.block.serialize();

        Reader reader;
        ASSERT_TRUE(reader.block.deserialize(xml)) << xml.data();
        EXPECT_EQ(reader.span(0)->getText(), U8String(text)) << xml.data();
    }
    EXPECT_EQ(STextBlock_Serializable::EncodeSpanText("a b\\"), U8String("a\\sb\\\\"));
}

TEST(RichTextXml, WritesTheDeclarationAndIndentsByFourSpaces) {
    Reader writer;
    Paragraph* first = Paragraph::Create();
    writer.block.addParagraph(first);
    first->addNode(Span::Create("a b"));
    Paragraph* second = Paragraph::Create();
    second->setAlign(Orv::ETextAlign::Center);
    writer.block.addParagraph(second);
    Span* italic = Span::Create("i");
    italic->setItalic(true);
    second->addNode(italic);
    EXPECT_STREQ(writer.block.serialize().data(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                                                  "<document>\n"
                                                  "    <p>\n"
                                                  "        <span>a\\sb</span>\n"
                                                  "    </p>\n"
                                                  "    <p align=\"center\">\n"
                                                  "        <span italic=\"yes\">i</span>\n"
                                                  "    </p>\n"
                                                  "</document>\n");
}

TEST(RichTextXml, EveryAttributeRoundTrips) {
    Reader writer;
    Paragraph* paragraph = Paragraph::Create();
    paragraph->setAlign(Orv::ETextAlign::Right);
    writer.block.addParagraph(paragraph);
    Span* span = Span::Create("styled");
    span->setHRef("https://example.org/?a=1&b=2");
    span->setSize(18);
    span->setColor(Orv::SColor(10, 20, 30, 40));
    span->setBackgroundColor(Orv::SColor::Gold);
    span->setFont("Second");
    span->setItalic(true);
    span->setShadow(Orv::SColor(1, 2, 3), Orv::SVec3(2.5f, -1.0f, 0.0f));
    span->setUnderline(true);
    span->setWeight(Orv::ETextWeight::Lighter);
    span->setLineSpacing(1.25f);
    paragraph->addNode(span);
    Image* image = Image::Create(nullptr);
    image->setSource("resources/pic.png");
    image->setColor(Orv::SColor(200, 100, 50, 255));
    paragraph->addNode(image);
    const U8String xml = writer.block.serialize();

    Reader reader;
    ASSERT_TRUE(reader.block.deserialize(xml)) << xml.data();
    EXPECT_EQ(reader.paragraph(0)->getAlign(), Orv::ETextAlign::Right);
    const Span* read = reader.span(0);
    EXPECT_TRUE(read->getStyle() == span->getStyle()) << xml.data();
    EXPECT_TRUE(read->isHyperlink());
    EXPECT_EQ(read->getHRef(), span->getHRef());
    ASSERT_EQ(reader.paragraph(0)->getNode(1)->getType(), STextBlock::Node::ImageNode);
    const auto* readImage = static_cast<const Image*>(reader.paragraph(0)->getNode(1));
    EXPECT_EQ(readImage->getColor(), image->getColor());
    EXPECT_EQ(readImage->getSource(), U8String("resources/pic.png"));
    EXPECT_EQ(readImage->getImage(), nullptr); // no running application: no image is loaded
    EXPECT_EQ(reader.block.serialize(), xml);  // and it is written back under its own name
}

TEST(RichTextXml, DefaultsWriteNoAttributes) {
    Reader writer;
    Paragraph* paragraph = Paragraph::Create();
    paragraph->setAlign(Orv::ETextAlign::Left);
    writer.block.addParagraph(paragraph);
    paragraph->addNode(Span::Create("plain"));
    const std::string xml = writer.block.serialize().data();
    EXPECT_NE(xml.find("<p>"), std::string::npos);
    EXPECT_NE(xml.find("<span>plain</span>"), std::string::npos);
    EXPECT_EQ(xml.find("align"), std::string::npos);
}

TEST(RichTextXml, ReadingFollowsTheKeywordsExactly) {
    Reader reader;
    ASSERT_TRUE(
        reader.read(RichDocument("<p align=\"Center\"><span italic=\"Yes\" underline=\"yes\" weight=\"BOLD\">a</span>"
                                 "<span weight=\"bold\" size=\"abc\" line-spacing=\"x\">b</span></p>"
                                 "<p align=\"bogus\"><span weight=\"lighter\">c</span></p>")));
    EXPECT_EQ(reader.paragraph(0)->getAlign(), Orv::ETextAlign::Left);
    EXPECT_FALSE(reader.span(0, 0)->getItalic());
    EXPECT_TRUE(reader.span(0, 0)->getUnderline());
    EXPECT_EQ(reader.span(0, 0)->getWeight(), Orv::ETextWeight::Normal);
    EXPECT_EQ(reader.span(0, 1)->getWeight(), Orv::ETextWeight::Bold);
    EXPECT_EQ(reader.span(0, 1)->getSize(), 0);                 // not a number
    EXPECT_FLOAT_EQ(reader.span(0, 1)->getLineSpacing(), 0.0f); // not a number
    EXPECT_EQ(reader.paragraph(1)->getAlign(), Orv::ETextAlign::Left);
    EXPECT_EQ(reader.span(1)->getWeight(), Orv::ETextWeight::Lighter);
}

TEST(RichTextXml, AnyRootNameIsReadAndOtherElementsAreSkipped) {
    Reader reader;
    ASSERT_TRUE(reader.read("<body><p><span>a</span><b><span>hidden</span></b><img/></p>"
                            "<div><p><span>nested</span></p></div><p><span>z</span></p></body>"));
    ASSERT_EQ(reader.block.getParagraphs().size(), 2);
    EXPECT_EQ(reader.paragraph(0)->getNodes().size(), 2); // the span and an image-less image node
    EXPECT_EQ(reader.span(0)->getText(), U8String("a"));
    EXPECT_EQ(reader.span(1)->getText(), U8String("z"));

    Reader empty;
    EXPECT_TRUE(empty.read("<document/>")); // a document without paragraphs is fine
    EXPECT_TRUE(empty.block.getParagraphs().empty());
    EXPECT_EQ(empty.block.getLayouter()->m_chars.size(), 1); // laid out: the end entry
}

TEST(RichTextXml, ReverseOrderReversesParagraphsAndNodes) {
    Reader writer;
    for (const char* name : {"A", "B"}) {
        Paragraph* paragraph = Paragraph::Create();
        writer.block.addParagraph(paragraph);
        for (const char* suffix : {"1", "2"}) {
            paragraph->addNode(Span::Create((std::string(name) + suffix).c_str()));
        }
    }
    STextBlock_Serializable serializable(const_cast<Orv::SArray<Paragraph*>*>(&writer.block.getParagraphsRef()),
                                         &writer.block);
    const std::string xml = serializable.serialize(true).data();
    const size_t b2 = xml.find("B2"), b1 = xml.find("B1"), a2 = xml.find("A2"), a1 = xml.find("A1");
    ASSERT_NE(a1, std::string::npos);
    EXPECT_LT(b2, b1);
    EXPECT_LT(b1, a2);
    EXPECT_LT(a2, a1);
}

TEST(RichTextXml, MalformedXmlFailsCleanlyAndAppendsNothing) {
    const char* inputs[] = {
        "",
        "   ",
        "not xml at all",
        "<document>",
        "<document><p><span>a</span></document>",
        "<document><p><span>a</p></span></document>",
        "<?xml version=\"1.0\"?>",
        "<!-- only a comment -->",
        "<document attr=\"unterminated></document>",
        "<a><b><c><d><e><f><g><h><i><j><k><l><m><n><o><p><q><r><s><t><u><v><w><x><y><z>",
    };
    for (const char* input : inputs) {
        Orv::SArray<Paragraph*> paragraphs;
        STextBlock_Serializable reader(&paragraphs, nullptr);
        Orv::SException error;
        EXPECT_FALSE(reader.deserialize(U8String(input), &error)) << input;
        EXPECT_TRUE(paragraphs.empty()) << input;
        EXPECT_FALSE(error.success()) << input;
        ASSERT_NE(error.message(), nullptr);
        EXPECT_EQ(std::string(error.message()).rfind("rich text XML", 0), 0u) << error.message();

        Reader block; // through the block: false, and the block stays empty
        Paragraph* old = Paragraph::Create();
        block.block.addParagraph(old);
        old->addNode(Span::Create("old"));
        EXPECT_FALSE(block.read(input)) << input;
        EXPECT_TRUE(block.block.getParagraphs().empty()) << input;
    }

    // Deep nesting is refused by the parser instead of exhausting the stack.
    std::string deep;
    for (int i = 0; i < 5000; ++i) {
        deep += "<p>";
    }
    Reader reader;
    EXPECT_FALSE(reader.read(deep));
}

TEST(RichTextXml, HugeLineSpacingIsClampedWhenRead) {
    Reader reader;
    ASSERT_TRUE(reader.read(RichDocument("<p><span line-spacing=\"1e30\">a\\nb\\nc</span>"
                                         "<span line-spacing=\"-3\">d</span><span line-spacing=\"nan\">e</span>"
                                         "<span line-spacing=\"2.5\">f</span></p>")));
    EXPECT_FLOAT_EQ(reader.span(0, 0)->getLineSpacing(), STextBlock_Serializable::MaxLineSpacing);
    EXPECT_FLOAT_EQ(reader.span(0, 1)->getLineSpacing(), 0.0f);
    EXPECT_FLOAT_EQ(reader.span(0, 2)->getLineSpacing(), 0.0f);
    EXPECT_FLOAT_EQ(reader.span(0, 3)->getLineSpacing(), 2.5f);
    // The layout stays in range: every line starts below the one before.
    const auto& lines = reader.block.getLayouter()->m_lines;
    ASSERT_EQ(lines.size(), 3);
    EXPECT_GT(lines[1].m_rect.top, lines[0].m_rect.top);
    EXPECT_GT(lines[2].m_rect.top, lines[1].m_rect.top);
}

TEST(RichTextXml, SizeZeroAndNonNumericSizesLayOutTabsWithoutDividingByZero) {
    Reader reader;
    ASSERT_TRUE(reader.read(RichDocument("<p><span size=\"0\">\\ta\\tb</span><span size=\"x\">\\tc</span></p>")));
    reader.block.setDpi(0.01f); // sizes that round to 0 as well
    reader.block.check_relayout();
    EXPECT_EQ(reader.block.getLayouter()->m_chars.size(), 7);
}

TEST(RichTextXml, SpansWithoutSizeFollowTheDefaultAtReadingTime) {
    // The default size (12 here) is the one a default style has when the span is read: a span written
    // without "size" gets it, one written with "size" keeps its own.
    Reader reader;
    ASSERT_TRUE(reader.read(RichDocument("<p><span>a</span><span size=\"30\">b</span></p>")));
    EXPECT_EQ(reader.span(0, 0)->getSize(), Orv::STextBlock::TextStyle().m_size);
    EXPECT_EQ(reader.span(0, 1)->getSize(), 30);
}

TEST(RichTextXml, ImageNamesAreOnlyTakenFromInsideTheResourcesFolder) {
    TestSupport::TempDir program;
    std::filesystem::create_directories(program.path() / "resources" / "icons");
    std::filesystem::create_directories(program.path() / "resources-other");
    std::ofstream(program.file("resources/icons/a.png")) << "x";
    std::ofstream(program.file("secret.png")) << "x";
    std::filesystem::create_symlink(program.file("secret.png"), program.file("resources/link.png"));
    const U8String folder(program.path().string().c_str());

    struct Case {
        const char* name;
        bool allowed;
    };
    const Case cases[] = {
        {"resources/icons/a.png", true},
        {"resources/icons/missing.png", true}, // inside; the resource manager reports what is missing
        {"resources", false},
        {"resources/", false},
        {"secret.png", false},
        {"/etc/passwd", false},
        {"resources/../secret.png", false},
        {"resources/./icons/a.png", false},
        {"./resources/icons/a.png", false},
        {"resources-other/a.png", false},
        {"resources/link.png", false}, // a link leading out of the folder
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Orv::STextServices::IsInsideResources(c.name, folder), c.allowed) << c.name;
    }
}

TEST(RichTextXml, ImagesLoadOnlyHeldNamesAndNamesInsideTheResourcesFolder) {
    TestSupport::TempDir program;
    std::filesystem::create_directories(program.path() / "resources");
    Orv::SBitmap pixels(nullptr, 3, 2);
    pixels.fillColor(Orv::SColor::Red);
    ASSERT_TRUE(pixels.writeToFile(U8String(program.file("resources/pic.png").c_str())));
    ASSERT_TRUE(pixels.writeToFile(U8String(program.file("outside.png").c_str())));
    const U8String folder(program.path().string().c_str());
    Orv::SResourceManager manager;

    EXPECT_EQ(Orv::STextServices::LoadImage("resources/pic.png", nullptr, folder), nullptr);
    Orv::SImage* inside = Orv::STextServices::LoadImage("resources/pic.png", &manager, folder);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->getWidth(), 3u);

    // Outside the folder: refused, and nothing is kept for the name.
    const U8String outside(program.file("outside.png").c_str());
    for (const U8String& name : {outside, U8String("resources/../outside.png"), U8String("../outside.png")}) {
        EXPECT_EQ(Orv::STextServices::LoadImage(name, &manager, folder), nullptr) << name.data();
        EXPECT_FALSE(manager.holdsResource(name)) << name.data();
    }
    // A name the program loaded itself is taken wherever it lies.
    Orv::SImage* held = manager.loadImage(outside);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(Orv::STextServices::LoadImage(outside, &manager, folder), held);
}

} // namespace
