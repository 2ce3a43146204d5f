#pragma once

namespace Orv {

// Common root of the toolkit's classes. No data.
class SObject {
public:
    SObject() = default;
    SObject(const SObject&) = default;
    SObject& operator=(const SObject&) = default;
    virtual ~SObject() = default;
};

} // namespace Orv
