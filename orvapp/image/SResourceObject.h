#pragma once

#include "orvcore/reflect/SReflect.h"

#include <cstdint>

namespace Orv {

// Base of the objects that the resource manager loads by name (images, SVG images).
class SResourceObject : public SDynamicObject {
    ORV_REFLECT_BODY(SResourceObject);

public:
    SResourceObject() = default;
    SResourceObject(const SResourceObject&) = default;
    SResourceObject& operator=(const SResourceObject&) = default;
    ~SResourceObject() override = default;

    // Whether the object came from a resource manager; nothing in the toolkit sets it.
    bool isLoadedFormResourceManager() const { return m_loaded_from_resource_manager != 0; }

protected:
    uint8_t m_loaded_from_resource_manager = 0;
};

} // namespace Orv
