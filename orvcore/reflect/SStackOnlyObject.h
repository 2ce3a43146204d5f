#pragma once

#include "orvcore/reflect/SObject.h"

#include <cstddef>

namespace Orv {

// Base of classes that live only on the stack or inside other objects: new is not available.
class SStackOnlyObject : public SObject {
public:
    SStackOnlyObject() = default;
    SStackOnlyObject(const SStackOnlyObject&) = default;
    SStackOnlyObject(SStackOnlyObject&&) = default;
    SStackOnlyObject& operator=(const SStackOnlyObject&) = default;
    SStackOnlyObject& operator=(SStackOnlyObject&&) = default;

private:
    static void* operator new(size_t) = delete;
    static void* operator new[](size_t) = delete;
    static void operator delete(void*) {}
    static void operator delete[](void*) {}
};

} // namespace Orv
