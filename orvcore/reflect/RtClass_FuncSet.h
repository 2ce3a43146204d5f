#pragma once

namespace Orv {

class SDynamicObject;

// The four per-class functions a class record calls. Any of them may be null.
struct RtClass_FuncSet {
    // A new default-constructed instance, or null.
    SDynamicObject* (*m_create_function)() = nullptr;
    // Deletes an instance of the class (objects of other classes are ignored).
    void (*m_delete_function)(SDynamicObject* object) = nullptr;
    // Address of the reflected member registered with `index` inside `object`, or null.
    void* (*m_field_addr_function)(SDynamicObject* object, unsigned short index) = nullptr;
    // Registers the class's reflected fields on its record.
    void (*m_register_fields_function)() = nullptr;
};

} // namespace Orv
