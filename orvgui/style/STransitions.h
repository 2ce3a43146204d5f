#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/reflect/SDynamicValueObject.h"
#include "orvcore/reflect/SReflectBody.h"
#include "orvgui/style/STransitionProperty.h"

namespace Orv {

// A style's transition list. Text form: one bracketed group per entry,
// "[opacity,0.3,0,EaseInQuad],[width,0.5]" (property, duration, delay, easing name, threshold; trailing
// values may be left out).
class STransitions : public SDynamicValueObject {
    ORV_REFLECT_BODY(STransitions);

public:
    STransitions() { m_propertys.setGrowth(150); }
    explicit STransitions(const SArray<STransitionProperty>& propertys) : m_propertys(propertys) {}
    STransitions(const STransitions&) = default;
    STransitions& operator=(const STransitions&) = default;
    ~STransitions() override = default;

    int size() const { return m_propertys.size(); }
    // Destroys every entry.
    void clear() { m_propertys.clear(); }

    // Four values per entry (the threshold is not written); an empty list gives "".
    U8String toString() const override;
    // Replaces the list; a syntax error leaves it empty and gives false. Groups of 0 or more than 5
    // values are skipped; an unknown easing name keeps EaseOutCubic.
    bool fromString(const U8String& text) override;

    SArray<STransitionProperty> m_propertys;
};

} // namespace Orv
