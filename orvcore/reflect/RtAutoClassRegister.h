#pragma once

#include "orvcore/reflect/RtAccess.h"

namespace Orv {

// Static registration object of a reflected class T: registers T's record with the class factory while
// T's library loads. `Base` names a base class of T and has no effect. Does nothing at exit: records are
// never unregistered.
template <typename T, typename Base> class RtAutoClassRegister {
public:
    RtAutoClassRegister() { RtAccess::RegisterClass(T::StaticClass()); }
    virtual ~RtAutoClassRegister() = default;
};

} // namespace Orv
