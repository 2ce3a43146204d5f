#pragma once

#include "orvcore/memory/SMemory.h"

#include <cstdint>

namespace Orv {

// Owning, zero-terminated text in a block of the shared heap: the result of whole-text encoding
// conversions. T is char, char16_t or wchar_t. An absent text has size 0 and null data.
template <typename T> class SCharBuffer {
public:
    uint32_t size = 0; // characters (code units) including the terminating zero; 0 when absent
    T* data = nullptr; // the characters, null when absent

    SCharBuffer() = default;

    // Copy of a zero-terminated text, terminator included; null gives an absent buffer.
    SCharBuffer(const T* text) {
        if (text == nullptr) {
            return;
        }
        uint32_t length = 0;
        while (text[length] != T(0)) {
            ++length;
        }
        assign(text, length + 1);
    }

    // Copy of `units` code units of `text` (the terminator's slot included); the last slot is always
    // written as zero. Null or 0 gives an absent buffer.
    SCharBuffer(const T* text, uint32_t units) {
        if (text != nullptr && units != 0) {
            assign(text, units);
        }
    }

    // Takes ownership of `block` (from SMemory::Malloc) holding `units` code units, its last one zero.
    static SCharBuffer Adopt(T* block, uint32_t units) {
        SCharBuffer buffer;
        buffer.data = block;
        buffer.size = block != nullptr ? units : 0;
        return buffer;
    }

    SCharBuffer(const SCharBuffer& other) {
        if (other.data != nullptr && other.size != 0) {
            assign(other.data, other.size);
        }
    }
    SCharBuffer(SCharBuffer&& other) noexcept : size(other.size), data(other.data) {
        other.size = 0;
        other.data = nullptr;
    }
    SCharBuffer& operator=(const SCharBuffer& other) {
        if (this != &other) {
            SCharBuffer copy(other);
            swap(copy);
        }
        return *this;
    }
    SCharBuffer& operator=(SCharBuffer&& other) noexcept {
        if (this != &other) {
            SMemory::Free(data);
            size = other.size;
            data = other.data;
            other.size = 0;
            other.data = nullptr;
        }
        return *this;
    }
    ~SCharBuffer() { SMemory::Free(data); }

    bool isAbsent() const { return data == nullptr; }

    // Hands the block to the caller (who frees it with SMemory::Free) and leaves this buffer absent.
    T* release() {
        T* const block = data;
        data = nullptr;
        size = 0;
        return block;
    }

private:
    void assign(const T* text, uint32_t units) {
        data = static_cast<T*>(SMemory::Malloc(static_cast<size_t>(units) * sizeof(T)));
        if (data == nullptr) {
            size = 0;
            return;
        }
        SMemory::Memcpy(data, text, static_cast<size_t>(units - 1) * sizeof(T));
        data[units - 1] = T(0);
        size = units;
    }

    void swap(SCharBuffer& other) noexcept {
        const uint32_t otherSize = other.size;
        T* const otherData = other.data;
        other.size = size;
        other.data = data;
        size = otherSize;
        data = otherData;
    }
};

} // namespace Orv
