#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/reflect/EFieldType.h"
#include "orvcore/reflect/Metadata.h"
#include "orvcore/reflect/NonCopyable.h"
#include "orvcore/reflect/RtClass_FuncSet.h"
#include "orvcore/reflect/SAccessResult.h"

#include <cstdint>
#include <memory>

namespace Orv {

class SDynamicObject;
class SException;
class SField;
class SSelfField;
struct SResetFilter;
struct RtAccess;

// Class record of one reflected class: name (without namespace), reflection parent, instance size, the
// create/delete/field functions, reflected fields, default object and metadata. One record per class,
// built on the first StaticClass() call and kept until process exit; registered by name with
// SClassFactory while the class's library loads.
//
// Threads: records are built and initialised on the main thread during load and start-up
// (SReflectSystem::Init); afterwards they are only read.
class SClass : public NonCopyable {
public:
    // name: the class name without namespace (copied). parent: the reflection parent's record or null.
    // size: bytes of an instance. metadata: "key=value,key=value" list text, or null.
    SClass(const char* name, SClass* parent, unsigned short size, RtClass_FuncSet functions,
           const char* metadata = nullptr);
    ~SClass() override;

    const char* getName() const { return m_name; }
    SClass* getParent() const { return m_parent; }
    unsigned short getSize() const { return m_size; }
    SDynamicObject* getDefValueObj() const { return m_defaultObject; }
    SField* getSelfField() const;
    // Records whose parent is this record, in the order they were built (not owned).
    const SArray<SClass*>& getChildren() const { return m_children; }
    const RtClass_FuncSet& getFunctions() const { return m_functions; }
    bool isInitialized() const { return m_initialized; }

    // Value of the first metadata entry whose key equals `key` byte for byte, or null.
    const char* getMetadata(const char* key) const;

    // A new instance made by the create function; null (and an error logged) without one.
    SDynamicObject* newInstance() const;
    // Deletes `object` with the delete function and returns true; false (error logged, object kept)
    // without one.
    bool release(SDynamicObject* object) const;

    // True when `other` is this record or one of its parents.
    bool isDescendantOf(const SClass* other) const;
    // True when `other` is this record or a record below it.
    bool isAssignableFrom(const SClass* other) const;

    // Fields: by name or alias on this record or any parent (a derived class's field hides a parent's).
    SField* getField(const char* name) const;
    // By name or alias on this record only.
    SField* getDeclaredField(const char* name) const;
    // Fields registered on this record, in registration order.
    const SArray<SField*>& getDeclaredFields() const;
    // All fields: this record's in registration order, then its parent's, up to the root.
    SArray<SField*> getFields() const;

    // Resolves a field path ("style.border", "list[2][0]", "this") inside `object` (null: types only).
    // Failures go into `error` when given (codes 1-4), else to the log; the result is then empty.
    SAccessResult access(const char* path, SDynamicObject* object, SException* error = nullptr) const;
    // Copies the value at `path` from `source` (null: this record's default object) into `target`,
    // recursively, limited by `filter` (null: everything).
    void reset(const char* path, SDynamicObject* target, SDynamicObject* source = nullptr,
               const SResetFilter* filter = nullptr) const;
    // True when the value at `path` in `object` differs from the default object's.
    bool isModified(const char* path, SDynamicObject* object) const;

private:
    friend class SReflectSystem;
    friend struct RtAccess;
    struct NameMap;

    void init(bool deferDefaultObject);
    void initDefObject();
    void register_field(const EFieldType& type, const char* name, unsigned short index, uint64_t flags,
                        const char* metadata, const char* aliases);

    char* m_name = nullptr;
    SClass* m_parent = nullptr;
    uint16_t m_size = 0;
    bool m_initialized = false;
    SDynamicObject* m_defaultObject = nullptr;
    SSelfField* m_selfField = nullptr;
    SArray<SField*> m_declaredFields;
    std::unique_ptr<NameMap> m_nameMap;
    SArray<SClass*> m_children;
    RtClass_FuncSet m_functions;
    SArray<Metadata> m_metadata;
};

} // namespace Orv
