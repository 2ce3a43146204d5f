#pragma once

#include "orvcore/reflect/SDynamicObject.h"
#include "orvcore/reflect/SReflectBody.h"
#include "orvcore/string/U8String.h"
#include "orvgui/style/EEasingFunction.h"

namespace Orv {

// One entry of a style's transition list: which property animates on a state switch, and how.
class STransitionProperty : public SDynamicObject {
    ORV_REFLECT_BODY(STransitionProperty);

public:
    STransitionProperty() = default;
    // duration, delay: seconds; threshold: eased progress above which a discrete value switches.
    STransitionProperty(const U8String& property, float duration, float delay = 0.0f,
                        EEasingFunction timing = EEasingFunction::EaseOutCubic, float threshold = 1.0f)
        : m_property(property), m_duration(duration), m_delay(delay), m_timing_function(timing),
          m_discrete_threshold(threshold) {}
    STransitionProperty(const STransitionProperty&) = default;
    STransitionProperty& operator=(const STransitionProperty&) = default;
    ~STransitionProperty() override = default;

    bool operator==(const STransitionProperty& o) const {
        return m_property == o.m_property && m_duration == o.m_duration && m_delay == o.m_delay &&
               m_timing_function == o.m_timing_function && m_discrete_threshold == o.m_discrete_threshold;
    }

    // A style field name or alias ("opacity", "m_Opacity"), optionally a dotted path.
    U8String m_property;
    float m_duration = 0.5f;
    float m_delay = 0.0f;
    EEasingFunction m_timing_function = EEasingFunction::EaseOutCubic;
    // 1.0: an enumeration switches at the end. Not reflected.
    float m_discrete_threshold = 1.0f;
};

} // namespace Orv
