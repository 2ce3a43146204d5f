#pragma once

#include <memory>
#include <mutex>

namespace Qvk {

// A plain, non-recursive lock (the project's and the player's). Satisfies BasicLockable, so
// std::lock_guard<Qvk::Mutex> works. Not copyable: each owner has its own lock.
class Mutex {
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Blocks until the calling thread holds the lock; throws std::system_error when the lock fails.
    // The calling thread must not hold it already.
    void lock();
    // Releases the lock; the calling thread must hold it.
    void unlock();

private:
    std::unique_ptr<std::mutex> m_mutex;
};

} // namespace Qvk
