/*
 * Shows open and save file dialogs by running zenity, or kdialog when zenity is not on PATH, as a
 * child process whose standard output carries the chosen path. Run picks the program and builds an
 * argument vector from the Request with ZenityArguments or KdialogArguments. RunProgram then reads
 * the child's output pipe and calls the caller's callback between reads. The chosen file's folder
 * is kept in LastFolder, which StartFolder offers later in the same run. InputBlock keeps a
 * nesting count, switches SDL input events off at its outermost level and puts their earlier
 * states back when that level ends.
 */
#include "app/platform/FileDialog.h"

#include "orvcore/log/SConsole.h"
#include "orvcore/platform/FindOnPath.h"
#include "orvcore/string/U8String.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Qvk::FileDialog {

namespace {

// The folder of the last file chosen in this run; GUI thread.
std::string LastFolder;

// Only an absolute path counts, so a relative folder or an empty LastFolder is never taken as the
// start folder.
bool IsFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && path.front() == '/' && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A save dialog's first name: an absolute one as it is, else inside the start folder.
std::string InFolder(const std::string& folder, const std::string& name) {
    if (!name.empty() && name.front() == '/') {
        return name;
    }
    // Example: folder "/home/u" and name "a.qvp" give "/home/u/a.qvp". An empty name gives
    // "/home/u/", which opens that folder with no name filled in. An empty folder leaves the name
    // as it is.
    return folder.empty() ? name : (folder.back() == '/' ? folder : folder + "/") + name;
}

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// "*.mid;*.midi" as the dialogs list patterns: separated by spaces.
std::string SpacedPatterns(const std::string& pattern) {
    std::string spaced;
    size_t start = 0;
    // "<=" lets the last piece, which has no ";" after it, be taken: "*.mid;*.midi" gives "*.mid
    // *.midi". Empty pieces from ";;" or from an empty pattern add nothing.
    while (start <= pattern.size()) {
        const size_t end = std::min(pattern.find(';', start), pattern.size());
        const std::string piece = pattern.substr(start, end - start);
        if (!piece.empty()) {
            spaced += (spaced.empty() ? "" : " ") + piece;
        }
        start = end + 1;
    }
    return spaced;
}

void Log(const Orv::U8String& line) {
    Orv::LogWarning(line);
}

// Runs the dialog program and collects its standard output; the exit status in `status` (-1: not started).
std::string RunProgram(const std::vector<std::string>& arguments, const std::function<void()>& whileWaiting,
                       int& status) {
    status = -1;
    int pipeEnds[2] = {-1, -1};
    // With O_CLOEXEC the pipe ends reach the child only where dup2 puts the write end onto
    // standard output. The read end then sees end-of-file only when the dialog's own output
    // closes.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return "";
    }
    std::vector<char*> argv;
    // The strings are copied because argv needs non-const char pointers, and they point into
    // `copies`, which outlives the spawn.
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    // The toolkits' chatter about transient parents is of no use to the user.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn does no PATH search, so arguments[0] must be the program's full path, as
    // FindOnPath returns it.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end is closed at once; while it stays open, read never sees end-of-file
    // after the dialog exits.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return "";
    }

    std::string output;
    char buffer[4096];
    while (true) {
        pollfd entry{pipeEnds[0], POLLIN, 0};
        // This 16 ms time-out paces the whileWaiting calls while the dialog is open.
        const int ready = poll(&entry, 1, 16);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (ready > 0) {
            const ssize_t count = read(pipeEnds[0], buffer, sizeof buffer);
            if (count > 0) {
                output.append(buffer, static_cast<size_t>(count));
                // While data keeps arriving, the callback is skipped and the loop reads again
                // until the pipe is empty.
                continue;
            }
            if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
                break; // the dialog closed its output: it is done
            }
        }
        if (whileWaiting) {
            whileWaiting();
        }
    }
    close(pipeEnds[0]);
    int waitStatus = 0;
    // waitpid is retried only after an interruption. Any other failure returns the output with
    // status still -1, which Run reports as a program that could not start.
    while (waitpid(pid, &waitStatus, 0) < 0) {
        if (errno != EINTR) {
            return output;
        }
    }
    // A death by signal becomes 128 plus its number, e.g. 143 for SIGTERM (15). Run logs such a
    // status and treats the dialog as cancelled.
    status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
    return output;
}

} // namespace

std::vector<Filter> ParseFilter(const std::string& pairs) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // Example: "MIDI|*.mid;*.midi|All|*|" splits into four pieces. The final "|" adds no empty
    // piece, because the loop stops once start reaches the size.
    while (start < pairs.size()) {
        const size_t end = std::min(pairs.find('|', start), pairs.size());
        pieces.push_back(pairs.substr(start, end - start));
        start = end + 1;
    }
    std::vector<Filter> filters;
    // Pieces are taken two at a time, so an odd last piece is left out, and a pair with an empty
    // pattern is skipped.
    for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
        if (!pieces[i + 1].empty()) {
            filters.push_back({pieces[i], pieces[i + 1]});
        }
    }
    return filters;
}

std::vector<std::string> ZenityArguments(const std::string& zenity, const Request& request) {
    // "--name=value" keeps a value that starts with "-" from being read as an option.
    std::vector<std::string> arguments = {zenity, "--file-selection", "--title=" + request.title};
    // --confirm-overwrite makes zenity ask before an existing file is chosen; Run relies on this
    // when it shows the dialog again.
    if (request.kind == Request::Kind::Save) {
        arguments.push_back("--save");
        arguments.push_back("--confirm-overwrite");
    }
    // A path ending in "/" opens that folder with no name filled in.
    const std::string start = InFolder(request.folder, request.kind == Request::Kind::Save ? request.defaultName : "");
    if (!start.empty()) {
        arguments.push_back("--filename=" + start);
    }
    for (const Filter& filter : request.filters) {
        arguments.push_back("--file-filter=" + filter.description + " | " + SpacedPatterns(filter.pattern));
    }
    return arguments;
}

std::vector<std::string> KdialogArguments(const std::string& kdialog, const Request& request) {
    // kdialog takes all filters as one argument, one "patterns|description" line each, e.g. "*.mid
    // *.midi|MIDI".
    std::string filters;
    for (const Filter& filter : request.filters) {
        if (!filters.empty()) {
            filters += '\n';
        }
        filters += SpacedPatterns(filter.pattern);
        filters += '|';
        filters += filter.description;
    }
    const char* home = std::getenv("HOME");
    // kdialog's start argument is positional and always passed, so an empty folder falls back to
    // an absolute HOME, else ".".
    std::string start = !request.folder.empty()           ? request.folder
                        : home != nullptr && *home == '/' ? std::string(home)
                                                          : std::string(".");
    if (request.kind == Request::Kind::Save && !request.defaultName.empty()) {
        start = InFolder(start, request.defaultName);
    }
    return {kdialog,       "--title",
            request.title, request.kind == Request::Kind::Save ? "--getsavefilename" : "--getopenfilename",
            start,         filters};
}

std::string StartFolder(const Request& request) {
    if (IsFolder(request.folder)) {
        return request.folder;
    }
    if (IsFolder(LastFolder)) {
        return LastFolder;
    }
    const char* home = std::getenv("HOME");
    // HOME must also be an absolute, existing folder; otherwise the result is empty and zenity
    // gets no --filename.
    return home != nullptr && IsFolder(home) ? std::string(home) : std::string();
}

std::string WithDefaultExtension(const std::string& path, const Request& request) {
    if (request.kind != Request::Kind::Save || request.defaultExtension.empty() || path.empty()) {
        return path;
    }
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last path component is checked for a dot, so "/a.b/song" gets the extension while
    // "song.tar" and ".hidden" do not. Example: "/home/u/song" with "qvp" gives
    // "/home/u/song.qvp".
    return name.find('.') == std::string::npos ? path + "." + request.defaultExtension : path;
}

Result Run(const Request& request, const std::function<void()>& whileWaiting) {
    if (!HasDisplay()) {
        return {Result::Outcome::Unavailable, ""};
    }
    const std::string zenity = Orv::Platform::FindOnPath("zenity");
    // kdialog is looked up only when zenity is missing, so zenity always wins when both exist.
    const std::string kdialog = zenity.empty() ? Orv::Platform::FindOnPath("kdialog") : std::string();
    if (zenity.empty() && kdialog.empty()) {
        return {Result::Outcome::Unavailable, ""};
    }
    Request current = request;
    // The folder is resolved once, and every round reuses it; an absolute defaultName set by a
    // later round takes precedence in InFolder.
    current.folder = StartFolder(request);
    // A name the user typed without its extension gets it added; when a file of that full name exists, the
    // dialog asks again with that name, so that overwriting it is confirmed like any other.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::vector<std::string> arguments =
            zenity.empty() ? KdialogArguments(kdialog, current) : ZenityArguments(zenity, current);
        int status = -1;
        std::string output = RunProgram(arguments, whileWaiting, status);
        if (status < 0) {
            Log(Orv::U8String::Format("File dialog: cannot start %s", arguments[0].c_str()));
            return {Result::Outcome::Unavailable, ""};
        }
        if (status != 0) {
            // Status 1, the cancel answer, is not logged; any other non-zero status is logged.
            if (status != 1) {
                Log(Orv::U8String::Format("File dialog: %s ended with status %d", arguments[0].c_str(), status));
            }
            return {Result::Outcome::Cancelled, ""};
        }
        const size_t lineEnd = output.find('\n');
        if (lineEnd != std::string::npos) {
            // Only the first line is kept, which also drops the newline printed after the path.
            output.resize(lineEnd);
        }
        if (output.empty()) {
            return {Result::Outcome::Cancelled, ""};
        }
        const std::string path = WithDefaultExtension(output, current);
        struct stat info {};
        // The path is accepted when nothing was added or when the extended name does not exist.
        // Example: the user types "/home/u/song" and "/home/u/song.qvp" exists. The dialog reopens
        // with that name so the overwrite is confirmed there, and the next output already has its
        // extension.
        if (path == output || ::stat(path.c_str(), &info) != 0) {
            const size_t slash = path.rfind('/');
            // "slash > 0" keeps a file directly in "/" from setting LastFolder to "".
            if (slash != std::string::npos && slash > 0) {
                LastFolder = path.substr(0, slash);
            }
            return {Result::Outcome::Chosen, path};
        }
        current.defaultName = path;
    }
    // After eight rounds without an accepted path, the request counts as cancelled.
    return {Result::Outcome::Cancelled, ""};
}

namespace {

// The number of living InputBlocks; only the first one constructed and the last one destroyed
// touch SDL.
int BlockDepth = 0;

constexpr SDL_EventType InputEvents[] = {
    SDL_KEYDOWN,         SDL_KEYUP,         SDL_TEXTEDITING, SDL_TEXTINPUT,  SDL_MOUSEMOTION,
    SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL,  SDL_FINGERDOWN, SDL_FINGERUP,
    SDL_FINGERMOTION,    SDL_DROPFILE,      SDL_DROPTEXT,    SDL_DROPBEGIN,  SDL_DROPCOMPLETE,
};

// The states before the block, put back after it (text input is on only while an edit has the focus).
Uint8 SavedStates[std::size(InputEvents)] = {};
// This is set only when BlockInput changed the states, so RestoreInput does nothing when video was
// not initialised.
bool Blocked = false;

void BlockInput() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return;
    }
    for (size_t i = 0; i < std::size(InputEvents); ++i) {
        // SDL_EventState returns the state from before the change, and that state is what gets
        // saved.
        SavedStates[i] = SDL_EventState(InputEvents[i], SDL_IGNORE);
    }
    Blocked = true;
}

void RestoreInput() {
    if (!Blocked) {
        return;
    }
    Blocked = false;
    for (size_t i = 0; i < std::size(InputEvents); ++i) {
        // Any saved state other than disabled is put back as enabled.
        SDL_EventState(InputEvents[i], SavedStates[i] == SDL_DISABLE ? SDL_DISABLE : SDL_ENABLE);
    }
}

} // namespace

InputBlock::InputBlock() {
    // The post-increment makes the test see the depth before this block, so only the outermost
    // block saves the states.
    if (BlockDepth++ == 0) {
        BlockInput();
    }
}

InputBlock::~InputBlock() {
    // Only the block that brings the depth back to zero restores the states.
    if (--BlockDepth == 0) {
        RestoreInput();
    }
}

} // namespace Qvk::FileDialog
