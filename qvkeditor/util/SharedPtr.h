#pragma once

#include "orvcore/memory/SMemory.h"

#include <cstdint>
#include <new>
#include <type_traits>

namespace orvtrd {

// A reference-counted pointer of two words: a 32-bit counter on the shared heap and the object. The count
// is a plain integer, not an atomic one: a pointer and all its copies live on one thread. The object is
// deleted through its (virtual) destructor when the last copy goes. An empty pointer has both words null.
template <typename T> class shared_ptr {
public:
    shared_ptr() = default;
    // Takes ownership of `object` (allocated with new). Null gives an empty pointer. When the counter
    // cannot be allocated, the object is deleted and std::bad_alloc is thrown.
    explicit shared_ptr(T* object) {
        if (object == nullptr) {
            return;
        }
        void* const block = Orv::SMemory::Malloc(sizeof(int32_t));
        if (block == nullptr) {
            delete object;
            throw std::bad_alloc();
        }
        m_count = ::new (block) int32_t(1);
        m_object = object;
    }
    shared_ptr(const shared_ptr& other) : m_count(other.m_count), m_object(other.m_object) { retain(); }
    shared_ptr(shared_ptr&& other) noexcept : m_count(other.m_count), m_object(other.m_object) {
        other.m_count = nullptr;
        other.m_object = nullptr;
    }
    // Shares the object of a pointer to a derived type.
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    shared_ptr(const shared_ptr<U>& other) : m_count(other.m_count), m_object(other.m_object) {
        retain();
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    shared_ptr(shared_ptr<U>&& other) noexcept : m_count(other.m_count), m_object(other.m_object) {
        other.m_count = nullptr;
        other.m_object = nullptr;
    }
    ~shared_ptr() { release(); }

    shared_ptr& operator=(const shared_ptr& other) {
        shared_ptr copy(other);
        swap(copy);
        return *this;
    }
    shared_ptr& operator=(shared_ptr&& other) noexcept {
        shared_ptr taken(static_cast<shared_ptr&&>(other));
        swap(taken);
        return *this;
    }

    // Drops this pointer's share and leaves it empty.
    void reset() {
        release();
        m_count = nullptr;
        m_object = nullptr;
    }
    void swap(shared_ptr& other) noexcept {
        int32_t* const count = m_count;
        T* const object = m_object;
        m_count = other.m_count;
        m_object = other.m_object;
        other.m_count = count;
        other.m_object = object;
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // The number of pointers sharing the object; 0 for an empty pointer.
    int32_t use_count() const { return m_count != nullptr ? *m_count : 0; }

private:
    template <typename U> friend class shared_ptr;

    void retain() {
        if (m_count != nullptr) {
            ++*m_count;
        }
    }
    void release() {
        if (m_count == nullptr) {
            return;
        }
        if (--*m_count == 0) {
            delete m_object;
            Orv::SMemory::Free(m_count);
        }
    }

    int32_t* m_count = nullptr;
    T* m_object = nullptr;
};

} // namespace orvtrd
