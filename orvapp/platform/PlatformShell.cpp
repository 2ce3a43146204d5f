/*
 * Opens a link or a file with the desktop's default program. Classify sorts the text into a link,
 * an existing file or a refusal; Argument makes a file's path absolute; Open starts xdg-open
 * through posix_spawnp with that single argument and reaps the child on a detached thread.
 */
#include "orvapp/platform/PlatformShell.h"

#include "orvcore/log/SConsole.h"
#include "orvcore/string/U8String.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <thread>

extern char** environ;

namespace Orv {

namespace {

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    // Only the text is lowered, so the prefix must be written in lower case.
    const size_t length = std::char_traits<char>::length(prefix);
    if (text.size() < length) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

bool HasControlCharacter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes 0x00 to 0x1F and DEL count as control characters; bytes from 0x80 up pass, so
        // UTF-8 text is kept.
        return u < 0x20 || u == 0x7F;
    });
}

} // namespace

PlatformShell::Target PlatformShell::Classify(const std::string& text) {
    if (text.empty() || HasControlCharacter(text)) {
        return Target::Refused;
    }
    if ((StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://")) && text.size() > 8) {
        return Target::Link;
    }
    if (StartsWithNoCase(text, "mailto:") && text.size() > 7) {
        return Target::Link;
    }
    struct stat info {};
    // A relative text is resolved against the working directory. Anything that exists counts,
    // folders included.
    if (stat(text.c_str(), &info) == 0) {
        return Target::File;
    }
    return Target::Refused;
}

std::string PlatformShell::Argument(const std::string& text, Target target) {
    if (target != Target::File) {
        return text;
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(text, error);
    // When the path cannot be made absolute, the text is passed on as given.
    return error ? text : absolute.string();
}

bool PlatformShell::Open(const std::string& text) {
    const Target target = Classify(text);
    if (target == Target::Refused) {
        SConsole::Get()->log(
            U8String::Format("shellExecute: refused \"%s\": not an http, https or mailto link, nor an existing file",
                             text.c_str()),
            ELogType::Warning);
        return false;
    }
    std::string argument = Argument(text, target);
    char program[] = "xdg-open";
    char* const argv[] = {program, argument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads /dev/null as standard input instead of this program's own.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    // posix_spawnp looks xdg-open up on PATH. A non-zero result is an error number, and no child
    // exists then.
    const int result = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        SConsole::Get()->log(
            U8String::Format("shellExecute: cannot start xdg-open for \"%s\" (error %d)", argument.c_str(), result),
            ELogType::Error);
        return false;
    }
    // Reap it in the background, so that no zombie stays behind and the caller never waits.
    std::thread([pid]() {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace Orv
