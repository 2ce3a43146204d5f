#pragma once

#include "orvcore/json/SJsonObject.h"

namespace Orv {

// A JSON array node: its children are its elements, in order; their key names are not written.
class SJsonArray : public SJsonObject {
public:
    SJsonArray() { m_isArray = true; }

    // A new, empty heap node with the given key name.
    static SJsonArray* Create(const U8String& name);

    U8String onBeginSerialize(bool pretty, short depth) const override;
    U8String onEndSerialize(bool pretty, short depth) const override;
};

} // namespace Orv
