/*
 * Registers the transition entry class for reflection and the easing-curve enumeration with one
 * name per enumerator. Together they let an entry's property, timing and curve be read and written
 * by name instead of by raw value.
 */
#include "orvgui/style/STransitionProperty.h"

#include "orvcore/reflect/SReflect.h"

namespace Orv {

ORV_REFLECT_CLASS(STransitionProperty, SDynamicObject);
ORV_REFLECT_FIELDS(STransitionProperty) {
    // These four fields are listed without the category and style-sheet name that the style
    // classes give their fields.
    ORV_FIELD(m_property);
    ORV_FIELD(m_duration);
    ORV_FIELD(m_delay);
    ORV_FIELD(m_timing_function);
}

// Thirty pairs, one per enumerator, each name spelling its enumerator's identifier exactly, so the
// text form of an easing is the same word used in code.
ORV_REFLECT_ENUM(EEasingFunction, {EEasingFunction::EaseInSine, "EaseInSine"},
                 {EEasingFunction::EaseOutSine, "EaseOutSine"}, {EEasingFunction::EaseInOutSine, "EaseInOutSine"},
                 {EEasingFunction::EaseInCubic, "EaseInCubic"}, {EEasingFunction::EaseOutCubic, "EaseOutCubic"},
                 {EEasingFunction::EaseInOutCubic, "EaseInOutCubic"}, {EEasingFunction::EaseInQuint, "EaseInQuint"},
                 {EEasingFunction::EaseOutQuint, "EaseOutQuint"}, {EEasingFunction::EaseInOutQuint, "EaseInOutQuint"},
                 {EEasingFunction::EaseInCirc, "EaseInCirc"}, {EEasingFunction::EaseOutCirc, "EaseOutCirc"},
                 {EEasingFunction::EaseInOutCirc, "EaseInOutCirc"}, {EEasingFunction::EaseInElastic, "EaseInElastic"},
                 {EEasingFunction::EaseOutElastic, "EaseOutElastic"},
                 {EEasingFunction::EaseInOutElastic, "EaseInOutElastic"}, {EEasingFunction::EaseInQuad, "EaseInQuad"},
                 {EEasingFunction::EaseOutQuad, "EaseOutQuad"}, {EEasingFunction::EaseInOutQuad, "EaseInOutQuad"},
                 {EEasingFunction::EaseInQuart, "EaseInQuart"}, {EEasingFunction::EaseOutQuart, "EaseOutQuart"},
                 {EEasingFunction::EaseInOutQuart, "EaseInOutQuart"}, {EEasingFunction::EaseInExpo, "EaseInExpo"},
                 {EEasingFunction::EaseOutExpo, "EaseOutExpo"}, {EEasingFunction::EaseInOutExpo, "EaseInOutExpo"},
                 {EEasingFunction::EaseInBack, "EaseInBack"}, {EEasingFunction::EaseOutBack, "EaseOutBack"},
                 {EEasingFunction::EaseInOutBack, "EaseInOutBack"}, {EEasingFunction::EaseOutBounce, "EaseOutBounce"},
                 {EEasingFunction::EaseInBounce, "EaseInBounce"},
                 {EEasingFunction::EaseInOutBounce, "EaseInOutBounce"});

} // namespace Orv
