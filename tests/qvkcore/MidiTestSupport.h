#pragma once

#include "qvkcore/midi/MidiFile.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace QvkTest {

using Bytes = std::vector<uint8_t>;

// A fresh folder under the test temp folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

void writeFile(const std::string& path, const Bytes& bytes);
void writeText(const std::string& path, const std::string& text);
Bytes readFile(const std::string& path);
std::vector<std::string> readLines(const std::string& path);

// Reads bytes as a MIDI file (through a file on disk) into file; returns the text thrown, "" when none.
std::string readError(const Bytes& bytes, Qvk::Midi::MidiFile& file);

// Full path of an installed program, "" when it is not on PATH.
std::string findTool(const std::string& name);
// Runs the program with arguments (no shell; output discarded) and returns its exit status, -1 on failure.
int runTool(const std::vector<std::string>& argv);

// The file in the CSV form the midicsv tool prints, line by line.
std::vector<std::string> toMidiCsv(const Qvk::Midi::MidiFile& file);

} // namespace QvkTest
