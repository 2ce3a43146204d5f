/*
 * Turns an instrument class's metadata into the text the dialogs show. The display name falls back
 * to the class name, and the preset mark is appended only when the "group" entry equals "preset".
 */
#include "app/dialogs/InstrumentClassText.h"

#include "orvcore/reflect/SClass.h"

#include <cstring>

namespace Qvk {

const char* InstrumentDisplayName(const Orv::SClass& instrumentClass) {
    const char* name = instrumentClass.getMetadata("display-name");
    return name != nullptr ? name : instrumentClass.getName();
}

bool InstrumentInGroup(const Orv::SClass& instrumentClass, const char* group) {
    const char* value = instrumentClass.getMetadata("group");
    // `group` must not be null whenever the class has a "group" entry, because strcmp reads it.
    return value != nullptr && std::strcmp(value, group) == 0;
}

Orv::U8String InstrumentChoiceText(const Orv::SClass& instrumentClass) {
    Orv::U8String text(InstrumentDisplayName(instrumentClass));
    if (InstrumentInGroup(instrumentClass, "preset")) {
        text += Orv::U8String("(预设)");
    }
    return text;
}

} // namespace Qvk
