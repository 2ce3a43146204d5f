#include "orvcore/json/SJson.h"

#include "orvcore/json/SJsonObject.h"
#include "orvcore/json/SJsonParser.h"

#include <cstring>
#include <string>

namespace Orv {

U8String SJson::onSerialize() const {
    return U8String();
}

U8String SJson::onBeginSerialize(bool, short) const {
    return U8String();
}

U8String SJson::onEndSerialize(bool, short) const {
    return U8String();
}

SJson* SJson::add(SJson* child) {
    if (child != nullptr) {
        child->m_parent = this;
        m_children.append(child);
    }
    return this;
}

SJson& SJson::operator[](SJson* child) {
    return *add(child);
}

SJson* SJson::getKey(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    for (SJson* child : m_children) {
        if (std::strcmp(child->m_keyName.data(), name) == 0) {
            return child;
        }
    }
    return nullptr;
}

void SJson::destroyTree() {
    SArray<SJson*> pending;
    pending.append(this);
    while (!pending.empty()) {
        SJson* const node = *(pending.end() - 1);
        pending.erase(pending.end() - 1, pending.end());
        for (SJson* child : node->m_children) {
            pending.append(child);
        }
        delete node;
    }
}

U8String SJson::Escape(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        // Continuation and lead bytes of multi-byte characters are never one of these four, so a
        // byte walk treats every code point as the character walk would.
        switch (*p) {
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out += *p;
            break;
        }
    }
    return U8String(out.c_str());
}

namespace {

void appendIndent(std::string& out, bool pretty, int depth) {
    if (pretty && depth > 0) {
        out.append(static_cast<size_t>(depth) * 4, ' ');
    }
}

} // namespace

// The walk keeps its own stack, so the depth of a tree built in code cannot exhaust the call stack.
U8String SJson::stringify(bool pretty, bool isLast, short depth) const {
    struct Frame {
        const SJson* node;
        int next;    // index of the next child to write
        bool isLast; // no comma after the node
        short depth;
    };
    std::string out;

    auto open = [&](const SJson* node, short level) {
        appendIndent(out, pretty, level);
        if (node->m_parent != nullptr && !node->m_parent->isArray()) {
            // The key is escaped like a value, so a parsed key holding a quote or backslash reads back.
            out += '"';
            out += Escape(node->m_keyName.data()).data();
            out += "\": ";
        }
        out += node->onBeginSerialize(pretty, level).data();
        out += node->onSerialize().data();
    };
    auto close = [&](const Frame& frame) {
        out += frame.node->onEndSerialize(pretty, frame.depth).data();
        if (!frame.isLast && frame.node->m_parent != nullptr) {
            out += ',';
            if (pretty) {
                out += '\n';
            }
        }
    };

    SArray<Frame> stack;
    open(this, depth);
    stack.append(Frame{this, 0, isLast, depth});
    while (!stack.empty()) {
        Frame& top = *(stack.end() - 1);
        const int count = top.node->m_children.size();
        if (top.next < count) {
            const SJson* const child = top.node->m_children.data()[top.next];
            const bool last = top.next == count - 1;
            const auto level = static_cast<short>(top.depth + 1);
            ++top.next;
            open(child, level);
            stack.append(Frame{child, 0, last, level}); // may move the block: `top` is not used after this
        } else {
            close(top);
            stack.erase(stack.end() - 1, stack.end());
        }
    }
    return U8String(out.c_str());
}

SJson* SJson::CreateFromString(const U8String& text, SException* error) {
    SJson* root = SJsonObject::Create(U8String("root"));
    SJsonParser::Parse(&root, text, error);
    return root;
}

} // namespace Orv
