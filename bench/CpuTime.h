#pragma once

// The process's CPU time (all threads, user and system): frames on a loaded machine are judged by it, not by
// wall time.

#include <ctime>

namespace BenchSupport {

inline double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The calling thread's CPU time alone (the user-interface thread's, without a rasteriser's worker threads).
inline double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace BenchSupport
