/*
 * Turns a style sheet's transition value into an STransitions list and takes no part in animation.
 * Get hands out one handler, made on first use, that the base class ties to the STransitions
 * class. parse empties the target list and refills it from the parsed groups, one
 * STransitionProperty per usable group, so each parse replaces the list instead of adding to it.
 */
#include "orvgui/stylesheet/STransitions_PropertyHandler.h"

#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SEnumClass.h"
#include "orvcore/reflect/SEnumItem.h"
#include "orvgui/style/STransitions.h"

namespace Orv {

STransitions_PropertyHandler::STransitions_PropertyHandler()
    : SStylePropertyHandler(STransitions::StaticClass(), true) {}

STransitions_PropertyHandler* STransitions_PropertyHandler::Get() {
    static STransitions_PropertyHandler handler;
    return &handler;
}

void STransitions_PropertyHandler::parse(void* place, bool pointer, const Groups& values) {
    STransitions* list = Target<STransitions>(place, pointer);
    if (list == nullptr) {
        return;
    }
    // Cleared before anything is read, so a value whose groups are all empty or invalid leaves an
    // empty list.
    list->clear();
    // Looked up once per parse; without a registered enum class the fourth value is ignored and
    // every entry keeps its default curve.
    auto* easing = dynamic_cast<SEnumClass*>(SClassFactory::GetClass("EEasingFunction"));
    for (const SArray<SStyleSheet::Value>& group : values) {
        if (group.empty()) {
            continue;
        }
        SArray<U8String> texts;
        bool valid = true;
        for (const SStyleSheet::Value& value : group) {
            U8String text;
            // Once one value fails, the && stops calling ValueText, but a text is still appended
            // so the list keeps the group's length.
            valid = valid && ValueText(value, text);
            texts.append(text);
        }
        if (!valid) {
            continue; // a call without arguments ("f()") is no value: the entry is left out
        }
        STransitionProperty entry;
        // The group is not empty here, so texts[0] exists; the values are read by position:
        // property, duration, delay, curve, threshold. Values past the fifth are ignored.
        entry.m_property = texts[0];
        if (texts.size() >= 2) {
            // For example, the group "width 0.5" sets a duration of 0.5 and keeps the default
            // delay, curve and threshold.
            entry.m_duration = texts[1].toFloat();
        }
        if (texts.size() >= 3) {
            entry.m_delay = texts[2].toFloat();
        }
        // An unknown curve name keeps the default curve (the lookup logs it).
        if (texts.size() >= 4 && easing != nullptr) {
            if (SEnumItem* item = easing->getItemByName(texts[3].data())) {
                entry.m_timing_function = static_cast<EEasingFunction>(item->getValue());
            }
        }
        if (texts.size() >= 5) {
            entry.m_discrete_threshold = texts[4].toFloat();
        }
        list->m_propertys.append(entry);
    }
}

// Empty: a transition list is never blended, so the live value stays as it is for every t.
void STransitions_PropertyHandler::interpolate(void*, void*, void*, bool, float) {}

} // namespace Orv
