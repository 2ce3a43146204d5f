#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Setup {

// The first of `paths` (an index into it) that a process of this user runs as its program or has mapped
// (a shared library, a mapped data file), looked up in /proc. This process itself is not counted. Files
// that do not exist are never in use. Opening a file for appending, the other platform's test, succeeds
// on Linux even while a program runs from it.
std::optional<std::size_t> FirstFileInUse(const std::vector<std::string>& paths);

} // namespace Setup
