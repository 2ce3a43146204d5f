/*
 * Wraps a heap-allocated std::mutex; lock and unlock forward straight to it.
 */
#include "qvkcore/util/Mutex.h"

namespace Qvk {

Mutex::Mutex() : m_mutex(std::make_unique<std::mutex>()) {}

Mutex::~Mutex() = default;

void Mutex::lock() {
    m_mutex->lock();
}

void Mutex::unlock() {
    m_mutex->unlock();
}

} // namespace Qvk
