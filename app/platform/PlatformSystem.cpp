/*
 * Wraps the system services the program needs outside its windows. It starts helper programs with
 * posix_spawnp and waits for them, and reads the executable's path and the working directory. It
 * also measures free disk space, asks the current OpenGL context for its renderer name and shows
 * error boxes. ShowErrorBox goes through ZenityErrorBox, which uses RunAndWait, and falls back on
 * SDL's message box when zenity cannot show the box.
 */
#include "app/platform/PlatformSystem.h"

#include "orvcore/platform/FindOnPath.h"

#include <SDL2/SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Qvk::PlatformSystem {

namespace {

// Runs zenity's error box and waits for it; false when zenity could not be started or did not run.
bool ZenityErrorBox(const std::string& caption, const std::string& text) {
    const std::string zenity = Orv::Platform::FindOnPath("zenity");
    // Only DISPLAY is checked here, so a session with just WAYLAND_DISPLAY gets the SDL box.
    if (zenity.empty() || std::getenv("DISPLAY") == nullptr) {
        return false;
    }
    // --no-markup: the text is shown as it is, never read as Pango markup.
    const std::optional<int> status = RunAndWait(
        {zenity, "--error", "--no-markup", "--title=" + caption, "--text=" + text}, ProgramOutput::Inherited);
    // zenity answers 0 (OK), 1 (closed) or 5 (time-out); 255 and signals mean it could not show the box.
    return status.has_value() && *status != 255;
}

} // namespace

// `arguments` is taken by value because argv points into its strings, which must stay unchanged
// until the spawn.
std::optional<int> RunAndWait(std::vector<std::string> arguments, ProgramOutput output) {
    if (arguments.empty()) {
        return std::nullopt;
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input comes from /dev/null, so the child never reads the program's terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (output == ProgramOutput::Discarded) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    // posix_spawnp searches PATH for a name without a slash.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return std::nullopt;
    }
    int status = 0;
    // The wait is retried only when a signal interrupted it; any other error yields nothing.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
    // A child killed by a signal yields nothing, so a caller comparing the result with 0 counts it
    // as a failure.
    if (!WIFEXITED(status)) {
        return std::nullopt;
    }
    return WEXITSTATUS(status);
}

std::string ExecutablePath() {
    std::error_code error;
    // read_symlink returns the link's whole target, so no fixed buffer limits the path's length.
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string ExecutableFolder() {
    const std::string path = ExecutablePath();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // Example: "/usr/bin/qvk" gives "/usr/bin" and "/qvk" gives "/". An empty path, which has no
    // slash, gives ".".
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string CurrentFolder() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::current_path(error);
    return error ? std::string() : path.string();
}

bool ChangeFolder(const std::string& folder) {
    return chdir(folder.c_str()) == 0;
}

std::string AbsolutePath(const std::string& path) {
    if (path.empty()) {
        return path;
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // Example: "a/../b" with the working directory "/home/u" gives "/home/u/b". On error the input
    // comes back unchanged.
    return error ? path : absolute.lexically_normal().string();
}

bool FreeBytes(const std::string& path, uint64_t* bytes) {
    if (path.empty()) {
        return false;
    }
    std::filesystem::path probe(path);
    // Example: for a missing "/home/u/.local/share/qvk", statvfs fails with ENOENT until an
    // existing folder such as "/home/u" is reached.
    while (true) {
        struct statvfs info {};
        if (statvfs(probe.c_str(), &info) == 0) {
            *bytes = static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
            return true;
        }
        // Other errors, such as a refused permission, end the climb instead of measuring a folder
        // higher up.
        if (errno != ENOENT && errno != ENOTDIR) {
            return false;
        }
        const std::filesystem::path parent = probe.parent_path();
        // The root's parent is itself and a single relative name's parent is empty, so the climb
        // always ends.
        if (parent.empty() || parent == probe) {
            return false;
        }
        probe = parent;
    }
}

std::string GpuRendererName() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GL_GetCurrentContext() == nullptr) {
        return "";
    }
    constexpr unsigned int Renderer = 0x1F01; // GL_RENDERER
    using GetString = const unsigned char* (*)(unsigned int);
    // glGetString is fetched through SDL at run time, so no OpenGL library link is needed. It
    // answers only for the context current on this thread.
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* text = getString != nullptr ? getString(Renderer) : nullptr;
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

void ShowErrorBox(const std::string& caption, const std::string& text) {
    // The message is written first, so it reaches standard error even when no box can be shown.
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    if (ZenityErrorBox(caption, text)) {
        return;
    }
    // Without video (no display) SDL cannot show a box either; the line above is all the user gets then.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr);
}

} // namespace Qvk::PlatformSystem
