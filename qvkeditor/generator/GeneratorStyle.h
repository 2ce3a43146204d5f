#pragma once

#include "orvcore/reflect/SReflect.h"

namespace Qvk {

// Base of the reflected style objects that programs edit in the generator panel; concrete styles add the
// fields. Holds nothing itself.
class GeneratorStyle : public Orv::SDynamicObject {
    ORV_REFLECT_BODY(GeneratorStyle);

public:
    GeneratorStyle() = default;
    GeneratorStyle(const GeneratorStyle&) = default;
    GeneratorStyle& operator=(const GeneratorStyle&) = default;
    ~GeneratorStyle() override = default;
};

} // namespace Qvk
