#include "orvcore/platform/PlatformConsole.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <string>
#include <unistd.h>

namespace Orv::Platform {

namespace {

// ANSI colour index: bit 0 red, bit 1 green, bit 2 blue; bright colours use the 90-97 range.
std::string ansiColour(int attribute) {
    const int index = ((attribute & ConsoleRed) != 0 ? 1 : 0) | ((attribute & ConsoleGreen) != 0 ? 2 : 0) |
                      ((attribute & ConsoleBlue) != 0 ? 4 : 0);
    const int code = ((attribute & ConsoleBright) != 0 ? 90 : 30) + index;
    return "\x1b[" + std::to_string(code) + "m";
}

std::atomic<bool> consoleToStandardError{false};

} // namespace

void SetConsoleStream(ConsoleStream stream) {
    consoleToStandardError.store(stream == ConsoleStream::StandardError, std::memory_order_relaxed);
}

void WriteConsoleLine(const char* utf8, size_t size, int attribute) {
    std::FILE* out = consoleToStandardError.load(std::memory_order_relaxed) ? stderr : stdout;
    const bool colour = attribute >= 0 && attribute <= 15 && isatty(fileno(out)) != 0;
    std::string line;
    line.reserve(size + 16);
    if (colour) {
        line += ansiColour(attribute);
    }
    line.append(utf8, size);
    if (colour) {
        line += "\x1b[0m";
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out);
    // Lines must survive a crash even when the stream is a file or a pipe.
    std::fflush(out);
}

size_t FormatLocalTime(const char* format, char* out, size_t capacity) {
    if (capacity == 0) {
        return 0;
    }
    out[0] = '\0';
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return 0;
    }
    return std::strftime(out, capacity, format, &local);
}

} // namespace Orv::Platform
