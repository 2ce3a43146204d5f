#include "orvapp/image/SImage.h"
#include "orvapp/richtext/STextBlock.h"
#include "orvapp/richtext/STextLayouter.h"
#include "tests/support/FixedGlyphSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>

namespace {

using Orv::STextBlock;
using Paragraph = STextBlock::Paragraph;
using Span = STextBlock::Span;
using Image = STextBlock::Image;

static_assert(!std::is_copy_constructible_v<STextBlock> && !std::is_copy_assignable_v<STextBlock>,
              "a block owns its paragraphs and layouter");
static_assert(!std::is_copy_constructible_v<Paragraph> && !std::is_copy_assignable_v<Paragraph>,
              "a paragraph owns its nodes");

// A block with one paragraph per text, one span each, laid out with fixed measures.
struct Fixture {
    STextBlock block;
    TestSupport::FixedGlyphSource glyphs;

    explicit Fixture(std::initializer_list<const char*> texts = {}) {
        block.getLayouter()->setGlyphSource(&glyphs);
        for (const char* text : texts) {
            Paragraph* paragraph = Paragraph::Create();
            block.addParagraph(paragraph);
            paragraph->addNode(Span::Create(text));
        }
    }
    Span* span(int paragraph, uint32_t node = 0) {
        return static_cast<Span*>(block.getParagraph(paragraph)->getNode(node));
    }
    int charCount() const { return block.getLayouter()->m_chars.size(); }
};

TEST(RichTextModel, TextHashMultipliesBy131OverSignedBytesAndKeeps31Bits) {
    struct Case {
        const char* text;
        uint32_t hash;
    };
    const Case cases[] = {
        {"", 0},
        {"a", 97},
        {"ab", 97 * 131 + 98},
        // 0xC3 0xA9 count as -61 and -87.
        {"\xC3\xA9", static_cast<uint32_t>(-61 * 131 - 87) & 0x7FFFFFFFu},
        // Five characters already wrap at 32 bits; the top bit is dropped.
        {"hello",
         static_cast<uint32_t>(((((104u * 131u + 101u) * 131u + 108u) * 131u + 108u) * 131u + 111u)) & 0x7FFFFFFFu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Span::TextHash(c.text), c.hash) << c.text;
    }
    EXPECT_NE(Span::TextHash("caf\xC3\xA9"), Span::TextHash("caf\xC3\xA8")); // differ only by a byte >= 0x80
}

TEST(RichTextModel, SetTextMarksTheBlockOnlyWhenTheHashChanges) {
    Fixture f({"hello"});
    f.span(0)->setText("hello"); // the hash was 0: a first setText marks
    EXPECT_TRUE(f.block.needsRelayout());
    f.block.relayout();
    f.span(0)->setText("hello");
    EXPECT_FALSE(f.block.needsRelayout());
    f.span(0)->setText("hell\xC3\xB6");
    EXPECT_TRUE(f.block.needsRelayout());

    Span* loose = Span::Create("x"); // in no paragraph: nothing to mark, the hash is still kept
    loose->setText("y");
    EXPECT_EQ(loose->getTextHash(), Span::TextHash("y"));
    Span::destroy(loose);
}

TEST(RichTextModel, PlainSettersMarkWhenTheValueDiffersFromWhatTheBlockWasLastTold) {
    Fixture f({"x"});
    Span* span = f.span(0);
    span->setSize(12); // the default size: nothing new
    EXPECT_FALSE(f.block.needsRelayout());
    span->setSize(14);
    EXPECT_TRUE(f.block.needsRelayout());
    f.block.relayout();
    span->setSize(12);
    EXPECT_TRUE(f.block.needsRelayout());
    f.block.relayout();
    span->setSize(12);
    EXPECT_FALSE(f.block.needsRelayout());

    // Colours, shadow and hyperlink never mark.
    span->setColor(Orv::SColor::Red);
    span->setBackgroundColor(Orv::SColor::Blue);
    span->setShadow(Orv::SColor::Black, Orv::SVec3(2.0f, 2.0f, 0.0f));
    span->setHRef("https://example.org");
    EXPECT_FALSE(f.block.needsRelayout());
    EXPECT_EQ(span->getColor(), Orv::SColor::Red);
    EXPECT_TRUE(span->isHyperlink());

    // Each measured attribute marks once per change.
    const auto marks = [&](auto&& change) {
        f.block.relayout();
        change();
        const bool marked = f.block.needsRelayout();
        f.block.relayout();
        change();
        return marked && !f.block.needsRelayout();
    };
    EXPECT_TRUE(marks([&] { span->setFont("Second"); }));
    EXPECT_TRUE(marks([&] { span->setWeight(Orv::ETextWeight::Bold); }));
    EXPECT_TRUE(marks([&] { span->setItalic(true); }));
    EXPECT_TRUE(marks([&] { span->setUnderline(true); }));
    EXPECT_TRUE(marks([&] { span->setLineSpacing(1.5f); }));
}

TEST(RichTextModel, FluentSettersChangeTheStyleWithoutTellingTheBlock) {
    Fixture f({"x"});
    f.block.relayout();
    Span* span = f.span(0);
    span->Size(14).Italic(true).Color(Orv::SColor::Green);
    EXPECT_EQ(span->getSize(), 14);
    EXPECT_FALSE(f.block.needsRelayout());
    span->setSize(14); // the block was never told about 14
    EXPECT_TRUE(f.block.needsRelayout());
}

TEST(RichTextModel, ParagraphAlignmentMarksOnChangeOnly) {
    Fixture f({"x"});
    Paragraph* paragraph = f.block.getParagraph(0);
    paragraph->setAlign(Orv::ETextAlign::Left);
    EXPECT_FALSE(f.block.needsRelayout());
    paragraph->setAlign(Orv::ETextAlign::Right);
    EXPECT_TRUE(f.block.needsRelayout());
    f.block.relayout();
    paragraph->Align(Orv::ETextAlign::Center).CenterAlignedLimits(false);
    EXPECT_FALSE(f.block.needsRelayout());
    EXPECT_EQ(paragraph->getAlign(), Orv::ETextAlign::Center);
    EXPECT_FALSE(paragraph->isCenterAlignedLimits());
}

TEST(RichTextModel, CheckRelayoutLaysOutWhenBoxWrapOrScaleChange) {
    Fixture f({"ab"});
    // A new block lays itself out on the first check although nothing marked it.
    EXPECT_EQ(f.charCount(), 0);
    f.block.check_relayout();
    EXPECT_EQ(f.charCount(), 3);

    // Structural changes do not mark: only what check_relayout watches brings a new layout.
    f.block.getParagraph(0)->addNode(Span::Create("c"));
    struct Step {
        const char* what;
        std::function<void()> change;
        bool lays_out;
    };
    const Step steps[] = {
        {"nothing", [] {}, false},
        {"same size", [&] { f.block.setSize(Orv::SSize(100, 100)); }, false},
        {"other height", [&] { f.block.setSize(Orv::SSize(100, 50)); }, true},
        {"wrap", [&] { f.block.setAutoWarp(true); }, true},
        {"same scale", [&] { f.block.setDpi(1.0f); }, false},
        {"other scale", [&] { f.block.setDpi(2.0f); }, true},
        {"NaN scale", [&] { f.block.setDpi(std::nanf("")); }, true},
        {"NaN scale again", [] {}, true},
        {"marking setter",
         [&] {
             f.block.setDpi(1.0f);
             f.block.check_relayout();
             f.span(0)->setSize(30);
         },
         true},
    };
    for (const Step& step : steps) {
        f.block.getParagraph(0)->addNode(Span::Create("d")); // one more character unless laid out
        const int before = f.charCount();
        step.change();
        f.block.check_relayout();
        if (step.lays_out) {
            EXPECT_GT(f.charCount(), before) << step.what;
        } else {
            EXPECT_EQ(f.charCount(), before) << step.what;
        }
        EXPECT_FALSE(f.block.needsRelayout()) << step.what;
    }
}

TEST(RichTextModel, SelectedRangeIsStoredInOrder) {
    STextBlock block;
    block.setSelectedRange(7, 3);
    EXPECT_EQ(block.getSelectedRange().m_begin, 3u);
    EXPECT_EQ(block.getSelectedRange().m_end, 7u);
}

TEST(RichTextModel, LookupsCheckTheirIndexes) {
    Fixture f({"a", "b"});
    EXPECT_EQ(f.block.getParagraph(-1), nullptr);
    EXPECT_EQ(f.block.getParagraph(2), nullptr);
    EXPECT_EQ(f.block.getParagraph(std::numeric_limits<int>::max()), nullptr);
    EXPECT_NE(f.block.getParagraph(1), nullptr);
    EXPECT_EQ(f.block.getParagraph(0)->getNode(1), nullptr);
    EXPECT_EQ(f.block.getParagraph(0)->getNode(~0u), nullptr);

    // Insertions past the end append.
    Paragraph* last = Paragraph::Create();
    f.block.insertParagraph(99, last);
    EXPECT_EQ(f.block.getParagraph(2), last);
    EXPECT_EQ(last->getBlock(), &f.block);
    Span* tail = Span::Create("z");
    f.block.getParagraph(0)->insertNode(42, tail);
    EXPECT_EQ(f.block.getParagraph(0)->getNode(1), tail);
    EXPECT_EQ(tail->getParagraph(), f.block.getParagraph(0));
    Span* head = Span::Create("y");
    f.block.getParagraph(0)->insertNode(0, head);
    EXPECT_EQ(head->getId(), 0u);
    EXPECT_EQ(tail->getId(), 2u);
}

TEST(RichTextModel, IdsAreAllBitsSetOutsideTheOwnersList) {
    Fixture f({"a"});
    Span* loose = Span::Create("x");
    EXPECT_EQ(loose->getId(), ~0u);
    Paragraph* looseParagraph = Paragraph::Create();
    EXPECT_EQ(looseParagraph->getId(), ~0u);
    EXPECT_EQ(f.block.getParagraph(0)->getId(), 0u);
    EXPECT_EQ(f.span(0)->getId(), 0u);
    Span::destroy(loose);
    Paragraph::destroy(looseParagraph);
    Paragraph::destroy(nullptr);
    Span::destroy(nullptr);
}

TEST(RichTextModel, NodeNavigationCrossesParagraphsButNotEmptyOnes) {
    Fixture f({"a", "b"});
    f.block.getParagraph(0)->addNode(Span::Create("a2"));
    Paragraph* empty = Paragraph::Create();
    f.block.addParagraph(empty);
    Paragraph* last = Paragraph::Create();
    f.block.addParagraph(last);
    last->addNode(Span::Create("d"));

    STextBlock::Node* a = f.span(0, 0);
    STextBlock::Node* a2 = f.span(0, 1);
    STextBlock::Node* b = f.span(1);
    STextBlock::Node* d = last->getNode(0);
    EXPECT_EQ(a->getNextNode(), a2);
    EXPECT_EQ(a2->getNextNode(), b);
    EXPECT_EQ(b->getPreviousNode(), a2);
    EXPECT_EQ(a->getPreviousNode(), nullptr);
    EXPECT_EQ(b->getNextNode(), nullptr); // the next paragraph is empty
    EXPECT_EQ(d->getPreviousNode(), nullptr);
    EXPECT_EQ(d->getNextNode(), nullptr); // last node of the last paragraph
}

TEST(RichTextModel, CreatingFromASourceCopiesWithoutSharingOwnership) {
    Fixture f({"abc"});
    Span* source = f.span(0);
    source->setSize(20);
    source->setHRef("mailto:a@b.c");
    Span* made = Span::Create("xyz", source);
    EXPECT_EQ(made->getText(), Orv::U8String("xyz"));
    EXPECT_EQ(made->getSize(), 20);
    EXPECT_TRUE(made->isHyperlink());
    EXPECT_EQ(made->getTextHash(), source->getTextHash()); // the hash belongs to the old text
    EXPECT_EQ(made->getParagraph(), source->getParagraph());
    Span* copy = Span::CopyCreate(source);
    EXPECT_EQ(copy->getText(), source->getText());
    EXPECT_TRUE(copy->getStyle() == source->getStyle());
    Span::destroy(made);
    Span::destroy(copy);

    Paragraph* paragraph = f.block.getParagraph(0);
    paragraph->Align(Orv::ETextAlign::Right).CenterAlignedLimits(false);
    Paragraph* settings = Paragraph::Create(paragraph);
    EXPECT_EQ(settings->getAlign(), Orv::ETextAlign::Right);
    EXPECT_FALSE(settings->isCenterAlignedLimits());
    EXPECT_TRUE(settings->getNodes().empty()); // the nodes stay with their one owner
    Paragraph::destroy(settings);              // and so are freed once, with the block

    Orv::SImage picture;
    Image* image = Image::Create(&picture);
    image->Color(Orv::SColor::Red).setSource("resources/a.png");
    Image* imageCopy = Image::CopyCreate(image);
    EXPECT_EQ(imageCopy->getImage(), &picture);
    EXPECT_EQ(imageCopy->getColor(), Orv::SColor::Red);
    EXPECT_EQ(imageCopy->getSource(), Orv::U8String("resources/a.png"));
    Image::destroy(image);
    Image::destroy(imageCopy);
}

TEST(RichTextModel, ImageMetricsFollowTheBlocksPixelScale) {
    Fixture f({});
    Orv::SImage picture;
    picture.resize(10, 21);
    Paragraph* paragraph = Paragraph::Create();
    f.block.addParagraph(paragraph);
    Image* image = Image::Create(&picture);
    paragraph->addNode(image);
    f.block.setDpi(1.5f);
    const Image::Metrics metrics = image->getMetrics();
    EXPECT_FLOAT_EQ(metrics.m_advance, 17.0f);
    EXPECT_EQ(metrics.m_height, 32); // 31.5 rounded
    EXPECT_FLOAT_EQ(metrics.m_bearing_x, 1.0f);
    EXPECT_FLOAT_EQ(metrics.m_bearing_y, 31.5f);
    EXPECT_EQ(image->getSize(), Orv::SSize(10, 21));
    image->setImage(nullptr);
    EXPECT_EQ(image->getSize(), Orv::SSize(0, 0));
}

TEST(RichTextModel, ClearKeepsSettingsAndEmptiesTheLayout) {
    Fixture f({"ab", "c"});
    f.block.setDpi(2.0f);
    f.block.setSelectedRange(1, 2);
    f.block.relayout();
    EXPECT_GT(f.charCount(), 0);
    f.block.clear();
    EXPECT_TRUE(f.block.getParagraphs().empty());
    EXPECT_EQ(f.charCount(), 0);
    EXPECT_TRUE(f.block.getLayouter()->m_lines.empty());
    EXPECT_FLOAT_EQ(f.block.getDpi(), 2.0f);
    EXPECT_EQ(f.block.getSelectedRange().m_end, 2u);
}

TEST(RichTextModel, CharacterVisibilityNeedsAStrictOverlapWithTheTarget) {
    Fixture f({"a"});
    f.block.relayout();
    const Orv::STextLayoutedChar& a = f.block.getLayouter()->m_chars[0]; // box 6 x 12 at (0, 0)
    const Orv::SSize target(100, 50);
    struct Case {
        Orv::SVec2 offset;
        bool visible;
    };
    const Case cases[] = {
        {{-5.0f, 0.0f}, true},   // x + width = 1
        {{-6.0f, 0.0f}, false},  // x + width = 0
        {{99.0f, 0.0f}, true},   // x = 99 < 100
        {{100.0f, 0.0f}, false}, // x = 100
        {{0.0f, -11.0f}, true},  // y + height = 1
        {{0.0f, -12.0f}, false}, {{0.0f, 50.0f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(STextBlock::CheckCharVisible(a, c.offset, &f.block, target), c.visible)
            << c.offset.x << "," << c.offset.y;
    }
    Orv::STextLayoutedChar orphan;
    EXPECT_FALSE(STextBlock::CheckCharVisible(orphan, Orv::SVec2(0.0f, 0.0f), &f.block, target));
}

} // namespace
