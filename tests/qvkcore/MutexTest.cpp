#include "qvkcore/util/Mutex.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(Mutex, SerialisesThreads) {
    Qvk::Mutex mutex;
    // A plain counter with no atomics: only the lock keeps the increments from racing (TSan/ASan builds
    // and the final count show it).
    long counter = 0;
    constexpr int threads = 4;
    constexpr int rounds = 20000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) {
                mutex.lock();
                ++counter;
                mutex.unlock();
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(counter, static_cast<long>(threads) * rounds);
}

TEST(Mutex, WorksWithStandardGuards) {
    Qvk::Mutex mutex;
    { const std::lock_guard<Qvk::Mutex> guard(mutex); }
    // Released by the guard: another thread can take it.
    bool taken = false;
    std::thread other([&] {
        const std::lock_guard<Qvk::Mutex> guard(mutex);
        taken = true;
    });
    other.join();
    EXPECT_TRUE(taken);
}

} // namespace
