#pragma once

// Scratch folders, text files, outside tools, environment and captured log lines for the test programs of
// every library.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace TestSupport {

// Marks the running test skipped for `why` (a tool, font or device this machine lacks), or failed where the
// CI variable is set: scripts/install-deps installs everything there, so a missing piece is a fault. The
// caller returns after it; QVK_SKIP_OR_FAIL does both.
inline void SkipOrFail(const std::string& why) {
    if (std::getenv("CI") != nullptr) {
        FAIL() << "CI must run this test: " << why;
    }
    GTEST_SKIP() << why;
}

// Skips the test (or fails it under CI) for `why` and returns from the function it is used in.
#define QVK_SKIP_OR_FAIL(why)                                                                                          \
    do {                                                                                                               \
        TestSupport::SkipOrFail(why);                                                                                  \
        return;                                                                                                        \
    } while (false)

// A fresh folder under the test temp folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::path(testing::TempDir()) / "qvk-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot create a folder from " << pattern;
        }
        m_path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Full path of an installed program, "" when it is not on PATH.
inline std::string FindTool(const std::string& name) {
    const char* variable = std::getenv("PATH");
    std::stringstream folders(variable != nullptr ? variable : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = (std::filesystem::path(folder) / name).string();
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return "";
}

// The interpreter for the tests' Python helpers: Debian's, which scripts/install-deps installs, else the first
// python3 on PATH ("" without one). A version manager's shim ahead on PATH runs a shell and several helper
// programs before the interpreter on every start, seconds of CPU for each mock server or script.
inline std::string Python3() {
    return access("/usr/bin/python3", X_OK) == 0 ? std::string("/usr/bin/python3") : FindTool("python3");
}

// Pointers to the texts, ended by a null, for the exec family; valid while `texts` lives.
inline std::vector<char*> CStringList(const std::vector<std::string>& texts) {
    std::vector<char*> list;
    for (const std::string& text : texts) {
        list.push_back(const_cast<char*>(text.c_str()));
    }
    list.push_back(nullptr);
    return list;
}

// Runs argv[0] with the arguments (no shell), standard output to `output` (or discarded), standard error
// discarded. The exit status, or -1.
inline int RunTool(const std::vector<std::string>& argv, const std::string& output = "/dev/null") {
    std::vector<char*> args = CStringList(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Starts a program found on PATH with extra environment entries ("NAME=value"), without waiting; standard
// output and error go to `outputFile` (or are discarded). Its pid, or -1.
inline pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
                   const char* outputFile = nullptr) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> argv = CStringList(arguments);
    std::vector<char*> envp = CStringList(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const char* const sink = outputFile != nullptr ? outputFile : "/dev/null";
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, sink, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

// Waits for a spawned program: its exit status, 128 + the signal that ended it, or -1.
inline int WaitExit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// The file's bytes; empty when it cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file's lines without their line ends (LF or CRLF).
inline std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// Sets environment variables for the life of the object (for libraries that read them, such as a sound
// server's client) and puts the old values back after.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        for (auto saved = m_saved.rbegin(); saved != m_saved.rend(); ++saved) {
            if (saved->had) {
                setenv(saved->name.c_str(), saved->value.c_str(), 1);
            } else {
                unsetenv(saved->name.c_str());
            }
        }
    }

    void set(const char* name, const std::string& value) {
        const char* const old = std::getenv(name);
        m_saved.push_back({name, old != nullptr ? old : "", old != nullptr});
        setenv(name, value.c_str(), 1);
    }
    void unset(const char* name) {
        const char* const old = std::getenv(name);
        m_saved.push_back({name, old != nullptr ? old : "", old != nullptr});
        unsetenv(name);
    }

private:
    struct Saved {
        std::string name;
        std::string value;
        bool had;
    };
    std::vector<Saved> m_saved;
};

// What `action` writes to standard output, where the program's log lines go.
inline std::string CapturedLog(const std::function<void()>& action) {
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

} // namespace TestSupport
