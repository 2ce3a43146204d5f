#pragma once

#include "orvcore/container/SAbstractArray.h"
#include "orvcore/memory/SMemory.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>

namespace Orv {

// Growable contiguous array on the shared heap. Every library instantiates the element types it uses,
// so the growth and copy rules below are the same in all of them:
// - an insertion works in place only while count + 1 is strictly below the capacity; otherwise the
//   block grows to max(count + 1, trunc(growth / 100 * capacity)) in single precision;
// - copies hold exactly the source's count (capacity == count) and never take the source's growth.
// Plain-data elements (trivially copyable types) move as bytes. An array of pointers never owns the
// pointees. Not thread-safe: one thread at a time, or the owner's lock.
template <typename T> class SArray : public SAbstractArray {
public:
    SArray() = default;
    SArray(const SArray& other) { copyFrom(other.m_first, other.count()); }
    SArray(std::initializer_list<T> items) { copyFrom(items.begin(), static_cast<size_t>(items.size())); }
    // Takes the block of `other`, which is left empty and unallocated.
    SArray(SArray&& other) noexcept : m_first(other.m_first), m_last(other.m_last), m_end(other.m_end) {
        other.m_first = other.m_last = other.m_end = nullptr;
    }
    ~SArray() override { release(); }

    // Exact-size copy of `other`; this array keeps its own growth percentage.
    SArray& operator=(const SArray& other) {
        if (this == &other) {
            return *this;
        }
        release();
        copyFrom(other.m_first, other.count());
        return *this;
    }
    // Takes the block of `other`; this array keeps its own growth percentage.
    SArray& operator=(SArray&& other) noexcept {
        if (this == &other) {
            return *this;
        }
        release();
        m_first = other.m_first;
        m_last = other.m_last;
        m_end = other.m_end;
        other.m_first = other.m_last = other.m_end = nullptr;
        return *this;
    }

    // Inserts a copy of `value` at the end.
    void append(const T& value) { insert(m_last, value); }

    // Inserts a copy of `value` before `position` (begin() <= position <= end()). `value` may be an
    // element of this array.
    void insert(T* position, const T& value) {
        assert(position >= m_first && position <= m_last);
        const size_t index = static_cast<size_t>(position - m_first);
        const size_t size = count();
        if (size + 1 < capacityOf()) {
            insertInPlace(index, value);
        } else {
            insertGrowing(index, value);
        }
    }

    // Removes [from, to) (begin() <= from <= to <= end()); later elements move down, the block stays.
    void erase(T* from, T* to) {
        assert(m_first <= from && from <= to && to <= m_last);
        const size_t removed = static_cast<size_t>(to - from);
        if (removed == 0) {
            return;
        }
        if constexpr (std::is_trivially_copyable_v<T>) {
            std::memmove(static_cast<void*>(from), static_cast<const void*>(to),
                         static_cast<size_t>(m_last - to) * sizeof(T));
        } else {
            for (T* source = to; source != m_last; ++source) {
                *(source - removed) = static_cast<T&&>(*source);
            }
        }
        T* const newLast = m_last - removed;
        destroyRange(newLast, m_last);
        m_last = newLast;
    }

    // The element at `index`. An index at or past the count but below the capacity extends the
    // count to index + 1 (the added slots are value-initialised); an index at or past the capacity
    // must not be passed.
    T& operator[](unsigned int index) {
        if (index >= count()) {
            assert(index < capacityOf());
            T* const newLast = m_first + index + 1;
            if constexpr (std::is_default_constructible_v<T>) {
                for (T* slot = m_last; slot != newLast; ++slot) {
                    ::new (static_cast<void*>(slot)) T();
                }
            }
            m_last = newLast;
        }
        return m_first[index];
    }
    // The element at `index` (index < size()).
    const T& operator[](unsigned int index) const {
        assert(index < count());
        return m_first[index];
    }

    void* appendDefault() override {
        if constexpr (std::is_default_constructible_v<T>) {
            const T value = T();
            append(value);
            return m_last - 1;
        } else {
            return nullptr;
        }
    }
    void* elementAt(int index) override { return m_first + index; }
    int size() const override { return static_cast<int>(m_last - m_first); }
    void clear() override {
        destroyRange(m_first, m_last);
        m_last = m_first;
    }

    bool empty() const { return m_last == m_first; }
    unsigned int capacity() const { return static_cast<unsigned int>(capacityOf()); }
    // Percentage by which a full block grows (150 unless set).
    uint16_t growth() const { return m_growth; }
    void setGrowth(uint16_t percent) { m_growth = percent; }

    T* data() { return m_first; }
    const T* data() const { return m_first; }
    T* begin() { return m_first; }
    T* end() { return m_last; }
    const T* begin() const { return m_first; }
    const T* end() const { return m_last; }

private:
    size_t count() const { return static_cast<size_t>(m_last - m_first); }
    size_t capacityOf() const { return static_cast<size_t>(m_end - m_first); }

    static T* allocate(size_t slots) {
        void* const block = SMemory::Malloc(slots * sizeof(T));
        if (block == nullptr) {
            // Out of memory: stop here rather than write through a null block.
            __builtin_trap();
        }
        return static_cast<T*>(block);
    }

    static void destroyRange(T* from, T* to) {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (; from != to; ++from) {
                from->~T();
            }
        } else {
            (void)from;
            (void)to;
        }
    }

    // Constructs copies of [source, source + size) in `target`, which does not overlap the source.
    static void copyConstruct(T* target, const T* source, size_t size) {
        if constexpr (std::is_trivially_copyable_v<T>) {
            SMemory::Memcpy(target, source, size * sizeof(T));
        } else {
            for (size_t i = 0; i < size; ++i) {
                ::new (static_cast<void*>(target + i)) T(source[i]);
            }
        }
    }

    // Moves [source, source + size) into the uninitialised, non-overlapping `target`.
    static void relocate(T* target, T* source, size_t size) {
        if constexpr (std::is_trivially_copyable_v<T>) {
            SMemory::Memcpy(target, source, size * sizeof(T));
        } else {
            for (size_t i = 0; i < size; ++i) {
                ::new (static_cast<void*>(target + i)) T(static_cast<T&&>(source[i]));
            }
        }
    }

    void copyFrom(const T* source, size_t size) {
        if (size == 0) {
            return;
        }
        m_first = allocate(size);
        copyConstruct(m_first, source, size);
        m_last = m_first + size;
        m_end = m_last;
    }

    void release() {
        destroyRange(m_first, m_last);
        SMemory::Free(m_first);
        m_first = m_last = m_end = nullptr;
    }

    void insertInPlace(size_t index, const T& value) {
        T* const slot = m_first + index;
        if constexpr (std::is_trivially_copyable_v<T>) {
            // `value` may live in the part that moves up: take its bytes first.
            alignas(T) unsigned char saved[sizeof(T)];
            std::memcpy(saved, static_cast<const void*>(&value), sizeof(T));
            std::memmove(static_cast<void*>(slot + 1), static_cast<const void*>(slot),
                         static_cast<size_t>(m_last - slot) * sizeof(T));
            std::memcpy(static_cast<void*>(slot), saved, sizeof(T));
        } else {
            const auto address = reinterpret_cast<uintptr_t>(&value);
            if (address >= reinterpret_cast<uintptr_t>(m_first) && address < reinterpret_cast<uintptr_t>(m_last)) {
                const T copy(value);
                insertInPlace(index, copy);
                return;
            }
            for (T* element = m_last; element != slot; --element) {
                ::new (static_cast<void*>(element)) T(static_cast<T&&>(*(element - 1)));
                (element - 1)->~T();
            }
            ::new (static_cast<void*>(slot)) T(value);
        }
        ++m_last;
    }

    void insertGrowing(size_t index, const T& value) {
        const size_t size = count();
        const size_t oldCapacity = capacityOf();
        const auto grown = static_cast<size_t>(static_cast<float>(m_growth) / 100.0f * static_cast<float>(oldCapacity));
        const size_t newCapacity = grown > size + 1 ? grown : size + 1;
        T* const block = allocate(newCapacity);
        // The new element is built before the old block goes, so `value` may be one of its elements.
        if constexpr (std::is_trivially_copyable_v<T>) {
            SMemory::Memcpy(block + index, &value, sizeof(T));
        } else {
            ::new (static_cast<void*>(block + index)) T(value);
        }
        relocate(block, m_first, index);
        relocate(block + index + 1, m_first + index, size - index);
        release();
        m_first = block;
        m_last = block + size + 1;
        m_end = block + newCapacity;
    }

    T* m_first = nullptr;    // first element; also the heap block (null until the first insertion)
    T* m_last = nullptr;     // one past the last element
    T* m_end = nullptr;      // one past the last slot of the block
    uint16_t m_growth = 150; // growth percentage; every constructor starts at 150
};

} // namespace Orv
