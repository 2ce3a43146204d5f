/*
 * Registers PaperSize for reflection as a value class with no fields.
 */
#include "qvkeditor/generator/PaperSize.h"

namespace Qvk {

ORV_REFLECT_VALUE_CLASS(PaperSize, Orv::SSize)
ORV_REFLECT_FIELDS(PaperSize) {}

} // namespace Qvk
