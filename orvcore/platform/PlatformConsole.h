#pragma once

#include <cstddef>

namespace Orv::Platform {

// Console text attribute bits, as the log's colour table gives them.
inline constexpr int ConsoleBlue = 1;
inline constexpr int ConsoleGreen = 2;
inline constexpr int ConsoleRed = 4;
inline constexpr int ConsoleBright = 8;
inline constexpr int ConsoleUnchanged = -1;

// Where console lines go. Standard output by default; a program whose standard output is data (a benchmark's
// JSON report) sends its log lines to standard error instead.
enum class ConsoleStream { StandardOutput, StandardError };
void SetConsoleStream(ConsoleStream stream);

// Writes one line (UTF-8 bytes without line feed) and a line feed to the console stream as one write, so
// lines from several threads do not mix, and flushes it. `attribute` (0-15, or ConsoleUnchanged) colours the line with
// ANSI escapes only when that stream is a terminal; the colour is reset before the line feed so the
// shell is not left coloured.
void WriteConsoleLine(const char* utf8, size_t size, int attribute);

// The current local time formatted by strftime into `out` (`capacity` bytes including the zero).
// Returns the length written; 0 (and an empty text) when it does not fit.
size_t FormatLocalTime(const char* format, char* out, size_t capacity);

} // namespace Orv::Platform
