#pragma once

#include <string>

namespace Orv {

// Opens links and files with the desktop's default program through xdg-open, started with an argument
// vector (never through a shell).
class PlatformShell {
public:
    PlatformShell() = delete;

    enum class Target { Refused, Link, File };

    // What `text` is to the shell: an http, https or mailto link without control characters, an
    // existing file or folder, or neither (refused).
    static Target Classify(const std::string& text);
    // The argument xdg-open receives: links as they are; files by absolute path, so that a name starting
    // with "-" is never taken for an option.
    static std::string Argument(const std::string& text, Target target);

    // Starts xdg-open for a link or an existing file and does not wait for it. Anything else is refused
    // and logged; so is a failure to start xdg-open. True when xdg-open was started.
    static bool Open(const std::string& text);
};

} // namespace Orv
