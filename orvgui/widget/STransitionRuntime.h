#pragma once

#include "orvgui/widget/SWidgetStyleHolder.h"

#include <functional>
#include <map>
#include <string>

namespace Orv {

// Runs a widget's property transitions: starts, restarts, reverses or continues a property's record on a
// state switch, and moves every record one frame along its easing curve, writing the live value from the
// old and the new value. The style holder keeps the records and calls these. GUI thread only.
class STransitionRuntime {
public:
    using Record = SWidget::StyleHolder::PropertyTransition;
    using Records = std::map<std::string, Record>;
    // property: the record's property text; elapsed: seconds the record ran.
    using EndHandler = std::function<void(const U8String& property, float elapsed)>;

    STransitionRuntime() = delete;

    // Starts the record of `property`, or retargets the running one: a switch to a third state restarts
    // it, a switch back to where it came from reverses it over the way it has gone, a switch on to a state
    // it knows continues it. duration, delay: seconds; threshold: eased progress where discrete values
    // (enumerations) switch.
    static void Begin(Records& records, const U8String& fromState, const U8String& toState, const U8String& property,
                      const U8String& fieldName, SStylePropertyHandler* handler, const SAccessResult& live,
                      const SAccessResult& from, const SAccessResult& to, float duration, float delay,
                      EEasingFunction timing, float threshold);

    // One frame of `seconds` for every record, in key order. A record whose curve has passed its end is
    // finished instead: discrete values take their new value, `onEnd` hears of it and the record is
    // erased. `onEnd` may switch states or stop transitions (changing `records`); the tick then goes on
    // with the record after the finished one.
    static void Tick(Records& records, float seconds, const EndHandler& onEnd);

    // Eased progress of a record (1 once its curve is through, or with no time scale).
    static float EasedProgress(const Record& record);
    // Writes the live value of a record at eased progress t.
    static void WriteValue(const Record& record, float t);
};

} // namespace Orv
