#pragma once

#include <cstdint>

namespace Setup {

// Colours are 0xAARRGGBB.
using CColor = std::uint32_t;

// Root of the setup programs' window classes.
class CObject {
public:
    CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
    virtual ~CObject() = default;
};

} // namespace Setup
