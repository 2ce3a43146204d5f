#pragma once

#include "orvcore/container/SArray.h"
#include "orvgui/stylesheet/SStyleSheet.h"

namespace Orv {

class SClass;

// Turns the values a style sheet gives for a property of one value class into the value, and blends two
// values of that class for a transition. `place` is the address of the field; with `pointer` the field
// holds a pointer to the value (a null pointer is left alone). The handlers are static objects that live
// as long as the library; nothing deletes them through this base.
class SStylePropertyHandler {
public:
    using Groups = SArray<SArray<SStyleSheet::Value>>;

    SClass* getValueClass() const { return m_ValueClass; }
    bool isSupportTransition() const { return m_SupportTransition; }

    // Writes the value from the property's value groups; values that fit no form leave it as it was.
    virtual void parse(void* place, bool pointer, const Groups& values) = 0;
    // Writes into `live` the blend of `from` and `to` at eased progress t (may lie outside 0..1).
    virtual void interpolate(void* live, void* from, void* to, bool pointer, float t) = 0;

protected:
    SStylePropertyHandler(SClass* valueClass, bool supportTransition)
        : m_ValueClass(valueClass), m_SupportTransition(supportTransition) {}
    SStylePropertyHandler(const SStylePropertyHandler&) = delete;
    SStylePropertyHandler& operator=(const SStylePropertyHandler&) = delete;
    ~SStylePropertyHandler() = default;

    // The value at a field's place: the field itself, or what its pointer points at (null for a null pointer).
    template <typename T> static T* Target(void* place, bool pointer) {
        if (place == nullptr) {
            return nullptr;
        }
        return pointer ? *static_cast<T**>(place) : static_cast<T*>(place);
    }
    // The values of the first group (every handler but the transition list's reads only these).
    static const SArray<SStyleSheet::Value>* FirstGroup(const Groups& values) {
        return values.empty() ? nullptr : &values[0];
    }
    // A value's text: a plain value's text or a call's first argument; false for a call without arguments.
    static bool ValueText(const SStyleSheet::Value& value, U8String& text) {
        if (value.args.empty()) {
            return false;
        }
        text = value.args[0];
        return true;
    }
    // As ValueText, with the empty text for a value that has none (numbers then read 0).
    static U8String TextOrEmpty(const SStyleSheet::Value& value) {
        return value.args.empty() ? U8String() : value.args[0];
    }

    SClass* m_ValueClass = nullptr; // not owned
    bool m_SupportTransition = false;
};

} // namespace Orv
