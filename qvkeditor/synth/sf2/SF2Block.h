#pragma once

#include "orvcore/memory/SMemory.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

// A growable block of plain values on the shared heap that reports running out of memory instead of
// stopping the program, so that a bank too large for the machine fails to load cleanly. Used by the loader.
template <typename T> class SF2Block {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    SF2Block() = default;
    ~SF2Block() { Orv::SMemory::Free(m_data); }
    SF2Block(const SF2Block&) = delete;
    SF2Block& operator=(const SF2Block&) = delete;

    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](size_t index) { return m_data[index]; }
    const T& operator[](size_t index) const { return m_data[index]; }

    // Makes room for at least count values; false when memory runs out (the block is unchanged then).
    bool reserve(size_t count) {
        if (count <= m_capacity) {
            return true;
        }
        if (count > SIZE_MAX / sizeof(T)) {
            return false;
        }
        auto* const grown = static_cast<T*>(Orv::SMemory::Malloc(count * sizeof(T)));
        if (grown == nullptr) {
            return false;
        }
        Orv::SMemory::Memcpy(grown, m_data, m_size * sizeof(T));
        Orv::SMemory::Free(m_data);
        m_data = grown;
        m_capacity = count;
        return true;
    }

    // count values; new ones are value-initialised. False when memory runs out.
    bool resize(size_t count) {
        if (!reserve(count)) {
            return false;
        }
        for (size_t i = m_size; i < count; ++i) {
            new (&m_data[i]) T();
        }
        m_size = count;
        return true;
    }

    bool append(const T& value) {
        if (m_size == m_capacity && !reserve(m_capacity < 8 ? 8 : m_capacity * 2)) {
            return false;
        }
        new (&m_data[m_size]) T(value);
        ++m_size;
        return true;
    }

    // Hands the block over to the caller, who frees it with Orv::SMemory::Free.
    T* release() {
        T* const block = m_data;
        m_data = nullptr;
        m_size = m_capacity = 0;
        return block;
    }

private:
    T* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
