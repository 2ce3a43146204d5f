/*
 * Formats a printf-style message into a string of exactly the needed size and sends it to the
 * console log, mapping the reflection level to the console's log type.
 */
#include "orvcore/reflect/RtLog.h"

#include "orvcore/log/SConsole.h"
#include "orvcore/string/U8String.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace Orv {

void RtLog(RtLogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures, and it runs on a copy because a va_list can be consumed once;
    // the second pass writes into the string's buffer, with room for the terminator.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) {
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);

    ELogType type = ELogType::Info;
    if (level == RtLogLevel::Warning) {
        type = ELogType::Warning;
    } else if (level == RtLogLevel::Error) {
        type = ELogType::Error;
    }
    SConsole::Get()->log(U8String(text.c_str()), type, ELogColor::Default);
}

} // namespace Orv
