#pragma once

// Small Standard MIDI Files built byte by byte for tests: a format-1 file from raw track events, a track of
// quarter notes, and writing the bytes to a file.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace TestSupport {

using SmfData = std::vector<uint8_t>;

// A format-1 Standard MIDI File at `division` ticks a quarter note from raw track event bytes (each track gets
// its chunk header).
inline SmfData Smf(uint16_t division, const std::vector<SmfData>& tracks) {
    SmfData file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    file.push_back(static_cast<uint8_t>(tracks.size() >> 8));
    file.push_back(static_cast<uint8_t>(tracks.size()));
    file.push_back(static_cast<uint8_t>(division >> 8));
    file.push_back(static_cast<uint8_t>(division));
    for (const SmfData& events : tracks) {
        const size_t size = events.size();
        file.insert(file.end(), {'M', 'T', 'r', 'k', static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16),
                                 static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)});
        file.insert(file.end(), events.begin(), events.end());
    }
    return file;
}

// Track events at 96 ticks a quarter note: each key a quarter note at velocity 100 after the one before, then
// the end of the track.
inline SmfData QuarterNotes(const std::vector<int>& keys) {
    SmfData events;
    for (const int key : keys) {
        events.insert(events.end(),
                      {0x00, 0x90, static_cast<uint8_t>(key), 100, 0x60, 0x80, static_cast<uint8_t>(key), 0});
    }
    events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
    return events;
}

// Writes the bytes as the file `path`; the path.
inline std::string WriteSmf(const std::string& path, const SmfData& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

} // namespace TestSupport
