/*
 * Defines the virtual destructor, so kinds deleted through this base are fully destroyed.
 */
#include "qvkeditor/files/ProjectFile.h"

namespace Qvk {

ProjectFile::~ProjectFile() = default;

} // namespace Qvk
