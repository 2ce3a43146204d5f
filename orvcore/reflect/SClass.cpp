/*
 * Builds and queries class records. The constructor links a record under its parent and creates
 * its self field. init runs once, creating the default object and calling the field registration
 * function, which fills both the declared-field list and the name map that the lookups read. Name
 * lookups walk from a record up through its parents. Each record owns its fields, self field, name
 * and default object and frees them in its destructor.
 */
#include "orvcore/reflect/SClass.h"

#include "orvcore/memory/SMemory.h"
#include "orvcore/reflect/RtListText.h"
#include "orvcore/reflect/RtLog.h"
#include "orvcore/reflect/SDynamicObject.h"
#include "orvcore/reflect/SSelfField.h"

#include <string>
#include <unordered_map>

namespace Orv {

// Fields by name and by alias; exact byte comparison.
struct SClass::NameMap {
    // Each field is stored under its name and under every accepted alias, so several keys can
    // point at one field.
    std::unordered_map<std::string, SField*> fields;

    SField* find(const char* name) const {
        if (name == nullptr) {
            return nullptr;
        }
        const auto found = fields.find(name);
        return found != fields.end() ? found->second : nullptr;
    }
};

SClass::SClass(const char* name, SClass* parent, unsigned short size, RtClass_FuncSet functions, const char* metadata) {
    Metadata::ParseList(m_metadata, metadata);
    m_size = size;
    // A null name becomes an empty text, so m_name is never null and is always printable with %s.
    m_name = RtCopyText(name != nullptr ? name : "");
    m_parent = parent;
    if (parent != nullptr) {
        // Parent and child are linked by raw pointers only, and children are appended as they are
        // built, which gives getChildren its build order.
        parent->m_children.append(this);
    }
    m_functions = functions;
    m_nameMap = std::make_unique<NameMap>();
    // The self field stands for the whole object: a Class type named after this record, with index
    // 0. access returns it for an empty or "this" path.
    m_selfField = new SSelfField(this, EFieldType(EFieldType::Class, m_name, false, size), "this", 0, 0, "");
}

SClass::~SClass() {
    if (m_defaultObject != nullptr && m_functions.m_delete_function != nullptr) {
        m_functions.m_delete_function(m_defaultObject);
    }
    m_defaultObject = nullptr;
    // Only the declared fields are deleted; alias entries in the name map point at the same
    // objects and are not deleted a second time.
    for (SField* field : m_declaredFields) {
        delete field;
    }
    delete m_selfField;
    SMemory::Free(m_name);
}

SField* SClass::getSelfField() const {
    return m_selfField;
}

const char* SClass::getMetadata(const char* key) const {
    return Metadata::Find(m_metadata, key);
}

SDynamicObject* SClass::newInstance() const {
    if (m_functions.m_create_function == nullptr) {
        RtLog(RtLogLevel::Error, "[Reflect] SClass::newInstance() class: %s lost m_create_function!", m_name);
        return nullptr;
    }
    return m_functions.m_create_function();
}

bool SClass::release(SDynamicObject* object) const {
    if (m_functions.m_delete_function == nullptr) {
        RtLog(RtLogLevel::Error, "[Reflect] SClass::newInstance() class: %s lost m_delete_function!", m_name);
        return false;
    }
    m_functions.m_delete_function(object);
    return true;
}

bool SClass::isDescendantOf(const SClass* other) const {
    if (other == nullptr) {
        return false;
    }
    // Walks up the parent chain, so a record counts as its own descendant. For example, with C
    // under B under A, C is a descendant of A, B and C.
    for (const SClass* record = this; record != nullptr; record = record->m_parent) {
        if (record == other) {
            return true;
        }
    }
    return false;
}

bool SClass::isAssignableFrom(const SClass* other) const {
    if (other == nullptr) {
        return false;
    }
    if (other == this) {
        return true;
    }
    // Searches the children depth-first, so the whole subtree below this record can be visited.
    for (const SClass* child : m_children) {
        if (child->isAssignableFrom(other)) {
            return true;
        }
    }
    return false;
}

void SClass::init(bool deferDefaultObject) {
    // A second call does nothing. With deferDefaultObject set, the default object is left for a
    // separate initDefObject call.
    if (m_initialized) {
        return;
    }
    RtLog(RtLogLevel::Info, "[Reflect] class: <%s> registered. ", m_name);
    if (!deferDefaultObject) {
        initDefObject();
    }
    // Fields are registered after the default object is made, unless that step is deferred.
    // m_initialized is set last, so the lookups refuse to run until registration has finished.
    if (m_functions.m_register_fields_function != nullptr) {
        m_functions.m_register_fields_function();
    }
    m_initialized = true;
}

void SClass::initDefObject() {
    if (m_defaultObject == nullptr && m_functions.m_create_function != nullptr) {
        m_defaultObject = m_functions.m_create_function();
    }
}

void SClass::register_field(const EFieldType& type, const char* name, unsigned short index, uint64_t flags,
                            const char* metadata, const char* aliases) {
    if (name == nullptr) {
        name = "";
    }
    // Unsupported types, and arrays whose element type is unsupported, are logged and skipped, so
    // no field record exists for them.
    if (type == EFieldType::None) {
        RtLog(RtLogLevel::Warning, "[Reflect-FieldRegister] <%s::%s> type: \"%s\" is not support!", m_name, name,
              type.type_name() != nullptr ? type.type_name() : "");
        return;
    }
    if (type == EFieldType::Array) {
        const EFieldType inner = type.inside_type();
        if (inner == EFieldType::None) {
            RtLog(RtLogLevel::Warning, "[Reflect-FieldRegister] <%s::%s> array inner type: \"<%s>\" is not support!",
                  m_name, name, inner.type_name() != nullptr ? inner.type_name() : "");
            return;
        }
    }
    SField* field = new SField(this, type, name, index, flags, metadata);
    RtLog(RtLogLevel::Info, "[Reflect]     field: <%s::%s> registered.", m_name, name);
    m_declaredFields.append(field);
    // emplace leaves an existing key alone, so when a name or alias is already taken, the earlier
    // field keeps it.
    m_nameMap->fields.emplace(name, field);
    for (const std::string& alias : RtSplitListText(aliases)) {
        // Only a leading digit is rejected. Empty pieces, such as those from "a,,b" or a trailing
        // comma, pass this check and are mapped under the empty key.
        if (!alias.empty() && alias.front() >= '0' && alias.front() <= '9') {
            RtLog(RtLogLevel::Warning, "alias name: \"%s\" starts with a number!", alias.c_str());
            continue;
        }
        field->registerAliasName(alias.c_str());
        m_nameMap->fields.emplace(alias, field);
    }
}

SField* SClass::getField(const char* name) const {
    if (!m_initialized) {
        RtLog(RtLogLevel::Warning, "[Reflect] SClass::getField() Reflect system not initialize! please add "
                                   "SReflectSystem::Init(); to your program entrance.");
        return nullptr;
    }
    // The nearest record wins: the derived record's map is searched before each parent's map.
    for (const SClass* record = this; record != nullptr; record = record->m_parent) {
        if (SField* field = record->m_nameMap->find(name)) {
            return field;
        }
    }
    return nullptr;
}

SField* SClass::getDeclaredField(const char* name) const {
    if (!m_initialized) {
        RtLog(RtLogLevel::Warning, "[Reflect] SClass::getDeclaredField() Reflect system not initialize! please add "
                                   "SReflectSystem::Init(); to the your program entrance.");
        return nullptr;
    }
    SField* field = m_nameMap->find(name);
    if (field == nullptr) {
        RtLog(RtLogLevel::Warning, "[Reflect] SClass::getDeclaredField() Field \"%s\" does not exist!",
              name != nullptr ? name : "");
    }
    return field;
}

const SArray<SField*>& SClass::getDeclaredFields() const {
    if (!m_initialized) {
        RtLog(RtLogLevel::Warning, "[Reflect] SClass::getDeclaredFields() Reflect system not initialize! please "
                                   "add SReflectSystem::Init(); to the your program entrance.");
    }
    return m_declaredFields;
}

SArray<SField*> SClass::getFields() const {
    SArray<SField*> fields;
    // No duplicates are removed: a parent field hidden by a derived one still appears here, after
    // the derived one.
    for (const SClass* record = this; record != nullptr; record = record->m_parent) {
        for (SField* field : record->m_declaredFields) {
            fields.append(field);
        }
    }
    return fields;
}

} // namespace Orv
