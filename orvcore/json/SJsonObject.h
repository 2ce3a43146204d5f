#pragma once

#include "orvcore/json/SJson.h"

namespace Orv {

// A JSON object node: its children are its members, each under its key name.
class SJsonObject : public SJson {
public:
    SJsonObject() = default;

    // A new, empty heap node with the given key name.
    static SJsonObject* Create(const U8String& name);

    U8String onBeginSerialize(bool pretty, short depth) const override;
    U8String onEndSerialize(bool pretty, short depth) const override;

protected:
    // Opening and closing text shared with arrays, which differ only in their bracket.
    U8String beginText(bool pretty, short depth, char bracket) const;
    U8String endText(bool pretty, short depth, char bracket) const;
};

} // namespace Orv
