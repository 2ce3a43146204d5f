/*
 * Registers GeneratorStyle with reflection, with no fields of its own.
 */
#include "qvkeditor/generator/GeneratorStyle.h"

namespace Qvk {

ORV_REFLECT_CLASS(GeneratorStyle, Orv::SDynamicObject)
ORV_REFLECT_FIELDS(GeneratorStyle) {}

} // namespace Qvk
