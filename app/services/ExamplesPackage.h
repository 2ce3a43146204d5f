#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Qvk {

// The examples package file ("resources/examples.pkg"), little-endian: a 16-byte header (ignored when read),
// an unsigned 16-bit entry count, then per entry a 16-bit name length and the name (UTF-8), a 16-bit display
// text length and the display text (UTF-8), an unsigned 32-bit data size and the scrambled project file.
//
// The scrambling is obfuscation, not protection: it only keeps the example files from being picked out of
// the package by eye. Nothing secret goes through it.
namespace ExamplesPackage {

constexpr size_t HeaderSize = 16;
constexpr size_t KeyLength = 89;

// The package key, fixed at build time (the CMake setting QVK_EXAMPLES_KEY).
std::string_view Key();

// Combines `data` in place with the mask made of `displayText` (not empty) and `key` (KeyLength bytes):
// mask byte i is displayText[i % length] ^ key[i], data byte j is combined with mask byte j % KeyLength. The
// operation is its own inverse. Does nothing when the text is empty or the key has another length.
void Scramble(uint8_t* data, size_t size, std::string_view displayText, std::string_view key = Key());

// One example as it goes into the package: `data` is the plain project file.
struct Entry {
    std::string name;        // file name without extension: the example opens as "examples:/" + name + ".qvp"
    std::string displayText; // shown in the examples window; also the entry's scrambling salt (not empty)
    std::vector<uint8_t> data;
};

// The package file's bytes with every entry scrambled. False, with the reason in `error`, when there are more
// than 65535 entries, a name or text is longer than 65535 bytes, a display text is empty or data exceeds 4 GiB.
bool Write(const std::vector<Entry>& entries, std::vector<uint8_t>& bytes, std::string* error);

} // namespace ExamplesPackage

} // namespace Qvk
