#pragma once

namespace Orv {

// Log levels the reflection core reports with (the console's Info, Warning and Error).
enum class RtLogLevel { Info, Warning, Error };

// One printf-formatted line to the console log, default colour.
void RtLog(RtLogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace Orv
