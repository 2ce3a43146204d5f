#pragma once

namespace Orv {

class SClass;
class SDynamicObject;

// Creation of objects from a record or a class name.
class SDynamicObjectMaker {
public:
    SDynamicObjectMaker() = delete;

    // record->newInstance(); null for a null record.
    static SDynamicObject* NewDynamicObjectFromClass(SClass* record);
    // A new object of the class registered under `name`; null and an error when there is none.
    static SDynamicObject* NewDynamicObjectFromName(const char* name);
};

} // namespace Orv
