#pragma once

// Small helpers shared by the fuzz targets.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace FuzzSupport {

// A failed check is a finding: abort so the fuzzer keeps the input.
inline void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Writes the input to one scratch file per process (reused for every input, removed at exit) for readers
// that take a path, and returns that path. `stem` names the file; only the first call's stem counts.
inline const std::string& WriteScratchFile(const char* stem, const uint8_t* data, size_t size) {
    // Removed as the process ends, by the holder's destructor: a handler registered with atexit while the
    // path is made would run after the path is destroyed.
    struct Scratch {
        explicit Scratch(const char* name) {
            path = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
            const int fd = mkstemp(path.data());
            Check(fd >= 0);
            close(fd);
        }
        ~Scratch() { std::remove(path.c_str()); }
        std::string path;
    };
    static const Scratch scratch(stem);
    const std::string& path = scratch.path;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr);
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    Check(std::fclose(file) == 0 && written);
    return path;
}

// The process's one folder of its own under the temporary folder, named from the first call's `stem`, made on
// that call and removed as the process ends.
inline const std::string& ScratchFolder(const char* stem) {
    struct Folder {
        explicit Folder(const char* name) {
            path = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
            Check(mkdtemp(path.data()) != nullptr);
        }
        ~Folder() {
            std::error_code error;
            std::filesystem::remove_all(path, error);
        }
        std::string path;
    };
    static const Folder folder(stem);
    return folder.path;
}

} // namespace FuzzSupport
