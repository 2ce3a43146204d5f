#pragma once

#include "orvcore/reflect/SObject.h"

namespace Orv {

// Base of classes that live only on the heap: they bring their own creation functions and are
// released with destroy(), never with delete from outside.
class SHeapObject : public SObject {
public:
    SHeapObject(const SHeapObject&) = default;
    SHeapObject& operator=(const SHeapObject&) = default;

    // Heap-only classes bring their own creation functions; the base has none.
    static SHeapObject* Create() { return nullptr; }

    // Deletes the object; returns true.
    virtual bool destroy() = 0;

protected:
    SHeapObject() = default;
    ~SHeapObject() override = default;
};

} // namespace Orv
