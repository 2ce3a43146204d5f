#include "orvcore/reflect/RtLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace Orv {

void RtLog(RtLogLevel level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) {
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);
    static const char* const words[] = {"Info", "Warning", "Error"};
    std::printf("%s: %s\n", words[static_cast<int>(level)], text.c_str());
}

} // namespace Orv
