#pragma once

// An edit block for tests, measured with the fixed glyph source (at the default 12 pixels: Latin characters
// 6 wide, CJK 12, lines 11 tall), with its protected operations opened, its notifications counted, and a
// short notation for its structure: paragraphs joined by '|', nodes by '/', an image written '#'.

#include "orvapp/application/SApplication.h"
#include "orvapp/image/SImage.h"
#include "orvapp/platform/PlatformApplication.h"
#include "orvapp/richtext/STextEditBlock.h"
#include "orvapp/richtext/STextLayouter.h"
#include "tests/support/FixedGlyphSource.h"
#include "tests/support/TestFiles.h"

#include <SDL2/SDL.h>

#include <memory>
#include <string>

namespace RichTextEditTesting {

class EditBlock : public Orv::STextEditBlock {
public:
    using STextEditBlock::clean;
    using STextEditBlock::getRangeInfos;
    using STextEditBlock::hitTest;
    using STextEditBlock::insertText;
    using STextEditBlock::mergeParagraph;
    using STextEditBlock::removeRange;
    using STextEditBlock::split;
    using STextEditBlock::splitNode;
    using STextEditBlock::splitSpan;

    // Editable, laid out from `notation` ('#' images show `picture`).
    explicit EditBlock(const std::string& notation = "", Orv::SImage* picture = nullptr) {
        getLayouter()->setGlyphSource(&glyphs);
        setReadOnly(false);
        setInvalidateCallback([this]() { ++invalidations; });
        setCaretPositionChangeCallback([this]() { ++caretChanges; });
        build(notation, picture);
        relayout();
    }

    void build(const std::string& notation, Orv::SImage* picture) {
        if (notation.empty()) {
            return;
        }
        Paragraph* paragraph = Paragraph::Create();
        addParagraph(paragraph);
        std::string text;
        auto flush = [&]() {
            if (text == "#") {
                paragraph->addNode(Image::Create(picture));
            } else {
                paragraph->addNode(Span::Create(text.c_str()));
            }
            text.clear();
        };
        for (const char c : notation) {
            if (c == '/') {
                flush();
            } else if (c == '|') {
                flush();
                paragraph = Paragraph::Create();
                addParagraph(paragraph);
            } else {
                text += c;
            }
        }
        flush();
    }

    std::string describe() const {
        std::string out;
        for (int p = 0; p < m_paragraphs.size(); ++p) {
            const Paragraph* paragraph = m_paragraphs[static_cast<unsigned>(p)];
            if (p > 0) {
                out += '|';
            }
            for (int i = 0; i < paragraph->getNodes().size(); ++i) {
                const Node* node = paragraph->getNodes()[static_cast<unsigned>(i)];
                if (i > 0) {
                    out += '/';
                }
                if (node->m_paragraph != paragraph) {
                    out += '!'; // a node whose paragraph pointer is wrong
                }
                if (node->m_type == Node::SpanNode) {
                    out += static_cast<const Span*>(node)->getTextRef().data();
                } else {
                    out += '#';
                }
            }
        }
        return out;
    }

    Span* span(int paragraph, int node) const {
        return static_cast<Span*>(getParagraph(paragraph)->getNode(static_cast<uint32_t>(node)));
    }
    uint32_t count() const { return static_cast<uint32_t>(getLayouter()->m_chars.size()); }
    std::pair<uint32_t, uint32_t> selection() const { return {m_selected_begin, m_selected_end}; }
    void select(uint32_t begin, uint32_t end) { setSelectedRange(begin, end); }
    uint32_t anchor() const { return m_anchor; }
    void setAnchor(uint32_t anchor) { m_anchor = anchor; }
    bool pressed() const { return m_pressed != 0; }
    // Caret, anchor and selection in one step, as a click and drag would leave them.
    void place(uint32_t anchor, uint32_t caret) {
        m_anchor = anchor;
        m_caret = caret;
        setSelectedRange(anchor, caret);
    }
    void resetCounts() {
        invalidations = 0;
        caretChanges = 0;
    }

    TestSupport::FixedGlyphSource glyphs;
    int invalidations = 0;
    int caretChanges = 0;
};

// A running application on SDL's offscreen driver whose key-state table the test feeds with key events, so
// that the edit block sees modifiers as it does in the program.
class Keyboard {
public:
    Keyboard() {
        m_environment.set("SDL_VIDEODRIVER", "offscreen");
        m_app = std::make_unique<Orv::SApplication>();
    }
    ~Keyboard() { m_app.reset(); }

    void press(SDL_Scancode scancode) { send(SDL_KEYDOWN, scancode); }
    void release(SDL_Scancode scancode) { send(SDL_KEYUP, scancode); }

private:
    static void send(uint32_t type, SDL_Scancode scancode) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.scancode = scancode;
        Orv::PlatformApplication::Get()->dispatch(event);
    }

    TestSupport::ScopedEnvironment m_environment;
    std::unique_ptr<Orv::SApplication> m_app;
};

// Holds a modifier for the life of the object.
class Held {
public:
    Held(Keyboard& keyboard, SDL_Scancode scancode) : m_keyboard(keyboard), m_scancode(scancode) {
        m_keyboard.press(scancode);
    }
    ~Held() { m_keyboard.release(m_scancode); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    Keyboard& m_keyboard;
    SDL_Scancode m_scancode;
};

} // namespace RichTextEditTesting
