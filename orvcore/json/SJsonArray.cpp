/*
 * Builds array nodes and gets their bracket text from the object node's shared helpers, so arrays
 * are laid out like objects.
 */
#include "orvcore/json/SJsonArray.h"

namespace Orv {

SJsonArray* SJsonArray::Create(const U8String& name) {
    auto* node = new SJsonArray();
    node->setName(name);
    return node;
}

U8String SJsonArray::onBeginSerialize(bool pretty, short depth) const {
    return beginText(pretty, depth, '[');
}

U8String SJsonArray::onEndSerialize(bool pretty, short depth) const {
    return endText(pretty, depth, ']');
}

} // namespace Orv
