/*
 * Keeps the name-to-record map behind the factory singleton: register_class fills it, and every
 * static lookup reaches it through Get(). A name keeps the first record registered under it.
 * Lookups hand back the stored SClass pointer, and GetClasses copies the records out in the map's
 * ascending name order.
 */
#include "orvcore/reflect/SClassFactory.h"

#include "orvcore/reflect/RtLog.h"
#include "orvcore/reflect/SClass.h"

#include <map>
#include <string>

namespace Orv {

// Ordered by the names' bytes taken as unsigned (std::char_traits<char> compares that way).
struct SClassFactory::Registry {
    std::map<std::string, SClass*> records;
};

SClassFactory::SClassFactory() : m_registry(std::make_unique<Registry>()) {}

// Defined here, where Registry is a complete type, because the unique_ptr member must destroy a
// Registry.
SClassFactory::~SClassFactory() = default;

SClassFactory* SClassFactory::Get() {
    static SClassFactory factory;
    return &factory;
}

void SClassFactory::register_class(SClass* record) {
    if (record == nullptr) {
        return;
    }
    // The first record registered under a name stays.
    m_registry->records.emplace(record->getName(), record);
}

// A null name and an unknown name both give false and store null into a non-null out.
bool SClassFactory::IsClassExist(const char* name, SClass** out) {
    SClass* record = nullptr;
    if (name != nullptr) {
        const auto& records = Get()->m_registry->records;
        const auto found = records.find(name);
        if (found != records.end()) {
            record = found->second;
        }
    }
    if (out != nullptr) {
        *out = record;
    }
    return record != nullptr;
}

SClass* SClassFactory::GetClass(const char* name) {
    SClass* record = nullptr;
    if (!IsClassExist(name, &record)) {
        // A null name is printed as empty text.
        RtLog(RtLogLevel::Warning, "[Reflect] SClassFactory::GetClass() class: \"%s\" not exist!. ",
              name != nullptr ? name : "");
    }
    return record;
}

SArray<SClass*> SClassFactory::GetClasses() {
    SArray<SClass*> classes;
    for (const auto& entry : Get()->m_registry->records) {
        classes.append(entry.second);
    }
    return classes;
}

} // namespace Orv
