#pragma once

// A little-endian byte builder for hand-made project files in tests.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace QvpTest {

struct Bytes {
    std::vector<uint8_t> data;

    Bytes& u8(uint8_t value) {
        data.push_back(value);
        return *this;
    }
    Bytes& u16(uint16_t value) { return u8(static_cast<uint8_t>(value)).u8(static_cast<uint8_t>(value >> 8)); }
    Bytes& i16(int16_t value) { return u16(static_cast<uint16_t>(value)); }
    Bytes& u32(uint32_t value) { return u16(static_cast<uint16_t>(value)).u16(static_cast<uint16_t>(value >> 16)); }
    Bytes& i32(int32_t value) { return u32(static_cast<uint32_t>(value)); }
    Bytes& f32(float value) {
        uint32_t raw = 0;
        std::memcpy(&raw, &value, 4);
        return u32(raw);
    }
    Bytes& raw(const std::string& bytes) {
        data.insert(data.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Bytes& str16(const std::string& text) { return i16(static_cast<int16_t>(text.size())).raw(text); }
    Bytes& str32(const std::string& text) { return i32(static_cast<int32_t>(text.size())).raw(text); }
    Bytes& append(const Bytes& other) {
        data.insert(data.end(), other.data.begin(), other.data.end());
        return *this;
    }
    // A 4-byte size placeholder; returns its offset.
    size_t mark() {
        const size_t at = data.size();
        u32(0);
        return at;
    }
    // Patches the placeholder with the bytes from it to the end (or with `value`).
    void patch(size_t at) { patchValue(at, static_cast<uint32_t>(data.size() - at)); }
    void patchValue(size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            data[at + i] = static_cast<uint8_t>(value >> (8 * i));
        }
    }
    size_t size() const { return data.size(); }
};

// An empty metadata list, or one with the given entries.
inline Bytes metadata(const std::vector<std::pair<std::string, std::string>>& entries = {}) {
    Bytes bytes;
    bytes.u32(static_cast<uint32_t>(entries.size()));
    for (const auto& [key, value] : entries) {
        bytes.u32(static_cast<uint32_t>(key.size()) | (static_cast<uint32_t>(value.size()) << 8)).raw(key).raw(value);
    }
    return bytes;
}

// A header of the given format version announcing `chunks` chunks, with an empty metadata list.
inline Bytes header(int16_t formatVersion, uint32_t chunks, int16_t minMajor = 3, int16_t minMinor = 1,
                    int16_t minPatch = 2, const std::string& instrument = "Instrument") {
    Bytes bytes;
    bytes.raw("QVP").i16(formatVersion).i16(3).i16(0).i16(0).i16(minMajor).i16(minMinor).i16(minPatch);
    const size_t size = bytes.mark();
    bytes.i32(0).u32(500000).i16(3).i16(8);
    if (formatVersion > 0) {
        bytes.i32(150000);
    }
    bytes.i16(480).i32(2).str16(instrument).u32(chunks);
    bytes.patch(size);
    bytes.append(metadata());
    return bytes;
}

// A chunk with the given tag around `body`.
inline Bytes chunk(const std::string& tag, const Bytes& body) {
    Bytes bytes;
    bytes.raw(tag);
    const size_t size = bytes.mark();
    bytes.append(body);
    bytes.patch(size);
    return bytes;
}

// One track record from its track size on, with the given size table and raw events.
inline Bytes trackRecord(const std::string& name, const Bytes& sizeTable, int16_t tableCount, uint32_t eventCount,
                         const Bytes& events) {
    Bytes bytes;
    const size_t trackSize = bytes.mark();
    const size_t fixedSize = bytes.mark();
    bytes.str16(name).u32(1).i32(7).u32(3).u8(1);
    bytes.patch(fixedSize);
    bytes.append(metadata());
    const size_t eventsSize = bytes.mark();
    bytes.u32(eventCount).i16(tableCount).append(sizeTable).append(events);
    bytes.patch(eventsSize);
    bytes.patch(trackSize);
    return bytes;
}

inline Bytes note(int32_t tick, uint8_t key, uint32_t length, uint8_t velocity) {
    Bytes bytes;
    bytes.u8(0x10).u8(0).i32(tick).u8(key).u32(length).u8(velocity);
    return bytes;
}

} // namespace QvpTest
