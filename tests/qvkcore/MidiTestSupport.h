#pragma once

#include "qvkcore/midi/MidiFile.h"
#include "tests/support/TestFiles.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace QvkTest {

using Bytes = std::vector<uint8_t>;

using TestSupport::FindTool;
using TestSupport::ReadLines;
using TestSupport::RunTool;
using TestSupport::TempDir;

void writeFile(const std::string& path, const Bytes& bytes);
void writeText(const std::string& path, const std::string& text);
Bytes readFile(const std::string& path);

// Reads bytes as a MIDI file (through a file on disk) into file; returns the text thrown, "" when none.
std::string readError(const Bytes& bytes, Qvk::Midi::MidiFile& file);

// The file in the CSV form the midicsv tool prints, line by line.
std::vector<std::string> toMidiCsv(const Qvk::Midi::MidiFile& file);

} // namespace QvkTest
