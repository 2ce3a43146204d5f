#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace Setup {

// The folder chooser: zenity (kdialog where zenity is absent) started with an argument vector; the window
// keeps running while it is open and polls for the answer.
class CFolderPicker {
public:
    enum class CStart { Started, NoTool, Failed };

    CFolderPicker() = default;
    ~CFolderPicker();
    CFolderPicker(const CFolderPicker&) = delete;
    CFolderPicker& operator=(const CFolderPicker&) = delete;

    CStart Begin(const std::string& title);
    bool Running() const { return m_pid > 0; }
    // True once the tool has ended; `chosen` is then the folder, or "" when the user cancelled.
    bool Poll(std::string& chosen);

private:
    pid_t m_pid = -1;
    int m_pipe = -1;
    std::string m_output;
};

// Starts `program` with no arguments as this user, with `folder` as its working folder; whether it started.
bool LaunchProgram(const std::string& program, const std::string& folder);
// Runs `arguments` (the program's full path first) with standard output discarded and waits for it; its exit
// status, or -1 when it could not run or did not exit normally. `environment` entries ("NAME=value") are set
// for it on top of this process's.
int RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {});
// Hands an existing file, by absolute path, to the desktop's opener (xdg-open, started with an argument
// vector, not waited for); whether it started.
bool OpenWithDesktop(const std::string& path);

} // namespace Setup
