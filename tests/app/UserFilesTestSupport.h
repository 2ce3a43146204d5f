/*
 * Reads and writes whole files as text or as bytes, with the byte forms only converting to and
 * from the text forms around ReadWholeFile and one truncating stream.
 */
#pragma once

// File helpers shared by the tests of the per-user files.

#include "tests/support/TestFiles.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace UserFilesTesting {

inline std::string ReadText(const std::string& path) {
    return TestSupport::ReadWholeFile(path);
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    const std::string text = ReadText(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

inline void WriteText(const std::string& path, const std::string& text) {
    // Binary mode writes bytes unchanged, and trunc drops any old content; a file that fails to
    // open is not reported.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    WriteText(path, std::string(bytes.begin(), bytes.end()));
}

} // namespace UserFilesTesting
