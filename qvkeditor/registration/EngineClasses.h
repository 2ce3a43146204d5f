#pragma once

#include <cstdint>
#include <span>

namespace Orv {
class SClass;
}

namespace Qvk {

// The reflected classes and enumerations of the engine library, in the one order in which they are
// registered with the class factory while the library loads (before any static object of the library
// that is not part of this list). Every class also has the registration object of its reflection macro;
// that one finds its record already registered and changes nothing. Enumeration records are built here.
class EngineClasses {
public:
    enum class Kind : uint8_t {
        Object,      // an SClass record
        ValueObject, // an SValueClass record
        Enumeration, // an SEnumClass record
    };

    struct Entry {
        const char* name; // the registered name: the class name without namespace
        Kind kind;
        Orv::SClass* (*record)(); // the record, built on first call
        Orv::SClass* (*parent)(); // the reflection parent's record; null for enumerations
    };

    EngineClasses() = delete;

    // Every entry in registration order.
    static std::span<const Entry> List();
};

} // namespace Qvk
