/*
 * Builds object nodes and produces the text that stringify writes around a container's children;
 * arrays call the same beginText and endText with their own bracket.
 */
#include "orvcore/json/SJsonObject.h"

#include <string>

namespace Orv {

SJsonObject* SJsonObject::Create(const U8String& name) {
    auto* node = new SJsonObject();
    node->setName(name);
    return node;
}

U8String SJsonObject::beginText(bool pretty, short depth, char bracket) const {
    std::string text;
    if (pretty) {
        // A member of an object starts on its own line under its key; an array element follows its
        // indentation directly.
        if (m_parent != nullptr && !m_parent->isArray()) {
            text += '\n';
            // Depth 2 gives eight spaces; depth 0 or below gives none.
            text.append(depth > 0 ? static_cast<size_t>(depth) * 4 : 0, ' ');
        }
        text += bracket;
        text += '\n';
    } else {
        text += bracket;
    }
    return U8String(text.c_str());
}

U8String SJsonObject::endText(bool pretty, short depth, char bracket) const {
    std::string text;
    if (pretty) {
        // The closing bracket always starts a new line at the node's own depth; depth 1, for
        // example, gives a line feed, four spaces and the bracket.
        text += '\n';
        text.append(depth > 0 ? static_cast<size_t>(depth) * 4 : 0, ' ');
    }
    text += bracket;
    return U8String(text.c_str());
}

U8String SJsonObject::onBeginSerialize(bool pretty, short depth) const {
    return beginText(pretty, depth, '{');
}

U8String SJsonObject::onEndSerialize(bool pretty, short depth) const {
    return endText(pretty, depth, '}');
}

} // namespace Orv
