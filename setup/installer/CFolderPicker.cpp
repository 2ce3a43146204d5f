/*
 * Starts helper processes with posix_spawn. CFolderPicker runs zenity or kdialog as a folder
 * dialog whose answer comes back through a non-blocking pipe. Begin starts it, and Poll is called
 * repeatedly until it reports that the dialog finished. The other functions start a program in a
 * folder, run a program and wait for its exit code under a merged environment, or hand an absolute
 * path to xdg-open. Apart from the picker's reaping and RunProgram's wait, the children are
 * started and left running.
 */
#include "setup/installer/CFolderPicker.h"

#include "orvcore/platform/FindOnPath.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Setup {

namespace {

constexpr std::size_t kMaxAnswerBytes = 64 * 1024;

// The pointers point into `arguments`, which must outlive the result and must not be resized. The
// trailing null ends the list for exec.
std::vector<char*> ArgumentVector(std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    return argv;
}

} // namespace

CFolderPicker::~CFolderPicker() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_pipe >= 0) {
        close(m_pipe);
    }
}

CFolderPicker::CStart CFolderPicker::Begin(const std::string& title) {
    // While a dialog is running, Begin starts no second one.
    if (m_pid > 0) {
        return CStart::Started;
    }
    std::vector<std::string> arguments;
    if (const std::string zenity = Orv::Platform::FindOnPath("zenity"); !zenity.empty()) {
        arguments = {zenity, "--file-selection", "--directory", "--title=" + title};
    } else if (const std::string kdialog = Orv::Platform::FindOnPath("kdialog"); !kdialog.empty()) {
        arguments = {kdialog, "--getexistingdirectory", "--title", title};
    } else {
        return CStart::NoTool;
    }
    int fds[2];
    // O_CLOEXEC keeps the pipe ends out of the child; dup2 onto stdout still gives the child the
    // write end.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return CStart::Failed;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<char*> argv = ArgumentVector(arguments);
    pid_t pid = -1;
    const int result = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its copy of the write end, so the read end reaches end of file once the
    // dialog exits.
    close(fds[1]);
    if (result != 0) {
        close(fds[0]);
        return CStart::Failed;
    }
    // A non-blocking read end lets Poll return at once while the dialog is still open.
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    m_pid = pid;
    m_pipe = fds[0];
    m_output.clear();
    return CStart::Started;
}

bool CFolderPicker::Poll(std::string& chosen) {
    if (m_pid <= 0) {
        return false;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(m_pipe, buffer, sizeof buffer);
        if (n > 0) {
            // Reading continues past 64 KiB so the child never blocks on a full pipe. Chunks that
            // arrive after the cap are dropped, so the output can overshoot the cap by up to one 4
            // KiB chunk.
            if (m_output.size() < kMaxAnswerBytes) {
                m_output.append(buffer, static_cast<size_t>(n));
            }
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return false; // still open
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        break; // end of the answer
    }
    int status = 0;
    // This wait blocks only after end of file, when the dialog has closed its output.
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    close(m_pipe);
    m_pipe = -1;
    chosen.clear();
    // A cancelled dialog exits nonzero, which leaves `chosen` empty while the call still returns
    // true. Otherwise `chosen` is the first line of the output.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        chosen = m_output.substr(0, m_output.find('\n'));
    }
    return true;
}

bool LaunchProgram(const std::string& program, const std::string& folder) {
    std::vector<std::string> arguments = {program};
    std::vector<char*> argv = ArgumentVector(arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child starts in `folder`; its exit is never waited for.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    const int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0;
}

int RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
    std::vector<std::string> copy = arguments;
    std::vector<char*> argv = ArgumentVector(copy);
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        // A name keeps its '=', so "PATH=/usr/bin" is replaced by "PATH=/opt" but not by
        // "PATHX=1". The caller's settings go after the inherited ones.
        const std::string name = variable.substr(0, variable.find('=') + 1);
        const bool replaced = std::any_of(environment.begin(), environment.end(),
                                          [&](const std::string& set) { return set.rfind(name, 0) == 0; });
        if (!replaced) {
            variables.push_back(variable);
        }
    }
    variables.insert(variables.end(), environment.begin(), environment.end());
    std::vector<char*> envp = ArgumentVector(variables);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int result = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        return -1;
    }
    int status = 0;
    // The wait is retried when a signal interrupts it. The result is -1 when spawning or waiting
    // fails or when the child was killed by a signal.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool OpenWithDesktop(const std::string& path) {
    const std::string opener = Orv::Platform::FindOnPath("xdg-open");
    // Only an existing absolute path is handed on, and only when xdg-open is on the PATH.
    if (opener.empty() || path.empty() || path[0] != '/' || access(path.c_str(), F_OK) != 0) {
        std::fprintf(stderr, "cannot open %s: no xdg-open or no such file\n", path.c_str());
        return false;
    }
    std::vector<std::string> arguments = {opener, path};
    std::vector<char*> argv = ArgumentVector(arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int result = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0;
}

} // namespace Setup
