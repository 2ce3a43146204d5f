/*
 * Converts a rich text block's paragraphs to and from an XML form: a root element whose p children
 * hold span and img elements. Reading walks the parsed tree and builds each paragraph. It binds
 * the paragraph to the block and appends it to the list before adding its nodes, and it applies
 * attributes through the span and image setters, so marking setters can reach the block. Writing
 * builds a tree from the paragraph list and emits only attributes that differ from a fresh style.
 * It escapes span white space so the decoder can strip the file's own indentation and line breaks.
 */
#include "orvapp/richtext/STextBlock_Serializable.h"

#include "orvapp/richtext/STextServices.h"
#include "orvcore/error/SException.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/string/SUtf8.h"

#include <tinyxml2.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace Orv {

namespace {

using Paragraph = STextBlock::Paragraph;
using Span = STextBlock::Span;
using Image = STextBlock::Image;

// Line feed and carriage return are not blanks here; DecodeSpanText handles line feed on its own.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Text read from outside XML as well-formed UTF-8: the parser passes bytes through as they are and turns
// character references into bytes unchecked (a surrogate among them).
U8String ValidText(const char* text) {
    return U8String(SUtf8::MakeValid(text, std::strlen(text)).c_str());
}

// Up to 8 significant digits, without trailing zeros ("%.8g" in the C locale).
std::string ShortFloat(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 8);
    return std::string(buffer, result.ptr);
}

// A value of 0 or below, or NaN (which fails every comparison), gives 0, so "-1" reads as 0;
// anything above MaxLineSpacing gives MaxLineSpacing.
float ReadLineSpacing(const U8String& text) {
    const float value = text.toFloat();
    if (!(value > 0.0f)) {
        return 0.0f; // also NaN
    }
    return value < STextBlock_Serializable::MaxLineSpacing ? value : STextBlock_Serializable::MaxLineSpacing;
}

// Colours and shadow are written straight into the style, since their setters never mark the block
// anyway. Size, font, weight, italic, underline and line spacing go through setters that mark the
// block when the value changes. Unknown attribute names are ignored.
void ReadSpanAttributes(const tinyxml2::XMLElement* element, Span* span) {
    for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next()) {
        const char* name = attribute->Name();
        const U8String value = ValidText(attribute->Value());
        STextBlock::TextStyle& style = span->getStyle();
        if (std::strcmp(name, "color") == 0) {
            style.m_color.fromString(value);
        } else if (std::strcmp(name, "bkcolor") == 0) {
            style.m_background_color.fromString(value);
        } else if (std::strcmp(name, "shadow-color") == 0) {
            style.m_shadow_color.fromString(value);
        } else if (std::strcmp(name, "shadow-offset") == 0) {
            style.m_shadow_offset.fromString(value);
        } else if (std::strcmp(name, "href") == 0) {
            span->setHRef(value);
        } else if (std::strcmp(name, "size") == 0) {
            // The int is cast down, so values outside 0 to 65535 wrap: 70000 becomes 4464.
            span->setSize(static_cast<uint16_t>(value.toInt32()));
        } else if (std::strcmp(name, "font") == 0) {
            span->setFont(value);
        } else if (std::strcmp(name, "italic") == 0) {
            // Only the exact value "yes" turns it on; any other value, such as "true", turns it
            // off.
            span->setItalic(value == "yes");
        } else if (std::strcmp(name, "underline") == 0) {
            span->setUnderline(value == "yes");
        } else if (std::strcmp(name, "weight") == 0) {
            // An unknown weight leaves the span's weight as it was.
            if (value == "bold") {
                span->setWeight(ETextWeight::Bold);
            } else if (value == "lighter") {
                span->setWeight(ETextWeight::Lighter);
            } else if (value == "normal") {
                span->setWeight(ETextWeight::Normal);
            }
        } else if (std::strcmp(name, "line-spacing") == 0) {
            span->setLineSpacing(ReadLineSpacing(value));
        }
    }
}

void ReadImage(const tinyxml2::XMLElement* element, Image* image) {
    for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next()) {
        if (std::strcmp(attribute->Name(), "src") == 0) {
            // The node keeps its name, so that writing gives it back even when the image did not load.
            image->setSource(ValidText(attribute->Value()));
            image->setImage(STextServices::LoadImage(image->getSource()));
        } else if (std::strcmp(attribute->Name(), "color") == 0) {
            // The tint starts from the node's current colour, white from Create, and fromString
            // then reads the value into it.
            SColor tint = image->getColor();
            tint.fromString(U8String(attribute->Value()));
            image->setColor(tint);
        }
    }
}

void ReadParagraph(const tinyxml2::XMLElement* element, Paragraph* paragraph) {
    // An align value other than left, center or right leaves the alignment unchanged. The
    // paragraph's block is already set by the caller, so setAlign can mark it.
    if (const char* align = element->Attribute("align")) {
        if (std::strcmp(align, "left") == 0) {
            paragraph->setAlign(ETextAlign::Left);
        } else if (std::strcmp(align, "center") == 0) {
            paragraph->setAlign(ETextAlign::Center);
        } else if (std::strcmp(align, "right") == 0) {
            paragraph->setAlign(ETextAlign::Right);
        }
    }
    // Child elements other than span and img are skipped, as is any text directly inside p.
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (std::strcmp(child->Name(), "span") == 0) {
            Span* span = Span::Create(STextBlock_Serializable::DecodeSpanText(child->GetText()));
            // The span joins the paragraph before its attributes are read, so the marking setters
            // find the block through the span's paragraph.
            paragraph->addNode(span);
            ReadSpanAttributes(child, span);
        } else if (std::strcmp(child->Name(), "img") == 0) {
            Image* image = Image::Create(nullptr);
            paragraph->addNode(image);
            ReadImage(child, image);
        }
    }
}

// With reverse, each child goes in front of the earlier ones, so paragraphs, and the nodes within
// each paragraph, come out opposite to list order.
void Insert(tinyxml2::XMLNode* parent, tinyxml2::XMLNode* child, bool reverse) {
    if (reverse) {
        parent->InsertFirstChild(child);
    } else {
        parent->InsertEndChild(child);
    }
}

// Size, colour and font are compared with `defaults`, and the rest with the TextStyle member
// defaults, so a span with a default style gets no attributes. Normal weight is never written. The
// escaped text goes in as the element's content.
void WriteSpan(tinyxml2::XMLElement* element, const Span* span, const STextBlock::TextStyle& defaults) {
    const STextBlock::TextStyle& style = span->getStyle();
    if (!span->getHRef().empty()) {
        element->SetAttribute("href", span->getHRef().data());
    }
    if (style.m_size != defaults.m_size) {
        element->SetAttribute("size", static_cast<unsigned>(style.m_size));
    }
    if (style.m_color != defaults.m_color) {
        element->SetAttribute("color", style.m_color.toString().data());
    }
    if (style.m_background_color != SColor::Transparent) {
        element->SetAttribute("bkcolor", style.m_background_color.toString().data());
    }
    if (style.m_font != defaults.m_font) {
        element->SetAttribute("font", style.m_font.data());
    }
    if (style.m_italic != 0) {
        element->SetAttribute("italic", "yes");
    }
    if (style.m_shadow_color != SColor::Transparent) {
        element->SetAttribute("shadow-color", style.m_shadow_color.toString().data());
    }
    if (style.m_shadow_offset != SVec3(1.0f, 1.0f, 0.0f)) {
        element->SetAttribute("shadow-offset", style.m_shadow_offset.toString().data());
    }
    if (style.m_underline != 0) {
        element->SetAttribute("underline", "yes");
    }
    if (style.m_weight == ETextWeight::Bold) {
        element->SetAttribute("weight", "bold");
    } else if (style.m_weight == ETextWeight::Lighter) {
        element->SetAttribute("weight", "lighter");
    }
    if (style.m_line_spacing != 1.0f) {
        element->SetAttribute("line-spacing", ShortFloat(style.m_line_spacing).c_str());
    }
    element->SetText(STextBlock_Serializable::EncodeSpanText(span->getTextRef()).data());
}

// The name the image was read under wins; otherwise the name STextServices gives for the image;
// with neither, src is written empty.
void WriteImage(tinyxml2::XMLElement* element, const Image* image) {
    U8String source = image->getSource();
    if (source.empty() && image->getImage() != nullptr) {
        source = STextServices::ImageName(image->getImage());
    }
    element->SetAttribute("src", source.data());
    // White is the tint Create gives, so it is left out.
    if (image->getColor() != SColor::White) {
        element->SetAttribute("color", image->getColor().toString().data());
    }
}

} // namespace

// Every space, line feed, tab and backslash is escaped, so any literal white space in the output
// is layout that the decoder may strip; "a b\" becomes "a\sb\\". The walk stops at the first zero
// byte.
U8String STextBlock_Serializable::EncodeSpanText(const U8String& text) {
    std::string encoded;
    encoded.reserve(text.size());
    for (const char* c = text.data(); *c != '\0'; ++c) {
        switch (*c) {
        case ' ':
            encoded += "\\s";
            break;
        case '\n':
            encoded += "\\n";
            break;
        case '\t':
            encoded += "\\t";
            break;
        case '\\':
            encoded += "\\\\";
            break;
        default:
            encoded += *c;
            break;
        }
    }
    return U8String(encoded.c_str());
}

// Reverses EncodeSpanText and drops the indentation around the text: "\n    a\sb\n  " decodes to
// "a b". A null text, from an element without content, gives an empty string.
U8String STextBlock_Serializable::DecodeSpanText(const char* text) {
    if (text == nullptr) {
        return U8String();
    }
    // The markers are ASCII, so the walk goes by bytes; the bytes of other characters pass unchanged.
    const size_t length = std::strlen(text);
    // The end loses its trailing blanks and then at most one line feed, so "a\n\n" keeps one
    // literal line feed.
    size_t trimmedEnd = length;
    while (trimmedEnd > 0 && IsBlank(text[trimmedEnd - 1])) {
        --trimmedEnd;
    }
    if (trimmedEnd > 0 && text[trimmedEnd - 1] == '\n') {
        --trimmedEnd;
    }

    std::string decoded;
    decoded.reserve(length);
    bool escape = false;
    bool leading = true; // no non-blank character seen yet
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        // Escapes are decoded even before the first plain character, and they do not end the
        // leading stretch. So "\s  x" gives " x": the literal blanks after the escaped space are
        // still dropped.
        if (escape) {
            escape = false;
            switch (c) {
            case 's':
                decoded += ' ';
                break;
            case 't':
                decoded += '\t';
                break;
            case 'n':
                decoded += '\n';
                break;
            case '\\':
                decoded += '\\';
                break;
            default:
                break; // an unknown escape is dropped with its backslash
            }
            continue;
        }
        if (c == '\\') {
            escape = true;
            continue;
        }
        if (leading) {
            // The writer escapes every space, tab and line feed of the text, so literal white space before
            // the first character is the file's layout, however many lines it spans: all of it goes.
            if (IsBlank(c) || c == '\n') {
                continue;
            }
            leading = false;
        }
        // Only literal bytes are cut here; a backslash just before the cut takes the next byte as
        // its escape, even one past the cut.
        if (i >= trimmedEnd) {
            continue;
        }
        decoded += c;
    }
    // The bytes came from the parser unchecked, so the result is made well-formed UTF-8 here.
    return U8String(SUtf8::MakeValid(decoded).c_str());
}

// Appends one paragraph for each p child of the root, after any paragraphs the list already holds.
// The root's name is not checked, and other children of the root are skipped.
bool STextBlock_Serializable::deserialize(const U8String& xml, SException* error) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    const size_t bytes = xml.size() > 0 ? xml.size() - 1 : 0;
    const char* fault = nullptr;
    std::string message;
    if (document.Parse(xml.data(), bytes) != tinyxml2::XML_SUCCESS) {
        message = std::string("rich text XML: ") + (document.ErrorStr() != nullptr ? document.ErrorStr() : "");
        // fault points into message, which lives until the function returns, so the report below
        // can still use it.
        fault = message.c_str();
    } else if (document.RootElement() == nullptr) {
        fault = "rich text XML: the document has no root element";
    }
    if (fault != nullptr) {
        // With an error object the failure is reported only there; without one it goes to the
        // console as a warning. In both cases no paragraph has been added.
        if (error != nullptr) {
            *error = SException(1, fault);
        } else {
            SConsole::Get()->log(U8String("STextBlock_Serializable::deserialize() ") + fault, ELogType::Warning);
        }
        return false;
    }

    const tinyxml2::XMLElement* root = document.RootElement();
    for (const tinyxml2::XMLElement* element = root->FirstChildElement("p"); element != nullptr;
         element = element->NextSiblingElement("p")) {
        Paragraph* paragraph = Paragraph::Create();
        // The block is set and the paragraph appended before its content is read, so setters
        // inside ReadParagraph can mark the block.
        paragraph->setBlock(m_block);
        m_paragraphs->append(paragraph);
        ReadParagraph(element, paragraph);
    }
    return true;
}

U8String STextBlock_Serializable::serialize(bool reverse) const {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    document.InsertEndChild(document.NewDeclaration(R"(xml version="1.0" encoding="UTF-8" standalone="no")"));
    tinyxml2::XMLElement* root = document.NewElement("document");
    document.InsertEndChild(root);
    // A null paragraph list gives a root with no paragraphs; null paragraphs and null nodes are
    // skipped.
    if (m_paragraphs != nullptr) {
        for (const Paragraph* paragraph : *m_paragraphs) {
            if (paragraph == nullptr) {
                continue;
            }
            tinyxml2::XMLElement* p = document.NewElement("p");
            // Left alignment, the reader's default, is not written; centre limits and the first
            // character are never written.
            if (paragraph->getAlign() == ETextAlign::Center) {
                p->SetAttribute("align", "center");
            } else if (paragraph->getAlign() == ETextAlign::Right) {
                p->SetAttribute("align", "right");
            }
            Insert(root, p, reverse);
            // Made once per paragraph, from the font collection's defaults at that moment.
            const STextBlock::TextStyle defaults;
            for (const STextBlock::Node* node : paragraph->getNodes()) {
                if (node == nullptr) {
                    continue;
                }
                // Bare nodes write nothing.
                if (node->m_type == STextBlock::Node::SpanNode) {
                    tinyxml2::XMLElement* span = document.NewElement("span");
                    WriteSpan(span, static_cast<const Span*>(node), defaults);
                    Insert(p, span, reverse);
                } else if (node->m_type == STextBlock::Node::ImageNode) {
                    tinyxml2::XMLElement* img = document.NewElement("img");
                    WriteImage(img, static_cast<const Image*>(node));
                    Insert(p, img, reverse);
                }
            }
        }
    }
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    // XML readers turn a carriage return into a line feed (XML 1.0, 2.11), so one in a text or a value is
    // written as a character reference; the printer itself writes none.
    std::string printed;
    for (const char* c = printer.CStr(); *c != '\0'; ++c) {
        if (*c == '\r') {
            printed += "&#13;";
        } else {
            printed += *c;
        }
    }
    return U8String(printed.c_str());
}

} // namespace Orv
