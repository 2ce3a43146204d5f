#pragma once

// The run-time data folder (beside the test program, as beside the program) as the working directory for
// as long as the object lives, so that a plain GUI application's resource manager finds "resources/..."
// as the program's own finds it.

#include <filesystem>
#include <system_error>

namespace AppTest {

class ScopedProgramFolder {
public:
    ScopedProgramFolder() {
        std::error_code error;
        m_previous = std::filesystem::current_path(error);
        std::filesystem::current_path(std::filesystem::read_symlink("/proc/self/exe").parent_path(), error);
    }
    ~ScopedProgramFolder() {
        std::error_code error;
        std::filesystem::current_path(m_previous, error);
    }
    ScopedProgramFolder(const ScopedProgramFolder&) = delete;
    ScopedProgramFolder& operator=(const ScopedProgramFolder&) = delete;

private:
    std::filesystem::path m_previous;
};

} // namespace AppTest
