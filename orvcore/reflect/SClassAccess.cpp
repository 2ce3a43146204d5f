// Field paths, reset and the modified test of SClass.

#include "orvcore/container/SAbstractArray.h"
#include "orvcore/error/SException.h"
#include "orvcore/reflect/RtLog.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SResetFilter.h"
#include "orvcore/reflect/SSelfField.h"
#include "orvcore/string/U16String.h"
#include "orvcore/string/U8String.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace Orv {

namespace {

SDynamicObject* AsObject(void* address) {
    return static_cast<SDynamicObject*>(address);
}

// A null slot gives null rather than a dereference, which lets callers chain loads along paths
// that did not resolve.
void* LoadPointer(void* slot) {
    return slot != nullptr ? *static_cast<void**>(slot) : nullptr;
}

// Only char, char16 and wchar pointers count as text. The record cannot tell who owns such text,
// so copying skips it and comparison looks at contents.
bool IsTextPointer(const EFieldType& type) {
    return type.is_ptr() && (type == EFieldType::Char || type == EFieldType::Char16 || type == EFieldType::WChar);
}

// Path parts separated by "."; empty parts dropped.
std::vector<std::string> SplitPath(const char* path) {
    std::vector<std::string> parts;
    std::string part;
    // For example, "a..b." gives "a" and "b". Brackets get no special treatment here, so
    // "list[2].x" splits into "list[2]" and "x".
    for (const char* c = path; *c != '\0'; ++c) {
        if (*c == '.') {
            if (!part.empty()) {
                parts.push_back(std::move(part));
            }
            part.clear();
        } else {
            part.push_back(*c);
        }
    }
    if (!part.empty()) {
        parts.push_back(std::move(part));
    }
    return parts;
}

// Index text as "%d" scanning reads it: 0 when no number starts there.
int32_t ToIndex(const std::string& text) {
    int value = 0;
    // For example, "2" gives 2, " 7" gives 7 because leading spaces are skipped, and "-1" gives
    // -1.
    if (std::sscanf(text.c_str(), "%d", &value) != 1) {
        return 0;
    }
    return value;
}

// A failure found while resolving a path. Code 0 means none, 1 a missing field, 2 an unmatched
// bracket, 3 an index out of range and 4 more indexes than array levels.
struct AccessError {
    short code = 0;
    std::string message;
};

AccessError MakeError(short code, const char* format, ...) __attribute__((format(printf, 2, 3)));

AccessError MakeError(short code, const char* format, ...) {
    // vsnprintf cuts a longer message at 511 characters and keeps the terminator.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return AccessError{code, buffer};
}

SClass* RecordOfType(const EFieldType& type) {
    // Looks up the record by the type's name through the factory and logs when none exists, so
    // callers only need to stop on null.
    SClass* record = SClassFactory::GetClass(type.type_name());
    if (record == nullptr) {
        RtLog(RtLogLevel::Error, "SClass::reset() target.type == EFieldType::Class: the type \"%s\" not exist.",
              type.type_name() != nullptr ? type.type_name() : "");
    }
    return record;
}

bool PassesFilter(const SField* field, const SResetFilter* filter) {
    if (filter == nullptr) {
        return true;
    }
    // A filter with a scope tests its mask only on fields owned by the scope's record or records
    // below it; fields of other records pass unchecked. Without a scope, every field must pass
    // hasFlag with the mask.
    if (filter->scope != nullptr && !field->getOwner()->isDescendantOf(filter->scope)) {
        return true;
    }
    return field->hasFlag(filter->mask);
}

// Counts code units up to the terminator: bytes for char, wchar_t units for WChar, and 16-bit
// units for the rest.
size_t TextUnits(const EFieldType& type, const void* text) {
    if (type == EFieldType::Char) {
        return std::strlen(static_cast<const char*>(text));
    }
    if (type == EFieldType::WChar) {
        return std::wcslen(static_cast<const wchar_t*>(text));
    }
    size_t length = 0;
    for (const char16_t* unit = static_cast<const char16_t*>(text); *unit != 0; ++unit) {
        ++length;
    }
    return length;
}

// Two texts of a text-pointer field differ when exactly one is null or their units differ.
bool TextsDiffer(const EFieldType& type, const void* current, const void* def) {
    if (current == nullptr || def == nullptr) {
        return current != def;
    }
    const size_t length = TextUnits(type, current);
    if (length != TextUnits(type, def)) {
        return true;
    }
    // memcmp compares units times unit size, e.g. 3 char16 units compare 6 bytes. The terminators
    // are left out because the lengths already match.
    const size_t unit = type == EFieldType::Char ? 1 : (type == EFieldType::WChar ? sizeof(wchar_t) : 2);
    return std::memcmp(current, def, length * unit) != 0;
}

// Copies the value of `type` at `origin` into `destination` (see SClass::reset).
void CopyValue(const EFieldType& type, void* destination, void* origin, bool owned, bool shared,
               const SResetFilter* filter) {
    // A null on either side, or copying a value onto itself, is a no-op at every level of the
    // recursion.
    if (destination == nullptr || origin == nullptr || destination == origin) {
        return;
    }
    switch (type.type_id()) {
    case EFieldType::Class: {
        SClass* record = RecordOfType(type);
        if (record == nullptr) {
            return;
        }
        SDynamicObject* target = AsObject(destination);
        SDynamicObject* source = AsObject(origin);
        // For an object pointer field, the slots hold pointers. The copy first decides what the
        // target pointer should hold and then works on the pointees.
        if (type.is_ptr()) {
            auto& targetPointer = *static_cast<SDynamicObject**>(destination);
            SDynamicObject* sourcePointer = *static_cast<SDynamicObject**>(origin);
            // A shared reference copies only the pointer, so both objects then refer to one
            // pointee and nothing is created or destroyed.
            if (shared) {
                targetPointer = sourcePointer;
                return;
            }
            if (targetPointer == sourcePointer) {
                // Both already hold the same object (or both null): nothing to copy, and releasing it
                // here would free the source.
                return;
            }
            if (sourcePointer == nullptr) {
                // A null source clears the target. The old pointee is destroyed only when the
                // field owns it.
                if (targetPointer != nullptr && owned) {
                    targetPointer->destroy();
                }
                targetPointer = nullptr;
                return;
            }
            // An owned target always gets a fresh instance of the field's declared type before the
            // fields are copied. For example, a target holding A and a source holding B: A is
            // destroyed, a new object is created, and B's fields are copied into it.
            if (owned) {
                if (targetPointer != nullptr) {
                    targetPointer->destroy();
                    targetPointer = nullptr;
                }
                targetPointer = record->newInstance();
            }
            if (targetPointer == nullptr) {
                // No object to copy into: a pointer that is neither owned nor shared stays null.
                return;
            }
            target = targetPointer;
            source = sourcePointer;
        }
        // The strings are copied as whole texts, not field by field.
        if (record == U8String::StaticClass()) {
            *static_cast<U8String*>(target) = *static_cast<const U8String*>(source);
            return;
        }
        if (record == U16String::StaticClass()) {
            *static_cast<U16String*>(target) = *static_cast<const U16String*>(source);
            return;
        }
        // Other classes are copied over all of the record's fields, including inherited ones. Each
        // field passes on its own owned and shared flags, and fields that fail the filter are left
        // untouched.
        for (SField* field : record->getFields()) {
            if (PassesFilter(field, filter)) {
                CopyValue(field->type(), field->getAddr(target), field->getAddr(source),
                          field->hasFlag(SField::OwnedObject), field->hasFlag(SField::SharedReference), filter);
            }
        }
        return;
    }
    case EFieldType::Array: {
        // A pointer-to-array field is followed to the array itself. The target is then emptied and
        // refilled with one default element per source element.
        auto* targetArray = static_cast<SAbstractArray*>(type.is_ptr() ? LoadPointer(destination) : destination);
        auto* sourceArray = static_cast<SAbstractArray*>(type.is_ptr() ? LoadPointer(origin) : origin);
        if (targetArray == nullptr || sourceArray == nullptr || targetArray == sourceArray) {
            return;
        }
        const EFieldType element = type.inside_type();
        // Object pointers held as elements are destroyed before clear, since clearing the array
        // only drops the pointers.
        if (element == EFieldType::Class && element.is_ptr()) {
            for (int i = 0; i < targetArray->size(); ++i) {
                if (auto* object = static_cast<SDynamicObject*>(LoadPointer(targetArray->elementAt(i)))) {
                    object->destroy();
                }
            }
        }
        targetArray->clear();
        for (int i = 0; i < sourceArray->size(); ++i) {
            void* added = targetArray->appendDefault();
            if (added == nullptr) {
                // If appending fails, the copy stops and leaves the target shorter than the
                // source.
                return;
            }
            // Elements are always copied as owned and never shared, whatever the field flags say,
            // so object pointer elements get new instances.
            CopyValue(element, added, sourceArray->elementAt(i), true, false, filter);
        }
        return;
    }
    case EFieldType::None:
        return;
    default:
        break;
    }
    if (IsTextPointer(type)) {
        // The record knows the pointer, not who owns the text: such fields are left as they are.
        return;
    }
    // Other pointers copy the pointee's bytes rather than the pointer, and only when both sides
    // point at distinct non-null values.
    if (type.is_ptr()) {
        destination = LoadPointer(destination);
        origin = LoadPointer(origin);
        if (destination == nullptr || origin == nullptr || destination == origin) {
            return;
        }
    }
    // Plain values are copied as raw bytes, type.size() of them.
    std::memcpy(destination, origin, type.size());
}

// True when the value of `type` at `current` differs from the one at `def` (see SClass::isModified).
bool ValueDiffers(const EFieldType& type, void* current, void* def) {
    if (current == nullptr || def == nullptr) {
        // A path that resolves in the object but not in the default object counts as a change.
        return current != def;
    }
    // The same address is trivially equal; this covers comparing the default object with itself.
    if (current == def) {
        return false;
    }
    switch (type.type_id()) {
    case EFieldType::Class: {
        SClass* record = RecordOfType(type);
        // A class type without a record counts as unchanged.
        if (record == nullptr) {
            return false;
        }
        SDynamicObject* object = AsObject(current);
        SDynamicObject* defaultObject = AsObject(def);
        if (type.is_ptr()) {
            object = *static_cast<SDynamicObject**>(current);
            defaultObject = *static_cast<SDynamicObject**>(def);
            // For pointer fields, one null side is a change, while both null or both pointing at
            // one object is not.
            if (defaultObject == nullptr || object == nullptr) {
                return object != defaultObject;
            }
            if (object == defaultObject) {
                return false;
            }
        }
        if (record == U8String::StaticClass()) {
            return *static_cast<const U8String*>(object) != *static_cast<const U8String*>(defaultObject);
        }
        if (record == U16String::StaticClass()) {
            return *static_cast<const U16String*>(object) != *static_cast<const U16String*>(defaultObject);
        }
        // Any differing field, inherited ones included, makes the object differ. No filter applies
        // here.
        for (SField* field : record->getFields()) {
            if (ValueDiffers(field->type(), field->getAddr(object), field->getAddr(defaultObject))) {
                return true;
            }
        }
        return false;
    }
    case EFieldType::Array: {
        auto* array = static_cast<SAbstractArray*>(type.is_ptr() ? LoadPointer(current) : current);
        auto* defaultArray = static_cast<SAbstractArray*>(type.is_ptr() ? LoadPointer(def) : def);
        // A missing array on either side counts as unchanged, unlike other pointer types, where
        // one null side counts as a change.
        if (array == nullptr || defaultArray == nullptr) {
            return false;
        }
        // Sizes are compared first, so [1,2] against [1,2,3] differs without any element being
        // visited.
        if (array->size() != defaultArray->size()) {
            return true;
        }
        const EFieldType element = type.inside_type();
        for (int i = 0; i < array->size(); ++i) {
            if (ValueDiffers(element, array->elementAt(i), defaultArray->elementAt(i))) {
                return true;
            }
        }
        return false;
    }
    case EFieldType::None:
        return false;
    default:
        break;
    }
    if (IsTextPointer(type)) {
        // Text pointers are compared by content through TextsDiffer, not by address.
        return TextsDiffer(type, LoadPointer(current), LoadPointer(def));
    }
    if (type.is_ptr()) {
        current = LoadPointer(current);
        def = LoadPointer(def);
        if (current == nullptr || def == nullptr) {
            return current != def;
        }
    }
    // The remaining values are compared as raw bytes, type.size() of them.
    return std::memcmp(current, def, type.size()) != 0;
}

} // namespace

SAccessResult SClass::access(const char* path, SDynamicObject* object, SException* error) const {
    // Null, empty and "this" all mean the whole object, paired with the self field at depth 0.
    if (path == nullptr || path[0] == '\0' || std::strcmp(path, "this") == 0) {
        return SAccessResult(object, m_selfField, 0);
    }

    // The loop carries three things: the record the next name is resolved in, the address reached
    // so far, and whether that address is a pointer slot still to be followed. The address is null
    // when only types are resolved or after a null pointer.
    AccessError failure;
    const SClass* current = this;
    void* address = object;
    bool pointerFlag = false;
    bool missingClass = false;
    SField* lastField = nullptr;
    int lastDepth = 0;

    for (const std::string& part : SplitPath(path)) {
        // "this" parts are skipped wherever they stand, so "this.style" resolves like "style".
        if (part == "this") {
            continue;
        }
        // A previous part led to a type with no class record, such as a plain value, so no further
        // field can follow it.
        if (missingClass) {
            failure = MakeError(1, "SClass::access() field: \"%s\" does not exist! ", part.c_str());
            break;
        }

        // Name, then the indexes in square brackets; text between "]" and the next "[" is ignored.
        std::string name;
        std::vector<int32_t> indexes;
        const size_t open = part.find('[');
        if (open == std::string::npos) {
            name = part;
        } else {
            name = part.substr(0, open);
            // For example, "list[2][0]" gives the name "list" and the indexes 2 and 0, while
            // "list[2" fails with code 2.
            size_t search = open;
            while (search != std::string::npos) {
                const size_t close = part.find(']', search + 1);
                if (close == std::string::npos) {
                    failure = MakeError(2, "SClass::access() array ] Not matched ");
                    break;
                }
                indexes.push_back(ToIndex(part.substr(search + 1, close - search - 1)));
                search = part.find('[', close + 1);
            }
            if (failure.code != 0) {
                break;
            }
        }

        // The name or alias is looked up in the current record and then its parents.
        SField* field = current->getField(name.c_str());
        if (field == nullptr) {
            failure = MakeError(1, "SClass::access() field: \"%s\" does not exist! ", part.c_str());
            break;
        }

        if (address != nullptr) {
            // The previous part ended on a pointer, so the slot is followed before the field's
            // address is taken. A null pointer leaves the address null, and the later parts
            // resolve types only.
            if (pointerFlag) {
                address = LoadPointer(address);
            }
            if (address != nullptr) {
                address = field->getAddr(AsObject(address));
            }
        }

        const EFieldType& type = field->type();
        SClass* next = nullptr;
        if (indexes.empty()) {
            pointerFlag = type.is_ptr();
            // For an object pointer that holds an object, that object's own class is used, so
            // fields of a derived class are reachable. Otherwise the declared type's record is
            // used.
            if (address != nullptr && type == EFieldType::Class && type.is_ptr()) {
                if (SDynamicObject* pointee = static_cast<SDynamicObject*>(LoadPointer(address))) {
                    next = pointee->getClass();
                }
            }
            if (next == nullptr) {
                SClassFactory::IsClassExist(type.type_name(), &next);
            }
        } else {
            int maxDepth = 0;
            // maxDepth counts nested array levels, e.g. 2 for an array of arrays of int.
            for (EFieldType level = type; level == EFieldType::Array; level = level.inside_type()) {
                ++maxDepth;
            }
            if (address != nullptr) {
                EFieldType level = type;
                for (size_t i = 0; i < indexes.size(); ++i) {
                    const int depth = static_cast<int>(i) + 1;
                    // These checks run only when an object was given. For example, "grid[1][2][3]"
                    // on an array of arrays fails at depth 3 with code 4.
                    if (depth > maxDepth) {
                        failure =
                            MakeError(4, "SClass::access() multidimensional array overflow! depth: %d maxdepth: %d",
                                      depth, maxDepth);
                        break;
                    }
                    // An array level stored as a pointer is followed before it is indexed.
                    if (level.is_ptr()) {
                        address = LoadPointer(address);
                    }
                    // A null array pointer stops the indexing without an error, and the result
                    // then carries a null address.
                    if (address == nullptr) {
                        break;
                    }
                    auto* array = static_cast<SAbstractArray*>(address);
                    const int size = array->size();
                    // The unsigned compare also rejects negative indexes, e.g. -1 against size 3
                    // fails with code 3.
                    if (static_cast<uint32_t>(indexes[i]) >= static_cast<uint32_t>(size)) {
                        failure = MakeError(3, "SClass::access() index [%d] out of array range!. array size:%d",
                                            indexes[i], size);
                        break;
                    }
                    address = array->elementAt(indexes[i]);
                    level = level.inside_type();
                }
                if (failure.code != 0) {
                    break;
                }
            }
            // The type the indexes lead to: the innermost element type once every level is indexed.
            const EFieldType reached = type.apply_depth(static_cast<unsigned char>(indexes.size()));
            pointerFlag = reached.is_ptr();
            SClassFactory::IsClassExist(reached.type_name(), &next);
        }
        // When the reached type has no record, current is kept so the loop can continue, and the
        // next part, if any, reports code 1.
        missingClass = next == nullptr;
        current = next != nullptr ? next : current;
        lastField = field;
        lastDepth = static_cast<int>(indexes.size());
    }

    // A failure either fills the caller's exception or goes to the log, never both, and it always
    // yields an empty result.
    if (failure.code != 0) {
        if (error != nullptr) {
            *error = SException(failure.code, failure.message.c_str());
        } else {
            RtLog(RtLogLevel::Error, "%s", failure.message.c_str());
        }
        return SAccessResult();
    }
    // A path made only of dots and "this" parts resolves like "this".
    if (lastField == nullptr) {
        return SAccessResult(object, m_selfField, 0);
    }
    // depth tells callers how many indexes the last part applied, for use with apply_depth.
    return SAccessResult(address, lastField, static_cast<int8_t>(lastDepth));
}

void SClass::reset(const char* path, SDynamicObject* target, SDynamicObject* source, const SResetFilter* filter) const {
    // access logs its own failures here. A path that does not resolve in the target ends the reset
    // without copying anything.
    const SAccessResult destination = access(path, target, nullptr);
    if (destination.address == nullptr) {
        return;
    }
    // Without a source, the default object supplies the values. When there is no default object
    // either, the origin address is null and nothing is copied.
    const SAccessResult origin = access(path, source != nullptr ? source : m_defaultObject, nullptr);
    if (origin.address == nullptr) {
        return;
    }
    SField* field = destination.field;
    // The whole-object path skips the top-level filter test, but the filter still applies to every
    // nested field.
    if (field != m_selfField && !PassesFilter(field, filter)) {
        return;
    }
    // apply_depth gives the type after the indexes, so "list[2]" copies one element rather than
    // the whole array. The owned and shared flags still come from the array field.
    const EFieldType type = field->type().apply_depth(static_cast<unsigned char>(destination.depth));
    CopyValue(type, destination.address, origin.address, field->hasFlag(SField::OwnedObject),
              field->hasFlag(SField::SharedReference), filter);
}

bool SClass::isModified(const char* path, SDynamicObject* object) const {
    const SAccessResult result = access(path, object, nullptr);
    if (result.address == nullptr) {
        return false;
    }
    const EFieldType type = result.field->type().apply_depth(static_cast<unsigned char>(result.depth));
    // A null pointer in the object counts as unmodified, whatever the default object holds.
    if (type.is_ptr() && LoadPointer(result.address) == nullptr) {
        return false;
    }
    if (m_defaultObject == nullptr) {
        // Nothing to compare with: a class without a default object reports no change.
        return false;
    }
    // If the path does not resolve in the default object, its address is null, and ValueDiffers
    // reports that as a change.
    const SAccessResult defaults = access(path, m_defaultObject, nullptr);
    return ValueDiffers(type, result.address, defaults.address);
}

} // namespace Orv
