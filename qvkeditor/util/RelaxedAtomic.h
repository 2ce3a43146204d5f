#pragma once

#include <atomic>

namespace Qvk {

// A value that several threads read and write where only the value itself matters: no other memory is
// handed over with it, so every load and store is a relaxed atomic operation (a plain move on x86-64).
// Reads like the plain value it replaces; copying copies the current value. T must be trivially copyable.
template <typename T> class RelaxedAtomic {
public:
    constexpr RelaxedAtomic() noexcept : m_value(T()) {}
    constexpr RelaxedAtomic(T value) noexcept : m_value(value) {} // NOLINT: implicit, as the plain value
    RelaxedAtomic(const RelaxedAtomic& other) noexcept : m_value(other.load()) {}
    RelaxedAtomic& operator=(const RelaxedAtomic& other) noexcept {
        store(other.load());
        return *this;
    }
    RelaxedAtomic& operator=(T value) noexcept {
        store(value);
        return *this;
    }

    T load() const noexcept { return m_value.load(std::memory_order_relaxed); }
    void store(T value) noexcept { m_value.store(value, std::memory_order_relaxed); }
    operator T() const noexcept { return load(); } // NOLINT: implicit, as the plain value
    // One indivisible read-modify-write, for a value that two threads change (arithmetic types only).
    T fetchAdd(T delta) noexcept { return m_value.fetch_add(delta, std::memory_order_relaxed); }

private:
    std::atomic<T> m_value;
};

} // namespace Qvk
