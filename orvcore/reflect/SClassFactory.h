#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/reflect/NonCopyable.h"

#include <memory>

namespace Orv {

class SClass;

// The process-wide registry of class records by class name (without namespace, byte-exact). Filled by
// the registration objects while each library loads; the first record registered under a name stays.
// Records are not owned and never unregistered. Not locked: it is only read once loading is done.
class SClassFactory : public NonCopyable {
public:
    ~SClassFactory() override;

    // The one instance, made on first use.
    static SClassFactory* Get();

    // Record registered under `name`; null and a warning when there is none.
    static SClass* GetClass(const char* name);
    // The same lookup without a message; `out` (may be null) receives the record or null.
    static bool IsClassExist(const char* name, SClass** out = nullptr);
    // All records in ascending byte order of their names.
    static SArray<SClass*> GetClasses();

private:
    friend struct RtAccess;
    struct Registry;

    SClassFactory();
    void register_class(SClass* record);

    std::unique_ptr<Registry> m_registry;
};

} // namespace Orv
