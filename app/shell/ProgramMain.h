#pragma once

#include "orvcore/string/U8String.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Qvk {

// What the main function asks of the world, replaceable in tests.
struct ProgramSeams {
    // The free bytes for the user's data; false when they cannot be measured.
    std::function<bool(uint64_t* bytes)> freeBytes;
    // The error box shown when the program cannot start (caption, text).
    std::function<void(const Orv::U8String& caption, const Orv::U8String& text)> errorBox;
    // Why no window could be seen (one line naming the display), or empty; not asked when unset.
    std::function<std::string()> displayProblem;
    // Runs the program with the (absolute) file to open: the application object and its main loop.
    std::function<void(const Orv::U8String& file)> run;
};

// The seams of the real program: the file system of the per-user data folder, the system's error box, and
// Application with its main loop.
ProgramSeams DefaultProgramSeams();

// More than 10 MB (10 * 2^20 bytes) free: the program may start.
bool HasEnoughFreeSpace(uint64_t bytes);

// The main function: refuses to start, with one line on standard error, when there is no display to show
// a window on; refuses with an error box when 10 MB or less are free (or the free space cannot be
// measured); otherwise makes a file argument absolute against the starting folder, makes the
// program's folder the working directory when there is one, and runs the program. Whether it ran.
bool ProgramMain(const Orv::U8String& file, const ProgramSeams& seams = DefaultProgramSeams());

// SIGTERM and SIGINT end the program through its normal shut-down (a modified project copied to the
// auto-save folder, the close report sent) rather than at once; a second one ends it at once.
void InstallTerminationHandlers();

// The entry point: the first argument after the program's name is the file to open. Returns 0, or 1 when
// the program refused to start.
int ProgramEntry(int argc, char** argv);

} // namespace Qvk
