#pragma once

namespace Qvk {

// Registers the program's widget, window and style classes with the toolkit's class factory, so that the
// application and widget XML can make them by name. The first call registers them all (and, when the
// reflection system has started already, sets up their fields); later calls do nothing. Nothing is done
// while the library loads: the application calls this first thing, and so do tests that make the program's
// classes by name without one. The list is in ClassRegistration.cpp.
void RegisterProgramClasses();

} // namespace Qvk
